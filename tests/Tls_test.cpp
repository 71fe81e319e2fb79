// The connection as today's servers speak it, against INN's TLS reader ports: login and header
// fetch over nntps://, over STARTTLS and over the IPv6 loopback, each compressed; an article
// read in the reader window and one posted over each; certificates that do not verify
// bring the alert, which cancels, lets through once or trusts for good; the password never
// crosses in clear when TLS was asked for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "nntp/NewsConnection.h"
#include "tests/support/InnServer.h"
#include "tests/support/InnTls.h"
#include "tests/support/PostingTurn.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

const char kUser[] = "orvik";
const char kPassword[] = "orvikpass";

class TlsScenario : public ::testing::Test {
 protected:
  void SetUp() override { StartInnTls(); }

  void Configure(const std::string& server, const std::string& group = "",
                 const std::string& from = "Ann Lee <ann@example.com>") {
    SettingsRecord settings;
    settings.NewsServer = server;
    settings.AuthNeeded = true;
    settings.UserName = kUser;
    settings.Password = kPassword;
    settings.NewGroupFetch = 3;
    settings.FromLine = from;
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    if (!group.empty()) program_.WriteDataFile("Subscribed", "1\n" + group + " y\nQX00.ngf\n");
  }
  size_t RecordCount() {
    std::string file = program_.ReadDataFile("QX00.ngf");
    size_t lines = 0;
    for (char c : file) lines += c == '\n';
    return lines > 0 ? (lines - 1) / 6 : 0;
  }

  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

struct FormCase {
  const char* name;
  std::string server;
  bool starttls;  // TLS comes by STARTTLS, not from the first byte
  bool tls;
};
// gtest would print the bytes of the case; its name says it all.
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name << " " << c.server; }

// `count` articles fed to INN's `group`, numbered from `first` in their subjects and IDs.
std::vector<InnArticle> FeedGroup(const std::string& group, int count, int first = 0) {
  std::vector<InnArticle> articles;
  for (int i = first; i < first + count; ++i) {
    articles.push_back({"Ann Lee <ann@example.com>", "Layer " + std::to_string(i),
                        "layer" + std::to_string(i) + "." + group + "@orvik.test", ""});
  }
  FeedInn(group, articles);
  return articles;
}

std::string GroupTag(const std::string& prefix, const char* name) {
  std::string tag = prefix + name;
  for (char& ch : tag) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return tag;
}

class TlsFetchTest : public TlsScenario, public ::testing::WithParamInterface<FormCase> {
 protected:
  // The layers of the newest connection so far, whose greeting is status line `ready`: TLS by
  // STARTTLS before the login where the form has it, the login, then compression. The line
  // that says compression is on, or -1.
  int ExpectLayersInOrder(int ready) {
    int tlsOn = status_.Find("i: TLS on (TLSv1.3).", ready);
    EXPECT_EQ(tlsOn >= 0, GetParam().starttls) << status_.Text();
    if (GetParam().starttls) {
      EXPECT_LT(tlsOn, status_.Find("c> AUTHINFO", ready)) << status_.Text();
    }
    int login = status_.Find("i: Authenicated.", ready);
    EXPECT_GT(login, ready) << status_.Text();
    int compressed = status_.Find("i: Compression on.", login);
    EXPECT_GT(compressed, login) << status_.Text();
    return compressed;
  }
};

TEST_P(TlsFetchTest, LogsInAndFetchesHeadersCompressed) {
  const FormCase& c = GetParam();
  const std::string group = NewInnGroupName(GroupTag("tls.", c.name));
  const std::vector<InnArticle> articles = FeedGroup(group, 30);
  Configure(c.server, group);
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: Compression on.", 30s * TestTimeScale())) << status_.Text();
  std::string out =
      program_.Run(WaitLine(60) + "select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
                   "menu Orvik Group \"Update Group\"\n" + WaitLine(120));
  EXPECT_EQ(out.find("error"), std::string::npos) << out << status_.Text();
  EXPECT_EQ(RecordCount(), articles.size()) << status_.Text();

  int greeting = status_.Find("i: Network - Ready");
  ASSERT_GE(greeting, 0) << status_.Text();
  ExpectLayersInOrder(greeting);
  EXPECT_TRUE(status_.Contains("i: Header fetch completed")) << status_.Text();

  // A new connection puts the same layers on in the same order, goes back to the group, and
  // the next update comes through them.
  const std::vector<InnArticle> more = FeedGroup(group, 5, static_cast<int>(articles.size()));
  out = program_.Run("menu Orvik Ctrl \"(Re)Connect\"\n" + WaitLine(60) +
                     "menu Orvik Group \"Update Group\"\n" + WaitLine(120));
  EXPECT_EQ(out.find("error"), std::string::npos) << out << status_.Text();
  EXPECT_EQ(RecordCount(), articles.size() + more.size()) << status_.Text();
  int again = status_.Find("i: Network - Ready", greeting + 1);
  ASSERT_GT(again, greeting) << status_.Text();
  int compressedAgain = ExpectLayersInOrder(again);
  EXPECT_GT(status_.Find("c> GROUP " + group, compressedAgain), compressedAgain) << status_.Text();
  EXPECT_FALSE(status_.AnyLineHolds(kPassword)) << status_.Text();
  EXPECT_TRUE(program_.Quit());
}

// The server forms with TLS: from the first byte and by STARTTLS, on IPv4 and on ::1.
std::vector<FormCase> TlsForms() {
  return {
      FormCase{"Nntps", "nntps://127.0.0.1:" + std::to_string(InnTlsPort("tlsPort")), false, true},
      FormCase{"Starttls", "127.0.0.1:" + std::to_string(InnTlsPort("starttlsPort")), true, true},
      FormCase{"Ipv6Starttls", "[::1]:" + std::to_string(InnTlsPort("ipv6Port")), true, true},
      FormCase{"Ipv6Nntps", "nntps://[::1]:" + std::to_string(InnTlsPort("ipv6TlsPort")), false,
               true},
  };
}

std::vector<FormCase> FetchForms() {
  std::vector<FormCase> forms = TlsForms();
  // INN's password port offers STARTTLS but cannot start it: plain, compressed.
  forms.push_back(FormCase{"PlainCompressed", "127.0.0.1:1119", false, false});
  return forms;
}

std::string FormName(const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Forms, TlsFetchTest, ::testing::ValuesIn(FetchForms()), FormName);

// Reading and posting through the layers: an article opened in the reader window shows the
// body INN holds, and a new article posted to the group goes out over the same connection and
// comes back in the next update of the group.
class TlsReadPostTest : public TlsScenario, public ::testing::WithParamInterface<FormCase> {
 protected:
  PostingTurn turn_;  // posts through the program: one test at a time, each in its own second
};

TEST_P(TlsReadPostTest, ReadsAnArticleAndPostsOne) {
  const FormCase& c = GetParam();
  const std::string group = NewInnGroupName(GroupTag("tlspost.", c.name));
  const std::vector<InnArticle> articles = FeedGroup(group, 1);
  // Message-IDs are made from the second and the From line: cases posting at once differ in it.
  Configure(c.server, group, "Ann Lee <" + GroupTag("ann.", c.name) + "@example.com>");
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: Compression on.", 30s * TestTimeScale())) << status_.Text();
  std::string out = program_.Run(
      WaitLine(60) + "select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
      "menu Orvik Group \"Update Group\"\n" + WaitLine(60) + "invoke Orvik \"Thread View\" 0\n" +
      WaitLine(30) + "select Orvik \"Thread View\" 0\ninvoke Orvik \"Thread View\" 0\n" +
      WaitLine(30) + "print Orvik-Reader\n");
  EXPECT_EQ(out.find("error"), std::string::npos) << out << status_.Text();
  EXPECT_NE(out.find("text=\"Body of " + articles[0].id + "\\n\""), std::string::npos)
      << out << status_.Text();
  EXPECT_NE(out.find("text=\"Layer 0\""), std::string::npos) << out;

  // A new article from the main window, posted to the group over the same connection.
  out = program_.Run("close Orvik-Reader\n" + WaitLine(10) + "click Orvik NArt_butn\n" +
                     "type Orvk-Poster Subject \"Posted over " + std::string(c.name) + "\"\n" +
                     "type Orvk-Poster Body \"Sent through the layers.\"\n" +
                     "click Orvk-Poster FButton\n" + WaitLine(30) + "windows\n");
  EXPECT_EQ(out.find("error"), std::string::npos) << out << status_.Text();
  EXPECT_EQ(out.find("Orvk-Poster"), std::string::npos) << out << status_.Text();
  const std::string sent = program_.ReadDataFile("sent/qxSent-0");
  const size_t idAt = sent.find("\r\nMessage-ID: ");
  ASSERT_NE(idAt, std::string::npos) << sent << status_.Text();
  const std::string id = sent.substr(idAt + 15, sent.find("\r\n", idAt + 2) - idAt - 15);
  EXPECT_NE(sent.find("\r\nNewsgroups: " + group + "\r\n"), std::string::npos) << sent;

  // The server took it: the next update brings it into the group file.
  out = program_.Run("menu Orvik Group \"Update Group\"\n" + WaitLine(60));
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_NE(program_.ReadDataFile("QX00.ngf").find(id), std::string::npos) << id << "\n"
                                                                           << status_.Text();
  int post = status_.Find("c> POST");
  ASSERT_GE(post, 0) << status_.Text();
  EXPECT_GT(post, status_.Find("i: Compression on.")) << status_.Text();
  EXPECT_FALSE(status_.AnyLineHolds(kPassword)) << status_.Text();
  EXPECT_TRUE(program_.Quit());
}

INSTANTIATE_TEST_SUITE_P(Forms, TlsReadPostTest, ::testing::ValuesIn(TlsForms()), FormName);

struct CertificateCase {
  const char* name;
  const char* portKey;
  const char* certificate;
  const char* reason;
};

class CertificateAlertTest : public TlsScenario,
                             public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(CertificateAlertTest, CancelConnectsNothingAndTrustIsRemembered) {
  const CertificateCase& c = GetParam();
  Configure("nntps://127.0.0.1:" + std::to_string(InnTlsPort(c.portKey)));
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Cancel"));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: No Network.", 30s * TestTimeScale())) << status_.Text();
  program_.Run(WaitLine(30));
  auto alerts = program_.Display().Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Certificate");
  EXPECT_NE(alerts[0].text.find("127.0.0.1"), std::string::npos) << alerts[0].text;
  EXPECT_NE(alerts[0].text.find(c.reason), std::string::npos) << alerts[0].text;
  EXPECT_NE(alerts[0].text.find(InnTlsFingerprint(c.certificate)), std::string::npos)
      << alerts[0].text;
  EXPECT_EQ(alerts[0].buttons,
            (std::vector<std::string>{"Cancel", "Connect this once", "Trust from now on"}));
  EXPECT_FALSE(status_.Contains("c> AUTHINFO")) << status_.Text();
  EXPECT_TRUE(status_.Contains("i: the certificate of 127.0.0.1 was refused (" +
                               std::string(c.reason) + ")"))
      << status_.Text();

  // Trusted from now on: connected, and the fingerprint is kept in a private file.
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Trust from now on"));
  program_.Run(WaitLine(60) + "menu Orvik Ctrl \"(Re)Connect\"\n" + WaitLine(60));
  EXPECT_TRUE(status_.WaitFor("i: Authenicated.", 30s * TestTimeScale())) << status_.Text();
  EXPECT_EQ(program_.ReadDataFile("TrustedCertificates"),
            "127.0.0.1 " + InnTlsFingerprint(c.certificate) + "\n");
  struct stat info {};
  ASSERT_EQ(stat((program_.DataDir() + "/TrustedCertificates").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(program_.Quit());
  EXPECT_EQ(program_.Display().Alerts().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateAlertTest,
    ::testing::Values(
        CertificateCase{"WrongHost", "wrongHostPort", "wronghost", "IP address mismatch"},
        CertificateCase{"Expired", "expiredPort", "expired", "certificate has expired"},
        CertificateCase{"SelfSigned", "selfSignedPort", "selfsigned", "self-signed certificate"}),
    [](const ::testing::TestParamInfo<CertificateCase>& info) { return info.param.name; });

// A trusted certificate connects without a question on the next run; another certificate for
// the same host asks again and says it changed.
TEST_F(TlsScenario, TrustedCertificateIsQuietAndAChangedOneAsksAgain) {
  const int selfSigned = InnTlsPort("selfSignedPort");
  program_.WriteDataFile("TrustedCertificates",
                         "127.0.0.1 " + InnTlsFingerprint("selfsigned") + "\n");
  Configure("nntps://127.0.0.1:" + std::to_string(selfSigned));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: Authenicated.", 30s * TestTimeScale())) << status_.Text();
  EXPECT_TRUE(program_.Display().Alerts().empty());

  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Connect this once"));
  std::string out = program_.Run(WaitLine(60) +
                                 "menu Orvik Config \"Server and Auth.\"\n"
                                 "type Config INewsServer nntps://127.0.0.1:" +
                                 std::to_string(InnTlsPort("expiredPort")) +
                                 "\nclick Config AButton\n"
                                 "menu Orvik Ctrl \"(Re)Connect\"\n" +
                                 WaitLine(60));
  auto alerts = program_.Display().Alerts();
  ASSERT_EQ(alerts.size(), 1u) << out << status_.Text();
  EXPECT_NE(alerts[0].text.find("not the one you trusted before"), std::string::npos)
      << alerts[0].text;
  EXPECT_NE(alerts[0].text.find(InnTlsFingerprint("expired")), std::string::npos);
  // Once is not for good: the file still holds the first certificate.
  EXPECT_EQ(program_.ReadDataFile("TrustedCertificates"),
            "127.0.0.1 " + InnTlsFingerprint("selfsigned") + "\n");
  EXPECT_TRUE(program_.Quit());
}

// With TLS asked for, nothing of the login crosses the loopback readable, from the first byte
// or by STARTTLS.
TEST_F(TlsScenario, PasswordNeverCrossesInClear) {
  for (const char* key : {"tlsPort", "starttlsPort"}) {
    RecordingRelay relay(InnTlsPort(key));
    ASSERT_GT(relay.Port(), 0);
    const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
    ProgramHarness program;
    StatusHistory status(program.Display());
    SettingsRecord settings;
    settings.NewsServer = std::string(key) == "tlsPort" ? "nntps://" + address : address;
    settings.AuthNeeded = true;
    settings.UserName = kUser;
    settings.Password = kPassword;
    program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(status.WaitFor("i: Authenicated.", 30s * TestTimeScale())) << status.Text();
    ASSERT_TRUE(program.Quit());
    const std::string bytes = relay.Bytes();
    EXPECT_GT(bytes.size(), 1000u) << key;  // the handshake and the session did cross
    EXPECT_EQ(bytes.find(kPassword), std::string::npos) << key;
    EXPECT_EQ(bytes.find(std::string("AUTHINFO USER ") + kUser), std::string::npos) << key;
  }
}


// The certificate question of a server given in the settings dialog is asked on the dialog's
// thread while it opens the connection; the main window does not wait for that connection
// meanwhile: (Re)Connect is refused at once, the program goes idle, and the answer given later
// connects and starts the start-up job.
TEST_F(TlsScenario, CertificateQuestionDuringApplyLeavesTheMainWindowFree) {
  Configure("");
  ASSERT_TRUE(program_.Start());
  std::string out = program_.Run("menu Orvik Config \"Server and Auth.\"\n"
                                 "type Config INewsServer nntps://127.0.0.1:" +
                                 std::to_string(InnTlsPort("selfSignedPort")) +
                                 "\nclick Config AButton\n");
  ASSERT_EQ(program_.Display().PendingAlertCount(), 1) << out << status_.Text();

  out = program_.Run("menu Orvik Ctrl \"(Re)Connect\"\n" + WaitLine(10));
  EXPECT_EQ(out, "ok\nok\n") << status_.Text();
  EXPECT_TRUE(status_.Contains(std::string("i: ") + NewsConnection::kAwaitingAnswer))
      << status_.Text();
  EXPECT_EQ(program_.Display().PendingAlertCount(), 1);

  out = program_.Run("alert \"Connect this once\"\n" + WaitLine(60));
  EXPECT_TRUE(status_.WaitFor("i: Authenicated.", 30s * TestTimeScale())) << out << status_.Text();
  EXPECT_EQ(program_.Display().Alerts().size(), 1u);
  EXPECT_TRUE(program_.Quit());
}

}  // namespace

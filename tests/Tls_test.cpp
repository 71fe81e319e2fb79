// The connection as today's servers speak it, against INN's TLS reader ports: login and header
// fetch over nntps://, over STARTTLS and over the IPv6 loopback, each compressed; an article
// read in the reader window and one posted over each; certificates that do not verify
// bring the alert, which cancels, lets through once or trusts for good, per server; the
// password never crosses in clear without the user's yes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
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

// The line PlainLogins holds after logging in to the form's server: STARTTLS seen, the
// password let go without TLS, or none for TLS from the first byte.
std::string PlainLoginsAfter(const FormCase& c) {
  if (c.tls && !c.starttls) return "";
  const std::string host = c.server.front() == '[' ? "::1" : "127.0.0.1";
  const std::string port = c.server.substr(c.server.rfind(':') + 1);
  return host + " " + port + (c.tls ? " starttls\n" : " allowed\n");
}

TEST_P(TlsFetchTest, LogsInAndFetchesHeadersCompressed) {
  const FormCase& c = GetParam();
  const std::string group = NewInnGroupName(GroupTag("tls.", c.name));
  const std::vector<InnArticle> articles = FeedGroup(group, 30);
  Configure(c.server, group);
  // Without TLS the login waits for the user's yes, asked once for the server.
  if (!c.tls) ASSERT_TRUE(program_.Display().QueueAlertAnswer("Send without TLS"));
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
  EXPECT_EQ(program_.ReadDataFile("PlainLogins"), PlainLoginsAfter(c));
  EXPECT_EQ(program_.Display().Alerts().size(), c.tls ? 0u : 1u);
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
  const char* host;  // the server's name as the setting gives it
  const char* portKey;
  const char* certificate;
  const char* reason;
};

class CertificateAlertTest : public TlsScenario,
                             public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(CertificateAlertTest, CancelConnectsNothingAndTrustIsRemembered) {
  const CertificateCase& c = GetParam();
  const std::string port = std::to_string(InnTlsPort(c.portKey));
  Configure("nntps://" + std::string(c.host) + ":" + port);
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Cancel"));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: No Network.", 30s * TestTimeScale())) << status_.Text();
  program_.Run(WaitLine(30));
  auto alerts = program_.Display().Alerts();
  ASSERT_EQ(alerts.size(), 1u) << status_.Text();
  EXPECT_EQ(alerts[0].title, "Certificate");
  EXPECT_NE(alerts[0].text.find(c.host), std::string::npos) << alerts[0].text;
  EXPECT_NE(alerts[0].text.find(c.reason), std::string::npos) << alerts[0].text;
  EXPECT_NE(alerts[0].text.find(InnTlsFingerprint(c.certificate)), std::string::npos)
      << alerts[0].text;
  EXPECT_EQ(alerts[0].buttons,
            (std::vector<std::string>{"Cancel", "Connect this once", "Trust from now on"}));
  EXPECT_FALSE(status_.Contains("c> AUTHINFO")) << status_.Text();
  EXPECT_TRUE(status_.Contains("i: the certificate of " + std::string(c.host) +
                               " was refused (" + std::string(c.reason) + ")"))
      << status_.Text();

  // Trusted from now on: connected, and the fingerprint is kept for this server (host and
  // port) in a private file.
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Trust from now on"));
  program_.Run(WaitLine(60) + "menu Orvik Ctrl \"(Re)Connect\"\n" + WaitLine(60));
  EXPECT_TRUE(status_.WaitFor("i: Authenicated.", 30s * TestTimeScale())) << status_.Text();
  EXPECT_EQ(program_.ReadDataFile("TrustedCertificates"),
            std::string(c.host) + " " + port + " " + InnTlsFingerprint(c.certificate) + "\n");
  struct stat info {};
  ASSERT_EQ(stat((program_.DataDir() + "/TrustedCertificates").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(program_.Quit());
  EXPECT_EQ(program_.Display().Alerts().size(), 2u);
}

// A certificate of the test authority made for wrong.example.org: by address it fails the
// address check, by a name (localhost) the name check.
INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateAlertTest,
    ::testing::Values(
        CertificateCase{"WrongHost", "127.0.0.1", "wrongHostPort", "wronghost",
                        "IP address mismatch"},
        CertificateCase{"WrongName", "localhost", "wrongHostPort", "wronghost",
                        "hostname mismatch"},
        CertificateCase{"Expired", "127.0.0.1", "expiredPort", "expired",
                        "certificate has expired"},
        CertificateCase{"SelfSigned", "127.0.0.1", "selfSignedPort", "selfsigned",
                        "self-signed certificate"}),
    [](const ::testing::TestParamInfo<CertificateCase>& info) { return info.param.name; });

// A certificate trusted for the server connects without a question on the next run; another
// certificate for the same server asks again and says it changed; the same host on another
// port, or a line of an old trust file (the host alone, which stands for port 563), is a
// server of its own that trusts nothing.
TEST_F(TlsScenario, TrustIsPerServerQuietWhenTrustedAndAChangedOneAsksAgain) {
  const std::string selfSigned = std::to_string(InnTlsPort("selfSignedPort"));
  const std::string expired = std::to_string(InnTlsPort("expiredPort"));
  const std::string trusted = "127.0.0.1 " + selfSigned + " " + InnTlsFingerprint("selfsigned") +
                              "\n127.0.0.1 " + InnTlsFingerprint("expired") + "\n";
  program_.WriteDataFile("TrustedCertificates", trusted);
  Configure("nntps://127.0.0.1:" + selfSigned);
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: Authenicated.", 30s * TestTimeScale())) << status_.Text();
  EXPECT_TRUE(program_.Display().Alerts().empty());

  // Another port of the host, its certificate trusted only by the old line (port 563).
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Connect this once"));
  std::string out = program_.Run(WaitLine(60) +
                                 "menu Orvik Config \"Server and Auth.\"\n"
                                 "type Config INewsServer nntps://127.0.0.1:" + expired +
                                 "\nclick Config AButton\n"
                                 "menu Orvik Ctrl \"(Re)Connect\"\n" +
                                 WaitLine(60));
  auto alerts = program_.Display().Alerts();
  ASSERT_EQ(alerts.size(), 1u) << out << status_.Text();
  EXPECT_EQ(alerts[0].text.find("not the one you trusted before"), std::string::npos)
      << alerts[0].text;
  EXPECT_NE(alerts[0].text.find(InnTlsFingerprint("expired")), std::string::npos);

  // The same server with another certificate than the one trusted for it.
  program_.WriteDataFile("TrustedCertificates", "127.0.0.1 " + selfSigned + " " +
                                                    InnTlsFingerprint("expired") + "\n");
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Connect this once"));
  out = program_.Run("menu Orvik Config \"Server and Auth.\"\n"
                     "type Config INewsServer nntps://127.0.0.1:" + selfSigned +
                     "\nclick Config AButton\n"
                     "menu Orvik Ctrl \"(Re)Connect\"\n" +
                     WaitLine(60));
  alerts = program_.Display().Alerts();
  ASSERT_EQ(alerts.size(), 2u) << out << status_.Text();
  EXPECT_NE(alerts[1].text.find("not the one you trusted before"), std::string::npos)
      << alerts[1].text;
  EXPECT_NE(alerts[1].text.find(InnTlsFingerprint("selfsigned")), std::string::npos);
  // Once is not for good: the file still holds the other certificate.
  EXPECT_EQ(program_.ReadDataFile("TrustedCertificates"),
            "127.0.0.1 " + selfSigned + " " + InnTlsFingerprint("expired") + "\n");
  EXPECT_TRUE(program_.Quit());
}

// "Trust from now on" when the trust file cannot be written: the session goes on with the
// certificate trusted for this run, and the status panel says that it was not kept.
TEST_F(TlsScenario, TrustThatCannotBeKeptIsSaidAndTheSessionGoesOn) {
  const std::string port = std::to_string(InnTlsPort("selfSignedPort"));
  Configure("nntps://127.0.0.1:" + port);
  // A directory of that name, not empty, cannot be replaced by the file.
  const std::string trustFile = program_.DataDir() + "/TrustedCertificates";
  ASSERT_TRUE(std::filesystem::create_directories(trustFile + "/held"));
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Trust from now on"));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: Authenicated.", 30s * TestTimeScale())) << status_.Text();
  EXPECT_TRUE(status_.AnyLineHolds("i: the certificate of 127.0.0.1 is trusted for this run "
                                   "only: cannot replace "))
      << status_.Text();
  EXPECT_TRUE(std::filesystem::is_directory(trustFile + "/held"));
  EXPECT_EQ(program_.Display().Alerts().size(), 1u);
  EXPECT_TRUE(program_.Quit());
}

// Nothing of the login crosses the loopback readable, with TLS from the first byte or by
// STARTTLS, or on INN's plain password port, which offers STARTTLS but cannot start it, where
// the user is asked and says Cancel.
TEST_F(TlsScenario, PasswordNeverCrossesInClear) {
  struct Way {
    std::string scheme;
    int port;
    const char* answer;  // to the question about a login without TLS, or none
    const char* outcome;
  };
  for (const Way& way : {Way{"nntps://", InnTlsPort("tlsPort"), nullptr, "i: Authenicated."},
                         Way{"", InnTlsPort("starttlsPort"), nullptr, "i: Authenicated."},
                         Way{"", 1119, "Cancel", "i: No Network."}}) {
    RecordingRelay relay(way.port);
    ASSERT_GT(relay.Port(), 0);
    ProgramHarness program;
    StatusHistory status(program.Display());
    SettingsRecord settings;
    settings.NewsServer = way.scheme + "127.0.0.1:" + std::to_string(relay.Port());
    settings.AuthNeeded = true;
    settings.UserName = kUser;
    settings.Password = kPassword;
    program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    if (way.answer != nullptr) ASSERT_TRUE(program.Display().QueueAlertAnswer(way.answer));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(status.WaitFor(way.outcome, 30s * TestTimeScale())) << status.Text();
    ASSERT_TRUE(program.Quit());
    EXPECT_EQ(program.Display().Alerts().size(), way.answer != nullptr ? 1u : 0u) << way.port;
    const std::string bytes = relay.Bytes();
    EXPECT_GT(bytes.size(), way.answer != nullptr ? 50u : 1000u) << way.port;  // it did cross
    EXPECT_EQ(bytes.find(kPassword), std::string::npos) << way.port;
    EXPECT_EQ(bytes.find(std::string("AUTHINFO USER ") + kUser), std::string::npos) << way.port;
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

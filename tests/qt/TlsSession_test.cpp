// A TLS session on the Qt display: the program connects with nntps:// to INN's port whose
// certificate is signed by nobody but itself, so the certificate alert comes up on Qt with the
// host, the reason and the fingerprint. Escape cancels it and nothing is connected; after
// "Trust from now on" the session logs in, compresses, fetches the group's headers and reads
// an article in the reader window over TLS, and the fingerprint is kept. Over each form of a
// TLS server (nntps:// and STARTTLS, on 127.0.0.1 and on [::1]) an article is read in the reader
// window and a new one from the main window is posted, filed in the sent archive and served by
// INN.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/InnServer.h"
#include "tests/support/InnTls.h"
#include "tests/support/PostingTurn.h"
#include "tests/support/QtProgramRun.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace qtprogram;

using TlsSessionTest = QtProgramTest;

// The lines of `output` that start with `start`, in order.
std::vector<std::string> LinesStarting(const std::string& output, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, start.size(), start) == 0) lines.push_back(line);
  }
  return lines;
}

TEST_F(TlsSessionTest, CertificateAlertAndAnArticleReadOverTls) {
  StartInnTls();
  const std::string group = NewInnGroupName("qttls");
  const std::string id = "qt." + group + "@orvik.test";
  FeedInn(group, {{"Ann Lee <ann@example.com>", "Read over TLS on Qt", id, ""}});

  fs::path data = scratch_ / "home" / "orvik";
  fs::create_directories(data);
  SettingsRecord settings;
  settings.NewsServer = "nntps://127.0.0.1:" + std::to_string(InnTlsPort("selfSignedPort"));
  settings.AuthNeeded = true;
  settings.UserName = "orvik";
  settings.Password = "orvikpass";
  settings.NewGroupFetch = 3;
  std::ofstream(data / ".orvikConfig", std::ios::binary) << FormatSettingsFile(settings);
  std::ofstream(data / "Subscribed") << "1\n" << group << " y\nQX00.ngf\n";

  std::ofstream(scratch_ / "script")
      << "start\nwait 60\necho first\nalerts\nalert \"<escape>\"\nwait 30\nstatus\n"
      << "alert \"Trust from now on\"\nmenu Orvik Ctrl \"(Re)Connect\"\nwait 60\n"
      << "echo second\nstatus\nselect Orvik \"Subscribed Groups\" 0\nwait 30\n"
      << "menu Orvik Group \"Update Group\"\nwait 60\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\nselect Orvik \"Thread View\" 0\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\nprint Orvik-Reader\nalerts\n"
      << "close Orvik-Reader\nwait 10\nquit\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 180);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;

  const std::string first = run.output.substr(0, run.output.find("second"));
  const std::vector<std::string> asked = LinesStarting(first, "alert \"Certificate\"");
  ASSERT_EQ(asked.size(), 1u) << run.output;
  EXPECT_NE(asked[0].find("127.0.0.1"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("self-signed certificate"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find(InnTlsFingerprint("selfsigned")), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("buttons=\"Cancel\",\"Connect this once\",\"Trust from now on\""),
            std::string::npos)
      << asked[0];
  // Escape is Cancel, and a cancelled certificate logs in to nothing.
  EXPECT_NE(first.find("No Network."), std::string::npos) << first;
  EXPECT_EQ(first.find("Authenicated."), std::string::npos) << first;

  const std::string second = run.output.substr(first.size());
  // The panel's last lines: the login went through, and compression came after it.
  EXPECT_NE(second.find("Compression on."), std::string::npos) << second;
  EXPECT_NE(second.find("text=\"Body of " + id + "\\n\""), std::string::npos) << second;
  const std::vector<std::string> answered = LinesStarting(second, "alert \"Certificate\"");
  ASSERT_EQ(answered.size(), 2u) << second;
  EXPECT_NE(answered[0].find("answer=\"Cancel\""), std::string::npos) << answered[0];
  EXPECT_NE(answered[1].find("answer=\"Trust from now on\""), std::string::npos) << answered[1];
  EXPECT_EQ(ReadFile(data / "TrustedCertificates"),
            "127.0.0.1 " + std::to_string(InnTlsPort("selfSignedPort")) + " " +
                InnTlsFingerprint("selfsigned") + "\n");
}

struct QtFormCase {
  const char* name;
  const char* scheme;   // "nntps://" for TLS from the first byte, "" for STARTTLS
  const char* address;  // as the server field takes it
  const char* portKey;
  bool relayed;  // through a recording relay on 127.0.0.1, which shows what crossed
};
void PrintTo(const QtFormCase& c, std::ostream* out) { *out << c.name; }

class TlsPostOnQtTest : public QtProgramTest, public ::testing::WithParamInterface<QtFormCase> {
 protected:
  PostingTurn turn_;  // posts through the program: one test at a time, each in its own second
};

// The value of the header `name` in the article `text` (CR LF lines), or empty.
std::string HeaderValue(const std::string& text, const std::string& name) {
  const std::string key = "\r\n" + name + ": ";
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return text.substr(at, text.find("\r\n", at) - at);
}

TEST_P(TlsPostOnQtTest, ReadsAnArticleAndPostsANewOne) {
  const QtFormCase& c = GetParam();
  StartInnTls();
  std::string tag = c.name;
  for (char& ch : tag) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string group = NewInnGroupName("qtpost." + tag);
  const std::string readId = "qtread." + group + "@orvik.test";
  FeedInn(group, {{"Ann Lee <ann@example.com>", "Waiting on " + tag, readId, ""}});

  fs::path data = scratch_ / "home" / "orvik";
  fs::create_directories(data);
  SettingsRecord settings;
  // With a relay between, the bytes that crossed are kept: the login must not be among them.
  std::unique_ptr<RecordingRelay> relay;
  int port = InnTlsPort(c.portKey);
  if (c.relayed) {
    relay = std::make_unique<RecordingRelay>(port);
    ASSERT_GT(relay->Port(), 0);
    port = relay->Port();
  }
  settings.NewsServer = std::string(c.scheme) + c.address + ":" + std::to_string(port);
  settings.AuthNeeded = true;
  settings.UserName = "orvik";
  settings.Password = "orvikpass";
  settings.NewGroupFetch = 3;
  // Message-IDs are made from the second and the From line: each case has a From of its own.
  settings.FromLine = "Qt Poster <qt." + tag + "@example.com>";
  std::ofstream(data / ".orvikConfig", std::ios::binary) << FormatSettingsFile(settings);
  std::ofstream(data / "Subscribed") << "1\n" << group << " y\nQX00.ngf\n";

  const std::string subject = "Posted on Qt over " + std::string(c.name);
  std::ofstream(scratch_ / "script")
      << "start\nwait 60\nmenu Orvik Ctrl \"(Re)Connect\"\nwait 60\necho connected\nstatus\n"
      << "select Orvik \"Subscribed Groups\" 0\nwait 30\n"
      << "menu Orvik Group \"Update Group\"\nwait 60\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\nselect Orvik \"Thread View\" 0\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\necho read\nprint Orvik-Reader\n"
      << "close Orvik-Reader\nwait 10\nclick Orvik NArt_butn\nwait 10\n"
      << "type Orvk-Poster Subject \"" << subject << "\"\n"
      << "type Orvk-Poster Body \"Typed on Qt, sent through the layers.\"\n"
      << "click Orvk-Poster FButton\nwait 60\necho posted\nwindows\nalerts\nquit\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 240);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
  const size_t read = run.output.find("read\n");
  const size_t posted = run.output.find("posted\n");
  ASSERT_TRUE(read != std::string::npos && posted != std::string::npos && read < posted)
      << run.output;

  // Logged in and compressed, with no question about the certificate of the test authority.
  EXPECT_NE(run.output.substr(0, read).find("i: Compression on."), std::string::npos) << run.output;
  const std::string reader = run.output.substr(read, posted - read);
  EXPECT_NE(reader.find("text=\"Body of " + readId + "\\n\""), std::string::npos) << reader;

  // Sent: the composition window is gone and nothing was asked.
  const std::string after = run.output.substr(posted);
  EXPECT_EQ(after.find("Orvk-Poster"), std::string::npos) << after;
  EXPECT_EQ(after.find("alert \""), std::string::npos) << after;

  // Filed in the sent archive as it went out...
  const std::string sent = ReadFile(data / "sent" / "qxSent-0");
  const std::string id = HeaderValue(sent, "Message-ID");
  ASSERT_FALSE(id.empty()) << sent;
  EXPECT_EQ(HeaderValue(sent, "Newsgroups"), group) << sent;
  EXPECT_EQ(HeaderValue(sent, "Subject"), subject) << sent;
  EXPECT_NE(HeaderValue(sent, "From").find("qt." + tag + "@example.com"), std::string::npos)
      << sent;

  // ...and INN serves it in the group (its overview is written as the article arrives; a
  // short bounded wait covers the hand-over from the reader daemon to the server).
  bool served = false;
  for (int i = 0; i < 50 * TestTimeScale() && !served; ++i) {
    for (const std::string& line : InnOverview(group)) {
      const std::vector<std::string> fields = OverviewFields(line);
      served |= fields.size() > 4 && fields[4] == id && fields[1] == subject;
    }
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(served) << id << " not served in " << group;

  if (relay) {
    const std::string bytes = relay->Bytes();
    EXPECT_GT(bytes.size(), 1000u);  // the handshake and the session did cross
    EXPECT_EQ(bytes.find("orvikpass"), std::string::npos);
    EXPECT_EQ(bytes.find("AUTHINFO USER orvik"), std::string::npos);
    EXPECT_EQ(bytes.find(subject), std::string::npos);  // the post went encrypted too
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TlsPostOnQtTest,
    ::testing::Values(QtFormCase{"Nntps", "nntps://", "127.0.0.1", "tlsPort", false},
                      QtFormCase{"Starttls", "", "127.0.0.1", "starttlsPort", true},
                      QtFormCase{"Ipv6Nntps", "nntps://", "[::1]", "ipv6TlsPort", false},
                      QtFormCase{"Ipv6Starttls", "", "[::1]", "ipv6Port", false}),
    [](const ::testing::TestParamInfo<QtFormCase>& info) { return info.param.name; });

}  // namespace

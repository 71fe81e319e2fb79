// A TLS session on the Qt display: the program connects with nntps:// to INN's port whose
// certificate is signed by nobody but itself, so the certificate alert comes up on Qt with the
// host, the reason and the fingerprint. Escape cancels it and nothing is connected; after
// "Trust from now on" the session logs in, compresses, fetches the group's headers and reads
// an article in the reader window over TLS, and the fingerprint is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "platform/display/qt/QtProgramRun.h"
#include "tests/support/InnServer.h"
#include "tests/support/InnTls.h"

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
            "127.0.0.1 " + InnTlsFingerprint("selfsigned") + "\n");
}

}  // namespace

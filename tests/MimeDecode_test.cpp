// MIME attachments posted to INN and saved with the reader window's UUDecode: an image named in
// the RFC 2231 form with a UTF-8 name, an article with two attachments, and one whose base64 was
// cut inside a line, which is reported and not saved. Each saved file must equal the original
// byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/BinaryFixtures.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnReading.h"
#include "tests/support/InnServer.h"
#include "tests/support/MimeFixtures.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using binary_fixtures::Bytes;
using mime_fixtures::Base64Lines;
using mime_fixtures::MixedMessage;

class MimeDecodeScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    StartInn();
    group_ = NewInnGroupName("mimedecode");
    run_ = group_.substr(group_.rfind('.') + 1);
    const std::string make = "timeout 60 " ORVIK_SOURCE_DIR
                             "/tests/support/inn/inn-make-group.sh " +
                             group_ + " y >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }

  std::string Head(const std::string& subject, const std::string& name) {
    return "From: Poster <poster@example.org>\nNewsgroups: " + group_ + "\nSubject: " + subject +
           "\nMessage-ID: <" + name + "." + run_ + "@orvik.test>\n";
  }

  void StartOnGroup() { StartOnInnGroup(program_, status_, group_); }

  // Opens the article of the thread with `subject` in the reader window, presses UUDecode with
  // `answers` queued for its alerts, and closes the window. The alerts shown meanwhile.
  std::string Decode(const std::string& subject, const std::string& answers) {
    program_.Run("click Orvik MVButton\n" + WaitLine(30));
    const std::string rows = program_.Run("rows Orvik \"Thread View\"\n");
    const size_t at = rows.find("\"" + subject);
    EXPECT_NE(at, std::string::npos) << subject << "\n" << rows << status_.Text();
    if (at == std::string::npos) return "";
    const int row = std::atoi(rows.c_str() + rows.rfind("row ", at) + 4);
    std::string before = program_.Run("alerts\n");
    if (before.ends_with("ok\n")) before.resize(before.size() - 3);
    std::string out =
        program_.Run("invoke Orvik \"Thread View\" " + std::to_string(row) + "\n" + WaitLine(30) +
                     "invoke Orvik \"Thread View\" 0\n" + WaitLine(60) + answers +
                     "click Orvik-Reader BButton\n" + WaitLine(30) + "print Orvik-Reader\n");
    EXPECT_EQ(out.find("error"), std::string::npos) << subject << "\n" << out;
    EXPECT_NE(out.find("button \"BButton\" label=\"UUDecode\""), std::string::npos) << out;
    EXPECT_NE(out.find(subject), std::string::npos) << out;
    program_.Run("click Orvik-Reader QButton\n" + WaitLine(30));
    // The alerts shown so far, in order: those of this article come after the ones before.
    const std::string after = program_.Run("alerts\n");
    return after.starts_with(before) ? after.substr(before.size()) : after;
  }

  std::string Attached(const std::string& name) {
    std::ifstream in(program_.DataDir() + "/attached/" + name, std::ios::binary);
    if (!in) return "<missing " + name + ">";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string group_, run_;
  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(MimeDecodeScenario, AttachmentsPostedToInnAreSavedByTheReadersUUDecode) {
  const std::string photo = Bytes(30000, 31);
  const std::string first = Bytes(2000, 32), second = Bytes(1, 33);
  std::string cut = MixedMessage("The end is missing.\n", {{"cut.bin", Bytes(900, 34)}});
  // Three characters gone from a base64 line, as a broken gateway leaves it.
  cut.erase(cut.find("\n\n", cut.find("filename=\"cut.bin\"")) + 20, 3);
  PostToInn({
      Head("Ferry photo", "photo") +
          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"=-p1\"\n\n--=-p1\n"
          "Content-Type: text/plain; charset=UTF-8\n\nThe ferry, this morning.\n--=-p1\n"
          "Content-Type: image/jpeg; name=\"ferry.jpg\"\n"
          "Content-Disposition: attachment;\n filename*0*=UTF-8''F%C3%A4hre;\n"
          " filename*1=\".jpg\"\nContent-Transfer-Encoding: base64\n\n" +
          Base64Lines(photo) + "--=-p1--\n",
      Head("Two files", "two") +
          MixedMessage("Both of them.\n", {{"first.bin", first}, {"second.bin", second}}),
      Head("Cut attachment", "cut") + cut,
  });
  StartOnGroup();

  std::string alerts = Decode("Ferry photo", "alert No!\n");
  EXPECT_NE(alerts.find("alert \"Attachment Launch\" text=\"The binary has been decoded and saved "
                        "as \\\"F\xc3\xa4hre.jpg\\\", do you which to launch it?\""),
            std::string::npos)
      << alerts;
  EXPECT_EQ(Attached("F\xc3\xa4hre.jpg"), photo);

  alerts = Decode("Two files", "alert No!\n");
  EXPECT_NE(alerts.find("text=\"The 2 binaries have been decoded and saved, do you which to "
                        "launch them?\""),
            std::string::npos)
      << alerts;
  EXPECT_EQ(Attached("first.bin"), first);
  EXPECT_EQ(Attached("second.bin"), second);

  alerts = Decode("Cut attachment", "alert OK\n");
  EXPECT_NE(alerts.find("alert \"Attachment Failed\" text=\"cut.bin: its base64 stops inside a "
                        "group of four"),
            std::string::npos)
      << alerts;
  EXPECT_EQ(alerts.find("Attachment Launch"), std::string::npos) << alerts;
  EXPECT_EQ(Attached("cut.bin"), "<missing cut.bin>");
}

}  // namespace

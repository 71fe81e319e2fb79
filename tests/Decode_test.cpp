// Binaries posted to INN and decoded through the whole program: a uuencoded and a yEnc file in
// two articles each, read in the reader window, kept, renamed k1 and k2 as a user does, knitted
// and decoded with Manual UUDecode (the first uuencoded part alone refused as incomplete); and a uuencoded file of 14 bytes mod 45, whose last line
// begins with a dot that the server doubles on the wire. Each decoded file must equal the
// original byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/BinaryFixtures.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnReading.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace binary_fixtures;
using namespace std::chrono_literals;

class DecodeScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    StartInn();
    group_ = NewInnGroupName("decode");
    run_ = group_.substr(group_.rfind('.') + 1);
    std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                       group_ + " y >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }

  void Post(const std::string& subject, const std::string& body) {
    const std::string id = "bin" + std::to_string(posted_++) + "." + run_ + "@orvik.test";
    PostToInn({"From: Poster <poster@example.org>\nNewsgroups: " + group_ + "\nSubject: " +
               subject + "\nMessage-ID: <" + id + ">\n\n" + body});
  }

  // Starts the program on the group and fetches its headers.
  void StartOnGroup() { StartOnInnGroup(program_, status_, group_); }

  // Opens the article of the thread with `subject` in the reader window and keeps it.
  void ReadAndKeep(const std::string& subject) {
    program_.Run("click Orvik MVButton\n" + WaitLine(30));
    std::string rows = program_.Run("rows Orvik \"Thread View\"\n");
    size_t at = rows.find("\"" + subject);
    ASSERT_NE(at, std::string::npos) << subject << "\n" << rows << program_.Run("print Orvik\n")
                                     << status_.Text();
    size_t start = rows.rfind("row ", at);
    const int row = std::atoi(rows.c_str() + start + 4);
    std::string out = program_.Run("invoke Orvik \"Thread View\" " + std::to_string(row) + "\n" +
                                   WaitLine(30) + "invoke Orvik \"Thread View\" 0\n" +
                                   WaitLine(60) + "click Orvik-Reader KButton@Keep\n" +
                                   WaitLine(30) + "click Orvik-Reader QButton\n" + WaitLine(30));
    ASSERT_EQ(out.find("error"), std::string::npos) << subject << "\n" << out;
  }

  std::string Kept(const std::string& name) { return program_.DataDir() + "/kept/" + name; }
  void Rename(const std::string& from, const std::string& to) {
    ASSERT_EQ(std::rename(Kept(from).c_str(), Kept(to).c_str()), 0) << from;
  }

  // Manual UUDecode of `path`, answering "No!" to the launch question when something is saved;
  // the window then says `said`.
  void ManualDecode(const std::string& path, const std::string& said = "Decode & Saved") {
    const bool saves = said.starts_with("Decode & Saved");
    std::string out = program_.Run("menu Orvik Tools \"UUDecode a File\"\nfile \"" + path +
                                   "\"\n" + (saves ? "alert No!\n" : "") + WaitLine(30) +
                                   "print Orvik-wait\n");
    EXPECT_NE(out.find(said), std::string::npos) << path << "\n" << out;
    program_.Run("click Orvik-wait QButton\n");
  }

  std::string Attached(const std::string& name) {
    std::ifstream in(program_.DataDir() + "/attached/" + name, std::ios::binary);
    if (!in) return "<missing " + name + ">";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string group_, run_;
  int posted_ = 0;
  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(DecodeScenario, TwoPartBinariesAndALastLineOfFourteenBytesDecodeToTheOriginals) {
  const std::string uuBytes = Bytes(45 * 120 + 7, 21);
  const std::vector<std::string> uu = UuencodeParts("two.bin", uuBytes, 2, Ends::kLf);
  Post("uu two.bin (1/2)", uu[0]);
  Post("uu two.bin (2/2)", uu[1]);

  const std::string yBytes = Bytes(9000, 22);
  Post("yenc ytwo.bin (1/2)",
       "First part of two\n\n" + Yencode("ytwo.bin", yBytes, 0, 5000, 1, 2, Ends::kLf));
  Post("yenc ytwo.bin (2/2)", Yencode("ytwo.bin", yBytes, 5000, yBytes.size(), 2, 2, Ends::kLf) +
                                  "-- \nsignature\n");

  // 14 mod 45: the last data line's length character is ".", doubled on the wire.
  const std::string oddBytes = Bytes(45 * 4 + 14, 23);
  Post("uu odd.bin", "A file of 194 bytes\n\n" + Uuencode("odd.bin", oddBytes, Ends::kLf));

  StartOnGroup();
  for (const char* subject : {"uu two.bin (1/2)", "uu two.bin (2/2)", "yenc ytwo.bin (1/2)",
                              "yenc ytwo.bin (2/2)", "uu odd.bin"}) {
    ReadAndKeep(subject);
  }

  // The first part alone is no file: nothing is saved under its name.
  ManualDecode(Kept("qxKept-0"), "Sorry, UUDecode Failed! two.bin: the uuencoded data stops");
  Rename("qxKept-0", "k1");
  Rename("qxKept-1", "k2");
  ASSERT_EQ(program_.Run("menu Orvik Tools \"Knit k* Files\"\n"), "ok\n");
  ManualDecode(Kept("knitted"));
  EXPECT_EQ(Attached("two.bin"), uuBytes);
  EXPECT_EQ(Attached("two.bin copy 1"), "<missing two.bin copy 1>");

  Rename("qxKept-2", "k1");
  Rename("qxKept-3", "k2");
  ASSERT_EQ(program_.Run("menu Orvik Tools \"Knit k* Files\"\n"), "ok\n");
  ManualDecode(Kept("knitted"));
  EXPECT_EQ(Attached("ytwo.bin"), yBytes);

  ManualDecode(Kept("qxKept-4"));
  EXPECT_EQ(Attached("odd.bin"), oddBytes);
}

}  // namespace

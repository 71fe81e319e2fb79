// The manual decode window and the main window's decoder through the whole program on the
// headless display: the file panel, the "Decoder" thread, the launch question and xdg-open.
#include "binaries/ManualFileDecode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/app/Looper.h"
#include "binaries/UUDecode.h"
#include "tests/support/BinaryFixtures.h"
#include "tests/support/MimeFixtures.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace binary_fixtures;

constexpr char kWindow[] = "Orvik-wait";

class ManualFileDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A recording xdg-open first on PATH: it writes what it was asked to open.
    const std::string bin = program_.Home() + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    launched_ = program_.Home() + "/launched";
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << launched_
                                     << "'\n";
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
    ASSERT_TRUE(program_.Start());
  }
  void TearDown() override {
    program_.Quit();
    setenv("PATH", oldPath_.c_str(), 1);
  }

  std::string WriteHomeFile(const std::string& name, const std::string& bytes) {
    const std::string path = program_.Home() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Attached(const std::string& name) {
    std::ifstream in(program_.DataDir() + "/attached/" + name, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What the recording xdg-open was given, once it has run (it is not waited for).
  std::string Launched(bool expectSome) {
    auto deadline = std::chrono::steady_clock::now() + Scaled(std::chrono::milliseconds(5000));
    std::string got;
    do {
      std::ifstream in(launched_);
      got.assign(std::istreambuf_iterator<char>(in), {});
      if (!got.empty() || !expectSome) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return got;
  }
  std::string Decode(const std::string& path, const std::string& answer) {
    return program_.Run("menu Orvik Tools \"UUDecode a File\"\nfile \"" + path + "\"\nalert \"" +
                        answer + "\"\nwait\nprint " + kWindow + "\nalerts\n");
  }

  ProgramHarness program_;
  std::string launched_;
  std::string oldPath_;
};

TEST_F(ManualFileDecodeTest, EscapeAnswersNoAndNothingIsLaunched) {
  const std::string bytes = Bytes(45 * 3 + 14, 1);
  std::string out = Decode(WriteHomeFile("in.uue", Uuencode("pic.bin", bytes, Ends::kLf)),
                           "<escape>");
  EXPECT_NE(out.find("alert \"Attachment Launch\" text=\"The binary has been decoded and saved "
                     "as \\\"pic.bin\\\", do you which to launch it?\" buttons=\"Yes, Launch.\","
                     "\"No!\" answer=\"No!\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("text=\"Decode & Saved to \\\\home\\\\orvik\\\\attached\""),
            std::string::npos)
      << out;
  EXPECT_EQ(Attached("pic.bin"), bytes);
  EXPECT_EQ(Launched(false), "");
}

TEST_F(ManualFileDecodeTest, YesLaunchesTheSavedFileThroughXdgOpen) {
  const std::string bytes = Bytes(1000, 2);
  const std::string name = "a name of twenty or more.bin";
  std::string out = Decode(WriteHomeFile("in.yenc", Yencode(name, bytes, 0, bytes.size(), 0, 0,
                                                            Ends::kCrLf)),
                           "Yes, Launch.");
  // A long name is left out of the question.
  EXPECT_NE(out.find("text=\"The binary has been decoded and saved, do you which to launch "
                     "it?\""),
            std::string::npos)
      << out;
  EXPECT_EQ(Attached(name), bytes);
  EXPECT_EQ(Launched(true), program_.DataDir() + "/attached/" + name + "\n");
}

// A name that a right-to-left override draws as "hs.png" is saved, asked about and launched
// without it, uuencoded or as a MIME attachment.
TEST_F(ManualFileDecodeTest, BidiControlsAreLeftOutOfSavedAndAskedNames) {
  const std::string bytes = Bytes(300, 6);
  const std::string uu = Uuencode("\u202Egnp.sh", bytes, Ends::kLf);
  const std::string mime = "From: a@example.org\nSubject: files\n" +
                           mime_fixtures::MixedMessage("A file.\n", {{"\u2067fdp.exe", bytes}});
  struct Case {
    std::string file, name;
  } cases[] = {{WriteHomeFile("in.uue", uu), "gnp.sh"}, {WriteHomeFile("in.eml", mime), "fdp.exe"}};
  for (const Case& c : cases) {
    std::string out = Decode(c.file, "No!");
    EXPECT_NE(out.find("decoded and saved as \\\"" + c.name + "\\\", do you"), std::string::npos)
        << out;
    EXPECT_EQ(Attached(c.name), bytes);
  }
}

TEST_F(ManualFileDecodeTest, FailuresAreSaidInTheWindowAndNothingIsSaved) {
  const std::string bytes = Bytes(500, 3);
  std::string damaged = Yencode("bad.bin", bytes, 0, bytes.size(), 0, 0, Ends::kLf);
  damaged[damaged.find('\n') + 3] ^= 1;
  // The first article of a picture posted in two, as the reader keeps it: not a short picture.
  const std::vector<std::string> parts = UuencodeParts("two.bmp", Bytes(4662, 8), 2, Ends::kLf);
  struct Case {
    std::string file, want;
  } cases[] = {
      {WriteHomeFile("damaged.yenc", damaged), "Sorry, UUDecode Failed! bad.bin: CRC32 mismatch"},
      {WriteHomeFile("part1", StoredArticle("two.bmp (1/2)", parts[0])),
       "Sorry, UUDecode Failed! two.bmp: the uuencoded data stops before its end line"},
      {WriteHomeFile("plain.txt", "no binary here\n"), "Sorry, UUDecode Failed! no encoded file"},
      {program_.Home() + "/missing", "Sorry, UUDecode Failed! the file cannot be read"},
  };
  for (const Case& c : cases) {
    std::string out = program_.Run("menu Orvik Tools \"UUDecode a File\"\nfile \"" + c.file +
                                   "\"\nwait\nprint " + kWindow + "\n");
    EXPECT_NE(out.find("text=\"" + c.want), std::string::npos) << out;
    EXPECT_EQ(program_.Run("click " + std::string(kWindow) + " QButton\n"), "ok\n");
  }
  EXPECT_EQ(Attached("bad.bin"), "<missing>");
  EXPECT_EQ(Attached("two.bmp"), "<missing>");
  EXPECT_EQ(program_.Run("alerts\n").find("alert"), std::string::npos);
}

// A mail or news message file with CR LF lines: every attachment is saved (a name given twice
// the second time as a copy), one question asks for all, and Yes opens each.
TEST_F(ManualFileDecodeTest, EveryMimeAttachmentIsSavedAndLaunchedTogether) {
  const std::string one = Bytes(4000, 4), two = Bytes(77, 5);
  std::string message = "From: a@example.org\nSubject: files\n" +
                        mime_fixtures::MixedMessage("Two files.\n", {{"pic.jpg", one},
                                                                      {"pic.jpg", two}});
  std::string crlf;
  for (char c : message) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string out = Decode(WriteHomeFile("in.eml", crlf), "Yes, Launch.");
  EXPECT_NE(out.find("text=\"The 2 binaries have been decoded and saved, do you which to launch "
                     "them?\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("text=\"Decode & Saved to \\\\home\\\\orvik\\\\attached\""),
            std::string::npos)
      << out;
  EXPECT_EQ(Attached("pic.jpg"), one);
  EXPECT_EQ(Attached("pic.jpg copy 1"), two);
  const std::string dir = program_.DataDir() + "/attached/";
  // Each file is opened by an xdg-open of its own, not waited for.
  const auto deadline = std::chrono::steady_clock::now() + Scaled(std::chrono::milliseconds(5000));
  std::string launched = Launched(true);
  while (std::count(launched.begin(), launched.end(), '\n') < 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    launched = Launched(true);
  }
  EXPECT_NE(launched.find(dir + "pic.jpg\n"), std::string::npos) << launched;
  EXPECT_NE(launched.find(dir + "pic.jpg copy 1\n"), std::string::npos) << launched;
}

// A damaged attachment is said in the window, beside the good one that was saved, or as the
// failure when it was the only one; it is never saved.
TEST_F(ManualFileDecodeTest, ADamagedMimeAttachmentIsSaidAndNotSaved) {
  const std::string good = Bytes(600, 6);
  std::string both = mime_fixtures::MixedMessage("Files.\n", {{"good.bin", good},
                                                               {"bad.bin", Bytes(600, 7)}});
  // The second attachment loses three characters from the middle of its first line.
  both.erase(both.find("\n\n", both.find("filename=\"bad.bin\"")) + 30, 3);
  std::string out = Decode(WriteHomeFile("both.eml", "Subject: two\n" + both), "No!");
  EXPECT_NE(out.find("text=\"Decode & Saved to \\\\home\\\\orvik\\\\attached bad.bin: its "
                     "base64 stops inside a group of four"),
            std::string::npos)
      << out;
  EXPECT_EQ(Attached("good.bin"), good);
  EXPECT_EQ(Attached("bad.bin"), "<missing>");
  EXPECT_EQ(program_.Run("click " + std::string(kWindow) + " QButton\n"), "ok\n");

  std::string only = mime_fixtures::MixedMessage("File.\n", {{"only.bin", "abcdefgh"}});
  only.replace(only.find("YWJjZGVmZ2g="), 4, "YW*j");
  out = program_.Run("menu Orvik Tools \"UUDecode a File\"\nfile \"" +
                     WriteHomeFile("only.eml", "Subject: one\n" + only) + "\"\nwait\nprint " +
                     kWindow + "\n");
  EXPECT_NE(out.find("text=\"Sorry, UUDecode Failed! only.bin: its base64 holds characters that "
                     "are not base64; it was not saved."),
            std::string::npos)
      << out;
  EXPECT_EQ(Attached("only.bin"), "<missing>");
  EXPECT_EQ(program_.Run("alerts\n").find("Attachment Failed"), std::string::npos);
}

TEST_F(ManualFileDecodeTest, CancelShowsTheWindowAgain) {
  std::string out = program_.Run("menu Orvik Tools \"UUDecode a File\"\nfile cancel\nprint " +
                                 std::string(kWindow) + "\n");
  EXPECT_NE(out.find("text=\"UUDecode canceled.\""), std::string::npos) << out;
  EXPECT_EQ(out.find("hidden"), std::string::npos) << out;
  EXPECT_NE(out.find("label=\"Done.\" frame=220,15,290,40 enabled"), std::string::npos) << out;
}

// The window id of the manual decode window, from the `windows` listing.
uint64_t WindowId(ProgramHarness& program) {
  std::string out = program.Run("windows\n");
  size_t at = out.find(std::string("window \"") + kWindow + "\" id=");
  if (at == std::string::npos) return 0;
  return std::strtoull(out.c_str() + out.find("id=", at) + 3, nullptr, 10);
}

// A panel that sends its cancel after the file was chosen (as the panel closing does) must
// find the panel already let go, and must not say the decode was cancelled.
TEST_F(ManualFileDecodeTest, ACancelAfterTheChosenFileFreesNothingTwice) {
  const std::string path = WriteHomeFile("in.uue", Uuencode("x.bin", "xyz", Ends::kLf));
  ASSERT_EQ(program_.Run("menu Orvik Tools \"UUDecode a File\"\n"), "ok\n");
  const uint64_t id = WindowId(program_);
  ASSERT_NE(id, 0u);
  program_.Run("file \"" + path + "\"\n");
  {
    auto lock = BLooper::LockRegistry();
    BLooper* window = BLooper::LooperForId(id);
    ASSERT_NE(window, nullptr);
    window->PostMessage(B_CANCEL);
  }
  std::string out = program_.Run("alert No!\nwait\nprint " + std::string(kWindow) + "\n");
  EXPECT_NE(out.find("Decode & Saved"), std::string::npos) << out;
  EXPECT_EQ(out.find("canceled"), std::string::npos) << out;
  EXPECT_EQ(Attached("x.bin"), "xyz");
}

// The window is closed while its decoder waits for the launch answer; the decoder then ends
// without touching the closed window.
TEST_F(ManualFileDecodeTest, ClosingTheWindowWhileTheDecoderRuns) {
  const std::string path = WriteHomeFile("in.uue", Uuencode("late.bin", "late", Ends::kLf));
  std::string out = program_.Run("menu Orvik Tools \"UUDecode a File\"\nfile \"" + path +
                                 "\"\nclose " + kWindow + "\nwindows\n");
  EXPECT_EQ(out.find(kWindow), std::string::npos) << out;
  out = program_.Run("alert No!\nwait\nwindows\n");
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(Attached("late.bin"), "late");
  EXPECT_TRUE(program_.Running());
}

TEST_F(ManualFileDecodeTest, KnitFromTheMenuJoinsTheKeptParts) {
  mkdir(program_.DataDir().c_str(), 0700);
  mkdir((program_.DataDir() + "/kept").c_str(), 0700);
  program_.WriteDataFile("kept/k1", StoredArticle("one", "M1\n"));
  program_.WriteDataFile("kept/k2", StoredArticle("two", "M2\n"));
  std::string out = program_.Run("menu Orvik Tools \"Knit k* Files\"\nstatus\n");
  EXPECT_NE(out.find("line4 \"i: Knit! :o)\""), std::string::npos) << out;
  EXPECT_EQ(program_.ReadDataFile("kept/knitted"), "M1 \nM2 \n");
}

}  // namespace

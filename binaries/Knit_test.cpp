#include "binaries/Knit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/storage/ScratchDirectory.h"
#include "binaries/UUDecode.h"
#include "tests/support/BinaryFixtures.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"

namespace {

using namespace binary_fixtures;

TEST(KnitSlice, TakesTheBodyUpToTheFirstLineThatIsNoData) {
  struct Case {
    std::string article, want;
  } cases[] = {
      // Headers skipped; the body's closing line of two blanks stops the copy.
      {"Subject: s \n. \nM1 \nM2 \n  \n", "M1 \nM2 \n"},
      // A part whose body begins with text and a blank line gives only that text.
      {"Subject: s \n. \npart 2 of 2 \n \nM1 \nM2 \n  \n", "part 2 of 2 \n"},
      // The first line is always taken, whatever it begins with.
      {"S: s \n. \n\x01first \nnext \n\xe9next \n", "\x01first \nnext \n"},
      // No separator: from the start of the file; a last line without LF is left out.
      {"M1\nM2\nM3", "M1\nM2\n"},
      {"abc", "ab"},
      {"", ""},
      // The last part of an encoder that writes its zero-length line as a blank: that line and
      // the "end" after it close the file, and are taken; a blank line before text is not.
      {"Subject: s \n. \nM1 \n  \nend \n  \n", "M1 \n  \nend \n"},
      {"M1\n \nend", "M1\n \nend"},
      {"Subject: s \n. \nM1 \n  \nending words \n  \n", "M1 \n"},
      {"Subject: s \n. \nM1 \n \n  \nend \n  \n", "M1 \n"},
  };
  for (const Case& c : cases) EXPECT_EQ(KnitSlice(c.article), c.want) << c.article;
}

TEST(KnitSlice, YencLinesMayBeginWithAnyByte) {
  const std::string article =
      "Subject: y \n. \nSome words \n=ybegin part=1 line=128 size=3 name=a \n"
      "=ypart begin=1 end=3 \n\x01\xf0 \n \n=yend size=3 part=1 \nSig \n  \n";
  EXPECT_EQ(KnitSlice(article),
            "=ybegin part=1 line=128 size=3 name=a \n=ypart begin=1 end=3 \n\x01\xf0 \n \n"
            "=yend size=3 part=1 \n");
}

class KnitKeptPartsTest : public ::testing::Test {
 protected:
  void Part(int n, const std::string& bytes) {
    std::ofstream(scratch_.Sub("k" + std::to_string(n)), std::ios::binary) << bytes;
  }
  std::string Knitted() {
    std::ifstream in(scratch_.Sub("knitted"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ScratchDirectory scratch_;
};

TEST_F(KnitKeptPartsTest, JoinsFromOneWithoutZeroAndStopsAtAGap) {
  Part(1, "S: 1 \n. \nA \n  \n");
  Part(2, "S: 2 \n. \nB \n  \n");
  Part(3, "S: 3 \n. \nC \n  \n");
  EXPECT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 3);
  EXPECT_EQ(Knitted(), "A \nB \nC \n");
  // Twice gives the same file.
  EXPECT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 3);
  EXPECT_EQ(Knitted(), "A \nB \nC \n");
  ASSERT_EQ(unlink(scratch_.Sub("k2").c_str()), 0);
  EXPECT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 1);
  EXPECT_EQ(Knitted(), "A \n");
  // An empty part ends the run.
  Part(0, "");
  EXPECT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 0);
  EXPECT_EQ(Knitted(), "");
}

// A knitted file that cannot be written (a directory in its place) is said, with the reason,
// on the main window's status panel.
TEST(KnitMenu, AKnittedFileThatCannotBeWrittenSaysWhy) {
  ProgramHarness program;
  StatusHistory status{program.Display()};
  ASSERT_TRUE(program.MakeDataFolder("kept"));
  program.WriteDataFile("kept/k1", "S: 1 \n. \nA \n  \n");
  ASSERT_TRUE(program.MakeDataFolder("kept/knitted"));
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(program.Run("menu Orvik Tools \"Knit k* Files\"\nwait\n"), "ok\nok\n");
  EXPECT_TRUE(status.AnyLineHolds("i: knitted not written: cannot replace ")) << status.Text();
  EXPECT_TRUE(status.AnyLineHolds("knitted: Is a directory")) << status.Text();
  EXPECT_TRUE(program.Quit());
}

TEST_F(KnitKeptPartsTest, NoPartsGiveAnEmptyFileAndADirectoryPartEndsTheRun) {
  EXPECT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 0);
  EXPECT_EQ(Knitted(), "");
  Part(0, "S: 0 \n. \nA \n  \n");
  ASSERT_EQ(mkdir(scratch_.Sub("k1").c_str(), 0777), 0);
  Part(2, "S: 2 \n. \nC \n  \n");
  EXPECT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 1);
  EXPECT_EQ(Knitted(), "A \n");
}

// The whole road for a binary posted in two articles: each part kept as a stored article,
// knitted, and decoded to the original bytes.
// Either zero-length line; and with the last part not kept, the knitted file is incomplete,
// not a short file.
TEST_F(KnitKeptPartsTest, KnittedPartsDecodeToTheOriginal) {
  const std::string bytes = Bytes(45 * 40 + 14, 3);
  for (const char* last : {"`", " "}) {
    SCOPED_TRACE(last);
    const std::vector<std::string> uu = UuencodeParts("two.bin", bytes, 2, Ends::kLf, last);
    Part(1, StoredArticle("two.bin (1/2)", uu[0]));
    Part(2, StoredArticle("two.bin (2/2)", uu[1] + "\n-- \nsig\n"));
    ASSERT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 2);
    DecodeResult uuResult = DecodeBinary(Knitted());
    ASSERT_EQ(uuResult.status, DecodeStatus::kDecoded) << uuResult.problem;
    EXPECT_EQ(uuResult.bytes, bytes);
  }
  ASSERT_EQ(unlink(scratch_.Sub("k2").c_str()), 0);
  ASSERT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 1);
  EXPECT_EQ(DecodeBinary(Knitted()).status, DecodeStatus::kIncomplete);

  Part(1, StoredArticle("y (1/2)", "Part one\n\n" + Yencode("y.bin", bytes, 0, 1000, 1, 2,
                                                                 Ends::kLf)));
  Part(2, StoredArticle("y (2/2)", Yencode("y.bin", bytes, 1000, bytes.size(), 2, 2,
                                           Ends::kLf) + "\n-- \nsig\n"));
  ASSERT_EQ(KnitKeptParts(scratch_.Path(), nullptr), 2);
  DecodeResult yResult = DecodeBinary(Knitted());
  ASSERT_EQ(yResult.status, DecodeStatus::kDecoded) << yResult.problem;
  EXPECT_EQ(yResult.bytes, bytes);
}

}  // namespace

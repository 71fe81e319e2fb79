#include "binaries/UUDecode.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/storage/ScratchDirectory.h"
#include "tests/support/BinaryFixtures.h"

namespace {

using namespace binary_fixtures;

TEST(Crc32, KnownValue) { EXPECT_EQ(Crc32("123456789"), 0xcbf43926u); }

TEST(Uudecode, TheClassicExampleInEveryLineEnd) {
  for (Ends ends : {Ends::kLf, Ends::kCrLf, Ends::kSpaceLf}) {
    const std::string e = End(ends);
    DecodeResult result = DecodeBinary("begin 644 cat.txt" + e + "#0V%T" + e + "`" + e + "end" + e);
    ASSERT_EQ(result.status, DecodeStatus::kDecoded);
    EXPECT_EQ(result.bytes, "Cat");
    EXPECT_EQ(result.name, "cat.txt");
  }
}

// Every length class of the last line, 14 mod 45 among them (its length character is "."),
// in every form of line end, with both zero-length lines, and with a blank as data.
TEST(Uudecode, RoundTripsEveryLastLineLength) {
  for (size_t size : {1, 2, 3, 14, 44, 45, 46, 59, 104, 1000, 4514}) {
    for (Ends ends : {Ends::kLf, Ends::kCrLf, Ends::kSpaceLf}) {
      for (const char* last : {"`", " "}) {
        const std::string bytes = Bytes(size, static_cast<unsigned>(size));
        DecodeResult result = DecodeBinary(Uuencode("file.bin", bytes, ends, last));
        ASSERT_EQ(result.status, DecodeStatus::kDecoded) << size;
        EXPECT_EQ(result.bytes, bytes) << "size " << size << " ends " << static_cast<int>(ends);
      }
    }
  }
  // Old encoders write a blank for the value 0, also at the end of a line, where a stored
  // article then has two blanks before the LF.
  DecodeResult zeros = DecodeBinary("begin 644 z\n#    \n \nend\n");
  ASSERT_EQ(zeros.status, DecodeStatus::kDecoded);
  EXPECT_EQ(zeros.bytes, std::string(3, '\0'));
}

TEST(Uudecode, BeginCountsOnlyAtTheStartOfALineWithAModeAndAName) {
  const std::string data = "#0V%T\n`\nend\n";
  struct Case {
    std::string text;
    DecodeStatus status;
    std::string name;
  } cases[] = {
      {"Please begin 644 bad.txt\n" + data, DecodeStatus::kNothing, ""},
      {" begin 644 bad.txt\n" + data, DecodeStatus::kNothing, ""},
      {"begin now, said he\n" + data, DecodeStatus::kNothing, ""},
      {"begin 0 bad.txt\n" + data, DecodeStatus::kNothing, ""},
      {"begin 644\n" + data, DecodeStatus::kNothing, ""},
      {"begin 644 \n" + data, DecodeStatus::kNothing, ""},
      {"begin now\nbegin 755 good.txt\n" + data, DecodeStatus::kDecoded, "good.txt"},
      {"text\nbegin 644 two words.jpg \n" + data, DecodeStatus::kDecoded, "two words.jpg"},
      {"begin 644 x.bin\nend\n", DecodeStatus::kNoData, "x.bin"},
  };
  for (const Case& c : cases) {
    DecodeResult result = DecodeBinary(c.text);
    EXPECT_EQ(result.status, c.status) << c.text;
    EXPECT_EQ(result.name, c.name) << c.text;
  }
}

// What ends the data, and whether an end line closes it. A line after a stop would add "Cat"
// again if it were read, and the file would then pass for whole.
TEST(Uudecode, DataEndsAtAZeroLengthLineEndOrTextLineAndIsWholeOnlyWithItsEndLine) {
  const std::string bytes = Bytes(45, 9);
  const std::string encoded = Uuencode("c", bytes, Ends::kLf);
  const std::string full = encoded.substr(encoded.find('\n') + 1, 61);  // "M" and 60 characters
  const std::string longText =
      "This ordinary line of text is much longer, at 86 characters, than its length says\n";
  struct Case {
    std::string data;  // after the begin line
    DecodeStatus status;
    std::string bytes;
  } cases[] = {
      {"#0V%T\n`\nend\n", DecodeStatus::kDecoded, "Cat"},
      {"#0V%T\n \nend\n", DecodeStatus::kDecoded, "Cat"},
      {"#0V%T\n\nend\n", DecodeStatus::kDecoded, "Cat"},
      {"#0V%T\n  \nend\n", DecodeStatus::kDecoded, "Cat"},
      {"#0V%T\nend\n#0V%T\n", DecodeStatus::kDecoded, "Cat"},
      {"#0V%T \n` \nend \n", DecodeStatus::kDecoded, "Cat"},
      {"#0V%T\r\n`\r\nend\r\n", DecodeStatus::kDecoded, "Cat"},
      // One character more than the count needs is the check character some encoders add
      // ("8": the sum of the line's bytes, mod 64), on a full line and on the last one.
      {full + "X\n#0V%T8\n`\nend\n", DecodeStatus::kDecoded, bytes + "Cat"},
      {full + "X \n#0V%T8 \n` \nend \n", DecodeStatus::kDecoded, bytes + "Cat"},
      // The data stops where no end line closes it.
      {"#0V%T\n`\n#0V%T\nend\n", DecodeStatus::kIncomplete, ""},
      {"#0V%T\n~text\n#0V%T\nend\n", DecodeStatus::kIncomplete, ""},
      {"#0V%T\n" + longText + "#0V%T\nend\n", DecodeStatus::kIncomplete, ""},
      {"#0V%T\n#0V%T88\nend\n", DecodeStatus::kIncomplete, ""},  // two more is no check
      {"#0V%T\n", DecodeStatus::kIncomplete, ""},
      {"#0V%T\n`\n", DecodeStatus::kIncomplete, ""},
      {"#0V%T \n  \n", DecodeStatus::kIncomplete, ""},
      // A blank line and indented text after the first part's data, and a line that happens to
      // begin with "end".
      {"#0V%T\n\n  indented words\nend of the story\n", DecodeStatus::kIncomplete, ""},
      {"#0V%T\n  indented words\nend of the story\n", DecodeStatus::kIncomplete, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    DecodeResult result = DecodeBinary("begin 644 c\n" + c.data);
    EXPECT_EQ(result.status, c.status) << result.problem;
    EXPECT_EQ(result.bytes, c.bytes);
    EXPECT_EQ(result.name, "c");
    EXPECT_EQ(result.problem.empty(), c.status == DecodeStatus::kDecoded);
  }
}

// The text ends inside a group of four and inside the line's byte count: the missing
// characters count as zero and nothing past the end is read (ASan watches the buffer). Without
// its end line the file is not whole; with "end" as the text's last bytes it is.
TEST(Uudecode, NeverReadsPastTheEndOfTheText) {
  for (const char* tail : {"M0V%T", "#0V", "#", "M"}) {
    for (const std::string& after : {std::string(), std::string("\nend")}) {
      std::string text = std::string("begin 644 c\n") + tail + after;
      std::unique_ptr<char[]> exact(new char[text.size()]);
      std::memcpy(exact.get(), text.data(), text.size());
      DecodeResult result = DecodeBinary(std::string_view(exact.get(), text.size()));
      if (after.empty()) {
        EXPECT_EQ(result.status, DecodeStatus::kIncomplete) << tail;
        EXPECT_TRUE(result.bytes.empty()) << tail;
      } else {
        ASSERT_EQ(result.status, DecodeStatus::kDecoded) << tail;
        EXPECT_EQ(result.bytes.size(), static_cast<size_t>(tail[0] - 32)) << tail;
      }
    }
  }
}

// A binary posted in two articles: the first part alone (the begin line and half the data) is
// incomplete, in every line end and as a stored article; the second alone has no begin line;
// the two one after the other are the file.
TEST(Uudecode, OnePartOfABinaryInSeveralArticlesIsIncomplete) {
  const std::string bytes = Bytes(4662, 13);
  for (Ends ends : {Ends::kLf, Ends::kCrLf, Ends::kSpaceLf}) {
    for (const char* last : {"`", " "}) {
      SCOPED_TRACE(static_cast<int>(ends));
      const std::vector<std::string> parts = UuencodeParts("two.bmp", bytes, 2, ends, last);
      ASSERT_EQ(parts.size(), 2u);
      DecodeResult first = DecodeBinary(parts[0]);
      EXPECT_EQ(first.status, DecodeStatus::kIncomplete);
      EXPECT_EQ(first.name, "two.bmp");
      EXPECT_TRUE(first.bytes.empty());
      EXPECT_NE(first.problem.find("end line"), std::string::npos) << first.problem;
      EXPECT_EQ(DecodeBinary(parts[1]).status, DecodeStatus::kNothing);
      DecodeResult both = DecodeBinary(parts[0] + parts[1]);
      ASSERT_EQ(both.status, DecodeStatus::kDecoded) << both.problem;
      EXPECT_EQ(both.bytes, bytes);
    }
  }
  const std::vector<std::string> parts = UuencodeParts("two.bmp", bytes, 2, Ends::kLf);
  EXPECT_EQ(DecodeBinary(StoredArticle("two.bmp (1/2)", parts[0])).status,
            DecodeStatus::kIncomplete);
  DecodeResult stored = DecodeBinary(StoredArticle("two.bmp (1/1)", parts[0] + parts[1]));
  ASSERT_EQ(stored.status, DecodeStatus::kDecoded) << stored.problem;
  EXPECT_EQ(stored.bytes, bytes);
}

TEST(Uudecode, OnlyTheFirstFileOfTwo) {
  DecodeResult result =
      DecodeBinary(Uuencode("one", "first", Ends::kLf) + Uuencode("two", "second", Ends::kLf));
  EXPECT_EQ(result.name, "one");
  EXPECT_EQ(result.bytes, "first");
}

TEST(Ydecode, SingleFileInEveryLineEnd) {
  std::string bytes;
  for (int i = 0; i < 256 * 3; ++i) bytes += static_cast<char>(i);
  // 214 + 42 is a blank: it ends lines unescaped here.
  bytes += std::string(130, static_cast<char>(214));
  for (Ends ends : {Ends::kLf, Ends::kCrLf, Ends::kSpaceLf}) {
    DecodeResult result =
        DecodeBinary("Some text\n" + Yencode("all.bin", bytes, 0, bytes.size(), 0, 0, ends));
    ASSERT_EQ(result.status, DecodeStatus::kDecoded) << result.problem;
    EXPECT_EQ(result.bytes, bytes) << static_cast<int>(ends);
    EXPECT_EQ(result.name, "all.bin");
  }
}

TEST(Ydecode, AMismatchIsReportedNotDecoded) {
  const std::string bytes = Bytes(1000, 7);
  std::string good = Yencode("f.bin", bytes, 0, bytes.size(), 0, 0, Ends::kLf);
  std::string flipped = good;
  flipped[flipped.find('\n') + 5] ^= 1;  // one data byte changed
  std::string shortened = good;
  shortened.erase(shortened.find('\n') + 5, 1);
  std::string unended = good.substr(0, good.find("=yend"));
  // Numbers too large for 64 bits (a CRC32 for 32): 2^64 + 3 would wrap to the three bytes
  // there are, and 0x11 << 64 plus the right CRC32 to the right CRC32.
  const std::string three = Yencode("t.bin", "abc", 0, 3, 0, 0, Ends::kLf);
  auto replaced = [&three](const std::string& from, const std::string& to, size_t after = 0) {
    std::string text = three;
    const size_t at = text.find(from, after);
    return at == std::string::npos ? std::string("<no " + from + ">")
                                   : text.replace(at, from.size(), to);
  };
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32("abc"));
  const std::string wrapped = "18446744073709551619";
  for (const std::string& text :
       {flipped, shortened, unended, replaced("size=3", "size=" + wrapped),
        replaced("size=3", "size=" + wrapped, three.find("=yend")),
        replaced(std::string("crc32=") + crc, std::string("crc32=1100000000") + crc),
        replaced("size=3", "size=" + wrapped + "0000000000000000000000000000000000000000")}) {
    SCOPED_TRACE(text);
    DecodeResult result = DecodeBinary(text);
    EXPECT_EQ(result.status, DecodeStatus::kDamaged);
    EXPECT_TRUE(result.bytes.empty());
    EXPECT_FALSE(result.problem.empty());
  }
  EXPECT_NE(DecodeBinary(replaced("size=3", "size=" + wrapped)).problem.find("too large"),
            std::string::npos);
  // Leading zeros are no overflow.
  EXPECT_EQ(DecodeBinary(replaced("size=3", "size=000000000000000000000003")).status,
            DecodeStatus::kDecoded);
  EXPECT_NE(DecodeBinary(flipped).problem.find("CRC32"), std::string::npos);
}

TEST(Ydecode, PartsAreJoinedInAnyOrderAndMissingOnesReported) {
  const std::string bytes = Bytes(5000, 11);
  for (Ends ends : {Ends::kLf, Ends::kSpaceLf}) {
    std::string one = Yencode("p.bin", bytes, 0, 2000, 1, 3, ends);
    std::string two = Yencode("p.bin", bytes, 2000, 4000, 2, 3, ends);
    std::string three = Yencode("p.bin", bytes, 4000, 5000, 3, 3, ends);
    for (const std::string& text : {one + two + three, three + "text\n" + one + two,
                                    one + one + two + three}) {
      DecodeResult result = DecodeBinary(text);
      ASSERT_EQ(result.status, DecodeStatus::kDecoded) << result.problem;
      EXPECT_EQ(result.bytes, bytes);
    }
    DecodeResult partial = DecodeBinary(one + three);
    EXPECT_EQ(partial.status, DecodeStatus::kIncomplete);
    EXPECT_NE(partial.problem.find("1, 3 of 3"), std::string::npos) << partial.problem;
    std::string badTwo = two;
    badTwo[badTwo.find("=ypart")] = 'x';  // no range: the part cannot be placed
    EXPECT_EQ(DecodeBinary(one + badTwo + three).status, DecodeStatus::kDamaged);
    std::string flippedTwo = two;
    flippedTwo[flippedTwo.find("=yend") - 3] ^= 1;
    DecodeResult damaged = DecodeBinary(one + flippedTwo + three);
    EXPECT_EQ(damaged.status, DecodeStatus::kDamaged);
    EXPECT_NE(damaged.problem.find("part 2"), std::string::npos) << damaged.problem;
    // Each part is sound and the parts fit, but the whole file's CRC32 on the last =yend line
    // is not that of the joined bytes: given on every part, or on the last one only.
    auto withoutWholeCrc = [](std::string part) {
      const size_t at = part.find(" crc32=");
      return part.erase(at, part.find_first_of(" \n", at + 1) - at);
    };
    std::string wrongThree = three;
    const size_t crcAt = wrongThree.find(" crc32=") + 7;
    wrongThree[crcAt] = wrongThree[crcAt] == '0' ? '1' : '0';
    for (const std::string& text : {one + two + wrongThree,
                                    withoutWholeCrc(one) + withoutWholeCrc(two) + wrongThree}) {
      DecodeResult wrongWhole = DecodeBinary(text);
      EXPECT_EQ(wrongWhole.status, DecodeStatus::kDamaged);
      EXPECT_TRUE(wrongWhole.bytes.empty());
      EXPECT_NE(wrongWhole.problem.find("joined file"), std::string::npos) << wrongWhole.problem;
    }
    EXPECT_EQ(DecodeBinary(withoutWholeCrc(one) + withoutWholeCrc(two) + three).status,
              DecodeStatus::kDecoded);
    // A part's numbers too large to hold.
    std::string hugeEnd = two;
    hugeEnd.replace(hugeEnd.find("end=4000"), 8, "end=18446744073709555616");
    EXPECT_EQ(DecodeBinary(one + hugeEnd + three).status, DecodeStatus::kDamaged);
  }
}

TEST(DecodeBinary, TakesTheEncodingThatBeginsFirst) {
  std::string uu = Uuencode("u.txt", "uu bytes", Ends::kLf);
  std::string y = Yencode("y.txt", "y bytes", 0, 7, 0, 0, Ends::kLf);
  EXPECT_EQ(DecodeBinary(uu + y).name, "u.txt");
  EXPECT_EQ(DecodeBinary(y + uu).name, "y.txt");
  EXPECT_EQ(DecodeBinary("plain text\n").status, DecodeStatus::kNothing);
}

TEST(SanitizeAttachmentName, LeavesOnlyALastPartWithoutControls) {
  struct Case {
    std::string name, want;
  } cases[] = {
      {"picture.jpg", "picture.jpg"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\me\\song.mp3", "song.mp3"},
      {"a\x01" "b\x7f" "c\td.txt", "abcd.txt"},
      {"", "decoded"},
      {".", "decoded"},
      {"..", "decoded"},
      {"dir/", "decoded"},
      {"dir/..", "decoded"},
      {"  spaced  ", "spaced"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeAttachmentName(c.name), c.want) << c.name;
}

TEST(SanitizeAttachmentName, CutsToFitKeepingTheExtensionAndWholeCharacters) {
  std::string longName = std::string(300, 'a') + ".jpg";
  std::string cut = SanitizeAttachmentName(longName);
  EXPECT_EQ(cut.size(), kMaxSavedNameBytes);
  EXPECT_TRUE(cut.ends_with(".jpg"));
  // "é" is two bytes: a cut at an odd length must not split one.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xc3\xa9";
  std::string cutAccents = SanitizeAttachmentName(accents, 101);
  EXPECT_EQ(cutAccents.size(), 100u);
}

class SaveDecodedFileTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ScratchDirectory scratch_;
  std::string dir_ = scratch_.Path() + "/attached";
};

TEST_F(SaveDecodedFileTest, NewFilesGetCopyNamesAndMode0644) {
  mode_t old = umask(0);
  std::string name;
  ASSERT_TRUE(SaveDecodedFile(dir_, "x.bin", "one", &name, nullptr));
  EXPECT_EQ(name, "x.bin");
  ASSERT_TRUE(SaveDecodedFile(dir_, "x.bin", "two", &name, nullptr));
  EXPECT_EQ(name, "x.bin copy 1");
  ASSERT_TRUE(SaveDecodedFile(dir_, "../x.bin", "three", &name, nullptr));
  EXPECT_EQ(name, "x.bin copy 2");
  umask(old);
  EXPECT_EQ(Read(dir_ + "/x.bin"), "one");
  EXPECT_EQ(Read(dir_ + "/x.bin copy 1"), "two");
  EXPECT_EQ(Read(dir_ + "/x.bin copy 2"), "three");
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/x.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SaveDecodedFileTest, NeverWritesThroughASymbolicLink) {
  const std::string victim = scratch_.Path() + "/victim";
  std::ofstream(victim) << "keep me";
  ASSERT_EQ(mkdir(dir_.c_str(), 0777), 0);
  ASSERT_EQ(symlink(victim.c_str(), (dir_ + "/x.bin").c_str()), 0);
  std::string name;
  ASSERT_TRUE(SaveDecodedFile(dir_, "x.bin", "new", &name, nullptr));
  EXPECT_EQ(name, "x.bin copy 1");
  EXPECT_EQ(Read(victim), "keep me");

  // The attached directory itself a link to somewhere else.
  const std::string elsewhere = scratch_.Path() + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
  const std::string linked = scratch_.Path() + "/linked";
  ASSERT_EQ(symlink(elsewhere.c_str(), linked.c_str()), 0);
  std::string err;
  EXPECT_FALSE(SaveDecodedFile(linked, "y.bin", "new", &name, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_NE(access((elsewhere + "/y.bin").c_str(), F_OK), 0);
}

TEST_F(SaveDecodedFileTest, AFailedCreateOrWriteIsAFailureAndLeavesNothing) {
  // The directory's place is taken by a plain file: nothing can be created.
  const std::string blocked = scratch_.Path() + "/blocked";
  std::ofstream(blocked) << "a file";
  std::string name, err;
  EXPECT_FALSE(SaveDecodedFile(blocked, "x.bin", "bytes", &name, &err));
  EXPECT_FALSE(err.empty());

  // A write that runs out of room: the process may write files of 1000 bytes at most.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limit);
  bool saved_ok = SaveDecodedFile(dir_, "big.bin", std::string(5000, 'x'), &name, &err);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_FALSE(saved_ok);
  EXPECT_NE(err.find("big.bin"), std::string::npos) << err;
  EXPECT_NE(access((dir_ + "/big.bin").c_str(), F_OK), 0);
}

}  // namespace

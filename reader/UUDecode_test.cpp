/*
 * Checks the decoders on texts built in memory and the saving of decoded files in a scratch
 * directory on disk. The decoder tests encode known bytes with the fixture helpers or spell out
 * small literals, sometimes spoil the text, and compare status, name and bytes. The sanitiser
 * tests compare names before and after. The save tests share a fixture with a target directory
 * that does not exist at first, and read the results back through the file system. One of them
 * changes the umask and another the process's file size limit, and both put the old values back.
 */
#include "reader/UUDecode.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>

#include "platform/storage/ScratchDirectory.h"
#include "tests/support/BinaryFixtures.h"

namespace {

using namespace binary_fixtures;

// The nine ASCII digits are the customary check input for this CRC: a wrong polynomial, bit order
// or final inversion gives another value.
TEST(Crc32, KnownValue) { EXPECT_EQ(Crc32("123456789"), 0xcbf43926u); }

TEST(Uudecode, TheClassicExampleInEveryLineEnd) {
  for (Ends ends : {Ends::kLf, Ends::kCrLf, Ends::kSpaceLf}) {
    const std::string e = End(ends);
    // "#" is 35 - 32 = 3 data bytes. "0V%T" gives the values 16, 54, 5 and 52, whose 24 bits
    // regroup as 0x43 0x61 0x74, "Cat".
    DecodeResult result = Uudecode("begin 644 cat.txt" + e + "#0V%T" + e + "`" + e + "end" + e);
    ASSERT_EQ(result.status, DecodeStatus::kDecoded);
    EXPECT_EQ(result.bytes, "Cat");
    EXPECT_EQ(result.name, "cat.txt");
  }
}

// Every length class of the last line, 14 mod 45 among them (its length character is "."),
// in every form of line end, with both zero-length lines, and with a blank as data.
TEST(Uudecode, RoundTripsEveryLastLineLength) {
  // A full line holds 45 bytes, so 44, 45 and 46 lie around the step to a second line. 14, 59, 104
  // and 4514 all leave 14 bytes for the last one: 14 + 32 = 46 is ".".
  for (size_t size : {1, 2, 3, 14, 44, 45, 46, 59, 104, 1000, 4514}) {
    for (Ends ends : {Ends::kLf, Ends::kCrLf, Ends::kSpaceLf}) {
      for (const char* last : {"`", " "}) {
        const std::string bytes = Bytes(size, static_cast<unsigned>(size));
        DecodeResult result = Uudecode(Uuencode("file.bin", bytes, ends, last));
        ASSERT_EQ(result.status, DecodeStatus::kDecoded) << size;
        EXPECT_EQ(result.bytes, bytes) << "size " << size << " ends " << static_cast<int>(ends);
      }
    }
  }
  // Old encoders write a blank for the value 0, also at the end of a line, where a stored
  // article then has two blanks before the LF.
  DecodeResult zeros = Uudecode("begin 644 z\n#    \n \nend\n");
  // The four blanks after "#" are one group of zero values, so three NUL bytes must come out.
  // Trimming the trailing blanks as line-end padding must not shorten the data.
  ASSERT_EQ(zeros.status, DecodeStatus::kDecoded);
  EXPECT_EQ(zeros.bytes, std::string(3, '\0'));
}

// The refused begin lines are each followed by good data, so a begin line taken by mistake would
// show up as kDecoded. A refused line does not end the search: after "begin now" the next line is
// still found. The name loses the blank a stored line end leaves behind, and it is reported even
// when no data follows.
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
    DecodeResult result = Uudecode(c.text);
    EXPECT_EQ(result.status, c.status) << c.text;
    EXPECT_EQ(result.name, c.name) << c.text;
  }
}

TEST(Uudecode, DataEndsAtAZeroLengthLineEndOrTextLine) {
  // "~" would mean 126 - 32 = 94 bytes, more than six bits can hold. The long line begins with
  // "T", 84 - 32 = 52 bytes, which needs 18 groups or 72 characters; more than that follow, so it
  // is prose and not data.
  for (const char* stop : {"`\n", " \n", "\n", "end\n", "  \n", "~text\n",
                           "This ordinary line of text is much longer, at 86 characters, than its length says\n"}) {
    SCOPED_TRACE(stop);
    // A second line after the stop would add "Cat" again if it were read.
    DecodeResult result = Uudecode(std::string("begin 644 c\n#0V%T\n") + stop + "#0V%T\n");
    ASSERT_EQ(result.status, DecodeStatus::kDecoded);
    EXPECT_EQ(result.bytes, "Cat");
  }
}

// The text ends inside a group of four and inside the line's byte count: the missing
// characters count as zero and nothing past the end is read (ASan watches the buffer).
TEST(Uudecode, NeverReadsPastTheEndOfTheText) {
  // "M" promises 77 - 32 = 45 bytes and "#" promises 3. The result must have the promised size
  // even when no character follows the length.
  for (const char* tail : {"M0V%T", "#0V", "#", "M"}) {
    std::string text = std::string("begin 644 c\n") + tail;
    // The buffer is exactly as long as the text and has no closing NUL, so a read of even one
    // character too many leaves the allocation. A std::string would hide that behind its
    // terminator.
    std::unique_ptr<char[]> exact(new char[text.size()]);
    std::memcpy(exact.get(), text.data(), text.size());
    DecodeResult result = Uudecode(std::string_view(exact.get(), text.size()));
    ASSERT_EQ(result.status, DecodeStatus::kDecoded) << tail;
    EXPECT_EQ(result.bytes.size(), static_cast<size_t>(tail[0] - 32)) << tail;
  }
}

// Decoding stops at the first file's end: the second must neither replace the name nor add its
// bytes.
TEST(Uudecode, OnlyTheFirstFileOfTwo) {
  DecodeResult result =
      Uudecode(Uuencode("one", "first", Ends::kLf) + Uuencode("two", "second", Ends::kLf));
  EXPECT_EQ(result.name, "one");
  EXPECT_EQ(result.bytes, "first");
}

TEST(Ydecode, SingleFileInEveryLineEnd) {
  std::string bytes;
  // Each of the 256 byte values occurs three times, so the values whose encoded form must be
  // escaped (NUL, LF, CR and "=") are covered along with the plain ones.
  for (int i = 0; i < 256 * 3; ++i) bytes += static_cast<char>(i);
  // 214 + 42 is a blank: it ends lines unescaped here.
  bytes += std::string(130, static_cast<char>(214));
  for (Ends ends : {Ends::kLf, Ends::kCrLf, Ends::kSpaceLf}) {
    DecodeResult result = Ydecode("Some text\n" + Yencode("all.bin", bytes, 0, bytes.size(), 0,
                                                          0, ends));
    ASSERT_EQ(result.status, DecodeStatus::kDecoded) << result.problem;
    EXPECT_EQ(result.bytes, bytes) << static_cast<int>(ends);
    EXPECT_EQ(result.name, "all.bin");
  }
}

TEST(Ydecode, AMismatchIsReportedNotDecoded) {
  const std::string bytes = Bytes(1000, 7);
  std::string good = Yencode("f.bin", bytes, 0, bytes.size(), 0, 0, Ends::kLf);
  std::string flipped = good;
  // The first LF closes the "=ybegin" line, so this is the fifth data character. The length stays
  // right and the CRC32 alone gives the change away.
  flipped[flipped.find('\n') + 5] ^= 1;  // one data byte changed
  std::string shortened = good;
  // One data character less makes the decoded length disagree with the stated one.
  shortened.erase(shortened.find('\n') + 5, 1);
  // Without the "=yend" line the data is whole but has nothing to be checked against, which counts
  // as damage too.
  std::string unended = good.substr(0, good.find("=yend"));
  for (const std::string& text : {flipped, shortened, unended}) {
    DecodeResult result = Ydecode(text);
    EXPECT_EQ(result.status, DecodeStatus::kDamaged);
    EXPECT_TRUE(result.bytes.empty());
    EXPECT_FALSE(result.problem.empty());
  }
  EXPECT_NE(Ydecode(flipped).problem.find("CRC32"), std::string::npos);
}

TEST(Ydecode, PartsAreJoinedInAnyOrderAndMissingOnesReported) {
  const std::string bytes = Bytes(5000, 11);
  for (Ends ends : {Ends::kLf, Ends::kSpaceLf}) {
    std::string one = Yencode("p.bin", bytes, 0, 2000, 1, 3, ends);
    std::string two = Yencode("p.bin", bytes, 2000, 4000, 2, 3, ends);
    std::string three = Yencode("p.bin", bytes, 4000, 5000, 3, 3, ends);
    // Parts are placed by their byte range and not by their position in the text. Other text
    // between parts is passed over, and a part that comes twice does no harm.
    for (const std::string& text : {one + two + three, three + "text\n" + one + two,
                                    one + one + two + three}) {
      DecodeResult result = Ydecode(text);
      ASSERT_EQ(result.status, DecodeStatus::kDecoded) << result.problem;
      EXPECT_EQ(result.bytes, bytes);
    }
    DecodeResult partial = Ydecode(one + three);
    EXPECT_EQ(partial.status, DecodeStatus::kIncomplete);
    // The problem text lists the parts that were found, so the user can tell that part 2 is the
    // one to look for.
    EXPECT_NE(partial.problem.find("1, 3 of 3"), std::string::npos) << partial.problem;
    std::string badTwo = two;
    badTwo[badTwo.find("=ypart")] = 'x';  // no range: the part cannot be placed
    EXPECT_EQ(Ydecode(one + badTwo + three).status, DecodeStatus::kDamaged);
    std::string flippedTwo = two;
    // Three characters before "=yend" is data in both forms: with LF it is the last but one data
    // character, with space LF the last.
    flippedTwo[flippedTwo.find("=yend") - 3] ^= 1;
    DecodeResult damaged = Ydecode(one + flippedTwo + three);
    EXPECT_EQ(damaged.status, DecodeStatus::kDamaged);
    EXPECT_NE(damaged.problem.find("part 2"), std::string::npos) << damaged.problem;
  }
}

TEST(DecodeBinary, TakesTheEncodingThatBeginsFirst) {
  std::string uu = Uuencode("u.txt", "uu bytes", Ends::kLf);
  // The arguments 0 and 7 are the byte range, here all seven bytes of "y bytes".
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
  // Names that end up empty, "." or ".." fall back to "decoded", since none of them can name a new
  // file. That includes "dir/", whose last part is empty.
  for (const Case& c : cases) EXPECT_EQ(SanitizeAttachmentName(c.name), c.want) << c.name;
}

TEST(SanitizeAttachmentName, CutsToFitKeepingTheExtensionAndWholeCharacters) {
  std::string longName = std::string(300, 'a') + ".jpg";
  std::string cut = SanitizeAttachmentName(longName);
  // 300 + 4 = 304 bytes are cut to 255 by shortening the stem to 251 letters, so ".jpg" survives.
  EXPECT_EQ(cut.size(), kMaxSavedNameBytes);
  EXPECT_TRUE(cut.ends_with(".jpg"));
  // "é" is two bytes: a cut at an odd length must not split one.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xc3\xa9";
  std::string cutAccents = SanitizeAttachmentName(accents, 101);
  // The 101st byte would be the first half of the 51st character, so the cut falls back to 50
  // whole characters.
  EXPECT_EQ(cutAccents.size(), 100u);
}

// Members are initialised in the order of their declaration, so scratch_ must stay ahead of dir_,
// which takes its path.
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
  // With a usual umask such as 022 a file created with mode 0666 would also end up as 0644.
  // Clearing it shows the mode that was really asked for.
  mode_t old = umask(0);
  std::string name;
  ASSERT_TRUE(SaveDecodedFile(dir_, "x.bin", "one", &name, nullptr));
  EXPECT_EQ(name, "x.bin");
  ASSERT_TRUE(SaveDecodedFile(dir_, "x.bin", "two", &name, nullptr));
  EXPECT_EQ(name, "x.bin copy 1");
  // The name is sanitised before the search for a free one, so "../x.bin" competes with the other
  // two and becomes copy 2.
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
  // The temporary stream closes at the end of the statement, so the contents are on file before
  // the save is tried.
  std::ofstream(victim) << "keep me";
  ASSERT_EQ(mkdir(dir_.c_str(), 0777), 0);
  ASSERT_EQ(symlink(victim.c_str(), (dir_ + "/x.bin").c_str()), 0);
  std::string name;
  // An existing link counts as a name already taken: the save moves on to the next free name
  // instead of following it.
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
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
  // SaveDecodedFile can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // Lowering the soft limit alone lets the process raise it again afterwards without privileges.
  limit.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limit);
  // The result is kept and checked later, so that the limit and the signal handler are restored
  // before an assertion can print or return.
  bool saved_ok = SaveDecodedFile(dir_, "big.bin", std::string(5000, 'x'), &name, &err);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_FALSE(saved_ok);
  EXPECT_NE(err.find("big.bin"), std::string::npos) << err;
  // Up to 1000 of the 5000 bytes may have been written before the failure, so the partly written
  // file must have been removed.
  EXPECT_NE(access((dir_ + "/big.bin").c_str(), F_OK), 0);
}

}  // namespace

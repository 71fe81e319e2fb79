#include "compose/UUEncode.h"

#include <gtest/gtest.h>

#include "binaries/UUDecode.h"

namespace {

// The data lines of an encoding: between the begin line and the zero-count line.
std::vector<std::string> Lines(const std::string& encoded) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= encoded.size()) {
    size_t lf = encoded.find('\n', pos);
    if (lf == std::string::npos) lf = encoded.size();
    lines.push_back(encoded.substr(pos, lf - pos));
    pos = lf + 1;
  }
  return lines;
}

TEST(UUEncodeTest, LineShapes) {
  struct Case {
    size_t size;
    std::vector<size_t> lineLengths;  // data lines with their length characters
    std::string lengthChars;
  } cases[] = {
      {10, {17}, "*"},
      {96, {65, 65}, "PP"},
      {100, {65, 65, 9}, "PP$"},
      {0, {}, ""},
  };
  for (const Case& c : cases) {
    const std::string encoded = UUEncode("f.bin", std::string(c.size, 'A'));
    const std::vector<std::string> lines = Lines(encoded);
    ASSERT_EQ(lines.size(), c.lineLengths.size() + 4) << c.size;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "begin 664 f.bin");
    std::string lengths;
    for (size_t i = 0; i < c.lineLengths.size(); ++i) {
      EXPECT_EQ(lines[2 + i].size(), c.lineLengths[i]) << c.size;
      lengths += lines[2 + i][0];
    }
    EXPECT_EQ(lengths, c.lengthChars);
    EXPECT_EQ(lines[lines.size() - 2], " '");
    EXPECT_EQ(lines.back(), "end");
  }
}

TEST(UUEncodeTest, ZeroValuesAreBackquotesAndShortGroupsArePaddedWithBlanks) {
  // Three zero bytes: four values 0.
  EXPECT_EQ(UUEncode("z", std::string(3, '\0')), "\nbegin 664 z\n#````\n '\nend");
  // One byte 'A' (0x41) and two blanks (0x20) of padding: 010000 010010 000000 100000.
  EXPECT_EQ(UUEncode("a", "A"), "\nbegin 664 a\n!02`@\n '\nend");
}

TEST(UUEncodeTest, SizeLimit) {
  EXPECT_TRUE(FitsBinaryPosting(7900 * 48 - 1));
  EXPECT_FALSE(FitsBinaryPosting(7900 * 48));
}

TEST(UUEncodeTest, ControlCharactersNeverReachTheBeginLine) {
  EXPECT_EQ(BeginLineName("evil\nend\r\x7f.bin"), "evil_end__.bin");
  const std::string encoded = UUEncode("a\nb", "x");
  EXPECT_EQ(Lines(encoded)[1], "begin 664 a_b");
}

// The begin line carries a name that decoders read back as it is written: a file whose name is
// only blanks would give "begin 664 " and a posting that decodes nowhere.
TEST(UUEncodeTest, TheBeginLineAlwaysHasTheNameDecodersReadBack) {
  struct Case {
    std::string name, onBeginLine;
  } cases[] = {
      {"   ", "unnamed"},
      {"", "unnamed"},
      {" ", "unnamed"},
      {"  picture.png ", "picture.png"},
      {"two words.jpg", "two words.jpg"},
      {"\t", "_"},
      {" \r ", "_"},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(BeginLineName(c.name), c.onBeginLine);
    const std::string encoded = UUEncode(c.name, "bytes");
    EXPECT_EQ(Lines(encoded)[1], "begin 664 " + c.onBeginLine);
    const DecodeResult decoded = DecodeBinary(encoded);
    ASSERT_EQ(decoded.status, DecodeStatus::kDecoded) << decoded.problem;
    EXPECT_EQ(decoded.name, c.onBeginLine);
    EXPECT_EQ(decoded.bytes, "bytes");
  }
}

}  // namespace

namespace {

// What the encoder writes, the reader's decoder gives back, for every remainder of a line.
TEST(UUEncodeTest, DecoderGivesTheBytesBack) {
  for (size_t size : {1u, 2u, 3u, 47u, 48u, 49u, 95u, 1000u}) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 37 + size) & 0xFF);
    const DecodeResult decoded = DecodeBinary("Subject: x\n" + UUEncode("data.bin", bytes));
    ASSERT_EQ(decoded.status, DecodeStatus::kDecoded) << size << " " << decoded.problem;
    EXPECT_EQ(decoded.name, "data.bin");
    EXPECT_EQ(decoded.bytes, bytes) << size;
  }
}

}  // namespace

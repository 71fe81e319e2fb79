/*
 * Builds uuencoded text, yEnc text and stored articles in memory for decoder tests. The encoders
 * take their line ends from End, so the same bytes can be had in each form. UuencodeParts cuts up
 * the output of Uuencode instead of encoding anew, so its parts joined in order give back exactly
 * that text.
 */
#include "tests/support/BinaryFixtures.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "binaries/UUDecode.h"

namespace binary_fixtures {

std::string End(Ends ends) {
  return ends == Ends::kLf ? "\n" : ends == Ends::kCrLf ? "\r\n" : " \n";
}

std::string Bytes(size_t size, unsigned seed) {
  // The standard fixes the output of mt19937, and no distribution is used, so a seed gives the
  // same bytes with every library.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

namespace {

// Zero would otherwise become a blank, which is hard to tell from the blank of a kSpaceLf line
// end.
char UuChar(unsigned value) { return value == 0 ? '`' : static_cast<char>(value + 32); }

}  // namespace

std::string Uuencode(const std::string& name, const std::string& bytes, Ends ends,
                     const std::string& lastLine) {
  std::string text = "begin 644 " + name + End(ends);
  for (size_t at = 0; at < bytes.size(); at += 45) {
    // 100 bytes make lines of 45, 45 and 10, with the length characters "M", "M" and "*".
    size_t count = std::min<size_t>(45, bytes.size() - at);
    text += UuChar(count);
    for (size_t i = 0; i < count; i += 3) {
      // A short last group is filled with zeros and still gives four characters; the line's length
      // character tells a decoder how many bytes count.
      unsigned char b[3] = {0, 0, 0};
      for (size_t k = 0; k < 3 && i + k < count; ++k) b[k] = bytes[at + i + k];
      // Three bytes become four 6-bit values: "Cat" is 67, 97, 116, which gives 16, 54, 5, 52 and
      // so "0V%T".
      text += UuChar(b[0] >> 2);
      text += UuChar((b[0] << 4 | b[1] >> 4) & 63);
      text += UuChar((b[1] << 2 | b[2] >> 6) & 63);
      text += UuChar(b[2] & 63);
    }
    text += End(ends);
  }
  text += lastLine + End(ends) + "end" + End(ends);
  return text;
}

std::vector<std::string> UuencodeParts(const std::string& name, const std::string& bytes,
                                       size_t parts, Ends ends, const std::string& lastLine) {
  const std::string text = Uuencode(name, bytes, ends, lastLine);
  const std::string end = End(ends);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t next = text.find(end, at) + end.size();
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  // lines: the begin line, the data lines, the zero-length line, "end".
  const size_t data = lines.size() - 3;
  // Rounded up, so the last parts may get fewer lines or none: 10 data lines in 4 parts go 3, 3,
  // 3, 1. `parts` must be at least 1.
  const size_t each = (data + parts - 1) / parts;
  std::vector<std::string> out(parts);
  out.front() = lines.front();
  for (size_t i = 0; i < data; ++i) out[std::min(i / each, parts - 1)] += lines[1 + i];
  out.back() += lines[lines.size() - 2] + lines.back();
  return out;
}

std::string Yencode(const std::string& name, const std::string& whole, size_t begin, size_t end,
                    int part, int total, Ends ends) {
  const std::string bytes = whole.substr(begin, end - begin);
  std::string text = "=ybegin ";
  if (part > 0) text += "part=" + std::to_string(part) + " total=" + std::to_string(total) + " ";
  text += "line=128 size=" + std::to_string(whole.size()) + " name=" + name + End(ends);
  if (part > 0) {
    // The range counts from 1 and includes its end, so [0, 100) is written as begin=1 end=100.
    text += "=ypart begin=" + std::to_string(begin + 1) + " end=" + std::to_string(end) + End(ends);
  }
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The sum wraps at 256: byte 214 becomes 0, which is critical and goes out as "=" and "@" (0 +
    // 64).
    unsigned char c = static_cast<unsigned char>(bytes[i] + 42);
    if (c == 0 || c == '\n' || c == '\r' || c == '=') {
      line += '=';
      c = static_cast<unsigned char>(c + 64);
    }
    line += static_cast<char>(c);
    // Tested after a whole escape pair, so a pair is never split and a line may reach 129
    // characters.
    if (line.size() >= 128 || i + 1 == bytes.size()) {
      text += line + End(ends);
      line.clear();
    }
  }
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(bytes));
  text += "=yend size=" + std::to_string(bytes.size());
  if (part > 0) {
    text += " part=" + std::to_string(part) + " pcrc32=" + crc;
    char all[16];
    std::snprintf(all, sizeof all, "%08x", Crc32(whole));
    text += std::string(" crc32=") + all;
  } else {
    text += std::string(" crc32=") + crc;
  }
  return text + End(ends);
}

std::string StoredArticle(const std::string& subject, const std::string& body) {
  std::string text = "From: poster@example.org \nSubject: " + subject + " \n. \n";
  size_t at = 0;
  while (at < body.size()) {
    size_t lf = body.find('\n', at);
    // A last line without LF is still taken, and ends like the others.
    if (lf == std::string::npos) lf = body.size();
    text += body.substr(at, lf - at) + " \n";
    at = lf + 1;
  }
  return text + "  \n";
}

}  // namespace binary_fixtures

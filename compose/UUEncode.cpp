/*
 * Turns a name and a byte string into one uuencoded text in a single pass. UUEncode puts the
 * cleaned name on the begin line, then packs three bytes at a time into four characters, 48 bytes
 * to a line. A line's length character is written before its data, so each round of the loop ends
 * by announcing the next line. The size limit is a separate check that UUEncode does not make.
 */
#include "compose/UUEncode.h"

namespace {

char Encoded(unsigned value) { return value == 0 ? '`' : static_cast<char>(32 + value); }

// The name a posted file goes under when its own is empty or only blanks. A file of such a name
// is still the file the user chose to post; only its label is lost.
constexpr char kUnnamedBinary[] = "unnamed";

}  // namespace

// 379199 bytes give 7899 + 1 = 7900 and fit; 379200 give 7901 and do not.
bool FitsBinaryPosting(int64_t size) { return size >= 0 && size / 48 + 1 <= kMaxEncodedLines; }

std::string BeginLineName(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return kUnnamedBinary;
  std::string out(name);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '_';
  }
  return out;
}

std::string UUEncode(std::string_view name, std::string_view bytes) {
  std::string out = "\nbegin 664 " + BeginLineName(name) + "\n";
  out.reserve(out.size() + bytes.size() / 3 * 4 + bytes.size() / 48 * 2 + 16);
  size_t done = 0;
  size_t count = bytes.size() >= 48 ? 48 : bytes.size();
  out += static_cast<char>(32 + count);
  while (done < bytes.size()) {
    for (size_t g = 0; g < count; g += 3) {
      unsigned char x = static_cast<unsigned char>(bytes[done + g]);
      unsigned char y = done + g + 1 < bytes.size() && g + 1 < count
                            ? static_cast<unsigned char>(bytes[done + g + 1])
                            : 0x20;
      unsigned char z = done + g + 2 < bytes.size() && g + 2 < count
                            ? static_cast<unsigned char>(bytes[done + g + 2])
                            : 0x20;
      out += Encoded(x >> 2);
      out += Encoded(((x & 3) << 4) | (y >> 4));
      out += Encoded(((y & 15) << 2) | (z >> 6));
      out += Encoded(z & 63);
    }
    done += count;
    const size_t left = bytes.size() - done;
    count = left >= 48 ? 48 : left;
    out += '\n';
    out += static_cast<char>(32 + count);
  }
  // The blank before this apostrophe is a length of 0, written by the loop after the last bytes
  // or, for empty input, before the loop.
  out += "'\nend";
  return out;
}

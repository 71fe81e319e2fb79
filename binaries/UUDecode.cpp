// How the decoders read a text: line by line, a line being the bytes before an LF (or before the
// end of the text). A begin line counts only at the start of a line. Uuencoded data lines lose
// their trailing CR and blanks (a stored article turns CR into a space); a group of four that the
// line does not hold to the end is read with zero for each missing character, which is what a
// blank stands for, so nothing past the line is ever read. yEnc data keeps its blanks (they are
// data there): a block whose "=ybegin" line ends in a space comes from a stored article, and each
// of its lines loses exactly one trailing space, the one that stood for CR.
#include "binaries/UUDecode.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "reader/HiddenControls.h"

namespace {

constexpr size_t npos = std::string_view::npos;

struct TextLine {
  std::string_view bytes;  // without its LF
  size_t next;             // where the next line begins
};

TextLine LineAt(std::string_view text, size_t pos) {
  size_t lf = text.find('\n', pos);
  if (lf == npos) return {text.substr(pos), text.size()};
  return {text.substr(pos, lf - pos), lf + 1};
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimStart(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// ---- uuencode ----

// "begin MODE NAME": the mode is digits, not all zero; the name is the rest of the line.
bool ParseUuBeginLine(std::string_view line, std::string* name) {
  if (!line.starts_with("begin ")) return false;
  std::string_view rest = TrimStart(line.substr(6));
  size_t digits = 0;
  bool nonZero = false;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
    nonZero |= rest[digits] != '0';
    ++digits;
  }
  if (digits == 0 || !nonZero || digits >= rest.size() || !IsBlank(rest[digits])) return false;
  std::string_view found = TrimEnd(TrimStart(rest.substr(digits)));
  if (found.empty()) return false;
  name->assign(found);
  return true;
}

// The first begin line at or after `pos`: where it starts, its name, and where data begins.
std::optional<size_t> FindUuBegin(std::string_view text, std::string* name, size_t* data) {
  for (size_t pos = 0; pos < text.size();) {
    TextLine line = LineAt(text, pos);
    if (ParseUuBeginLine(line.bytes, name)) {
      *data = line.next;
      return pos;
    }
    pos = line.next;
  }
  return std::nullopt;
}

uint8_t SixBits(char c) { return static_cast<uint8_t>((static_cast<unsigned char>(c) - 0x20) & 0x3f); }

bool IsUuEndLine(std::string_view data) {
  return data == "end" || (data.starts_with("end") && IsBlank(data[3]));
}

// Whether the text from `pos` closes a uuencoded file: zero-length lines (" " or "`", perhaps
// with a check character; a stored " " is a line of blanks), if any, and then its "end" line.
bool ClosedFrom(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    TextLine line = LineAt(text, pos);
    pos = line.next;
    std::string_view data = TrimEnd(line.bytes);
    if (IsUuEndLine(data)) return true;
    if (data.size() > 2 || (!data.empty() && data[0] != ' ' && data[0] != '`')) return false;
  }
  return false;
}

// Decodes the data lines from `pos` into `out`. Returns whether the data was closed by its
// "end" line; data that stops anywhere else (the text ends, or a line that is no data follows)
// is the first part of a binary posted in several articles, or a file cut short.
bool DecodeUuLines(std::string_view text, size_t pos, std::string* out) {
  while (pos < text.size()) {
    TextLine line = LineAt(text, pos);
    pos = line.next;
    std::string_view data = TrimEnd(line.bytes);
    if (IsUuEndLine(data)) return true;
    if (data.empty()) return ClosedFrom(text, pos);  // a stored " " line is blanks only
    unsigned char lengthChar = static_cast<unsigned char>(data[0]);
    if (lengthChar < 0x20 || lengthChar > 0x60) return false;  // not a data line
    size_t count = SixBits(data[0]);
    // " " or "`": the zero-length line before "end"; longer, it is text.
    if (count == 0) return data.size() <= 2 && ClosedFrom(text, pos);
    // A line much longer than its count says is text after the data (one extra character is a
    // check character some encoders add). Short lines are data that lost trailing blanks.
    if (data.size() > 1 + (count + 2) / 3 * 4 + 1) return false;
    for (size_t done = 0; done < count; done += 3) {
      size_t at = 1 + done / 3 * 4;
      uint8_t v[4];
      for (size_t k = 0; k < 4; ++k) v[k] = at + k < data.size() ? SixBits(data[at + k]) : 0;
      const uint8_t bytes[3] = {static_cast<uint8_t>(v[0] << 2 | v[1] >> 4),
                                static_cast<uint8_t>(v[1] << 4 | v[2] >> 2),
                                static_cast<uint8_t>(v[2] << 6 | v[3])};
      for (size_t k = 0; k < 3 && done + k < count; ++k) out->push_back(static_cast<char>(bytes[k]));
    }
  }
  return false;
}

// ---- yEnc ----

// The value of `key` on a yEnc keyword line: the word after " key=", or for "name" the rest of
// the line.
std::optional<std::string_view> YValue(std::string_view line, std::string_view key) {
  for (size_t at = line.find(key); at != npos; at = line.find(key, at + 1)) {
    if (at == 0 || !IsBlank(line[at - 1])) continue;
    size_t value = at + key.size();
    if (value >= line.size() || line[value] != '=') continue;
    std::string_view rest = line.substr(value + 1);
    if (key == "name") return TrimEnd(rest);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '\r') ++end;
    return rest.substr(0, end);
  }
  return std::nullopt;
}

// The number `key` gives on a yEnc keyword line, or nothing when the line has none that is a
// number. One too large for 64 bits (or, for a CRC32, for 32 bits) names itself in `*tooLarge`:
// the line is damaged, never read as what is left after the number wrapped.
std::optional<uint64_t> YNumber(std::string_view line, std::string_view key, std::string* tooLarge,
                                int base = 10) {
  std::optional<std::string_view> text = YValue(line, key);
  if (!text || text->empty()) return std::nullopt;
  const uint64_t most = base == 16 ? uint64_t{0xffffffff} : UINT64_MAX;
  uint64_t value = 0;
  bool fits = true;
  for (char c : *text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    if (digit >= base) return std::nullopt;
    if (value > (most - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) fits = false;
    if (fits) value = value * base + static_cast<uint64_t>(digit);
  }
  if (!fits) {
    if (tooLarge->empty()) {
      *tooLarge = std::string(key) + "=" + std::string(text->substr(0, 40)) +
                  (text->size() > 40 ? "..." : "") + " is too large a number";
    }
    return std::nullopt;
  }
  return value;
}

bool IsYLine(std::string_view line, std::string_view keyword) {
  return line.starts_with(keyword) &&
         (line.size() == keyword.size() || IsBlank(line[keyword.size()]) ||
          line[keyword.size()] == '\r');
}

std::optional<size_t> FindYBegin(std::string_view text, size_t from) {
  for (size_t pos = from; pos < text.size();) {
    TextLine line = LineAt(text, pos);
    if (IsYLine(line.bytes, "=ybegin")) return pos;
    pos = line.next;
  }
  return std::nullopt;
}

// One "=ybegin" ... "=yend" block.
struct YBlock {
  std::string name;
  std::optional<uint64_t> size, part, total, begin, end, endSize, pcrc, crc;
  bool closed = false;  // its "=yend" line was found
  std::string tooLarge;  // a number of its keyword lines that does not fit, when not empty
  std::string bytes;
};

void DecodeYLine(std::string_view data, std::string* out) {
  for (size_t i = 0; i < data.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '=') {
      if (++i == data.size()) break;  // an escape cut off at the line end
      c = static_cast<unsigned char>(data[i] - 64);
    }
    out->push_back(static_cast<char>(c - 42));
  }
}

// Reads the block whose "=ybegin" line starts at `pos`; returns where the text goes on after it.
size_t ReadYBlock(std::string_view text, size_t pos, YBlock* block) {
  TextLine header = LineAt(text, pos);
  const bool stored = !header.bytes.empty() && header.bytes.back() == ' ';
  block->name.assign(YValue(header.bytes, "name").value_or(""));
  block->size = YNumber(header.bytes, "size", &block->tooLarge);
  block->part = YNumber(header.bytes, "part", &block->tooLarge);
  block->total = YNumber(header.bytes, "total", &block->tooLarge);
  pos = header.next;
  bool first = true;
  while (pos < text.size()) {
    TextLine line = LineAt(text, pos);
    std::string_view data = line.bytes;
    if (!data.empty() && data.back() == '\r') {
      data.remove_suffix(1);
    } else if (stored && !data.empty() && data.back() == ' ') {
      data.remove_suffix(1);
    }
    if (first && block->part && IsYLine(data, "=ypart")) {
      block->begin = YNumber(data, "begin", &block->tooLarge);
      block->end = YNumber(data, "end", &block->tooLarge);
    } else if (IsYLine(data, "=yend")) {
      block->closed = true;
      block->endSize = YNumber(data, "size", &block->tooLarge);
      block->pcrc = YNumber(data, "pcrc32", &block->tooLarge, 16);
      block->crc = YNumber(data, "crc32", &block->tooLarge, 16);
      return line.next;
    } else if (IsYLine(data, "=ybegin")) {
      return pos;  // a new block before this one ended
    } else {
      DecodeYLine(data, &block->bytes);
    }
    first = false;
    pos = line.next;
  }
  return pos;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

DecodeResult Problem(DecodeStatus status, std::string name, std::string problem) {
  DecodeResult result;
  result.status = status;
  result.name = std::move(name);
  result.problem = std::move(problem);
  return result;
}

// A block's own checks: its length and its CRC32 (pcrc32 for a part, crc32 for a whole file).
std::optional<std::string> CheckYBlock(const YBlock& block, const std::string& label) {
  if (!block.tooLarge.empty()) return label + ": " + block.tooLarge;
  if (!block.closed) return label + " ends before its =yend line";
  if (block.endSize && *block.endSize != block.bytes.size()) {
    return label + " holds " + std::to_string(block.bytes.size()) + " bytes, its =yend line says " +
           std::to_string(*block.endSize);
  }
  std::optional<uint64_t> expected = block.part ? block.pcrc : (block.pcrc ? block.pcrc : block.crc);
  if (expected) {
    uint32_t actual = Crc32(block.bytes);
    if (actual != *expected) {
      return "CRC32 mismatch in " + label + ": " + Hex(actual) + " instead of " +
             Hex(static_cast<uint32_t>(*expected));
    }
  }
  return std::nullopt;
}

DecodeResult YdecodeFrom(std::string_view text, size_t start) {
  YBlock first;
  size_t pos = ReadYBlock(text, start, &first);
  const std::string name = first.name;
  const std::optional<uint64_t> total = first.total;
  if (!first.part) {
    if (first.bytes.empty()) return Problem(DecodeStatus::kNoData, name, "no data after =ybegin");
    if (auto bad = CheckYBlock(first, "the file")) {
      return Problem(DecodeStatus::kDamaged, name, *bad);
    }
    if (first.size && *first.size != first.bytes.size()) {
      return Problem(DecodeStatus::kDamaged, name,
                     "the file holds " + std::to_string(first.bytes.size()) +
                         " bytes, its =ybegin line says " + std::to_string(*first.size));
    }
    DecodeResult result;
    result.status = DecodeStatus::kDecoded;
    result.name = name;
    result.bytes = std::move(first.bytes);
    return result;
  }
  if (!first.tooLarge.empty()) {
    return Problem(DecodeStatus::kDamaged, name, "part " + std::to_string(*first.part) + ": " +
                                                     first.tooLarge);
  }
  if (!first.size || *first.size == 0) {
    return Problem(DecodeStatus::kDamaged, name, "=ybegin gives no size for a multi-part file");
  }
  const uint64_t size = *first.size;
  // The yEnc pieces by their first byte; a piece posted twice counts once.
  std::map<uint64_t, YBlock> parts;
  std::optional<uint64_t> wholeCrc;
  YBlock block = std::move(first);
  for (;;) {
    const std::string label = "part " + std::to_string(*block.part);
    if (auto bad = CheckYBlock(block, label)) return Problem(DecodeStatus::kDamaged, name, *bad);
    // end - begin + 1 would wrap for the range 1 to 2^64 - 1.
    if (!block.begin || !block.end || *block.begin < 1 || *block.end < *block.begin ||
        *block.end > size || block.bytes.empty() ||
        *block.end - *block.begin != block.bytes.size() - 1) {
      return Problem(DecodeStatus::kDamaged, name, label + " does not fit its =ypart range");
    }
    if (block.crc) wholeCrc = block.crc;
    const uint64_t begin = *block.begin;
    parts.emplace(begin, std::move(block));
    // The next block of the same file, if any.
    std::optional<size_t> next;
    while ((next = FindYBegin(text, pos))) {
      block = YBlock();
      pos = ReadYBlock(text, *next, &block);
      if (block.part && block.name == name && block.size == size) break;
      // A block of this file whose numbers do not fit cannot be placed, nor left out unsaid.
      if (block.name == name && !block.tooLarge.empty()) {
        return Problem(DecodeStatus::kDamaged, name, "a part: " + block.tooLarge);
      }
    }
    if (!next) break;
  }
  std::string bytes;
  uint64_t covered = 0;
  for (auto& [begin, part] : parts) {
    if (begin > covered + 1) break;  // a gap: a part is missing
    if (*part.end <= covered) continue;
    bytes.append(part.bytes, covered - (begin - 1), std::string::npos);
    covered = *part.end;
  }
  if (covered != size) {
    std::string found;
    for (const auto& [begin, part] : parts) {
      found += (found.empty() ? "" : ", ") + std::to_string(*part.part);
    }
    return Problem(DecodeStatus::kIncomplete, name,
                   "only part " + found + " of " + (total ? std::to_string(*total) : "?") +
                       " is here");
  }
  if (wholeCrc && Crc32(bytes) != *wholeCrc) {
    return Problem(DecodeStatus::kDamaged, name,
                   "CRC32 mismatch in the joined file: " + Hex(Crc32(bytes)) + " instead of " +
                       Hex(static_cast<uint32_t>(*wholeCrc)));
  }
  DecodeResult result;
  result.status = DecodeStatus::kDecoded;
  result.name = name;
  result.bytes = std::move(bytes);
  return result;
}

DecodeResult UudecodeFrom(std::string_view text, std::string name, size_t data) {
  DecodeResult result;
  result.name = std::move(name);
  const bool closed = DecodeUuLines(text, data, &result.bytes);
  if (result.bytes.empty()) {
    result.status = DecodeStatus::kNoData;
    result.problem = "no data after the begin line";
  } else if (!closed) {
    // What there is of it must not stand under the file's name as if it were the file.
    result.bytes.clear();
    result.status = DecodeStatus::kIncomplete;
    result.problem =
        "the uuencoded data stops before its end line (one part of several? keep the parts and "
        "knit them)";
  } else {
    result.status = DecodeStatus::kDecoded;
  }
  return result;
}

// Where `text` is cut at most `maxBytes` long without splitting a UTF-8 sequence.
size_t Utf8Cut(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return cut;
}

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (char b : bytes) crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xff] ^ (crc >> 8);
  return ~crc;
}

DecodeResult DecodeBinary(std::string_view text) {
  std::string name;
  size_t data = 0;
  std::optional<size_t> uu = FindUuBegin(text, &name, &data);
  std::optional<size_t> y = FindYBegin(text, 0);
  if (y && (!uu || *y < *uu)) return YdecodeFrom(text, *y);
  if (uu) return UudecodeFrom(text, std::move(name), data);
  return DecodeResult();
}

std::string SanitizeAttachmentName(std::string_view name, size_t maxBytes) {
  size_t slash = name.find_last_of("/\\");
  if (slash != npos) name.remove_prefix(slash + 1);
  std::string clean;
  for (char c : WithoutHiddenControls(name)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) clean.push_back(c);
  }
  std::string_view kept = TrimEnd(TrimStart(clean));
  std::string out;
  if (kept.size() <= maxBytes) {
    out.assign(kept);
  } else {
    // Cut the stem rather than a short extension, so that the file keeps its type.
    size_t dot = kept.rfind('.');
    std::string_view extension;
    if (dot != npos && dot > 0 && kept.size() - dot <= 16 && kept.size() - dot < maxBytes) {
      extension = kept.substr(dot);
    }
    std::string_view stem = kept.substr(0, kept.size() - extension.size());
    out.assign(stem.substr(0, Utf8Cut(stem, maxBytes - extension.size())));
    out.append(extension);
  }
  if (out.empty() || out == "." || out == "..") out = std::string("decoded").substr(0, maxBytes);
  return out;
}

bool SaveDecodedFile(const std::string& directory, std::string_view name, std::string_view bytes,
                     std::string* savedName, std::string* err) {
  auto fail = [err](std::string why) {
    if (err) *err = std::move(why);
    return false;
  };
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    return fail("cannot make " + directory + ": " + std::strerror(errno));
  }
  int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return fail("cannot open " + directory + ": " + std::strerror(errno));
  // Room for the name in one path component and, with the directory, in one path.
  const size_t room = std::min<size_t>(kMaxSavedNameBytes,
                                       directory.size() + 2 < PATH_MAX ? PATH_MAX - 2 - directory.size() : 0);
  constexpr int kMostCopies = 10000;
  for (int copy = 0; copy <= kMostCopies; ++copy) {
    const std::string suffix = copy == 0 ? "" : " copy " + std::to_string(copy);
    if (room < suffix.size() + 8) break;
    std::string candidate = SanitizeAttachmentName(name, room - suffix.size()) + suffix;
    int fd = openat(dir, candidate.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      std::string why = "cannot create " + candidate + ": " + std::strerror(errno);
      close(dir);
      return fail(why);
    }
    // The mode of the begin line and the process umask do not decide it.
    fchmod(fd, 0644);
    size_t done = 0;
    int writeError = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        writeError = n < 0 ? errno : ENOSPC;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && writeError == 0) writeError = errno;
    if (writeError != 0) {
      unlinkat(dir, candidate.c_str(), 0);
      close(dir);
      return fail("cannot write " + candidate + ": " + std::strerror(writeError));
    }
    close(dir);
    if (savedName) *savedName = std::move(candidate);
    return true;
  }
  close(dir);
  return fail("no free name for " + std::string(name) + " in " + directory);
}

/*
 * Turns the fields of an article into the bytes that go to the news server. FormatNewArticle first
 * has HeaderLines check values for characters that would break a line, then adds the header lines
 * in order, each folded by AddHeaderLine when it is too long. Text that is not ASCII is cut into
 * base64 encoded words before its line is added, and MIME lines then close the header. The
 * dot-stuffed body comes last, behind an empty line. HeaderLines keeps only the first reason for
 * refusal, and a refused article is still built and returned, so a caller has to read the refusal
 * before sending.
 */
#include "compose/NewArticle.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as one 24-bit group and writes it as four 6-bit digits. Missing
// bytes at the end count as zero and their digits become '=': "M" (0x4D) gives 19 and 16, so
// "TQ==".
std::string Base64(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Without the cast a byte from 0x80 up could be negative as a char, and its sign bits would
    // spill over the rest of the group.
    const uint32_t a = static_cast<unsigned char>(bytes[i]);
    const uint32_t b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const uint32_t c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const uint32_t group = (a << 16) | (b << 8) | c;
    out += kBase64[(group >> 18) & 63];
    out += kBase64[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[group & 63] : '=';
  }
  return out;
}

// The length of the UTF-8 character that starts with `lead` (1 for a stray byte).
size_t CharacterLength(unsigned char lead) {
  // Bytes from 0xF8 up fail this test and also the inner one of the next line, so they count as
  // one byte, as continuation bytes (0x80 to 0xBF) do at the end.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line of encoded words keeps to 76 characters; once any other line must be folded, its
// pieces are made as long as a line should be.
constexpr size_t kEncodedWordLine = 76;
// This is only the width of the pieces. A line of 79 to 998 characters without encoded words still
// goes out whole.
constexpr size_t kFoldedLine = 78;

}  // namespace

bool BreaksLine(std::string_view value) {
  // The length 3 is given because a view made from the literal alone would end at the NUL and not
  // look for it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string HeaderValueRefusal(std::string_view field, std::string_view value) {
  // Tested before BreaksLine, which is true for a NUL as well and would give the less exact
  // reason.
  if (value.find('\0') != std::string_view::npos) {
    return "Sorry, the " + std::string(field) + " holds a NUL character, which cannot be sent.";
  }
  if (BreaksLine(value)) return "Sorry, the " + std::string(field) + " must be one line.";
  return "";
}

// Walks once over the line, remembering the last blank where it may be cut, and collects the cuts.
// The pieces are put together in a string of their own, so that a failure leaves *out as it was.
bool AddHeaderLine(std::string* out, std::string_view name, std::string_view value,
                   std::string_view lineEnd, bool encodedWords) {
  std::string line(name);
  line.append(value);
  const size_t width = encodedWords ? kEncodedWordLine : kFoldedLine;
  if (line.size() <= (encodedWords ? kEncodedWordLine : kMaxHeaderLine)) {
    out->append(line);
    out->append(lineEnd);
    return true;
  }
  // Cut before a blank that has text before it on its line (on the first line, text of the
  // value: the name never stands alone, for readers that take a value from its first line), the
  // last one that keeps the line within `width`, or failing that the first one after.
  std::vector<size_t> cuts;
  size_t start = 0;
  size_t cut = std::string::npos;
  bool textSinceStart = false;
  bool textSinceCut = false;
  for (size_t p = 0; p < line.size(); ++p) {
    if (IsBlank(line[p])) {
      // Needs text since the start of the piece, so no piece consists of blanks alone. In a run of
      // blanks the cut moves on to the last one, and the others stay at the end of the line
      // before.
      if (p > start && textSinceStart) {
        cut = p;
        textSinceCut = false;
      }
    } else if (p >= name.size()) {
      textSinceStart = true;
      textSinceCut = true;
    }
    // The piece up to and including p is now too wide. With width 76 and blanks at 30 and 70, p =
    // 76 makes 77, and the cut at 70 leaves a first line of 70 characters. A blank at p = 76
    // itself has just become the cut and gives a line of exactly 76. With no cut yet, the walk
    // goes on to the next usable blank.
    if (p + 1 - start > width && cut != std::string::npos) {
      cuts.push_back(cut);
      start = cut;
      cut = std::string::npos;
      // What was read between the cut and p already belongs to the new piece, so its text counts
      // there.
      textSinceStart = textSinceCut;
    }
  }
  // Blanks at the end stay on the last line rather than make a line of their own.
  if (!cuts.empty() && line.find_first_not_of(" \t", cuts.back()) == std::string::npos) {
    cuts.pop_back();
  }
  cuts.push_back(line.size());
  std::string folded;
  size_t from = 0;
  for (size_t to : cuts) {
    // A piece gets this long only when no usable blank was found in time.
    if (to - from > kMaxHeaderLine) return false;
    folded.append(line, from, to - from);
    folded.append(lineEnd);
    from = to;
  }
  out->append(folded);
  return true;
}

void HeaderLines::Check(std::string_view field, std::string_view value) {
  // An earlier reason is kept, so the order of the calls decides which one the user sees.
  if (refusal_.empty()) refusal_ = HeaderValueRefusal(field, value);
}

void HeaderLines::Add(std::string_view field, std::string_view name, std::string_view value,
                      bool encodedWords) {
  // AddHeaderLine stands first in the condition so that the line is still added when a refusal is
  // already set.
  if (!AddHeaderLine(&text_, name, value, lineEnd_, encodedWords) && refusal_.empty()) {
    refusal_ = "Sorry, the " + std::string(field) + " has a word too long for one header line.";
  }
}

int CountCommas(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), ','));
}

bool TooManyGroups(std::string_view newsgroups) {
  return CountCommas(newsgroups) > kMaxCrosspostCommas;
}

std::string FollowUpReferences(std::string_view references, std::string_view messageID) {
  std::string joined(references);
  if (!joined.empty() && !messageID.empty()) joined += ' ';
  joined.append(messageID);
  return joined;
}

int ArticleLineCount(std::string_view bodyText, int signatureLines, int binaryLines) {
  // The + 1 is the piece behind the last LF, which DotStuffedBody sends as a line even when it is
  // empty.
  const int bodyLines = static_cast<int>(std::count(bodyText.begin(), bodyText.end(), '\n')) + 1;
  return bodyLines + signatureLines + binaryLines;
}

int AppendedLineCount(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string EncodeHeaderWords(std::string_view value) {
  if (IsAscii(value)) return std::string(value);
  // "=?UTF-8?B?" + base64 + "?=" within 75 characters: 45 bytes of text give 60 of base64.
  constexpr size_t kWordBytes = 45;
  std::string out;
  size_t pos = 0;
  while (pos < value.size()) {
    size_t end = pos;
    while (end < value.size()) {
      const size_t next = end + CharacterLength(static_cast<unsigned char>(value[end]));
      // Moves by whole characters, so that each encoded word can be decoded by itself. A character
      // cut short at the end of the value would reach past it, hence the min below.
      if (next - pos > kWordBytes) break;
      end = std::min(next, value.size());
    }
    if (end == pos) end = std::min(pos + kWordBytes, value.size());
    // Decoders drop the blank between two encoded words, so it adds nothing to the text. The
    // blanks of the value itself are inside the base64.
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(value.substr(pos, end - pos)) + "?=";
    pos = end;
  }
  return out;
}

std::string EncodeFromValue(std::string_view value) {
  if (IsAscii(value)) return std::string(value);
  // The last '<' begins the address, so one within the name is encoded with the name.
  const size_t open = value.rfind('<');
  if (open == std::string_view::npos) return EncodeHeaderWords(value);
  std::string_view name = value.substr(0, open);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string out = EncodeHeaderWords(name);
  // With nothing before the '<' the value begins with the address, without a blank in front.
  if (!out.empty()) out += ' ';
  out.append(value.substr(open));
  return out;
}

std::string DotStuffedBody(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 16 + 8);
  size_t pos = 0;
  while (true) {
    const size_t lf = body.find('\n', pos);
    std::string_view line = body.substr(pos, lf == std::string_view::npos ? body.npos : lf - pos);
    if (!line.empty() && line.front() == '.') out += '.';
    for (char c : line) {
      // The line end is written below, so a CR kept from a CR LF text would be sent twice.
      if (c != '\r' && c != '\0') out += c;
    }
    out += "\r\n";
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  out += ".\r\n";
  return out;
}

std::string FormatNewArticle(const ArticleFields& f, std::string* refusal) {
  HeaderLines lines("\r\n");
  // All checks come before the first Add, so a forbidden character is reported rather than a word
  // that is too long.
  lines.Check("From line", f.from);
  lines.Check("Subject", f.subject);
  lines.Check("Groups", f.newsgroups);
  lines.Check("Organization", f.organization);
  lines.Check("References", f.references);
  lines.Check("Message-ID", f.messageID);
  // One flag for the whole article: a body with an umlaut brings the MIME lines and also folds an
  // ASCII Subject at 76 characters. Newsgroups counts here but is never encoded.
  const bool ascii = IsAscii(f.from) && IsAscii(f.subject) && IsAscii(f.organization) &&
                     IsAscii(f.body) && IsAscii(f.newsgroups);
  // Encoded words are there only when the text is not ASCII.
  const bool encoded = !ascii;
  lines.Add("Path", "Path: ", "not-for-mail");
  lines.Add("From line", "From: ", ascii ? f.from : EncodeFromValue(f.from), encoded);
  lines.Add("Groups", "Newsgroups: ", f.newsgroups);
  lines.Add("Subject", "Subject: ", ascii ? f.subject : EncodeHeaderWords(f.subject), encoded);
  lines.Add("Date", "Date: ", f.date);
  if (!f.organization.empty()) {
    lines.Add("Organization", "Organization: ",
              ascii ? f.organization : EncodeHeaderWords(f.organization), encoded);
  }
  lines.Add("Lines", "Lines: ", std::to_string(f.lines));
  lines.Add("Distribution", "Distribution: ", "world");
  lines.Add("Message-ID", "Message-ID: ", f.messageID);
  if (!f.references.empty()) lines.Add("References", "References: ", f.references);
  if (f.noArchive) lines.Add("X-No-Archive", "X-No-Archive: ", "yes");
  lines.Add("X-Newsreader", "X-Newsreader: ", kNewsreaderValue);
  if (!ascii) {
    lines.Add("MIME", "MIME-Version: ", "1.0");
    lines.Add("MIME", "Content-Type: ", "text/plain; charset=UTF-8");
    lines.Add("MIME", "Content-Transfer-Encoding: ", "8bit");
  }
  // Moves the text out of `lines`. The refusal is a separate string and can still be read below.
  std::string out = std::move(lines.Text());
  out += "\r\n";
  out += DotStuffedBody(f.body);
  if (refusal != nullptr) *refusal = lines.Refusal();
  return out;
}

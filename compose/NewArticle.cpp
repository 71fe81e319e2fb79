/*
 * Turns the fields of an article into the text that is sent to the news server. FormatNewArticle
 * writes the header lines, an empty line and then the body through DotStuffedBody, which also adds
 * the closing dot. Text that is not ASCII is put into encoded words by EncodeHeaderWords, and
 * EncodeFromValue does so for the name in front of an address. Header values are written as they
 * are given, so they must hold no line break, which BreaksLine can tell.
 */
#include "compose/NewArticle.h"

#include <algorithm>

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t a = static_cast<unsigned char>(bytes[i]);
    // Bytes past the end count as 0 and their places become '=': the single byte "A" gives "QQ==".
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
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

void AddLine(std::string* out, std::string_view name, std::string_view value) {
  out->append(name);
  out->append(value);
  out->append("\r\n");
}

}  // namespace

bool BreaksLine(std::string_view value) {
  // The length is given because a view made from the bare literal would stop at the NUL.
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

int CountCommas(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), ','));
}

bool TooManyGroups(std::string_view newsgroups) {
  return CountCommas(newsgroups) > kMaxCrosspostCommas;
}

std::string FollowUpReferences(std::string_view references, std::string_view messageID) {
  std::string joined(references);
  // The space goes in only between two parts, so an article without references yields its
  // Message-ID alone.
  if (!joined.empty() && !messageID.empty()) joined += ' ';
  joined.append(messageID);
  return joined;
}

int ArticleLineCount(std::string_view bodyText, int signatureLines, int binaryLines) {
  // Counts as DotStuffedBody writes: "a\nb" is 2 lines, "a\n" is 2 as well, and empty text is 1.
  // Signature and binary lines are added on top, so `bodyText` must not contain them.
  const int bodyLines = static_cast<int>(std::count(bodyText.begin(), bodyText.end(), '\n')) + 1;
  return bodyLines + signatureLines + binaryLines;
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
      // A word ends before a character that does not fit whole: after 44 ASCII bytes a two-byte
      // letter would make 46, so it opens the next word.
      if (next - pos > kWordBytes) break;
      end = std::min(next, value.size());
    }
    if (end == pos) end = std::min(pos + kWordBytes, value.size());
    // Readers drop the space between two neighbouring encoded words, so the text joins up again
    // without a gap.
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(value.substr(pos, end - pos)) + "?=";
    pos = end;
  }
  return out;
}

std::string EncodeFromValue(std::string_view value) {
  if (IsAscii(value)) return std::string(value);
  // The address must stay readable to mail and news programs, so only the name before the last '<'
  // is encoded: "Grüße <a@x>" becomes "=?UTF-8?B?R3LDvMOfZQ==?= <a@x>".
  const size_t open = value.rfind('<');
  if (open == std::string_view::npos) return EncodeHeaderWords(value);
  std::string_view name = value.substr(0, open);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string out = EncodeHeaderWords(name);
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
    // A lone dot ends an article in NNTP, so a leading dot is doubled and the receiver takes one
    // off again: ".x" goes out as "..x".
    if (!line.empty() && line.front() == '.') out += '.';
    for (char c : line) {
      if (c != '\r' && c != '\0') out += c;
    }
    out += "\r\n";
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  // The end mark of the article; nothing may be appended after it.
  out += ".\r\n";
  return out;
}

std::string FormatNewArticle(const ArticleFields& f) {
  // One flag for all five fields, so that the MIME lines below appear as soon as any of them needs
  // UTF-8.
  const bool ascii = IsAscii(f.from) && IsAscii(f.subject) && IsAscii(f.organization) &&
                     IsAscii(f.body) && IsAscii(f.newsgroups);
  std::string out;
  AddLine(&out, "Path: ", "not-for-mail");
  AddLine(&out, "From: ", ascii ? f.from : EncodeFromValue(f.from));
  AddLine(&out, "Newsgroups: ", f.newsgroups);
  AddLine(&out, "Subject: ", ascii ? f.subject : EncodeHeaderWords(f.subject));
  AddLine(&out, "Date: ", f.date);
  if (!f.organization.empty()) {
    AddLine(&out, "Organization: ", ascii ? f.organization : EncodeHeaderWords(f.organization));
  }
  AddLine(&out, "Lines: ", std::to_string(f.lines));
  AddLine(&out, "Distribution: ", "world");
  AddLine(&out, "Message-ID: ", f.messageID);
  if (!f.references.empty()) AddLine(&out, "References: ", f.references);
  if (f.noArchive) AddLine(&out, "X-No-Archive: ", "yes");
  AddLine(&out, "X-Newsreader: ", kNewsreaderValue);
  if (!ascii) {
    AddLine(&out, "MIME-Version: ", "1.0");
    AddLine(&out, "Content-Type: ", "text/plain; charset=UTF-8");
    AddLine(&out, "Content-Transfer-Encoding: ", "8bit");
  }
  out += "\r\n";
  out += DotStuffedBody(f.body);
  return out;
}

#include "reader/MimeText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "reader/GMimeLock.h"

// How this works. The stored article is put back together as a message GMime can parse: the
// header lines, an empty line and the body, each line ending in a bare LF. The stored file keeps
// every CR as a blank, so the blanks and CRs at the end of a line are cut first (they are never
// content: base64 skips them and quoted-printable deletes trailing white space). GMime finds the
// text/plain part, undoes its transfer encoding and converts its declared charset; text whose
// charset is unknown or undeclared goes through GMime's 8-bit guess, which keeps valid UTF-8 and
// reads anything else as windows-1252.

// The process's one GMime set-up and lock, for every file that uses GMime.
GMimeParserOptions* GMimeOptions() {
  static GMimeParserOptions* options = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    g_mime_init();
    options = g_mime_parser_options_new();
    const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
  });
  return options;
}

std::mutex& GMimeMutex() {
  static std::mutex lock;
  return lock;
}

GMimeMessage* ParseGMimeMessage(std::string_view text, GMimeParserOptions* options) {
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(text.data(), text.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  GMimeMessage* message = g_mime_parser_construct_message(parser, options);
  g_object_unref(parser);
  g_object_unref(stream);
  return message;
}

namespace {

bool IsLineEndBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Appends `text` line by line to `out`: NULs left out, then blanks and CRs cut from the end of
// each line, every line ending in LF; lines left empty are left out too when `dropEmpty` is set
// (a header line of NULs is no end of the headers).
void AppendLines(std::string_view text, bool dropEmpty, std::string& out) {
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    const size_t start = out.size();
    for (size_t nul; (nul = line.find('\0')) != std::string_view::npos;) {
      out.append(line.substr(0, nul));
      line.remove_prefix(nul + 1);
    }
    out.append(line);
    while (out.size() > start && IsLineEndBlank(out.back())) out.pop_back();
    if (dropEmpty && out.size() == start) continue;
    out += '\n';
  }
}

// The body without what the stored form adds around it: a first line holding one blank (the
// rest of the header block's end line) and a last line of blanks (the body's end line).
std::string_view WithoutStoredMarks(std::string_view body) {
  if (body.starts_with(" \n")) body.remove_prefix(2);
  for (std::string_view mark : {"  \n", " \n"}) {
    if (body == mark.substr(1) || (body.ends_with(mark) && body.size() > mark.size() &&
                                   body[body.size() - mark.size() - 1] == '\n')) {
      body.remove_suffix(body == mark.substr(1) ? body.size() : mark.size());
      break;
    }
  }
  return body;
}

std::string TakeString(char* text) {
  if (text == nullptr) return {};
  std::string result(text);
  g_free(text);
  return result;
}

// `bytes` in UTF-8: as they are when they are valid UTF-8, else read as windows-1252.
std::string AsUtf8(std::string_view bytes) {
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
    return std::string(bytes);
  }
  std::string text =
      TakeString(g_mime_utils_decode_8bit(GMimeOptions(), bytes.data(), bytes.size()));
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  return TakeString(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
}

// True when every byte of `text` is printable ASCII other than "=": text without encoded
// words, 8-bit bytes or control characters, which decodes to itself. Eight bytes at a time, as
// the thread list asks this of every row.
bool IsPlainPrintable(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const uint64_t equals = word ^ (kOnes * '=');
    const uint64_t erase = word ^ (kOnes * 0x7f);
    // The high bit of a byte is set for a byte above 127 (itself), below 32, "=" or 127 (a zero
    // byte of `equals` or `erase`); the borrows of these tests are exact whenever no byte is
    // above 127.
    const uint64_t flagged = word | ((word - kOnes * 0x20) & ~word) |
                             ((equals - kOnes) & ~equals) | ((erase - kOnes) & ~erase);
    if ((flagged & kHigh) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7f || byte == '=') return false;
  }
  return true;
}

bool IsUtf8OrAscii(const char* charset) {
  for (const char* name : {"utf-8", "utf8", "us-ascii", "ascii"}) {
    if (g_ascii_strcasecmp(charset, name) == 0) return true;
  }
  return false;
}

// The first text/plain leaf of `object`, depth first, looking no deeper than `depth` levels.
GMimePart* FirstPlainText(GMimeObject* object, int depth) {
  if (object == nullptr || depth <= 0) return nullptr;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
      if (GMimePart* part = FirstPlainText(g_mime_multipart_get_part(multipart, i), depth - 1)) {
        return part;
      }
    }
    return nullptr;
  }
  if (!GMIME_IS_PART(object)) return nullptr;
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (type != nullptr && !g_mime_content_type_is_type(type, "text", "plain")) return nullptr;
  return GMIME_PART(object);
}

// The content of `part` with its transfer encoding undone and, when it declares a charset other
// than UTF-8 or ASCII that GMime can convert, converted to UTF-8. Bytes, not yet checked.
std::string DecodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  GMimeStream* memory = g_mime_stream_mem_new();
  GMimeStream* filtered = g_mime_stream_filter_new(memory);
  const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
  if (charset != nullptr && !IsUtf8OrAscii(charset)) {
    if (GMimeFilter* convert = g_mime_filter_charset_new(charset, "UTF-8")) {
      g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), convert);
      g_object_unref(convert);
    }
  }
  g_mime_data_wrapper_write_to_stream(content, filtered);
  g_mime_stream_flush(filtered);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  std::string result(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(filtered);
  g_object_unref(memory);
  return result;
}

}  // namespace

std::string BodyForDisplay(std::string_view headerText, std::string_view bodyText) {
  GMimeParserOptions* options = GMimeOptions();
  GMimeHold hold;
  std::string body;
  AppendLines(WithoutStoredMarks(bodyText), false, body);
  std::string article;
  article.reserve(headerText.size() + body.size() + 1);
  AppendLines(headerText, true, article);
  article += '\n';
  article += body;

  GMimeMessage* message = ParseGMimeMessage(article, options);

  constexpr int kMaxDepth = 32;
  GMimePart* part = message == nullptr
                        ? nullptr
                        : FirstPlainText(g_mime_message_get_mime_part(message), kMaxDepth);
  std::string text;
  if (part != nullptr) {
    text = DecodedContent(part);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  } else {
    // Nothing GMime reads as plain text: the body as it came.
    text = std::move(body);
  }
  if (message != nullptr) g_object_unref(message);
  return AsUtf8(text);
}

std::string DecodeHeaderText(std::string_view value) {
  std::string plain;
  plain.reserve(value.size());
  for (char c : value) {
    if (c != '\0') plain += c;
  }
  GMimeParserOptions* options = GMimeOptions();
  GMimeHold hold;
  std::string text = TakeString(g_mime_utils_header_decode_text(options, plain.c_str()));
  text = AsUtf8(text);
  // A row or a field shows one line: control characters a decoded word may hold become blanks.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

std::string_view HeaderTextForDisplay(std::string_view value, std::string* decoded) {
  if (IsPlainPrintable(value)) return value;
  // A "=" alone, as in "a = b", decodes to itself too.
  bool printable = true;
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    printable &= byte >= 0x20 && byte < 0x7f;
  }
  if (printable && value.find("=?") == std::string_view::npos) return value;
  *decoded = DecodeHeaderText(value);
  return *decoded;
}

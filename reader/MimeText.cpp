#include "reader/MimeText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "reader/GMimeLock.h"
#include "reader/HiddenControls.h"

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

// The article as GMime is given it: bytes appended to an array that the parser's stream then
// takes over, so that the text is never held twice.
class ByteArrayOut {
 public:
  explicit ByteArrayOut(size_t reserve) : bytes_(g_byte_array_sized_new(Capacity(reserve))) {}
  ~ByteArrayOut() {
    if (bytes_ != nullptr) g_byte_array_unref(bytes_);
  }
  ByteArrayOut(const ByteArrayOut&) = delete;
  ByteArrayOut& operator=(const ByteArrayOut&) = delete;

  size_t size() const { return bytes_->len; }
  char back() const { return static_cast<char>(bytes_->data[bytes_->len - 1]); }
  void pop_back() { g_byte_array_set_size(bytes_, bytes_->len - 1); }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  void Truncate(size_t size) { g_byte_array_set_size(bytes_, static_cast<guint>(size)); }
  void append(std::string_view text) {
    g_byte_array_append(bytes_, reinterpret_cast<const guint8*>(text.data()),
                        static_cast<guint>(text.size()));
  }
  std::string_view View(size_t from) const {
    return std::string_view(reinterpret_cast<const char*>(bytes_->data) + from, size() - from);
  }
  // Hands the bytes over to a stream of GMime's, which frees them with itself.
  GMimeStream* TakeStream() {
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(bytes_);
    bytes_ = nullptr;
    return stream;
  }

 private:
  static guint Capacity(size_t reserve) {
    return static_cast<guint>(std::min<size_t>(reserve, G_MAXUINT / 2));
  }
  GByteArray* bytes_;
};

// Appends one line of `text` to `out`: NULs left out, then blanks and CRs cut from its end,
// ended by LF; a line left empty is left out when `dropEmpty` is set (a header line of NULs is
// no end of the headers). Returns the line's length as appended, without its LF.
template <typename Out>
size_t AppendLine(std::string_view line, bool dropEmpty, Out& out) {
  const size_t start = out.size();
  for (size_t nul; (nul = line.find('\0')) != std::string_view::npos;) {
    out.append(line.substr(0, nul));
    line.remove_prefix(nul + 1);
  }
  out.append(line);
  while (out.size() > start && IsLineEndBlank(out.back())) out.pop_back();
  const size_t length = out.size() - start;
  if (!dropEmpty || length > 0) out.push_back('\n');
  return length;
}

// The next line of `text` (without its LF), taken from it.
std::string_view TakeLine(std::string_view& text) {
  const size_t lf = text.find('\n');
  std::string_view line = text.substr(0, lf);
  text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  return line;
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() &&
         g_ascii_strncasecmp(text.data(), word.data(), word.size()) == 0;
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (StartsWithNoCase(text.substr(at), word)) return true;
  }
  return false;
}

// The MIME headers of the article's header text (Content-..., MIME-Version, with their
// continuation lines) appended to `out`: nothing else of the headers decides how the body is
// decoded, and every header GMime reads costs it far more memory than the line's bytes. At
// most kMimeHeaders of them, none longer than kMimeHeaderBytes. True when one declares a
// multipart or message type, whose body GMime parses into parts.
constexpr size_t kMimeHeaders = 32;
constexpr size_t kMimeHeaderBytes = 8192;

template <typename Out>
bool AppendMimeHeaders(std::string_view headerText, Out& out) {
  bool structured = false;
  size_t taken = 0;
  while (!headerText.empty() && taken < kMimeHeaders) {
    // One header: its first line and the continuation lines that begin with a blank or tab.
    size_t end = headerText.find('\n');
    while (end != std::string_view::npos && end + 1 < headerText.size() &&
           (headerText[end + 1] == ' ' || headerText[end + 1] == '\t')) {
      end = headerText.find('\n', end + 1);
    }
    std::string_view header = headerText.substr(0, end);
    headerText.remove_prefix(end == std::string_view::npos ? headerText.size() : end + 1);
    if (header.size() > kMimeHeaderBytes ||
        !(StartsWithNoCase(header, "Content-") || StartsWithNoCase(header, "MIME-Version:"))) {
      continue;
    }
    ++taken;
    if (StartsWithNoCase(header, "Content-Type:") &&
        (ContainsNoCase(header, "multipart/") || ContainsNoCase(header, "message/"))) {
      structured = true;
    }
    while (!header.empty()) AppendLine(TakeLine(header), true, out);
  }
  return structured;
}

// How much structure of a multipart or message body GMime is given: each line that may be a
// boundary counts kBoundaryCost and each line of a part's header block one, and the body is cut
// before the line that would spend more than the article's allowance (a few hundred lines and
// one for every kBytesPerStructureLine bytes). A part costs GMime about two kilobytes and a
// header line about half of one, so what it builds stays below the article's own size, however
// many parts or header lines the article holds; real articles come nowhere near the allowance.
constexpr size_t kBoundaryCost = 4;
constexpr size_t kBaseStructure = 256;
constexpr size_t kBytesPerStructureLine = 512;

// Walks the body's lines as GMime will meet them: after a line that begins with "--" come a
// part's header lines, up to an empty line; a header block that names a message type (or any
// header block of a digest) is followed by the message's own header block.
class StructureBudget {
 public:
  StructureBudget(size_t articleBytes, bool startsWithHeaders, bool digest)
      : left_(kBaseStructure + articleBytes / kBytesPerStructureLine),
        headerBlocks_(startsWithHeaders ? 1 : 0),
        digest_(digest) {}

  // Whether `line` (as appended, without its LF) may still go to GMime.
  bool Take(std::string_view line) {
    size_t cost = 0;
    if (line.starts_with("--")) {
      cost = kBoundaryCost;
      headerBlocks_ = digest_ ? 2 : 1;
      nextIsMessage_ = false;
    } else if (headerBlocks_ > 0) {
      if (line.empty()) {
        --headerBlocks_;
        if (nextIsMessage_ && headerBlocks_ == 0) headerBlocks_ = 1;
        nextIsMessage_ = false;
      } else {
        cost = 1;
        if (ContainsNoCase(line, "message/")) nextIsMessage_ = true;
        if (ContainsNoCase(line, "digest")) digest_ = true;
      }
    }
    if (cost > left_) return false;
    left_ -= cost;
    return true;
  }

 private:
  size_t left_;
  int headerBlocks_;            // header blocks still to come before the part's content
  bool nextIsMessage_ = false;  // this header block names a message type
  bool digest_;                 // a digest was declared: its parts are messages
};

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
std::string AsUtf8(std::string bytes) {
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return bytes;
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
// than UTF-8 or ASCII that GMime can convert, converted to UTF-8: a memory stream of bytes, not
// yet checked, that the caller unrefs.
GMimeStream* DecodedContent(GMimePart* part) {
  GMimeStream* memory = g_mime_stream_mem_new();
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return memory;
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
  g_object_unref(filtered);
  return memory;
}

// The bytes of a memory stream, without NULs.
std::string TextOf(GMimeStream* memory) {
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  std::string text(reinterpret_cast<const char*>(bytes->data), bytes->len);
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

// BodyForDisplay; `release`, when given, is the body's own string, let go of as soon as GMime's
// copy of the article is made, so that a large body is held no more than twice at any time.
std::string ShownBody(std::string_view headerText, std::string_view bodyText,
                      std::string* release) {
  GMimeParserOptions* options = GMimeOptions();
  GMimeHold hold;
  std::string_view body = WithoutStoredMarks(bodyText);
  ByteArrayOut article(body.size() + 1024);
  const bool structured = AppendMimeHeaders(headerText, article);
  const bool message = structured && ContainsNoCase(article.View(0), "message/");
  const bool digest = structured && ContainsNoCase(article.View(0), "digest");
  article.push_back('\n');
  const size_t bodyStart = article.size();
  // A body GMime parses into parts gets only as much structure as its size allows; any other
  // body is one leaf to GMime, whatever its lines look like.
  StructureBudget budget(headerText.size() + body.size(), message, digest);
  while (!body.empty()) {
    const size_t start = article.size();
    AppendLine(TakeLine(body), false, article);
    if (structured && !budget.Take(article.View(start).substr(0, article.size() - start - 1))) {
      article.Truncate(start);
      break;
    }
  }
  if (release != nullptr) {
    release->clear();
    release->shrink_to_fit();
  }

  GMimeStream* input = article.TakeStream();
  GMimeParser* parser = g_mime_parser_new_with_stream(input);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  GMimeMessage* parsed = g_mime_parser_construct_message(parser, options);
  g_object_unref(parser);
  constexpr int kMaxDepth = 32;
  GMimePart* part = parsed == nullptr
                        ? nullptr
                        : FirstPlainText(g_mime_message_get_mime_part(parsed), kMaxDepth);
  std::string text;
  if (part != nullptr) {
    GMimeStream* decoded = DecodedContent(part);
    // The article goes before the decoded text is copied out of GMime's stream.
    g_object_unref(parsed);
    parsed = nullptr;
    g_object_unref(input);
    input = nullptr;
    text = TextOf(decoded);
    g_object_unref(decoded);
  } else {
    // Nothing GMime reads as plain text: the body as it came.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(input));
    text.assign(reinterpret_cast<const char*>(bytes->data) + bodyStart, bytes->len - bodyStart);
  }
  if (parsed != nullptr) g_object_unref(parsed);
  if (input != nullptr) g_object_unref(input);
  return VisibleText(AsUtf8(std::move(text)));
}

}  // namespace

std::string BodyForDisplay(std::string_view headerText, std::string_view bodyText) {
  return ShownBody(headerText, bodyText, nullptr);
}

std::string BodyForDisplayFrom(std::string_view headerText, std::string&& bodyText) {
  return ShownBody(headerText, bodyText, &bodyText);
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
  text = AsUtf8(std::move(text));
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

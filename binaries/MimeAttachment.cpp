// How this works. The text is put back together as a message GMime can parse, each line ending
// in a bare LF. A stored article has its header lines and body apart (the line ". " between
// them) and a blank at the end of every line where the server sent CR; exactly that one blank is
// cut, so that a plain-text attachment keeps its own trailing blanks. A message file keeps its
// lines and loses the CR of CR LF. GMime then finds the parts, decodes their names and undoes
// their transfer encodings. GMime's base64 decoder skips what is not base64, so the encoded
// text is checked here first: a body cut short or mangled on its way is reported, never saved
// as a good file. An article that ends before its last multipart boundary has its last part cut
// short.
#include "binaries/MimeAttachment.h"

#include <algorithm>
#include <optional>
#include <string>

#include "reader/GMimeLock.h"
#include "reader/StoredArticle.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// Deeper nesting than this is no article a person wrote.
constexpr int kMaxDepth = 32;

// Appends the lines of `text` to `out` with one `cut` character taken from the end of each line
// that has it, and NULs left out when `dropNul` is set.
void AppendLines(std::string_view text, char cut, bool dropNul, std::string& out) {
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == npos ? text.size() : lf + 1);
    if (!line.empty() && line.back() == cut) line.remove_suffix(1);
    if (dropNul) {
      for (char c : line) {
        if (c != '\0') out += c;
      }
    } else {
      out.append(line);
    }
    out += '\n';
  }
}

// `text` as a message with LF line ends. A stored article is one whose header block ends
// (reader/StoredArticle.h) before any empty line.
std::string MessageText(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 1);
  std::string_view headers, body;
  if (SplitStoredBodyLines(text, &headers, &body) && headers.find("\n\n") == npos &&
      headers.find("\n\r\n") == npos) {
    // The body's end line, stored as two blanks.
    if (body == "  \n" || (body.ends_with("\n  \n"))) body.remove_suffix(3);
    AppendLines(headers, ' ', true, message);
    message += '\n';
    AppendLines(body, ' ', false, message);
    return message;
  }
  const size_t empty = std::min(text.find("\n\n"), text.find("\n\r\n"));
  const size_t bodyStart = empty == npos ? text.size() : text.find('\n', empty + 1) + 1;
  AppendLines(text.substr(0, bodyStart), '\r', true, message);
  AppendLines(text.substr(bodyStart), '\r', false, message);
  return message;
}

std::string StreamBytes(GMimeStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  GMimeStream* memory = g_mime_stream_mem_new();
  g_mime_stream_write_to_stream(stream, memory);
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  bytes.assign(reinterpret_cast<const char*>(array->data), array->len);
  g_object_unref(memory);
  return bytes;
}

// The content of `part` as it stands in the article, still encoded.
std::string EncodedContent(GMimeDataWrapper* content) {
  GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
  if (stream == nullptr) return {};
  g_mime_stream_reset(stream);
  return StreamBytes(stream);
}

std::string DecodedContent(GMimeDataWrapper* content) {
  GMimeStream* memory = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, memory);
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  std::string bytes(reinterpret_cast<const char*>(array->data), array->len);
  g_object_unref(memory);
  return bytes;
}

bool IsBase64Symbol(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// What is wrong with base64 text, or "" when it is whole: only base64 characters and blanks,
// groups of four, "=" only to fill the last group.
std::string Base64Problem(std::string_view encoded) {
  size_t symbols = 0;
  size_t padding = 0;
  for (char c : encoded) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
    } else if (!IsBase64Symbol(c)) {
      return "its base64 holds characters that are not base64";
    } else if (padding > 0) {
      return "its base64 goes on after its end";
    } else {
      ++symbols;
    }
  }
  const size_t rest = symbols % 4;
  if (padding == 0 ? rest != 0 : rest == 0 || rest + padding != 4) {
    return "its base64 stops inside a group of four (the article may be cut short)";
  }
  return "";
}

bool IsPlainText(GMimeContentEncoding encoding) {
  return encoding == GMIME_CONTENT_ENCODING_DEFAULT || encoding == GMIME_CONTENT_ENCODING_7BIT ||
         encoding == GMIME_CONTENT_ENCODING_8BIT || encoding == GMIME_CONTENT_ENCODING_BINARY;
}

struct PartWalk {
  std::vector<GMimePart*> named;
  GMimePart* lastLeaf = nullptr;  // the part the parser read last
  size_t leftOut = 0;
};

void CollectParts(GMimeObject* object, int depth, PartWalk& walk) {
  if (object == nullptr || depth <= 0) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
      CollectParts(g_mime_multipart_get_part(multipart, i), depth - 1, walk);
    }
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    // A message forwarded whole, with attachments of its own.
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (inner != nullptr) CollectParts(g_mime_message_get_mime_part(inner), depth - 1, walk);
  } else if (GMIME_IS_PART(object)) {
    GMimePart* part = GMIME_PART(object);
    walk.lastLeaf = part;
    const char* name = g_mime_part_get_filename(part);
    if (name == nullptr || *name == '\0') return;
    if (walk.named.size() < kMaxMimeAttachments) {
      walk.named.push_back(part);
    } else {
      ++walk.leftOut;
    }
  }
}

std::string Utf8Name(const char* name) {
  if (g_utf8_validate(name, -1, nullptr)) return name;
  char* valid = g_utf8_make_valid(name, -1);
  std::string result(valid);
  g_free(valid);
  return result;
}

// One named part as a decoded file, or nothing when it is a plain-text part holding a uuencoded
// or yEnc file.
std::optional<DecodeResult> DecodePart(GMimePart* part, bool cutShort) {
  DecodeResult result;
  result.name = Utf8Name(g_mime_part_get_filename(part));
  auto problem = [&result](DecodeStatus status, std::string why) {
    result.status = status;
    result.problem = std::move(why);
    return result;
  };
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return problem(DecodeStatus::kNoData, "the attachment holds no data");
  const GMimeContentEncoding encoding = g_mime_part_get_content_encoding(part);
  if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
    std::string why = Base64Problem(EncodedContent(content));
    if (!why.empty()) return problem(DecodeStatus::kDamaged, std::move(why));
  }
  if (cutShort) {
    return problem(DecodeStatus::kDamaged, "the article ends before the attachment does");
  }
  std::string bytes = DecodedContent(content);
  if (IsPlainText(encoding) && DecodeBinary(bytes).status != DecodeStatus::kNothing) {
    return std::nullopt;
  }
  if (bytes.empty()) return problem(DecodeStatus::kNoData, "the attachment holds no data");
  result.status = DecodeStatus::kDecoded;
  result.bytes = std::move(bytes);
  return result;
}

void NoteTruncation(gint64 /*offset*/, GMimeParserWarning code, const gchar* /*item*/,
                    gpointer cutShort) {
  if (code == GMIME_WARN_TRUNCATED_MESSAGE) *static_cast<bool*>(cutShort) = true;
}

}  // namespace

MimeAttachments FindMimeAttachments(std::string_view text) {
  MimeAttachments found;
  // Most articles are no MIME messages at all: without a Content- header GMime finds no part
  // with a name.
  constexpr std::string_view kContent = "content-";
  auto sameLetter = [](char a, char b) { return g_ascii_tolower(a) == b; };
  if (std::search(text.begin(), text.end(), kContent.begin(), kContent.end(), sameLetter) ==
      text.end()) {
    return found;
  }
  std::string message = MessageText(text);
  GMimeParserOptions* shared = GMimeOptions();
  GMimeHold hold;
  bool cutShort = false;
  GMimeParserOptions* options = g_mime_parser_options_clone(shared);
  g_mime_parser_options_set_warning_callback(options, NoteTruncation, &cutShort);
  GMimeMessage* parsed = ParseGMimeMessage(message, options);
  if (parsed != nullptr) {
    PartWalk walk;
    CollectParts(g_mime_message_get_mime_part(parsed), kMaxDepth, walk);
    found.leftOut = walk.leftOut;
    for (GMimePart* part : walk.named) {
      if (std::optional<DecodeResult> file = DecodePart(part, cutShort && part == walk.lastLeaf)) {
        found.files.push_back(std::move(*file));
      }
    }
    g_object_unref(parsed);
  }
  g_mime_parser_options_free(options);
  return found;
}

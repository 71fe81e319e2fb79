// The article file and its From line: a stored article splits into header text, the dot and
// body text that put together give it back, the header text never holds the end of the headers,
// and the sender's address is one line of at most 255 bytes taken from a From line's value.
// A header looked up by name stays inside the text and gives its continuation lines whole.
// Message-IDs found sendable can never put a second command on the line.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "reader/ArticleFetch.h"
#include "reader/HeaderField.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string_view head, body;
  if (SplitStoredArticle(input, &head, &body)) {
    FUZZ_CHECK(head.size() + 1 + body.size() == input.size());
    FUZZ_CHECK(input[head.size()] == '.');
    FUZZ_CHECK(input.substr(0, head.size()) == head);
    FUZZ_CHECK(body.substr(0, 2) == " \n");
    FUZZ_CHECK(head.find("\n. \n") == std::string_view::npos);
    FUZZ_CHECK(head.empty() || head.back() == '\n');
  } else {
    FUZZ_CHECK(input.find("\n. \n") == std::string_view::npos && input.substr(0, 3) != ". \n");
  }

  const std::string address = SenderAddressOf(input);
  FUZZ_CHECK(address.size() <= 255);
  for (char c : address) FUZZ_CHECK(static_cast<unsigned char>(c) >= ' ' && c != 0x7f);
  if (!address.empty()) {
    std::string lower(input);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    FUZZ_CHECK(lower.starts_with("from:") || lower.find("\nfrom:") != std::string::npos);
  }

  // A header found by name: its first line and its continuation lines, all inside the text.
  const HeaderField field = FindHeaderField(input, "Subject:");
  if (field.Found()) {
    FUZZ_CHECK(field.start == 0 || input[field.start - 1] == '\n');
    FUZZ_CHECK(field.line.find('\n') == std::string_view::npos);
    FUZZ_CHECK(field.folded.substr(0, field.line.size()) == field.line);
    FUZZ_CHECK(field.line.data() >= input.data() + field.start + 8);
    FUZZ_CHECK(field.folded.data() + field.folded.size() <= input.data() + input.size());
    for (size_t lf = field.folded.find('\n'); lf != std::string_view::npos;
         lf = field.folded.find('\n', lf + 1)) {
      FUZZ_CHECK(lf + 1 < field.folded.size() &&
                 (field.folded[lf + 1] == ' ' || field.folded[lf + 1] == '\t'));
    }
    FUZZ_CHECK(UnfoldHeaderValue(field.folded).find('\n') == std::string::npos);
  } else {
    FUZZ_CHECK(field.line.empty() && field.folded.empty());
  }

  if (SendableMessageID(input)) {
    FUZZ_CHECK(input.find_first_of(std::string_view("\r\n\0 \t", 5)) == std::string_view::npos);
    FUZZ_CHECK(input.size() <= 250 && input.front() == '<' && input.back() == '>');
  }
  return 0;
}

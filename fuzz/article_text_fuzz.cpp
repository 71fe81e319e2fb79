// The article file and its From line: a stored article splits into header text, the dot and
// body text that put together give it back, the header text never holds the end of the headers,
// and the sender's address is one line of at most 255 bytes taken from a From line's value.
// Message-IDs found sendable can never put a second command on the line.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "reader/ArticleFetch.h"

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
    FUZZ_CHECK(input.substr(0, 6) == "From: " || input.find("\nFrom: ") != std::string_view::npos);
  }

  if (SendableMessageID(input)) {
    FUZZ_CHECK(input.find_first_of(std::string_view("\r\n\0 \t", 5)) == std::string_view::npos);
    FUZZ_CHECK(input.size() <= 250 && input.front() == '<' && input.back() == '>');
  }
  return 0;
}

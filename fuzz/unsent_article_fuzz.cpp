// An unsent NewArticle made ready for resending: only the Message-ID line changes, the new one
// is found again at a line start, and a refused file is left as it was; a file that is made
// ready ends with its one "." line; the Message-ID the server is asked about is a plain one.
#include <cstdint>
#include <string>
#include <string_view>

#include "compose/Resend.h"
#include "fuzz/support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view article(reinterpret_cast<const char*>(data), size);
  // The Message-ID asked about with STAT is one plain "<left@right>", fit for a command line.
  const std::string asked = UnsentMessageID(article);
  if (!asked.empty()) {
    FUZZ_CHECK(asked.size() <= 250 && asked.front() == '<' && asked.back() == '>');
    FUZZ_CHECK(asked.find('@') != std::string::npos);
    for (char c : asked) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7F);
  }
  const std::string id = "<QX.fuzz@example.org>";
  std::string out = "untouched";
  const ResendCheck check = PrepareResend(article, id, &out);
  if (check != ResendCheck::kReady) {
    FUZZ_CHECK(out == "untouched");
    return 0;
  }
  const std::string line = "Message-ID: " + id + "\r\n";
  // The new line at a line start (the same text may stand inside another line before it).
  size_t at = out.find(line);
  while (at != std::string::npos && at != 0 && out[at - 1] != '\n') at = out.find(line, at + 1);
  FUZZ_CHECK(at != std::string::npos);
  // Everything before the line is the article's own start.
  FUZZ_CHECK(article.substr(0, at) == std::string_view(out).substr(0, at));
  // What goes out ends with the "." line and holds no other before it.
  FUZZ_CHECK(out.size() >= 5 && out.compare(out.size() - 5, 5, "\r\n.\r\n") == 0);
  for (size_t dot = out.find("\n.\r\n"); dot != std::string::npos; dot = out.find("\n.\r\n", dot + 1)) {
    FUZZ_CHECK(dot + 4 == out.size());
  }
  // Resending again finds the new line and gives the same bytes.
  std::string again;
  FUZZ_CHECK(PrepareResend(out, id, &again) == ResendCheck::kReady);
  FUZZ_CHECK(again == out);
  (void)OutgoingHeaderValue(article, "Subject:");
  return 0;
}

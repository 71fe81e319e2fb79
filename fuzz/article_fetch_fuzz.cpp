// The article fetch against a server whose HEAD and BODY answers carry any header and body
// lines: whatever the lines hold (lone dots, bare CRs and LFs, NULs), the fetch stores the
// article, and the Currentarticle file splits back into exactly the header text and body text
// the fetch handed the reader's views, which are the lines the server meant, every CR a blank
// (a header line of one dot keeps a second dot, so that it is never the header block's end).
//
// Input: the header lines, an empty line, the body lines, as a message: the lines are separated
// by CR LF (the first CR LF CR LF ends the header lines), and the server dot-stuffs them as it
// sends them. Without an empty line it is all header lines.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ReplayStream.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/GroupFileStore.h"
#include "nntp/NewsConnection.h"
#include "reader/ArticleFetch.h"

namespace {

// The lines of `text`, which CR LF separates; none for an empty text.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  for (;;) {
    const size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 2);
  }
}

// The lines as a block on the wire: each dot-stuffed and ended by CR LF, then the "." line.
std::string Block(const std::vector<std::string_view>& lines) {
  std::string block;
  for (std::string_view line : lines) {
    if (line.starts_with('.')) block += '.';
    block.append(line);
    block += "\r\n";
  }
  return block + ".\r\n";
}

// The lines as the reader is meant to keep them: every CR a blank, each ended by blank LF.
std::string Stored(const std::vector<std::string_view>& lines) {
  std::string stored;
  for (std::string_view line : lines) {
    stored.append(line);
    stored += " \n";
  }
  std::replace(stored.begin(), stored.end(), '\r', ' ');
  return stored;
}

// Whether `stored` holds the lines of `meant` (both split at LF), a line ". " of `meant` stored
// as ".. ".
bool SameLines(std::string_view stored, std::string_view meant) {
  while (!stored.empty() && !meant.empty()) {
    const size_t s = stored.find('\n'), m = meant.find('\n');
    const std::string_view a = stored.substr(0, s), b = meant.substr(0, m);
    if (a != b && !(b == ". " && a == ".. ")) return false;
    if ((s == std::string_view::npos) != (m == std::string_view::npos)) return false;
    if (s == std::string_view::npos) return true;
    stored.remove_prefix(s + 1);
    meant.remove_prefix(m + 1);
  }
  return stored.empty() && meant.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t empty = input.find("\r\n\r\n");
  const auto headerLines = LinesOf(input.substr(0, empty));
  const auto bodyLines = LinesOf(empty == std::string_view::npos ? "" : input.substr(empty + 4));

  GroupFileStore store(ScratchDirectory("article_fetch"));
  WriteWholeFile(store.PathOf("QX00.ngf"), "260101 120000\nS\nA\nD\n<a@x>\n1\n\n");
  unlink(store.PathOf(kCurrentArticleName).c_str());
  const std::string server = "211 1 1 1 misc.test\r\n221 0 <a@x>\r\n" + Block(headerLines) +
                             "222 0 <a@x>\r\n" + Block(bodyLines);

  NewsConnection connection;
  ReplayServer(connection, server);
  PlainSession session(connection);
  SilentArticleReport report;
  ArticleText text;
  FUZZ_CHECK(ArticleFetch(session, store, report).Fetch("misc.test", "QX00.ngf", 0, &text) ==
             ArticleResult::kShown);

  const std::string file = ReadWholeFile(store.PathOf(kCurrentArticleName));
  std::string_view head, body;
  FUZZ_CHECK(SplitStoredArticle(file, &head, &body));
  FUZZ_CHECK(head == text.headerText);
  FUZZ_CHECK(body == text.bodyText);
  FUZZ_CHECK(SameLines(head, Stored(headerLines)));
  FUZZ_CHECK(body == " \n" + Stored(bodyLines) + "  \n");
  return 0;
}

#include "reader/StoredArticle.h"

#include <algorithm>

namespace {

// The header block's end line as it appears inside a stored file: after the LF of a line.
constexpr std::string_view kEndAfterLine = "\n. \n";

}  // namespace

void StoreHeaderLines(std::string* header) {
  std::replace(header->begin(), header->end(), '\r', ' ');
  const std::string_view dot = kStoredHeaderEnd;
  const bool first = header->starts_with(dot);
  if (!first && header->find(kEndAfterLine) == std::string::npos) return;
  // Built anew rather than in place, so that many such lines cost no more than one pass.
  std::string stored;
  stored.reserve(header->size() + 64);
  size_t at = 0;
  while (at < header->size()) {
    size_t lf = header->find('\n', at);
    size_t end = lf == std::string::npos ? header->size() : lf + 1;
    std::string_view line(header->data() + at, end - at);
    if (line == dot) stored += '.';
    stored.append(line);
    at = end;
  }
  header->swap(stored);
}

void StoreBodyLines(std::string* body) { std::replace(body->begin(), body->end(), '\r', ' '); }

bool SplitStoredArticle(std::string_view article, std::string_view* headerText,
                        std::string_view* bodyText) {
  size_t dot;
  if (article.starts_with(kStoredHeaderEnd)) {
    dot = 0;
  } else {
    size_t end = article.find(kEndAfterLine);
    if (end == std::string_view::npos) return false;
    dot = end + 1;
  }
  *headerText = article.substr(0, dot);
  *bodyText = article.substr(dot + 1);
  return true;
}

bool SplitStoredBodyLines(std::string_view article, std::string_view* headerText,
                          std::string_view* bodyLines) {
  if (!SplitStoredArticle(article, headerText, bodyLines)) return false;
  // The body text begins with the blank and LF after the end line's dot.
  bodyLines->remove_prefix(kStoredHeaderEnd.size() - 1);
  return true;
}

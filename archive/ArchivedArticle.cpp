#include "archive/ArchivedArticle.h"

#include <algorithm>

#include "reader/HeaderField.h"
#include "reader/StoredArticle.h"

namespace {

std::string FieldOf(std::string_view headers, std::string_view name) {
  std::string_view value = FindHeaderField(headers, name).line;
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
  return std::string(value);
}

}  // namespace

ArchivedArticle SplitArchivedArticle(std::string_view stored, bool sentForm) {
  std::string text(stored);
  if (sentForm) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    // The closing line of a posted article: its dot goes, as the reader stores a kept one.
    if (text.size() >= 4 && text.ends_with("\n. \n")) text[text.size() - 3] = ' ';
  }

  // The end of the headers: a kept article's "." line (reader/StoredArticle.h), else the empty
  // line of a sent one, else the closing line.
  ArchivedArticle article;
  std::string_view headers, body;
  if (SplitStoredBodyLines(text, &headers, &body)) {
    article.headerText.assign(headers);
    article.body.assign(body);
  } else {
    size_t end = std::string::npos, next = std::string::npos;
    for (std::string_view mark : {"\n \n", "\n  \n"}) {
      end = text.find(mark);
      if (end != std::string::npos) {
        next = end + mark.size();
        break;
      }
    }
    article.headerText = text.substr(0, end == std::string::npos ? text.size() : end + 1);
    if (next != std::string::npos) article.body = text.substr(next);
  }
  // A sent article is kept as it was posted, dot-stuffed: a body line's doubled leading dot is
  // one dot of the text.
  if (sentForm) {
    std::string unstuffed;
    unstuffed.reserve(article.body.size());
    for (size_t at = 0; at < article.body.size();) {
      size_t end = article.body.find('\n', at);
      end = end == std::string::npos ? article.body.size() : end + 1;
      if (article.body.compare(at, 2, "..") == 0) ++at;
      unstuffed.append(article.body, at, end - at);
      at = end;
    }
    article.body.swap(unstuffed);
  }
  article.date = FieldOf(article.headerText, "Date:");
  article.author = FieldOf(article.headerText, "From:");
  article.group = FieldOf(article.headerText, "Newsgroups:");
  article.subject = FieldOf(article.headerText, "Subject:");
  return article;
}

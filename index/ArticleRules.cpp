/*
 * Tries the subject against each filter line and then looks the author up in the kill text,
 * returning at the first rule that decides.
 */
#include "index/ArticleRules.h"

ArticleVerdict JudgeArticle(std::string_view subject, std::string_view email,
                            std::optional<std::string_view> killText,
                            std::optional<std::string_view> filterText) {
  if (filterText) {
    std::string_view rest = *filterText;
    // Only text before an LF is tried, so a last line without one has no effect.
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      // An empty line is in every subject; it is no expression.
      if (end > 0 && subject.find(rest.substr(0, end)) != std::string_view::npos) {
        return ArticleVerdict::kDrop;
      }
      rest = rest.substr(end + 1);
    }
  }
  if (killText && !email.empty()) {
    size_t match = killText->find(email);
    if (match != std::string_view::npos) {
      size_t lineEnd = killText->find('\n', match);
      // With the LF at offset 20 the character at 28 decides; a text of 28 bytes or fewer gives
      // kRead.
      if (lineEnd != std::string_view::npos && lineEnd + 8 < killText->size() &&
          (*killText)[lineEnd + 8] == '1') {
        return ArticleVerdict::kDrop;
      }
      return ArticleVerdict::kRead;
    }
  }
  return ArticleVerdict::kUnread;
}

// What the filter file and the kill file make of one fetched article.
#pragma once

#include <optional>
#include <string_view>

enum class ArticleVerdict {
  kUnread,  // indexed as unread
  kRead,    // the author is kill-filed "Mark As Read": indexed already read
  kDrop,    // filtered by subject, or the author is kill-filed "Don't Index"
};

// `filterText`: the Filterfile, one expression per LF-terminated line; an article whose subject
// contains one of them (case-sensitive) is dropped; an empty line is no expression. `killText`: the
// Killfile, or nothing when there is none; the first occurrence of a non-empty `email` in it
// decides by the kill type, the character 8 bytes after the first LF at or after the match: "1"
// drops, anything else (also a kill file that ends too early) marks read. The filter is asked
// first.
ArticleVerdict JudgeArticle(std::string_view subject, std::string_view email,
                            std::optional<std::string_view> killText,
                            std::optional<std::string_view> filterText);

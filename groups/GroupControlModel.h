// What the groups control window works on, without the window: the group lines of the full
// group list file, the search over them, and the subscribed list after Subscribe and
// Unsubscribe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Longest group line the Subscribed file's readers take (with the file name, under 255 bytes).
inline constexpr size_t kMaxGroupLineBytes = 255;

// Whether `line` (without LF) is a group line of the group list: a name without blanks or
// control bytes, one blank and one status character, at most kMaxGroupLineBytes.
bool IsGroupListLine(std::string_view line);

// The group lines of a group list file ("NewsGroups"): every line after the stamp line that is a
// group line. A line that is too long or malformed is skipped, and the list goes on after it;
// the trailer and a last line without LF are not group lines.
std::vector<std::string> GroupListLines(std::string_view file);

// Finds group lines by a piece of text, ignoring ASCII case (group names need not be lower
// case). The texts are lower-cased once, so that a search over a server's full list is one pass
// over one block of memory.
class GroupSearch {
 public:
  explicit GroupSearch(const std::vector<std::string>& texts);
  // The first text from `start` on that contains `query`; -1 when none does.
  int32_t Find(std::string_view query, size_t start) const;

 private:
  std::string lowered_;         // every text lower-cased, each followed by LF
  std::vector<size_t> starts_;  // where each text starts in lowered_
};

// ASCII letters lower-cased; every other byte as it is.
std::string LowerAscii(std::string_view text);

// The subscribed list after subscribing `chosen` (in list order): each group line not yet in
// `subscribed` goes to the top in turn, so the groups subscribed last come first.
std::vector<std::string> WithSubscribed(const std::vector<std::string>& subscribed,
                                        const std::vector<std::string>& chosen);

// `texts` without the rows `rows` (indices, in any order).
std::vector<std::string> WithoutRows(const std::vector<std::string>& texts,
                                     const std::vector<int32_t>& rows);

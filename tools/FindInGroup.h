// Find in group: the search of the main window's article list for a piece of text in the
// subjects of its rows (a thread list, one thread's article list, or an archive list).
#pragma once

#include <cstdint>
#include <string_view>

class BListItem;
class BListView;

// The longest text searched for; a longer one is cut.
inline constexpr size_t kFindPatternMax = 299;

// The subject a row shows, as the row holds it (cut as the list cut it); empty for a row that is
// not an article list's.
std::string_view RowSubject(const BListItem* item);

// The first row from `start` on whose subject contains `pattern` (case-sensitive), or -1; the
// search does not wrap around.
int32_t FindSubjectRow(const BListView& list, std::string_view pattern, int32_t start);

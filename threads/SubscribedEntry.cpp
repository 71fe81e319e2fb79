#include "threads/SubscribedEntry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Each entry is read as at most this many bytes, its two lines together.
constexpr size_t kEntryReadLimit = 255;
constexpr size_t kCountReadLimit = 25;

std::string_view NextLine(std::string_view text, size_t* pos) {
  size_t end = text.find('\n', *pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(*pos, end - *pos);
  *pos = std::min(text.size(), end + 1);
  return line;
}

bool PlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos && name.size() < kGroupFileNameCapacity;
}

}  // namespace

std::string_view GroupNameOf(std::string_view line) { return line.substr(0, line.find(' ')); }

bool FindSubscribedEntry(std::string_view text, std::string_view groupName, int position,
                         std::string* group, std::string* fileName) {
  size_t pos = 0;
  std::string countText(NextLine(text.substr(0, std::min(text.size(), kCountReadLimit)), &pos));
  if (pos == 0) return false;
  // The count line may be longer than what is read of it; the entries begin after it.
  pos = 0;
  NextLine(text, &pos);
  long count = std::strtol(countText.c_str(), nullptr, 10);
  for (long entry = 0; entry < count && pos < text.size(); ++entry) {
    std::string_view window = text.substr(pos, kEntryReadLimit);
    size_t inEntry = 0;
    std::string_view groupLine = NextLine(window, &inEntry);
    std::string_view nameLine = NextLine(window, &inEntry);
    // The next entry begins after this one's two whole lines, however long they were.
    NextLine(text, &pos);
    NextLine(text, &pos);
    std::string_view name = GroupNameOf(groupLine);
    bool matches = groupName.empty() ? entry == position : name == groupName;
    if (!matches) continue;
    if (!PlainFileName(nameLine)) return false;
    group->assign(name);
    fileName->assign(nameLine);
    return true;
  }
  return false;
}

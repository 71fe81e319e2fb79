#include "tools/FindInGroup.h"

#include "platform/interface/ListView.h"
#include "threads/ThreadItem.h"
#include "threads/ThreadMake.h"

std::string_view RowSubject(const BListItem* item) {
  // A thread's article row leads with its depth marker; the subject is what the user searches.
  if (auto* article = dynamic_cast<const ThreadMake*>(item)) return article->Subject();
  if (auto* thread = dynamic_cast<const ThreadItem*>(item)) return thread->Text();
  return {};
}

int32_t FindSubjectRow(const BListView& list, std::string_view pattern, int32_t start) {
  if (start < 0) start = 0;
  for (int32_t row = start; row < list.CountItems(); ++row) {
    if (RowSubject(list.ItemAt(row)).find(pattern) != std::string_view::npos) return row;
  }
  return -1;
}

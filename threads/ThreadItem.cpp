#include "threads/ThreadItem.h"

#include <cstring>

#include "platform/interface/View.h"
#include "threads/ThreadRowDrawing.h"

namespace {

constexpr rgb_color kRootSubject{0, 0, 240, 255};
constexpr rgb_color kSubject{0, 90, 160, 255};
constexpr rgb_color kCount{0, 0, 180, 255};
constexpr rgb_color kAuthor{0, 0, 180, 255};
constexpr float kCountLeft = 272;
constexpr float kAuthorLeft = 310;

std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

ThreadItem::ThreadItem(const char* subject, const char* count, const char* author,
                       const char* index, bool root, OrvikWin* owner)
    : ThreadItem(View(subject), View(count), View(author), View(index), root, owner) {}

ThreadItem::ThreadItem(std::string_view subject, std::string_view count, std::string_view author,
                       std::string_view index, bool root, OrvikWin* owner)
    : root_(root), owner_(owner) {
  const size_t total = subject.size() + count.size() + author.size() + index.size() + 4;
  block_ = std::make_unique<char[]>(total);
  char* next = block_.get();
  auto place = [&next](std::string_view text) {
    char* start = next;
    std::memcpy(start, text.data(), text.size());
    start[text.size()] = '\0';
    next += text.size() + 1;
    return start;
  };
  subject_ = place(subject);
  count_ = place(count);
  author_ = place(author);
  index_ = place(index);
}

ThreadItem::~ThreadItem() = default;

void ThreadItem::DrawItem(BView* owner, BRect frame, bool complete) {
  using namespace thread_rows;
  const bool selected = IsSelected();
  if (selected || complete) {
    owner->SetHighColor(selected ? kSelectedBackground : kBackground);
    owner->FillRect(frame);
  }
  const float baseline = frame.bottom - kBaselineAboveBottom;
  owner->SetHighColor(selected ? kSelectedText : root_ ? kRootSubject : kSubject);
  owner->MovePenTo(frame.left + kTextLeft, baseline);
  owner->DrawString(subject_);
  owner->SetHighColor(selected ? kSelectedText : kCount);
  owner->MovePenTo(frame.left + kCountLeft, baseline);
  owner->DrawString(count_);
  owner->SetHighColor(selected ? kSelectedText : kAuthor);
  owner->MovePenTo(frame.left + kAuthorLeft, baseline);
  owner->DrawString(author_);
  if (selected) {
    ReportSelectedRow(owner_, index_);
  } else {
    owner->SetHighColor(kIndexText);
    owner->DrawString(index_);
  }
}

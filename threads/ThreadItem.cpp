#include "threads/ThreadItem.h"

#include "platform/interface/View.h"
#include "threads/ThreadRowDrawing.h"

namespace {

constexpr rgb_color kRootSubject{0, 0, 240, 255};
constexpr rgb_color kSubject{0, 90, 160, 255};
constexpr rgb_color kCount{0, 0, 180, 255};
constexpr rgb_color kAuthor{0, 0, 180, 255};
constexpr float kCountLeft = 272;
constexpr float kAuthorLeft = 310;

std::string_view View(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace

ThreadItem::ThreadItem(const char* subject, const char* count, const char* author,
                       const char* index, bool root, OrvikWin* owner)
    : ThreadItem(View(subject), View(count), View(author), View(index), root, owner) {}

ThreadItem::ThreadItem(std::string_view subject, std::string_view count, std::string_view author,
                       std::string_view index, bool root, OrvikWin* owner)
    : root_(root), owner_(owner) {
  char* copies[4];
  block_ = thread_rows::CopyTexts({subject, count, author, index}, copies);
  subject_ = copies[0];
  count_ = copies[1];
  author_ = copies[2];
  index_ = copies[3];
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

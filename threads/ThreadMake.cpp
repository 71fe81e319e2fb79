/*
 * Draws one row of an article list as a single running line. The constructor copies the five texts
 * into one block that the row owns, and the pointers drawn from later lead into that block, so a
 * caller may reuse its strings for the next row. Selection changes the colours and sends the index
 * to the owner instead of drawing it.
 */
#include "threads/ThreadMake.h"

#include "platform/interface/View.h"
#include "threads/ThreadRowDrawing.h"

namespace {

constexpr rgb_color kMarker{220, 200, 40, 255};
constexpr rgb_color kSubject{0, 0, 255, 255};
constexpr rgb_color kAuthor{255, 50, 90, 255};
constexpr rgb_color kDate{205, 0, 40, 255};

// A null text becomes an empty one, as a string_view must not be built from a null pointer.
std::string_view View(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace

ThreadMake::ThreadMake(const char* marker, const char* subject, const char* author,
                       const char* date, const char* index, MainView* owner)
    : ThreadMake(View(marker), View(subject), View(author), View(date), View(index), owner) {}

ThreadMake::ThreadMake(std::string_view marker, std::string_view subject, std::string_view author,
                       std::string_view date, std::string_view index, MainView* owner)
    : owner_(owner) {
  char* copies[5];
  block_ = thread_rows::CopyTexts({marker, subject, author, date, index}, copies);
  marker_ = copies[0];
  subject_ = copies[1];
  author_ = copies[2];
  date_ = copies[3];
  index_ = copies[4];
}

ThreadMake::~ThreadMake() = default;

void ThreadMake::DrawItem(BView* owner, BRect frame, bool complete) {
  using namespace thread_rows;
  const bool selected = IsSelected();
  // An unselected row in a partial redraw is drawn over what is already there.
  if (selected || complete) {
    owner->SetHighColor(selected ? kSelectedBackground : kBackground);
    owner->FillRect(frame);
  }
  // One string after another; the blanks inside the subject and date texts separate them.
  owner->MovePenTo(frame.left + kTextLeft, frame.bottom - kBaselineAboveBottom);
  // The marker keeps its colour on a selected row, unlike the texts after it.
  owner->SetHighColor(kMarker);
  owner->DrawString(marker_);
  owner->SetHighColor(selected ? kSelectedText : kSubject);
  owner->DrawString(subject_);
  owner->SetHighColor(selected ? kSelectedText : kAuthor);
  owner->DrawString(author_);
  owner->SetHighColor(selected ? kSelectedText : kDate);
  owner->DrawString(date_);
  if (selected) {
    ReportSelectedRow(owner_, index_);
  } else {
    owner->SetHighColor(kIndexText);
    owner->DrawString(index_);
  }
}

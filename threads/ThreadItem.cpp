/*
 * Draws one thread of the list as a row of columns. Both kinds of row end in the same block of
 * five strings: one copies its texts when it is built, the other makes them in Shown() from a
 * stretch of the group file. Drawing and the text accessors go through Shown(), so they need not
 * know which kind they have. Once made, the block is not made again, so a row keeps its first
 * texts.
 */
#include "threads/ThreadItem.h"

#include "index/GroupFileReader.h"
#include "platform/interface/View.h"
#include "reader/MimeText.h"
#include "threads/ThreadBuilder.h"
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
                       const char* index, bool root, MainView* owner)
    : ThreadItem(View(subject), View(count), View(author), View(index), root, owner) {}

// The subject goes in twice, as the cut and as the whole text, since a row built from ready
// strings is given no longer version.
ThreadItem::ThreadItem(std::string_view subject, std::string_view count, std::string_view author,
                       std::string_view index, bool root, MainView* owner)
    : shown_(Copy(subject, subject, count, author, index)), root_(root), owner_(owner) {}

// Leaves shown_ null, which is what makes Shown() turn to the file.
ThreadItem::ThreadItem(std::shared_ptr<const GroupFileReader> file, uint32_t at,
                       uint32_t subjectLength, uint32_t authorLength, uint32_t record, int count,
                       bool root, MainView* owner)
    : file_(std::move(file)),
      at_(at),
      subjectLength_(subjectLength),
      authorLength_(authorLength),
      record_(record),
      count_(count),
      root_(root),
      owner_(owner) {}

ThreadItem::~ThreadItem() = default;

std::unique_ptr<ThreadItem::Strings> ThreadItem::Copy(std::string_view subject,
                                                      std::string_view whole,
                                                      std::string_view count,
                                                      std::string_view author,
                                                      std::string_view index) {
  auto strings = std::make_unique<Strings>();
  char* copies[5];
  // The order of this list decides which pointer is which: copies[1] is the whole subject,
  // copies[2] the count. Change both together.
  strings->block = thread_rows::CopyTexts({subject, whole, count, author, index}, copies);
  strings->subject = copies[0];
  strings->whole = copies[1];
  strings->count = copies[2];
  strings->author = copies[3];
  strings->index = copies[4];
  return strings;
}

const ThreadItem::Strings& ThreadItem::Shown() const {
  if (shown_) return *shown_;
  if (!file_) {
    shown_ = Copy({}, {}, {}, {}, {});
    return *shown_;
  }
  // The subject line, its LF and the author line; a file that has lost them gives what is left.
  std::string lines;
  // A subject of 10 bytes and an author of 5 ask for 16 bytes, the LF included. The cast keeps the
  // sum out of 32-bit arithmetic where size_t is wider.
  file_->ReadArea(at_, size_t{subjectLength_} + 1 + authorLength_, &lines);
  const std::string_view raw(lines);
  // substr shortens a length that runs past the end but throws when the start does, hence the size
  // test: after a 10-byte subject the author starts at 11, which needs at least 11 bytes read.
  const ThreadRowText text = RowText(ThreadRow{
      record_, count_, root_, raw.substr(0, subjectLength_),
      raw.size() > subjectLength_ ? raw.substr(subjectLength_ + 1, authorLength_) : ""});
  std::string decoded;
  const std::string_view whole = HeaderTextForDisplay(raw.substr(0, subjectLength_), &decoded);
  shown_ = Copy(text.subject, whole, text.count, text.author, text.index);
  return *shown_;
}

void ThreadItem::DrawItem(BView* owner, BRect frame, bool complete) {
  using namespace thread_rows;
  const Strings& shown = Shown();
  const bool selected = IsSelected();
  if (selected || complete) {
    owner->SetHighColor(selected ? kSelectedBackground : kBackground);
    owner->FillRect(frame);
  }
  const float baseline = frame.bottom - kBaselineAboveBottom;
  // A wider list gives its gain to the subject column; a subject still cut shows whole as the
  // row's tooltip.
  const float gain = SubjectColumnGain(owner);
  const std::string subject =
      SubjectForGain(shown.subject, shown.whole, gain, owner->StringWidth("M"));
  if (subject != shown.whole) owner->DrawToolTip(shown.whole);
  owner->SetHighColor(selected ? kSelectedText : root_ ? kRootSubject : kSubject);
  owner->MovePenTo(frame.left + kTextLeft, baseline);
  owner->DrawString(subject.c_str());
  owner->SetHighColor(selected ? kSelectedText : kCount);
  // Count and author move by the same gain, so their columns stay 38 apart.
  owner->MovePenTo(frame.left + kCountLeft + gain, baseline);
  owner->DrawString(shown.count);
  owner->SetHighColor(selected ? kSelectedText : kAuthor);
  owner->MovePenTo(frame.left + kAuthorLeft + gain, baseline);
  owner->DrawString(shown.author);
  if (selected) {
    ReportSelectedRow(owner_, shown.index);
  } else {
    owner->SetHighColor(kIndexText);
    // Without a pen move, the index follows on where the author's text ended.
    owner->DrawString(shown.index);
  }
}

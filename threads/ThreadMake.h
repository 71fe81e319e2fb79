// A row of the thread list that stands for one article of a thread: a depth marker, the subject,
// the author and the date, written one after another. Like ThreadItem it keeps its record's index
// and hands it to the main window (SelectedRow) when it is drawn selected.
#pragma once

#include <memory>
#include <string_view>

#include "platform/interface/ListItem.h"

class MainView;

class ThreadMake : public BListItem {
 public:
  ThreadMake(const char* marker, const char* subject, const char* author, const char* date,
             const char* index, MainView* owner);
  ThreadMake(std::string_view marker, std::string_view subject, std::string_view author,
             std::string_view date, std::string_view index, MainView* owner);
  ~ThreadMake() override;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;

  // The depth marker, the text searched by the find-in-group tool.
  const char* Text() const { return marker_; }
  const char* Subject() const { return subject_; }
  const char* Author() const { return author_; }
  const char* Date() const { return date_; }
  const char* Index() const { return index_; }

 private:
  // The five strings, each NUL-terminated, one after another in one block (a thread of ten
  // thousand articles makes ten thousand rows).
  std::unique_ptr<char[]> block_;
  char* marker_;
  char* subject_;
  char* author_;
  char* date_;
  char* index_;
  MainView* owner_;
};

// A row of the thread list that stands for one thread: its subject, its number of articles and
// its author in columns, the subject in a stronger blue when the row's record starts the thread.
// The row keeps the index of its record; when it is drawn selected it hands that index to the
// main window (SelectedRow), through which the article list of the thread is built.
#pragma once

#include <memory>
#include <string_view>

#include "platform/interface/ListItem.h"

class OrvikWin;

class ThreadItem : public BListItem {
 public:
  ThreadItem(const char* subject, const char* count, const char* author, const char* index,
             bool root, OrvikWin* owner);
  ThreadItem(std::string_view subject, std::string_view count, std::string_view author,
             std::string_view index, bool root, OrvikWin* owner);
  ~ThreadItem() override;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;

  // The subject, the text searched by the find-in-group tool.
  const char* Text() const { return subject_; }
  const char* Count() const { return count_; }
  const char* Author() const { return author_; }
  const char* Index() const { return index_; }
  bool IsRoot() const { return root_; }

 private:
  // The four strings, each NUL-terminated, one after another in one block.
  std::unique_ptr<char[]> block_;
  char* subject_;
  char* count_;
  char* author_;
  char* index_;
  bool root_;
  OrvikWin* owner_;
};

// A row of the thread list that stands for one thread: its subject, its number of articles and
// its author in columns, the subject in a stronger blue when the row's record starts the thread.
// The row keeps the index of its record; when it is drawn selected it hands that index to the
// main window (SelectedRow), through which the article list of the thread is built.
//
// A row of the main window's list keeps only its record, count and root flag and where its
// subject and author lie in the group file, which the list's rows hold open together; it reads
// them and makes the strings it shows (encoded words decoded, the subject cut) when it is first
// drawn or asked for them, so that a list of a million rows reads and makes the strings of the
// rows on the screen only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/interface/ListItem.h"

class GroupFileReader;
class MainView;

class ThreadItem : public BListItem {
 public:
  ThreadItem(const char* subject, const char* count, const char* author, const char* index,
             bool root, MainView* owner);
  ThreadItem(std::string_view subject, std::string_view count, std::string_view author,
             std::string_view index, bool root, MainView* owner);
  // A row whose subject line is `subjectLength` bytes from `at` on in the record area of the
  // group file `file`, and whose author line (the next) is `authorLength` bytes.
  ThreadItem(std::shared_ptr<const GroupFileReader> file, uint32_t at, uint32_t subjectLength,
             uint32_t authorLength, uint32_t record, int count, bool root, MainView* owner);
  ~ThreadItem() override;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;

  // The subject, the text searched by the find-in-group tool.
  const char* Text() const { return Shown().subject; }
  const char* Count() const { return Shown().count; }
  const char* Author() const { return Shown().author; }
  const char* Index() const { return Shown().index; }
  bool IsRoot() const { return root_; }

 private:
  // The five strings, each NUL-terminated, one after another in one block: the subject as the
  // first width shows it and the whole subject, for a wider list and the row's tooltip.
  struct Strings {
    std::unique_ptr<char[]> block;
    char* subject;
    char* whole;
    char* count;
    char* author;
    char* index;
  };
  const Strings& Shown() const;
  static std::unique_ptr<Strings> Copy(std::string_view subject, std::string_view whole,
                                       std::string_view count, std::string_view author,
                                       std::string_view index);

  // Made on first use when the row was given the group file (the item is used under its
  // window's lock); a list of a million rows holds a pointer per row until its rows are drawn.
  mutable std::unique_ptr<Strings> shown_;
  std::shared_ptr<const GroupFileReader> file_;
  uint32_t at_ = 0;
  uint32_t subjectLength_ = 0;
  uint32_t authorLength_ = 0;
  uint32_t record_ = 0;
  int count_ = 0;
  bool root_;
  MainView* owner_;
};

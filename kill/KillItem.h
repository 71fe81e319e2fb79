// A row of the kill control window's "Kill Filed" list: the offender, the days the record has
// left and its kill type, drawn one after another in red.
#pragma once

#include <memory>
#include <string_view>

#include "platform/interface/ListItem.h"

class KillItem : public BListItem {
 public:
  // Copies the three texts into one block of its own.
  KillItem(std::string_view offender, std::string_view days, std::string_view type);
  KillItem(const KillItem&) = delete;
  KillItem& operator=(const KillItem&) = delete;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;

  // The offender, the text a removal looks for in the Killfile.
  const char* Text() const { return offender_; }
  const char* Days() const { return days_; }
  const char* Type() const { return type_; }

 private:
  std::unique_ptr<char[]> block_;
  const char* offender_;
  const char* days_;
  const char* type_;
};

// The open-file panel. Show returns at once; when the user has chosen, the panel's target gets
// B_REFS_RECEIVED (or the panel's own message) with the chosen entries in "refs", or B_CANCEL.
#pragma once

#include <memory>
#include <string>

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

enum file_panel_mode { B_OPEN_PANEL, B_SAVE_PANEL };

// Node flavours a panel offers.
constexpr uint32_t B_PANEL_FILE_NODE = 0x01;
constexpr uint32_t B_PANEL_DIRECTORY_NODE = 0x04;

class BFilePanel {
 public:
  BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
             const entry_ref* directory = nullptr, uint32_t nodeFlavors = 0,
             bool allowMultipleSelection = true, BMessage* message = nullptr);
  ~BFilePanel();

  void Show();
  void Hide() {}
  void SetTarget(BMessenger target) { target_ = target; }
  void SetMessage(BMessage* message) { message_.reset(message); }
  void SetPanelDirectory(const char* directory) { directory_ = directory ? directory : ""; }
  void SetTitle(const char* title) { title_ = title ? title : ""; }

 private:
  file_panel_mode mode_;
  BMessenger target_;
  std::string directory_;
  uint32_t nodeFlavors_;
  bool allowMultiple_;
  std::unique_ptr<BMessage> message_;
  std::string title_;
};

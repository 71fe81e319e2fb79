/*
 * Packs the panel's settings into a request for the display and turns the answer into a message to
 * the target. Show doesn't wait for the user: the answer arrives through onAnswer, which works on
 * copies and never on the panel itself.
 */
#include "platform/interface/FilePanel.h"

#include "platform/app/AppDefs.h"
#include "platform/display/Backend.h"

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32_t nodeFlavors, bool allowMultipleSelection, BMessage* message)
    : mode_(mode),
      directory_(directory ? directory->path : ""),
      nodeFlavors_(nodeFlavors),
      allowMultiple_(allowMultipleSelection),
      message_(message) {
  if (target != nullptr) target_ = *target;
}

BFilePanel::~BFilePanel() = default;

void BFilePanel::Show() {
  auto request = std::make_shared<display::FilePanelRequest>();
  request->title = title_.empty() ? (mode_ == B_SAVE_PANEL ? "Save" : "Open") : title_;
  request->directory = directory_;
  request->allowMultiple = allowMultiple_;
  // True only on an exact match: 0x04 gives directories, but files and directories together, 0x05,
  // do not.
  request->directories = nodeFlavors_ == B_PANEL_DIRECTORY_NODE;
  // The answer may come after the panel object is gone: it carries its own copies.
  BMessenger target = target_;
  BMessage chosen = message_ ? *message_ : BMessage(B_REFS_RECEIVED);
  request->onAnswer = [target, chosen](display::FilePanelRequest::Paths paths) mutable {
    // No answer and an empty choice both count as a cancel.
    if (!paths || paths->empty()) {
      target.SendMessage(B_CANCEL);
      return;
    }
    for (const std::string& path : *paths) {
      entry_ref ref(path);
      chosen.AddRef("refs", &ref);
    }
    target.SendMessage(&chosen);
  };
  if (display::Backend* backend = display::CurrentBackend()) {
    backend->ShowFilePanel(request);
  } else {
    // With no display there is nobody to ask, so the request is answered as cancelled.
    request->Answer(std::nullopt);
  }
}

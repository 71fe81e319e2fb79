// An alert on screen: its icon, its text (with the runs' fonts and colours), and its buttons left
// to right, the last one the default. Escape, or closing the dialog, chooses the alert's escape
// button. The dialog blocks the program's other windows, not its threads.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/display/Backend.h"

class QPushButton;

namespace display {

class QtAlertDialog : public QDialog {
 public:
  // `onAnswer` is called once, with the chosen button's index.
  QtAlertDialog(const AlertRequest& request, std::function<void(int32_t)> onAnswer);

  // Closes the dialog without an answer (the alert was answered elsewhere).
  void Dismiss();
  // The text as HTML, built from the alert's runs.
  static QString TextAsHtml(const AlertRequest& request);

  void reject() override;

 private:
  void Choose(int32_t button);

  std::function<void(int32_t)> onAnswer_;
  int32_t escapeButton_;
  bool answered_ = false;
};

}  // namespace display

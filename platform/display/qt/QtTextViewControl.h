// A text view: a multi-line text with runs of font and colour, editable or read-only. Typing
// hands the program the whole text; the program's own changes replace the widget's text.
#pragma once

#include <string>
#include <vector>

#include "platform/display/qt/EchoFilter.h"
#include "platform/display/qt/QtControl.h"

class QTextEdit;

namespace display {

class QtTextViewControl : public QtControl {
 public:
  QtTextViewControl(QtControlHost& host, const ControlState& state, QWidget* parent);

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;
  BRect FrameFor(const ControlState& state, const ControlState* parent) const override;

 private:
  QtTextViewControl(QtControlHost& host, const ControlState& state, QTextEdit* edit);
  void Fill(const ControlState& state);
  void Edited();

  QTextEdit* edit_;
  EchoFilter<std::string> echo_;
  std::vector<TextRun> runs_;
  std::string shown_;  // the text the widget holds, as last filled or sent
};

}  // namespace display

// One program window as a top-level Qt widget. It takes the window's pictures in order on the GUI
// thread, keeps one control widget per control id between pictures, and hands the user's input
// to the program's window without waiting for it.
#pragma once

#include <QHash>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/display/DisplayState.h"
#include "platform/display/qt/QtControl.h"
#include "platform/display/qt/QtControlHost.h"

namespace display {

class QtWindow : public QWidget, public QtControlHost {
 public:
  explicit QtWindow(uint64_t windowId);
  ~QtWindow() override;

  uint64_t WindowId() const { return windowId_; }
  // Shows a new picture of the window.
  void Apply(std::shared_ptr<const WindowState> picture);
  const std::shared_ptr<const WindowState>& Picture() const { return picture_; }
  // Asks every list for the rows it shows and has not got drawn; true when one asked.
  bool RequestShownRows();
  // The widget of the control with that id, or null.
  QWidget* ControlWidget(uint64_t controlId) const;

  // Types the key into the window as the keyboard does: the window comes to the front, Qt's
  // shortcuts get the key first, then the widget with the focus (see QtDisplay::PressKey).
  void PressKey(char key, bool command);

  void Send(InputEvent event) override;
  bool Applying() const override { return applying_; }

 protected:
  // The close box asks the program; the window closes when the program has ended it.
  void closeEvent(QCloseEvent* event) override;
  // The user's resizing goes to the program, which lays out the window's views again.
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Plain keys that no widget of the window took go to the program's focused view.
  void keyPressEvent(QKeyEvent* event) override;
  // Notes why a widget of this window is getting the focus, before Qt says that it moved.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyWindow(const WindowState& picture);
  void ApplyControl(const std::shared_ptr<const ControlState>& state, const ControlState* parent,
                    QWidget* container, uint64_t parentId);
  void RemoveControl(uint64_t controlId);
  void ApplyFocus(uint64_t focusId);
  void FocusMoved(QWidget* now);

  uint64_t windowId_;
  std::shared_ptr<const WindowState> picture_;
  std::map<uint64_t, std::unique_ptr<QtControl>> controls_;
  QHash<const QWidget*, uint64_t> owners_;  // control and focus widgets -> control id
  uint64_t rootId_ = 0;
  uint64_t appliedFocus_ = 0;
  uint64_t sentFocus_ = 0;
  // Why the focus last came to a widget of this window.
  Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
  bool applying_ = false;
  bool placed_ = false;
  uint64_t placement_ = 0;  // the picture's placement applied last
  bool styled_ = false;
  Qt::WindowFlags styledFlags_;
  QRect placedFrame_;
  BPoint pictureOrigin_;  // where the last picture put the window
};

}  // namespace display

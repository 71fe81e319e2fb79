// One control of a window's picture shown as a Qt widget. The window keeps one QtControl per
// control id and hands it every new picture of that control; the control updates its widget in
// place and turns the user's input on it into input events.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/DisplayState.h"
#include "platform/display/qt/QtControlHost.h"

namespace display {

class QtControl {
 public:
  QtControl(QtControlHost& host, const ControlState& state, QWidget* widget);
  virtual ~QtControl();  // deletes the widget, unless Qt has deleted it with its parent
  QtControl(const QtControl&) = delete;
  QtControl& operator=(const QtControl&) = delete;

  // Makes the widget for a control of that kind, as a child of `parent`.
  static std::unique_ptr<QtControl> Create(QtControlHost& host, const ControlState& state,
                                           QWidget* parent);

  uint64_t Id() const { return id_; }
  QWidget* Widget() const { return widget_; }
  // Where the widgets of child controls go.
  virtual QWidget* Container() const { return widget_; }
  // The widget that takes the keyboard focus for this control.
  virtual QWidget* FocusWidget() const { return widget_; }
  // Whether the widget can show `state`; when not, the window makes a new one.
  virtual bool Fits(const ControlState& state) const { return state.kind == kind_; }
  // Lists ask the program for the rows they show and have not got drawn; true when asked.
  virtual bool RequestShownRows() { return false; }

  // Puts a new picture of the control into its widget. `parent` is the parent control's picture
  // (null for a window's top view).
  void Apply(const std::shared_ptr<const ControlState>& state, const ControlState* parent);
  // The picture applied last (during Update: the one being applied); null before the first.
  const std::shared_ptr<const ControlState>& Applied() const { return applied_; }
  // The ids of the child controls last applied, and the parent's id.
  std::vector<uint64_t>& ChildIds() { return childIds_; }
  uint64_t ParentId() const { return parentId_; }
  void SetParentId(uint64_t parentId) { parentId_ = parentId; }

 protected:
  // The kind's own part of Apply; geometry, visibility and the enabled state are done.
  virtual void Update(const ControlState& state, const ControlState* parent) = 0;
  // The frame the widget takes in its parent; most kinds take the control's frame.
  virtual BRect FrameFor(const ControlState& state, const ControlState* parent) const;
  // Whether the widget stays hidden although the control is shown.
  virtual bool HiddenByLayout(const ControlState&, const ControlState*) const { return false; }
  void Send(InputEvent event);
  bool Applying() const { return host_.Applying(); }
  QtControlHost& Host() const { return host_; }

 private:
  QtControlHost& host_;
  uint64_t id_;
  ControlKind kind_;
  QPointer<QWidget> widget_;
  std::shared_ptr<const ControlState> applied_;
  std::vector<uint64_t> childIds_;
  uint64_t parentId_ = 0;
  BRect lastFrame_;
  bool placed_ = false;
};

}  // namespace display

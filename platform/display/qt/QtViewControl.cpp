/*
 * Shows a view by painting its colour, its recorded drawing and, for a scroll view, a border.
 * Update hands the applied picture to the widget, which holds it by shared pointer until the next
 * one replaces it. Painting is left to Qt: SetPicture merely requests it, and paintEvent works
 * from the picture held at that time.
 */
#include "platform/display/qt/QtViewControl.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/display/qt/PictureToQt.h"

namespace display {

// Paints the view's colour and replays its drawing; repaints only when they change.
class QtDrawingWidget : public QWidget {
 public:
  explicit QtDrawingWidget(QWidget* parent) : QWidget(parent) {}

  void SetPicture(std::shared_ptr<const ControlState> state) {
    // The sizes are compared here, before the loop indexes both drawings by the same i. The first
    // picture has nothing to compare with and counts as changed.
    bool same = state_ && state_->viewColor == state->viewColor &&
                state_->border == state->border && state_->drawing.size() == state->drawing.size() &&
                state_->highColor == state->highColor && state_->font == state->font;
    if (same) {
      for (size_t i = 0; i < state->drawing.size() && same; ++i) {
        const DrawCommand& a = state_->drawing[i];
        const DrawCommand& b = state->drawing[i];
        same = a.op == b.op && a.text == b.text && a.point == b.point && a.point2 == b.point2 &&
               a.rect == b.rect && a.color == b.color && a.font == b.font;
      }
    }
    // The new picture is kept even when it looks the same, which releases this widget's hold on
    // the old one.
    state_ = std::move(state);
    if (!same) update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!state_) return;
    QPainter painter(this);
    painter.fillRect(event->rect(), ToQColor(state_->viewColor));
    ReplayDrawing(painter, state_->drawing, QPointF(0, 0), state_->highColor, state_->font);
    if (state_->kind == ControlKind::kScrollView && state_->border != kNoBorder) {
      // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a widget
      // 100 wide needs 99 to keep its right edge visible. The border comes after the drawing and
      // lies on top of it.
      QRect edge = rect().adjusted(0, 0, -1, -1);
      painter.setPen(QColor(152, 152, 152));
      painter.drawRect(edge);
      if (state_->border == kFancyBorder) {
        painter.setPen(QColor(96, 96, 96));
        painter.drawRect(edge.adjusted(1, 1, -1, -1));
      }
    }
  }

 private:
  std::shared_ptr<const ControlState> state_;
};

QtViewControl::QtViewControl(QtControlHost& host, const ControlState& state, QWidget* parent)
    : QtViewControl(host, state, new QtDrawingWidget(parent)) {}

QtViewControl::QtViewControl(QtControlHost& host, const ControlState& state,
                             QtDrawingWidget* drawing)
    : QtControl(host, state, drawing), drawing_(drawing) {}

// The widget shares the window's picture of the view; a copy would cost the whole subtree.
void QtViewControl::Update(const ControlState&, const ControlState*) {
  drawing_->SetPicture(Applied());
}

}  // namespace display

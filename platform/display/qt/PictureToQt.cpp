/*
 * Turns the plain values of a picture into Qt ones, and replays recorded drawing by feeding each
 * command through those same conversions. The last two functions settle together how a scrolled
 * list or text view replaces its separate scroll bars: one widens the view's frame over the bars,
 * the other tells which bars are thereby covered. The font cache is the only state kept between
 * calls; it has no lock and relies on the GUI thread being the sole caller.
 */
#include "platform/display/qt/PictureToQt.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace display {

QColor ToQColor(const rgb_color& color) {
  return QColor(color.red, color.green, color.blue, color.alpha);
}

QFont ToQFont(const FontSpec& font) {
  // A handful of families and sizes recur in every picture; build each QFont once.
  static std::map<std::tuple<int, int>, QFont> cache;
  // Rounding comes before the cache key is made, so sizes 11.6 and 12.2 share one 12 pixel font.
  // The lower bound matters because Qt needs a pixel size above zero.
  int pixels = std::clamp(static_cast<int>(std::lround(font.size)), 1, 400);
  auto key = std::make_tuple(static_cast<int>(font.family), pixels);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QFont qfont = font.family == FontFamily::kFixed
                    ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                    : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (font.family != FontFamily::kFixed) qfont.setStyleHint(QFont::SansSerif);
  qfont.setBold(font.family == FontFamily::kBold);
  qfont.setPixelSize(pixels);
  cache.emplace(key, qfont);
  return qfont;
}

QRect ToQRect(const BRect& rect) {
  int left = static_cast<int>(std::floor(rect.left));
  int top = static_cast<int>(std::floor(rect.top));
  // Both edges belong to the rectangle, hence the added 1: left 10 and right 19 give a width of
  // 10. A right edge one less than the left gives 0, and anything further inverted is held at 0
  // too.
  int width = std::max(0, static_cast<int>(std::lround(rect.right - rect.left)) + 1);
  int height = std::max(0, static_cast<int>(std::lround(rect.bottom - rect.top)) + 1);
  return QRect(left, top, width, height);
}

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ReplayDrawing(QPainter& painter, const DrawList& drawing, QPointF origin, rgb_color high,
                   const FontSpec& font) {
  painter.save();
  painter.translate(origin);
  painter.setFont(ToQFont(font));
  // The current high colour is kept here rather than in the painter, because strings and lines
  // need it as a pen but fills take it directly.
  QColor highColor = ToQColor(high);
  for (const DrawCommand& command : drawing) {
    switch (command.op) {
      case DrawCommand::Op::kSetHighColor:
        highColor = ToQColor(command.color);
        break;
      case DrawCommand::Op::kSetLowColor:
        break;  // the low colour matters only to what the program fills with it itself
      case DrawCommand::Op::kSetFont:
        painter.setFont(ToQFont(command.font));
        break;
      case DrawCommand::Op::kDrawString:
        painter.setPen(highColor);
        painter.drawText(QPointF(command.point.x, command.point.y), ToQString(command.text));
        break;
      case DrawCommand::Op::kFillRect:
        painter.fillRect(ToQRect(command.rect), highColor);
        break;
      case DrawCommand::Op::kStrokeRect: {
        painter.setPen(highColor);
        painter.setBrush(Qt::NoBrush);
        QRect rect = ToQRect(command.rect);
        // Qt's one pixel outline reaches one pixel beyond the rectangle's width and height.
        // Shrinking by 1 keeps a stroked rectangle on the same pixels as a filled one.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        break;
      }
      case DrawCommand::Op::kStrokeLine:
        painter.setPen(highColor);
        painter.drawLine(QPointF(command.point.x, command.point.y),
                         QPointF(command.point2.x, command.point2.y));
        break;
      case DrawCommand::Op::kToolTip:
        break;  // the list's model gives it (QtListModel)
    }
  }
  // Undoes the origin shift, font, pen and brush, so the caller's painter is left as it was.
  painter.restore();
}

BRect ScrolledFrame(const ControlState& control, const ControlState* parent, bool* vertical,
                    bool* horizontal) {
  *vertical = false;
  *horizontal = false;
  BRect frame = control.frame;
  // Only the scroll view's own target is widened; other children keep their frame and report no
  // bars.
  if (parent == nullptr || parent->kind != ControlKind::kScrollView ||
      parent->targetId != control.id) {
    return frame;
  }
  for (const auto& sibling : parent->children) {
    if (sibling->kind != ControlKind::kScrollBar || sibling->targetId != control.id) continue;
    (sibling->vertical ? *vertical : *horizontal) = true;
    // The union takes in each bar: a list spanning 0 to 99 with a vertical bar from 100 to 114
    // ends up spanning 0 to 114.
    frame.left = std::min(frame.left, sibling->frame.left);
    frame.top = std::min(frame.top, sibling->frame.top);
    frame.right = std::max(frame.right, sibling->frame.right);
    frame.bottom = std::max(frame.bottom, sibling->frame.bottom);
  }
  return frame;
}

bool ScrollBarIsTargets(const ControlState& bar, const ControlState* parent) {
  if (parent == nullptr || parent->kind != ControlKind::kScrollView ||
      parent->targetId != bar.targetId) {
    return false;
  }
  for (const auto& sibling : parent->children) {
    if (sibling->id == bar.targetId) {
      // Only lists and text views take over their bars. For a target of another kind, or one not
      // among the scroll view's children, the answer is false.
      return sibling->kind == ControlKind::kListView || sibling->kind == ControlKind::kTextView;
    }
  }
  return false;
}

}  // namespace display

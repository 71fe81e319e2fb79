/*
 * Draws list rows from the drawings the model keeps: paint shifts a row's drawing to the place Qt
 * gives it and clips it there. SetStart stores the colour and font a replay begins with and asks
 * for no repaint itself.
 */
#include "platform/display/qt/QtRowDelegate.h"

#include <QPainter>

#include "platform/display/qt/PictureToQt.h"
#include "platform/display/qt/QtListModel.h"

namespace display {

QtRowDelegate::QtRowDelegate(const QtListModel& model, QObject* parent)
    : QAbstractItemDelegate(parent), model_(model) {}

void QtRowDelegate::SetStart(rgb_color high, const FontSpec& font) {
  high_ = high;
  font_ = font;
}

void QtRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  auto row = model_.Row(index.row());
  if (!row) return;
  // The row drew itself in the list's coordinates, at its frame.
  QPointF origin(option.rect.left() - row->frame.left, option.rect.top() - row->frame.top);
  painter->save();
  painter->setClipRect(option.rect);
  // A row recorded at top 40 and painted at top 10 gets the origin -30.
  ReplayDrawing(*painter, row->drawing, origin, high_, font_);
  painter->restore();
}

QSize QtRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width() > 0 ? option.rect.width() : 100, model_.RowHeight());
}

}  // namespace display

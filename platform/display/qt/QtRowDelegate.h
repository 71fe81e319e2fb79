// Paints a list's rows by replaying what each row's item drew; rows not drawn yet stay blank.
#pragma once

#include <QAbstractItemDelegate>

#include "platform/display/DisplayState.h"

namespace display {

class QtListModel;

class QtRowDelegate : public QAbstractItemDelegate {
 public:
  QtRowDelegate(const QtListModel& model, QObject* parent);

  // The list's colour and font when a row starts drawing.
  void SetStart(rgb_color high, const FontSpec& font);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const QtListModel& model_;
  rgb_color high_;
  FontSpec font_;
};

}  // namespace display

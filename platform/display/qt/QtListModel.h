// The rows of a list view's picture as a Qt model. Rows not drawn yet have no data; the list
// control asks the program for the rows it is about to show.
#pragma once

#include <QAbstractListModel>
#include <memory>

#include "platform/display/DisplayState.h"

namespace display {

class QtListModel : public QAbstractListModel {
 public:
  explicit QtListModel(QObject* parent);

  // Takes a new picture's rows; true when the number of rows changed (the model was reset).
  bool SetRows(std::shared_ptr<const ListRows> rows);
  const std::shared_ptr<const ListRows>& Rows() const { return rows_; }
  // The row's drawing, or null while it is not drawn.
  std::shared_ptr<const ListRow> Row(int row) const;
  // Whether any row from first to last (inclusive) is not drawn.
  bool Missing(int first, int last) const;

  // Every row has the height of the first drawn one; a list of a million rows is laid out
  // without looking at them. True when the height changed.
  bool UpdateRowHeight(float fontSize);
  int RowHeight() const { return rowHeight_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // Qt::DisplayRole: the strings the row drew.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<const ListRows> rows_;
  int count_ = 0;
  int rowHeight_ = 16;
  bool heightFromRow_ = false;
};

}  // namespace display

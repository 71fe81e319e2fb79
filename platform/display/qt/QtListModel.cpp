/*
 * Serves a list picture's rows to Qt as a flat model that shares the rows instead of copying them.
 * A row not drawn yet is a null entry: it yields no data and makes Missing true, on which the list
 * control asks for it. One height holds for the whole list, estimated from the font until a drawn
 * row gives it.
 */
#include "platform/display/qt/QtListModel.h"

#include <algorithm>
#include <cmath>

#include "platform/display/qt/PictureToQt.h"

namespace display {

QtListModel::QtListModel(QObject* parent) : QAbstractListModel(parent) {}

bool QtListModel::SetRows(std::shared_ptr<const ListRows> rows) {
  int count = rows ? std::max(rows->count, 0) : 0;
  // With an equal count Qt keeps its selection and scroll position; no signal goes out, so the
  // caller repaints.
  if (count == count_) {
    rows_ = std::move(rows);
    return false;
  }
  beginResetModel();
  rows_ = std::move(rows);
  count_ = count;
  // The new filling's rows may differ in height, so they are measured again.
  heightFromRow_ = false;
  endResetModel();
  return true;
}

std::shared_ptr<const ListRow> QtListModel::Row(int row) const {
  return rows_ ? rows_->Row(row) : nullptr;
}

bool QtListModel::Missing(int first, int last) const {
  if (!rows_) return false;
  first = std::max(first, 0);
  last = std::min(last, count_ - 1);
  for (int i = first; i <= last; ++i) {
    if (!rows_->Row(i)) return true;
  }
  return false;
}

bool QtListModel::UpdateRowHeight(float fontSize) {
  if (heightFromRow_) return false;
  int height = 0;
  // The first drawn row tells the height, found once per filling of the list.
  if (rows_) {
    for (const auto& chunk : rows_->chunks) {
      if (!chunk) continue;
      auto drawn = std::find_if(chunk->begin(), chunk->end(), [](const auto& row) { return row; });
      if (drawn != chunk->end()) {
        height = ToQRect((*drawn)->frame).height();
        heightFromRow_ = true;
        break;
      }
    }
  }
  // Until a row is drawn, the height the kit gives rows of the list's font.
  if (height <= 0) height = static_cast<int>(std::ceil(fontSize * 1.1f)) + 2;
  // With no row drawn, size 12 gives ceil(13.2) + 2 = 16. The minimum of 1 matters because
  // QtListControl::ShownRows divides by this height.
  height = std::clamp(height, 1, 1000);
  if (height == rowHeight_) return false;
  rowHeight_ = height;
  return true;
}

int QtListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count_;
}

QVariant QtListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
  auto row = Row(index.row());
  if (!row) return QVariant();
  if (role == Qt::ToolTipRole) {
    const std::string tip = DrawnToolTip(row->drawing);
    return tip.empty() ? QVariant() : QVariant(ToQString(tip));
  }
  return QVariant(ToQString(DrawnText(row->drawing)));
}

}  // namespace display

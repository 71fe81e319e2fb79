// A list view: a Qt list over the picture's rows, painted from the rows' recorded drawing. Only
// the rows about to be shown are asked of the program (kRequestRows), so a list of a million rows
// opens and scrolls without drawing them all. Selecting rows and invoking one (double-click or
// Enter) go to the program; so does the top row the user scrolls to.
#pragma once

#include <vector>

#include "platform/display/qt/EchoFilter.h"
#include "platform/display/qt/QtControl.h"

namespace display {

class QtListModel;
class QtRowDelegate;
class QtRowListView;

class QtListControl : public QtControl {
 public:
  QtListControl(QtControlHost& host, const ControlState& state, QWidget* parent);

  // Asks the program for the shown rows that are not drawn; true when it asked.
  bool RequestShownRows() override;
  // The rows shown now, first and last (inclusive); false when the list is empty.
  bool ShownRows(int* first, int* last) const;

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;
  BRect FrameFor(const ControlState& state, const ControlState* parent) const override;

 private:
  QtListControl(QtControlHost& host, const ControlState& state, QtRowListView* view);
  void ScheduleRowCheck();
  void SelectionEdited();
  void ApplySelection(const std::vector<int32_t>& rows);
  void Invoke(int row);

  QtRowListView* view_;
  QtListModel* model_;
  QtRowDelegate* delegate_;
  EchoFilter<std::vector<int32_t>> selection_;
  EchoFilter<int32_t> top_;
  int frameHeight_ = 0;
  bool checkScheduled_ = false;
  // The last request, so that one picture's missing rows are asked for once.
  int askedFirst_ = -1, askedLast_ = -1;
  uint64_t rowsSeen_ = 0, askedOf_ = 0;  // how many pictures' rows came in; at which one it asked
};

}  // namespace display

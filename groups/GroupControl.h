// The groups control window ("Config"): the full group list beside the subscribed groups, a
// search over the full list, Subscribe and Unsubscribe between the two, Apply, which writes
// the Subscribed file and has the main window list the groups again, and Refresh List, which
// adds the groups made on the server since the list was fetched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/interface/Window.h"

class BButton;
class BListView;
class BTextControl;
class GroupSearch;
class OrvikWin;
struct ReaderSession;

class GroupControl : public BWindow {
 public:
  GroupControl(BRect frame, OrvikWin* window);
  ~GroupControl() override;

  // Builds the window over the data directory's "NewsGroups" and shows it; no window when there
  // is none. Makes a Subscribed file of no groups when there is none.
  static void Open(BRect frame, OrvikWin* window);

  void MessageReceived(BMessage* message) override;

  // Find (next = 0) and Next (next = 1) over "All Groups".
  void GSearch(int next);
  // Subscribe: the selected groups of "All Groups" to the top of "Sub'd Groups".
  void GSelect();
  // Unsubscribe: the selected groups leave "Sub'd Groups".
  void GDselect();
  // Apply: writes the Subscribed file; false (nothing written) while a network job runs or the
  // start-up job connects, or when the file could not be written.
  bool GSavesubd();
  // Refresh List: starts the network job that merges the server's new groups into
  // "NewsGroups"; the full list is filled again when it ends. False when it did not start (a
  // network job runs: "Function locked out").
  bool RefreshList();

 private:
  void Build(const std::vector<std::string>& all, const std::vector<std::string>& subscribed);
  void FillSubscribed(const std::vector<std::string>& lines);
  // The full list made of `lines`, searched from now on.
  void FillAll(const std::vector<std::string>& lines);
  // The refresh job has ended: the full list again from "NewsGroups".
  void ListRefreshed();
  std::vector<std::string> SubscribedLines() const;
  void SetButtonsEnabled(bool enabled);

  ReaderSession& session_;
  std::vector<std::string> allLines_;
  std::unique_ptr<GroupSearch> search_;
  BTextControl* find_ = nullptr;
  BListView* all_ = nullptr;
  BListView* subscribed_ = nullptr;
  std::vector<BButton*> buttons_;
  BButton* refresh_ = nullptr;
};

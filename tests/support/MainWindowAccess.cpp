/*
 * Finds the main window by its type among the application's windows and copies the thread list's
 * texts out while holding the window's lock.
 */
#include "tests/support/MainWindowAccess.h"

#include "app/OrvikWin.h"
#include "platform/app/Application.h"
#include "platform/interface/ListView.h"
#include "threads/ThreadItem.h"

OrvikWin* FindMainWindow() {
  for (BWindow* window : BApplication::Windows()) {
    if (auto* main = dynamic_cast<OrvikWin*>(window)) return main;
  }
  return nullptr;
}

std::vector<std::string> ThreadRowSubjects() {
  std::vector<std::string> subjects;
  OrvikWin* window = FindMainWindow();
  if (window == nullptr || !window->Lock()) return subjects;
  if (window->ThreadList != nullptr) {
    for (int32_t i = 0; i < window->ThreadList->CountItems(); ++i) {
      // Rows of other types are skipped, so positions in the result can differ from positions in
      // the list.
      if (auto* row = dynamic_cast<ThreadItem*>(window->ThreadList->ItemAt(i))) {
        subjects.emplace_back(row->Text());
      }
    }
  }
  window->Unlock();
  return subjects;
}

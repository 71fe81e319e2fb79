#include "app/OrvikWin.h"

#include <cstdio>
#include <cstring>

#include "app/CommandCodes.h"
#include "app/DecodedBinaries.h"
#include "app/Nstat.h"
#include "app/QuitQuestion.h"
#include "app/StaleFiles.h"
#include "app/StatusLines.h"
#include "app/Version.h"
#include "platform/app/Application.h"
#include "platform/interface/ListView.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FindDirectory.h"

OrvikWin::OrvikWin()
    : BWindow(BRect(40, 50, 630, 460), "Orvik", B_TITLED_WINDOW, 0) {
  MainSession = MakeMainWindowSession(this);
  QuitAsker = std::make_unique<QuitQuestion>(this);
  EchoCommands = true;
  GroupViewEnabled = true;
  Connecting = false;
  Fetch500Once = false;
  Lockout = false;
  ViewMode = 0;

  ThreadFont = BFont(be_fixed_font);
  ThreadFont.SetSize(10);

  XOrigin = Bounds().Width() / 2;
  YOrigin = Bounds().Height() / 2;

  // What a crash left of a rewrite goes before anything is read or written again.
  RemoveStaleFiles(DataDirectory());
  ConfigRead();
  UnreadOnly = !Settings.StartViewAll;

  BuildWidgets();
  RBGroupWin();

  StatusPanel = new Nstat();
  StatusPanel->Show();
  StatusPanel->NSStat(kStatusInfo, "Orvik " ORVIK_VERSION " Initialising.");
  for (const std::string& name : leftAloneBeforePanel_) DataFileLeftAlone(name);
  leftAloneBeforePanel_.clear();

  PostMessage(kMget);
}

// The lists do not own their rows; the window's views themselves go with the window.
OrvikWin::~OrvikWin() {
  if (SubscribedList != nullptr) SubscribedList->DeleteAllItems();
  EmptyThreadList();
}

std::string OrvikWin::CurrentGroupName() const {
  std::lock_guard<std::mutex> lock(CurrentGroupLock);
  return std::string(CurrentGroup, strnlen(CurrentGroup, sizeof CurrentGroup));
}

std::string OrvikWin::CurrentGroupFileName() const {
  std::lock_guard<std::mutex> lock(CurrentGroupLock);
  return std::string(CurrentGroupFile, strnlen(CurrentGroupFile, sizeof CurrentGroupFile));
}

void OrvikWin::SetCurrentGroup(const std::string& group, const std::string& fileName) {
  std::lock_guard<std::mutex> lock(CurrentGroupLock);
  std::snprintf(CurrentGroup, sizeof CurrentGroup, "%s", group.c_str());
  std::snprintf(CurrentGroupFile, sizeof CurrentGroupFile, "%s", fileName.c_str());
}

std::string OrvikWin::DataDirectory() { return OrvikDataDirectory(); }

std::string OrvikWin::DataPath(const char* name) { return DataDirectory() + "/" + name; }

bool OrvikWin::ReadDataFileOf(const char* name, size_t maxBytes, std::string* out) {
  DataFileRead read = ReadDataFile(DataPath(name), maxBytes, out);
  if (read == DataFileRead::kNotPlain) DataFileLeftAlone(name);
  return read == DataFileRead::kRead;
}

void OrvikWin::DataFileLeftAlone(const std::string& name) {
  if (StatusPanel == nullptr) {
    leftAloneBeforePanel_.push_back(name);
    return;
  }
  StatusPanel->NSStat(kStatusInfo, NotPlainFileText(name).c_str());
}

// Closing while a network job runs asks whether to stop it (app/QuitQuestion.h). Stopping shuts
// the connection down, so that a job waiting on a silent or trickling server ends at once (its
// group file keeps whole records), and the window closes when the last job has finished.
bool OrvikWin::QuitRequested() {
  if (RunningJobs.load() > 0) {
    QuitAsker->CloseRequestedDuringJob();
    return false;
  }
  // Every worker of the main window is a job counted in RunningJobs until its last step, so a
  // worker that is just returning (it may have posted this very request) does not refuse.
  NQuit();
  if (!Settings.KeepDecoded) RemoveDecodedBinaries(DataPath("attached"));
  be_app->PostMessage(B_QUIT_REQUESTED);
  return true;
}

void OrvikWin::Quit() {
  be_app->PostMessage(B_QUIT_REQUESTED);
  BWindow::Quit();
}

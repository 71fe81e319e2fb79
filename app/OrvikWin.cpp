#include "app/OrvikWin.h"

#include <cstdio>
#include <cstring>

#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/QuitQuestion.h"
#include "app/StaleFiles.h"
#include "app/StatusLines.h"
#include "app/Version.h"
#include "binaries/DecodedBinaries.h"
#include "platform/app/Application.h"
#include "platform/interface/ListView.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FindDirectory.h"
#include "session/WindowPlaces.h"

OrvikWin::OrvikWin()
    : BWindow(BRect(40, 50, 630, 460), "Orvik", B_TITLED_WINDOW, 0) {
  session_.view = this;
  QuitAsker = std::make_unique<QuitQuestion>(this);
  GroupViewEnabled = true;
  Fetch500Once = false;
  ViewMode = 0;

  ThreadFont = BFont(be_fixed_font);
  ThreadFont.SetSize(10);

  XOrigin = Bounds().Width() / 2;
  YOrigin = Bounds().Height() / 2;

  // What a crash left of a rewrite goes before anything is read or written again.
  RemoveStaleFiles(session_.data.Root());
  ConfigRead();
  UnreadOnly = !session_.settings.Get().StartViewAll;

  BuildWidgets();
  KeepWindowPlace(session_, this, "Orvik");
  RBGroupWin();

  StatusPanel = new Nstat();
  StatusPanel->Show();
  StatusPanel->NSStat(kStatusInfo, "Orvik " ORVIK_VERSION " Initialising.");
  session_.status.Attach(StatusPanel);

  PostMessage(kMget);
}

// The lists do not own their rows; the window's views themselves go with the window.
OrvikWin::~OrvikWin() {
  if (SubscribedList != nullptr) SubscribedList->DeleteAllItems();
  EmptyThreadList();
}

ReaderSession& SessionOf(OrvikWin* window) { return window->Session(); }

// Closing while a network job runs asks whether to stop it (app/QuitQuestion.h). Stopping shuts
// the connection down, so that a job waiting on a silent or trickling server ends at once (its
// group file keeps whole records), and the window closes when the last job has finished.
bool OrvikWin::QuitRequested() {
  if (session_.jobs.RunningJobs.load() > 0) {
    QuitAsker->CloseRequestedDuringJob();
    return false;
  }
  // Every worker of the main window is a job counted in RunningJobs until its last step, so a
  // worker that is just returning (it may have posted this very request) does not refuse.
  NQuit();
  if (!session_.settings.Get().KeepDecoded) RemoveDecodedBinaries(session_.data.Path("attached"));
  be_app->PostMessage(B_QUIT_REQUESTED);
  return true;
}

void OrvikWin::Quit() {
  be_app->PostMessage(B_QUIT_REQUESTED);
  BWindow::Quit();
}

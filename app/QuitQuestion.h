// Closing the main window while a network job runs: the window stays open and says why on the
// status panel, and asks whether to stop the job and quit. The question is an alert that does not
// wait: the window's thread goes on handling messages meanwhile, so the job can still take the
// window's lock to finish. "Stop and quit" shuts the connection down (the job then ends with the
// group file holding whole records) and the window closes when the last job has ended.
#pragma once

#include <atomic>

#include "platform/app/Handler.h"

class OrvikWin;

// The question's texts.
inline constexpr char kQuitQuestionTitle[] = "Quit Orvik";
inline constexpr char kQuitQuestionText[] = "A network job is running. Stop the fetch and quit?";
inline constexpr char kKeepFetching[] = "Keep fetching";
inline constexpr char kStopAndQuit[] = "Stop and quit";

class QuitQuestion : public BHandler {
 public:
  // Added to `window` as one of its handlers; the window owns it (OrvikWin::QuitAsker).
  explicit QuitQuestion(OrvikWin* window);
  ~QuitQuestion() override;

  // Answers a request to close the window while a job runs: asks the question unless it is
  // already waiting, or stops at once when the user has already said so or nobody is there to
  // answer (QuitWithoutAsking). Call in the window's thread; the window stays open.
  void CloseRequestedDuringJob();
  void MessageReceived(BMessage* message) override;

  // Set when the program is ended unattended (a script's input has ended): closing then stops
  // the jobs without asking.
  static std::atomic<bool> QuitWithoutAsking;

 private:
  void StopJobsAndQuit();

  OrvikWin* window_;
  bool waiting_ = false;  // the question is on the screen (window thread only)
};

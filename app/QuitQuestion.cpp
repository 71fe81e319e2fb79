#include "app/QuitQuestion.h"

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Looper.h"
#include "platform/interface/Alert.h"

namespace {

// The alert's answer, addressed to the question itself.
constexpr uint32_t kQuitAnswer = FourCharCode("Mqan");
constexpr int32_t kStopButton = 1;

}  // namespace

std::atomic<bool> QuitQuestion::QuitWithoutAsking{false};

QuitQuestion::QuitQuestion(OrvikWin* window) : BHandler("quit question"), window_(window) {
  window_->AddHandler(this);
}

QuitQuestion::~QuitQuestion() {
  if (Looper() != nullptr) Looper()->RemoveHandler(this);
}

void QuitQuestion::CloseRequestedDuringJob() {
  if (window_->Session().jobs.QuittingAfterJobs() || QuitWithoutAsking.load()) {
    StopJobsAndQuit();
    return;
  }
  window_->StatusPanel->NSStat(kStatusInfo, "A network job is running: Orvik quits when it ends.");
  if (waiting_) return;
  waiting_ = true;
  auto* alert = new BAlert(kQuitQuestionTitle, kQuitQuestionText, kKeepFetching, kStopAndQuit,
                           nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
  auto* answer = new BInvoker(new BMessage(kQuitAnswer));
  answer->SetTarget(this);
  alert->Go(answer);
}

void QuitQuestion::MessageReceived(BMessage* message) {
  if (message->what != kQuitAnswer) {
    BHandler::MessageReceived(message);
    return;
  }
  waiting_ = false;
  int32_t which = 0;
  message->FindInt32("which", &which);
  if (which == kStopButton) {
    StopJobsAndQuit();
  } else if (window_->Session().jobs.JobsRunning()) {
    window_->StatusPanel->NSStat(kStatusInfo, "The fetch goes on.");
  }
}

// The last job's finish asks for the quit once closing waits for the jobs; when every job ended
// while the question waited, none will, so the request is made here.
void QuitQuestion::StopJobsAndQuit() {
  const bool noJobRuns = window_->Session().jobs.QuitAfterJobs();
  window_->News.ShutDown();
  if (noJobRuns) window_->PostMessage(B_QUIT_REQUESTED);
}

/*
 * Pairs questions with answers, whichever come first. Alerts and file panels each have a queue of
 * early answers and a queue of waiting requests, and at most one of the two holds anything,
 * because a side is only added to when the other is empty. Each method changes the queues under
 * the mutex and calls Answer after releasing it, since Answer may run an onAnswer callback that
 * comes back into these queues and would deadlock.
 */
#include "platform/display/AnswerQueues.h"

#include <algorithm>

namespace display {

int32_t AnswerQueues::ButtonFor(const AlertRequest& request, const std::string& label) {
  if (label == "<escape>") return request.escapeButton;
  // With two buttons of the same label, the first one wins.
  for (size_t i = 0; i < request.buttons.size(); ++i) {
    if (request.buttons[i] == label) return static_cast<int32_t>(i);
  }
  return -1;
}

bool AnswerQueues::AlertShown(const std::shared_ptr<AlertRequest>& request) {
  int32_t answer = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The record is written before any answer is known; -1 stands for an alert still waiting.
    alerts_.push_back(AlertRecord{request->title, request->text, request->buttons, -1});
    if (alertAnswers_.empty()) {
      // The index stays valid because records are only appended to alerts_, never removed; a
      // pointer could dangle when the vector grows.
      waitingAlerts_.push_back(WaitingAlert{request, alerts_.size() - 1});
      return false;
    }
    answer = ButtonFor(*request, alertAnswers_.front());
    alertAnswers_.pop_front();
    // A queued answer that names no button of this alert is taken as Escape.
    if (answer < 0) answer = request->escapeButton;
    alerts_.back().answer = answer;
  }
  request->Answer(answer);
  return true;
}

bool AnswerQueues::QueueAlertAnswer(const std::string& buttonLabel,
                                    std::shared_ptr<AlertRequest>* answered) {
  std::shared_ptr<AlertRequest> request;
  int32_t answer = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waitingAlerts_.empty()) {
      // The label cannot be checked yet, as there is no alert to compare it with; AlertShown does
      // that when it uses it.
      alertAnswers_.push_back(buttonLabel);
      return true;
    }
    // A copy, because pop_front below destroys the queue's element while its request and record
    // are still needed.
    WaitingAlert waiting = waitingAlerts_.front();
    answer = ButtonFor(*waiting.request, buttonLabel);
    // Returns before the pop, so after a wrong label the alert keeps its place at the front and
    // can be answered again. The label is not queued either.
    if (answer < 0) return false;
    waitingAlerts_.pop_front();
    alerts_[waiting.record].answer = answer;
    request = waiting.request;
  }
  request->Answer(answer);
  if (answered != nullptr) *answered = std::move(request);
  return true;
}

bool AnswerQueues::AlertWaiting(const std::shared_ptr<AlertRequest>& request) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Compares pointers, so it finds this very request and not another with the same text.
  return std::any_of(waitingAlerts_.begin(), waitingAlerts_.end(),
                     [&](const WaitingAlert& w) { return w.request == request; });
}

bool AnswerQueues::AnswerWaitingAlert(const std::shared_ptr<AlertRequest>& request,
                                      int32_t button) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find_if(waitingAlerts_.begin(), waitingAlerts_.end(),
                              [&](const WaitingAlert& w) { return w.request == request; });
    // Whoever removes the request under the lock gets to answer it; a second caller, say a user
    // clicking just after a script answered, ends here and changes nothing.
    if (found == waitingAlerts_.end()) return false;
    // The index is stored as given, without comparing it with the alert's buttons.
    alerts_[found->record].answer = button;
    waitingAlerts_.erase(found);
  }
  request->Answer(button);
  return true;
}

std::vector<AlertRecord> AnswerQueues::Alerts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return alerts_;
}

int AnswerQueues::WaitingAlertCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(waitingAlerts_.size());
}

bool AnswerQueues::FilePanelShown(const std::shared_ptr<FilePanelRequest>& request) {
  FilePanelRequest::Paths answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (panelAnswers_.empty()) {
      waitingPanels_.push_back(request);
      return false;
    }
    // An empty optional means Cancel and is queued and delivered like any other answer, so the
    // test for a queued answer looks at the deque and not at the value.
    answer = std::move(panelAnswers_.front());
    panelAnswers_.pop_front();
  }
  request->Answer(std::move(answer));
  return true;
}

void AnswerQueues::QueueFilePanelAnswer(FilePanelRequest::Paths paths,
                                        std::shared_ptr<FilePanelRequest>* answered) {
  std::shared_ptr<FilePanelRequest> request;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waitingPanels_.empty()) {
      panelAnswers_.push_back(std::move(paths));
      return;
    }
    request = waitingPanels_.front();
    waitingPanels_.pop_front();
  }
  // The lock is already released, but the request is off the queue, so no other call can take it
  // from there.
  request->Answer(std::move(paths));
  if (answered != nullptr) *answered = std::move(request);
}

bool AnswerQueues::FilePanelWaiting(const std::shared_ptr<FilePanelRequest>& request) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(waitingPanels_.begin(), waitingPanels_.end(), request) != waitingPanels_.end();
}

bool AnswerQueues::AnswerWaitingFilePanel(const std::shared_ptr<FilePanelRequest>& request,
                                          FilePanelRequest::Paths paths) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find(waitingPanels_.begin(), waitingPanels_.end(), request);
    if (found == waitingPanels_.end()) return false;
    waitingPanels_.erase(found);
  }
  request->Answer(std::move(paths));
  return true;
}

int AnswerQueues::WaitingFilePanelCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(waitingPanels_.size());
}

}  // namespace display

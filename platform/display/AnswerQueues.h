// Answers to alerts and file panels that scripts and tests give ahead of time or while the
// question waits, and the history of every alert shown. A display hands every question it is
// shown to these queues first; what they do not answer at once waits here until a script or the
// user answers it. Safe to use from any thread; requests are answered outside the lock.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/Backend.h"
#include "platform/display/Scriptable.h"

namespace display {

class AnswerQueues {
 public:
  // Records the alert and answers it with the first queued answer (one that names none of its
  // buttons counts as Escape): true. Without a queued answer the alert waits: false.
  bool AlertShown(const std::shared_ptr<AlertRequest>& request);
  // Answers the oldest waiting alert with the button of that label ("<escape>" for the Escape
  // key) and sets `*answered` (when given) to it, or queues the label when no alert waits. False
  // when the waiting alert has no such button.
  bool QueueAlertAnswer(const std::string& buttonLabel,
                        std::shared_ptr<AlertRequest>* answered = nullptr);
  // Whether `request` still waits for an answer.
  bool AlertWaiting(const std::shared_ptr<AlertRequest>& request) const;
  // Answers the waiting alert `request` with `button`; false when it no longer waits.
  bool AnswerWaitingAlert(const std::shared_ptr<AlertRequest>& request, int32_t button);
  // Every alert shown so far, in order, with its answer.
  std::vector<AlertRecord> Alerts() const;
  int WaitingAlertCount() const;

  // Answers the panel with the first queued answer: true. Without one the panel waits: false.
  bool FilePanelShown(const std::shared_ptr<FilePanelRequest>& request);
  // Answers the oldest waiting panel with `paths` and sets `*answered` (when given) to it, or
  // queues `paths` when no panel waits.
  void QueueFilePanelAnswer(FilePanelRequest::Paths paths,
                            std::shared_ptr<FilePanelRequest>* answered = nullptr);
  // Whether `request` still waits for an answer.
  bool FilePanelWaiting(const std::shared_ptr<FilePanelRequest>& request) const;
  // Answers the waiting panel `request` with `paths`; false when it no longer waits.
  bool AnswerWaitingFilePanel(const std::shared_ptr<FilePanelRequest>& request,
                              FilePanelRequest::Paths paths);
  int WaitingFilePanelCount() const;

 private:
  struct WaitingAlert {
    std::shared_ptr<AlertRequest> request;
    size_t record;  // its place in alerts_
  };
  // The index of the button of that label, the Escape button for "<escape>", or -1.
  static int32_t ButtonFor(const AlertRequest& request, const std::string& label);

  mutable std::mutex mutex_;
  std::deque<std::string> alertAnswers_;
  std::deque<WaitingAlert> waitingAlerts_;
  std::vector<AlertRecord> alerts_;
  std::deque<FilePanelRequest::Paths> panelAnswers_;
  std::deque<std::shared_ptr<FilePanelRequest>> waitingPanels_;
};

}  // namespace display

// The one interface between windows and whatever shows them: the headless recorder or Qt.
// Every call is made from a program thread and must return without waiting on the program.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DisplayState.h"

namespace display {

enum class AlertKind { kEmpty, kInfo, kIdea, kWarning, kStop };

// A question to the user. The back end shows it and calls Answer once with the button chosen.
class AlertRequest {
 public:
  std::string title;
  std::string text;
  std::vector<TextRun> runs;  // styling of the text, if any
  std::vector<std::string> buttons;
  AlertKind kind = AlertKind::kInfo;
  int32_t escapeButton = 0;  // the button the Escape key chooses
  // For a question nobody waits for (an asynchronous alert): called once with the answer, in
  // the answering thread, outside the request's lock.
  std::function<void(int32_t)> onAnswer;

  void Answer(int32_t button);
  // Blocks until answered; returns the button's index.
  int32_t WaitForAnswer();
  bool Answered();

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<int32_t> answer_;
  bool askerIdle_ = false;  // the asker's activity is ended while it waits
};

// An open-file panel. The back end calls Answer once: the chosen paths, or nothing for Cancel;
// the panel's owner learns the answer through `onAnswer`, called in the answering thread.
class FilePanelRequest {
 public:
  using Paths = std::optional<std::vector<std::string>>;

  std::string title;
  std::string directory;
  bool allowMultiple = false;
  bool directories = false;  // choose directories instead of files
  std::function<void(Paths)> onAnswer;

  void Answer(Paths paths);

 private:
  std::mutex mutex_;
  bool done_ = false;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // A window's new picture (also when it is shown or hidden).
  virtual void WindowChanged(std::shared_ptr<const WindowState> state) = 0;
  // The window has closed for good.
  virtual void WindowGone(uint64_t windowId) = 0;

  virtual void ShowAlert(std::shared_ptr<AlertRequest> request) = 0;
  virtual void ShowFilePanel(std::shared_ptr<FilePanelRequest> request) = 0;

  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() = 0;

  // The usable area of each screen, in the coordinates of window frames; none when the display
  // has no screens (headless), where any place is as good as another.
  virtual std::vector<BRect> ScreenFrames() const { return {}; }
};

// The back end in use. Set once at start, before the first window is made.
Backend* CurrentBackend();
void SetBackend(Backend* backend);

}  // namespace display

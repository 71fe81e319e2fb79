/*
 * Turns successive pictures of a four-line panel into one growing list, by working out how many
 * bottom lines are new in each picture and appending just those. WindowChanged does this under
 * mutex_, and the queries search a copy that Lines takes under the same lock. Calls from the
 * windows go on to next_, which must outlive this object because the destructor reinstalls it.
 */
#include "tests/support/StatusHistory.h"

#include <thread>

#include "tests/support/TimeScale.h"

StatusHistory::StatusHistory(display::Backend& next) : next_(next) { display::SetBackend(this); }

StatusHistory::~StatusHistory() { display::SetBackend(&next_); }

void StatusHistory::WindowChanged(std::shared_ptr<const display::WindowState> state) {
  if (state && state->title == "NStat" && state->root) {
    // A control that is not found leaves its entry empty.
    std::array<std::string, 4> now;
    static const char* const kNames[] = {"line1", "line2", "line3", "line4"};
    for (size_t i = 0; i < now.size(); ++i) {
      if (const display::ControlState* line = display::FindControl(*state->root, kNames[i])) {
        now[i] = line->text;
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (now != shown_) {
      // The panel scrolls up by one line per new line; find by how much it moved since the last
      // picture. The bottom line changed in place (the progress bar) counts as one fresh line.
      auto movedBy = [&](size_t k) {
        // With a b c d shown and c d e f now, k = 1 fails (b against c) and k = 2 fits, so e and f
        // are fresh.
        for (size_t i = 0; i + k < now.size(); ++i) {
          if (shown_[i + k] != now[i]) return false;
        }
        return true;
      };
      auto replaced = [&] {
        for (size_t i = 0; i + 1 < now.size(); ++i) {
          if (shown_[i] != now[i]) return false;
        }
        return true;
      };
      // Stays at four when no overlap is found: the whole picture is then new. Smaller moves are
      // tried first, so repeated text adds as few lines as possible.
      size_t fresh = now.size();
      if (movedBy(1) || replaced()) {
        fresh = 1;
      } else {
        for (size_t k = 2; k < now.size(); ++k) {
          if (movedBy(k)) {
            fresh = k;
            break;
          }
        }
      }
      for (size_t i = now.size() - fresh; i < now.size(); ++i) lines_.push_back(now[i]);
      shown_ = now;
    }
  }
  // Outside the lock, so a display that calls back into the queries cannot deadlock.
  next_.WindowChanged(std::move(state));
}

void StatusHistory::WindowGone(uint64_t windowId) { next_.WindowGone(windowId); }
void StatusHistory::ShowAlert(std::shared_ptr<display::AlertRequest> request) {
  next_.ShowAlert(std::move(request));
}
void StatusHistory::ShowFilePanel(std::shared_ptr<display::FilePanelRequest> request) {
  next_.ShowFilePanel(std::move(request));
}
void StatusHistory::SetClipboardText(const std::string& text) { next_.SetClipboardText(text); }
std::string StatusHistory::ClipboardText() { return next_.ClipboardText(); }

std::vector<std::string> StatusHistory::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool StatusHistory::Contains(const std::string& line) const { return Find(line) >= 0; }

bool StatusHistory::AnyLineHolds(const std::string& text) const {
  for (const std::string& line : Lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

int StatusHistory::Find(const std::string& line, int from) const {
  // Lines are only appended, so an index returned here stays right as a later `from`.
  std::vector<std::string> lines = Lines();
  for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < lines.size(); ++i) {
    if (lines[i] == line) return static_cast<int>(i);
  }
  return -1;
}

bool StatusHistory::WaitFor(const std::string& line, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + Scaled(limit);
  // Looks before checking the time, so a line already shown succeeds even with a zero limit.
  while (!Contains(line)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string StatusHistory::Text() const {
  std::string text;
  for (const std::string& line : Lines()) text += line + "\n";
  return text;
}

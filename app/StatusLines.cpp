#include "app/StatusLines.h"

#include <algorithm>

namespace {

constexpr std::string_view kProgressTemplate = "Progress |--------------------|%";
constexpr size_t kProgressBarStart = 9;  // the opening bar; step 0 falls on it
constexpr int kProgressLastStep = 21;    // the closing bar
constexpr std::string_view kFetchCompleted = "i: Header fetch completed";

static_assert(kProgressTemplate.size() == 32);
static_assert(kProgressTemplate[kProgressBarStart] == '|');
static_assert(kProgressTemplate[kProgressBarStart + kProgressLastStep] == '|');

}  // namespace

std::string ComposeStatusLine(int kind, std::string_view text) {
  std::string_view prefix = kind == kStatusCommand ? "c> " : kind == kStatusReply ? "s< " : "i: ";
  std::string line(prefix);
  line.append(text.substr(0, kStatusLineMax - prefix.size()));
  return line;
}

std::string ProgressLine(int step) {
  if (step > kProgressLastStep) return std::string(kFetchCompleted);
  std::string line(kProgressTemplate);
  if (step >= 0) line[kProgressBarStart + static_cast<size_t>(step)] = '|';
  return line;
}

void StatusLog::Add(int kind, std::string_view text) {
  std::rotate(lines_.begin(), lines_.begin() + 1, lines_.end());
  lines_.back() = ComposeStatusLine(kind, text);
}

void StatusLog::SetProgress(int step) { lines_.back() = ProgressLine(step); }

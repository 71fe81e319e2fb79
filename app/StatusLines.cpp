#include "app/StatusLines.h"

#include <algorithm>
#include <string>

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
  // A message ends its line itself: the line breaks that end it are dropped, and one inside it
  // (a server's text, a file's name) is a blank, so that every message is one line.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  std::string line(prefix);
  for (char c : text.substr(0, kStatusLineMax - prefix.size())) {
    line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  }
  return line;
}

std::string NotPlainFileText(std::string_view name) {
  return std::string(name) + " is not a plain file: left alone.";
}

std::string NotWrittenText(std::string_view name, std::string_view why) {
  return std::string(name) + " not written: " + std::string(why);
}

std::string ProgressLine(int step) {
  if (step > kProgressLastStep) return std::string(kFetchCompleted);
  std::string line(kProgressTemplate);
  if (step >= 0) line[kProgressBarStart + static_cast<size_t>(step)] = '|';
  // The number before the percent sign: each of the twenty dashes is five percent.
  const int percent = std::clamp(step, 0, kProgressLastStep - 1) * 5;
  line.insert(line.size() - 1, std::to_string(percent));
  return line;
}

void StatusLog::Add(int kind, std::string_view text) {
  lines_.push_back(ComposeStatusLine(kind, text));
  if (lines_.size() > kStatusLinesKept) lines_.pop_front();
}

void StatusLog::SetProgress(int step) { lines_.back() = ProgressLine(step); }

const std::string& StatusLog::Line(size_t index) const {
  return lines_.at(lines_.size() - kStatusLineCount + index);
}

std::array<std::string, kStatusLineCount> StatusLog::Lines() const {
  std::array<std::string, kStatusLineCount> four;
  for (size_t i = 0; i < kStatusLineCount; ++i) four[i] = Line(i);
  return four;
}

const std::string& StatusLog::Earlier(size_t back) const {
  static const std::string kNone;
  const size_t above = lines_.size() - kStatusLineCount;
  if (back == 0 || back > above) return kNone;
  return lines_[above - back];
}

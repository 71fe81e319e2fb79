// The lines of the status panel: the log of the conversation with the server and the program's
// own reports, newest at the bottom. The panel shows four lines, and more of the earlier ones
// when it is made taller.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>

// Kinds of status line, shown as a three-character prefix.
inline constexpr int kStatusCommand = 0;  // "c> " a command sent to the server
inline constexpr int kStatusReply = 1;    // "s< " a reply from the server
inline constexpr int kStatusInfo = 2;     // "i: " the program's own information (any other kind)

// Longest composed status line, prefix included.
inline constexpr size_t kStatusLineMax = 149;

// Number of lines the panel shows at its first size ("line1" to "line4").
inline constexpr size_t kStatusLineCount = 4;
// Number of lines kept, for a panel made taller: the four and the earlier ones above them.
inline constexpr size_t kStatusLinesKept = 200;

// The prefix for `kind` followed by `text`, cut to kStatusLineMax characters: always one line,
// without the line breaks that end `text`, and with a blank for one inside it.
std::string ComposeStatusLine(int kind, std::string_view text);

// What the status panel says of a file of the data directory that is a link, a pipe, a directory
// or anything but a plain file: "NAME is not a plain file: left alone."
std::string NotPlainFileText(std::string_view name);

// What the status panel says of a file that could not be written, and why: "NAME not written:
// WHY".
std::string NotWrittenText(std::string_view name, std::string_view why);

// The progress bar for `step`: the template "Progress |--------------------|%" with a single
// marker at position 9 + step for steps 0 to 21 (negative steps mark nothing) and the percentage
// done before the "%" (5 per step, 0 to 100), and "i: Header fetch completed" for steps above 21.
std::string ProgressLine(int step);

// The lines of the panel. Add scrolls the lines up and puts the new one at the bottom;
// SetProgress replaces the bottom line in place. The last kStatusLinesKept lines are kept; lines
// never written are empty. Holds no lock: the panel locks around it.
class StatusLog {
 public:
  void Add(int kind, std::string_view text);
  void SetProgress(int step);

  // The panel's four lines: 0 is the top (oldest) one, 3 the newest.
  const std::string& Line(size_t index) const;
  std::array<std::string, kStatusLineCount> Lines() const;
  // The line `back` lines above Line(0) (1 is the one just above it); "" beyond what is kept.
  const std::string& Earlier(size_t back) const;

 private:
  // Oldest first; never fewer than kStatusLineCount lines.
  std::deque<std::string> lines_ = std::deque<std::string>(kStatusLineCount);
};

// The overview lines of one XOVER answer, parsed once: each line is found by its article number
// without scanning the answer again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OverviewAnswer {
 public:
  // The answer's lines as read from the server (each with its CR LF, the "." line left out).
  // Taking new text drops the old index.
  std::string& Text() { return text_; }
  void Clear();
  // Indexes the lines of Text(); call once after filling it.
  void Index();

  bool Empty() const { return lines_.empty(); }
  size_t LineCount() const { return lines_.size(); }
  // The first overview line, without its CR LF.
  std::string_view FirstLine() const;
  // The first line in the answer whose number field is exactly `article` written in decimal
  // (no leading zeros), or nothing.
  std::optional<std::string_view> LineOf(unsigned long article) const;

 private:
  struct Line {
    uint64_t offset;
    uint32_t length;  // without CR LF
  };
  struct Numbered {
    unsigned long number;
    uint32_t line;  // index into lines_
  };
  std::string_view View(const Line& line) const { return {text_.data() + line.offset, line.length}; }

  std::string text_;
  std::vector<Line> lines_;
  std::vector<Numbered> byNumber_;  // sorted by number, then by position in the answer
};

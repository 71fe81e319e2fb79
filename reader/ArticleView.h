// The reader window's two views of an article: the header lines with their names in dark red,
// and the body with its quoted lines in blue. Plain functions over a text view, so that the
// window and the benchmarks show an article the same way.
#pragma once

#include <string>

class BTextView;

// The header lines as shown: a header whose value holds encoded words or 8-bit bytes is shown
// decoded on one line; every other line as stored.
std::string HeaderForDisplay(const std::string& headerText);

// The headers shown at a glance: From, Subject, Date and Newsgroups (their names in any case),
// each with its continuation lines, in the article's order.
std::string GlanceHeaders(const std::string& headerText);

// Sets `view` to the header lines as shown, in the plain font and the header colour, each
// line's name up to its first colon in dark red (a continuation line has no name); read-only.
void ShowHeaderText(BTextView* view, const std::string& headerText);

// Sets `view` to `bodyText` in the fixed-width font at 12 points, black, each line that begins
// with ">" or ":" in blue; read-only.
void ShowBodyText(BTextView* view, const std::string& bodyText);

// Turns the pages of a read-only body view, keeping the line the page shown begins with: a page
// is the lines the view's height holds in its font, and each turn keeps the last line of the page
// before in sight.
class BodyPages {
 public:
  // The page shown is the text's first (after a new text).
  void Reset(BTextView* view);
  // Turns a page forward; false (nothing moved) when the last line is already on the page shown.
  bool Down(BTextView* view);
  // Turns a page back; false when the first line is already on the page shown.
  bool Up(BTextView* view);

 private:
  int32_t top_ = 0;
};

// The reader window's two views of an article: the header lines with their names in dark red,
// and the body with its quoted lines in blue. Plain functions over a text view, so that the
// window and the benchmarks show an article the same way.
#pragma once

#include <string>

class BTextView;

// The header lines as shown: a header whose value holds encoded words or 8-bit bytes is shown
// decoded on one line; every other line as stored.
std::string HeaderForDisplay(const std::string& headerText);

// Sets `view` to the header lines as shown, in the plain font and the header colour, each
// line's name up to its first colon in dark red (a continuation line has no name); read-only.
void ShowHeaderText(BTextView* view, const std::string& headerText);

// Sets `view` to `bodyText` in the fixed-width font at 12 points, black, each line that begins
// with ">" or ":" in blue; read-only.
void ShowBodyText(BTextView* view, const std::string& bodyText);

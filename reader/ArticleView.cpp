#include "reader/ArticleView.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/interface/Font.h"
#include "platform/interface/TextView.h"
#include "reader/MimeText.h"

namespace {

constexpr rgb_color kHeaderColour = {20, 20, 150, 255};
constexpr rgb_color kHeaderNameColour = {160, 0, 0, 255};
constexpr rgb_color kQuoteColour = {0, 0, 160, 255};
constexpr rgb_color kBodyColour = {0, 0, 0, 255};

// The last byte of the header that begins at `pos`: its first line and the continuation lines
// that begin with a blank or tab.
size_t HeaderEnd(const std::string& headerText, size_t pos) {
  size_t end = headerText.find('\n', pos);
  while (end != std::string::npos && end + 1 < headerText.size() &&
         (headerText[end + 1] == ' ' || headerText[end + 1] == '\t')) {
    end = headerText.find('\n', end + 1);
  }
  return end == std::string::npos ? headerText.size() - 1 : end;
}

bool IsGlanceHeader(std::string_view header) {
  const size_t colon = header.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = header.substr(0, colon);
  for (std::string_view glance : {"From", "Subject", "Date", "Newsgroups"}) {
    if (name.size() == glance.size() &&
        std::equal(name.begin(), name.end(), glance.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string GlanceHeaders(const std::string& headerText) {
  std::string kept;
  for (size_t pos = 0; pos < headerText.size();) {
    const size_t end = HeaderEnd(headerText, pos);
    const std::string_view header(headerText.data() + pos, end + 1 - pos);
    if (IsGlanceHeader(header)) kept.append(header);
    pos = end + 1;
  }
  return kept;
}

std::string HeaderForDisplay(const std::string& headerText) {
  std::string shown;
  shown.reserve(headerText.size());
  size_t pos = 0;
  while (pos < headerText.size()) {
    const size_t end = HeaderEnd(headerText, pos);
    std::string_view header(headerText.data() + pos, end + 1 - pos);
    size_t colon = header.find(':');
    std::string_view value =
        colon == std::string_view::npos ? "" : header.substr(colon + 1, header.size() - colon - 2);
    // The line breaks of a folded header are no reason to decode it.
    bool plain = value.find("=?") == std::string_view::npos;
    for (char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      plain &= c == '\n' || c == '\t' || (byte >= 0x20 && byte < 0x7f);
    }
    if (plain) {
      shown.append(header);
    } else {
      shown.append(header.substr(0, colon + 1));
      shown.append(DecodeHeaderText(value));
      shown.append("\n");
    }
    pos = end + 1;
  }
  return shown;
}

void ShowHeaderText(BTextView* view, const std::string& headerText) {
  const std::string shown = HeaderForDisplay(headerText);
  view->SetText(shown.c_str(), static_cast<int32_t>(shown.size()));
  const BFont plain(be_plain_font);
  view->SetFontAndColor(0, view->TextLength(), &plain, B_FONT_ALL, &kHeaderColour);
  for (size_t line = 0; line < shown.size();) {
    size_t lf = shown.find('\n', line);
    size_t end = lf == std::string::npos ? shown.size() : lf;
    // Looked for in this line only, so that lines without one cost no more than their length.
    size_t colon = std::string_view(shown).substr(line, end - line).find(':');
    if (colon != std::string_view::npos) colon += line;
    // A continuation line has no name of its own.
    if (colon < end && shown[line] != ' ' && shown[line] != '\t') {
      view->SetFontAndColor(static_cast<int32_t>(line), static_cast<int32_t>(colon + 1), &plain,
                            B_FONT_ALL, &kHeaderNameColour);
    }
    line = end + 1;
  }
  view->MakeEditable(false);
}

void ShowBodyText(BTextView* view, const std::string& bodyText) {
  view->SetText(bodyText.c_str(), static_cast<int32_t>(bodyText.size()));
  BFont fixed(be_fixed_font);
  fixed.SetSize(12);
  view->SetFontAndColor(0, view->TextLength(), &fixed, B_FONT_ALL, &kBodyColour);
  for (size_t line = 0; line < bodyText.size();) {
    size_t lf = bodyText.find('\n', line);
    size_t end = lf == std::string::npos ? bodyText.size() : lf + 1;
    if (bodyText[line] == '>' || bodyText[line] == ':') {
      view->SetFontAndColor(static_cast<int32_t>(line), static_cast<int32_t>(end), &fixed,
                            B_FONT_ALL, &kQuoteColour);
    }
    line = end;
  }
  view->MakeEditable(false);
}

namespace {

// The lines of the view's height in the font of its text's start.
int32_t LinesOnAPage(const BTextView* view) {
  BFont font;
  rgb_color colour;
  view->GetFontAndColor(0, &font, &colour);
  font_height height;
  font.GetHeight(&height);
  const float line = std::max(1.0f, height.ascent + height.descent + height.leading);
  return std::max(1, static_cast<int32_t>(view->Bounds().Height() / line));
}

// The lines of the text, an empty line after its last LF not counted.
int32_t TextLines(const BTextView* view) {
  const int32_t length = view->TextLength();
  const bool endsInLF = length > 0 && view->ByteAt(length - 1) == '\n';
  return std::max(1, view->CountLines() - (endsInLF ? 1 : 0));
}

// Puts the caret at the start of `line`, so that the view scrolls it into sight.
void ShowLine(BTextView* view, int32_t line) {
  const int32_t offset = view->OffsetAt(line);
  view->Select(offset, offset);
  view->ScrollToSelection();
}

}  // namespace

void BodyPages::Reset(BTextView* view) {
  top_ = 0;
  ShowLine(view, 0);
}

bool BodyPages::Down(BTextView* view) {
  const int32_t page = LinesOnAPage(view);
  const int32_t lines = TextLines(view);
  if (top_ + page >= lines) return false;
  top_ += std::max(1, page - 1);
  // The caret at the new page's last line scrolls the view down to it.
  ShowLine(view, std::min(top_ + page - 1, lines - 1));
  return true;
}

bool BodyPages::Up(BTextView* view) {
  if (top_ == 0) return false;
  top_ = std::max(0, top_ - std::max(1, LinesOnAPage(view) - 1));
  ShowLine(view, top_);
  return true;
}

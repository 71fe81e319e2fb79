/*
 * Holds the two box texts, finds the README on disk and works out which stretches of a text are
 * coloured. The README search takes the folder of the running program's path and tries fixed
 * places relative to it. Styling has two stages: the run functions turn a text into byte spans
 * without touching a view, and ApplyTextRuns then sets those spans on a view. The spans are plain
 * offsets, so they fit only a view that already holds the very text they were computed from.
 */
#include "app/AboutText.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/Version.h"
#include "platform/interface/TextView.h"

// AboutTextRuns finds its places in this text by searching: the first LF ends the title, two lines
// belong to "Version:" and one to "Download:". A line added under a heading needs the matching
// count changed there too.
const char STR_ABOUT[] =
    " Orvik - Usenet Newsreader.\n"
    "\n"
    "Orvik is a Usenet newsreader, written for Linux.\n"
    "It displays news by thread, has Spell Checking,\n"
    "killfiling and UUDecode.It's written in accordance\n"
    "with RFC-977, RFC-1036 and RFC-2980.\n"
    "Orvik supports INN, using XOVER when available.\n"
    "\n"
    "Version:\n"
    "Orvik " ORVIK_VERSION "\n"
    "Linux Binary.\n"
    "\n"
    "Download:\n"
    "No download address: Orvik is built from its sources, see README.md (Orvik Home).";

const char STR_HELP[] =
    " Orvik - Usenet Newsreader.\n"
    "\n"
    "The main points to remember when configuring and using Orvik, are, to enter your newserver's "
    "address in Config->Server and Auth->Newserver\n"
    "as host, host:port, nntps://host[:port] for TLS (port 563), or an IPv6 address in brackets, "
    "[2001:db8::1]:119 or [::1]\n"
    "and not do not enter username and pasword unless you know it is required. Enter your name or "
    "nick and a mail address in Config->User ID info\n"
    "and select groups to read by 'subscribing' them in Config->Groups Control\n"
    "Spell Check needs a lexicon, $HOME/orvik/lexicon, one word per line with its first letter "
    "upper case: make one from Debian's wamerican word list with "
    "scripts/lexicon-from-wordlist.sh /usr/share/dict/american-english > ~/orvik/lexicon\n"
    "Reading with the keyboard, in the reader: Space pages down and at the end of an article reads "
    "on to the next unread one (of the thread, then the group, then the next group, asked first); "
    "Backspace pages back; n and p the next and previous unread article; N and P the next and "
    "previous article of the thread (Next and Prev); k marks the thread read and goes on to the "
    "next thread; h shows every header line or only From, Subject, Date and Newsgroups; Return or "
    "Escape closes the reader.\n"
    "In the thread list: Return or Space opens a thread's first unread article in the reader, the "
    "arrow keys move, Backspace goes from a thread's articles back to the threads.\n"
    "\n"
    "For real detailed help, read the manual page orvik(1) (man orvik) it should have come with "
    "Orvik\n"
    "Orvik Home opens its README.md, which came with it too and says how to build and install "
    "Orvik.";

std::string FindHomeDocument(const std::string& programPath) {
  namespace fs = std::filesystem;
  // Without this check the folder would be empty and the candidates would be looked up relative to
  // the current directory.
  if (programPath.empty()) return "";
  const fs::path folder = fs::path(programPath).parent_path();
  // Installed (<prefix>/bin/orvik), then run from a build folder inside the source tree, then
  // from one anywhere else (the build puts a link to the source tree's README in it).
  for (const fs::path& candidate : {folder / ".." / "share" / "doc" / "orvik" / "README.md",
                                    folder / ".." / "README.md", folder / "README.md"}) {
    // With an error code the checks report a missing or unreadable path as "not a regular file"
    // instead of throwing, and the loop goes on to the next candidate.
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) {
      // Resolves ".." and symbolic links, so a linked README in a build folder comes back as the
      // path of the file it points to. If that fails, only the ".." parts are removed, by text.
      fs::path found = fs::weakly_canonical(candidate, error);
      return error ? candidate.lexically_normal().string() : found.string();
    }
  }
  return "";
}

std::string OrvikHomeDocument() {
  char self[4096];
  // readlink adds no terminating null, so the string below is built from the returned length. A
  // failure returns -1 and ends as "".
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  return FindHomeDocument(std::string(self, static_cast<size_t>(length)));
}

namespace {

// Changes the size on a copy, so the shared plain font stays as it is.
BFont TitleFont() {
  BFont font(be_plain_font);
  font.SetSize(11);
  return font;
}

// The offset where the line holding `from` ends (its LF, or the text's end), after skipping
// `lines` further line breaks.
int32_t EndOfLines(std::string_view text, size_t from, int lines) {
  size_t end = text.find('\n', from);
  // The npos test must come before the next search: npos + 1 wraps to 0 and would start again at
  // the top of the text. In "Title\nVersion:\n1\n2\n3", from 14 with 2 lines gives breaks at 14,
  // 16 and 18, so 18 is returned.
  for (int i = 0; i < lines && end != std::string_view::npos; ++i) end = text.find('\n', end + 1);
  return static_cast<int32_t>(end == std::string_view::npos ? text.size() : end);
}

void AddTitleLine(std::string_view text, std::vector<TextSpan>* spans) {
  size_t lineBreak = text.find('\n');
  if (lineBreak == std::string_view::npos) return;
  spans->push_back(TextSpan{0, static_cast<int32_t>(lineBreak), TitleFont(), kAboutBlue});
}

// `word` in red, then the `lines` lines that follow its own line in blue.
void AddHeading(std::string_view text, std::string_view word, int lines,
                std::vector<TextSpan>* spans) {
  size_t at = text.find(word);
  if (at == std::string_view::npos) return;
  int32_t wordEnd = static_cast<int32_t>(at + word.size());
  spans->push_back(TextSpan{static_cast<int32_t>(at), wordEnd, BFont(be_plain_font), kAboutRed});
  int32_t end = EndOfLines(text, wordEnd, lines);
  // The blue span starts at the LF right after the word. When the word ends the text, both offsets
  // are equal and no empty span is added.
  if (end > wordEnd) spans->push_back(TextSpan{wordEnd, end, BFont(be_plain_font), kAboutBlue});
}

}  // namespace

std::vector<TextSpan> AboutTextRuns(std::string_view text) {
  std::vector<TextSpan> spans;
  AddTitleLine(text, &spans);
  AddHeading(text, "Version:", 2, &spans);
  AddHeading(text, "Download:", 1, &spans);
  return spans;
}

std::vector<TextSpan> HelpTextRuns(std::string_view text) {
  std::vector<TextSpan> spans;
  AddTitleLine(text, &spans);
  return spans;
}

void ApplyTextRuns(BTextView* view, const std::vector<TextSpan>& spans) {
  // Spans are applied in list order, so a later one would win where two overlap.
  for (const TextSpan& span : spans) {
    view->SetFontAndColor(span.start, span.end, &span.font, B_FONT_ALL, &span.color);
  }
}

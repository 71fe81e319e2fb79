/*
 * Turns a server status code into a short display text, in two steps that the caller puts
 * together. ActionForCode says whether the code can be looked up as it stands; ResponseText then
 * does the lookup and changes nothing but the caller's buffer. Known codes give pointers to string
 * literals, which stay valid for the whole run, while texts for unknown codes are built in that
 * buffer and last until it is written again.
 */
#include "nntp/ResponseText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

struct CodeText {
  int code;
  const char* text;
};

// Sorted by code, so that the lookup can search it.
constexpr CodeText kCodeTexts[] = {
    {100, "100: Help Text"},
    {180, "180: Auth. C."},
    {199, "199: Debug inf"},
    {200, "200: Can Post"},
    {201, "201: Can't Post"},
    {202, "202: Slave status"},
    {205, "205: Bye."},
    {211, "211: Group select"},
    {215, "215: Groups..."},
    {217, "217: motd file..."},
    {218, "218: Group Index..."},
    {220, "220: Article..."},
    {221, "221: Header..."},
    {222, "222: Body..."},
    {223, "223: Retrieved Statistics"},
    {230, "230: articles by ID"},
    {231, "231: New groups..."},
    {235, "235: Article Xferd"},
    {240, "240: Article posted"},
    {280, "280: Auth Sys Ok"},
    {281, "281: Auth User OK"},
    {282, "282: Binary..."},
    {283, "283: Spool list..."},
    {284, "284: Spool Switch"},
    {285, "285: Same spooldir"},
    {286, "286: Current spooldir"},
    {287, "287: Avail. Spooldir"},
    {288, "288: No spooldir"},
    {335, "335: Cont. Article"},
    {340, "340: Cont. Post"},
    {380, "380: Auth required"},
    {381, "381: Need Auth Data"},
    {400, "400: Error - Bye."},
    {411, "411: No such group"},
    {412, "412: Not in group"},
    {417, "417: No motd file"},
    {418, "418: No Index"},
    {420, "420: What article?"},
    {421, "421: No Next article"},
    {422, "422: No Prev's article"},
    {423, "423: No such article"},
    {430, "430: No such article"},
    {435, "435: Got it,don't send"},
    {436, "436: Transfer fail"},
    {437, "437: Rejected"},
    {440, "440: Posting not allow"},
    {441, "441: Posting failed"},
    {480, "480: Auth. for command"},
    {481, "481: Auth system wrong"},
    {482, "482: Auth data bad"},
    {483, "483: invalid alias"},
    {484, "484: No spool file"},
    {500, "500: Unrecogized Cmnd"},
    {501, "501: Cmnd syntax bad"},
    {502, "502: Access Denied"},
    {503, "503: Cmnd not performd"},
    {580, "580: Auth. Failed"},
};

// Adding or dropping a row stops the build until this count is changed too.
static_assert(std::size(kCodeTexts) == 57);

// Compares each code with the one before it; `>=` turns down equal neighbours as well, so a code
// cannot appear twice.
constexpr bool IsSorted() {
  for (size_t i = 1; i < std::size(kCodeTexts); ++i) {
    if (kCodeTexts[i - 1].code >= kCodeTexts[i].code) return false;
  }
  return true;
}
static_assert(IsSorted(), "the code table must stay sorted for the binary search");

// Size 1 would hold only the terminator and give an empty text, so anything below 2 returns `text`
// itself. That pointer must then outlive the call, as a literal does.
const char* WriteGeneral(char* general, size_t generalSize, const char* text) {
  if (general == nullptr || generalSize < 2) return text;
  std::snprintf(general, generalSize, "%s", text);
  return general;
}

}  // namespace

ResponseAction ActionForCode(int code) {
  if (code == 0) return ResponseAction::kReadNextLine;
  if (code == 224) return ResponseAction::kReconnect;
  return ResponseAction::kLookUp;
}

const char* ResponseText(int code, char* general, size_t generalSize) {
  if (code == 999) return "No data returned";
  const CodeText* end = std::end(kCodeTexts);
  // Finds the first row whose code is not below `code`: 203 lands on the row for 205, so the codes
  // must still be compared, and 600 lands on `end`, which must not be read.
  const CodeText* hit = std::lower_bound(std::begin(kCodeTexts), end, code,
                                         [](const CodeText& e, int c) { return e.code < c; });
  if (hit != end && hit->code == code) return hit->text;
  if (code > 998) return WriteGeneral(general, generalSize, "???: Unknown NTTP code");
  // The longest result, for -2147483648, takes 30 characters and the terminator.
  char text[64];
  std::snprintf(text, sizeof text, "%d: Unknown NTTP code", code);
  // Without a buffer of the caller's there is nowhere to keep a generated text; the fixed
  // form without the number is the safe answer then.
  if (general == nullptr || generalSize < 2) return "???: Unknown NTTP code";
  // `text` dies with this call; the check above makes sure that WriteGeneral copies it and does
  // not hand back its address.
  return WriteGeneral(general, generalSize, text);
}

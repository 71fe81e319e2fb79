// Joining the kept parts of a binary posted in several articles into one file that the manual
// decoder reads: kept/k0 (or k1), k1, k2 ... in turn, into kept/knitted.
#pragma once

#include <string>
#include <string_view>

class DataDirectory;
class SessionEcho;

// The bytes a stored article adds to the knitted file. From the body lines (those after the
// header block's end line, as reader/StoredArticle.h splits them, or the whole text without one), the lines up to the first line after the first one that does
// not begin with a printable character other than a blank (in a stored article, the first
// empty line or the closing line), and after them a uuencoded file's close when it is there (a
// line of blanks, a zero-length line written as a blank, and "end"). A body holding yEnc
// instead gives everything from its first "=ybegin" line to the end of its last "=yend" line,
// since yEnc lines may begin with any byte.
std::string_view KnitSlice(std::string_view article);

// Joins the parts "k%i" of `keptDir` from 0 (or from 1 when there is no k0) while they exist
// and are not empty into `keptDir`/knitted, which is replaced by temporary file and rename.
// Returns the number of parts joined, or -1 when knitted could not be written (`*err` says why).
int KnitKeptParts(const std::string& keptDir, std::string* err);

// Knits the kept archive of `data` (made when missing): joins the bodies of kept/k0 (or k1), k1,
// k2 ... into kept/knitted. A kept folder refused, or knitted not written, is said on `status`.
void KnitKeptArchive(const DataDirectory& data, SessionEcho& status);

#include "binaries/Knit.h"

#include <sys/stat.h>

#include "app/StatusLines.h"
#include "archive/ArchiveFolder.h"
#include "archive/ArchiveIndex.h"
#include "nntp/SessionEcho.h"
#include "platform/storage/AtomicFile.h"
#include "reader/StoredArticle.h"
#include "session/DataDirectory.h"

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

// The largest part read whole, and the most parts one run joins.
constexpr size_t kMaxPartBytes = size_t{256} << 20;
constexpr int kMostParts = 100000;

bool StartsLine(std::string_view text, size_t at) { return at == 0 || text[at - 1] == '\n'; }

// The first line of `text` that begins with `keyword`, from `from` on.
size_t FindLineStarting(std::string_view text, std::string_view keyword, size_t from = 0) {
  for (size_t at = text.find(keyword, from); at != npos; at = text.find(keyword, at + 1)) {
    if (StartsLine(text, at)) return at;
  }
  return npos;
}

std::string_view YencSlice(std::string_view body, size_t begin) {
  size_t end = npos;
  for (size_t at = FindLineStarting(body, "=yend", begin); at != npos;
       at = FindLineStarting(body, "=yend", at + 1)) {
    size_t lf = body.find('\n', at);
    end = lf == npos ? body.size() : lf + 1;
  }
  if (end == npos) {
    // No end line: everything up to the article's closing line of two blanks.
    end = body.size();
    if (body.ends_with("\n  \n")) end -= 3;
  }
  return body.substr(begin, end - begin);
}

// The length of a uuencoded file's close at `at`, or 0 when none is there: a line of blanks
// (the zero-length line of an encoder that writes it as a blank, with the blank a stored article
// puts for its CR) and then the "end" line.
size_t UuCloseAt(std::string_view body, size_t at) {
  const size_t lf = body.find('\n', at);
  if (lf == npos || lf == at || body.substr(at, lf - at).find_first_not_of(" \t\r") != npos) {
    return 0;
  }
  const size_t next = body.find('\n', lf + 1);
  const size_t stop = next == npos ? body.size() : next;
  std::string_view line = body.substr(lf + 1, stop - lf - 1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  if (line != "end" && !(line.starts_with("end") && (line[3] == ' ' || line[3] == '\t'))) return 0;
  return (next == npos ? stop : next + 1) - at;
}

}  // namespace

std::string_view KnitSlice(std::string_view article) {
  std::string_view headers, body;
  if (!SplitStoredBodyLines(article, &headers, &body)) body = article;
  size_t yenc = FindLineStarting(body, "=ybegin");
  if (yenc != npos) return YencSlice(body, yenc);
  size_t lf = body.find('\n');
  if (lf == npos) return body.substr(0, body.empty() ? 0 : body.size() - 1);
  size_t end = lf + 1;
  while (end < body.size()) {
    unsigned char first = static_cast<unsigned char>(body[end]);
    if (first <= ' ' || first >= 0x7f) break;
    size_t next = body.find('\n', end);
    if (next == npos) break;  // a last line without LF is left out
    end = next + 1;
  }
  // The last part's zero-length line may look like the body's blank line; its "end" line after
  // it is what tells the decoder that the file is whole.
  end += UuCloseAt(body, end);
  return body.substr(0, end);
}

int KnitKeptParts(const std::string& keptDir, std::string* err) {
  AtomicFileWriter knitted;
  if (!knitted.Open(keptDir + "/knitted", 0644, err)) return -1;
  int joined = 0;
  std::string part;
  for (int n = 0; n < kMostParts; ++n) {
    const std::string path = keptDir + "/k" + std::to_string(n);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (n == 0) continue;
      break;
    }
    if (ReadDataFile(path, kMaxPartBytes, &part) != DataFileRead::kRead || part.empty()) break;
    knitted.Write(KnitSlice(part));
    ++joined;
  }
  if (!knitted.Commit(err)) return -1;
  return joined;
}

void KnitKeptArchive(const DataDirectory& data, SessionEcho& status) {
  mkdir(data.Root().c_str(), 0700);
  ArchiveFolder kept(data.Root(), kKeptArchive, true);
  if (!kept.IsOpen()) {
    status.Echo(kStatusInfo, kept.Refusal());
    return;
  }
  std::string err;
  if (KnitKeptParts(kept.Path(), &err) < 0) {
    status.Echo(kStatusInfo, NotWrittenText("knitted", err));
  }
}

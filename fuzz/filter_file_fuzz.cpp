// The Filterfile from the data directory, whatever it holds: an article is dropped exactly when
// its subject contains one of the file's lines (an empty line filters nothing), and removing a
// line from the file, as the kill control does, takes out that line only.
// The input is the subject up to its first LF, then the filter file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/ArticleRules.h"
#include "kill/KillFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lf = input.find('\n');
  if (lf == std::string_view::npos) return 0;
  const std::string_view subject = input.substr(0, lf);
  const std::string_view filter = input.substr(lf + 1);

  bool contained = false;
  size_t lines = 0;
  for (size_t at = 0; at < filter.size(); ++lines) {
    size_t end = filter.find('\n', at);
    if (end == std::string_view::npos) break;  // a line without LF is no filter line
    std::string_view line = filter.substr(at, end - at);
    if (!line.empty() && subject.find(line) != std::string_view::npos) contained = true;
    at = end + 1;
  }
  const ArticleVerdict verdict = JudgeArticle(subject, "", std::nullopt, filter);
  FUZZ_CHECK((verdict == ArticleVerdict::kDrop) == contained);
  FUZZ_CHECK(verdict != ArticleVerdict::kRead);

  // Removing the first line from the Filterfile, as the kill control does.
  const std::string& dir = ScratchDirectory("filter-file");
  const std::string path = dir + "/" + kFilterFileName;
  WriteWholeFile(path, filter);
  const std::string_view first = filter.substr(0, filter.find('\n'));
  const Removal removal = RemoveFilterExpression(path, dir + "/" + kKillTempFileName, first);
  struct stat st;
  const bool kept = lstat(path.c_str(), &st) == 0;
  const std::string rest = kept ? ReadWholeFile(path) : std::string();
  if (filter.empty()) {
    FUZZ_CHECK(removal == Removal::kNotInFile && kept && rest.empty());
  } else {
    FUZZ_CHECK(removal == Removal::kRemoved);
    // A file that keeps nothing is deleted, never left empty.
    FUZZ_CHECK(kept == !rest.empty());
    FUZZ_CHECK(filter.substr(filter.size() - rest.size()) == rest);
    FUZZ_CHECK(rest.size() == filter.size() - std::min(filter.size(), first.size() + 1));
  }
  unlink(path.c_str());
  return 0;
}

// The archive files as found in the data directory: an index read record by record agrees with
// the lookup of one record's file name, every record written from any texts reads back as one
// record, and whatever an article file holds, the subject and author a rebuild lists (and the
// fields the viewer shows) keep to one line each and come out of the article itself.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveIndex.h"
#include "archive/ArchivedArticle.h"
#include "fuzz/support/FuzzCheck.h"

namespace {

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// `text` with its CRs and LFs taken out, cut as the index cuts it.
std::string AsIndexed(std::string_view text) {
  std::string record = FormatArchiveRecord(text, "", "");
  return record.substr(0, record.find('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The input as an index.
  const std::vector<ArchiveRecord> records = ParseArchiveIndex(input);
  FUZZ_CHECK(records.size() * 3 <=
             static_cast<size_t>(std::count(input.begin(), input.end(), '\n')));
  std::string name;
  for (size_t i = 0; i < records.size(); ++i) {
    const ArchiveRecord& r = records[i];
    FUZZ_CHECK(r.subject.find('\n') == std::string::npos);
    FUZZ_CHECK(r.fileName.find('\n') == std::string::npos);
    FUZZ_CHECK(ArchiveFileNameAt(input, i, &name) && name == r.fileName);
    // Written again, each record is one record of the same texts, cleaned.
    const std::vector<ArchiveRecord> again =
        ParseArchiveIndex(FormatArchiveRecord(r.subject, r.author, r.fileName) + "padding\n");
    FUZZ_CHECK(!again.empty());
    FUZZ_CHECK(again[0].subject == AsIndexed(r.subject));
    FUZZ_CHECK(again[0].author == AsIndexed(r.author));
    FUZZ_CHECK(again[0].fileName == AsIndexed(r.fileName));
  }
  FUZZ_CHECK(!ArchiveFileNameAt(input, records.size(), &name));
  if (IsArchiveEntryName(input)) {
    FUZZ_CHECK(input.find('/') == std::string_view::npos && !HasLineBreak(input));
    FUZZ_CHECK(input != "." && input != "..");
  }

  // The input as an article file.
  std::string subject, author;
  if (ArchiveEntryOf(input, &subject, &author)) {
    FUZZ_CHECK(subject.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(author.find('\n') == std::string::npos);
    FUZZ_CHECK(author.find('"') == std::string::npos);
    FUZZ_CHECK(subject == "?" || input.find(subject) != std::string_view::npos);
    FUZZ_CHECK(author == "?" || input.find(author) != std::string_view::npos);
    FUZZ_CHECK(
        ParseArchiveIndex(FormatArchiveRecord(subject, author, "qxKept-0") + "1234567890").size() ==
        1);
  }
  const std::string fromValue = AuthorFromValue(input);
  FUZZ_CHECK(input.find(fromValue) != std::string_view::npos);
  FUZZ_CHECK(fromValue.find('"') == std::string::npos);

  for (bool sent : {false, true}) {
    const ArchivedArticle article = SplitArchivedArticle(input, sent);
    for (const std::string* field :
         {&article.date, &article.author, &article.group, &article.subject}) {
      FUZZ_CHECK(field->find('\n') == std::string::npos);
    }
    FUZZ_CHECK(article.headerText.size() + article.body.size() <= input.size());
    if (sent) FUZZ_CHECK(article.body.find('\r') == std::string::npos);
  }
  return 0;
}

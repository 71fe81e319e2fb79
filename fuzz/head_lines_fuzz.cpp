// The answer to HEAD: its status line (up to the first CR LF) and its header lines. The record
// keeps every field within its capacity and six lines in the group file, and the fields of an
// article come out the same from its header lines as from its overview line.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/RecordChecks.h"
#include "index/HeadLines.h"
#include "index/Miniheader.h"
#include "index/OverviewLine.h"

namespace {

struct Records {
  Miniheader record;
  char email[kEmailCapacity];
};

// A record with bytes left over from an earlier one, reset as the fetch resets it first.
void Fill(Records* records) {
  std::memset(&records->record, 'x', sizeof records->record);
  std::memset(records->email, 'x', sizeof records->email);
  ResetMiniheader(&records->record);
}

// The same article given as header lines and as an overview line makes the same record.
void CheckAgainstOverview(std::string_view input, Records* fromHead, Records* fromOverview) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = input.find('\t', start);
    fields.emplace_back(input.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 5) return;
  const std::string& subject = fields[0];
  const std::string& from = fields[1];
  const std::string& date = fields[2];
  const std::string& id = fields[3];
  const std::string& references = fields[4];
  // A status line's words are separated by blanks; references the overview keeps begin with "<".
  if (id.find(' ') != std::string::npos) return;
  if (!references.empty() && references[0] != '<') return;

  std::string block = "From: " + from + "\r\nSubject: " + subject + "\r\nDate: " + date + "\r\n";
  if (!references.empty()) block += "References: " + references + "\r\n";
  block += "Lines: 3\r\n";
  Fill(fromHead);
  MessageIDFromHeadStatus("221 1 " + id + " article\r\n", &fromHead->record);
  ParseHeadLines(block, &fromHead->record, fromHead->email);

  Fill(fromOverview);
  ParseOverviewLine(
      "1\t" + subject + "\t" + from + "\t" + date + "\t" + id + "\t" + references + "\t100\t3\r\n",
      &fromOverview->record, fromOverview->email);
  const Miniheader& a = fromHead->record;
  const Miniheader& b = fromOverview->record;
  FUZZ_CHECK(std::strcmp(a.subject, b.subject) == 0);
  FUZZ_CHECK(std::strcmp(a.author, b.author) == 0);
  FUZZ_CHECK(std::strcmp(a.date, b.date) == 0);
  FUZZ_CHECK(std::strcmp(a.messageID, b.messageID) == 0);
  FUZZ_CHECK(std::strcmp(a.references, b.references) == 0);
  FUZZ_CHECK(std::strcmp(fromHead->email, fromOverview->email) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t statusEnd = input.find("\r\n");
  const std::string_view status = input.substr(0, statusEnd);
  const std::string_view block =
      statusEnd == std::string_view::npos ? std::string_view() : input.substr(statusEnd + 2);

  Records* head = new Records;
  Fill(head);
  MessageIDFromHeadStatus(status, &head->record);
  ParseHeadLines(block, &head->record, head->email);
  CheckRecord(head->record, head->email);

  // The Message-ID is the status line's third word, cut to the field.
  std::string_view word = status.substr(0, status.find_first_of("\r\n"));
  for (int skip = 0; skip < 2; ++skip) {
    size_t blank = word.find(' ');
    word = blank == std::string_view::npos ? std::string_view() : word.substr(blank + 1);
  }
  word = word.substr(0, word.find(' '));
  word = word.substr(0, word.find('\0'));  // the field as a string ends at a NUL
  word = word.substr(0, sizeof head->record.messageID - 1);
  FUZZ_CHECK(word == head->record.messageID);

  if (input.find_first_of("\r\n") == std::string_view::npos) {
    Records* overview = new Records;
    CheckAgainstOverview(input, head, overview);
    delete overview;
  }
  delete head;
  return 0;
}

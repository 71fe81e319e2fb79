/*
 * Checks a record's raw buffers first, then takes the text AppendRecord makes of it apart line by
 * line and compares it with the views gathered from those buffers.
 */
#include "fuzz/support/RecordChecks.h"

#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "index/GroupFile.h"
#include "index/Miniheader.h"

namespace {

// The text of a field, checked to end within `capacity` and to hold no line break.
std::string_view CheckedField(const char* field, size_t capacity) {
  // The search stops at `capacity`, so a field without a NUL fails the check instead of being read
  // past its end.
  const void* nul = std::memchr(field, '\0', capacity);
  FUZZ_CHECK(nul != nullptr);
  std::string_view text(field, static_cast<const char*>(nul) - field);
  FUZZ_CHECK(text.find_first_of("\r\n") == std::string_view::npos);
  return text;
}

}  // namespace

void CheckRecord(const Miniheader& record, const char* email) {
  // In the order of the group file's lines; the literal "1" stands where the read flag is written.
  const std::string_view fields[] = {
      CheckedField(record.subject, sizeof record.subject),
      CheckedField(record.author, sizeof record.author),
      CheckedField(record.date, sizeof record.date),
      CheckedField(record.messageID, sizeof record.messageID),
      "1",
      CheckedField(record.references, sizeof record.references),
  };
  CheckedField(email, kEmailCapacity);
  FUZZ_CHECK(record.readFlag == 1);

  std::string text;
  AppendRecord(&text, record, false);
  std::string_view rest = text;
  for (std::string_view field : fields) {
    size_t lf = rest.find('\n');
    FUZZ_CHECK(lf != std::string_view::npos && rest.substr(0, lf) == field);
    rest.remove_prefix(lf + 1);
  }
  FUZZ_CHECK(rest.empty());
}

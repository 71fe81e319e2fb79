// The main window's decoder: from an article file (Currentarticle, a kept or sent article) or a
// file the user picked, to a new file in the attached directory and the question whether to
// launch it.
#include <sys/stat.h>

#include <string>

#include "app/OrvikWin.h"
#include "platform/app/Roster.h"
#include "platform/interface/Alert.h"
#include "platform/storage/AtomicFile.h"
#include "reader/UUDecode.h"

namespace {

// The largest file the decoder reads whole.
constexpr size_t kMaxDecodeInput = size_t{512} << 20;

size_t CountCharacters(const std::string& utf8) {
  size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

void ShowFailure(const std::string& problem) {
  (new BAlert("Attachment Failed", problem.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
              B_WARNING_ALERT))
      ->Go();
}

}  // namespace

bool OrvikWin::BinaryDecode(const char* path, std::string* failure) {
  auto report = [failure](const std::string& problem) {
    if (failure) {
      *failure = problem;
    } else {
      ShowFailure(problem);
    }
    return false;
  };
  std::string text;
  if (path == nullptr || !ReadFileLimited(path, kMaxDecodeInput, &text)) {
    if (failure) *failure = "the file cannot be read";
    return false;
  }
  DecodeResult found = DecodeBinary(text);
  text.clear();
  text.shrink_to_fit();
  switch (found.status) {
    case DecodeStatus::kDecoded:
      break;
    case DecodeStatus::kNothing:
    case DecodeStatus::kNoData:
      // Nothing to decode is no news worth an alert.
      if (failure) *failure = found.status == DecodeStatus::kNothing ? "no encoded file found"
                                                                     : found.problem;
      return false;
    case DecodeStatus::kDamaged:
    case DecodeStatus::kIncomplete:
      return report(SanitizeAttachmentName(found.name) + ": " + found.problem +
                    "; it was not saved.");
  }
  mkdir(DataDirectory().c_str(), 0700);
  const std::string directory = DataPath("attached");
  std::string savedName, why;
  if (!SaveDecodedFile(directory, found.name, found.bytes, &savedName, &why)) {
    return report("The binary could not be saved: " + why);
  }
  const std::string question =
      CountCharacters(savedName) <= 19
          ? "The binary has been decoded and saved as \"" + savedName +
                "\", do you which to launch it?"
          : std::string("The binary has been decoded and saved, do you which to launch it?");
  BAlert* alert = new BAlert("Attachment Launch", question.c_str(), "Yes, Launch.", "No!");
  // Launching a file that came with an article is never what Escape does.
  alert->SetShortcut(1, B_ESCAPE);
  if (alert->Go() == 0) {
    entry_ref ref(directory + "/" + savedName);
    be_roster->Launch(&ref);
  }
  return true;
}

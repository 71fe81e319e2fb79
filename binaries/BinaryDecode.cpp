#include "binaries/BinaryDecode.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/app/Roster.h"
#include "platform/interface/Alert.h"
#include "platform/storage/AtomicFile.h"
#include "reader/HiddenControls.h"
#include "binaries/MimeAttachment.h"
#include "binaries/UUDecode.h"
#include "session/ReaderSession.h"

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

bool DecodeBinaryFile(ReaderSession& session, const char* path, std::string* failure) {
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
  // A MIME article's named parts are its files; any other text is searched for a uuencoded or
  // yEnc file.
  MimeAttachments mime = FindMimeAttachments(text);
  std::vector<DecodeResult> found = std::move(mime.files);
  if (found.empty()) found.push_back(DecodeBinary(text));
  text.clear();
  text.shrink_to_fit();
  const std::string directory = session.data.Path("attached");
  std::vector<std::string> saved;
  std::string problems;
  auto addProblem = [&problems](const std::string& problem) {
    problems += (problems.empty() ? "" : " ") + problem;
  };
  for (const DecodeResult& file : found) {
    switch (file.status) {
      case DecodeStatus::kDecoded: {
        mkdir(session.data.Root().c_str(), 0700);
        std::string savedName, why;
        if (SaveDecodedFile(directory, file.name, file.bytes, &savedName, &why)) {
          saved.push_back(std::move(savedName));
        } else {
          addProblem("The binary could not be saved: " + why);
        }
        break;
      }
      case DecodeStatus::kNothing:
      case DecodeStatus::kNoData:
        break;
      case DecodeStatus::kDamaged:
      case DecodeStatus::kIncomplete:
        addProblem(SanitizeAttachmentName(file.name) + ": " + file.problem + "; it was not saved.");
        break;
    }
  }
  if (mime.leftOut > 0) {
    addProblem(std::to_string(mime.leftOut) + " more attachments were not saved.");
  }
  if (saved.empty()) {
    if (!problems.empty()) return report(problems);
    // Nothing to decode is no news worth an alert.
    if (failure) {
      *failure = found.front().status == DecodeStatus::kNothing ? "no encoded file found"
                                                                : found.front().problem;
    }
    return false;
  }
  if (!problems.empty()) report(problems);
  std::string question;
  if (saved.size() > 1) {
    question = "The " + std::to_string(saved.size()) +
               " binaries have been decoded and saved, do you which to launch them?";
  } else if (CountCharacters(saved.front()) <= 19) {
    question = "The binary has been decoded and saved as \"" + VisibleText(saved.front()) +
               "\", do you which to launch it?";
  } else {
    question = "The binary has been decoded and saved, do you which to launch it?";
  }
  BAlert* alert = new BAlert("Attachment Launch", question.c_str(), "Yes, Launch.", "No!");
  // Launching a file that came with an article is never what Escape does.
  alert->SetShortcut(1, B_ESCAPE);
  if (alert->Go() == 0) {
    for (const std::string& name : saved) {
      entry_ref ref(directory + "/" + name);
      be_roster->Launch(&ref);
    }
  }
  return true;
}

// Offering again, at start-up, an article that was not sent: NewArticle with a fresh
// Message-ID, posted, and filed in the sent archive and its index only when the server took it.
#include <sys/stat.h>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "compose/ArticlePost.h"
#include "compose/MessageID.h"
#include "compose/NewArticle.h"
#include "compose/Resend.h"
#include "nntp/ResponseText.h"
#include "platform/interface/Alert.h"
#include "platform/storage/AtomicFile.h"

namespace {

constexpr size_t kMaxNewArticle = size_t{64} << 20;

}  // namespace

// Returns true only when the server took the article, even if filing it afterwards fails. False
// covers no unsent file, a "No!" from the user and every failure on the way.
bool OrvikWin::RecoverResend() {
  const std::string path = DataPath(kNewArticleName);
  struct stat info;
  // lstat looks at the name itself and does not follow a symbolic link.
  if (lstat(path.c_str(), &info) != 0) {
    StatusPanel->NSStat(2, "Check - None Unsent.");
    return false;
  }
  BAlert* ask = new BAlert("RePost/Recovery",
                           "Do you wish to attempt to resend the last article you tried to send?",
                           "Yes, Resend.", "No!");
  if (ask->Go() != 0) return false;
  StatusPanel->NSStat(2, "Send. Unsent article.");
  std::string article;
  if (!ReadFileLimited(path, kMaxNewArticle, &article)) {
    StatusPanel->NSStat(2, "Re-send Failed");
    return false;
  }
  const SettingsRecord settings = CurrentSettings();
  const PostingTime now = SystemPostingClock().Now();
  std::string server;
  {
    // The lock covers only the copy, so it is not held during the file and network work below.
    std::lock_guard<std::mutex> lock(SettingsMutex);  // the server dialog writes it
    server = NewsServer;
  }
  std::string rewritten;
  const ResendCheck check =
      PrepareResend(article, MakeMessageID(now.local, settings.FromLine, server), &rewritten);
  if (check != ResendCheck::kReady) {
    StatusPanel->NSStat(2, ResendCheckText(check));
    return false;
  }
  std::string err;
  // The file gets the new Message-ID before posting, so what is on disk matches what is sent. If
  // the post fails, the article is still there for another attempt, which replaces the ID again.
  if (!WriteFileAtomically(path, rewritten, 0600, &err)) {
    StatusPanel->NSStat(2, "Re-send Failed");
    return false;
  }
  const PostOutcome outcome = PostArticle(Session(), rewritten);
  // The code is used only at this stage, when there is an answer to show.
  if (outcome.stage == PostOutcome::Stage::kAnswered) {
    LastResponse = outcome.code;
    char general[256];
    StatusPanel->NSStat(1, ResponseText(outcome.code, general, sizeof general));
  }
  if (!outcome.Posted()) {
    StatusPanel->NSStat(2, "Re-send Failed");
    return false;
  }
  StatusPanel->NSStat(2, "Article Sent.");
  std::string name;
  // The index entry needs the name that the move fills in, so it is added only after a successful
  // move.
  if (MoveToSentArchive(DataDirectory(), path, &name)) {
    SKAdd(1, OutgoingHeaderValue(rewritten, "Subject:").c_str(),
          OutgoingHeaderValue(rewritten, "From:").c_str(), name.c_str());
  }
  return true;
}

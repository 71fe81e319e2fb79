// Offering again, at start-up, an article that was not sent: NewArticle with a fresh
// Message-ID, posted, and filed in the sent archive and its index only when the server took it.
// A posting stopped after the server took the article but before it was filed leaves the same
// NewArticle behind, so the server is asked first whether it has the article's Message-ID: an
// article it has is filed as sent, never posted a second time.
#include "compose/RecoverResend.h"

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "archive/ArchiveIndex.h"
#include "archive/MainWindowArchive.h"
#include "compose/ArticlePost.h"
#include "compose/MessageID.h"
#include "compose/NewArticle.h"
#include "compose/Resend.h"
#include "nntp/ResponseText.h"
#include "platform/interface/Alert.h"
#include "platform/storage/AtomicFile.h"
#include "session/ReaderSession.h"

namespace {

constexpr size_t kMaxNewArticle = size_t{64} << 20;

// Moves the posted article at `path` into the sent archive and lists it in its index.
void FileAsSent(ReaderSession& session, const std::string& path, const std::string& article) {
  std::string name, err;
  if (MoveToSentArchive(session.data.Root(), path, &name, &err)) {
    FileInArchive(session, kSentArchive, OutgoingHeaderValue(article, "Subject:").c_str(),
                  OutgoingHeaderValue(article, "From:").c_str(), name.c_str());
  } else if (!err.empty()) {
    // NewArticle stays: the next start asks the server again and files it then.
    session.status.Echo(kStatusInfo, err);
  }
}

}  // namespace

bool ResendUnsentArticle(ReaderSession& session) {
  const std::string path = session.data.Path(kNewArticleName);
  std::string article;
  switch (ReadUnsentArticle(path, kMaxNewArticle, &article)) {
    case UnsentRead::kMissing:
      session.status.Echo(kStatusInfo, "Check - None Unsent.");
      return false;
    case UnsentRead::kNotPlainFile:
      session.status.Echo(kStatusInfo, "NewArticle is not a plain file; it is not resent.");
      return false;
    case UnsentRead::kUnreadable:
      session.status.Echo(kStatusInfo, "NewArticle cannot be read; it is not resent.");
      return false;
    case UnsentRead::kRead:
      break;
  }
  // Only 223 says the server has it; 430 that it has not; any other answer (a refusal, a login
  // wanted, no answer) tells nothing, and the user is asked as before.
  if (const std::string id = UnsentMessageID(article); !id.empty()) {
    if (session.Server().Command(("STAT " + id).c_str()) && session.Server().LastStatus() == 223) {
      session.status.Echo(kStatusInfo,
                          "The unsent article is on the server already: filed as sent.");
      FileAsSent(session, path, article);
      return true;
    }
  }
  BAlert* ask = new BAlert("RePost/Recovery",
                           "Do you wish to attempt to resend the last article you tried to send?",
                           "Yes, Resend.", "No!");
  if (ask->Go() != 0) return false;
  session.status.Echo(kStatusInfo, "Send. Unsent article.");
  const SettingsRecord settings = session.settings.Get();
  const PostingTime now = SystemPostingClock().Now();
  const std::string& server = settings.NewsServer;
  std::string rewritten;
  const ResendCheck check =
      PrepareResend(article, MakeMessageID(now.local, settings.FromLine, server), &rewritten);
  if (check != ResendCheck::kReady) {
    session.status.Echo(kStatusInfo, ResendCheckText(check));
    return false;
  }
  std::string err;
  if (!WriteFileAtomically(path, rewritten, 0600, &err)) {
    session.status.Echo(kStatusInfo, "Re-send Failed");
    return false;
  }
  const PostOutcome outcome = PostArticle(session.Server(), rewritten);
  if (outcome.stage == PostOutcome::Stage::kAnswered) {
    LastResponse = outcome.code;
    char general[256];
    session.status.Echo(kStatusReply, ResponseText(outcome.code, general, sizeof general));
  }
  if (!outcome.Posted()) {
    session.status.Echo(kStatusInfo, "Re-send Failed");
    return false;
  }
  session.status.Echo(kStatusInfo, "Article Sent.");
  FileAsSent(session, path, rewritten);
  return true;
}

/*
 * Runs one POST exchange on a news session, puts its outcome into words for the user, and moves an
 * article's file into the sent archive. PostArticle waits for two answers, one to the POST command
 * and one to the article itself, and fills the outcome as it goes, so an early return still tells
 * how far the exchange got. PostFailureText reads that stage to choose its text.
 */
#include "compose/ArticlePost.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "archive/ArchiveFolder.h"
#include "archive/ArchiveIndex.h"
#include "nntp/StatusLine.h"

namespace {

std::string LineOf(const char* statusLine) {
  std::string line(statusLine);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

}  // namespace

PostOutcome PostArticle(NewsSession& session, std::string_view article) {
  NewsConnection& connection = session.Connection();
  NewsConnection::Exchange exchange(connection);
  PostOutcome outcome;
  // The stage keeps its default here, kNoConnection.
  if (!session.Command("POST") || !connection.Connected()) {
    outcome.code = session.LastStatus();
    outcome.line = LineOf(connection.StatusLine());
    return outcome;
  }
  outcome.code = session.LastStatus();
  outcome.line = LineOf(connection.StatusLine());
  // Only 340 asks for the article; after any other answer the article must not be sent, as the
  // server would read its lines as commands.
  if (outcome.code != 340) {
    outcome.stage = outcome.code == kNoStatusCode ? PostOutcome::Stage::kNoConnection
                                                  : PostOutcome::Stage::kNotAccepted;
    return outcome;
  }
  // Send takes care of partial writes; it fails only when the connection does.
  if (!exchange.Send(article)) {
    outcome.stage = PostOutcome::Stage::kSendFailed;
    // The server may still be waiting for the rest of the article and would take the next command
    // as part of it, so the connection cannot be used again.
    connection.Close();
    return outcome;
  }
  exchange.SendAtOnce();
  if (exchange.ReadStatusLine() <= 2) {
    outcome.stage = PostOutcome::Stage::kNoAnswer;
    // The 340 from POST is still in the outcome and must not pass for an answer to the article.
    outcome.code = kNoStatusCode;
    outcome.line.clear();
    // An answer that came late would otherwise be read as the reply to the next command.
    connection.Close();
    return outcome;
  }
  outcome.stage = PostOutcome::Stage::kAnswered;
  outcome.code = StatusCode(connection.StatusLine());
  outcome.line = LineOf(connection.StatusLine());
  return outcome;
}

std::string PostFailureText(const PostOutcome& outcome) {
  switch (outcome.stage) {
    case PostOutcome::Stage::kNoConnection:
      return "The news server could not be reached; the article was not sent.";
    case PostOutcome::Stage::kNotAccepted:
      return "The server does not take articles now: " + outcome.line;
    case PostOutcome::Stage::kSendFailed:
      return "The connection broke while the article was sent; it may not have arrived.";
    case PostOutcome::Stage::kNoAnswer:
      return "The server did not answer the article; it may not have arrived.";
    case PostOutcome::Stage::kAnswered:
      break;
  }
  return "The server refused the article: " + outcome.line;
}

bool MoveToSentArchive(const std::string& dataDirectory, const std::string& path,
                       std::string* name, std::string* err) {
  // Never through a link at "sent": the article stays where it is and `*err` says why.
  ArchiveFolder sent(dataDirectory, kSentArchive, true);
  return sent.MoveIn(path, "qxSent-", name, err);
}

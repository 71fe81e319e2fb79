// Sending an article to the news server: POST, the article after the server's 340, and the
// server's answer to it. A plain object over a news session; the whole exchange holds the
// connection, so no other command falls between the POST and the article.
#pragma once

#include <string>
#include <string_view>

#include "nntp/NewsConnection.h"

struct PostOutcome {
  enum class Stage {
    kNoConnection,  // POST could not be sent or got no answer
    kNotAccepted,   // POST was answered other than 340: nothing was sent
    kSendFailed,    // the connection broke while the article was sent
    kNoAnswer,      // the article went out and no answer line came back
    kAnswered,      // the server answered the article (240 taken, anything else refused)
  };
  Stage stage = Stage::kNoConnection;
  int code = 0;      // the status of the last answer (POST's, or the article's)
  std::string line;  // that answer's line, its CR taken off
  // Whether the server took the article.
  bool Posted() const { return stage == Stage::kAnswered && code == 240; }
};

// Posts `article` (a NewArticle file: CR LF lines, dot-stuffed, ending ".\r\n") through
// `session`, whose rules apply to the POST command.
PostOutcome PostArticle(NewsSession& session, std::string_view article);

// The text a user is shown for an article the server did not take.
std::string PostFailureText(const PostOutcome& outcome);

// Moves the file at `path` into the sent archive of `dataDirectory` (made when missing) under
// the first free name "qxSent-N" from 0, never over an entry; the name in `*name`. False when
// it could not be moved, with a line for the status panel in `*err` (when not null): a link or
// anything but a folder at "sent" is refused. The file then stays where it was.
bool MoveToSentArchive(const std::string& dataDirectory, const std::string& path,
                       std::string* name, std::string* err = nullptr);

// Offering again, at start-up, an article that was not sent.
#pragma once

struct ReaderSession;

// Offers to post again the session's NewArticle left unsent, with a fresh Message-ID, over
// `session.Server()`; true when the server took it (or had it already), and it is then in the
// sent archive and its index. What happens is said on the session's status. Start-up worker.
bool ResendUnsentArticle(ReaderSession& session);

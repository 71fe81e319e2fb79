// The session's side of the rebuild and the purge: the question and the refusals before a
// rebuild, the rebuild job itself, and the start-up purge of every subscribed group's file.
#pragma once

struct ReaderSession;

// Asks whether to rebuild the current group's file in the way `kind` says (0 from the last read
// record, 1 with the last 500 articles, 2 the whole group); true when the answer was yes and the
// rebuild job may start. Refused (and said so) while a network job runs, and kinds 1 and 2
// while disconnected.
bool RebuildConfirmed(ReaderSession& session, int kind);
// Drops from every subscribed group's file the records of articles the server no longer holds.
// The lists' selections do nothing meanwhile, and the thread list is drawn again when the
// current group's file was rewritten, so that no row keeps the offset of a record that moved.
void PurgeSubscribedGroups(ReaderSession& session);

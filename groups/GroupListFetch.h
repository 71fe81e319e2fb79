// The group list from the server: the full list with LIST when no valid "NewsGroups" exists, and
// the groups created since its stamp with NEWGROUPS, kept in "LatestGroups" and merged into
// "NewsGroups". Both go over the session's connection and say what they did on its echo.
#pragma once

struct ReaderSession;

// Loads "NewsGroups" when it is valid, else fetches it with LIST; true when a valid group list
// file exists at the end.
bool FetchGroupList(ReaderSession& session);
// Asks for the groups created since the stamp of "NewsGroups", writes them to "LatestGroups"
// and merges them into "NewsGroups"; true when new groups were merged.
bool FetchNewGroups(ReaderSession& session);

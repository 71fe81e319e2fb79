// Posting articles to the test news server with POST, as a user's newsreader would: INN adds
// its own headers (Path, Date, Injection-Info) and unfolds folded ones.
#pragma once

#include <string>
#include <vector>

// Posts each article (header lines, an empty line and the body, LF line ends) to INN on
// 127.0.0.1:119; a test failure unless INN took every one.
void PostToInn(const std::vector<std::string>& articles);

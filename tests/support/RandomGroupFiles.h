// Small random group files for tests that compare the thread builders with the plain ones.
#pragma once

#include <random>
#include <string>

// A record area of up to 29 records: Message-IDs drawn from a small pool (so that starters go
// missing, come after their replies or appear twice), references of one to four IDs,
// blank-separated or folded, read flags mixed and sometimes damaged (neither "0" nor "1"),
// subjects of 8 to 57 characters, now and then a malformed line, and sometimes a last record cut
// short.
std::string RandomRecordArea(std::mt19937& random);

// A large group file whose replies keep only the last five References of the article they
// answer and its Message-ID, as much news software does: in deep threads the first reference
// names a reply, not the starting article (about one article in eight, as in the groups of
// bench/make_articles.py). About 30 % of the articles start threads. Fixed by `seed`.
std::string GenerateCutReferencesArea(size_t records, uint32_t seed);

/*
 * Writes group files as text, and reads or replaces the read flags in such text. RecordText sets
 * the order of a record's six lines, and ReadFlagsOf and WithReadFlags count lines by it, so the
 * three must change together. Both generators draw from one seeded mt19937 in a fixed order; one
 * draw more or less changes the records that follow.
 */
#include "tests/support/GroupFiles.h"

#include <algorithm>
#include <random>
#include <sstream>

std::string RecordText(const TestRecord& r) {
  return r.subject + "\n" + r.author + "\n" + r.date + "\n" + r.messageID + "\n" + r.flag + "\n" +
         r.references + "\n";
}

std::string RecordAreaText(const std::vector<TestRecord>& records) {
  std::string text;
  for (const TestRecord& r : records) text += RecordText(r);
  return text;
}

std::string GroupFileText(const std::vector<TestRecord>& records) {
  return "990101 010000\n" + RecordAreaText(records);
}

namespace {

std::string Id(size_t n) { return "<" + std::to_string(n) + ".article@news.example.org>"; }

}  // namespace

std::string GenerateGroupArea(size_t records, uint32_t seed) {
  std::mt19937 random(seed);
  std::string area;
  area.reserve(records * 180);
  // Threads so far: for each, the Message-IDs of a few of its articles, the first being the
  // starting article's (which may be missing from the file).
  std::vector<std::vector<size_t>> threads;
  for (size_t n = 0; n < records; ++n) {
    TestRecord r;
    r.author = "Author " + std::to_string(random() % 5000);
    r.date = "Sat, 07 Mar 2026 09:05:00 +0100";
    r.messageID = Id(n);
    r.flag = random() % 2 ? "1" : "0";
    // The first record has no thread to reply to, so it must start one.
    bool starts = threads.empty() || random() % 100 < 30;
    if (starts) {
      size_t starter = n;
      if (random() % 8 == 0) {
        // The starting article expired: its replies refer to an Message-ID not in the file.
        starter = records + n;
      }
      threads.push_back({starter});
      // When the starter is missing, this record falls through and is written as a reply, though
      // not necessarily to the thread just added. The missing number, records + n, is past every
      // record in the file, so no Message-ID matches it.
      if (starter == n) {
        r.subject = "Thread about topic number " + std::to_string(n) + " and more words";
        r.references = "0";
        area += RecordText(r);
        continue;
      }
    }
    // A reply to a recent thread, most of the time.
    size_t t = threads.size() - 1 - (random() % std::min<size_t>(threads.size(), 2000));
    // t is one of the newest 2000 threads at most, which keeps replies fairly near their thread's
    // start.
    std::vector<size_t>& members = threads[t];
    size_t depth = 1 + random() % 5;
    r.references = Id(members[0]);
    for (size_t d = 1; d < depth; ++d) {
      r.references += ' ';
      // A thread with fewer members than `depth` repeats its last one: with two members and a
      // depth of 4 the references are members 0, 1, 1, 1.
      r.references += Id(members[std::min(d, members.size() - 1)]);
    }
    r.subject = "Re: Thread about topic number " + std::to_string(members[0]);
    if (members.size() < 8) members.push_back(n);
    area += RecordText(r);
  }
  return area;
}

std::string GenerateBigThreadArea(size_t threadArticles, size_t otherRecords, uint32_t seed) {
  std::mt19937 random(seed);
  std::string area;
  const size_t total = threadArticles + otherRecords;
  size_t listed = 0;
  for (size_t n = 0; n < total; ++n) {
    TestRecord r{"Subject " + std::to_string(n), "Author", "Sat, 07 Mar 2026 09:05:00 +0100", Id(n),
                 random() % 2 ? "1" : "0",       "0"};
    // Spread the thread's articles over the file, all of them placed by its end.
    bool inThread = listed < threadArticles &&
                    (random() % total < threadArticles || total - n <= threadArticles - listed);
    // The second test forces the rest in: with 10 records in all and 4 articles still unplaced at
    // n = 6, the last four all join.
    if (inThread) {
      // The first one placed is the starter, so it stands before all its replies, and its
      // references stay "0".
      if (listed == 0) {
        r.messageID = "<big@thread>";
      } else {
        r.references = "<big@thread>";
        // Adds none to three more references to arbitrary records, even later ones; the first
        // reference stays "<big@thread>".
        for (size_t d = 1 + random() % 4; d > 1; --d) r.references += " " + Id(random() % total);
      }
      ++listed;
    }
    area += RecordText(r);
  }
  return area;
}

std::string ReadFlagsOf(const std::string& file) {
  // The stamp line "990101 010000" and its LF take 14 bytes; a file no longer than that has no
  // records.
  std::istringstream in(file.size() > 14 ? file.substr(14) : "");
  std::string flags;
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    if (n % 6 == 4) flags += line;
  }
  return flags;
}

std::string WithReadFlags(const std::string& file, const std::string& flags) {
  std::string out = file.substr(0, 14);
  std::istringstream in(file.size() > 14 ? file.substr(14) : "");
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    const bool flag = n % 6 == 4 && static_cast<size_t>(n / 6) < flags.size();
    out += (flag ? std::string(1, flags[n / 6]) : line) + "\n";
  }
  return out;
}

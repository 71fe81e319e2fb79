/*
 * Builds record areas in memory for tests: a small random one with deliberate damage, and a large
 * one shaped like real reply threads. Both fill TestRecord values and turn them into text through
 * the GroupFiles helpers. All randomness comes from one generator, so the number and order of
 * draws decide the result: an added or removed draw changes what follows it.
 */
#include "tests/support/RandomGroupFiles.h"

#include <algorithm>
#include <vector>

#include "tests/support/GroupFiles.h"

std::string RandomRecordArea(std::mt19937& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  auto id = [&](int n) { return "<" + std::to_string(n) + "@x>"; };
  auto flag = [&]() -> std::string {
    static const char* const kDamaged[] = {"x", "2", " ", "", "01"};
    // Rolls 0 to 3 give "1", 4 to 7 give "0", and 8 or 9 pick a damaged flag, so about one flag in
    // five is damaged.
    int roll = pick(10);
    return roll < 4 ? "1" : roll < 8 ? "0" : kDamaged[pick(5)];
  };
  std::vector<TestRecord> records;
  const int count = pick(30);
  for (int i = 0; i < count; ++i) {
    TestRecord r{"Subject " + std::string(pick(50), 'x'),
                 "Author " + std::to_string(pick(4)),
                 "Date",
                 id(pick(25)),
                 flag(),
                 "0"};
    // One record in three keeps the "0" set above and so starts a thread.
    if (pick(3) != 0) {
      r.references = id(pick(25));
      for (int d = pick(4); d > 0; --d) r.references += (pick(3) ? " " : "") + id(pick(25));
    }
    // Seven of the 40 outcomes overwrite a field already filled in, so malformed lines stay rare.
    switch (pick(40)) {
      case 0:
        r.messageID = "bare" + std::to_string(pick(3));
        break;
      case 1:
        r.references = "<" + std::to_string(pick(3)) + "@x";
        break;
      case 2:
        r.references = " " + id(pick(25));
        break;
      case 3:
        r.messageID = "";
        break;
      case 4:
        r.messageID = id(pick(25)) + "tail";
        break;
      case 5:
        r.references = "";
        break;
      default:
        break;
    }
    records.push_back(r);
  }
  std::string area = RecordAreaText(records);
  // Cuts 1 to 12 bytes, and the modulo keeps the new size from going below zero: with 5 bytes and
  // a draw of 11, 11 % 5 is 1 and 3 bytes remain.
  if (!area.empty() && pick(4) == 0) area.resize(area.size() - 1 - pick(12) % area.size());
  return area;
}

std::string GenerateCutReferencesArea(size_t records, uint32_t seed) {
  std::mt19937 random(seed);
  // The distance back to the parent averages 300 articles, so most replies answer recent ones.
  std::exponential_distribution<double> back(1 / 300.0);
  struct Recent {
    std::string id;
    std::vector<std::string> references;
    std::string subject;
  };
  std::vector<Recent> recent;
  std::string area;
  area.reserve(records * 200);
  for (size_t n = 0; n < records; ++n) {
    TestRecord r;
    r.author = "Author " + std::to_string(random() % 5000);
    r.date = "Sat, 07 Mar 2026 09:05:00 +0100";
    r.messageID = "<local-bench." + std::to_string(n) + "." + std::to_string(random()) +
                  "@news.example.org>";
    r.flag = random() % 2 ? "1" : "0";
    Recent article{r.messageID, {}, ""};
    if (recent.empty() || random() % 100 < 30) {
      article.subject = "Thread about topic number " + std::to_string(n);
      r.references = "0";
    } else {
      // A distance beyond the oldest kept article is clamped to that article.
      const size_t up = std::min(static_cast<size_t>(back(random)), recent.size() - 1);
      const Recent& parent = recent[recent.size() - 1 - up];
      article.references = parent.references;
      article.references.push_back(parent.id);
      if (article.references.size() > 5) {
        // A parent with references a to e and ID f gives six entries; dropping the first leaves b
        // to f.
        article.references.erase(article.references.begin(), article.references.end() - 5);
      }
      article.subject = parent.subject.starts_with("Re: ") ? parent.subject : "Re: " + parent.subject;
      for (const std::string& id : article.references) {
        r.references += (r.references.empty() ? "" : " ") + id;
      }
    }
    r.subject = article.subject;
    area += RecordText(r);
    recent.push_back(std::move(article));
    // At 3001 entries the oldest 1000 go, which bounds the copying and the memory.
    if (recent.size() > 3000) recent.erase(recent.begin(), recent.begin() + 1000);
  }
  return area;
}

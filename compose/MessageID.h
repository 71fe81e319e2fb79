// The two things every outgoing article takes from the moment it is posted: its Date line, in
// UTC with English day and month names whatever the locale, and its Message-ID, four letters of
// the local time, a number from the author's address, thirteen random letters and digits, what
// tells this posting from every other one (a count and random bits of the system), and the news
// server's name.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// One moment, broken down both ways.
struct PostingTime {
  std::tm local{};
  std::tm utc{};
};

// Where the posting time comes from: the system clock in the program, a fixed moment in tests.
class PostingClock {
 public:
  virtual ~PostingClock() = default;
  virtual PostingTime Now() const = 0;
};
const PostingClock& SystemPostingClock();

// The random numbers of a Message-ID.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // The next number, 0 to 2^31 - 1.
  virtual int32_t Next() = 0;
};

// The additive generator of the C library's rand() (the glibc sequence), with a state of its
// own, so that the same seed gives the same Message-ID on every thread and in every test.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint32_t seed);
  int32_t Next() override;

 private:
  uint32_t ring_[31];
  int next_ = 0;  // where r[i - 31] is kept; r[i - 3] is 28 places on
};

// "Wed, 05 Mar 2026 00:07:30 GMT" for `utc`.
std::string FormatArticleDate(const std::tm& utc);

// The seed the Message-ID's numbers are drawn from: minute * 100 + second + 1 of local time.
uint32_t MessageIDSeed(const std::tm& local);

// What sets one posting apart from all others, even of the same author in the same second or
// at the same hour and minute of the next day: "COUNT.RANDOM", the postings this process has
// made so far and 64 bits of the system's random generator in 16 hex digits. Never the same
// twice in a process; between processes and authors the random bits differ.
std::string PostingDistinction();

// The Message-ID "<QX.LLLLnumber13chars.distinction@server>" for a posting at `local` by
// `fromLine` through `server` (the news server setting; only its host name is used, in lower
// case, from its "news." on when it holds one). `random` gives the numbers; the program seeds
// it with MessageIDSeed. `distinction` (PostingDistinction) makes it unique.
std::string MakeMessageID(const std::tm& local, std::string_view fromLine,
                          std::string_view server, RandomSource& random,
                          std::string_view distinction);
// The same, seeded and set apart as the program does.
std::string MakeMessageID(const std::tm& local, std::string_view fromLine,
                          std::string_view server);

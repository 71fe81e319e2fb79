#include "compose/MessageID.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "nntp/ServerAddress.h"

namespace {

class SystemClock : public PostingClock {
 public:
  PostingTime Now() const override {
    // The clock is read once, so both breakdowns show the same second.
    std::time_t now = std::time(nullptr);
    PostingTime t;
    localtime_r(&now, &t.local);
    gmtime_r(&now, &t.utc);
    return t;
  }
};

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Characters a Message-ID's right-hand side may hold; others (the colons of an IPv6 address)
// become '-'.
bool IsIdCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

std::atomic<uint64_t> g_postings{0};

// 64 bits of the system's random generator; should it fail, the clock and the process id, which
// still differ between two processes of one moment.
uint64_t SystemRandomBits() {
  uint64_t bits = 0;
  size_t got = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&bits);
  while (got < sizeof bits) {
    const ssize_t n = getrandom(bytes + got, sizeof bits - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (got == sizeof bits) return bits;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint64_t>(now) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid());
}

}  // namespace

const PostingClock& SystemPostingClock() {
  static const SystemClock clock;
  return clock;
}

SeededRandom::SeededRandom(uint32_t seed) {
  // r[0] = seed, r[1..30] by the minimal standard generator, r[31..33] copies, then 310 values
  // thrown away; what is kept is r[i - 31] ... r[i - 1] for the next i.
  int32_t r[34];
  r[0] = seed == 0 ? 1 : static_cast<int32_t>(seed);
  for (int i = 1; i < 31; ++i) {
    // Gives 16807 * r[i - 1] modulo 2147483647, where 127773 and 2836 are the quotient and
    // remainder of 2147483647 by 16807. From 1 come hi 0, lo 1 and so r[1] = 16807.
    const int64_t hi = r[i - 1] / 127773;
    const int64_t lo = r[i - 1] % 127773;
    int64_t word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    r[i] = static_cast<int32_t>(word);
  }
  for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
  for (int i = 0; i < 31; ++i) ring_[i] = static_cast<uint32_t>(r[i + 3]);
  next_ = 0;  // ring_[0] holds r[3], the r[i - 31] of i = 34
  // These 310 draws are ten full turns of the ring, so next_ is back at 0 afterwards.
  for (int i = 34; i < 344; ++i) Next();
}

int32_t SeededRandom::Next() {
  // The sum wraps modulo 2^32 and takes the place of the oldest value; the shift drops the lowest
  // bit, which leaves 0 to 2^31 - 1.
  const uint32_t value = ring_[next_] + ring_[(next_ + 28) % 31];
  ring_[next_] = value;
  next_ = (next_ + 1) % 31;
  return static_cast<int32_t>(value >> 1);
}

std::string FormatArticleDate(const std::tm& utc) {
  char text[50];
  // A weekday or month out of range falls back to the first name, so the tables are never read
  // past their ends.
  const int day = utc.tm_wday >= 0 && utc.tm_wday < 7 ? utc.tm_wday : 0;
  const int month = utc.tm_mon >= 0 && utc.tm_mon < 12 ? utc.tm_mon : 0;
  std::snprintf(text, sizeof text, "%s, %02d %s %d %02d:%02d:%02d GMT", kDayNames[day],
                utc.tm_mday, kMonthNames[month], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

uint32_t MessageIDSeed(const std::tm& local) {
  return static_cast<uint32_t>(local.tm_min * 100 + local.tm_sec + 1);
}

std::string PostingDistinction() {
  const uint64_t count = g_postings.fetch_add(1) + 1;
  char text[48];
  std::snprintf(text, sizeof text, "%llu.%016llx", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(SystemRandomBits()));
  return text;
}

std::string MakeMessageID(const std::tm& local, std::string_view fromLine,
                          std::string_view server, RandomSource& random,
                          std::string_view distinction) {
  std::string id = "<QX.";
  id += static_cast<char>('a' + (local.tm_year + 1900) % 10 + local.tm_mday / 2);
  id += static_cast<char>('A' + local.tm_mon);
  id += static_cast<char>('A' + local.tm_hour);
  id += static_cast<char>('A' + static_cast<int>(local.tm_min / 2.5));

  if (fromLine.empty()) {
    id += std::to_string(random.Next() & 0x160);
  } else {
    int64_t sum = 0;
    for (char c : fromLine) sum += static_cast<signed char>(c);
    id += std::to_string(sum / static_cast<int64_t>(fromLine.size() / 3 + 1));
  }

  for (int kept = 0; kept < 13;) {
    const int letter = random.Next() & 0x5F;
    if (letter >= 'A' && letter <= 'Z') {
      id += static_cast<char>(letter);
      ++kept;
      continue;
    }
    const int digit = random.Next() & 0x3F;
    if (digit >= '0' && digit <= '9') {
      id += static_cast<char>(digit);
      ++kept;
    }
  }
  if (!distinction.empty()) {
    id += '.';
    id.append(distinction);
  }
  id += '@';

  // The host name alone: a port or a scheme of the setting is no part of a Message-ID.
  const std::string setting(server);
  std::string host = SplitServerAddress(setting.c_str(), 119).host;
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!IsIdCharacter(c)) c = '-';
  }
  if (host.compare(0, 5, "news.") == 0) {
    host.erase(0, 5);
  } else if (size_t at = host.find("news."); at != std::string::npos) {
    host.erase(0, at);
  }
  id += host;
  id += '>';
  return id;
}

std::string MakeMessageID(const std::tm& local, std::string_view fromLine,
                          std::string_view server) {
  SeededRandom random(MessageIDSeed(local));
  return MakeMessageID(local, fromLine, server, random, PostingDistinction());
}

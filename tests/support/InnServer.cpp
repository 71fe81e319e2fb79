/*
 * Works a local INN server for tests: a script starts it, FeedInn makes a group and streams a
 * batch of articles into it, and the query functions read back what it serves. StartInn must have
 * succeeded before the rest is of use. Each query goes through InnBlock, which opens its own
 * connection and drops it again, so no NNTP state carries over from one call to the next.
 */
#include "tests/support/InnServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "nntp/LineReader.h"

namespace {

using namespace std::chrono_literals;

// Sends `commands` on a fresh reader connection to INN (after MODE READER) and returns the
// lines of the multi-line answer that follows `skipLines` status lines, when its status line
// starts with `code`.
std::vector<std::string> InnBlock(const std::string& commands, int skipLines, const char* code) {
  std::vector<std::string> lines;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return lines;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(119);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return lines;
  }
  LineReader reader(fd, 10s);
  char line[LineReader::kLineBufferSize];
  reader.ReadLine(line, sizeof line);
  // innd hands a reader over to nnrpd at MODE READER: nothing may be sent before its answer.
  LineReader::SendAll(fd, "MODE READER\r\n");
  reader.ReadLine(line, sizeof line);
  LineReader::SendAll(fd, commands);
  // XOVER, for instance, is sent together with GROUP, so one status line is skipped before 224 is
  // looked for. If the group does not exist, neither answer is 224 and the result stays empty.
  for (int i = 0; i < skipLines; ++i) reader.ReadLine(line, sizeof line);
  reader.ReadLine(line, sizeof line);
  std::string block;
  // The block is read only after the expected code: an error status has no block behind it, and
  // reading on would wait for lines that never come.
  if (std::strncmp(line, code, 3) == 0 && reader.ReadBlock(&block) == ReadStatus::kComplete) {
    std::istringstream in(block);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  LineReader::SendAll(fd, "QUIT\r\n");
  close(fd);
  return lines;
}

}  // namespace

void StartInn() {
  int rc = std::system("timeout 150 " ORVIK_SOURCE_DIR
                       "/tests/support/inn/inn-start.sh >/dev/null 2>&1");
  ASSERT_EQ(rc, 0) << "tests/support/inn/inn-start.sh failed; is inn2 installed?";
}

std::string NewInnGroupName(const std::string& tag) {
  // The whole process id, not a part of it: the suite's programs start many at once, in the same
  // second, and two of them must never share a group.
  static const std::string run =
      std::to_string(static_cast<long>(std::time(nullptr))) + "p" + std::to_string(getpid());
  // `run` is computed once per process, so the same tag gives the same group again and tests need
  // different tags to stay apart. Tag "bin" at time 1700000000 in process 4321 gives
  // "orvik.bin.r1700000000p4321".
  return "orvik." + tag + ".r" + run;
}

namespace {

std::string RfcDate() {
  std::time_t now = std::time(nullptr) - 3600;
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

}  // namespace

void FeedInn(const std::string& group, const std::vector<InnArticle>& articles) {
  std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                     group + " y >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string date = RfcDate();
  std::string batch;
  for (const InnArticle& a : articles) {
    std::string text = "Path: orvik.test!not-for-mail\nFrom: " + a.from + "\nNewsgroups: " + group +
                       "\nSubject: " + a.subject + "\nMessage-ID: <" + a.id + ">\nDate: " + date +
                       "\n";
    if (!a.references.empty()) text += "References: " + a.references + "\n";
    text += "\nBody of " + a.id + "\n";
    // The rnews line announces the article's length in bytes, headers and body together, so it can
    // be built only once the text is complete.
    batch += "#! rnews " + std::to_string(text.size()) + "\n" + text;
  }
  char path[] = "/tmp/orvik-feed-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, batch.data(), batch.size()), static_cast<ssize_t>(batch.size()));
  close(fd);
  std::string feed =
      std::string("timeout 90 python3 " ORVIK_SOURCE_DIR "/bench/feed_takethis.py ") + path +
      " 127.0.0.1 60 2>&1";
  FILE* out = popen(feed.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string report;
  char chunk[512];
  while (size_t got = fread(chunk, 1, sizeof chunk, out)) report.append(chunk, got);
  pclose(out);
  unlink(path);
  // The space after the count makes the match exact: with one article, "ok=1 " does not match a
  // report of "ok=12 ".
  ASSERT_NE(report.find("239 ok=" + std::to_string(articles.size()) + " "), std::string::npos)
      << report;
}

std::vector<std::string> OverviewFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  // Empty fields between tabs are kept, so positions hold: "a", tab, tab, "b" gives three fields.
  // An empty field after a final tab is dropped.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

std::vector<std::string> InnOverview(const std::string& group) {
  return InnBlock("GROUP " + group + "\r\nXOVER 1-\r\n", 1, "224");
}

std::vector<std::string> InnGroupNames() {
  std::vector<std::string> names;
  for (const std::string& line : InnBlock("LIST\r\n", 0, "215")) {
    // A line without a space is taken whole, since find then gives npos.
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

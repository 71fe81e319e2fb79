#include "tests/support/InnPosting.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "reader/HeaderField.h"
#include "tests/support/InnServer.h"
#include "tests/support/TimeScale.h"

namespace {

// A reader connection to INN for posting, with a bounded wait for every line.
class PostingConnection {
 public:
  PostingConnection() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(119);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{30, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~PostingConnection() {
    if (fd_ >= 0) close(fd_);
  }
  std::string Line() {
    std::string line;
    char c;
    while (line.size() < 4096 && recv(fd_, &c, 1, 0) == 1) {
      line += c;
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) break;
    }
    return line;
  }
  void Send(const std::string& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  bool Ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

void PostToInn(const std::vector<std::string>& articles) {
  PostingConnection inn;
  ASSERT_TRUE(inn.Ok());
  ASSERT_EQ(inn.Line().substr(0, 1), "2");
  inn.Send("MODE READER\r\n");
  ASSERT_EQ(inn.Line().substr(0, 1), "2");
  for (const std::string& article : articles) {
    inn.Send("POST\r\n");
    ASSERT_EQ(inn.Line().substr(0, 3), "340");
    std::string wire;
    std::istringstream lines(article);
    for (std::string line; std::getline(lines, line);) {
      wire += (line.empty() || line[0] != '.' ? "" : ".") + line + "\r\n";
    }
    inn.Send(wire + ".\r\n");
    std::string answer = inn.Line();
    ASSERT_EQ(answer.substr(0, 3), "240") << answer << article;
  }
  inn.Send("QUIT\r\n");
  // INN may take a posted article in and file it a little later (nnrpd spools what innd cannot
  // take at once): the tests read the group right away, so wait until its overview holds each
  // article that names its Message-ID, each group's overview read once a round.
  std::map<std::string, std::set<std::string>> unfiled;  // group: Message-IDs not yet seen
  for (const std::string& article : articles) {
    // Only the header lines, before the blank line that ends them.
    const std::string_view headers = std::string_view(article).substr(0, article.find("\n\n"));
    const std::string_view id = FindHeaderField(headers, "Message-ID:").line;
    const std::string_view group = FindHeaderField(headers, "Newsgroups:").line;
    if (id.empty() || group.empty() ||
        group.find(',') != std::string_view::npos) {
      continue;
    }
    unfiled[std::string(group)].insert(std::string(id));
  }
  const auto giveUp = std::chrono::steady_clock::now() + Scaled(std::chrono::seconds(20));
  while (!unfiled.empty() && std::chrono::steady_clock::now() < giveUp) {
    for (auto it = unfiled.begin(); it != unfiled.end();) {
      for (const std::string& line : InnOverview(it->first)) {
        const std::vector<std::string> fields = OverviewFields(line);
        if (fields.size() > 4) it->second.erase(fields[4]);
      }
      it = it->second.empty() ? unfiled.erase(it) : std::next(it);
    }
    if (!unfiled.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const auto& [group, ids] : unfiled) {
    ADD_FAILURE() << *ids.begin() << " never appeared in the overview of " << group;
  }
}

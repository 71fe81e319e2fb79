#include "nntp/ServerConnect.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/UnansweringPort.h"

namespace {

using namespace std::chrono_literals;

// A listening socket on `address` ("127.0.0.1" or "::1"); with `keep` false it is closed again
// at once, which leaves a port that refuses. Connections complete in the backlog unaccepted.
class LoopbackPort {
 public:
  LoopbackPort(const std::string& address, bool keep) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), "0", &hints, &found) != 0) return;
    fd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (fd_ >= 0 && bind(fd_, found->ai_addr, found->ai_addrlen) == 0 && listen(fd_, 8) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
      port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    }
    freeaddrinfo(found);
    if (!keep && fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The addresses "HOST PORT" in this order, as one list the way the resolver hands it over.
class AddressList {
 public:
  explicit AddressList(const std::vector<std::pair<std::string, int>>& entries) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    for (const auto& [host, port] : entries) {
      addrinfo* found = nullptr;
      if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) continue;
      if (!parts_.empty()) parts_.back()->ai_next = found;
      parts_.push_back(found);
    }
  }
  ~AddressList() {
    // Each part was handed over on its own and goes back on its own.
    for (addrinfo* part : parts_) {
      part->ai_next = nullptr;
      freeaddrinfo(part);
    }
  }
  const addrinfo* First() const { return parts_.empty() ? nullptr : parts_.front(); }
  size_t Size() const { return parts_.size(); }

 private:
  std::vector<addrinfo*> parts_;
};

// The port a connected socket reaches, 0 when it is not connected.
int PeerPort(int fd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return 0;
  return ntohs(peer.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
}

struct FallbackCase {
  const char* name;
  const char* refusing;   // the address tried first, which refuses
  const char* answering;  // the one after it, which answers
};
void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class AddressFallbackTest : public ::testing::TestWithParam<FallbackCase> {};

// A name with an IPv6 and an IPv4 address where only one of them has the server: the one that
// refuses is passed over and the connection is made to the one after it.
TEST_P(AddressFallbackTest, RefusingAddressIsPassedOverForTheNext) {
  const FallbackCase& c = GetParam();
  LoopbackPort closed(c.refusing, false);
  LoopbackPort server(c.answering, true);
  ASSERT_NE(closed.Port(), 0);
  ASSERT_NE(server.Port(), 0);
  AddressList addresses({{c.refusing, closed.Port()}, {c.answering, server.Port()}});
  ASSERT_EQ(addresses.Size(), 2u);
  int lastErrno = -1;
  int fd =
      ConnectToAddresses(addresses.First(), std::chrono::steady_clock::now() + 10s, &lastErrno);
  ASSERT_GE(fd, 0) << std::strerror(lastErrno);
  EXPECT_EQ(PeerPort(fd), server.Port());
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(Families, AddressFallbackTest,
                         ::testing::Values(FallbackCase{"Ipv6ThenIpv4", "::1", "127.0.0.1"},
                                           FallbackCase{"Ipv4ThenIpv6", "127.0.0.1", "::1"}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) {
                           return info.param.name;
                         });

// An address that swallows the connection does not use up the whole limit: the address after
// it still gets its share and answers.
TEST(ServerConnectTest, SilentAddressLeavesTimeForTheNext) {
  UnansweringPort silent;
  LoopbackPort server("::1", true);
  ASSERT_NE(silent.Port(), 0);
  ASSERT_NE(server.Port(), 0);
  AddressList addresses({{"127.0.0.1", silent.Port()}, {"::1", server.Port()}});
  int lastErrno = -1;
  int fd = ConnectToAddresses(addresses.First(), std::chrono::steady_clock::now() + 2s, &lastErrno);
  ASSERT_GE(fd, 0) << std::strerror(lastErrno);
  EXPECT_EQ(PeerPort(fd), server.Port());
  close(fd);
}

// A connection called off (the program is ending) stops at the address being tried, the one
// that would answer after it is not tried.
TEST(ServerConnectTest, CalledOffConnectTriesNoFurtherAddress) {
  UnansweringPort silent;
  LoopbackPort server("::1", true);
  ASSERT_NE(silent.Port(), 0);
  ASSERT_NE(server.Port(), 0);
  AddressList addresses({{"127.0.0.1", silent.Port()}, {"::1", server.Port()}});
  int calledOff = eventfd(1, EFD_CLOEXEC);
  ASSERT_GE(calledOff, 0);
  int lastErrno = 0;
  EXPECT_EQ(ConnectToAddresses(addresses.First(), std::chrono::steady_clock::now() + 10s,
                               &lastErrno, calledOff),
            -1);
  EXPECT_EQ(lastErrno, ECANCELED);
  close(calledOff);
}

// No address answers: no socket, and the reason is the last one's.
TEST(ServerConnectTest, NoAddressAnsweringGivesTheLastReason) {
  LoopbackPort first("::1", false);
  LoopbackPort second("127.0.0.1", false);
  AddressList addresses({{"::1", first.Port()}, {"127.0.0.1", second.Port()}});
  int lastErrno = 0;
  EXPECT_EQ(
      ConnectToAddresses(addresses.First(), std::chrono::steady_clock::now() + 10s, &lastErrno),
      -1);
  EXPECT_EQ(lastErrno, ECONNREFUSED);
  // Past the limit nothing is tried at all.
  EXPECT_EQ(
      ConnectToAddresses(addresses.First(), std::chrono::steady_clock::now() - 1s, &lastErrno), -1);
  EXPECT_EQ(lastErrno, ETIMEDOUT);
}

}  // namespace

// The server forms users type: plain, with a port, nntps://, IPv6 in brackets.
#include "nntp/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

// One setting as typed, with the three parts it must split into.
struct FormCase {
  const char* setting;
  const char* host;
  int port;
  bool tls;
};

class ServerFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(ServerFormTest, SplitsHostPortAndTls) {
  ServerAddress address = SplitServerAddress(GetParam().setting, 119);
  EXPECT_EQ(address.host, GetParam().host);
  EXPECT_EQ(address.port, GetParam().port);
  EXPECT_EQ(address.tls, GetParam().tls);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ServerFormTest,
    ::testing::Values(FormCase{"nntps://news.example.com", "news.example.com", 563, true},
                      FormCase{"NNTPS://news.example.com:8563", "news.example.com", 8563, true},
                      FormCase{"nntps://news.example.com/", "news.example.com", 563, true},
                      FormCase{"nntp://news.example.com:120", "news.example.com", 120, false},
                      FormCase{"[2001:db8::1]:119", "2001:db8::1", 119, false},
                      FormCase{"[::1]", "::1", 119, false},
                      FormCase{"[::1]:1568", "::1", 1568, false},
                      FormCase{"nntps://[::1]", "::1", 563, true},
                      FormCase{"nntps://[::1]:1569", "::1", 1569, true},
                      // Without brackets an IPv6 address keeps its last group.
                      FormCase{"2001:db8::1", "2001:db8::1", 119, false},
                      FormCase{"[::1]:0", "[::1]:0", 119, false},
                      FormCase{"[::1]x", "[::1]x", 119, false},
                      FormCase{"[::1", "[::1", 119, false},
                      FormCase{"nntps://", "", 563, true},
                      FormCase{"nntps://host:99999", "host:99999", 563, true}));

}  // namespace

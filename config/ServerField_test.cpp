/*
 * Pins which server texts are taken, which message each refused text gets, and which pairs of
 * texts count as one server. The cases are tables of literals run through ServerFieldProblem and
 * SameServer, with the failing text added to the output. Nothing here touches a network or a
 * window.
 */
#include "config/ServerField.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerFieldTest, EveryFormOfTheSettingIsTaken) {
  for (const char* text :
       {"news.example.com", "news.example.com:119", "localhost:1", "news:65535", "192.0.2.1",
        "192.0.2.1:8119", "[2001:db8::1]", "[2001:db8::1]:119", "2001:db8::1", "::1",
        "nntps://news.example.com", "NNTPS://news.example.com:563", "nntps://[::1]:563",
        "nntp://news.example.com", "news_server.local"}) {
    EXPECT_EQ(ServerFieldProblem(text), "") << text;
  }
}

// The messages also pin the order of the checks. ":99999" has neither a host nor a usable port,
// and the missing host is reported. "[2001:db8::1]x" gets the port message because its host still
// starts with a bracket. "2001:db8::zz" has several colons, so it is judged as an IPv6 address,
// where z is not allowed.
TEST(ServerFieldTest, TextsThatCannotNameAServerAreRefusedWithTheReason) {
  const std::string port = "The port must be a number from 1 to 65535.";
  struct Case {
    const char* text;
    std::string problem;
  };
  const Case cases[] = {
      {"", "Enter the news server's name."},
      {":99999", "Enter the news server's name before the port."},
      {":abc", "Enter the news server's name before the port."},
      {":119", "Enter the news server's name before the port."},
      {"nntps://", "Enter the news server's name before the port."},
      {"news.example.com:99999", port},
      {"news.example.com:0", port},
      {"news.example.com:65536", port},
      {"news.example.com:abc", port},
      {"news.example.com:", port},
      {"[2001:db8::1]:99999", port},
      {"[2001:db8::1]x", port},
      {"news example.com", "The server's name holds a blank or a control character."},
      {" news.example.com", "The server's name holds a blank or a control character."},
      {"news.example.com\n", "The server's name holds a blank or a control character."},
      {"news/example", "The server's name holds characters no host name has."},
      {"2001:db8::zz", "The server's name holds characters no host name has."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerFieldProblem(c.text), c.problem) << '"' << c.text << '"';
  }
}

// Applying the dialog keeps the group list only for the same server, however it is written.
TEST(ServerFieldTest, SameServerHoweverItIsWritten) {
  struct Case {
    const char* one;
    const char* other;
    bool same;
  };
  // Both default ports are covered: a plain name equals ":119" and an nntps name equals ":563".
  // With the port forced to 119 on both sides, TLS alone still makes two servers.
  const Case cases[] = {
      {"news.example.com", "news.example.com", true},
      {"news.example.com", "NEWS.Example.COM", true},
      {"news.example.com", "news.example.com:119", true},
      {"nntp://news.example.com", "news.example.com", true},
      {"nntps://news.example.com", "nntps://news.example.com:563", true},
      {"[::1]", "::1", true},
      {"news.example.com", "news.example.org", false},
      {"news.example.com", "news.example.com:8119", false},
      {"news.example.com", "nntps://news.example.com", false},
      {"nntps://news.example.com:119", "news.example.com", false},
      {"127.0.0.1:1", "127.0.0.1:2", false},
      {"", "news.example.com", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameServer(c.one, c.other), c.same) << c.one << " / " << c.other;
    // The swapped call shows that the order of the arguments does not matter.
    EXPECT_EQ(SameServer(c.other, c.one), c.same) << c.other << " / " << c.one;
  }
}

}  // namespace

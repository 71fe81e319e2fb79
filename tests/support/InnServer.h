// The test news server, INN on loopback, for the scenario tests that talk to a real server.
#pragma once

#include <string>
#include <vector>

// Starts INN unless it runs already (tests/support/inn/inn-start.sh). ./test.sh installs it, so a
// server that cannot be started is a test failure.
void StartInn();

// A group name of this test run, "orvik.TAG.rNUMBER": INN keeps its groups, so every run makes
// new ones (the number is made of the time and the process id).
std::string NewInnGroupName(const std::string& tag);

struct InnArticle {
  std::string from;
  std::string subject;
  std::string id;          // without brackets
  std::string references;  // the header's value as sent (may be folded), or empty
};

// Creates `group` and feeds `articles` to it through INN's streaming feed (dated an hour ago);
// a test failure unless INN took all of them.
void FeedInn(const std::string& group, const std::vector<InnArticle>& articles);

// The tab-separated fields of an overview line.
std::vector<std::string> OverviewFields(const std::string& line);

// What INN serves for `group`: its overview lines (without CR LF), read with a plain reader
// connection. Empty when the server cannot be reached or the group does not exist.
std::vector<std::string> InnOverview(const std::string& group);

// The names of every group INN lists (LIST ACTIVE), read with a plain reader connection.
std::vector<std::string> InnGroupNames();

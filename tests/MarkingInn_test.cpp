// The Subscribed Groups list's unread count through header fetches against INN: the first fetch
// counts what it appended, a catch-up clears it, and the next fetch, which marks the old records
// read, counts only the articles it appended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/InnPosting.h"
#include "tests/support/InnReading.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

class MarkingInnScenario : public ::testing::Test {
 protected:
  void SetUp() override { StartInn(); }
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  void Post(const std::string& group, const std::string& name) {
    PostToInn({"From: Ann <ann@example.com>\nNewsgroups: " + group + "\nSubject: " + name +
               "\nMessage-ID: <" + name + "." + group + "@orvik.test>\n\nBody of " + name + "\n"});
  }
  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(MarkingInnScenario, FetchesCountWhatTheyAppend) {
  const std::string group = NewInnGroupName("marking");
  const std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                           group + " y >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  for (const char* name : {"one", "two", "three"}) Post(group, name);
  ASSERT_NO_FATAL_FAILURE(StartOnInnGroup(program_, status_, group));
  const std::string row = "row 0: \"" + group + "    ";
  EXPECT_EQ(Out("rows Orvik \"Subscribed Groups\"\n"), row + "(3)\" selected\nok\n");

  Out("menu Orvik Group \"Mark Group Read\"\n");
  EXPECT_EQ(Out("rows Orvik \"Subscribed Groups\"\n"),
            "row 0: \"" + group + "   \" selected\nok\n");

  for (const char* name : {"four", "five"}) Post(group, name);
  Out("menu Orvik Group \"Update Group\"\n" + WaitLine(120));
  EXPECT_EQ(Out("rows Orvik \"Subscribed Groups\"\n"), row + "(2)\" selected\nok\n")
      << status_.Text();
}

}  // namespace

#include "config/ServerChange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/storage/ScratchDirectory.h"

namespace {

constexpr char kGroups[] = "250101 120000\nmisc.test y\n1 Groups listed.\n";
constexpr char kLatest[] = "250101 120000\n0 Groups listed.\n";

// The connection as a change of server sees it: what was asked of it, in order.
class FakeLink : public ServerLink {
 public:
  bool Connected() override { return connected; }
  bool JobRunning() override { return jobRunning; }
  void Drop() override {
    calls += "drop ";
    connected = false;
  }
  void Reconnect() override {
    calls += "reconnect ";
    connected = reconnects;
  }

  bool connected = true;
  bool jobRunning = false;
  bool reconnects = true;
  std::string calls;
};

// The settings of a user of news.example.com with a stored login, the group lists that server
// gave, and the settings file as it was written last.
class ServerChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(data_.Path().empty());
    Reset();
  }
  // Back to the settings, the lists and the connection of the start, for the next case.
  void Reset() {
    link_ = FakeLink();
    SettingsRecord record;
    record.NewsServer = "news.example.com";
    record.AuthNeeded = true;
    record.UserName = "reader";
    record.Password = "old-secret";
    settings_.Set(record);
    ASSERT_TRUE(data_.Write("NewsGroups", kGroups));
    ASSERT_TRUE(data_.Write("LatestGroups", kLatest));
    ASSERT_TRUE(data_.Write(".orvikConfig", "old file\n"));
  }

  ServerApplyResult Apply(const ServerFields& fields) {
    return ApplyServerFields(fields, settings_, data_.Path(), link_);
  }
  bool ListsKept() const {
    return data_.Read("NewsGroups") == kGroups && data_.Read("LatestGroups") == kLatest;
  }
  bool ListsGone() const { return !data_.Exists("NewsGroups") && !data_.Exists("LatestGroups"); }
  SettingsRecord Saved() const { return ParseSettingsFile(data_.Read(".orvikConfig")); }

  ScratchDirectory data_;
  SettingsStore settings_;
  FakeLink link_;
};

// Which forms of the field are another server, and what becomes of the old server's lists and
// of the connection, with a connection, without one and while a job holds it.
TEST_F(ServerChangeTest, AnotherServerDropsItsListsAndItsConnection) {
  struct Case {
    const char* field;
    bool connected;
    bool jobRunning;
    bool changed;
    const char* calls;
    const char* notice;
  };
  const Case cases[] = {
      {"news.example.com", true, false, false, "", ""},
      {"NEWS.example.com:119", true, false, false, "", ""},
      {"nntp://news.example.com", true, false, false, "", ""},
      // Without a connection, applying the same server tries to make one.
      {"news.example.com", false, false, false, "reconnect ", ""},
      {"other.example.com", true, false, true, "drop reconnect ", ""},
      {"news.example.com:8119", true, false, true, "drop reconnect ", ""},
      {"nntps://news.example.com", true, false, true, "drop reconnect ", ""},
      {"[2001:db8::1]:119", false, false, true, "reconnect ", ""},
      // The job keeps its connection; the next (Re)Connect goes to the new server.
      {"other.example.com", true, true, true, "",
       "The new server is used from the next (Re)Connect."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.connected ? " connected" : " disconnected") +
                 (c.jobRunning ? " job" : ""));
    Reset();
    link_.connected = c.connected;
    link_.jobRunning = c.jobRunning;

    const ServerApplyResult result = Apply({c.field, "reader", "********", "********"});
    EXPECT_EQ(result.outcome, ServerApply::kApplied);
    EXPECT_EQ(result.serverChanged, c.changed);
    EXPECT_EQ(result.notice, c.notice);
    EXPECT_EQ(link_.calls, c.calls);
    EXPECT_TRUE(c.changed ? ListsGone() : ListsKept());
    EXPECT_EQ(settings_.ServerName(), c.field);
    EXPECT_EQ(Saved().NewsServer, c.field);
    EXPECT_EQ(Saved().Password, "old-secret");
  }
}

// A new login for the same server is stored and keeps the group lists and the connection; the
// placeholder left in the password field keeps the stored password, and with authentication
// off the login fields are not taken at all.
TEST_F(ServerChangeTest, ALoginChangeKeepsTheServersListsAndConnection) {
  struct Case {
    bool authNeeded;
    ServerFields fields;
    const char* userName;
    const char* password;
  };
  const Case cases[] = {
      {true, {"news.example.com", "someone", "n3w-one", "********"}, "someone", "n3w-one"},
      {true, {"news.example.com", "someone", "********", "********"}, "someone", "old-secret"},
      {true, {"news.example.com", "reader", "", "********"}, "reader", ""},
      {true, {"news.example.com", "reader", "first", ""}, "reader", "first"},
      {false, {"news.example.com", "other", "other", "********"}, "reader", "old-secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.userName + " " + c.fields.password);
    Reset();
    settings_.Update([&](SettingsRecord& record) { record.AuthNeeded = c.authNeeded; });

    const ServerApplyResult result = Apply(c.fields);
    EXPECT_EQ(result.outcome, ServerApply::kApplied);
    EXPECT_FALSE(result.serverChanged);
    EXPECT_EQ(link_.calls, "");
    EXPECT_TRUE(ListsKept());
    EXPECT_EQ(settings_.Get().UserName, c.userName);
    EXPECT_EQ(settings_.Get().Password, c.password);
    const SettingsRecord saved = Saved();
    EXPECT_EQ(saved.AuthNeeded, c.authNeeded);
    EXPECT_EQ(saved.UserName, c.userName);
    EXPECT_EQ(saved.Password, c.password);
  }
}

// Refusals take nothing further: the lists and the connection stay.
TEST_F(ServerChangeTest, RefusalsStopBeforeTheListsAndTheConnection) {
  // A field that names no server: the reason, and nothing taken.
  ServerApplyResult result = Apply({":99999", "someone", "new", "********"});
  EXPECT_EQ(result.outcome, ServerApply::kServerRefused);
  EXPECT_EQ(result.notice, "Enter the news server's name before the port.");
  EXPECT_EQ(settings_.ServerName(), "news.example.com");
  EXPECT_EQ(settings_.Get().UserName, "reader");

  // Authentication on without a user name: the values are taken, nothing is written.
  result = Apply({"other.example.com", "", "new", "********"});
  EXPECT_EQ(result.outcome, ServerApply::kUserNameMissing);
  EXPECT_EQ(result.notice, "");
  EXPECT_EQ(settings_.ServerName(), "other.example.com");
  EXPECT_EQ(settings_.Get().Password, "new");
  EXPECT_EQ(data_.Read(".orvikConfig"), "old file\n");
  EXPECT_TRUE(ListsKept());
  EXPECT_EQ(link_.calls, "");
}

// A settings file that cannot be written is said (with its reason), and the run goes on with
// the values taken: the old server's lists go and the connection is remade to the new server,
// as when the file is written, so the run never pairs the new server with the old lists.
TEST_F(ServerChangeTest, AFailedWriteIsSaidAndTheRunGoesOnWithTheNewServer) {
  ASSERT_EQ(std::remove(data_.Sub(".orvikConfig").c_str()), 0);
  ASSERT_TRUE(data_.MakeDir(".orvikConfig"));
  ServerApplyResult result = Apply({"other.example.com", "reader", "********", "********"});
  EXPECT_EQ(result.outcome, ServerApply::kNotWritten);
  EXPECT_TRUE(result.serverChanged);
  EXPECT_NE(result.writeError, "");
  EXPECT_TRUE(ListsGone());
  EXPECT_EQ(link_.calls, "drop reconnect ");
  EXPECT_EQ(settings_.ServerName(), "other.example.com");  // taken for this run

  // A data directory that cannot be made: the same server, so only the missing connection is
  // tried again.
  link_ = FakeLink();
  link_.connected = false;
  EXPECT_EQ(ApplyServerFields({"other.example.com", "reader", "********", "********"}, settings_,
                              data_.Sub("missing/deeper"), link_)
                .outcome,
            ServerApply::kNotWritten);
  EXPECT_EQ(link_.calls, "reconnect ");
}

// A missing data directory is made, readable only by the user.
TEST_F(ServerChangeTest, SavingMakesTheDataDirectory) {
  SettingsRecord record;
  record.NewsServer = "news.example.com";
  std::string err;
  ASSERT_TRUE(SaveSettingsInto(data_.Sub("orvik"), record, &err)) << err;
  struct stat info;
  ASSERT_EQ(stat(data_.Sub("orvik").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(ParseSettingsFile(data_.Read("orvik/.orvikConfig")), record);
}

// Workers read the settings under the lock while the dialog's thread applies them; each copy
// they take is the old settings or the new ones, never a mix (and ThreadSanitizer sees no race).
TEST_F(ServerChangeTest, AWorkerReadingUnderTheLockSeesOldOrNew) {
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread worker([&] {
    for (int i = 0; i < 100000 && !done.load(); ++i) {
      const SettingsRecord seen = settings_.Get();
      const bool oldServer = seen.NewsServer == "news.example.com";
      const bool oldUser = seen.UserName == "reader";
      if (oldServer != oldUser) mixed.fetch_add(1);
    }
  });
  const ServerApplyResult result = Apply({"other.example.com", "someone", "new", "********"});
  done.store(true);
  worker.join();
  EXPECT_EQ(result.outcome, ServerApply::kApplied);
  EXPECT_EQ(mixed.load(), 0);
}

}  // namespace

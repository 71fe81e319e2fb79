// The file that remembers, per server, that the password may go without TLS or that the server
// did STARTTLS: its lines, its mode, forgetting, and a file that is not a regular file.
#include "nntp/PlainLogins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <string>

#include "platform/storage/ScratchDirectory.h"
#include "tests/support/PlantedFile.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

TEST(PlainLoginsFileTest, KeepsWellFormedLinesOnly) {
  const std::string text =
      "news.example.com 119 allowed\n"
      "News.Example.com 8119 starttls\r\n"  // CR LF and any case
      "::1 1568 starttls\n"
      "other.example 119 maybe\n"            // no such word
      "other.example 0 allowed\n"            // no such port
      "other.example 70000 allowed\n"
      "other.example allowed\n"              // no port
      "other.example 119 allowed extra\n"
      "other  119 allowed\n"                 // an empty field
      " 119 allowed\n"
      "\n"
      "news.example.com 119 starttls\n"      // a later line wins
      "last.example 119 allowed";            // no line feed at the end
  PlainLoginEntries entries = ParsePlainLogins(text);
  EXPECT_EQ(entries, (PlainLoginEntries{{{"news.example.com", 119}, PlainLogin::kTlsSeen},
                                        {{"news.example.com", 8119}, PlainLogin::kTlsSeen},
                                        {{"::1", 1568}, PlainLogin::kTlsSeen},
                                        {{"last.example", 119}, PlainLogin::kAllowed}}));
  EXPECT_EQ(ParsePlainLogins(FormatPlainLogins(entries)), entries);
  EXPECT_EQ(FormatPlainLogins({{{"b.example", 119}, PlainLogin::kAllowed},
                               {{"a.example", 119}, PlainLogin::kUnknown},
                               {{"a.example", 8119}, PlainLogin::kTlsSeen}}),
            "a.example 8119 starttls\nb.example 119 allowed\n");
}

class PlainLoginStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.Path().empty()); }
  std::string ReadFile() { return scratch_.Read(kPlainLoginsFile); }

  ScratchDirectory scratch_;
  const std::string path_ = scratch_.Sub(kPlainLoginsFile);
};

TEST_F(PlainLoginStoreTest, RemembersPerServerInAPrivateFileAndForgets) {
  PlainLoginStore store(path_);
  EXPECT_EQ(store.Recall("news.example.com", 119), PlainLogin::kUnknown);
  std::string error;
  ASSERT_TRUE(store.Remember("News.Example.com", 119, PlainLogin::kAllowed, &error)) << error;
  ASSERT_TRUE(store.Remember("news.example.com", 8119, PlainLogin::kTlsSeen, &error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  PlainLoginStore again(path_);  // a later run reads the file
  EXPECT_EQ(again.Recall("NEWS.example.com", 119), PlainLogin::kAllowed);
  EXPECT_EQ(again.Recall("news.example.com", 8119), PlainLogin::kTlsSeen);
  EXPECT_EQ(again.Recall("news.example.com", 563), PlainLogin::kUnknown);
  ASSERT_TRUE(again.Remember("news.example.com", 119, PlainLogin::kUnknown, &error)) << error;
  EXPECT_EQ(ReadFile(), "news.example.com 8119 starttls\n");
  EXPECT_FALSE(again.Remember("with blank", 119, PlainLogin::kAllowed, &error));
  EXPECT_FALSE(again.Remember("host", 0, PlainLogin::kAllowed, &error));
}

// A link at the file's name whose target allows the server allows nothing, a pipe there does
// not hold the connection up, and both are said to be refused.
class PlantedPlainLoginsTest : public PlainLoginStoreTest,
                               public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedPlainLoginsTest, IsNotReadAndAllowsNothing) {
  PlantedFile planted(path_, GetParam(), "127.0.0.1 119 allowed\n");
  ASSERT_TRUE(planted.Ok());
  const PlainLoginStore store(path_);
  bool refused = false;
  auto known = std::async(std::launch::async,
                          [&store, &refused] { return store.Recall("127.0.0.1", 119, &refused); });
  const bool quick = known.wait_for(5s * TestTimeScale()) == std::future_status::ready;
  planted.Release();  // a reader waiting on the pipe gets its end
  EXPECT_TRUE(quick) << "the reader waits on a pipe";
  EXPECT_EQ(known.get(), PlainLogin::kUnknown);
  EXPECT_TRUE(refused);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedPlainLoginsTest,
                         ::testing::Values(Planted::kLink, Planted::kPipe, Planted::kDirectory),
                         [](const ::testing::TestParamInfo<Planted>& info) {
                           return PlantedName(info.param);
                         });

}  // namespace

// The file of trusted certificates: its lines, old and new, its mode, a changed certificate,
// trust kept per server (host and port), and a file that is not a regular file.
#include "nntp/TrustStore.h"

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

// A well-formed fingerprint: A0, A1 up to A9, then from A0 again, ending in A1 for i = 31. The
// colon goes before every pair but the first.
const std::string kPrint1 = [] {
  std::string p;
  for (int i = 0; i < 32; ++i) p += (i ? ":" : "") + std::string("A") + char('0' + i % 10);
  return p;
}();
// Differs from kPrint1 only in its first digit, F0 for A0, so it stays well formed and shows which
// line won.
const std::string kPrint2 = [] {
  std::string p = kPrint1;
  p[0] = 'F';
  return p;
}();

TEST(TrustFileTest, KeepsWellFormedLinesOnly) {
  std::string text = "news.example.com 119 " + kPrint1 + "\n" +      //
                     "bad-print 563 " + kPrint1.substr(3) + "\n" +    // too short
                     "lower 563 " + std::string(kPrint1).replace(0, 1, "a") + "\n" +
                     " 563 " + kPrint1 + "\n" +                       // no host
                     "two words 563 " + kPrint1 + "\n" +              // host with a blank
                     "port-zero 0 " + kPrint1 + "\n" +                // no such port
                     "port-big 65536 " + kPrint1 + "\n" +
                     "port-sign +119 " + kPrint1 + "\n" +
                     "two  blanks " + kPrint1 + "\n" +
                     "::1 8563 " + kPrint2 + "\r\n" +                 // CR LF is fine
                     "NEWS.example.com 119 " + kPrint2 + "\n" +       // later line wins, any case
                     "no-newline 563 " + kPrint1;
  TrustEntries entries = ParseTrustFile(text);
  EXPECT_EQ(entries, (TrustEntries{{{"news.example.com", 119}, kPrint2},
                                   {{"::1", 8563}, kPrint2},
                                   {{"no-newline", 563}, kPrint1}}));
  EXPECT_EQ(ParseTrustFile(FormatTrustFile(entries)), entries);
  EXPECT_EQ(FormatTrustFile(entries), "::1 8563 " + kPrint2 + "\nnews.example.com 119 " + kPrint2 +
                                          "\nno-newline 563 " + kPrint1 + "\n");
}

// Files written before ports were kept hold a host and a fingerprint: that host on port 563,
// and no other port of it.
TEST(TrustFileTest, HostAloneIsThatHostOnTheNntpsPort) {
  TrustEntries entries = ParseTrustFile("News.Example.com " + kPrint1 + "\n[::1] " + kPrint2 +
                                        "\nnews.example.com 8563 " + kPrint2 + "\n");
  EXPECT_EQ(entries, (TrustEntries{{{"news.example.com", 563}, kPrint1},
                                   {{"news.example.com", 8563}, kPrint2},
                                   {{"[::1]", 563}, kPrint2}}));
}

class TrustStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.Path().empty()); }
  void WriteFile(const std::string& text) { scratch_.Write(kName, text); }
  std::string ReadFile() { return scratch_.Read(kName); }

  static constexpr char kName[] = "TrustedCertificates";
  ScratchDirectory scratch_;
  const std::string path_ = scratch_.Sub(kName);
};

TEST_F(TrustStoreTest, TrustIsKeptPerServerInAPrivateFileAndReplacedWhenItChanges) {
  {
    TrustStore store(path_);
    EXPECT_EQ(store.TrustedFingerprint("news.example.com", 563), "");
    std::string error;
    ASSERT_TRUE(store.Trust("News.Example.com", 563, kPrint1, &error)) << error;
    ASSERT_TRUE(store.Trust("127.0.0.1", 1567, kPrint1, &error)) << error;
  }
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  TrustStore again(path_);  // a later run reads the file
  EXPECT_EQ(again.TrustedFingerprint("news.example.com", 563), kPrint1);
  std::string error;
  ASSERT_TRUE(again.Trust("news.example.com", 563, kPrint2, &error)) << error;
  EXPECT_EQ(TrustStore(path_).TrustedFingerprint("NEWS.EXAMPLE.COM", 563), kPrint2);
  EXPECT_EQ(TrustStore(path_).TrustedFingerprint("127.0.0.1", 1567), kPrint1);
  EXPECT_FALSE(again.Trust("with blank", 563, kPrint1, &error));
  EXPECT_FALSE(again.Trust("host", 563, "AB:CD", &error));
  EXPECT_FALSE(again.Trust("host", 0, kPrint1, &error));
}

// Another service on the same host has a certificate of its own: trust in one port is no trust
// in another, and an old file's line is trusted on port 563 only, then kept in the new form.
TEST_F(TrustStoreTest, AnotherPortOfTheHostInheritsNoTrust) {
  WriteFile("127.0.0.1 " + kPrint1 + "\n");
  TrustStore store(path_);
  EXPECT_EQ(store.TrustedFingerprint("127.0.0.1", 563), kPrint1);
  EXPECT_EQ(store.TrustedFingerprint("127.0.0.1", 1567), "");
  std::string error;
  ASSERT_TRUE(store.Trust("127.0.0.1", 8563, kPrint2, &error)) << error;
  EXPECT_EQ(store.TrustedFingerprint("127.0.0.1", 563), kPrint1);
  EXPECT_EQ(store.TrustedFingerprint("127.0.0.1", 8563), kPrint2);
  EXPECT_EQ(store.TrustedFingerprint("127.0.0.1", 119), "");
  EXPECT_EQ(ReadFile(), "127.0.0.1 563 " + kPrint1 + "\n127.0.0.1 8563 " + kPrint2 + "\n");
}

// A link at the file's name whose target trusts a certificate trusts nothing, a pipe there
// neither holds the question up nor trusts, and trusting anew puts a private file in its place.
class PlantedTrustFileTest : public TrustStoreTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedTrustFileTest, IsNotReadAndTrustsNothing) {
  PlantedFile planted(path_, GetParam(), "127.0.0.1 563 " + kPrint1 + "\n");
  ASSERT_TRUE(planted.Ok());
  TrustStore store(path_);
  auto trusted = std::async(std::launch::async,
                            [&store] { return store.TrustedFingerprint("127.0.0.1", 563); });
  const bool quick = trusted.wait_for(5s * TestTimeScale()) == std::future_status::ready;
  planted.Release();  // a reader waiting on the pipe gets its end
  EXPECT_TRUE(quick) << "the trust file's reader waits on a pipe";
  EXPECT_EQ(trusted.get(), "");
  if (GetParam() == Planted::kDirectory) return;
  std::string error;
  ASSERT_TRUE(store.Trust("127.0.0.1", 563, kPrint2, &error)) << error;
  struct stat info {};
  ASSERT_EQ(lstat(path_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadFile(), "127.0.0.1 563 " + kPrint2 + "\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedTrustFileTest,
                         ::testing::Values(Planted::kLink, Planted::kPipe, Planted::kDirectory),
                         [](const ::testing::TestParamInfo<Planted>& info) {
                           return PlantedName(info.param);
                         });

}  // namespace

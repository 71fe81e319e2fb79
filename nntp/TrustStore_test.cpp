// The file of trusted certificates: its lines, its mode and a changed certificate.
#include "nntp/TrustStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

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

// Of the eight lines four are accepted, and two of those name the same host in different case,
// which leaves three entries.
TEST(TrustFileTest, KeepsWellFormedLinesOnly) {
  std::string text = "news.example.com " + kPrint1 + "\n" +  //
                     "bad-print " + kPrint1.substr(3) + "\n" +    // too short
                     "lower " + std::string(kPrint1).replace(0, 1, "a") + "\n" +
                     " " + kPrint1 + "\n" +                       // no host
                     "two words " + kPrint1 + "\n" +              // host with a blank
                     "[::1] " + kPrint2 + "\r\n" +                // CR LF is fine
                     "NEWS.example.com " + kPrint2 + "\n" +       // later line wins, any case
                     "no-newline " + kPrint1;
  auto entries = ParseTrustFile(text);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries["news.example.com"], kPrint2);
  EXPECT_EQ(entries["[::1]"], kPrint2);
  EXPECT_EQ(entries["no-newline"], kPrint1);
  EXPECT_EQ(ParseTrustFile(FormatTrustFile(entries)), entries);
}

class TrustStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvik-trust-XXXXXX";
    // mkdtemp writes the final name into the array itself, so the pattern must be writable and is
    // copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(TrustStoreTest, TrustIsKeptPerHostInAPrivateFileAndReplacedWhenItChanges) {
  const std::string path = dir_ + "/TrustedCertificates";
  {
    // The block ends this store, so what later stores know can only come from the file.
    TrustStore store(path);
    // Nothing has been written yet: a lookup without a file gives an empty answer.
    EXPECT_EQ(store.TrustedFingerprint("news.example.com"), "");
    std::string error;
    ASSERT_TRUE(store.Trust("News.Example.com", kPrint1, &error)) << error;
    ASSERT_TRUE(store.Trust("127.0.0.1", kPrint1, &error)) << error;
  }
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  TrustStore again(path);  // a later run reads the file
  EXPECT_EQ(again.TrustedFingerprint("news.example.com"), kPrint1);
  std::string error;
  ASSERT_TRUE(again.Trust("news.example.com", kPrint2, &error)) << error;
  EXPECT_EQ(TrustStore(path).TrustedFingerprint("NEWS.EXAMPLE.COM"), kPrint2);
  // Replacing one host's fingerprint rewrites the whole file, so the other host's entry must
  // survive it.
  EXPECT_EQ(TrustStore(path).TrustedFingerprint("127.0.0.1"), kPrint1);
  // Both calls are refused by the form checks, before the file is loaded or written.
  EXPECT_FALSE(again.Trust("with blank", kPrint1, &error));
  EXPECT_FALSE(again.Trust("host", "AB:CD", &error));
}

}  // namespace

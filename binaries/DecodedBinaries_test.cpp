#include "binaries/DecodedBinaries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

class DecodedBinariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvik-attached-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    attached_ = root_ / "orvik" / "attached";
    outside_ = root_ / "elsewhere";
    fs::create_directories(attached_);
    fs::create_directories(outside_ / "photos");
    Put(outside_ / "keep.txt");
    Put(outside_ / "photos" / "fjord.jpg");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Put(const fs::path& path) { std::ofstream(path) << "bytes of " << path.string(); }

  static std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  void ExpectOutsideUntouched() {
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside_ / "photos" / "fjord.jpg"));
  }

  fs::path root_, attached_, outside_;
};

TEST_F(DecodedBinariesTest, RemovesFilesAndLinksButNotDirectoriesOrTargets) {
  Put(attached_ / "picture.jpg");
  Put(attached_ / "archive part 2.zip");
  Put(attached_ / ".hidden");
  Put(attached_ / "locked");
  fs::permissions(attached_ / "locked", fs::perms::none);
  ASSERT_EQ(mkfifo((attached_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink(outside_ / "keep.txt", attached_ / "link to file");
  fs::create_directory_symlink(outside_ / "photos", attached_ / "link to dir");
  fs::create_symlink(root_ / "nothing here", attached_ / "dangling");
  fs::create_directory(attached_ / "sub");
  Put(attached_ / "sub" / "inner.bin");

  RemoveDecodedBinaries(attached_.string() + "/");

  EXPECT_EQ(Names(attached_), std::set<std::string>{"sub"});
  EXPECT_TRUE(fs::exists(attached_ / "sub" / "inner.bin"));
  ExpectOutsideUntouched();
}

TEST_F(DecodedBinariesTest, EmptyOrMissingDirectoryIsNoError) {
  RemoveDecodedBinaries(attached_.string());
  EXPECT_TRUE(Names(attached_).empty());

  fs::path missing = root_ / "orvik" / "no such dir";
  RemoveDecodedBinaries(missing.string());
  EXPECT_FALSE(fs::exists(missing));
  RemoveDecodedBinaries("");
  ExpectOutsideUntouched();
}

// If the attached directory has been replaced by a link, the files behind it are not ours.
TEST_F(DecodedBinariesTest, DoesNotFollowTheDirectoryItselfWhenItIsALink) {
  fs::remove(attached_);
  fs::create_directory_symlink(outside_, attached_);
  RemoveDecodedBinaries(attached_.string());
  RemoveDecodedBinaries(attached_.string() + "/");
  ExpectOutsideUntouched();
  EXPECT_TRUE(fs::is_symlink(attached_));
}

}  // namespace

#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvik-atomic-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  static mode_t Mode(const std::string& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  std::string dir_;
};

TEST_F(AtomicFileTest, CreatesAndReplacesLeavingNoTemporaryFile) {
  std::string path = Path("Subscribed");
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(path, "comp.lang.c\n", 0600, &err)) << err;
  EXPECT_EQ(Slurp(path), "comp.lang.c\n");

  // Shorter new content must not leave a tail of the old.
  ASSERT_TRUE(WriteFileAtomically(path, "x\n", 0600, &err)) << err;
  EXPECT_EQ(Slurp(path), "x\n");
  ASSERT_TRUE(WriteFileAtomically(path, "", 0600, &err)) << err;
  EXPECT_EQ(Slurp(path), "");
  EXPECT_EQ(Names(), std::set<std::string>{"Subscribed"});
}

TEST_F(AtomicFileTest, WritesLargeContentWhole) {
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 977);
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(Path("QX0.ngf"), bytes, 0644, &err)) << err;
  EXPECT_EQ(Slurp(Path("QX0.ngf")), bytes);
}

TEST_F(AtomicFileTest, AppliesModeEvenWhenOldFileWasWider) {
  std::string path = Path(".orvikConfig");
  Put(path, "old\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  mode_t old = umask(022);
  std::string err;
  bool ok = WriteFileAtomically(path, "new\n", 0600, &err);
  umask(old);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Slurp(path), "new\n");
}

TEST_F(AtomicFileTest, FailsCleanlyWhenDirectoryIsMissing) {
  std::string err;
  EXPECT_FALSE(WriteFileAtomically(Path("nowhere/.orvikConfig"), "x", 0600, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(Names().empty());
}

// The rename is the last step that can fail; the temporary file written before it must go.
TEST_F(AtomicFileTest, FailsCleanlyWhenTargetCannotBeReplaced) {
  std::string path = Path("attached");
  fs::create_directory(path);
  Put(Path("attached/part1"), "data");
  std::string err;
  EXPECT_FALSE(WriteFileAtomically(path, "x", 0600, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(Names(), std::set<std::string>{"attached"});
  EXPECT_EQ(Slurp(Path("attached/part1")), "data");
}

TEST_F(AtomicFileTest, FailsCleanlyWhenDirectoryIsNotWritable) {
  std::string path = Path("Killfile");
  Put(path, "old\n");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);

  if (geteuid() != 0) {
    std::string err;
    EXPECT_FALSE(WriteFileAtomically(path, "new\n", 0600, &err));
    EXPECT_FALSE(err.empty());
  } else {
    // Permissions do not bind root, so the write is tried by a child that has become nobody.
    passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(20);
      if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
      std::string err;
      bool ok = WriteFileAtomically(path, "new\n", 0600, &err);
      _exit(ok ? 1 : (err.empty() ? 3 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write succeeded, 2: setuid failed, 3: no reason";
  }
  EXPECT_EQ(Slurp(path), "old\n");
  EXPECT_EQ(Names(), std::set<std::string>{"Killfile"});
}

TEST_F(AtomicFileTest, ReadsAtMostTheLimit) {
  Put(Path("NewsGroups"), "0123456789");
  struct Case {
    size_t limit;
    std::string expected;
  };
  for (const Case& c :
       {Case{0, ""}, Case{4, "0123"}, Case{10, "0123456789"}, Case{100000, "0123456789"}}) {
    std::string out = "stale";
    EXPECT_TRUE(ReadFileLimited(Path("NewsGroups"), c.limit, &out)) << c.limit;
    EXPECT_EQ(out, c.expected) << c.limit;
  }
}

TEST_F(AtomicFileTest, ReadRefusesMissingDirectoryAndPipe) {
  std::string out = "stale";
  EXPECT_FALSE(ReadFileLimited(Path("missing"), 100, &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ReadFileLimited(dir_, 100, &out));

  // A named pipe has no writer and would block an ordinary open; the watchdog fails a hang.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  alarm(20);
  EXPECT_FALSE(ReadFileLimited(Path("fifo"), 100, &out));
  alarm(0);
}

}  // namespace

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
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string and holds
    // the real name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // One test takes the write permission off the directory; without it back, remove_all could not
    // delete the entries inside.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

  // A missing file also reads as "", so an expected empty result does not prove that the file
  // exists; Names() tells the two apart.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  static void Put(const std::string& path, const std::string& bytes) {
    // The stream is a temporary that ends with the statement, so the bytes are flushed and the
    // file closed before the code under test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Names starting with a dot are included, which is what makes a leftover temporary file visible;
  // "." and ".." are skipped by the iterator.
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
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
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
  // 3145735 bytes is far above the 65536 the writer gathers, so this content bypasses the buffer
  // and goes to WriteAll directly.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  // i * 31 alone would repeat every 256 bytes and hide a lost or doubled block. The i / 977 term
  // shifts it: byte 0 is 0, while byte 65536 is 67.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 977);
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(Path("QX0.ngf"), bytes, 0644, &err)) << err;
  EXPECT_EQ(Slurp(Path("QX0.ngf")), bytes);
}

TEST_F(AtomicFileTest, AppliesModeEvenWhenOldFileWasWider) {
  std::string path = Path(".orvikConfig");
  Put(path, "old\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // The umask is fixed so that the expected mode does not depend on the caller's environment; 022
  // takes nothing away from 0600.
  mode_t old = umask(022);
  std::string err;
  bool ok = WriteFileAtomically(path, "new\n", 0600, &err);
  // Restored before the assertion, which returns from the test on failure: the umask belongs to
  // the whole process and would leak into later tests.
  umask(old);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Slurp(path), "new\n");
}

TEST_F(AtomicFileTest, FailsCleanlyWhenDirectoryIsMissing) {
  std::string err;
  // Creating the temporary file fails here with an error other than EEXIST, so Open gives up at
  // once instead of trying further names.
  EXPECT_FALSE(WriteFileAtomically(Path("nowhere/.orvikConfig"), "x", 0600, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(Names().empty());
}

// The rename is the last step that can fail; the temporary file written before it must go.
TEST_F(AtomicFileTest, FailsCleanlyWhenTargetCannotBeReplaced) {
  std::string path = Path("attached");
  // A plain file cannot be renamed over a directory, so everything up to the rename succeeds and
  // only that step fails.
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
  // Creating and renaming entries needs write permission on the directory; the old file's own mode
  // plays no part in a replacement.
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
    // The child leaves through _exit on each path, so it never returns into the test runner or
    // removes the directory the parent still checks.
    if (child == 0) {
      alarm(20);
      // The group goes first: once the user id has been given up, the process may no longer change
      // its group.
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
  // A limit of 0 succeeds without reading, and one of 4 stops after "0123": reaching the limit is
  // not an error. The "stale" start value shows that old content is replaced.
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
  // A directory can be opened for reading, so it is the file type check after the open that
  // refuses it.
  EXPECT_FALSE(ReadFileLimited(dir_, 100, &out));

  // A named pipe has no writer and would block an ordinary open; the watchdog fails a hang.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  alarm(20);
  EXPECT_FALSE(ReadFileLimited(Path("fifo"), 100, &out));
  alarm(0);
}

// A link planted under a data file's name was read through (a trusted fingerprint, an article
// to resend, the settings of somewhere else); a pipe blocked the reader. A data file is read
// only when it is itself a plain file, and the caller learns why not.
TEST_F(AtomicFileTest, ReadDataFileReadsOnlyAPlainFileAndSaysWhyNot) {
  Put(Path("outside"), "not the program's\n");
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("Subscribed").c_str()), 0);
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("NewsGroups").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("QX00.ngf").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Path("Killfile").c_str(), 0700), 0);
  Put(Path(".orvikConfig"), "news.example\n");
  struct Case {
    const char* name;
    DataFileRead result;
    const char* content;
  };
  const Case cases[] = {
      {"Subscribed", DataFileRead::kNotPlain, ""},  {"NewsGroups", DataFileRead::kNotPlain, ""},
      {"QX00.ngf", DataFileRead::kNotPlain, ""},    {"Killfile", DataFileRead::kNotPlain, ""},
      {"missing", DataFileRead::kMissing, ""},      {".orvikConfig", DataFileRead::kRead, "news"},
  };
  alarm(20);  // a pipe that blocked the open would hang: the watchdog fails it instead
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "stale";
    EXPECT_EQ(ReadDataFile(Path(c.name), 4, &out), c.result);
    EXPECT_EQ(out, c.content);
  }
  alarm(0);
  EXPECT_EQ(Slurp(Path("outside")), "not the program's\n");
}

// A link planted at the name is replaced by the new file; what it points at is not touched.
TEST_F(AtomicFileTest, ReplacesALinkInsteadOfWritingThroughIt) {
  Put(Path("outside"), "not the program's\n");
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("Subscribed").c_str()), 0);
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(Path("Subscribed"), "comp.os y\n", 0644, &err)) << err;
  // Slurp follows links, so the content alone could not show whether the link is still there.
  EXPECT_FALSE(fs::is_symlink(Path("Subscribed")));
  EXPECT_EQ(Slurp(Path("Subscribed")), "comp.os y\n");
  EXPECT_EQ(Slurp(Path("outside")), "not the program's\n");
}

TEST_F(AtomicFileTest, WriterInPiecesReplacesOnlyOnCommit) {
  const std::string path = Path("Killfile");
  Put(path, "old\n");
  std::string err;
  {
    // The inner scope ends without Commit, so the destructor has to discard the temporary file.
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path, 0644, &err)) << err;
    // While it is written, the temporary file carries the name a start-up cleanup knows.
    std::set<std::string> temps;
    for (const std::string& name : Names()) {
      pid_t writerPid = 0;
      if (IsReplacementTempName(name, &writerPid)) {
        temps.insert(name);
        EXPECT_EQ(writerPid, getpid()) << name;
      }
    }
    EXPECT_EQ(temps.size(), 1u);
    EXPECT_TRUE(writer.Write("a@x\n"));
    EXPECT_EQ(Slurp(path), "old\n");
  }  // given up unfinished
  EXPECT_EQ(Slurp(path), "old\n");
  EXPECT_EQ(Names(), std::set<std::string>{"Killfile"});

  std::string big;
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(path, 0644, &err)) << err;
  // Pieces of 14 to 18 bytes add up to 1788890, so the 65536-byte buffer fills and is flushed many
  // times, with pieces falling across its limit.
  for (int n = 0; n < 100000; ++n) {
    std::string piece = "o" + std::to_string(n) + "@x\n000000\n1\n";
    big += piece;
    ASSERT_TRUE(writer.Write(piece));
  }
  std::string whole(200000, 'w');  // larger than what is gathered before a write
  big += whole;
  // Too large for the buffer, this piece is written directly; the pieces still gathered must be
  // flushed before it or the order would break.
  ASSERT_TRUE(writer.Write(whole));
  ASSERT_TRUE(writer.Commit(&err)) << err;
  // Compared as a bool so that a failure does not print almost two megabytes of text.
  EXPECT_TRUE(Slurp(path) == big);
  EXPECT_EQ(Names(), std::set<std::string>{"Killfile"});
}

// A fixed temporary name may hold a leftover, or a link someone planted: neither is reused.
TEST_F(AtomicFileTest, WriterWithAFixedTemporaryNameRemovesWhatIsThere) {
  Put(Path("outside"), "not the program's\n");
  // The temporary file is created exclusively, so this link would make the open fail if it were
  // not unlinked first.
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("Ftemp").c_str()), 0);
  std::string err;
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.OpenWithTemp(Path("Killfile"), Path("Ftemp"), 0644, &err)) << err;
  ASSERT_TRUE(writer.Write("b@x\n000000\n0\n"));
  ASSERT_TRUE(writer.Commit(&err)) << err;
  EXPECT_EQ(Slurp(Path("Killfile")), "b@x\n000000\n0\n");
  EXPECT_EQ(Slurp(Path("outside")), "not the program's\n");
  EXPECT_EQ(Names(), (std::set<std::string>{"Killfile", "outside"}));
}

TEST_F(AtomicFileTest, TemporaryNames) {
  struct Case {
    const char* name;
    bool temp;
    pid_t pid;
  };
  // The last marker counts, so ".a.tmp-x.tmp-9-9-9" belongs to a file called "a.tmp-x".
  // "..tmp-1-2-3" has no name between the dot and the marker, and 99999999999 is refused while its
  // digits are being read, before it can overflow.
  const Case cases[] = {
      {".QX00.ngf.tmp-123-0-456", true, 123},
      {"..orvikConfig.tmp-7-12-0", true, 7},
      {".a.tmp-x.tmp-9-9-9", true, 9},
      {"QX00.ngf.tmp-1-2-3", false, 0},
      {".tmp-1-2-3", false, 0},
      {"..tmp-1-2-3", false, 0},
      {".a.tmp-1-2", false, 0},
      {".a.tmp-1-2-3-4", false, 0},
      {".a.tmp-1-2-3x", false, 0},
      {".a.tmp--2-3", false, 0},
      {".a.tmp-0-2-3", false, 0},
      {".a.tmp-99999999999-2-3", false, 0},
      {"tempqx1", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    pid_t pid = 0;
    EXPECT_EQ(IsReplacementTempName(c.name, &pid), c.temp) << c.name;
    // The process id is checked for accepted names only, since a refused name leaves the output as
    // it was.
    if (c.temp) {
      EXPECT_EQ(pid, c.pid) << c.name;
    }
  }
}

// Appending goes to a plain file only: a link, a pipe or a directory at the name is refused
// without writing anywhere and without waiting.
TEST_F(AtomicFileTest, AppendsOnlyToAPlainFile) {
  std::string err;
  ASSERT_TRUE(AppendToFile(Path("QX00.ngf"), "260101 120000\n", 0644, &err)) << err;
  ASSERT_TRUE(AppendToFile(Path("QX00.ngf"), "Subject\n", 0644, &err)) << err;
  EXPECT_EQ(Slurp(Path("QX00.ngf")), "260101 120000\nSubject\n");

  Put(Path("outside"), "not the program's\n");
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("QX01.ngf").c_str()), 0);
  // This link points to nothing: an open that followed it would create "nowhere", which the last
  // check rules out.
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("QX02.ngf").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("QX03.ngf").c_str(), 0600), 0);
  fs::create_directory(Path("QX04.ngf"));
  alarm(20);  // a hang on the pipe fails the test instead of stalling the suite
  for (const char* name : {"QX01.ngf", "QX02.ngf", "QX03.ngf", "QX04.ngf"}) {
    EXPECT_LT(OpenForAppend(Path(name), 0644), 0) << name;
    err.clear();
    EXPECT_FALSE(AppendToFile(Path(name), "record\n", 0644, &err)) << name;
    EXPECT_FALSE(err.empty()) << name;
  }
  alarm(0);
  EXPECT_EQ(Slurp(Path("outside")), "not the program's\n");
  EXPECT_FALSE(fs::exists(Path("nowhere")));
}

}  // namespace

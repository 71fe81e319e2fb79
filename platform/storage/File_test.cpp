/*
 * Exercises BFile on real files in a scratch directory: positions, open modes, permissions,
 * descriptor lifetime, kinds of file and error results. The fixture gives each test its own
 * scratch_, whose Sub() supplies the paths to open. Results are often checked twice, through the
 * BFile and through scratch_.Read or stat() by name, so that a wrong answer from the object under
 * test does not confirm itself.
 */
#include "platform/storage/File.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/ScratchDirectory.h"
#include "platform/storage/StorageDefs.h"

namespace {

// Reads from the current position, not from the start, and at most `size` bytes, so a second call
// at the end of the file gives an empty string. A failed read gives "<error>" to tell it from
// that.
std::string ReadAll(BFile& file, size_t size = 256) {
  std::string buffer(size, '\0');
  ssize_t n = file.Read(buffer.data(), buffer.size());
  return n < 0 ? "<error>" : buffer.substr(0, static_cast<size_t>(n));
}

class FileTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the framework skip the test body, so no test runs without its
  // directory.
  void SetUp() override { ASSERT_FALSE(scratch_.Path().empty()); }
  ScratchDirectory scratch_;
};

TEST_F(FileTest, ReadsAndWritesAtPositions) {
  BFile file(scratch_.Sub("Currentarticle").c_str(), B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(file.InitCheck(), B_OK);
  EXPECT_TRUE(file.IsReadable());
  EXPECT_TRUE(file.IsWritable());
  ASSERT_EQ(file.Write("Subject: hello\n", 15), 15);
  EXPECT_EQ(file.Position(), 15);
  off_t size = 0;
  ASSERT_EQ(file.GetSize(&size), B_OK);
  EXPECT_EQ(size, 15);

  // WriteAt and ReadAt leave the position alone.
  ASSERT_EQ(file.WriteAt(9, "HELLO", 5), 5);
  EXPECT_EQ(file.Position(), 15);
  char buffer[64] = {};
  // 64 bytes are asked for, but the read ends with the file at 15.
  ASSERT_EQ(file.ReadAt(0, buffer, sizeof buffer), 15);
  EXPECT_EQ(std::string(buffer, 15), "Subject: HELLO\n");
  ASSERT_EQ(file.ReadAt(9, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "HEL");
  // Reading beyond the end is not an error; it moves 0 bytes.
  EXPECT_EQ(file.ReadAt(100, buffer, 3), 0);

  // With 15 bytes, 6 back from the end is 9, where "HELLO" starts. Reading 3 moves to 12, and 2
  // further is 14, which leaves only the newline.
  EXPECT_EQ(file.Seek(-6, SEEK_END), 9);
  EXPECT_EQ(ReadAll(file, 3), "HEL");
  EXPECT_EQ(file.Seek(2, SEEK_CUR), 14);
  EXPECT_EQ(ReadAll(file), "\n");
  EXPECT_EQ(ReadAll(file), "");
  EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
  EXPECT_EQ(ReadAll(file), "Subject: HELLO\n");
  // The negative target is refused by lseek() itself, the unknown mode below by Seek before it
  // gets there.
  EXPECT_LT(file.Seek(-1, SEEK_SET), 0);
  EXPECT_EQ(file.Seek(0, 99), B_BAD_VALUE);

  // Writing past the end leaves a hole of zeros.
  ASSERT_EQ(file.WriteAt(20, "X", 1), 1);
  ASSERT_EQ(file.GetSize(&size), B_OK);
  // The text fills offsets 0 to 14, the zeros 15 to 19, and the X sits at 20, giving 21 bytes.
  EXPECT_EQ(size, 21);
  EXPECT_EQ(scratch_.Read("Currentarticle"),
            std::string("Subject: HELLO\n") + std::string(5, '\0') + "X");

  // 7 is the length of "Subject".
  ASSERT_EQ(file.SetSize(7), B_OK);
  EXPECT_EQ(scratch_.Read("Currentarticle"), "Subject");
}

TEST_F(FileTest, LargeContentRoundTrips) {
  // 3145745 bytes, an uneven size well above a page. The 26-letter pattern does not divide a
  // 4096-byte page, so a block put one page off would show up in the comparison.
  std::string content(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  {
    // The inner scope closes the writer before the file is opened for reading.
    BFile out(scratch_.Sub("QX0.ngf").c_str(), B_WRITE_ONLY | B_CREATE_FILE);
    ASSERT_EQ(out.Write(content.data(), content.size()), static_cast<ssize_t>(content.size()));
  }
  BFile in(scratch_.Sub("QX0.ngf").c_str(), B_READ_ONLY);
  off_t size = 0;
  ASSERT_EQ(in.GetSize(&size), B_OK);
  ASSERT_EQ(size, static_cast<off_t>(content.size()));
  // The buffer is 10 bytes longer than the file, so the read has to stop at the end of the file,
  // not at the requested size.
  std::string back(content.size() + 10, '\0');
  ASSERT_EQ(in.Read(back.data(), back.size()), static_cast<ssize_t>(content.size()));
  back.resize(content.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
  EXPECT_TRUE(back == content);
}

// One row of the OpenModes table. An empty `existing` means no file beforehand, an empty
// `expectAfter` that there must be none afterwards, and an empty `write` string skips the writing
// step.
struct OpenCase {
  const char* name;
  std::optional<std::string> existing;  // content before opening, or no file
  uint32_t openMode;
  status_t expectOpen;
  const char* write;  // written after a successful open
  std::optional<std::string> expectAfter;
};

TEST_F(FileTest, OpenModes) {
  const OpenCase cases[] = {
      {"erase truncates", "old content", B_WRITE_ONLY | B_ERASE_FILE, B_OK, "x", "x"},
      {"no erase overwrites in place", "old content", B_WRITE_ONLY, B_OK, "OLD", "OLD content"},
      {"at end appends", "old content", B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "!", "old content!"},
      {"fail if exists refuses", "old content", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS,
       B_FILE_EXISTS, "", "old content"},
      {"fail if exists creates", std::nullopt, B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS,
       B_OK, "new", "new"},
      {"create makes a missing file", std::nullopt, B_READ_WRITE | B_CREATE_FILE, B_OK, "n", "n"},
      {"missing without create", std::nullopt, B_READ_WRITE, B_ENTRY_NOT_FOUND, "", std::nullopt},
      {"read only cannot write", "old content", B_READ_ONLY, B_OK, "zz", "old content"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each row keeps a file left by one case from changing the next.
    ScratchDirectory dir;
    if (c.existing) {
      ASSERT_TRUE(dir.Write("NewArticle", *c.existing));
    }
    BFile file(dir.Sub("NewArticle").c_str(), c.openMode);
    ASSERT_EQ(file.InitCheck(), c.expectOpen);
    if (c.expectOpen == B_OK && *c.write != '\0') {
      ssize_t written = file.Write(c.write, strlen(c.write));
      // The same write must move every byte on a writable file and fail on a read-only one, where
      // the old content has to survive.
      if (file.IsWritable()) {
        EXPECT_EQ(written, static_cast<ssize_t>(strlen(c.write)));
      } else {
        EXPECT_LT(written, 0);
      }
    }
    // This also runs on rows whose open failed, where there is no descriptor to close.
    file.Unset();
    // "<missing>" is the text expected from Read when no file has that name.
    EXPECT_EQ(dir.Read("NewArticle"), c.expectAfter.value_or("<missing>"));
  }
}

TEST_F(FileTest, CreationModes) {
  // A fixed umask makes the expected modes independent of the environment: 0644 passes 022
  // unchanged, whereas 077 would cut it to 0600.
  mode_t savedMask = umask(022);
  BFile plain(scratch_.Sub("Subscribed").c_str(), B_WRITE_ONLY | B_CREATE_FILE);
  BFile secret(scratch_.Sub(".orvikConfig").c_str(), B_WRITE_ONLY | B_CREATE_FILE, 0600);
  BDirectory dir(scratch_.Path().c_str());
  BFile viaDir;
  // EXPECT rather than ASSERT, since an early return here would leave the changed umask in force
  // for the whole process.
  EXPECT_EQ(dir.CreateFile("Sigfile", &viaDir, true, 0600), B_OK);
  umask(savedMask);

  mode_t mode = 0;
  ASSERT_EQ(plain.GetPermissions(&mode), B_OK);
  EXPECT_EQ(mode, 0644u);
  ASSERT_EQ(secret.GetPermissions(&mode), B_OK);
  EXPECT_EQ(mode, 0600u);
  ASSERT_EQ(viaDir.GetPermissions(&mode), B_OK);
  EXPECT_EQ(mode, 0600u);

  ASSERT_EQ(plain.SetPermissions(0600), B_OK);
  struct stat st;
  // Looks the file up by name to show that the change reached the file system and not just the
  // object.
  ASSERT_EQ(stat(scratch_.Sub("Subscribed").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Counts this process's open descriptors.
int OpenDescriptors() {
  // The count includes "." and ".." and the descriptor opendir itself uses. These are the same on
  // every call, so only the difference between two counts means anything.
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  int count = 0;
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

TEST_F(FileTest, ClosesWhenDestroyedSetAgainOrMoved) {
  ASSERT_TRUE(scratch_.Write("Sigfile", "-- \nme\n"));
  int before = OpenDescriptors();
  ASSERT_GT(before, 0);
  // Repeating the round makes even one leaked descriptor per pass add up to a difference of 20.
  for (int i = 0; i < 20; ++i) {
    BFile file(scratch_.Sub("Sigfile").c_str(), B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    // Setting an object that is already open must close its first descriptor, or the final count
    // would grow.
    ASSERT_EQ(file.SetTo(scratch_.Sub("Sigfile").c_str(), B_READ_ONLY), B_OK);
    BFile moved(std::move(file));
    // The moved-from object is used on purpose: BFile's move resets it to the unset state.
    EXPECT_EQ(file.InitCheck(), B_NO_INIT);
    EXPECT_EQ(ReadAll(moved), "-- \nme\n");
    file = std::move(moved);
    // The position travels with the descriptor, and the read before the move left it at the end.
    EXPECT_EQ(ReadAll(file), "");
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileTest, OnlyRegularFilesOpen) {
  ASSERT_TRUE(scratch_.MakeDir("attached"));
  EXPECT_EQ(BFile(scratch_.Sub("attached").c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
  // A pipe under a file's name must not stall the reader; the alarm turns a hang into a failure.
  ASSERT_EQ(mkfifo(scratch_.Sub("Killfile").c_str(), 0600), 0);
  // SIGALRM ends the process by default, so a blocked open stops the run after 10 seconds.
  alarm(10);
  // A non-blocking open for reading succeeds on a pipe without a writer, so the kind check rejects
  // it. For writing, with no reader, open() itself fails, so below only a negative status is
  // expected.
  EXPECT_EQ(BFile(scratch_.Sub("Killfile").c_str(), B_READ_ONLY).InitCheck(), B_NOT_A_FILE);
  EXPECT_LT(BFile(scratch_.Sub("Killfile").c_str(), B_WRITE_ONLY).InitCheck(), 0);
  // Cancels the pending alarm so that it cannot strike a later test.
  alarm(0);

  ASSERT_TRUE(scratch_.Write("target", "content"));
  ASSERT_TRUE(scratch_.MakeLink("link", "target"));
  BFile throughLink(scratch_.Sub("link").c_str(), B_READ_ONLY);
  EXPECT_EQ(ReadAll(throughLink), "content");
}

// A file the user chose may be a link; the program's own files of the data directory are opened
// with B_NO_FOLLOW_LINK, so that a link planted under one of their names is never read or
// written through.
TEST_F(FileTest, NoFollowLinkRefusesALinkAtTheNameOnly) {
  ASSERT_TRUE(scratch_.Write("outside", "not the program's"));
  ASSERT_TRUE(scratch_.MakeLink("Killfile", "outside"));
  // Reading, appending and creating are tried in turn, because each could reach the target in its
  // own way. O_NOFOLLOW makes open() fail with ELOOP, seen here as B_LINK_LIMIT.
  for (uint32_t mode : {B_READ_ONLY, B_WRITE_ONLY | B_OPEN_AT_END, B_READ_WRITE | B_CREATE_FILE}) {
    SCOPED_TRACE(mode);
    BFile file(scratch_.Sub("Killfile").c_str(), mode | B_NO_FOLLOW_LINK);
    EXPECT_EQ(file.InitCheck(), B_LINK_LIMIT);
  }
  EXPECT_EQ(scratch_.Read("outside"), "not the program's");
  // A plain file opens as before, also when the directory on the way is reached by a link.
  ASSERT_TRUE(scratch_.MakeDir("data"));
  ASSERT_TRUE(scratch_.Write("data/Sigfile", "-- \nAnn"));
  ASSERT_TRUE(scratch_.MakeLink("orvik", "data"));
  // The flag concerns only the last component of the path, so the linked directory in the middle
  // is still followed.
  BFile plain(scratch_.Sub("orvik/Sigfile").c_str(), B_READ_ONLY | B_NO_FOLLOW_LINK);
  ASSERT_EQ(plain.InitCheck(), B_OK);
  EXPECT_EQ(ReadAll(plain), "-- \nAnn");
}

TEST_F(FileTest, UnopenedFileGivesErrors) {
  BFile unset;
  char buffer[8];
  off_t size = 0;
  EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
  EXPECT_LT(unset.Read(buffer, sizeof buffer), 0);
  // The buffer holds no set values, which does not matter because Write returns before touching it
  // when nothing is open.
  EXPECT_LT(unset.Write(buffer, sizeof buffer), 0);
  EXPECT_LT(unset.ReadAt(0, buffer, sizeof buffer), 0);
  EXPECT_LT(unset.Seek(0, SEEK_SET), 0);
  EXPECT_LT(unset.GetSize(&size), 0);
  EXPECT_LT(unset.SetSize(0), 0);
  EXPECT_FALSE(unset.IsReadable());
  EXPECT_FALSE(unset.IsWritable());

  BFile missing(scratch_.Sub("no/such/file").c_str(), B_READ_ONLY);
  EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
  // After a failed open, Read returns the reason the open failed.
  EXPECT_LT(missing.Read(buffer, sizeof buffer), 0);
  // A bare nullptr would fit several constructors, so the casts choose which overload is tested.
  EXPECT_EQ(BFile(static_cast<const char*>(nullptr), B_READ_ONLY).InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(BFile(static_cast<const entry_ref*>(nullptr), B_READ_ONLY).InitCheck(), B_BAD_VALUE);

  ASSERT_TRUE(scratch_.Write("ro", "abc"));
  BFile readOnly(scratch_.Sub("ro").c_str(), B_READ_ONLY);
  // Refused even though the file exists and could be read; the content check below shows nothing
  // was cut.
  EXPECT_EQ(readOnly.SetSize(0), B_PERMISSION_DENIED);
  EXPECT_EQ(scratch_.Read("ro"), "abc");
}

TEST_F(FileTest, OpensThroughRefsEntriesAndDirectories) {
  ASSERT_TRUE(scratch_.MakeDir("kept"));
  ASSERT_TRUE(scratch_.Write("kept/index", "line\n"));
  entry_ref ref(scratch_.Sub("kept/index"));
  // The ref, the entry and the directory with a relative name all lead to the same file, so each
  // overload must read the same line.
  BFile byRef(&ref, B_READ_ONLY);
  EXPECT_EQ(ReadAll(byRef), "line\n");
  BEntry entry(scratch_.Sub("kept/index").c_str());
  BFile byEntry(&entry, B_READ_ONLY);
  EXPECT_EQ(ReadAll(byEntry), "line\n");
  BDirectory kept(scratch_.Sub("kept").c_str());
  BFile byDir(&kept, "index", B_READ_ONLY);
  EXPECT_EQ(ReadAll(byDir), "line\n");
  BDirectory unset;
  // An unset directory must be an error, not a reason to look up "index" somewhere else.
  EXPECT_EQ(BFile(&unset, "index", B_READ_ONLY).InitCheck(), B_BAD_VALUE);
}

}  // namespace

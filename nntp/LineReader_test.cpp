/*
 * Checks how a server's byte stream is cut into lines and dot-ended blocks, and how whole messages
 * are sent. The fixture joins two local sockets: the reader sits on fds_[0], while the test plays
 * the server on fds_[1], writing directly or from a second thread so that pieces arrive while a
 * read is waiting. Line() returns the text and can also report the byte count and the read status.
 * Bytes the reader has buffered carry over from one call to the next, ReadLine and ReadBlock
 * alike, so the order of reads within a test matters. The last test repeats the pattern over TCP
 * against a scripted server.
 */
#include "nntp/LineReader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "nntp/StatusLine.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;

// A connection whose far end the test writes to, in pieces with pauses when it needs them.
class LineReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    reader_.Attach(fds_[0]);
    reader_.SetTimeLimit(5s);  // a watchdog only: no test here waits for it to run out
  }
  void TearDown() override {
    // Joined before anything is closed, because the thread still writes to fds_[1] and a closed
    // descriptor number could be reused.
    if (writer_.joinable()) writer_.join();
    CloseServerEnd();
    ::close(fds_[0]);
  }

  // The assertion returns from this helper only; the test itself goes on after a failed write.
  void Write(const std::string& bytes) { ASSERT_TRUE(LineReader::SendAll(fds_[1], bytes, 2s)); }
  // Writes the pieces from another thread, `pause` apart, and closes the far end afterwards
  // when asked.
  void WriteLater(std::vector<std::string> pieces, std::chrono::milliseconds pause,
                  bool closeAfter = false) {
    // The pieces are moved into the thread, so they outlive the caller's vector. Use this once per
    // test at most: assigning to a std::thread that is still joinable terminates the process.
    writer_ = std::thread([this, pieces = std::move(pieces), pause, closeAfter] {
      for (const std::string& piece : pieces) {
        // The pause comes before the first piece too, so the reader is normally already waiting
        // when it arrives.
        std::this_thread::sleep_for(pause);
        LineReader::SendAll(fds_[1], piece, 2s);
      }
      if (closeAfter) ::shutdown(fds_[1], SHUT_WR);
    });
  }
  void CloseServerEnd() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    // The -1 lets a test close this end early and TearDown call this again without a second close.
    fds_[1] = -1;
  }

  std::string Line(int* count = nullptr, ReadStatus* status = nullptr) {
    char line[LineReader::kLineBufferSize];
    int n = reader_.ReadLine(line, sizeof line, status);
    if (count != nullptr) *count = n;
    // The length comes from the terminating NUL and not from the returned count, so each call also
    // relies on ReadLine ending its text properly.
    return std::string(line, std::strlen(line));
  }

  int fds_[2] = {-1, -1};
  LineReader reader_;
  std::thread writer_;
};

TEST_F(LineReaderTest, StatusLineInPiecesIsOneLineAndTheNextLineStaysForTheNextCall) {
  // The splits fall inside the status code and between CR and LF, and the last piece carries the
  // end of one line together with the whole next one.
  WriteLater({"2", "00 news.example.net ready", "\r", "\n211 12 1 12 misc.test\r\n"}, 30ms);
  int count = 0;
  // Starts at a value the call must not leave behind, so a status that was never written fails the
  // test.
  ReadStatus status = ReadStatus::kError;
  std::string line = Line(&count, &status);
  EXPECT_EQ(line, "200 news.example.net ready\r");
  // The count includes the LF that the text leaves out: 26 characters, CR and LF make 28, while
  // the string holds 27.
  EXPECT_EQ(count, 28);
  EXPECT_EQ(status, ReadStatus::kComplete);
  EXPECT_EQ(StatusCode(line.c_str()), 200);
  EXPECT_EQ(Line(&count, &status), "211 12 1 12 misc.test\r");
  EXPECT_EQ(count, 23);
  EXPECT_EQ(status, ReadStatus::kComplete);
}

TEST_F(LineReaderTest, LinesEndOnlyAtCrLf) {
  Write("abc\ndef\r\nx\ry\r\n\r\n");
  int count = 0;
  EXPECT_EQ(Line(&count), "abc\ndef\r");
  // The bare LF counts as an ordinary byte: 3 + 1 + 3 characters and CR LF make 9.
  EXPECT_EQ(count, 9);
  EXPECT_EQ(Line(&count), "x\ry\r");
  EXPECT_EQ(count, 5);
  EXPECT_EQ(Line(&count), "\r");
  EXPECT_EQ(count, 2);
}

TEST_F(LineReaderTest, LongLineIsCutAfter512BytesAndItsRestIsTheNextLine) {
  const std::string body(600, 'a');
  Write(body + "\r\n" + std::string(510, 'b') + "\r\n205 bye\r\n");
  int count = 0;
  ReadStatus status = ReadStatus::kError;
  EXPECT_EQ(Line(&count, &status), std::string(512, 'a'));
  // A cut line has no terminator to drop, so here the count equals the text length.
  EXPECT_EQ(count, 512);
  EXPECT_EQ(status, ReadStatus::kCut);
  EXPECT_EQ(Line(&count, &status), std::string(88, 'a') + "\r");
  // 600 - 512 leaves 88 characters, and CR LF brings the count to 90.
  EXPECT_EQ(count, 90);
  EXPECT_EQ(status, ReadStatus::kComplete);
  // The longest line that fits: 510 characters and CR LF.
  EXPECT_EQ(Line(&count, &status), std::string(510, 'b') + "\r");
  EXPECT_EQ(count, 512);
  EXPECT_EQ(status, ReadStatus::kComplete);
  EXPECT_EQ(Line(), "205 bye\r");
}

TEST_F(LineReaderTest, SmallBufferIsNeverOverrun) {
  Write("hello world\r\n");
  char small[9];
  std::memset(small, 'x', sizeof small);
  ReadStatus status = ReadStatus::kError;
  // A size of 8 leaves room for 7 characters and the NUL; the ninth byte of the array is a guard
  // that must keep its 'x'.
  EXPECT_EQ(reader_.ReadLine(small, 8, &status), 7);
  EXPECT_STREQ(small, "hello w");
  EXPECT_EQ(small[8], 'x');
  EXPECT_EQ(status, ReadStatus::kCut);
  EXPECT_EQ(Line(), "orld\r");
  // With no room even for a NUL the call must refuse without touching the pointer.
  EXPECT_EQ(reader_.ReadLine(nullptr, 0, &status), 0);
  EXPECT_EQ(status, ReadStatus::kError);
}

TEST_F(LineReaderTest, SilenceEndsTheLineWithWhatArrived) {
  reader_.SetTimeLimit(100ms);
  Write("20");
  int count = 0;
  ReadStatus status = ReadStatus::kComplete;
  EXPECT_EQ(Line(&count, &status), "20");
  // Nothing is dropped from an unfinished line, so the count is just the two bytes received.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(status, ReadStatus::kTimedOut);
  // Nothing at all within the limit.
  EXPECT_EQ(Line(&count, &status), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, ReadStatus::kTimedOut);
}

// The limit runs from the start of the line: a server that keeps trickling bytes, each well
// within the limit of the one before, still cannot hold a line open for longer.
TEST_F(LineReaderTest, TimeLimitCountsFromTheStartOfTheLine) {
  reader_.SetTimeLimit(150ms);
  const std::string whole = "200 slowly arriving\r\n";
  std::vector<std::string> pieces;
  // One string per character, so each byte is sent on its own.
  for (char c : whole) pieces.emplace_back(1, c);
  WriteLater(pieces, 40ms);  // about 800 ms for the whole line
  int count = 0;
  ReadStatus status = ReadStatus::kComplete;
  std::string first = Line(&count, &status);
  EXPECT_EQ(status, ReadStatus::kTimedOut);
  EXPECT_EQ(static_cast<size_t>(count), first.size());
  // Fewer than 19 of the 21 bytes may have come, which leaves at least one character and the CR LF
  // for the second read. At 40 ms a byte, a limit of 150 ms lets about three through.
  ASSERT_LT(first.size(), whole.size() - 2);
  EXPECT_EQ(whole.compare(0, first.size(), first), 0);
  // The rest is read as a line of its own once the server finishes it.
  reader_.SetTimeLimit(5s);
  std::string rest = Line(&count, &status);
  EXPECT_EQ(status, ReadStatus::kComplete);
  // The reader drops only the final LF, so adding it back must give the sent text with no byte
  // lost or doubled at the break.
  EXPECT_EQ(first + rest + "\n", whole);
}

TEST_F(LineReaderTest, ZeroLimitTakesOnlyWhatHasArrived) {
  ReadStatus status = ReadStatus::kComplete;
  char line[LineReader::kLineBufferSize];
  // Nothing has been written yet, so the call must return at once instead of waiting.
  EXPECT_EQ(reader_.ReadLine(line, sizeof line, 0ms, &status), 0);
  EXPECT_EQ(status, ReadStatus::kTimedOut);
  Write("205 bye\r\n");
  EXPECT_EQ(reader_.ReadLine(line, sizeof line, 0ms, &status), 9);
  EXPECT_STREQ(line, "205 bye\r");
  EXPECT_EQ(status, ReadStatus::kComplete);
}

TEST_F(LineReaderTest, ClosedConnectionHandsOverWhatArrivedAndSaysSo) {
  Write("205 bye\r\n20");
  // Bytes sent before the close can still be read, so the end of the connection shows only when
  // they are used up.
  CloseServerEnd();
  int count = 0;
  ReadStatus status = ReadStatus::kError;
  EXPECT_EQ(Line(&count, &status), "205 bye\r");
  EXPECT_EQ(status, ReadStatus::kComplete);
  EXPECT_EQ(Line(&count, &status), "20");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(status, ReadStatus::kClosed);
  EXPECT_EQ(Line(&count, &status), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, ReadStatus::kClosed);
  std::string block;
  // The closed state lasts: a block read after the line reads reports it as well.
  EXPECT_EQ(reader_.ReadBlock(&block), ReadStatus::kClosed);
}

TEST_F(LineReaderTest, NoConnectionIsAnError) {
  LineReader none;
  char line[LineReader::kLineBufferSize];
  ReadStatus status = ReadStatus::kComplete;
  EXPECT_EQ(none.ReadLine(line, sizeof line, &status), 0);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(status, ReadStatus::kError);
}

TEST_F(LineReaderTest, BlockUndoesDotStuffingAndEndsAtTheDotLineEvenWhenSplit) {
  // The stuffed line ".." is split from its CR LF, and the end line arrives as three pieces, so a
  // decision about a leading dot has to survive several reads.
  WriteLater({"224 overview follows\r\n1\tfirst\r\n..hidden\r\n.x\r\n", "..", "\r\nab", "c\r", "\n",
              ".", "\r", "\n205 bye\r\n"},
             20ms);
  EXPECT_EQ(Line(), "224 overview follows\r");
  std::string block;
  EXPECT_EQ(reader_.ReadBlock(&block), ReadStatus::kComplete);
  // One leading dot goes from each stuffed line: "..hidden" becomes ".hidden", ".x" becomes "x"
  // and ".." becomes ".", which must not be taken for the end.
  EXPECT_EQ(block, "1\tfirst\r\n.hidden\r\nx\r\n.\r\nabc\r\n");
  EXPECT_EQ(Line(), "205 bye\r");
}

TEST_F(LineReaderTest, BlockAsSentKeepsEveryByte) {
  const std::string data = "Subject: x\r\n\r\n..dot\r\nbare\nlf\r\n.\r\n";
  Write(data + "220 next\r\n");
  std::string block;
  EXPECT_EQ(reader_.ReadBlock(&block, LineReader::kMaxBlockBytes, BlockForm::kAsSent),
            ReadStatus::kComplete);
  // In this form the doubled dot stays and the end line is part of the result.
  EXPECT_EQ(block, data);
  EXPECT_EQ(Line(), "220 next\r");
}

// Only a "." line ends a block: a dot after a bare LF is inside a line.
TEST_F(LineReaderTest, DotAfterBareLfDoesNotEndTheBlock) {
  Write("a\n.\r\n.\r\n");
  std::string block;
  EXPECT_EQ(reader_.ReadBlock(&block), ReadStatus::kComplete);
  EXPECT_EQ(block, "a\n.\r\n");
  // The end line alone is an empty block, and the text of the previous block must be gone from the
  // string.
  Write(".\r\n");
  EXPECT_EQ(reader_.ReadBlock(&block), ReadStatus::kComplete);
  EXPECT_EQ(block, "");
}

TEST_F(LineReaderTest, BlockLargerThanTheBoundKeepsWhatFitsAndStaysInStep) {
  std::string data;
  for (int i = 0; i < 5; ++i) data += "line " + std::to_string(i) + "..\r\n";  // 10 bytes each
  Write(data + ".\r\n211 next\r\n");
  std::string block;
  // Two lines take 20 bytes and a third would need 30, so the result stops at a whole line. The
  // rest is still read up to the end line, which is why the next status line comes out right.
  EXPECT_EQ(reader_.ReadBlock(&block, 25), ReadStatus::kTooLarge);
  EXPECT_EQ(block, "line 0..\r\nline 1..\r\n");
  EXPECT_EQ(Line(), "211 next\r");
}

// Found by fuzzing: when only the end line outgrew the bound, the last line, which fitted, went
// too.
TEST_F(LineReaderTest, AsSentBlockWhoseEndLineAloneDoesNotFitKeepsItsLines) {
  Write("0123456789abc\r\n.\r\n");
  std::string block;
  // The text line takes 15 of the 16 bytes; the end line would bring it to 18.
  EXPECT_EQ(reader_.ReadBlock(&block, 16, BlockForm::kAsSent), ReadStatus::kTooLarge);
  EXPECT_EQ(block, "0123456789abc\r\n");
}

TEST_F(LineReaderTest, BlockWithoutEndPastTheHardBoundIsReported) {
  // This limit belongs to the reader and wins over the larger bound passed to ReadBlock below.
  // Reaching it without an end line gives kNoEnd, not kTooLarge.
  reader_.SetMaxBlockBytes(1000);
  std::string data;
  while (data.size() < 5000) data += "0123456789abcdef\r\n";
  Write(data);
  std::string block;
  EXPECT_EQ(reader_.ReadBlock(&block, 100000), ReadStatus::kNoEnd);
  EXPECT_LE(block.size(), 1000u);
}

TEST_F(LineReaderTest, BlockThatStopsMidwayTimesOutOrEndsWithTheConnection) {
  reader_.SetTimeLimit(100ms);
  Write("1\tfirst\r\n2\tsec");
  std::string block;
  EXPECT_EQ(reader_.ReadBlock(&block), ReadStatus::kTimedOut);
  Write("ond\r\n");
  CloseServerEnd();
  // The second call starts afresh: "2\tsec" was used up by the first one and does not come back.
  EXPECT_EQ(reader_.ReadBlock(&block), ReadStatus::kClosed);
  EXPECT_EQ(block, "ond\r\n");
}

// A server that trickles a byte now and then is never silent long enough for the silence rule,
// yet an answer must end some time.
TEST_F(LineReaderTest, TricklingBlockEndsAtTheBlockTimeLimit) {
  reader_.SetTimeLimit(1s);
  reader_.SetBlockTimeLimit(200ms);
  // A hundred bytes 20 ms apart last about 2 s, and no gap nears the 1 s silence limit, so only
  // the 200 ms block limit can stop the read.
  WriteLater(std::vector<std::string>(100, "x"), 20ms);
  std::string block;
  EXPECT_EQ(reader_.ReadBlock(&block), ReadStatus::kTimedOut);
  EXPECT_LT(block.size(), 100u);
}

TEST_F(LineReaderTest, AttachDropsWhatTheOldConnectionLeftBehind) {
  Write("200 a\r\n211 b\r\n");
  EXPECT_EQ(Line(), "200 a\r");
  // The first read also took in "211 b\r\n", 7 bytes that belong to the old connection.
  EXPECT_EQ(reader_.Buffered(), 7u);
  int other[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
  reader_.Attach(other[0]);
  EXPECT_EQ(reader_.Buffered(), 0u);
  ASSERT_TRUE(LineReader::SendAll(other[1], "201 new\r\n"));
  EXPECT_EQ(Line(), "201 new\r");
  // Puts the reader back on the fixture's socket before the temporary pair is closed.
  reader_.Attach(fds_[0]);
  ::close(other[0]);
  ::close(other[1]);
}

TEST_F(LineReaderTest, SendAllDeliversEveryByteOrFails) {
  std::string big(4 << 20, '\0');
  // The i / 4093 term shifts the pattern as it goes on, so a lost or repeated chunk does not line
  // up with the bytes around it.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4093);
  std::string received;
  std::thread sink([&] {
    char chunk[65536];
    while (received.size() < big.size()) {
      ssize_t n = ::recv(fds_[0], chunk, sizeof chunk, 0);
      if (n <= 0) break;
      received.append(chunk, static_cast<size_t>(n));
    }
  });
  EXPECT_TRUE(LineReader::SendAll(fds_[1], big, 5s));
  sink.join();
  EXPECT_TRUE(received == big);
  // A peer that reads nothing: the sender gives up instead of hanging.
  EXPECT_FALSE(LineReader::SendAll(fds_[1], big, 100ms));
  EXPECT_FALSE(LineReader::SendAll(-1, "QUIT\r\n"));
}

TEST_F(LineReaderTest, SendToAClosedPeerFailsWithoutSignal) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::close(pair[0]);
  // Writing to a closed peer raises SIGPIPE by default, which would end the whole test program.
  EXPECT_FALSE(LineReader::SendAll(pair[1], "QUIT\r\n"));
  ::close(pair[1]);
}

// Over a real TCP connection, with replies that span many segments and reads.
TEST(LineReaderTcpTest, LongOverviewBlockThenStatusOverTcp) {
  std::string block;
  for (int n = 1; n <= 20000; ++n) {
    // No line starts with a dot, so the block needs no stuffing and can be compared as it is.
    block += std::to_string(n) + "\tSubject " + std::to_string(n) +
             "\tposter@example.net\tdate\t<" + std::to_string(n) + "@example.net>\t\t100\t5\r\n";
  }
  ScriptedServer server(
      {script::SendPieces({"2", "24 overview\r", "\n" + block + ".", "\r\n"}, 20ms),
       script::Expect("QUIT"), script::SendLine("205 bye")});
  ASSERT_TRUE(server.Listening());
  int fd = server.ConnectClient();
  ASSERT_GE(fd, 0);
  LineReader reader(fd, 5s);
  char line[LineReader::kLineBufferSize];
  ReadStatus status = ReadStatus::kError;
  reader.ReadLine(line, sizeof line, &status);
  EXPECT_STREQ(line, "224 overview\r");
  std::string got;
  EXPECT_EQ(reader.ReadBlock(&got), ReadStatus::kComplete);
  // Compared as a bool so that a failure prints two sizes and not more than a megabyte of text.
  EXPECT_TRUE(got == block) << got.size() << " bytes instead of " << block.size();
  ASSERT_TRUE(LineReader::SendAll(fd, "QUIT\r\n"));
  reader.ReadLine(line, sizeof line, &status);
  EXPECT_STREQ(line, "205 bye\r");
  EXPECT_EQ(status, ReadStatus::kComplete);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty());
  ::close(fd);
}

}  // namespace

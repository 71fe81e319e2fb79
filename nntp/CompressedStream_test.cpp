// The deflate layer under the line reader: a large answer read through a small window of
// inflated bytes, bytes that arrived with the 206 line, commands deflated whole, and a stream
// that is no deflate stream.
#include "nntp/CompressedStream.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "nntp/LineReader.h"
#include "tests/support/Deflate.h"

namespace {

using namespace std::chrono_literals;

class CompressedStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  void TearDown() override {
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // The client side, compressed, with `already` as bytes received behind the 206 line.
  std::unique_ptr<CompressedStream> Client(const std::string& already = "") {
    auto stream = std::make_unique<CompressedStream>(
        std::make_unique<PlainSocketStream>(fds_[0], true), already);
    EXPECT_TRUE(stream->Ready());
    return stream;
  }
  int fds_[2] = {-1, -1};
};

// A block much larger than the reader's buffer, compressing far better than 4:1, inflates in
// many calls from few received bytes: the reader must not sleep on the socket while inflated
// bytes wait inside the layer. The server keeps the connection open (it would wake such a
// sleep with its end) until the reader is done; a reader that slept would run into its time
// limit with the block unfinished.
TEST_F(CompressedStreamTest, LargeBlockArrivesWholeThroughTheReader) {
  std::string block;
  for (int i = 0; i < 20000; ++i) {
    block += std::to_string(i) + "\tRe: the same subject again\tauthor@example.com\t<" +
             std::to_string(i) + "@x>\r\n";
  }
  block += ".\r\n";
  TestDeflater deflater;
  // The status line travels in the bytes that came with 206; the block is sent afterwards.
  std::string first = deflater.Piece("224 overview follows\r\n");
  std::string rest = deflater.Piece(block);
  auto stream = Client(first);
  bool sent = false;
  std::thread server([&] { sent = LineReader::SendAll(fds_[1], rest, 5s); });

  LineReader reader(-1, 5s);
  reader.Attach(stream.get());
  char line[LineReader::kLineBufferSize];
  reader.ReadLine(line, sizeof line);
  EXPECT_STREQ(line, "224 overview follows\r");
  std::string got;
  EXPECT_EQ(reader.ReadBlock(&got, LineReader::kMaxBlockBytes, BlockForm::kAsSent),
            ReadStatus::kComplete);
  server.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(got.size(), block.size());
  EXPECT_TRUE(got == block);
  EXPECT_GT(stream->InflatedOut(), 4 * stream->CompressedIn());
}

TEST_F(CompressedStreamTest, CommandsGoOutDeflatedAndWhole) {
  auto stream = Client();
  ASSERT_TRUE(stream->Send("GROUP misc.test\r\n", 1s));
  ASSERT_TRUE(stream->Send("XOVER 1-5\r\n", 1s));
  char buffer[4096];
  std::string received;
  // Both commands were flushed at once: they arrive without any further send.
  for (int i = 0; i < 50 && TestInflate(received) != "GROUP misc.test\r\nXOVER 1-5\r\n"; ++i) {
    ssize_t got = recv(fds_[1], buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) received.append(buffer, static_cast<size_t>(got));
    if (got <= 0) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(TestInflate(received), "GROUP misc.test\r\nXOVER 1-5\r\n");
  EXPECT_EQ(received.find("GROUP"), std::string::npos);
}

TEST_F(CompressedStreamTest, GarbageFailsTheStreamInsteadOfHangingOrReadingPastIt) {
  auto stream = Client(std::string("\xff\xff\xff\xff this is no deflate stream\r\n", 30));
  LineReader reader(-1, 2s);
  reader.Attach(stream.get());
  char line[LineReader::kLineBufferSize];
  ReadStatus status = ReadStatus::kComplete;
  reader.ReadLine(line, sizeof line, &status);
  EXPECT_EQ(status, ReadStatus::kError);
  EXPECT_FALSE(stream->Send("QUIT\r\n", 100ms));
}

TEST_F(CompressedStreamTest, ServerThatClosesMidAnswerEndsTheBlock) {
  TestDeflater deflater;
  std::string whole = deflater.Piece("224 follows\r\n1\tpart one\r\n2\tpart tw");
  auto stream = Client();
  ASSERT_TRUE(LineReader::SendAll(fds_[1], whole, 1s));
  close(fds_[1]);
  fds_[1] = -1;
  LineReader reader(-1, 2s);
  reader.Attach(stream.get());
  char line[LineReader::kLineBufferSize];
  reader.ReadLine(line, sizeof line);
  EXPECT_STREQ(line, "224 follows\r");
  std::string got;
  EXPECT_EQ(reader.ReadBlock(&got), ReadStatus::kClosed);
  EXPECT_EQ(got, "1\tpart one\r\n2\tpart tw");
}

}  // namespace

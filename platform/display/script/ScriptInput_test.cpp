#include "platform/display/script/ScriptInput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <string>

namespace {

class Pipe {
 public:
  Pipe() { ok_ = pipe(ends_) == 0; }
  ~Pipe() {
    for (int end : ends_) {
      if (end >= 0) close(end);
    }
  }
  bool Ok() const { return ok_; }
  int Read() const { return ends_[0]; }
  bool Write(const std::string& text) const {
    return write(ends_[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

 private:
  int ends_[2] = {-1, -1};
  bool ok_ = false;
};

class ScriptInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pipe.Ok()); }
  Pipe pipe;
  display::ScriptInput input{pipe.Read()};
};

TEST_F(ScriptInputTest, GivesTheLinesAsTheyCome) {
  ASSERT_TRUE(pipe.Write("start\nwait 10\nquit"));
  std::string line;
  for (const char* expected : {"start", "wait 10"}) {
    ASSERT_TRUE(std::getline(input.Stream(), line));
    EXPECT_EQ(line, expected);
  }
  ASSERT_TRUE(pipe.Write("\n"));
  ASSERT_TRUE(std::getline(input.Stream(), line));
  EXPECT_EQ(line, "quit");
}

// A signal asking the program to end came while the script's reader waited for a line that
// never came (a pipe held open): the reader waited for ever. Interrupted, it sees the end.
TEST_F(ScriptInputTest, InterruptedWhileWaitingTheReaderSeesTheEnd) {
  auto reader = std::async(std::launch::async, [this] {
    std::string line;
    return static_cast<bool>(std::getline(input.Stream(), line));
  });
  EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  input.Interrupt();
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(reader.get());
}

// Lines already read from the pipe in one go are not handed out after the interruption.
TEST_F(ScriptInputTest, LinesReadAheadAreDroppedOnceInterrupted) {
  ASSERT_TRUE(pipe.Write("start\nsleep 100000\nquit\n"));
  std::string line;
  ASSERT_TRUE(std::getline(input.Stream(), line));
  EXPECT_EQ(line, "start");
  input.Interrupt();
  EXPECT_FALSE(std::getline(input.Stream(), line));
}

}  // namespace

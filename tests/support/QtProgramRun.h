// What the tests that run the whole program on the Qt display (tests/qt) share: starting orvik as
// a separate process with a changed environment and a time limit, a scratch directory with a HOME
// in it, the build directory's screenshot folder, and reading window frames and pixels back.
// Header only, and included only by tests built with Qt.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qtprogram {

namespace fs = std::filesystem;

struct ProcessRun {
  int exitStatus = -1;
  bool timedOut = false;
  std::string output;
  std::string errors;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs orvik with `args` and the environment changed by `set` (NAME=VALUE) and `unset` (NAME);
// standard output and error go through files in `scratch`. Killed after `limitSeconds`.
inline ProcessRun RunOrvik(const std::vector<std::string>& args,
                           const std::vector<std::string>& set,
                           const std::vector<std::string>& unset, const fs::path& scratch,
                           int limitSeconds) {
  ProcessRun run;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = std::find(unset.begin(), unset.end(), name) != unset.end();
    for (const std::string& s : set) dropped |= s.substr(0, s.find('=')) == name;
    if (!dropped) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {ORVIK_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, ORVIK_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.output = ReadFile(out);
  run.errors = ReadFile(err);
  return run;
}

// Where the test suite leaves its screenshots: "screenshots" beside the program.
inline fs::path ScreenshotDirectory() {
  return fs::path(ORVIK_BINARY).parent_path() / "screenshots";
}

// A fresh scratch directory with an empty "home" in it, removed afterwards.
class QtProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvik-qt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    fs::create_directories(scratch_ / "home");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  fs::path scratch_;
};

// The size of the frame that the first window line for `title` in `output` gives
// ("frame=L,T,R,B", both edges inclusive); invalid when there is none.
inline QSize FrameSize(const std::string& output, const std::string& title) {
  std::string key = "window \"" + title + "\"";
  size_t line = output.find(key);
  if (line == std::string::npos) return QSize();
  size_t frame = output.find("frame=", line);
  int left = 0, top = 0, right = 0, bottom = 0;
  if (frame == std::string::npos ||
      std::sscanf(output.c_str() + frame, "frame=%d,%d,%d,%d", &left, &top, &right, &bottom) != 4) {
    return QSize();
  }
  return QSize(right - left + 1, bottom - top + 1);
}

// How many pixels of `area` in `image` have exactly the colour `rgb`.
inline int CountPixels(const QImage& image, const QRect& area, QRgb rgb) {
  int count = 0;
  QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      count += (image.pixel(x, y) & 0xffffff) == (rgb & 0xffffff);
    }
  }
  return count;
}

}  // namespace qtprogram

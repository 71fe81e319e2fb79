// The whole program on the Qt display, as a separate process driven by a script: screenshots of
// the status panel and the main window go to the build directory; without a display the program
// says how to run it instead.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProcessRun {
  // Stays -1 when the process could not be started, was ended by a signal or ran out of time;
  // timedOut tells the last case apart.
  int exitStatus = -1;
  bool timedOut = false;
  std::string output;
  std::string errors;
};

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs orvik with `args` and the environment changed by `set` (NAME=VALUE) and `unset` (NAME).
ProcessRun RunOrvik(const std::vector<std::string>& args, const std::vector<std::string>& set,
             const std::vector<std::string>& unset, const fs::path& scratch, int limitSeconds) {
  ProcessRun run;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = std::find(unset.begin(), unset.end(), name) != unset.end();
    // Names about to be set are dropped from the inherited environment too, so each replaces the
    // old value instead of appearing twice.
    for (const std::string& s : set) dropped |= s.substr(0, s.find('=')) == name;
    if (!dropped) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<char*> envp;
  // The pointers lead into the strings of env, so env must not change from here until the process
  // is spawned. The same goes for all and argv below.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {ORVIK_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Output goes to files rather than pipes: the loop below only polls for the exit, and a child
  // writing to a full pipe that nobody reads would hang.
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
  // With WNOHANG, waitpid returns 0 as long as the child is still running.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child is still waited for, so that it does not remain as a zombie.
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

class QtProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvik-qt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    fs::create_directories(scratch_ / "home");
  }
  void TearDown() override {
    // With an error code remove_all reports a failed cleanup there instead of throwing.
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  fs::path scratch_;
};

// The frame a "windows" line gives a window: "frame=L,T,R,B".
QSize FrameSize(const std::string& output, const std::string& title) {
  std::string key = "window \"" + title + "\"";
  size_t line = output.find(key);
  if (line == std::string::npos) return QSize();
  size_t frame = output.find("frame=", line);
  int left = 0, top = 0, right = 0, bottom = 0;
  if (frame == std::string::npos ||
      std::sscanf(output.c_str() + frame, "frame=%d,%d,%d,%d", &left, &top, &right, &bottom) != 4) {
    return QSize();
  }
  // The edges are inclusive: frame=50,50,349,269 is 300 by 220. The failure cases above return a
  // default QSize, which is invalid and which the caller checks for.
  return QSize(right - left + 1, bottom - top + 1);
}

TEST_F(QtProgramTest, ScriptTakesScreenshotsOfTheStatusPanelAndTheMainWindow) {
  fs::path shots = fs::path(ORVIK_BINARY).parent_path() / "screenshots";
  fs::path panel = shots / "nstat.png", main = shots / "orvik.png";
  std::error_code ignored;
  // Pictures left by an earlier run would otherwise satisfy the exists check below.
  fs::remove(panel, ignored);
  fs::remove(main, ignored);
  // The temporary stream closes at the end of this statement, so the script is completely written
  // before the program starts. The screenshot of "Nowhere" is meant to fail, and the commands
  // after it let the script carry on to its quit.
  std::ofstream(scratch_ / "script") << "start\nwait 10\nwindows\n"
                                     << "screenshot NStat \"" << panel.string() << "\"\n"
                                     << "screenshot Orvik \"" << main.string() << "\"\n"
                                     << "screenshot Nowhere \"" << (shots / "no.png").string()
                                     << "\"\nstatus\nquit\n";
  // The offscreen platform needs no display server, and setting QT_QPA_PLATFORM also gets the
  // program past its own display check. HOME points into the scratch directory to keep the user's
  // own home out of the test.
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                     {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()}, {},
                     scratch_, 120);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_NE(run.output.find("error: no window \"Nowhere\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("line4 \"i: "), std::string::npos) << run.output;

  for (const auto& [file, title] : {std::pair{panel, "NStat"}, std::pair{main, "Orvik"}}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(fs::exists(file)) << run.output;
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    // The picture must be exactly as large as the frame that the script's "windows" command
    // printed for that title.
    QSize expected = FrameSize(run.output, title);
    ASSERT_TRUE(expected.isValid()) << run.output;
    EXPECT_EQ(image.size(), expected);
    // Something is drawn: not every pixel has the same colour.
    QRgb first = image.pixel(0, 0);
    bool varied = false;
    // Every third pixel in each direction is sampled, and both loops stop at the first one that
    // differs from the corner.
    for (int y = 0; y < image.height() && !varied; y += 3) {
      for (int x = 0; x < image.width() && !varied; x += 3) varied = image.pixel(x, y) != first;
    }
    EXPECT_TRUE(varied);
  }
}

TEST_F(QtProgramTest, WithoutADisplayItSaysHowToRunOrvik) {
  // All three variables have to go, since any one of them with a value counts as a display.
  ProcessRun run = RunOrvik({}, {"HOME=" + (scratch_ / "home").string()},
                     {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, scratch_, 60);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("xvfb-run ./build/orvik"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("./build/orvik --headless"), std::string::npos) << run.errors;
  // RunWithQt returns 1 before it starts the program's thread, so nothing should have been created
  // in the home directory.
  EXPECT_FALSE(fs::exists(scratch_ / "home" / "orvik"));
}

}  // namespace

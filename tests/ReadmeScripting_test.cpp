// The README's examples of scripting Orvik, run as written: every shell command line of its
// "Scripting Orvik" section that pipes a script into build/orvik --headless is run through the
// shell, with build/orvik the program under test and a fresh HOME, and what it prints is compared
// with the output the README shows after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One example: the command line and the output the README gives for it ("" when it gives none).
struct Example {
  std::string command;
  std::string output;
  bool documented = false;
};

// The text of the section headed `heading`, up to the next heading of the same level.
std::string Section(const std::string& readme, const std::string& heading) {
  size_t start = readme.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  start += heading.size() + 2;
  size_t end = readme.find("\n## ", start);
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The fenced blocks of `text` in order, each with the prose that stood before it.
struct Block {
  std::string before;
  std::string body;
};
std::vector<Block> FencedBlocks(const std::string& text) {
  std::vector<Block> blocks;
  size_t at = 0;
  while (true) {
    size_t open = text.find("```\n", at);
    if (open == std::string::npos) break;
    size_t close = text.find("\n```", open + 4);
    if (close == std::string::npos) break;
    blocks.push_back({text.substr(at, open - at), text.substr(open + 4, close - open - 4) + "\n"});
    at = close + 4;
  }
  return blocks;
}

// A command line is a block of one line that runs the program headless; the block after it is its
// output when the prose between them ends in "prints:".
std::vector<Example> Examples(const std::string& section) {
  std::vector<Example> examples;
  std::vector<Block> blocks = FencedBlocks(section);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const std::string& body = blocks[i].body;
    if (body.find("build/orvik --headless") == std::string::npos ||
        body.find('\n') != body.size() - 1) {
      continue;
    }
    Example example;
    example.command = body.substr(0, body.size() - 1);
    if (i + 1 < blocks.size()) {
      std::string prose = blocks[i + 1].before;
      while (!prose.empty() && (prose.back() == '\n' || prose.back() == ' ')) prose.pop_back();
      if (prose.size() >= 7 && prose.compare(prose.size() - 7, 7, "prints:") == 0) {
        example.output = blocks[i + 1].body;
        example.documented = true;
      }
    }
    examples.push_back(example);
  }
  return examples;
}

struct ShellRun {
  bool timedOut = false;
  int exitStatus = -1;
  std::string output;
};

// Runs `command` with sh in `folder`, HOME pointing at `home`, killed after `limitSeconds`.
ShellRun RunShell(const std::string& command, const fs::path& folder, const fs::path& home,
                  int limitSeconds) {
  ShellRun run;
  const fs::path out = folder / "stdout";
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0) env.push_back(entry);
  }
  env.push_back("HOME=" + home.string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The shell goes to the folder first, so that build/orvik is the program under test.
  std::string script = "cd '" + folder.string() + "' && " + command;
  std::string sh = "/bin/sh", dashC = "-c";
  char* argv[] = {sh.data(), dashC.data(), script.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that the time limit takes the program down with the shell.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.output = ReadWhole(out);
  return run;
}

class ReadmeScripting : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvik-readme-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    fs::create_directories(scratch_ / "build");
    fs::create_symlink(ORVIK_BINARY, scratch_ / "build" / "orvik");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  fs::path scratch_;
};

TEST_F(ReadmeScripting, ExamplesRunAsWrittenAndPrintWhatTheReadmeShows) {
  const std::string readme = ReadWhole(fs::path(ORVIK_SOURCE_DIR) / "README.md");
  const std::string section = Section(readme, "## Scripting Orvik");
  ASSERT_FALSE(section.empty()) << "no \"Scripting Orvik\" section in the README";
  const std::vector<Example> examples = Examples(section);
  // The section's first example, at least, shows what it prints.
  ASSERT_FALSE(examples.empty());
  ASSERT_TRUE(examples.front().documented) << examples.front().command;
  int number = 0;
  for (const Example& example : examples) {
    SCOPED_TRACE(example.command);
    // Each example on a machine of its own: no settings, nothing fetched.
    const fs::path home = scratch_ / ("home" + std::to_string(++number));
    fs::create_directories(home);
    ShellRun run = RunShell(example.command, scratch_, home, 60);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    if (example.documented) {
      EXPECT_EQ(run.output, example.output);
    } else {
      // Without output of its own in the README, it answers every command.
      EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;
    }
  }
}

// The names of the commands the section's command table documents: the first word of each row's
// first cell.
std::set<std::string> TableCommands(const std::string& section) {
  std::set<std::string> names;
  size_t at = section.find("\n| Command | What it does |\n");
  if (at == std::string::npos) return names;
  std::istringstream rows(section.substr(at + 1));
  std::string row;
  std::getline(rows, row);  // the heading
  std::getline(rows, row);  // the rule under it
  while (std::getline(rows, row) && row.rfind("| `", 0) == 0) {
    names.insert(row.substr(3, row.find_first_of(" `", 3) - 3));
  }
  return names;
}

// The names in what "help" prints: the first word of each usage line, "select|invoke" naming two.
std::set<std::string> HelpCommands(const std::string& help) {
  std::set<std::string> names;
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line) && line != "ok") {
    std::istringstream words(line.substr(0, line.find(' ')));
    std::string name;
    while (std::getline(words, name, '|')) names.insert(name);
  }
  return names;
}

// A command added to the driver or the program without a row in the README's table, or a row left
// behind for a command that has gone, shows here.
TEST_F(ReadmeScripting, TheCommandTableListsEveryCommandTheProgramTakes) {
  const std::string readme = ReadWhole(fs::path(ORVIK_SOURCE_DIR) / "README.md");
  const std::set<std::string> documented = TableCommands(Section(readme, "## Scripting Orvik"));
  ASSERT_TRUE(documented.count("start")) << "no command table in the \"Scripting Orvik\" section";
  const fs::path home = scratch_ / "home";
  fs::create_directories(home);
  ShellRun run = RunShell("printf 'help\\n' | build/orvik --headless", scratch_, home, 60);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  ASSERT_EQ(run.output.substr(run.output.size() < 3 ? 0 : run.output.size() - 3), "ok\n")
      << run.output;
  EXPECT_EQ(HelpCommands(run.output), documented) << run.output;
}

}  // namespace

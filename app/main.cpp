// Orvik's entry point: the Qt display for people, or --headless with a script for tests.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

#include "app/AppRunner.h"
#include "app/HeadlessMain.h"
#include "app/InstanceLock.h"
#include "app/Version.h"
#include "platform/display/script/ScriptDriver.h"
#include "platform/display/script/ScriptInput.h"
#include "platform/kernel/TerminationSignals.h"
#include "platform/storage/FindDirectory.h"

#ifdef ORVIK_HAVE_QT
#include "platform/display/QtDisplayLoader.h"
#endif

namespace {

void Usage(std::ostream& out) {
  out << "usage: orvik [--headless] [--script FILE] | --version | --help\n"
         "  --headless     run without a display, reading script commands\n"
         "  --script FILE  read script commands from FILE (standard input by default)\n"
         "  --version      print the version and exit\n"
         "  --help         print this help and exit\n";
}

void Help(std::ostream& out) {
  out << "Orvik, a Usenet newsreader.\n\n";
  Usage(out);
  out << "\nOrvik keeps its settings and news in ~/orvik. See orvik(1).\n";
}

// SIGTERM or SIGINT: the program quits as a quit from outside does (the script, if any, is read
// no further; a running job stops keeping whole records; questions are answered with Escape).
// One that has not ended within the quit limit is ended here.
void QuitOnSignal(AppRunner& program, display::ScriptInput* script) {
  if (script != nullptr) script->Interrupt();
  if (program.EndFromOutside(display::ScriptDriver::kQuitLimit)) return;
  static const char kGivenUp[] = "orvik: the program did not quit in time; ending it\n";
  ssize_t ignored = write(STDERR_FILENO, kGivenUp, sizeof kGivenUp - 1);
  (void)ignored;
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  const char* scriptPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      scriptPath = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Help(std::cout);
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "orvik " << kOrvikVersion << "\n";
      return 0;
    } else {
      std::cerr << "orvik: unknown option " << argv[i] << "\n";
      Usage(std::cerr);
      return 2;
    }
  }

  int scriptFd = STDIN_FILENO;
  if (scriptPath != nullptr) {
    scriptFd = open(scriptPath, O_RDONLY | O_CLOEXEC);
    if (scriptFd < 0) {
      std::cerr << "orvik: cannot read " << scriptPath << "\n";
      return 2;
    }
  }

  // One program per data directory, taken before anything of it is read or written.
  const std::string dataDir = OrvikDataDirectory();
  InstanceLock instance;
  if (instance.Take(dataDir) == InstanceLock::Result::kAlreadyRunning) {
    std::cerr << "orvik: " << AlreadyRunningText(dataDir) << "\n";
    return 1;
  }

  AppRunner program;
  display::ScriptInput script(scriptFd);
  const bool readsScript = headless || scriptPath != nullptr;
  platform::TerminationSignals signals(
      [&program, &script, readsScript](int) { QuitOnSignal(program, readsScript ? &script : nullptr); });

  int status = 2;
  if (headless) {
    status = RunHeadless(program, script.Stream(), std::cout);
  } else {
#ifdef ORVIK_HAVE_QT
    status = RunWithQtDisplay(argc, argv, scriptPath ? &script.Stream() : nullptr, program,
                              std::cerr);
#else
    std::cerr << "orvik: built without Qt; run it with --headless\n";
#endif
  }
  if (scriptPath != nullptr) close(scriptFd);
  return status;
}

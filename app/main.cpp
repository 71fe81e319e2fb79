// Orvik's entry point: the Qt display for people, or --headless with a script for tests.
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/AppRunner.h"
#include "app/HeadlessMain.h"
#include "app/InstanceLock.h"
#include "platform/storage/FindDirectory.h"

#ifdef ORVIK_HAVE_QT
#include "platform/display/QtDisplayLoader.h"
#endif

#ifndef ORVIK_VERSION
#define ORVIK_VERSION "1.0"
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
      std::cout << "orvik " ORVIK_VERSION "\n";
      return 0;
    } else {
      std::cerr << "orvik: unknown option " << argv[i] << "\n";
      Usage(std::cerr);
      return 2;
    }
  }

  std::ifstream scriptFile;
  if (scriptPath != nullptr) {
    scriptFile.open(scriptPath);
    if (!scriptFile) {
      std::cerr << "orvik: cannot read " << scriptPath << "\n";
      return 2;
    }
  }
  std::istream& script = scriptPath ? static_cast<std::istream&>(scriptFile) : std::cin;

  // One program per data directory, taken before anything of it is read or written.
  const std::string dataDir = OrvikDataDirectory();
  InstanceLock instance;
  if (instance.Take(dataDir) == InstanceLock::Result::kAlreadyRunning) {
    std::cerr << "orvik: " << AlreadyRunningText(dataDir) << "\n";
    return 1;
  }

  if (headless) return RunHeadless(script, std::cout);
#ifdef ORVIK_HAVE_QT
  AppRunner program;
  return RunWithQtDisplay(argc, argv, scriptPath ? &script : nullptr, program, std::cerr);
#else
  std::cerr << "orvik: built without Qt; run it with --headless\n";
  return 2;
#endif
}

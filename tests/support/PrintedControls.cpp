/*
 * Returns the first matching line with its indent kept; lines that are empty or all spaces never
 * match, even for an empty `start`.
 */
#include "tests/support/PrintedControls.h"

#include <sstream>

std::string ControlLine(const std::string& printed, const std::string& start) {
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) {
    size_t text = line.find_first_not_of(' ');
    if (text != std::string::npos && line.compare(text, start.size(), start) == 0) return line;
  }
  return "";
}

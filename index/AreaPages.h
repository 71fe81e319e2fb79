// How much of a mapped record area a pass through it from front to back keeps in the process's
// memory. A big group file is mapped to be read (GroupFileView): its pages are the system's cached
// pages, but every page read once stays in the process's resident memory until it is given back,
// so a build that reads a file of hundreds of megabytes would hold all of it. A pass tells where
// it has got to, and the pages behind it are given back a piece at a time; reading there again
// still works (the page comes back from the system's cache at the cost of a fault), so nothing
// that reads the area needs to know. An area in ordinary memory (a copy) has nothing to give
// back: a default AreaPages does nothing.
#pragma once

#include <cstddef>

class AreaPages {
 public:
  AreaPages() = default;
  // `area` is mapped from a file up to `keepFrom`; from there on its bytes are the area's own
  // memory (the two bytes after the file) and are never given back.
  AreaPages(const char* area, size_t keepFrom);

  // A pass has read everything before `pos`: the pages well behind it are given back.
  void Reached(size_t pos) {
    if (pos >= nextStep_) Step(pos);
  }
  // A new pass from the front, or the end of the last one: every page read so far is given back.
  void StartPass();

 private:
  void Step(size_t pos);
  void GiveBack(size_t from, size_t to);

  const char* area_ = nullptr;
  size_t keepFrom_ = 0;
  size_t page_ = 0;
  size_t givenBack_ = 0;  // the current pass has given back everything before this
  size_t nextStep_ = static_cast<size_t>(-1);
};

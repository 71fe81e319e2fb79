#include "threads/CutReferences.h"

#include <algorithm>

void CutReferences::Follow(std::span<const uint32_t> named) {
  const size_t count = named.size();
  keys_.assign(count, kOwn);
  // 0: not yet walked, 1: on the chain being walked, 2: settled. A record that names no reply is
  // settled from the start: its own first reference is its key.
  std::vector<uint8_t> state(count);
  for (size_t i = 0; i < count; ++i) state[i] = named[i] == kNone ? 2 : 0;
  std::vector<uint32_t> path;
  for (uint32_t start = 0; start < count; ++start) {
    if (state[start] != 0) continue;
    path.clear();
    uint32_t x = start;
    while (state[x] == 0) {
      state[x] = 1;
      path.push_back(x);
      x = named[x];
    }
    size_t settleFrom = path.size();  // the records before this are settled last to first
    if (state[x] == 1) {
      // A loop from x to the end of the path: it starts at its first record in the file, and
      // the others lead there, each through the one it names.
      const size_t loopStart = static_cast<size_t>(std::find(path.begin(), path.end(), x) -
                                                   path.begin());
      const size_t earliest = static_cast<size_t>(
          std::min_element(path.begin() + loopStart, path.end()) - path.begin());
      keys_[path[earliest]] = kStarts;
      state[path[earliest]] = 2;
      const size_t loopLength = path.size() - loopStart;
      for (size_t step = 1; step < loopLength; ++step) {
        const uint32_t p = path[loopStart + (earliest - loopStart + loopLength - step) % loopLength];
        keys_[p] = LeadOf(named[p]);
        state[p] = 2;
      }
      settleFrom = loopStart;
    }
    for (size_t p = settleFrom; p-- > 0;) {
      keys_[path[p]] = LeadOf(named[path[p]]);
      state[path[p]] = 2;
    }
  }
}

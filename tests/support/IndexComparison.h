// Comparing two thread indexes of the same area, as the thread list asks them: for the tests and
// the fuzz harness that check an index read in blocks on a reading thread against one read in
// one go.
#pragma once

#include <cstddef>
#include <string>

class ThreadIndex;

// Where the two indexes first answer differently, or "" when they never do: their records and
// lines, and record by record in file order from `first` on, the lines' first characters, the
// keys, and the answers and counts of the lookups, counting each thread in both as the thread
// list does (so both are counted as they are compared).
std::string IndexDifference(ThreadIndex& a, ThreadIndex& b, size_t first);

// A full disk, as a test can make one without privileges: `run` is called in a child process
// whose files cannot grow past `bytes` (a write beyond fails with EFBIG, not a signal).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// What `run` returned in the child; "child failed" when it did not end normally.
std::string UnderFileSizeLimit(off_t bytes, const std::function<std::string()>& run);

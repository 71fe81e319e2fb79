// How much room the bounded waits of the scenario tests leave. A program built with
// ThreadSanitizer runs several times slower than a plain build, so its waits are widened; the
// environment variable ORVIK_TEST_TIME_SCALE (a whole number from 1 to 50) sets the factor for
// any build. Only limits are widened: no test depends on how long something took.
#pragma once

#include <chrono>
#include <string>

// The factor: ORVIK_TEST_TIME_SCALE when set and valid, else 5 under ThreadSanitizer and 1
// otherwise.
int TestTimeScale();

// `seconds` times the factor.
int ScaledSeconds(int seconds);
std::chrono::milliseconds Scaled(std::chrono::milliseconds limit);

// The script line "wait N" (with its LF) for `seconds` times the factor.
std::string WaitLine(int seconds);

/*
 * Settles one factor for the whole process and multiplies wait limits by it.
 */
#include "tests/support/TimeScale.h"

#include <cstdlib>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kBuildScale = 5;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kBuildScale = 5;
#else
constexpr int kBuildScale = 1;
#endif
#else
constexpr int kBuildScale = 1;
#endif

constexpr int kMaxScale = 50;

int ReadScale() {
  const char* text = std::getenv("ORVIK_TEST_TIME_SCALE");
  if (text == nullptr) return kBuildScale;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // Rejects empty text, trailing characters and values out of range, so "3x", "0" and "51" all
  // give the build's own factor.
  if (end == text || *end != '\0' || value < 1 || value > kMaxScale) return kBuildScale;
  return static_cast<int>(value);
}

}  // namespace

int TestTimeScale() {
  // Read once, at the first call; later changes to the environment have no effect.
  static const int scale = ReadScale();
  return scale;
}

int ScaledSeconds(int seconds) { return seconds * TestTimeScale(); }

std::chrono::milliseconds Scaled(std::chrono::milliseconds limit) {
  return limit * TestTimeScale();
}

std::string WaitLine(int seconds) {
  return "wait " + std::to_string(ScaledSeconds(seconds)) + "\n";
}

#include "index/FetchProgress.h"

FetchProgress::FetchProgress(unsigned long first, unsigned long last) {
  long hundreds = static_cast<long>(last - first) / 100;
  unsigned long gap = static_cast<unsigned long>(hundreds * 5);
  for (int i = 0; i < 20; ++i) thresholds_[i] = first + static_cast<unsigned long>(i + 1) * gap;
  thresholds_[20] = thresholds_[19] + static_cast<unsigned long>(hundreds * 4);
  thresholds_[21] = last + 100;
}

int FetchProgress::Advance(unsigned long number) {
  // The last threshold is the end of the bar: the step after it is shown only by the fetch's
  // "completed" line.
  if (step_ >= 21 || number + 1 <= thresholds_[step_]) return 0;
  return ++step_;
}

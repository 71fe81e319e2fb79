// The progress bar of a header fetch: twenty steps spread over the article numbers first to
// last, advanced one step at a time as numbers are dealt with.
#pragma once

class FetchProgress {
 public:
  FetchProgress(unsigned long first, unsigned long last);
  // Called after article `number` has been dealt with; returns the step to show now, or 0 when
  // the bar stays as it is.
  int Advance(unsigned long number);

 private:
  unsigned long thresholds_[22] = {};
  int step_ = 1;
};

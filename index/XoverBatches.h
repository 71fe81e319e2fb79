// How the article numbers first to last are cut into XOVER commands, and the progress bar's
// twenty steps over them.
#pragma once

struct XoverPlan {
  long batch = 100;  // numbers per command beyond the first
  long extra = 0;    // numbers added to the first command only
};

// 101 numbers per command; a span of under 100 in one command (at least two numbers); a rest of
// up to 14 numbers folded into the first command.
XoverPlan PlanXover(unsigned long first, unsigned long last);

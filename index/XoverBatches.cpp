/*
 * Cuts an article range into XOVER batches: span 214 gives extra 14, 215 none.
 */
#include "index/XoverBatches.h"

XoverPlan PlanXover(unsigned long first, unsigned long last) {
  XoverPlan plan;
  long span = static_cast<long>(last - first);
  if (span < 100) {
    plan.batch = span == 0 ? 1 : span;
  } else if (span % 100 <= 14) {
    plan.extra = span % 100;
  }
  return plan;
}

#include "tests/support/InnServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

void StartInn() {
  int rc = std::system("timeout 150 " ORVIK_SOURCE_DIR
                       "/tests/support/inn/inn-start.sh >/dev/null 2>&1");
  ASSERT_EQ(rc, 0) << "tests/support/inn/inn-start.sh failed; is inn2 installed?";
}

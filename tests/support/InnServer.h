// The test news server, INN on loopback, for the scenario tests that talk to a real server.
#pragma once

// Starts INN unless it runs already (tests/support/inn/inn-start.sh). ./test.sh installs it, so a
// server that cannot be started is a test failure.
void StartInn();

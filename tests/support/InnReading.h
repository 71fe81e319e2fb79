// Reading a test group of INN through the whole program, as the scenario tests on articles and
// binaries begin.
#pragma once

#include <string>

class ProgramHarness;
class StatusHistory;

// Starts `program` with INN on 127.0.0.1 as its server and `group` as its one subscribed group
// (fetched whole, without asking), waits for the connection and fetches the group's headers.
// A test failure, with what the status panel showed, when any of it does not happen.
void StartOnInnGroup(ProgramHarness& program, const StatusHistory& status,
                     const std::string& group);

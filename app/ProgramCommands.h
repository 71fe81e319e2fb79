// Script commands that know the program's own windows.
#pragma once

#include "platform/display/Scriptable.h"
#include "platform/display/script/ScriptDriver.h"

// "status": prints the status panel's four lines, top to bottom, as
// line1 "TEXT" ... line4 "TEXT".
void AddProgramCommands(display::ScriptDriver& driver, display::ScriptableDisplay& headless);

/*
 * Gives scripts a command that finds the status panel in the headless display and prints its text
 * controls by name.
 */
#include "app/ProgramCommands.h"

#include <ostream>

#include "platform/display/script/StateFormat.h"

void AddProgramCommands(display::ScriptDriver& driver, display::ScriptableDisplay& headless) {
  // The display is captured by reference, so it must outlive every run of the command.
  driver.AddCommand("status", [&headless](const std::vector<std::string>&, std::ostream& out,
                                          std::string* error) {
    auto panel = headless.FindWindow("NStat");
    if (!panel || !panel->root) {
      *error = "the status panel is not open";
      return false;
    }
    for (const char* name : {"line1", "line2", "line3", "line4"}) {
      const display::ControlState* line = display::FindControl(*panel->root, name);
      out << name << " " << display::Quote(line ? line->text : std::string()) << "\n";
    }
    return true;
  });
}

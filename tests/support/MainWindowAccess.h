// The program's main window as scenario tests look into it: found among the application's
// windows, and its thread list's rows read with the window locked.
#pragma once

#include <string>
#include <vector>

class OrvikWin;

// The main window, or null when the program has none.
OrvikWin* FindMainWindow();

// The subjects of the thread list's thread rows, as the rows hold them; empty without a window.
std::vector<std::string> ThreadRowSubjects();

// Values that exist once per process and are shared by every window and thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class BCheckBox;
class BTextControl;

// TCP port of the news server.
extern int NewsPort;
// The connected socket, -1 when there is none.
extern std::atomic<int> Socket;
// Numeric status of the last server reply parsed; 999 when there was no usable status line.
extern std::atomic<int> LastResponse;
// Text for a status code that has no text of its own.
extern char General[256];
// Where secondary windows are opened.
extern std::atomic<float> XOrigin;
extern std::atomic<float> YOrigin;
// The fields of the settings dialog opened last.
extern BTextControl* TNs;
extern BTextControl* TUn;
extern BTextControl* TPs;
extern BCheckBox* CAn;
// Number of groups counted by the group list fetch.
extern std::atomic<int> GroupCount;
// Record offset of each row of a thread's article list, and the index of the last row. The table
// grows with the list, so that every row up to PosEnd has its offset.
extern std::vector<int32_t> PosIndex;
extern int PosEnd;
// Placeholder text given to string views when they are made.
extern const char* const QX_STATUS;

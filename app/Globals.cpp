/*
 * Defines the process-wide values with their start values: no socket yet, no dialog fields, and
 * 6000 zeroed offsets in PosIndex.
 */
#include "app/Globals.h"

int NewsPort = 119;
std::atomic<int> Socket{-1};
std::atomic<int> LastResponse{0};
char General[256] = "";
std::atomic<float> XOrigin{0};
std::atomic<float> YOrigin{0};
BTextControl* TNs = nullptr;
BTextControl* TUn = nullptr;
BTextControl* TPs = nullptr;
BCheckBox* CAn = nullptr;
std::atomic<int> GroupCount{0};
std::vector<int32_t> PosIndex(6000, 0);
int PosEnd = 0;
const char* const QX_STATUS = "TEST";

// The main window's menu labels and the characters typed with the command key for them. Labels
// are the program's own words and are shown exactly as written here.
#pragma once

// Menus of the menu bar, in their order.
inline constexpr char MF_CTRL[] = "Ctrl";
inline constexpr char MF_GROUP[] = "Group";
inline constexpr char MF_CONFIG[] = "Config";
inline constexpr char MF_PEST_CONTROL[] = "Pest-Control";
inline constexpr char MF_TOOLS[] = "Tools";
inline constexpr char MF_HELP[] = "Help";

// "Ctrl".
inline constexpr char MF_RECONNECT[] = "(Re)Connect";
inline constexpr char MF_NEW_EMAIL[] = "New Email";
inline constexpr char MF_CLOSE[] = "Close";
// "Group".
inline constexpr char MF_UPDATE_ALL[] = "Update All";
inline constexpr char MF_UPDATE_GROUP[] = "Update Group";
inline constexpr char MF_SHOW_NEW_GROUPS[] = "Show New Groups";
inline constexpr char MF_FIND_IN_GROUP[] = "Find in Group";
inline constexpr char MF_REBUILD_LAST_READ[] = "Rebuild from last read";
inline constexpr char MF_REBUILD_LAST_500[] = "Rebuild with last 500 articles";
inline constexpr char MF_REBUILD_FULL[] = "Rebuild full group";
inline constexpr char MF_REBUILD_KEPT_INDEX[] = "Rebuild Kept Index";
inline constexpr char MF_REBUILD_SENT_INDEX[] = "Rebuild Sent Index";
inline constexpr char MF_GENERAL_OPTIONS[] = "General Options";  // in "Group" and "Config"
inline constexpr char MF_MARK_THREAD_READ[] = "Mark Thread Read";
inline constexpr char MF_MARK_GROUP_READ[] = "Mark Group Read";
inline constexpr char MF_MARK_ARTICLE_UNREAD[] = "Mark Article Unread";
// "Config".
inline constexpr char MF_SERVER_AUTH[] = "Server and Auth.";
inline constexpr char MF_USER_ID[] = "User ID info";
inline constexpr char MF_GROUPS_CONTROL[] = "Groups control";
// "Pest-Control".
inline constexpr char MF_KILLFILE_CONTROL[] = "Killfile Control";
// "Tools".
inline constexpr char MF_ROT13[] = "ROT-13";
inline constexpr char MF_UUDECODE_FILE[] = "UUDecode a File";
inline constexpr char MF_KNIT[] = "Knit k* Files";
// "Help".
inline constexpr char MF_USING[] = "Using Orvik";
inline constexpr char MF_ABOUT[] = "About Orvik";

// Characters typed with the command key. Two items share 3 ("Rebuild with last 500 articles" and
// "ROT-13") and the two "General Options" items share O; the command key gives the first enabled
// one in menu-bar order (menus left to right, items top to bottom), the "Group" menu's.
inline constexpr char CMD_RECONNECT = 'C';
inline constexpr char CMD_NEW_EMAIL = 'M';
inline constexpr char CMD_CLOSE = 'Q';
inline constexpr char CMD_UPDATE_ALL = 'A';
inline constexpr char CMD_UPDATE_GROUP = 'Z';
inline constexpr char CMD_SHOW_NEW_GROUPS = 'H';
inline constexpr char CMD_FIND_IN_GROUP = 'F';
inline constexpr char CMD_REBUILD_LAST_READ = 'R';
inline constexpr char CMD_REBUILD_LAST_500 = '3';
inline constexpr char CMD_REBUILD_FULL = 'T';
inline constexpr char CMD_REBUILD_KEPT_INDEX = 'E';
inline constexpr char CMD_REBUILD_SENT_INDEX = 'N';
inline constexpr char CMD_GENERAL_OPTIONS = 'O';
inline constexpr char CMD_SERVER_AUTH = 'S';
inline constexpr char CMD_USER_ID = 'U';
inline constexpr char CMD_GROUPS_CONTROL = 'G';
inline constexpr char CMD_KILLFILE_CONTROL = 'K';
inline constexpr char CMD_ROT13 = '3';
inline constexpr char CMD_UUDECODE_FILE = 'D';
inline constexpr char CMD_KNIT = '*';

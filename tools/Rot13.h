// ROT13, the customary Usenet way of hiding spoilers and punch lines: each ASCII letter moves 13
// places along the alphabet; every other byte (digits, blanks, line ends, bytes above 127) stays.
#pragma once

#include <string>
#include <string_view>

// `text` with ROT13 applied; applying it twice gives `text` back.
std::string Rot13(std::string_view text);

// The bytes a view's KeyDown gets for the keys that type no character of their own; a key that
// types a character gives that character's UTF-8 bytes.
#pragma once

constexpr char B_BACKSPACE = 0x08;
constexpr char B_RETURN = '\n';
constexpr char B_ENTER = '\n';
constexpr char B_SPACE = ' ';
constexpr char B_TAB = '\t';
constexpr char B_ESCAPE = 0x1b;
constexpr char B_LEFT_ARROW = 0x1c;
constexpr char B_RIGHT_ARROW = 0x1d;
constexpr char B_UP_ARROW = 0x1e;
constexpr char B_DOWN_ARROW = 0x1f;
constexpr char B_INSERT = 0x05;
constexpr char B_DELETE = 0x7f;
constexpr char B_HOME = 0x01;
constexpr char B_END = 0x04;
constexpr char B_PAGE_UP = 0x0b;
constexpr char B_PAGE_DOWN = 0x0c;

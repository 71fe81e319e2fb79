// The program's keys and Qt's: the key event a program key byte (platform/interface/
// InterfaceDefs.h) or character is typed with, and the bytes a Qt key event gives the program.
#pragma once

#include <QKeyEvent>
#include <QString>
#include <string>

namespace display {

struct QtKeyStroke {
  int key = 0;  // Qt::Key; 0 when the byte is no key
  Qt::KeyboardModifiers modifiers;
  QString text;
};

// The key that types `key`: an upper-case letter is typed with Shift.
QtKeyStroke ToQtKey(char key);
// The bytes a plain key (without Ctrl, Alt or Meta) gives a view: a key byte or the character's
// UTF-8 bytes; empty for keys the program has no byte for and for keys held with a modifier.
std::string KeyBytes(const QKeyEvent& event);

}  // namespace display

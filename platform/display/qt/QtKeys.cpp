#include "platform/display/qt/QtKeys.h"

#include <array>
#include <utility>

#include "platform/interface/InterfaceDefs.h"

namespace display {
namespace {

// The keys that type no character of their own, and Space, Return and Tab, whose Qt text is not
// the byte a view gets.
constexpr std::array<std::pair<char, Qt::Key>, 15> kNamedKeys = {{
    {B_BACKSPACE, Qt::Key_Backspace},
    {B_RETURN, Qt::Key_Return},
    {B_SPACE, Qt::Key_Space},
    {B_TAB, Qt::Key_Tab},
    {B_ESCAPE, Qt::Key_Escape},
    {B_LEFT_ARROW, Qt::Key_Left},
    {B_RIGHT_ARROW, Qt::Key_Right},
    {B_UP_ARROW, Qt::Key_Up},
    {B_DOWN_ARROW, Qt::Key_Down},
    {B_INSERT, Qt::Key_Insert},
    {B_DELETE, Qt::Key_Delete},
    {B_HOME, Qt::Key_Home},
    {B_END, Qt::Key_End},
    {B_PAGE_UP, Qt::Key_PageUp},
    {B_PAGE_DOWN, Qt::Key_PageDown},
}};

}  // namespace

QtKeyStroke ToQtKey(char key) {
  QtKeyStroke stroke;
  for (const auto& [byte, qtKey] : kNamedKeys) {
    if (byte != key) continue;
    stroke.key = qtKey;
    if (key == B_SPACE || key == B_TAB || key == B_BACKSPACE || key == B_ESCAPE) {
      stroke.text = QString(QChar(key));
    } else if (key == B_RETURN) {
      stroke.text = QStringLiteral("\r");
    }
    return stroke;
  }
  const unsigned char c = static_cast<unsigned char>(key);
  if (c <= 0x20 || c >= 0x7f) return stroke;
  stroke.text = QString(QChar(c));
  if (c >= 'a' && c <= 'z') {
    stroke.key = Qt::Key_A + (c - 'a');
  } else {
    // Qt numbers the other printable keys by their Latin-1 code, the upper-case letters too.
    stroke.key = c;
    if (c >= 'A' && c <= 'Z') stroke.modifiers = Qt::ShiftModifier;
  }
  return stroke;
}

std::string KeyBytes(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  const int key = event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key();
  for (const auto& [byte, qtKey] : kNamedKeys) {
    if (qtKey == key) return std::string(1, byte);
  }
  const QString text = event.text();
  if (text.isEmpty() || !text.at(0).isPrint()) return {};
  return text.toStdString();
}

}  // namespace display

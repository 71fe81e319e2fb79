/*
 * Turns a snapshot of windows, controls, menus and list rows into indented text, one line per
 * element. FormatWindow prints the window line and then walks the control tree through
 * FormatControl, which calls itself for children and hands menus to FormatMenu and list contents
 * to FormatRows. The nested calls pass down a growing indent, and the control and menu walkers
 * append to one shared stream. Quote keeps a newline inside a title or label from breaking the
 * line structure.
 */
#include "platform/display/script/StateFormat.h"

#include <cstdio>
#include <sstream>

namespace display {
namespace {

// %g drops trailing zeros and keeps six significant digits, so 100.0 prints as "100", 0.5 as "0.5"
// and 1234567 as "1.23457e+06".
std::string Number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

std::string Frame(const BRect& r) {
  return Number(r.left) + "," + Number(r.top) + "," + Number(r.right) + "," + Number(r.bottom);
}

const char* KindWord(WindowKind kind) {
  switch (kind) {
    case WindowKind::kDocument: return "document";
    case WindowKind::kModal: return "modal-look";
    case WindowKind::kFloating: return "floating-look";
    case WindowKind::kBordered: return "bordered";
    case WindowKind::kTitled:
    default: return "titled";
  }
}

// An entry counts as a menu only when it has entries of its own, so an empty submenu prints as
// "item". The recursion ends at an empty list.
void FormatMenu(const std::vector<MenuItemState>& items, const std::string& indent,
                std::ostringstream& out) {
  for (const MenuItemState& item : items) {
    if (item.separator) {
      out << indent << "separator\n";
      continue;
    }
    out << indent << (item.items.empty() ? "item " : "menu ") << Quote(item.label);
    if (item.shortcut != 0) out << " shortcut=" << item.shortcut;
    if (item.marked) out << " marked";
    out << (item.enabled ? " enabled" : " disabled") << "\n";
    FormatMenu(item.items, indent + "  ", out);
  }
}

// Writes the name, then the fields specific to the kind, then the frame and state flags common to
// all kinds. Nested lines must wait until this line is ended. Hidden controls are listed too, with
// their children.
void FormatControl(const ControlState& control, const std::string& indent, int maxRows,
                   uint64_t focusId, std::ostringstream& out) {
  out << indent << ControlKindName(control.kind) << " " << Quote(control.name);
  switch (control.kind) {
    case ControlKind::kStringView:
      out << " text=" << Quote(control.text);
      break;
    case ControlKind::kBox:
      // A box without a label omits the field, whereas a button prints label="".
      if (!control.label.empty()) out << " label=" << Quote(control.label);
      break;
    case ControlKind::kButton:
      out << " label=" << Quote(control.label);
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      out << " label=" << Quote(control.label) << " value=" << control.value;
      break;
    case ControlKind::kTextControl:
      out << " label=" << Quote(control.label) << " text=" << Quote(control.text);
      if (control.masked) out << " masked";
      break;
    case ControlKind::kTextView:
      out << " text=" << Quote(control.text) << (control.editable ? " editable" : " readonly");
      break;
    case ControlKind::kListView: {
      int count = control.rows ? control.rows->count : 0;
      out << " rows=" << count << " selection=";
      if (control.selection.empty()) out << "none";
      for (size_t i = 0; i < control.selection.size(); ++i) {
        // Commas go before every index but the first: rows 1 and 3 give "selection=1,3".
        out << (i ? "," : "") << control.selection[i];
      }
      break;
    }
    case ControlKind::kScrollBar:
      out << (control.vertical ? " vertical" : " horizontal") << " range=" << Number(control.rangeMin)
          << "," << Number(control.rangeMax) << " value=" << control.value;
      break;
    default:
      break;
  }
  out << " frame=" << Frame(control.frame);
  out << (control.enabled ? " enabled" : " disabled");
  if (control.hidden) out << " hidden";
  // An id of 0 means that no control has the focus, so it must not match a control.
  if (focusId != 0 && control.id == focusId) out << " focus";
  out << "\n";
  if (control.kind == ControlKind::kListView && control.rows) {
    // With 10 rows and maxRows 3, rows 0 to 2 are printed, followed by "... 7 more rows". An empty
    // list asks for rows 0 to -1, which prints nothing.
    int shown = std::min(control.rows->count, maxRows);
    out << FormatRows(control, 0, shown - 1, indent + "  ");
    if (control.rows->count > shown) {
      out << indent << "  ... " << (control.rows->count - shown) << " more rows\n";
    }
  }
  if (control.kind == ControlKind::kMenuBar) FormatMenu(control.menus, indent + "  ", out);
  for (const auto& child : control.children) {
    FormatControl(*child, indent + "  ", maxRows, focusId, out);
  }
}

}  // namespace

std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  // The bytes must be unsigned: where char is signed, those from 0x80 up would compare below 0x20
  // and be escaped. As it is, UTF-8 text passes through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buffer[8];
          // Byte 0x1B becomes \x1B, four characters and the terminator.
          std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
          quoted += buffer;
        } else {
          quoted += static_cast<char>(c);
        }
    }
  }
  return quoted + "\"";
}

std::string FormatWindowLine(const WindowState& window) {
  std::ostringstream out;
  out << "window " << Quote(window.title) << " id=" << window.id << " frame=" << Frame(window.frame)
      << " " << KindWord(window.kind);
  if (window.modal) out << " modal";
  if (window.floating) out << " floating";
  if (!window.shown) out << " hidden";
  return out.str();
}

std::string FormatWindow(const WindowState& window, int maxRows) {
  std::ostringstream out;
  out << FormatWindowLine(window) << "\n";
  // The root itself gets no line; its children start at the first indent level.
  if (window.root) {
    for (const auto& child : window.root->children) {
      FormatControl(*child, "  ", maxRows, window.focusId, out);
    }
  }
  return out.str();
}

std::string FormatRows(const ControlState& list, int first, int last, const std::string& indent) {
  std::ostringstream out;
  if (!list.rows) return {};
  // Both ends are clamped to the list, so a range of -2 to 99 over 5 rows prints rows 0 to 4.
  for (int i = std::max(first, 0); i <= last && i < list.rows->count; ++i) {
    auto row = list.rows->Row(i);
    out << indent << "row " << i << ": ";
    // The marker stands without quotes, which tells a missing row from one that drew those very
    // words.
    out << (row ? Quote(DrawnText(row->drawing)) : std::string("(not drawn)"));
    if (row && row->selected) out << " selected";
    out << "\n";
  }
  return out.str();
}

}  // namespace display

/*
 * Read-only helpers over a window's picture: they turn recorded drawing back into text, find list
 * rows by index and walk the control tree. They take no locks and change nothing they are given.
 * FindControl returns a bare pointer into the tree, so the caller must keep the picture alive
 * while using it.
 */
#include "platform/display/DisplayState.h"

namespace display {

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kView: return "view";
    case ControlKind::kStringView: return "stringview";
    case ControlKind::kBox: return "box";
    case ControlKind::kButton: return "button";
    case ControlKind::kCheckBox: return "checkbox";
    case ControlKind::kRadioButton: return "radio";
    case ControlKind::kTextControl: return "textcontrol";
    case ControlKind::kTextView: return "textview";
    case ControlKind::kListView: return "list";
    case ControlKind::kScrollView: return "scrollview";
    case ControlKind::kScrollBar: return "scrollbar";
    case ControlKind::kMenuBar: return "menubar";
  }
  // Reached only by a value outside the enum; without a default case, the compiler can warn when a
  // new kind is left out.
  return "view";
}

FontSpec ToFontSpec(const BFont& font) { return FontSpec{font.Family(), font.Size()}; }

std::string DrawnText(const DrawList& drawing) {
  std::string text;
  for (const DrawCommand& command : drawing) {
    if (command.op != DrawCommand::Op::kDrawString) continue;
    // The blank depends on the text gathered so far, so an empty string drawn after "a" still adds
    // one.
    if (!text.empty()) text += ' ';
    text += command.text;
  }
  return text;
}

std::string DrawnToolTip(const DrawList& drawing) {
  for (auto command = drawing.rbegin(); command != drawing.rend(); ++command) {
    if (command->op == DrawCommand::Op::kToolTip) return command->text;
  }
  return "";
}

std::shared_ptr<const ListRow> ListRows::Row(int32_t index) const {
  if (index < 0 || index >= count) return nullptr;
  size_t chunk = static_cast<size_t>(index / kChunkSize);
  // A missing, null or too short chunk reads as a row not drawn yet. Index 2500, for example, is
  // slot 452 of chunk 2.
  if (chunk >= chunks.size() || !chunks[chunk]) return nullptr;
  size_t slot = static_cast<size_t>(index % kChunkSize);
  return slot < chunks[chunk]->size() ? (*chunks[chunk])[slot] : nullptr;
}

const ControlState* FindControl(const ControlState& root, uint64_t id) {
  if (root.id == id) return &root;
  for (const auto& child : root.children) {
    if (const ControlState* found = FindControl(*child, id)) return found;
  }
  return nullptr;
}

const ControlState* FindControl(const ControlState& root, const std::string& name) {
  if (root.name == name) return &root;
  for (const auto& child : root.children) {
    if (const ControlState* found = FindControl(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace display

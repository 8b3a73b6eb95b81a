// Completion in HTML and SVG documents (tag names, closing tags, attributes, their values,
// entities) and in style sheets (property names and the values of the property being written).
#include "memo/editor/QvMemo.h"

bool TQvCustomMemo::IsInTagAtCaret() { return false; }
bool TQvCustomMemo::IsAfterTagOpen() { return false; }
bool TQvCustomMemo::CollectHTMLCompletion(bool /*bKeepList*/) { return false; }
bool TQvCustomMemo::CollectCSSCompletion(bool /*bKeepList*/) { return false; }
void TQvCustomMemo::CSSPropertyAtCursor(std::wstring& Property, std::wstring& Value) {
  Property.clear();
  Value.clear();
}

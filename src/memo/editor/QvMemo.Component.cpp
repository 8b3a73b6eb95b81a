// TQvMemo: the editor every tab and every test creates. Its own commands come with the
// component commands; until then it fills the abstract operations as an editor without
// snippets and line overlays does.
#include "memo/editor/QvMemo.h"

TQvMemo* TQvMemo::Create(TComponent* AOwner) {
  auto* memo = new TQvMemo(AOwner);
  try {
    memo->AfterConstruction();
  } catch (...) {
    delete memo;
    throw;
  }
  return memo;
}

void TQvMemo::DrawClipTabStops() {}
void TQvMemo::LinesDeleted(int /*Count*/) {}
void TQvMemo::DrawLineOverlay(int /*Line*/) {}
void TQvMemo::ExitExpandClip() {}
void TQvMemo::ExpandClip() {}
void TQvMemo::LinesInserted(int /*Count*/) {}

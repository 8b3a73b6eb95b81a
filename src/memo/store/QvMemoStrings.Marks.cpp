// The change marks of many rows at once (see QvMemoStrings.h).
#include "memo/store/QvMemoStrings.h"

bool TQvMemoStrings::EditAllSlotChangeMarks(const std::function<void(TRowBlocks::TChangeMark&)>& Fn) {
  TMonitorGuard guard(FLock);
  // First only whether every new mark fits (each slot given back as it was), so that a mark
  // that would need an attribute leaves all rows untouched and the caller marks them one by one.
  bool fits = true;
  FRows.MapSlots([&](uintptr_t slot) {
    if (fits && !TRowBlocks::AttributeOf(slot)) {
      TRowBlocks::TChangeMark m = TRowBlocks::MarkOf(slot);
      Fn(m);
      uintptr_t bits = 0;
      fits = TRowBlocks::MarkBits(m, bits);
    }
    return slot;
  });
  if (!fits) return false;
  FRows.MapSlots([&](uintptr_t slot) {
    if (TRowBlocks::AttributeOf(slot)) return slot;
    TRowBlocks::TChangeMark m = TRowBlocks::MarkOf(slot);
    Fn(m);
    uintptr_t bits = 0;
    TRowBlocks::MarkBits(m, bits);
    return (slot & TRowBlocks::kFlags) | bits;
  });
  return true;
}

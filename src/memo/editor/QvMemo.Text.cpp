// Text and line access without the editing core: the short row accessors every editing routine
// uses, the whole-text getters and setters, and the character at the caret.
#include <algorithm>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"

namespace {
constexpr uint32_t kTextReplaceWaitMs = 2000;
}

int TQvCustomMemo::WLineLength(int Line) const { return FLines ? FLines->GetLineLength(Line) : 0; }

wchar_t TQvCustomMemo::WCharAt(int Line, int Index) const { return FLines ? FLines->GetCharAt(Line, Index) : 0; }

std::wstring TQvCustomMemo::WStringAt(int Line, int Index, int Len, bool bTrim) const {
  return FLines ? FLines->GetStringAt(Line, Index, Len, bTrim) : std::wstring();
}

void TQvCustomMemo::WDeleteAt(int Line, int Index, int Len) {
  if (FLines) FLines->DeleteAt(Line, Index, Len);
}

wchar_t TQvCustomMemo::CharAtPosX(int X) const { return WCharAt(FCaretSet.CurY, X); }

wchar_t TQvCustomMemo::CharAtCursor() const { return WCharAt(FCaretSet.CurY, FCaretSet.CurX); }

int TQvCustomMemo::CharValueAtCursor() const {
  if (FCaretSet.CurX < 0 || FCaretSet.CurY < 0 || !FLines) return -1;
  if (WLineLength(FCaretSet.CurY) >= FCaretSet.CurX + 1)
    return static_cast<uint16_t>(WCharAt(FCaretSet.CurY, FCaretSet.CurX + 1));
  if (FCaretSet.CurY >= FLines->GetCount() - 1) return -1;
  TAttributeRef next = FLines->GetLineAttribute(FCaretSet.CurY + 1);
  const bool cr = next->GetLinefeedCR(), lf = next->GetLinefeedLF();
  if (cr && !lf) return -13;
  if (lf && !cr) return -10;
  return -20;
}

std::wstring TQvCustomMemo::GetMemoText() const {
  if (!FLines || FLines->GetCount() == 0) return std::wstring();
  const int last = FLines->GetCount() - 1;
  return FLines->GetText(0, last, 1, FLines->GetLineLength(last), FBinaryMode, true, false, false);
}

std::wstring TQvCustomMemo::GetMemoTextLF() const {
  if (!FLines || FLines->GetCount() == 0) return std::wstring();
  const int last = FLines->GetCount() - 1;
  return FLines->GetText(0, last, 1, FLines->GetLineLength(last), FBinaryMode, false, false, true);
}

void TQvCustomMemo::SetMemoText(const std::wstring& Value) {
  TMemoHaltWorker halt(*this);
  // The worker reads no row once its current job is over; the text is replaced whether or not
  // it finished in time, because the rows are swapped under the store's lock.
  if (FWorkerLink) FWorkerLink->WaitNoJob(kTextReplaceWaitMs);
  FLines->SetText(Value);
  // The store replaces the rows without telling anyone; the caret and the view follow here.
  LinesChanged(false, false, true);
}

void TQvCustomMemo::SetMemoTextLF(const std::wstring& Value) { SetMemoText(Value); }

void TQvCustomMemo::InsertTextAtXY(const std::wstring& AValue, int x, int Y) {
  if (!FLines || Y < 0 || Y >= FLines->GetCount()) return;
  const std::wstring piece = AValue.substr(0, AValue.find_first_of(L"\r\n"));
  if (piece.empty()) return;
  std::wstring row = FLines->Get(Y);
  const size_t at = static_cast<size_t>(std::max(x, 0));
  if (at > row.size()) row.append(at - row.size(), L' ');
  row.insert(at, piece);
  FLines->Put(Y, row);
  InvalidateLine(Y);
}

// Text geometry of the editing core: between character columns, visual columns (tabs to their
// stops), pixels and character offsets. The view's own geometry (the text area, pixel to
// position, caret stops) lives in QvMemo.ViewGeometry.cpp.
// Plain text in a monospaced font (no tab, nothing from U+0100 up, left to right) and binary
// mode are cell arithmetic; anything else is measured by Uniscribe on the renderer's surface,
// with the row copied into the reusable work buffer FWB (grown to what a call needs before it
// is written) and its control characters shown as the renderer draws them.
#include <usp10.h>

#include <algorithm>

#include "common/QvUniUtils.h"
#include "memo/render/MemoScript.h"
#include "memo/editor/QvMemo.h"

using memoscript::kScreenFlags;
using memoscript::TScriptAnalysis;

bool TQvCustomMemo::RowIsPlain(int ALine) const {
  if (FUseRTL || !FLines) return false;
  const TMemoRowItem* item = FLines->GetPointerToListItem(ALine);
  if (!item) return true;
  for (wchar_t c : item->FString)
    if (c >= 0x0100) return false;
  return true;
}

int TQvCustomMemo::RowDisplayBuffer(int ALine) {
  const int n = FLines ? FLines->GetBuffer(ALine, FWB) : 0;
  if (n > 0 && !(FIsASCII && FFontName == L"Terminal"))
    TQvUniUtils::WSubstituteControlCharsB(FWB, n, FShowSpaces, FIsASCII, FBinaryMode);
  return n;
}

int TQvCustomMemo::MeasureText(const wchar_t* P, int Len, bool bDocumentMap) {
  if (Len <= 0) return 0;
  HDC dc = MeasureDC(bDocumentMap);
  SIZE size{};
  if (!dc || !GetTextExtentPoint32W(dc, P, Len, &size)) return Len * FViewport.GetCell().W;
  return size.cx;
}

int TQvCustomMemo::TextLength(int ALine, int CharX, bool bPrinter, bool bDocumentMap) {
  if (!FLines || ALine < 0 || ALine >= FLines->GetCount() || CharX <= 0) return 0;
  const int cell = bDocumentMap ? FDocumentMapInfo.CharWidth : FViewport.GetCell().W;
  if (FLines->GetLineLength(ALine) == 0 || FBinaryMode) return CharX * cell;
  // One-byte text in a monospaced font is cell arithmetic, tabs going to their stops; the
  // pixel-to-column conversions use the same rule, so the two agree.
  if (FMonospacedFont && !bPrinter && !bDocumentMap && RowIsPlain(ALine)) return FromRealCursorPos(ALine, CharX) * cell;
  const bool plain = !FUseRTL && FLines->IsAnsiBetween(ALine, 0, 0);

  int n = RowDisplayBuffer(ALine);
  // A caret beyond the row's end measures the missing characters as blanks; the buffer grows
  // to the column first.
  if (n < CharX) {
    if (static_cast<int>(FWB.size()) < CharX) FWB.resize(static_cast<size_t>(CharX) + 100);
    std::fill(FWB.begin() + n, FWB.begin() + CharX, L' ');
    n = CharX;
  }
  if ((bPrinter || FMonospacedFont) && plain) return MeasureText(FWB.data(), CharX, bDocumentMap);

  TScriptAnalysis ssa(MeasureDC(bDocumentMap), FWB.data(), n, kScreenFlags | (FUseRTL ? SSA_RTL : 0),
                      bDocumentMap ? FDocMapTabInt : FTabInt);
  if (!ssa.Ok()) return 0;
  return CharX > n ? ssa.Width() : ssa.CPtoX(CharX - 1, true);
}

void TQvCustomMemo::TextPoints(int ALine, int& x1, int& x2, int& x3, bool bDocumentMap) {
  const int n = (FLines && ALine >= 0 && ALine < FLines->GetCount())
                    ? FLines->GetVisualBuffer(FWB, ALine, true, false, false, false, false)
                    : 0;
  const int cell = bDocumentMap ? FDocumentMapInfo.CharWidth : FViewport.GetCell().W;
  if (x1 <= 0 && x2 <= 0 && x3 <= 0) return;
  if (n < 1) {
    x1 *= cell;
    x2 *= cell;
    x3 *= cell;
    return;
  }
  TScriptAnalysis ssa(MeasureDC(bDocumentMap), FWB.data(), n, kScreenFlags | (FUseRTL ? SSA_RTL : 0),
                      bDocumentMap ? FDocMapTabInt : FTabInt);
  if (!ssa.Ok()) return;
  const int width = ssa.Width();
  for (int* x : {&x1, &x2, &x3}) {
    const int entry = *x;
    *x = (entry >= 0 && entry < n) ? ssa.CPtoX(entry, false) : width;
    if (entry > n) *x += cell * (entry - n);
  }
}

int TQvCustomMemo::ToRealCursorPos(int line, int vx, const std::wstring& sv) {
  if (vx < 1) return vx;
  const bool hasRow = FLines && line >= 0 && line < FLines->GetCount();
  if (sv.empty() && !hasRow) return vx;
  const std::wstring row = sv.empty() ? FLines->Get(line) : std::wstring();
  return ToRealStringPos(vx, sv.empty() ? row : sv, 0, -1);
}

int TQvCustomMemo::ToRealStringPos(int vx, const std::wstring& W, int indx, int ALen) {
  if (vx <= 0 || W.empty()) return vx;
  const int len = static_cast<int>(W.size());
  if (ALen < 0 || ALen > len) ALen = len;
  if (ALen <= 0 || ALen < indx + 1) return vx;
  const int tab = std::max(FTabSize, 1);
  int i = 0, v = 0;
  while (v < vx) {
    const int at = indx + i;
    if (at < ALen && W[static_cast<size_t>(at)] == L'\t') {
      v += tab - v % tab;
      // A target in the left part of the tab stays before it.
      if (vx < v && vx < v - tab / 2) break;
      ++i;
    } else {
      ++i;
      ++v;
    }
  }
  // A pair of surrogates takes two columns, and the column between them is no position in
  // the text: it stands before the pair, as the caret does. Otherwise a block's edge on that
  // column would write, delete or copy half a character.
  const int at = indx + i;
  if (i > 0 && at < ALen && IS_HIGH_SURROGATE(W[static_cast<size_t>(at - 1)]) &&
      IS_LOW_SURROGATE(W[static_cast<size_t>(at)]))
    --i;
  return i;
}

int TQvCustomMemo::FromRealCursorPos(int line, int x) {
  if (x <= 0 || FClosing || !FLines) return x;
  const int tab = std::max(FTabSize, 1);
  // Read in place: every caret move asks this, and copying a long row each time cost more than
  // the walk over it.
  const TMemoRowItem* item = FLines->GetPointerToListItem(line);
  const std::wstring_view row = item ? item->FString : std::wstring_view();
  const int n = std::min(x, static_cast<int>(row.size()));
  int v = 0;
  for (int i = 0; i < n; ++i) v = row[static_cast<size_t>(i)] == L'\t' ? v + tab - v % tab : v + 1;
  return v + (x - n);
}

std::wstring TQvCustomMemo::StringToVisual(const std::wstring& W) const {
  const int tab = std::max(FTabSize, 1);
  std::wstring out;
  out.reserve(W.size() + 16);
  size_t i = 0;
  for (; i < W.size(); ++i) {
    const wchar_t c = W[i];
    if (c == L' ' || c == 0x00A0) {
      out += c;
    } else if (c == L'\t') {
      out.append(static_cast<size_t>(tab - static_cast<int>(out.size()) % tab), L' ');
    } else {
      break;
    }
  }
  out.append(W, i, std::wstring::npos);
  return out;
}

void TQvCustomMemo::TextPosFromXY(int x, int y, int startRow, int& pos) {
  int sum = 0;
  const int count = FLines ? FLines->GetCount() : 0;
  for (int r = std::max(startRow, 0); r < y && r < count; ++r) {
    sum += FLines->GetLineLength(r);
    if (!FBinaryMode && !GetWrapped(r + 1)) sum += 2;
  }
  if (y >= 0 && y < count) sum += std::min(x, FLines->GetLineLength(y));
  pos = sum;
}

void TQvCustomMemo::TextFromPos(int x, int y, int64_t& TextPos, int LineBreakLength) const {
  TextPos = 0;
  if (FLines) FLines->GetCharPosFromXY(x, y, TextPos, LineBreakLength);
}

// The surface text is measured on: the renderer's back bitmap (or the document map's).
HDC TQvCustomMemo::MeasureDC(bool bDocumentMap) {
  TBitmap* bmp = bDocumentMap ? FBmpDocMapOut.get() : GetBmpOut();
  return bmp ? bmp->Canvas().Lock() : nullptr;
}

// The view's geometry: the text area and the visible counts, client pixel to text position, and
// the caret stops of complex scripts. Rows are store rows; the screen row of a pixel goes through
// GetLineFromRow, so folded rows are skipped. Binary mode and plain rows of a monospaced font are
// cell arithmetic (the rule TextLength measures by, so clicks and the caret agree); every other
// row is measured by Uniscribe in the reusable work buffer FWB, with its control characters shown
// as the renderer draws them.
#include <usp10.h>

#include <algorithm>
#include <cmath>

#include "common/QvUniUtils.h"
#include "memo/render/MemoScript.h"
#include "memo/editor/QvMemo.h"
#include "platform/StdCtrls.h"

using memoscript::kScreenFlags;
using memoscript::TScriptAnalysis;

namespace {

// A cell column from a pixel: the nearer cell edge, exactly half a cell rounding down.
int NearestCell(int x, int W) { return x <= 0 ? 0 : x / W + ((x % W > W / 2) ? 1 : 0); }

}  // namespace

TFullPos TQvCustomMemo::CharXYFromPos(int x, int Y, bool bPrinter, const std::wstring& ws) {
  TFullPos result;
  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  if (W <= 0 || H <= 0) return result;
  const int row = Y / H;
  result.Y = bPrinter ? row : GetLineFromRow(row, true);
  const bool hasRow = FLines && result.Y >= 0 && result.Y < FLines->GetCount();
  // The row (or ws and a few blanks) and then blanks to x, so that a pixel after the row's end
  // resolves into virtual space.
  int n = 0;
  if (hasRow && ws.empty()) {
    n = FLines->GetBuffer(result.Y, FWB);
  } else if (hasRow) {
    n = static_cast<int>(ws.size()) + 5;
    if (static_cast<int>(FWB.size()) < n) FWB.resize(static_cast<size_t>(n) + 100);
    std::copy(ws.begin(), ws.end(), FWB.begin());
    std::fill(FWB.begin() + static_cast<std::ptrdiff_t>(ws.size()), FWB.begin() + n, L' ');
  }
  const int blanks = std::max(x, 0) / W;
  if (static_cast<int>(FWB.size()) < n + blanks) FWB.resize(static_cast<size_t>(n + blanks) + 100);
  std::fill(FWB.begin() + n, FWB.begin() + n + blanks, L' ');
  n += blanks;
  if (n > 0 && !(FIsASCII && FFontName == L"Terminal"))
    TQvUniUtils::WSubstituteControlCharsB(FWB, n, FShowSpaces, FIsASCII, FBinaryMode);
  if (n == 0 || x <= 0) return result;
  if (!bPrinter && (FBinaryMode || (FMonospacedFont && (!hasRow || RowIsPlain(result.Y))))) {
    const int v = NearestCell(x, W);
    result.x = hasRow && ws.empty() && !FBinaryMode ? ToRealCursorPos(result.Y, v, std::wstring()) : v;
    return result;
  }
  TScriptAnalysis ssa(MeasureDC(false), FWB.data(), n, kScreenFlags | (bPrinter ? SSA_METAFILE : 0), FTabInt);
  if (ssa.Ok()) result.x = ssa.XtoCP(x);
  return result;
}

int TQvCustomMemo::CharXFromPos(int Line, int X, const std::wstring& ws) {
  return CharXYFromPos(X, GetRowFromLine(Line) * FViewport.GetCell().H, false, ws).x;
}

TFullPos TQvCustomMemo::CharXYFromXY(int X, int Y, bool bPrinter, bool clamp) {
  TFullPos result;
  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  if (W <= 0 || H <= 0) return result;
  RECT r = EditorRect(true, -1);
  result.Y = std::max(GetLineFromRow((Y - r.top) / H, clamp), 0);
  int n = 0;
  if (FLines && result.Y < FLines->GetCount()) n = RowDisplayBuffer(result.Y);
  r = EditorRect(true, result.Y);
  const int e = FViewport.GetLeftCol() * W + X - r.left;
  if (e <= 0) return result;
  if (n == 0 || FBinaryMode || (FMonospacedFont && RowIsPlain(result.Y))) {
    const int v = NearestCell(e, W);
    result.x = n == 0 || FBinaryMode ? v : ToRealCursorPos(result.Y, v, std::wstring());
    return result;
  }
  TScriptAnalysis ssa(MeasureDC(false), FWB.data(), n, kScreenFlags | (bPrinter ? SSA_METAFILE : 0), FTabInt);
  if (!ssa.Ok()) return result;
  const int w = ssa.Width();
  if (e < w) {
    result.x = ssa.XtoCP(e);
  } else {
    const int blank = std::max(MeasureText(L" ", 1, false), 1);
    result.x = n + (e - w) / blank;
  }
  return result;
}

RECT TQvCustomMemo::EditorRect(bool bMemoWindow, int line) {
  const SIZE client = ClientSize();
  RECT r{0, 0, client.cx, client.cy};
  if (FClosing) return r;
  const double scale = FCurrentDPI / 96.0;
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  const bool vBar =
      (FScrollBars == ssVertical || FScrollBars == ssBoth) && FViewport.GetVScrollVisible() && sbVert;
  // The map's width holds the vertical bar beside it.
  FDocumentMapInfo.Width = std::clamp(round(scale * FDocumentMapWidth), round(scale * 100), round(scale * 500)) +
                           (vBar ? sbVert->GetWidth() : 0);
  if (FShowDocumentMap) r.right -= FDocumentMapInfo.Width;
  int gutter = 0;
  if (bMemoWindow) {
    // The control's own area reaches under the map; its users take the map's width off
    // themselves (the visible column count, the invalidated rows).
    r.right = client.cx;
    r.bottom = client.cy;
    if (FShowRuler) r.top = FRulerHeight + 1;
    if (FGutterWidth >= 3) gutter = FGutterWidth;
  } else {
    r.top = 0;
  }
  FLineWrapIndent = 0;
  if (!FBinaryMode && FIndentWrappedLines && GetWrapped(line)) {
    try {
      FLineWrapIndent = std::clamp(FLines->GetMainLineIndent(line) - 1, 0, 8 * FViewport.GetCell().W);
    } catch (...) {
      FLineWrapIndent = 0;
    }
  }
  if (vBar && !(!bMemoWindow && FShowDocumentMap)) r.right -= sbVert->GetWidth();
  if ((FScrollBars == ssHorizontal || FScrollBars == ssBoth) && FViewport.GetHScrollVisible() && sbHorz)
    r.bottom -= sbHorz->GetHeight();
  r.left = gutter + FLineWrapIndent + FMargin;
  return r;
}

int TQvCustomMemo::GetVisibleInfo(int index) {
  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  if (W <= 0 || H <= 0) return 0;
  const RECT r = EditorRect(true, -1);
  switch (index) {
    case 0:
      if (FShowDocumentMap && !FHexView) return (r.right + FGutterWidth - r.left - FDocumentMapInfo.Width) / W;
      return (r.right - r.left) / W - 1;
    case 1: return (r.bottom - r.top) / H;
    case 2: return CharXYFromXY(r.right - 1, r.bottom - 1, false, true).x - 1;
    case 3: return GetLineFromRow((r.bottom - r.top) / H - 1, true);
    default: return 0;
  }
}

int TQvCustomMemo::GetVisiblePosCount() const { return const_cast<TQvCustomMemo*>(this)->GetVisibleInfo(0); }

// Uniscribe marks a cluster's first character as a stop; a surrogate pair's second half or a
// combining mark is refused as well, whatever the script engine says of it.
int TQvCustomMemo::NextCursorStop(int X, bool bWord, int Line) {
  if (Line < 0) Line = FCaretSet.CurY;
  const int len = WLineLength(Line);
  if (X < 0 || len == 0) return std::min(X, len);
  const int i0 = std::min(X, len);
  const int n = RowDisplayBuffer(Line);
  TScriptAnalysis ssa(nullptr, FWB.data(), n, SSA_BREAK | SSA_TAB, FTabInt);
  const SCRIPT_LOGATTR* attrs = ssa.Ok() ? ssa.LogAttr() : nullptr;
  if (!attrs) return i0;
  for (int i = i0; i < n; ++i)
    if ((bWord ? attrs[i].fWordStop : attrs[i].fCharStop) && !memoscript::InsideCluster(FWB.data(), n, i)) return i;
  return len;
}

int TQvCustomMemo::PrevCursorStop(int X, bool bWord, int Line) {
  if (Line < 0) Line = FCaretSet.CurY;
  const int len = WLineLength(Line);
  const int n0 = std::min(X, len);
  if (X <= 0 || len == 0 || n0 >= len) return n0;
  const int n = RowDisplayBuffer(Line);
  TScriptAnalysis ssa(nullptr, FWB.data(), n, SSA_BREAK | SSA_TAB, FTabInt);
  const SCRIPT_LOGATTR* attrs = ssa.Ok() ? ssa.LogAttr() : nullptr;
  if (!attrs) return n0;
  for (int i = n0; i > 0; --i)
    if ((bWord ? attrs[i].fWordStop : attrs[i].fCharStop) && !memoscript::InsideCluster(FWB.data(), n, i)) return i;
  return 0;
}

SIZE TQvCustomMemo::ClientSize() {
  const RECT r = GetClientRect();
  return SIZE{r.right - r.left, r.bottom - r.top};
}

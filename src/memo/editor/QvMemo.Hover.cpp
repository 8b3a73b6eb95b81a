// The pointer over the editor without a button: its shape (the I-beam over text, the hand over a
// link that a click opens, the arrow over a selection that can be dragged and over the document
// map, the gutter's own cursor over the line numbers), the fold preview shown while it rests on
// the glyph of a closed fold, and the timer that shows the colour hint once it rests.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "platform/Forms.h"
#include "platform/Math.h"
#include "platform/Timer.h"

namespace {

// The gutter's cursor, registered with the screen by the program's resources.
constexpr TCursor crGutter = 1;
// The layout of the hint window that describes the word under a resting pointer.
constexpr uint8_t kDescriptionHint = 10;

}  // namespace

TCursor TQvCustomMemo::GetCursorAt(int X, int Y) {
  if (FClosing || !FLines) return crArrow;
  RECT area = EditorRect(true, -1);
  area.left -= 3;
  if (!PtInRect(&area, POINT{X, Y})) {
    const int numbersRight = area.left + 3 - FMargin - FViewport.GetCell().H + 2;
    return X >= area.left + 3 - FGutterWidth && X <= numbersRight ? crGutter : crArrow;
  }
  if (FShowDocumentMap && X > EditorRect(false, -1).right + FGutterWidth + 2) return crArrow;
  const TFullPos p = CharXYFromXY(X, Y, false, false);
  if (p.Y < 0 || p.Y >= FLines->GetCount()) return crIBeam;
  const int col = std::max(p.x, 0);
  const bool selected = HasSelection() && IsInSelection(col, p.Y);
  // A link a click opens; a selected one stays the selection's, which can be dragged.
  if (FAllowURLClick && !selected && TestURLAtPos(FLines->Get(p.Y), col, FLines->ReadLineAttribute(p.Y)))
    return crHandPoint;
  if (!FDoubleClick && selected) return crArrow;
  return crIBeam;
}

void TQvCustomMemo::RestartMouseRest() {
  if (FClosing) return;
  // A description of the word the pointer rested on belongs to that place; beside an open
  // completion list it describes the list's entry and stays.
  if (FHintForm && FHintForm->GetVisible() && FHintForm->Active == kDescriptionHint && !CompletionListShown())
    HideHint();
  HideColorHint();
  HideImageHint();
  if (FColorHintTimer) FColorHintTimer->Restart();
}

void TQvCustomMemo::HoverAt(int X, int Y) {
  const int H = FViewport.GetCell().H;
  if (FClosing || !FLines || H <= 0) return;
  // A tremble of the hand is no move: the pointer still rests, its hints stay and the colour
  // hint's timer runs on.
  if (std::abs(X - FX) > 2 || std::abs(Y - FY) > 2) {
    FX = X;
    FY = Y;
    RestartMouseRest();
  }
  const RECT text = EditorRect(true, -1);
  const int row = (Y - text.top) >= 0 ? (Y - text.top) / H : -1;
  const int line = std::max(GetLineFromRow(row, true), 0);
  if (FAllowFoldHint && row >= 0 && line < FLines->GetCount()) {
    const TAttribute& a = *FLines->GetLineAttribute(line);
    // Only a closed fold has rows to preview: an open one shows them already.
    if ((a.GetNodeHead() && a.GetNodeClosed()) || (a.GetRgn_Begin() && a.GetRgn_Closed()) ||
        (a.GetSelNodeHead() && a.GetSelNodeClosed())) {
      // The glyph's square: B pixels ending at the row's text left less the margin, from one
      // pixel below the row's top.
      const int B = static_cast<int>(Round(15.0 * FCurrentDPI / 96.0));
      const int right = EditorRect(true, line).left - FMargin;
      const int top = text.top + row * H + 1;
      if (X >= right - B && X < right && Y >= top && Y < top + B) {
        ShowFoldHint(line, std::wstring());
        return;
      }
    }
  }
  HideFoldHint();
}

// ---- Document map drag and the colour dialog -----------------------------------------------------------

void TQvCustomMemo::ScrollToDocumentMapY(int Y) {
  const int H = FDocumentMapInfo.LineHeight;
  if (H <= 0) return;
  const int vmax = FViewport.GetVScrollMax(), page = FViewport.GetVScrollPage(), pos = FViewport.GetVScrollPos();
  const int height = GetClientHeight();
  int delta = 0;
  if (static_cast<long long>(vmax) * H > height) {
    // The map is taller than the control: the pointer's place between the half bands at the
    // top and the bottom is the place in the document.
    const double d = (H + static_cast<double>(H) * page) / 2.0;
    const double span = height - 2.0 * d;
    if (span <= 0) return;
    delta = static_cast<int>(std::floor(vmax / span * (Y - d))) - pos;
  } else {
    delta = static_cast<int>(std::floor(static_cast<double>(Y - FDocumentMapInfo.PageStartTop) / H - page / 2.0));
  }
  DoScroll(TMemoScrollBar::sbVertical, delta);
}

void TQvCustomMemo::OpenColorDialog() {
  if (FClosing || !FLines) return;
  const TColorHintInfo& info = FColorHintInfo;
  if (info.PosY < 0 || info.PosY >= FLines->GetCount()) return;
  // The literal's place counts from 1; it is kept inside its row.
  const int len = WLineLength(info.PosY);
  const int from = std::clamp(info.PosX - 1, 0, len);
  const int to = std::clamp(info.PosX + info.PosLen - 1, from, len);
  SetSelectionSilent(from, info.PosY, to, info.PosY);
  FCaretSet.PlaceCaret(to, info.PosY);
  ExpandSelection(false, true, false, true);
  if (FOnShowColorDialog) FOnShowColorDialog(this);
}

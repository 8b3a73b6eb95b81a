// The extra cursors of multi-edit mode on a row: each cursor's selection drawn over the row's
// text in the selection colours, with a line-break cell where the selection goes on below, and
// each cursor's 1-pixel caret bar.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/syntax/QvMemoStyles.h"

// Paints one row in two passes over the cursors, so a caret bar stays on top of a selection drawn
// for a later cursor. The first pass works out which columns a selection covers on this row, turns
// them into pixels and hands that slice of text to the text drawer, which fills the clip and draws
// white glyphs in one call. The second pass fills the caret bars. Both work on a shared canvas,
// whose colours, pen width and font style are saved before the passes and put back after them.
void TQvCustomMemo::DrawMultiCursorText(TCanvas& Canvas, const std::wstring& Text, int Left, const RECT& Clip) {
  if (Text.empty()) return;
  std::wstring shown = Text;
  if (FShowSpaces) std::replace(shown.begin(), shown.end(), L' ', wchar_t(0x00B7));
  // Tabs are replaced after the spaces, so with FShowSpaces on they stay blank instead of turning
  // into dots.
  std::replace(shown.begin(), shown.end(), L'\t', L' ');
  Canvas.Font().SetColor(clWhite);
  Canvas.Font().SetStyle(0);
  HDC dc = Canvas.Lock();
  ::SetBkColor(dc, ColorToRGB(FSelBkColor));
  SetTextColor(dc, ColorToRGB(clWhite));
  ExtTextOutW(dc, Left + 1, Clip.top + FTextLead, ETO_CLIPPED | ETO_OPAQUE, &Clip, shown.data(),
              static_cast<UINT>(shown.size()), nullptr);
}

void TQvCustomMemo::DrawMultiCursors(TCanvas& Canvas, int Line, bool DocMap, const RECT& Rect, int TextOrigin) {
  if (FClosing || !FLines || FCaretSet.MultiCursors.empty() || Line < 0 || Line >= FLines->GetCount()) return;
  TPen& pen = Canvas.Pen();
  const TColor savedPen = pen.GetColor(), savedBrush = Canvas.Brush().GetColor(), savedFont = Canvas.Font().GetColor();
  const int savedWidth = pen.GetWidth();
  const TFontStyles savedStyle = Canvas.Font().GetStyle();
  const TQvCustomMemoStyles* st = FStyles && !FStyles->GetSyntaxName().empty() ? FStyles.get() : nullptr;
  const TColor text = st && st->GetTextColor() != static_cast<TColor>(0x1FFFFFFF) && st->GetTextColor() != clNone
                          ? st->GetTextColor()
                          : FFont->GetColor();
  pen.SetColor(text);
  pen.SetWidth(1);
  pen.SetStyle(TPenStyle::psSolid);
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(FSelBkColor);
  const int W = DocMap ? std::max(FDocumentMapInfo.CharWidth, 1) : FViewport.GetCell().W;
  const int H = DocMap ? std::max(FDocumentMapInfo.LineHeight, 1) : FViewport.GetCell().H;
  // TextOrigin is where the renderer put the row text's column 0 (the horizontal scroll and the
  // one-pixel lead included).
  auto x = [&](int c) { return TextOrigin - 1 + TextLength(Line, c, false, DocMap); };
  const int rowStart = TextOrigin - 1;
  const int length = FLines->GetLineLength(Line);
  const int count = FLines->GetCount();
  for (const TMultiCursorPos& c : FCaretSet.MultiCursors) {
    if (!c.aSelectMode) continue;
    const int first = std::min(c.aSelStartY, c.aSelEndY), last = std::max(c.aSelStartY, c.aSelEndY);
    if (Line < first || Line > last) continue;
    // A selection may run upwards, so this tells which end's column belongs to the top row. With
    // start X 5 on row 2 and end X 3 on row 1 it is false: row 1 is covered from 3 to its end, row
    // 2 from 0 to 5.
    const bool forward = c.aSelStartY < c.aSelEndY || (c.aSelStartY == c.aSelEndY && c.aSelStartX < c.aSelEndX);
    int left = 0, right = 0, from = 0, to = 0;
    if (Line == first) {
      from = forward ? c.aSelStartX : c.aSelEndX;
      to = first == last ? std::max(c.aSelStartX, c.aSelEndX) : length;
      left = x(from);
      right = x(to);
    } else if (Line == last) {
      from = 0;
      to = forward ? c.aSelEndX : c.aSelStartX;
      left = rowStart;
      right = x(to);
    } else {
      from = 0;
      to = length;
      left = rowStart;
      right = x(length);
    }
    RECT clip = Rect;
    clip.top = Rect.top;
    clip.bottom = Rect.top + H;
    clip.left = std::max<LONG>(clip.left, left);
    clip.right = right;
    if (clip.right >= clip.left) {
      // Columns count from 0 and may lie past the row's end, while WStringAt counts from 1: from 2
      // to 5 asks for 3 characters at position 3. An empty slice draws nothing, not even a
      // background.
      const int a = std::clamp(from, 0, length), b = std::clamp(to, 0, length);
      DrawMultiCursorText(Canvas, b > a ? WStringAt(Line, a + 1, b - a, false) : std::wstring(), left, clip);
    }
    // The selected line break.
    if (Line < last && !FColumnMode && !FShowCRLF && Line < count - 1 && !GetWrapped(Line + 1)) {
      RECT cell{std::max<LONG>(right, Rect.left), Rect.top, right + W, Rect.top + H};
      if (Rect.left < cell.right) Canvas.FillRect(cell);
    }
  }
  for (const TMultiCursorPos& c : FCaretSet.MultiCursors) {
    if (c.aCurY != Line) continue;
    const int cx = x(c.aCurX);
    Canvas.Brush().SetColor(text);
    // With a line height of 16 the bar is 14 pixels high, leaving one pixel free above and below.
    Canvas.FillRect(RECT{cx, Rect.top + 1, cx + 1, Rect.top + H - 1});
  }
  pen.SetColor(savedPen);
  pen.SetWidth(savedWidth);
  Canvas.Brush().SetColor(savedBrush);
  Canvas.Font().SetColor(savedFont);
  Canvas.Font().SetStyle(savedStyle);
}

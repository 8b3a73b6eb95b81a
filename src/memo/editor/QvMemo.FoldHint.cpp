// The fold preview: the rows a closed fold hides, in a small window under its head row, shown
// while the pointer rests on the fold's glyph; the same window shows a given text.
#include <algorithm>
#include <string>
#include <vector>

#include "memo/editor/FoldHintRows.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoFoldHintWindow.h"
#include "memo/syntax/QvMemoStyles.h"

// ---- The window ------------------------------------------------------------------------------------

TQvFoldHintWindow::TQvFoldHintWindow(TQvCustomMemo* AOwner) : TPopupWindow(AOwner) {
  SetControl(AOwner);
  SetTag(99);
  SetColor(clBlack);
  Font().SetName(L"Tahoma");
}

int TQvFoldHintWindow::TextHeight() {
  GetHandle();  // measuring needs the window's device context
  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  return std::max(c.TextHeight(L"Tg"), 1);
}

void TQvFoldHintWindow::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(ColorBk);
  c.FillRect(r);
  c.Brush().SetColor(ColorBorder);
  c.FrameRect(r);
  c.Font().Assign(Font());
  c.Font().SetColor(ColorText);
  c.Font().SetStyle(TFontStyles{});
  c.Brush().SetStyle(TBrushStyle::bsClear);
  const int pitch = FoldHintPitch(c.TextHeight(L"Tg"));
  // Long rows end short of the frame on the right.
  const RECT clip{r.left, r.top, r.right - 4, r.bottom};
  int y = kFoldHintInset;
  for (const std::wstring& line : list) {
    if (y >= clip.bottom) break;
    c.TextRect(RECT{clip.left, y, clip.right, std::min<LONG>(y + pitch, clip.bottom)}, kFoldHintInset, y, line);
    y += pitch;
  }
  c.Brush().SetStyle(TBrushStyle::bsSolid);
}

LRESULT TQvFoldHintWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Painting fills every pixel: erasing first would only flicker.
  if (Msg == WM_ERASEBKGND) return 1;
  return TPopupWindow::WndProc(Msg, wParam, lParam);
}

// ---- The editor's side ----------------------------------------------------------------------------

namespace {

constexpr TColor kColourUnset = static_cast<TColor>(0x1FFFFFFF);

bool IsSet(TColor c) { return c != kColourUnset && c != clNone; }

}  // namespace

void TQvCustomMemo::ShowFoldHint(int index, const std::wstring& Text) {
  if (FClosing || !FLines || index < 0 || index >= FLines->GetCount() || !HandleAllocated()) return;
  const bool withText = !Text.empty();
  if (!withText) {
    if (!FAllowFoldHint) return;
    const TAttribute& a = FLines->ReadLineAttribute(index);
    // A fold made of selected rows hides its rows as a syntax fold does.
    if (!a.GetNodeClosed() && !a.GetRgn_Closed() && !(a.GetSelNodeHead() && a.GetSelNodeClosed())) return;
    // Resting on the same glyph keeps the window as it is; another fold's glyph reached in one
    // move shows that fold instead of leaving the first one's rows under it.
    if (FFoldHintForm && FFoldHintForm->GetVisible() && FFoldHintRow == index) return;
  }
  if (!FFoldHintForm) FFoldHintForm = new TQvFoldHintWindow(this);
  TQvFoldHintWindow& hint = *FFoldHintForm;
  const int cellH = std::max(FViewport.GetCell().H, 1);
  const int textHeight = hint.TextHeight();

  std::vector<std::wstring> lines;
  int width = 0;
  if (withText) {
    lines = FoldHintTextLines(Text);
    TCanvas& c = hint.Canvas();
    for (const std::wstring& l : lines) width = std::max(width, c.TextWidth(l));
    width += 20;
  } else {
    width = GetWidth() / 4 * 3;
    // No glyph is narrower than a pixel: more characters than the width never show.
    const size_t maxChars = static_cast<size_t>(std::max(width, 1));
    lines = FoldHintRows(
        index, FLines->GetCount(), [this](int Row) { return FLines->GetHiddenLine(Row); },
        [this](int Row, size_t Max) {
          // Expanding the indentation's tabs only lengthens the row: its first Max characters
          // give at least Max shown ones.
          std::wstring raw = FLines->Get(Row);
          if (raw.size() > Max) raw.resize(Max);
          return StringToVisual(raw);
        },
        maxChars);
  }
  if (lines.empty()) {
    HideFoldHint();
    return;
  }
  FFoldHintRow = index;
  hint.list = std::move(lines);

  // Colours: the text on a background a tenth of the way towards it, framed a fifth of the way.
  const TQvCustomMemoStyles* st = FStyles && !FStyles->GetSyntaxName().empty() ? FStyles.get() : nullptr;
  TColor bk = FBkColor, text = FFont->GetColor();
  if (st) {
    if (IsSet(st->GetBkColor())) bk = st->GetBkColor();
    if (IsSet(st->GetTextColor())) text = st->GetTextColor();
  }
  hint.ColorBk = BlendColorPercent(bk, text, 90);
  hint.ColorText = text;
  hint.ColorBorder = BlendColorPercent(bk, text, 80);

  // Under the head row at the text's left edge; a given text (the row's diagnostics) sits one
  // row higher, right under the row the pointer is on.
  const int screenRow = GetRowFromLine(index);
  const int top = EditorRect(true, -1).top + (screenRow + (withText ? 1 : 2)) * cellH + 6;
  const POINT p = ClientToScreen(POINT{EditorRect(true, -1).left + 1, top});
  const int height = FoldHintHeight(static_cast<int>(hint.list.size()), textHeight);
  const bool hadFocus = Focused();
  hint.ShowAt(p.x, p.y, std::max(width, 1), height);
  hint.Invalidate();
  if (hadFocus && !Focused() && CanFocus()) SetFocus();
}

void TQvCustomMemo::HideFoldHint() {
  FFoldHintRow = -1;
  if (!FFoldHintForm || !FFoldHintForm->GetVisible()) return;
  const bool hintHadFocus = FFoldHintForm->HandleAllocated() && ::GetFocus() == FFoldHintForm->GetHandle();
  FFoldHintForm->SetVisible(false);
  FFoldHintForm->list.clear();
  if (hintHadFocus && CanFocus()) SetFocus();
}

TPopupWindow* TQvCustomMemo::GetFoldHint() const { return FFoldHintForm; }

TQvFoldHintWindow* TQvCustomMemo::GetFoldHintForm() const { return FFoldHintForm; }

const std::vector<std::wstring>& TQvCustomMemo::GetFoldHintLines() const {
  static const std::vector<std::wstring> kNone;
  return FFoldHintForm ? FFoldHintForm->list : kNone;
}

// The fold preview: the rows a closed fold hides, in a small window under its head row, shown
// while the pointer rests on the fold's glyph; the same window shows a given text.
#include <algorithm>
#include <string>
#include <vector>

#include "memo/editor/QvMemo.h"
#include "platform/Forms.h"

// ---- The fold preview ----------------------------------------------------------------------------

// The preview's window: the rows it was given, drawn in the editor's font and colours.
class TFoldHintWindow : public TPopupWindow {
 public:
  using TPopupWindow::TPopupWindow;
  std::vector<std::wstring> Lines;
  TFont TextFont;
  TColor Back = 0xFFFFFF, Frame = 0x808080;
  int RowHeight = 16;

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    const RECT r = GetClientRect();
    c.Brush().SetColor(Frame);
    c.FillRect(r);
    c.Brush().SetColor(Back);
    c.FillRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    c.Font().Assign(TextFont);
    for (size_t i = 0; i < Lines.size(); ++i) c.TextOut(4, 2 + static_cast<int>(i) * RowHeight, Lines[i]);
  }
};

namespace {

constexpr int kFoldHintRows = 10;

}  // namespace

void TQvCustomMemo::ShowFoldHint(int index, const std::wstring& Text) {
  if (FClosing || !FLines || index < 0 || index >= FLines->GetCount() || !HandleAllocated()) return;
  std::vector<std::wstring> lines;
  if (!Text.empty()) {
    lines = SplitColumnRows(Text);
  } else {
    // The fold's rows after its head; a head whose end is unknown shows what follows it.
    int last = GetNodeEndFromTopLine(index, false);
    if (last <= index) last = FLines->GetCount() - 1;
    last = std::min(last, index + kFoldHintRows);
    for (int r = index + 1; r <= last; ++r) lines.push_back(StringToVisual(FLines->Get(r)));
  }
  if (lines.empty()) {
    HideFoldHint();
    return;
  }
  // Resting on the same glyph keeps the window as it is.
  if (FFoldHint && FFoldHint->GetVisible() && FFoldHintRow == index && FFoldHint->Lines == lines) return;
  if (!FFoldHint) {
    FFoldHint = new TFoldHintWindow(this);
    FFoldHint->SetControl(this);
  }
  FFoldHintRow = index;
  FFoldHint->Lines = std::move(lines);
  FFoldHint->TextFont.Assign(Canvas().Font());
  FFoldHint->Back = FBkColor;
  FFoldHint->Frame = FBlockLineColor;
  FFoldHint->RowHeight = std::max(FViewport.GetCell().H, 1);
  size_t widest = 0;
  for (const std::wstring& l : FFoldHint->Lines) widest = std::max(widest, l.size());
  const int w = static_cast<int>(widest) * std::max(FViewport.GetCell().W, 1) + 8;
  const int h = static_cast<int>(FFoldHint->Lines.size()) * FFoldHint->RowHeight + 4;
  // Under the head row, at its text's left edge.
  const RECT text = EditorRect(true, index);
  POINT p{text.left, EditorRect(true, -1).top + (GetRowFromLine(index) + 1) * FViewport.GetCell().H};
  ::ClientToScreen(GetHandle(), &p);
  FFoldHint->ShowAt(p.x, p.y, w, h);
}

void TQvCustomMemo::HideFoldHint() {
  FFoldHintRow = -1;
  if (!FFoldHint) return;
  if (FFoldHint->GetVisible()) FFoldHint->SetVisible(false);
  FFoldHint->Lines.clear();
}

TPopupWindow* TQvCustomMemo::GetFoldHint() const { return FFoldHint; }

const std::vector<std::wstring>& TQvCustomMemo::GetFoldHintLines() const {
  static const std::vector<std::wstring> kNone;
  return FFoldHint ? FFoldHint->Lines : kNone;
}


/*
 * Lays out, paints and runs a two-row popup of editing buttons for a memo. One static table drives
 * it: a button's index in that table is what hit testing returns, what the hot and pressed fields
 * hold, and what painting, tooltips and clicks look up. Showing the bar fixes its pixel density
 * first, since the geometry scales by it, then starts two timers. One timer polls the pointer and,
 * as it enters or leaves, stops or restarts the other, which hides the bar. A completed click goes
 * out through the memo's command host.
 */
#include "memo/editor/MiniToolbar.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "memo/editor/QvMemo.h"
#include "platform/Input.h"
#include "platform/Timer.h"

namespace {

// The bar's design at 96 pixels per inch: each row a tool bar 29 pixels high, buttons 25 wide,
// a spacer of 11 between the two groups of a row.
constexpr int kRowHeight = 29;
constexpr int kButtonWidth = 25;
constexpr int kSpacerWidth = 11;
// Left margin before slot 0 in both rows, in the same unscaled units as the widths, so they can be
// summed before scaling.
constexpr int kIndent = 3;
constexpr TFontStyles kBold = static_cast<TFontStyles>(TFontStyle::fsBold);

struct TButtonDef {
  TMiniToolbarCommand Command;
  int Row;
  int Slot;            // place in its row: 0..3 before the spacer, 4.. after it (row 1: 0..1 and 3..5)
  const wchar_t* Key;  // its tooltip's key in section "Hints"
  const wchar_t* Text;
};

// In the order of the rows, left to right.
constexpr TButtonDef kButtons[] = {
    {TMiniToolbarCommand::Cut, 0, 0, L"007", L"Cut"},
    {TMiniToolbarCommand::Copy, 0, 1, L"008", L"Copy"},
    {TMiniToolbarCommand::Paste, 0, 2, L"009", L"Paste"},
    {TMiniToolbarCommand::Delete, 0, 3, L"028", L"Delete"},
    {TMiniToolbarCommand::MoveLineUp, 0, 4, L"266", L"Move line up"},
    {TMiniToolbarCommand::MoveLineDown, 0, 5, L"267", L"Move line down"},
    {TMiniToolbarCommand::Uppercase, 1, 0, L"113", L"Uppercase"},
    {TMiniToolbarCommand::Lowercase, 1, 1, L"114", L"Lowercase"},
    {TMiniToolbarCommand::Capitalize, 1, 2, L"112", L"Capitalize"},
    {TMiniToolbarCommand::Indent, 1, 3, L"022", L"Indent"},
    {TMiniToolbarCommand::Outdent, 1, 4, L"023", L"Unindent"},
    {TMiniToolbarCommand::ToggleComment, 1, 5, L"165", L"Toggle comment"},
};
// Taken from the table, so a new entry is painted and hit-tested at once; BarWidth, however,
// assumes six slots per row.
constexpr int kCount = static_cast<int>(std::size(kButtons));
// The spacer stands after the fourth button of the first row (clipboard | lines) and after the
// third of the second (case | indentation and comments).
constexpr int kSpacerAfter[2] = {4, 3};

// RequiredState comes first because the call goes straight to GDI with the raw handle, while the
// shape relies on the pen and brush set through the canvas. The "::" is needed to reach the GDI
// function instead of this helper.
void Polygon(TCanvas& C, std::initializer_list<POINT> Points) {
  C.RequiredState();
  ::Polygon(C.GetHandle(), std::data(Points), static_cast<int>(Points.size()));
}

void Line(TCanvas& C, int X1, int Y1, int X2, int Y2) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
}

// The button's picture inside R, drawn with lines and shapes in the pen's colour (the bar
// carries no image list of its own).
void DrawGlyph(TCanvas& C, TMiniToolbarCommand Command, const RECT& R, int S) {
  // Shapes are offsets from the centre times S, so a picture stays centred however large R is.
  const int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
  const TColor ink = RGBColor(40, 40, 40);
  // Pen and brush are set afresh for each button, as the picture before may have left a filled
  // brush or another pen colour.
  C.Pen().SetColor(ink);
  C.Pen().SetWidth(1);
  C.Brush().SetStyle(TBrushStyle::bsClear);
  auto text = [&](const std::wstring& T, TFontStyles Style) {
    // The style is set before measuring, since bold text has a different extent and would
    // otherwise be off centre.
    C.Font().SetStyle(Style);
    C.Font().SetColor(ink);
    const SIZE e = C.TextExtent(T);
    C.TextOut(cx - e.cx / 2, cy - e.cy / 2, T);
  };
  switch (Command) {
    case TMiniToolbarCommand::Cut:
      Line(C, cx - 4 * S, cy - 6 * S, cx + 3 * S, cy + 3 * S);
      Line(C, cx + 4 * S, cy - 6 * S, cx - 3 * S, cy + 3 * S);
      C.Brush().SetStyle(TBrushStyle::bsClear);
      C.Rectangle(cx - 6 * S, cy + 2 * S, cx - 2 * S, cy + 6 * S);
      C.Rectangle(cx + 2 * S, cy + 2 * S, cx + 6 * S, cy + 6 * S);
      break;
    case TMiniToolbarCommand::Copy:
      C.Brush().SetStyle(TBrushStyle::bsSolid);
      C.Brush().SetColor(clWhite);
      C.Rectangle(cx - 6 * S, cy - 6 * S, cx + 2 * S, cy + 3 * S);
      // The front sheet is drawn second; its solid white fill hides the corner of the sheet behind
      // it.
      C.Rectangle(cx - 2 * S, cy - 3 * S, cx + 6 * S, cy + 7 * S);
      break;
    case TMiniToolbarCommand::Paste:
      C.Brush().SetStyle(TBrushStyle::bsSolid);
      C.Brush().SetColor(RGBColor(210, 170, 100));
      C.Rectangle(cx - 6 * S, cy - 5 * S, cx + 6 * S, cy + 7 * S);
      C.Brush().SetColor(clWhite);
      C.Rectangle(cx - 3 * S, cy - 7 * S, cx + 3 * S, cy - 3 * S);
      C.Rectangle(cx - 3 * S, cy - 1 * S, cx + 5 * S, cy + 6 * S);
      break;
    case TMiniToolbarCommand::Delete:
      C.Pen().SetColor(RGBColor(200, 30, 30));
      C.Pen().SetWidth(2 * S);
      Line(C, cx - 5 * S, cy - 5 * S, cx + 5 * S, cy + 5 * S);
      Line(C, cx + 5 * S, cy - 5 * S, cx - 5 * S, cy + 5 * S);
      break;
    case TMiniToolbarCommand::MoveLineUp:
    case TMiniToolbarCommand::MoveLineDown: {
      // Screen y grows downward, so -1 mirrors the arrow to point up. With S = 1 the tip is then
      // at cy - 7 and the head's base at cy - 1.
      const int d = Command == TMiniToolbarCommand::MoveLineUp ? -1 : 1;
      C.Brush().SetStyle(TBrushStyle::bsSolid);
      C.Brush().SetColor(RGBColor(40, 110, 200));
      C.Pen().SetColor(RGBColor(40, 110, 200));
      // A head pointing the way the lines move, on a stem behind it.
      Polygon(C, {POINT{cx, cy + d * 7 * S}, POINT{cx - 6 * S, cy + d * S}, POINT{cx + 6 * S, cy + d * S}});
      // The stem runs from the head's base to the far side: cy - 1 to cy + 6 for up, cy + 1 to cy
      // - 6 for down. The two ends swap order, hence the min and max below; the + 1 is there
      // because Rectangle leaves out its bottom edge.
      const int a = cy + d * S, b = cy - d * 6 * S;
      C.Rectangle(cx - 2 * S, std::min(a, b), cx + 3 * S, std::max(a, b) + 1);
      break;
    }
    case TMiniToolbarCommand::Uppercase: text(L"AB", kBold); break;
    case TMiniToolbarCommand::Lowercase: text(L"ab", kBold); break;
    case TMiniToolbarCommand::Capitalize: text(L"Ab", kBold); break;
    case TMiniToolbarCommand::Indent:
    case TMiniToolbarCommand::Outdent: {
      // Four text lines at cy - 6, - 2, + 2 and + 6 (S = 1), starting at cx - 2 so that the arrow,
      // which ends at cx - 3, stays clear of them.
      for (int i = 0; i < 4; ++i) Line(C, cx - 2 * S, cy - 6 * S + i * 4 * S, cx + 7 * S, cy - 6 * S + i * 4 * S);
      C.Brush().SetStyle(TBrushStyle::bsSolid);
      C.Brush().SetColor(RGBColor(40, 110, 200));
      C.Pen().SetColor(RGBColor(40, 110, 200));
      if (Command == TMiniToolbarCommand::Indent)
        Polygon(C, {POINT{cx - 7 * S, cy - 4 * S}, POINT{cx - 3 * S, cy}, POINT{cx - 7 * S, cy + 4 * S}});
      else
        Polygon(C, {POINT{cx - 3 * S, cy - 4 * S}, POINT{cx - 7 * S, cy}, POINT{cx - 3 * S, cy + 4 * S}});
      break;
    }
    case TMiniToolbarCommand::ToggleComment: text(L"//", kBold); break;
  }
  C.Pen().SetWidth(1);
  C.Font().SetStyle(0);
}

}  // namespace

TMiniToolbar::TMiniToolbar(TQvCustomMemo* AOwner) : TPopupWindow(AOwner), FMemo(AOwner) {
  SetControl(AOwner);
  SetColor(clBtnFace);
  Font().SetName(L"Segoe UI");
  Font().SetHeight(-12);
  SetTabStop(false);
  // Both timers are created stopped; ShowInEditor starts them. Their handlers capture this bar, so
  // they must not fire after it is gone.
  Timer1 = new TTimer(this);
  Timer1->SetEnabled(false);
  Timer1->SetInterval(2000);
  Timer1->SetOnTimer([this](TObject*) { Timer1Timer(); });
  InsideFormTimer = new TTimer(this);
  InsideFormTimer->SetEnabled(false);
  InsideFormTimer->SetInterval(100);
  InsideFormTimer->SetOnTimer([this](TObject*) { InsideFormTimerTimer(); });
}

TMiniToolbar::~TMiniToolbar() = default;

int TMiniToolbar::ButtonCount() { return kCount; }

// An index out of range is clamped rather than refused: -1 gives Cut and 99 gives ToggleComment.
TMiniToolbarCommand TMiniToolbar::ButtonCommand(int Index) { return kButtons[std::clamp(Index, 0, kCount - 1)].Command; }

// MulDiv rounds to the nearest pixel: 25 becomes 38 at 144 pixels per inch (37.5).
int TMiniToolbar::Scaled(int Pixels) const { return MulDiv(Pixels, FPPI, 96); }

int TMiniToolbar::BarWidth() const { return Scaled(kSpacerWidth + 6 * kButtonWidth + 24); }

// The 2 is the frame's top and bottom pixel and is not scaled, matching the unscaled 1 in
// ButtonRect: 60 at 96 pixels per inch.
int TMiniToolbar::BarHeight() const { return Scaled(2 * kRowHeight) + 2; }

RECT TMiniToolbar::ButtonRect(int Index) const {
  if (Index < 0 || Index >= kCount) return RECT{};
  const TButtonDef& b = kButtons[Index];
  // Positions are summed unscaled and scaled once, so a button's right edge equals its neighbour's
  // left edge at any density. At 96, MoveLineUp (row 0, slot 4) has x = 3 + 100 + 11 = 114 and the
  // rectangle 114, 3, 139, 28.
  int x = kIndent + b.Slot * kButtonWidth;
  if (b.Slot >= kSpacerAfter[b.Row]) x += kSpacerWidth;
  const int top = 1 + Scaled(b.Row * kRowHeight);
  const int pad = Scaled(2);
  return RECT{Scaled(x), top + pad, Scaled(x + kButtonWidth), top + Scaled(kRowHeight) - pad};
}

int TMiniToolbar::ButtonAt(int X, int Y) const {
  for (int i = 0; i < kCount; ++i) {
    const RECT r = ButtonRect(i);
    // Right and bottom are exclusive, so a shared edge belongs to one button only. The spacer and
    // the padding above and below a button hit nothing.
    if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) return i;
  }
  return -1;
}

std::wstring TMiniToolbar::ButtonHint(int Index) const {
  if (Index < 0 || Index >= kCount) return std::wstring();
  std::wstring text;
  // The memo's language handler may be unset or leave the text empty; both fall back to the
  // table's text.
  if (const auto& read = FMemo->GetOnMemoReadLanguageValue()) read(FMemo, L"Hints", kButtons[Index].Key, text);
  return text.empty() ? std::wstring(kButtons[Index].Text) : text;
}

void TMiniToolbar::ShowInEditor(int Left, int Top) {
  // Must precede BarWidth and BarHeight, which scale by FPPI. Densities below 96 are raised to 96.
  FPPI = std::max(96, FMemo->GetCurrentDPI());
  FMouseOverForm = false;
  FHot = FPressed = -1;
  const POINT p = FMemo->ClientToScreen(POINT{Left, Top});
  ShowAt(p.x, p.y, BarWidth(), BarHeight());
  FTip.Attach(GetHandle());
  Invalidate();
  // The interval is set again because a pointer that left the bar earlier has shortened it to 500.
  Timer1->SetInterval(2000);
  Timer1->Restart();
  InsideFormTimer->Restart();
}

void TMiniToolbar::Close() {
  Timer1->SetEnabled(false);
  InsideFormTimer->SetEnabled(false);
  FTip.Pop();
  FMouseOverForm = false;
  FHot = FPressed = -1;
  if (GetVisible()) SetVisible(false);
}

// Does nothing without a host, and does not itself hide the bar.
void TMiniToolbar::Click(int Index) {
  if (Index < 0 || Index >= kCount) return;
  if (IMiniToolbarCommands* host = FMemo->GetMiniToolbarCommands()) host->RunMiniToolbarCommand(kButtons[Index].Command);
}

void TMiniToolbar::Timer1Timer() {
  Timer1->SetEnabled(false);
  Close();
}

void TMiniToolbar::InsideFormTimerTimer() {
  if (!GetVisible() || !HandleAllocated()) return;
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  const POINT at = Input().GetCursorPos();
  // Both the rectangle and the pointer are in screen coordinates. Only a change of side acts, so a
  // resting pointer does not restart the close timer at each tick.
  const bool inside = PtInRect(&window, at) != FALSE;
  if (inside && !FMouseOverForm) {
    // The pointer came in: the bar stays for as long as it is there.
    Timer1->SetEnabled(false);
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    FMouseOverForm = true;
  } else if (!inside && FMouseOverForm) {
    Timer1->SetInterval(500);
    Timer1->Restart();
    FMouseOverForm = false;
  }
}

void TMiniToolbar::SetHot(int Index) {
  // Keeps moves within one button from dismissing its tooltip and repainting the bar.
  if (Index == FHot) return;
  FHot = Index;
  // Another button under the pointer: its own tooltip shows once the pointer rests again.
  FTip.Pop();
  Invalidate();
}

void TMiniToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPopupWindow::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  FPressed = ButtonAt(X, Y);
  Invalidate();
}

void TMiniToolbar::MouseMove(TShiftState Shift, int X, int Y) {
  TPopupWindow::MouseMove(Shift, X, Y);
  SetHot(ButtonAt(X, Y));
}

void TMiniToolbar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPopupWindow::MouseUp(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  // The pressed index is cleared before the command runs, so a command that closes or reshows the
  // bar finds no press pending. Pressing Cut and releasing on Copy runs nothing.
  const int pressed = FPressed;
  FPressed = -1;
  Invalidate();
  // A click is a press and a release on the same button.
  if (pressed >= 0 && pressed == ButtonAt(X, Y)) Click(pressed);
}

void TMiniToolbar::MouseLeave() {
  SetHot(-1);
  TPopupWindow::MouseLeave();
}

LRESULT TMiniToolbar::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_NOTIFY && FTip.Answer(lParam, [this] {
        // The button is looked up from the pointer's position when the text is asked for; between
        // buttons the index is -1 and the hint empty.
        const POINT p = ScreenToClient(Input().GetCursorPos());
        return ButtonHint(ButtonAt(p.x, p.y));
      }))
    return 0;
  return TPopupWindow::WndProc(Msg, wParam, lParam);
}

void TMiniToolbar::Paint() {
  TCanvas& c = Canvas();
  const RECT all = GetClientRect();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clBtnFace);
  c.FillRect(all);
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect(all);
  // The groove between the two rows.
  c.Pen().SetColor(clBtnShadow);
  Line(c, 1, 1 + Scaled(kRowHeight), all.right - 1, 1 + Scaled(kRowHeight));
  c.Font().Assign(Font());
  // Whole steps only, so that lines stay even: at 144 pixels per inch the pictures keep scale 1
  // while the buttons grow, and at 192 they double.
  const int s = std::max(1, FPPI / 96);
  for (int i = 0; i < kCount; ++i) {
    const RECT r = ButtonRect(i);
    if (i == FPressed || i == FHot) {
      c.Brush().SetStyle(TBrushStyle::bsSolid);
      // Pressed wins over hot when a button is both.
      c.Brush().SetColor(i == FPressed ? RGBColor(204, 228, 247) : RGBColor(229, 241, 251));
      c.FillRect(r);
      c.Brush().SetColor(RGBColor(0, 120, 215));
      c.FrameRect(r);
    }
    DrawGlyph(c, kButtons[i].Command, r, s);
  }
}

// The mouse on the editor: messages sent at points computed from the pinned 8 x 16 cells.
// Presses place the caret, Shift extends, double and triple clicks select words and rows, the
// line numbers select whole rows, Alt drags select columns, and the scroll timer keeps
// extending past the edge. The middle button pans until a press, a key or the focus ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "platform/Forms.h"
#include "platform/WheelPanning.h"

using memotest::At;
using memotest::Lp;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

void Down(TQvCustomMemo& m, POINT p, WPARAM keys = 0) {
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON | keys, Lp(p));
}
void Move(TQvCustomMemo& m, POINT p, WPARAM keys = 0) {
  SendMessageW(m.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON | keys, Lp(p));
}
void Up(TQvCustomMemo& m, POINT p, WPARAM keys = 0) { SendMessageW(m.GetHandle(), WM_LBUTTONUP, keys, Lp(p)); }
void Click(TQvCustomMemo& m, POINT p, WPARAM keys = 0) {
  Down(m, p, keys);
  Up(m, p, keys);
}

struct TSel {
  int sx, sy, ex, ey;
  bool operator==(const TSel&) const = default;
};
TSel Sel(TQvCustomMemo& m) {
  TSel s{};
  m.GetSelection(s.sx, s.sy, s.ex, s.ey);
  return s;
}
std::ostream& operator<<(std::ostream& o, const TSel& s) {
  return o << "(" << s.sx << "," << s.sy << ")-(" << s.ex << "," << s.ey << ")";
}

TEST(QvMemoMouse, ClickPlacesTheCaretAndShiftClickExtends) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"alpha beta\r\ngamma delta\r\nshort");
  TQvMemo& m = *f.Memo;
  Click(m, At(m, 3, 1));
  EXPECT_EQ(3, m.GetCurX());
  EXPECT_EQ(1, m.GetCurY());
  EXPECT_FALSE(m.HasSelection());
  EXPECT_FALSE(m.GetLeftButtonDown());

  kb.Hold(ssShift);
  Click(m, At(m, 6, 0), MK_SHIFT);
  EXPECT_EQ((TSel{3, 1, 6, 0}), Sel(m));

  // Below the last row the caret goes to the last row; beyond a row's end it may stand in
  // the blanks after it.
  kb.Hold(0);
  Click(m, At(m, 30, 4));
  EXPECT_EQ(30, m.GetCurX());
  EXPECT_EQ(2, m.GetCurY());
  EXPECT_FALSE(m.HasSelection());
}

TEST(QvMemoMouse, DragSelectsAndStopsAtTheRowEnd) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"alpha beta\r\nab\r\nshort");
  TQvMemo& m = *f.Memo;
  Down(m, At(m, 2, 0));
  Move(m, At(m, 9, 1));  // past the end of "ab"
  EXPECT_EQ((TSel{2, 0, 2, 1}), Sel(m));
  Move(m, At(m, 4, 2));
  Up(m, At(m, 4, 2));
  EXPECT_EQ((TSel{2, 0, 4, 2}), Sel(m));
  EXPECT_FALSE(m.GetLeftButtonDown());
  // A press inside the selection starts a text drag and keeps the selection.
  Down(m, At(m, 1, 1));
  EXPECT_TRUE(m.GetSelectionDrag());
  EXPECT_EQ((TSel{2, 0, 4, 2}), Sel(m));
  Up(m, At(m, 1, 1));
}

TEST(QvMemoMouse, DoubleClickSelectsAWordAndTheDragExtendsByWords) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"one two three four\r\nfive six");
  TQvMemo& m = *f.Memo;
  const POINT p = At(m, 9, 0);  // inside "three"
  Down(m, p);
  Up(m, p);
  kb.Down.insert(VK_LBUTTON);  // the button is still held after the second press
  SendMessageW(m.GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(p));
  EXPECT_EQ((TSel{8, 0, 13, 0}), Sel(m));
  // Re-armed directly: the press goes on and nothing in the gutter or at (0, 0) was selected.
  EXPECT_TRUE(m.GetLeftButtonDown());
  EXPECT_EQ(L"one two three four\r\nfive six", m.GetMemoText());

  Move(m, At(m, 16, 0));  // into "four": the word is taken whole
  EXPECT_EQ((TSel{8, 0, 18, 0}), Sel(m));
  Move(m, At(m, 5, 0));  // back into "two": the anchor becomes the end of "three"
  EXPECT_EQ((TSel{13, 0, 4, 0}), Sel(m));
  Move(m, At(m, 6, 1));  // a later row: from the start of "three" to the end of "six"
  EXPECT_EQ((TSel{8, 0, 8, 1}), Sel(m));
  kb.Down.clear();
  Up(m, At(m, 6, 1));
  EXPECT_FALSE(m.GetLeftButtonDown());
}

TEST(QvMemoMouse, DoubleClickOnBlanksAndDelimiters) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"a   b(c)");
  TQvMemo& m = *f.Memo;
  struct TCase {
    int col;
    TSel want;
  } cases[] = {{2, {1, 0, 4, 0}}, {5, {5, 0, 6, 0}}, {6, {6, 0, 7, 0}}};
  for (const TCase& c : cases) {
    const POINT p = At(m, c.col, 0);
    Click(m, p);
    SendMessageW(m.GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(p));
    Up(m, p);
    EXPECT_EQ(c.want, Sel(m)) << "column " << c.col;
  }
}

TEST(QvMemoMouse, DoubleClickOnAHighlightedBraceSelectsThePair) {
  // The highlighted pair's stored columns are those just after each brace.
  struct TCase {
    const char* Name;
    std::wstring Text;
    TBracePoint Left, Right;
    int Col, Row;
    TShiftState Shift;
    TSel Want;
  } cases[] = {
      {"with the braces", L"f(a, b) x", {2, 0, 1}, {7, 0, 1}, 2, 0, 0, {1, 0, 7, 0}},
      {"from the closing brace", L"f(a, b) x", {2, 0, 1}, {7, 0, 1}, 7, 0, 0, {1, 0, 7, 0}},
      {"with Alt only what lies between", L"f(a, b) x", {2, 0, 1}, {7, 0, 1}, 2, 0, ssAlt, {2, 0, 6, 0}},
      {"over several rows", L"{\r\n  x\r\n}", {1, 0, 1}, {1, 2, 1}, 1, 0, 0, {0, 0, 1, 2}},
      {"away from the braces a word", L"f(a, b) x", {2, 0, 1}, {7, 0, 1}, 9, 0, 0, {8, 0, 9, 0}},
      {"no pair highlighted", L"f(a, b) x", {-1, -1, 0}, {-1, -1, 0}, 2, 0, 0, {2, 0, 3, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeKeyboard kb;
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    const POINT p = At(m, c.Col, c.Row);
    Click(m, p);
    TQvMemoTestPeer::LeftBrace(m) = c.Left;
    TQvMemoTestPeer::RightBrace(m) = c.Right;
    kb.Hold(c.Shift);
    SendMessageW(m.GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(p));
    Up(m, p);
    kb.Hold(0);
    EXPECT_EQ(c.Want, Sel(m));
  }
}

TEST(QvMemoMouse, TripleClickSelectsTheRowOnlyAtTheSamePoint) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"one two\r\nthree");
  TQvMemo& m = *f.Memo;
  const POINT p = At(m, 5, 0);
  Click(m, p);
  SendMessageW(m.GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(p));
  Up(m, p);
  Click(m, p);
  EXPECT_EQ((TSel{0, 0, 0, 1}), Sel(m));  // the row with its line break

  // One pixel away it is an ordinary click.
  Click(m, p);
  SendMessageW(m.GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(p));
  Up(m, p);
  Click(m, POINT{p.x + 1, p.y});
  EXPECT_FALSE(m.HasSelection());

  // The last row has no break: it is selected to its end.
  const POINT q = At(m, 1, 1);
  Click(m, q);
  SendMessageW(m.GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(q));
  Up(m, q);
  Click(m, q);
  EXPECT_EQ((TSel{0, 1, 5, 1}), Sel(m));
}

TEST(QvMemoMouse, LineNumbersSelectWholeRowsAndDragByRows) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(memotest::Rows(6));
  TQvMemo& m = *f.Memo;
  const int y2 = At(m, 0, 2).y;
  Down(m, POINT{4, y2});
  EXPECT_EQ((TSel{0, 2, 0, 3}), Sel(m));
  Move(m, POINT{4, At(m, 0, 4).y});
  EXPECT_EQ((TSel{0, 2, 0, 5}), Sel(m));
  Move(m, POINT{4, At(m, 0, 0).y});  // above the pressed row: it stays selected
  EXPECT_EQ((TSel{0, 3, 0, 0}), Sel(m));
  Up(m, POINT{4, At(m, 0, 0).y});
  // The last row is selected to its end.
  Click(m, POINT{4, At(m, 0, 5).y});
  EXPECT_EQ((TSel{0, 5, 5, 5}), Sel(m));
  // Shift+click above a selection grows it upward from its far end.
  Click(m, POINT{4, At(m, 0, 3).y});
  kb.Hold(ssShift);
  Click(m, POINT{4, At(m, 0, 1).y}, MK_SHIFT);
  EXPECT_EQ((TSel{0, 4, 0, 1}), Sel(m));
  // Alt+click toggles the row's line mark.
  kb.Hold(ssAlt);
  Click(m, POINT{4, At(m, 0, 2).y});
  EXPECT_TRUE(m.GetLineAttributes(2)->GetLinemark());
  Click(m, POINT{4, At(m, 0, 2).y});
  EXPECT_FALSE(m.GetLineAttributes(2)->GetLinemark());
}

TEST(QvMemoMouse, AltDragSelectsAColumnAndTheReleaseEndsColumnMode) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"abcdef\r\nab\r\nabcdef");
  TQvMemo& m = *f.Memo;
  kb.Hold(ssAlt);
  Down(m, At(m, 1, 0));
  Move(m, At(m, 4, 2));
  EXPECT_TRUE(m.GetColumnMode());
  EXPECT_EQ((TSel{1, 0, 4, 2}), Sel(m));
  kb.Hold(0);
  Up(m, At(m, 4, 2));
  EXPECT_FALSE(m.GetColumnMode());

  // Shift+Alt+click without a selection: a column block from the old caret.
  Click(m, At(m, 5, 2));  // after the selection: an ordinary click
  kb.Hold(ssShift | ssAlt);
  Down(m, At(m, 1, 0), MK_SHIFT);
  EXPECT_TRUE(m.GetColumnMode());
  EXPECT_EQ((TSel{5, 2, 1, 0}), Sel(m));
  Up(m, At(m, 1, 0), MK_SHIFT);
}

TEST(QvMemoMouse, ScrollTimerExtendsPastTheBottomEdge) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(memotest::Rows(100), 400, 320);  // 20 rows shown
  TQvMemo& m = *f.Memo;
  Down(m, At(m, 1, 5));
  Move(m, At(m, 3, 19));  // the last row shown
  const RECT r = m.EditorRect(true, -1);
  // The speed grows with the distance below the text: 1, 2 and 4 rows a tick.
  struct TCase {
    int below;
    int rows;
    int interval;
  } cases[] = {{10, 1, 100}, {30, 2, 80}, {50, 4, 40}};
  for (const TCase& c : cases) {
    Move(m, POINT{r.left + 24, r.bottom + c.below});
    const int before = m.GetCurY();
    const int top = m.GetTopLine();
    m.OnScrollTimer(nullptr);
    EXPECT_EQ(before + c.rows, m.GetCurY()) << c.below;
    EXPECT_EQ(c.interval, TQvMemoTestPeer::ScrollTimerInterval(m)) << c.below;
    EXPECT_GT(m.GetTopLine(), top) << c.below;
    EXPECT_EQ(1, Sel(m).sx);
    EXPECT_EQ(5, Sel(m).sy);
  }
  EXPECT_EQ(19 + 7 - 19, m.GetTopLine());  // the caret row 26 is the last one shown
  Up(m, POINT{r.left + 24, r.bottom + 50});
  // Without a held button the timer changes nothing.
  const TSel s = Sel(m);
  m.OnScrollTimer(nullptr);
  EXPECT_EQ(s, Sel(m));
}

TEST(QvMemoMouse, MiddlePressPansUntilTheFocusReturns) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(memotest::Rows(100), 400, 320);  // 20 rows shown
  f.Form->Show();  // the focus can come and go
  TQvMemo& m = *f.Memo;
  m.SetFocus();
  ASSERT_EQ(m.GetHandle(), GetFocus());
  m.SetCursor(0, 0, true);
  const LONG_PTR bars = WS_VSCROLL | WS_HSCROLL;
  const auto style = [&] { return GetWindowLongPtrW(m.GetHandle(), GWL_STYLE) & bars; };
  ASSERT_TRUE(m.GetVScrollVisible());
  const POINT p = At(m, 3, 5);
  SendMessageW(m.GetHandle(), WM_MBUTTONDOWN, MK_MBUTTON, Lp(p));
  SendMessageW(m.GetHandle(), WM_MBUTTONUP, 0, Lp(p));
  ASSERT_TRUE(TQvMemoTestPeer::Panning(m));
  TWheelPanning* panning = TQvMemoTestPeer::WheelPanning(m);
  ASSERT_NE(nullptr, panning);
  EXPECT_TRUE(panning->GetActive());
  // The style tells the panning window the ways the editor's own bars allow.
  EXPECT_EQ(WS_VSCROLL | (m.GetHScrollVisible() ? WS_HSCROLL : 0), style());
  // The press neither moves the caret nor selects.
  EXPECT_EQ(0, m.GetCurY());
  EXPECT_FALSE(m.HasSelection());

  // A pointer 64 pixels beyond the mark, below it: two rows a tick.
  POINT origin = p;
  ClientToScreen(m.GetHandle(), &origin);
  kb.Cursor = POINT{origin.x, origin.y + TWheelPanning::DeadZone + 2 * TWheelPanning::PixelsPerLine};
  panning->Step();
  EXPECT_EQ(2, m.GetTopLine());
  panning->Step();
  EXPECT_EQ(4, m.GetTopLine());
  EXPECT_EQ(0, m.GetCurY());

  // The focus goes and comes back: the panning is over, the bits are gone and ticks scroll no more.
  TQvMemo* other = TQvMemo::Create(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetBounds(0, 330, 100, 20);
  other->SetFocus();
  ASSERT_EQ(other->GetHandle(), GetFocus());
  m.SetFocus();
  EXPECT_FALSE(TQvMemoTestPeer::Panning(m));
  EXPECT_FALSE(panning->GetActive());
  EXPECT_EQ(0, style());
  panning->Step();
  EXPECT_EQ(4, m.GetTopLine());

  // A press while panning ends it the same way, and the next middle press starts it again.
  SendMessageW(m.GetHandle(), WM_MBUTTONDOWN, MK_MBUTTON, Lp(p));
  ASSERT_TRUE(panning->GetActive());
  SendMessageW(panning->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_FALSE(TQvMemoTestPeer::Panning(m));
  EXPECT_EQ(0, style());
}

TEST(QvMemoMouse, CursorShapes) {
  auto f = NewMemoOnForm(L"abc def\r\nxyz");
  TQvMemo& m = *f.Memo;
  m.SetSelection2(4, 0, 7, 0, false, false);
  struct TCase {
    POINT p;
    TCursor want;
  } cases[] = {
      {At(m, 1, 0), crIBeam},
      {At(m, 5, 0), crArrow},  // over the selection: it can be dragged
      {At(m, 1, 5), crIBeam},  // below the text
      {POINT{4, At(m, 0, 1).y}, 1},  // the line numbers: the gutter's cursor
  };
  for (const TCase& c : cases) EXPECT_EQ(c.want, m.GetCursorAt(c.p.x, c.p.y)) << c.p.x << "," << c.p.y;
}

// The fold preview's fixture: a fold of three rows under "head {" (a node or a region).
memotest::TMemoOnForm FoldPreviewMemo(bool Region) {
  auto f = NewMemoOnForm(L"head {\r\n  a\r\n\tb\r\n}\r\nafter");
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  TAttribute& head = *m.GetLines()->GetLineAttribute(0);
  TAttribute& end = *m.GetLines()->GetLineAttribute(3);
  if (Region) {
    head.SetRgn_Begin(true);
    end.SetRgn_End(true);
  } else {
    head.SetNodeHead(true);
    end.SetNodeEnd(true);
  }
  head.NodeTopIdNr = end.NodeTopIdNr = 1;
  return f;
}

// The glyph of the first row shown: left of the text by the margin, within its square.
POINT FoldGlyph(TQvCustomMemo& m) {
  return POINT{m.EditorRect(true, 0).left - m.GetMargin() - 8, m.EditorRect(true, -1).top + 8};
}

// The preview as the screen has it, not as the editor remembers it.
bool PreviewOnScreen(TQvCustomMemo& m) {
  TPopupWindow* hint = m.GetFoldHint();
  return hint && hint->HandleAllocated() && IsWindowVisible(hint->GetHandle());
}

void Hover(TQvCustomMemo& m, POINT p) { SendMessageW(m.GetHandle(), WM_MOUSEMOVE, 0, Lp(p)); }

TEST(QvMemoMouse, RestingOnAFoldGlyphPreviewsTheFold) {
  auto f = FoldPreviewMemo(false);
  TQvMemo& m = *f.Memo;
  const POINT glyph = FoldGlyph(m);
  Click(m, glyph);  // closes the fold
  ASSERT_TRUE(m.IsLineHidden(1));

  Hover(m, glyph);
  ASSERT_NE(nullptr, m.GetFoldHint());
  EXPECT_TRUE(m.GetFoldHint()->GetVisible());
  EXPECT_EQ((std::vector<std::wstring>{L"  a", L"    b", L"}"}), m.GetFoldHintLines()) << "the fold's rows";
  Hover(m, At(m, 2, 1));
  EXPECT_FALSE(m.GetFoldHint()->GetVisible());
  // The same place on a row that heads no fold, and the switch off: nothing.
  Hover(m, POINT{glyph.x, glyph.y + 16});
  EXPECT_FALSE(m.GetFoldHint()->GetVisible());
  m.SetAllowFoldHint(false);
  Hover(m, glyph);
  EXPECT_FALSE(m.GetFoldHint()->GetVisible());
  // A given text is shown as it is.
  m.ShowFoldHint(0, L"x\r\ny");
  EXPECT_TRUE(m.GetFoldHint()->GetVisible());
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"y"}), m.GetFoldHintLines());
  m.HideFoldHint();
  EXPECT_FALSE(m.GetFoldHint()->GetVisible());
}

// Only a closed fold has hidden rows to preview, and the preview goes with anything that takes
// the pointer off the glyph without a move over the editor: a click that toggles the fold, the
// pointer leaving (also onto the preview itself), the editor hidden, its tab left.
TEST(QvMemoMouse, FoldPreviewOnlyForClosedFoldsAndGoesWithThePointerOrTheEditor) {
  enum class TStep { None, ClickGlyph, PointerLeaves, EditorHidden, TabLeft };
  struct TCase {
    const char* Name;
    bool Region, Closed;
    TStep Step;
    bool ShownAfter;
  } cases[] = {
      {"open fold", false, false, TStep::None, false},
      {"open region", true, false, TStep::None, false},
      {"closed fold, resting", false, true, TStep::None, true},
      {"closed fold, glyph clicked", false, true, TStep::ClickGlyph, false},
      {"closed region, glyph clicked", true, true, TStep::ClickGlyph, false},
      {"closed fold, pointer leaves", false, true, TStep::PointerLeaves, false},
      {"closed fold, editor hidden", false, true, TStep::EditorHidden, false},
      {"closed fold, tab left", false, true, TStep::TabLeft, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = FoldPreviewMemo(c.Region);
    TQvMemo& m = *f.Memo;
    const POINT glyph = FoldGlyph(m);
    if (c.Closed) Click(m, glyph);
    ASSERT_EQ(c.Closed, m.IsLineHidden(1));

    Hover(m, glyph);
    EXPECT_EQ(c.Closed, PreviewOnScreen(m)) << "resting on the glyph";
    switch (c.Step) {
      case TStep::None: break;
      case TStep::ClickGlyph:
        Click(m, glyph);
        EXPECT_FALSE(m.IsLineHidden(1)) << "the click opened the fold";
        break;
      case TStep::PointerLeaves: SendMessageW(m.GetHandle(), WM_MOUSELEAVE, 0, 0); break;
      case TStep::EditorHidden: m.SetVisible(false); break;
      case TStep::TabLeft: m.SetMemoActive(false); break;
    }
    EXPECT_EQ(c.ShownAfter, PreviewOnScreen(m)) << "after the step";
  }
}

TEST(QvMemoMouse, CtrlClickOnALinkHandsItToTheHost) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"see http://a.org/x now");
  TQvMemo& m = *f.Memo;
  std::vector<std::wstring> opened;
  m.SetOnURLClick([&](TObject*, const std::wstring& url) { opened.push_back(url); });
  m.SetAllowURLClick(true);
  Click(m, At(m, 8, 0));  // a plain click only places the caret
  kb.Hold(ssCtrl);
  Click(m, At(m, 8, 0), MK_CONTROL);
  Click(m, At(m, 1, 0), MK_CONTROL);  // not on the link
  m.SetAllowURLClick(false);
  Click(m, At(m, 8, 0), MK_CONTROL);
  kb.Hold(0);
  EXPECT_EQ((std::vector<std::wstring>{L"http://a.org/x"}), opened);
}

TEST(QvMemoMouse, RulerPressSetsTheRightMargin) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"some text");
  TQvMemo& m = *f.Memo;
  m.SetShowRuler(true);
  TQvMemoTestPeer::RulerHeight(m) = 14;
  const RECT r = m.EditorRect(true, -1);
  Click(m, POINT{r.left + 40 * 8 + 3, 5});
  EXPECT_EQ(40, m.GetRightMargin());
  TQvMemoTestPeer::LeftCol(m) = 10;
  Click(m, POINT{r.left + 40 * 8 + 3, 5});
  EXPECT_EQ(50, m.GetRightMargin());
  // Under word wrap the margin is at least 16 columns and the text wraps at it.
  m.SetWordWrap(true);
  TQvMemoTestPeer::LeftCol(m) = 0;
  Click(m, POINT{r.left + 3 * 8 + 3, 5});
  EXPECT_EQ(16, m.GetRightMargin());
  EXPECT_TRUE(m.GetWrapAtRightMargin());
}

}  // namespace

// The fold preview: which rows it lists (at most nine, a tenth hidden row standing as " ...",
// long rows cut), a given text cut at its breaks, and the window itself through its real window
// procedure: its size, place and colours, its last line drawn whole, the focus left with the
// editor, the wheel and keys over it reaching the editor, and its going with the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/FoldHintRows.h"
#include "memo/editor/QvMemoFoldHintWindow.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/Forms.h"

using memotest::At;
using memotest::Lp;
using memotest::NewMemoOnForm;

namespace {

using TLines = std::vector<std::wstring>;

// ---- The rows, without a window ----------------------------------------------------------------------

// Row k of the table reads "r<k>"; rows First..Last are hidden.
TLines RowsOf(int Head, int Count, int First, int Last, size_t MaxChars = 100) {
  return FoldHintRows(
      Head, Count, [&](int r) { return r >= First && r <= Last; },
      [](int r, size_t) { return L"r" + std::to_wstring(r); }, MaxChars);
}

TLines Numbered(int From, int To) {
  TLines l;
  for (int r = From; r <= To; ++r) l.push_back(L"r" + std::to_wstring(r));
  return l;
}

TLines With(TLines l, const std::wstring& Last) {
  l.push_back(Last);
  return l;
}

TEST(QvMemoFoldHintRows, AtMostNineRowsAndATenthHiddenRowAsDots) {
  const struct {
    const char* Name;
    int Head, Count, First, Last;
    TLines Want;
  } cases[] = {
      {"three hidden rows", 0, 10, 1, 3, Numbered(1, 3)},
      {"exactly nine", 0, 20, 1, 9, Numbered(1, 9)},
      {"ten: the tenth is the dots", 0, 20, 1, 10, With(Numbered(1, 9), L" ...")},
      {"twenty-five", 4, 100, 5, 29, With(Numbered(5, 13), L" ...")},
      {"nine hidden up to the document's end", 0, 10, 1, 9, Numbered(1, 9)},
      {"rows after the hidden ones are not shown", 2, 20, 3, 4, Numbered(3, 4)},
      {"an open fold hides nothing", 0, 10, 5, 7, {}},
      {"the last row heads nothing", 9, 10, 1, 9, {}},
      {"a head outside the document", 12, 10, 1, 9, {}},
      {"a negative head", -1, 10, 0, 9, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Want, RowsOf(c.Head, c.Count, c.First, c.Last));
  }
}

// A row of megabytes is cut to what can show, whatever the reader hands back.
TEST(QvMemoFoldHintRows, LongRowsAreCutToWhatCanShow) {
  size_t asked = 0;
  const TLines l = FoldHintRows(
      0, 3, [](int r) { return r > 0; },
      [&](int r, size_t Max) {
        asked = Max;
        return std::wstring(r == 1 ? 1'000'000 : 5, L'x');
      },
      300);
  EXPECT_EQ(300u, asked);
  ASSERT_EQ(2u, l.size());
  EXPECT_EQ(300u, l[0].size());
  EXPECT_EQ(5u, l[1].size());
}

TEST(QvMemoFoldHintRows, AGivenTextIsCutAtItsBreaks) {
  const struct {
    const wchar_t* Text;
    TLines Want;
  } cases[] = {
      {L"x\r\ny", {L"x", L"y"}},
      {L"a\n\nb", {L"a", L"", L"b"}},
      {L"a\rb\r\n", {L"a", L"b"}},
      {L"one", {L"one"}},
      {L"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Want, FoldHintTextLines(c.Text)) << testing::PrintToString(c.Text);
}

// ---- The window ------------------------------------------------------------------------------------

// A document whose row 0 heads a fold over the given rows (its last one the fold's end), closed
// by a click on its glyph; the form is shown and the editor has the focus.
struct TFoldDoc {
  memotest::TMemoOnForm F;
  TQvMemo& M() { return *F.Memo; }
};

POINT Glyph(TQvCustomMemo& m) {
  return POINT{m.EditorRect(true, 0).left - m.GetMargin() - 8, m.EditorRect(true, -1).top + 8};
}

TFoldDoc ClosedFold(const TLines& Inside, const std::wstring& After = L"after") {
  std::wstring text = L"head {";
  for (const std::wstring& l : Inside) text += L"\r\n" + l;
  text += L"\r\n" + After;
  TFoldDoc d{NewMemoOnForm(text, 400, 320)};
  TQvMemo& m = d.M();
  m.SetAllowNodes(true);
  TAttribute& head = *m.GetLines()->GetLineAttribute(0);
  TAttribute& end = *m.GetLines()->GetLineAttribute(static_cast<int>(Inside.size()));
  head.SetNodeHead(true);
  end.SetNodeEnd(true);
  head.NodeTopIdNr = end.NodeTopIdNr = 1;
  d.F.Form->Show();
  m.SetFocus();
  const POINT g = Glyph(m);
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(g));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(g));
  EXPECT_TRUE(m.IsLineHidden(1)) << "the click closed the fold";
  return d;
}

void Hover(TQvCustomMemo& m, POINT p) { SendMessageW(m.GetHandle(), WM_MOUSEMOVE, 0, Lp(p)); }

TQvFoldHintWindow* ShownHint(TQvCustomMemo& m) {
  TQvFoldHintWindow* h = m.GetFoldHintForm();
  return h && h->HandleAllocated() && IsWindowVisible(h->GetHandle()) ? h : nullptr;
}

TLines Filler(int n, const std::wstring& Prefix = L"  row ") {
  TLines l;
  for (int i = 1; i < n; ++i) l.push_back(Prefix + std::to_wstring(i));
  l.push_back(L"}");
  return l;
}

// Resting on the glyph lists the hidden rows as shown on screen: indentation tabs expanded, a
// long row cut, a tenth row as the dots.
TEST(QvMemoFoldHint, RestingOnTheGlyphListsTheHiddenRows) {
  const std::wstring longRow(2000, L'w');  // shorter than the store's forced wrap
  auto firstNine = [](const TLines& l) { return With(TLines(l.begin(), l.begin() + 9), L" ..."); };
  const struct {
    const char* Name;
    TLines Inside;
    TLines Want;
  } cases[] = {
      {"three rows, tabs expanded", {L"\ta", L"\t\tb", L"}"}, {L"    a", L"        b", L"}"}},
      {"nine rows", Filler(9), Filler(9)},
      {"ten rows", Filler(10), firstNine(Filler(10))},
      {"twenty-five rows", Filler(25), firstNine(Filler(25))},
      // Cut to the window's width in pixels (300 of the editor's 400): no glyph is narrower.
      {"a long row", {longRow, L"}"}, {longRow.substr(0, 300), L"}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFoldDoc d = ClosedFold(c.Inside);
    TQvMemo& m = d.M();
    Hover(m, Glyph(m));
    ASSERT_NE(nullptr, ShownHint(m));
    EXPECT_EQ(c.Want, m.GetFoldHintLines());
  }
}

// Size and place: three quarters of the editor wide, one pitch per line (the height of "Tg" + 2)
// and 6 pixels more; at the text's left edge + 1, two rows below the head row's top + 6. A given
// text is as wide as its longest line + 20 and one row higher.
TEST(QvMemoFoldHint, SizeAndPlace) {
  TFoldDoc d = ClosedFold(Filler(25));
  TQvMemo& m = d.M();
  m.SetTopLine(0);
  Hover(m, Glyph(m));
  TQvFoldHintWindow* h = ShownHint(m);
  ASSERT_NE(nullptr, h);
  const int th = h->TextHeight();
  const RECT text = m.EditorRect(true, -1);
  const POINT at = m.ClientToScreen(POINT{text.left + 1, text.top + 2 * 16 + 6});
  EXPECT_EQ(at.x, h->GetLeft());
  EXPECT_EQ(at.y, h->GetTop());
  EXPECT_EQ(m.GetWidth() / 4 * 3, h->GetWidth());
  EXPECT_EQ(10 * (th + 2) + 6, h->GetHeight());

  m.HideFoldHint();
  m.ShowFoldHint(0, L"short\r\na longer line");
  h = ShownHint(m);
  ASSERT_NE(nullptr, h);
  h->Canvas().Font().Assign(h->Font());
  EXPECT_EQ(h->Canvas().TextWidth(L"a longer line") + 20, h->GetWidth());
  EXPECT_EQ(2 * (th + 2) + 6, h->GetHeight());
  EXPECT_EQ(m.ClientToScreen(POINT{0, text.top + 16 + 6}).y, h->GetTop());
}

// The window's pixels: its frame, its background and the ink of its last line, which lies
// wholly inside the frame (ten lines are the most it ever holds). The fold's rows are blank, so
// the dots of " ..." are the only ink.
TEST(QvMemoFoldHint, TheLastLineIsDrawnWholeInsideTheFrame) {
  TLines blank(24, std::wstring());
  blank.push_back(L"}");
  TFoldDoc d = ClosedFold(blank);
  TQvMemo& m = d.M();
  Hover(m, Glyph(m));
  TQvFoldHintWindow* h = ShownHint(m);
  ASSERT_NE(nullptr, h);
  TBitmap b;
  h->PaintTo(b);
  const int W = b.GetWidth(), H = b.GetHeight();
  auto px = [&](int x, int y) { return b.GetPixel(x, y) & 0xFFFFFF; };
  // The frame is whole on all four sides.
  int frame = 0;
  for (int x = 0; x < W; ++x) frame += (px(x, 0) == h->ColorBorder) + (px(x, H - 1) == h->ColorBorder);
  for (int y = 0; y < H; ++y) frame += (px(0, y) == h->ColorBorder) + (px(W - 1, y) == h->ColorBorder);
  EXPECT_EQ(2 * W + 2 * H, frame);
  // The dots of " ..." are in the band of the tenth line, above the bottom inset.
  const int pitch = h->TextHeight() + 2;
  const int bandTop = 3 + 9 * pitch;
  int ink = 0, below = 0;
  for (int y = bandTop; y < H - 1; ++y)
    for (int x = 1; x < W - 1; ++x)
      if (px(x, y) != h->ColorBk) ++(y < bandTop + pitch ? ink : below);
  EXPECT_GT(ink, 0) << "the dots are cut off";
  EXPECT_EQ(0, below) << "something drawn below the last line";
}

// Colours: the text colour on the background blended 90 % with it, the frame 80 %; the syntax's
// colours when the document has one, the editor's own otherwise.
TEST(QvMemoFoldHint, ColoursBlendTheBackgroundWithTheTextColour) {
  constexpr TColor kEditorBk = 0xF0F0F0, kEditorText = 0x202020, kStyleBk = 0x302010, kStyleText = 0xE0E0FF;
  for (bool syntax : {false, true}) {
    SCOPED_TRACE(syntax ? "with a syntax" : "plain");
    TFoldDoc d = ClosedFold(Filler(3));
    TQvMemo& m = d.M();
    m.SetBkColor(kEditorBk);
    TFont font;
    font.Assign(m.GetFont());
    font.SetColor(kEditorText);
    m.SetFont(font);
    TQvMemoTestPeer::PinCell(m);
    if (syntax) {
      auto s = std::make_shared<TQvCustomMemoStyles>();
      s->SetSyntaxName(L"Plain");
      s->SetBkColor(kStyleBk);
      s->SetTextColor(kStyleText);
      m.SetSyntaxStyles(s);
    }
    Hover(m, Glyph(m));
    TQvFoldHintWindow* h = ShownHint(m);
    ASSERT_NE(nullptr, h);
    const TColor bk = syntax ? kStyleBk : kEditorBk, text = syntax ? kStyleText : kEditorText;
    EXPECT_EQ(BlendColorPercent(bk, text, 90), h->ColorBk);
    EXPECT_EQ(BlendColorPercent(bk, text, 80), h->ColorBorder);
    EXPECT_EQ(text, h->ColorText);
    TBitmap b;
    h->PaintTo(b);
    EXPECT_EQ(h->ColorBorder, b.GetPixel(0, 0) & 0xFFFFFF);
    EXPECT_EQ(h->ColorBk, b.GetPixel(1, 1) & 0xFFFFFF);
    int ink = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
      for (int x = 0; x < b.GetWidth(); ++x) ink += (b.GetPixel(x, y) & 0xFFFFFF) == text;
    EXPECT_GT(ink, 0) << "no text in the text colour";
  }
}

// A second rest on the same glyph changes nothing; an open fold shows nothing, and a rest with
// previews switched off neither; a given text shows whatever the switch says.
TEST(QvMemoFoldHint, WhenItShows) {
  TFoldDoc d = ClosedFold(Filler(3));
  TQvMemo& m = d.M();
  const POINT g = Glyph(m);
  Hover(m, g);
  TQvFoldHintWindow* h = ShownHint(m);
  ASSERT_NE(nullptr, h);
  h->list.push_back(L"marker");
  m.ShowFoldHint(0, std::wstring());
  EXPECT_EQ(L"marker", m.GetFoldHintLines().back()) << "shown again over itself";
  m.HideFoldHint();
  EXPECT_TRUE(m.GetFoldHintLines().empty()) << "hiding clears the lines";

  m.SetAllowFoldHint(false);
  m.ShowFoldHint(0, std::wstring());
  EXPECT_EQ(nullptr, ShownHint(m));
  m.ShowFoldHint(0, L"a diagnostic");
  EXPECT_NE(nullptr, ShownHint(m));
  m.HideFoldHint();
  m.SetAllowFoldHint(true);

  // Opened again by a click on the glyph: nothing to preview.
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(g));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(g));
  ASSERT_FALSE(m.IsLineHidden(1));
  m.ShowFoldHint(0, std::wstring());
  EXPECT_EQ(nullptr, ShownHint(m));
}

// A fold the user made of selected rows previews its hidden rows as a syntax fold does.
TEST(QvMemoFoldHint, AUserFoldOfSelectedRowsShowsItsRows) {
  memotest::TMemoOnForm f = NewMemoOnForm(L"head\r\none\r\ntwo\r\nend\r\nafter", 400, 320);
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  m.SetFocus();
  m.SetAllowNodes(true);
  m.SelNodesAdd(0, 3);
  m.ToggleNode(0, false, false);
  ASSERT_TRUE(m.IsLineHidden(1)) << "the user fold closed";
  Hover(m, Glyph(m));
  ASSERT_NE(nullptr, ShownHint(m));
  EXPECT_EQ((TLines{L"one", L"two", L"end"}), m.GetFoldHintLines());
}

// Through the window procedure: the preview never takes the focus or the activation; the wheel
// and typed characters over it reach the editor; it goes when the editor is hidden.
TEST(QvMemoFoldHint, ServesTheEditorWithoutTakingTheFocus) {
  TFoldDoc d = ClosedFold(Filler(3), L"after");
  TQvMemo& m = d.M();
  for (int i = 0; i < 80; ++i) m.GetLines()->Add(L"more " + std::to_wstring(i));
  m.ResizeScrollBars(false, 0);
  const HWND active = GetActiveWindow();
  Hover(m, Glyph(m));
  TQvFoldHintWindow* h = ShownHint(m);
  ASSERT_NE(nullptr, h);
  const HWND w = h->GetHandle();
  EXPECT_EQ(m.GetHandle(), GetFocus());
  EXPECT_EQ(active, GetActiveWindow());
  EXPECT_NE(0, GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_EQ(MA_NOACTIVATE, SendMessageW(w, WM_MOUSEACTIVATE, WPARAM(active), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));

  const int top = m.GetTopLine();
  const POINT over = m.ClientToScreen(POINT{m.EditorRect(true, -1).left + 20, 100});
  SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(over.x, over.y));
  EXPECT_GT(m.GetTopLine(), top) << "the wheel over the preview scrolls the editor";

  m.SetCursor(0, 0, true);
  SendMessageW(w, WM_CHAR, L'z', 1);
  EXPECT_EQ(L"zhead {", m.GetLines()->Get(0)) << "a key over the preview types into the text";

  ASSERT_TRUE(m.GetLines()->GetCount() > 0);
  m.SetTopLine(0);
  Hover(m, POINT{1, 1});
  Hover(m, Glyph(m));
  ASSERT_NE(nullptr, ShownHint(m));
  m.SetVisible(false);
  EXPECT_EQ(nullptr, ShownHint(m)) << "left behind a hidden editor";
}

}  // namespace

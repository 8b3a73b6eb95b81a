// What the user sees of the caret and the view after keys, clicks and the wheel sent through the
// real window procedure: the system caret stands at the caret's cell, the scroll bars' thumbs
// (read from the system bars themselves) stand at the top row and the left column, and the
// caret row lies whole inside the text area, above a horizontal bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "platform/Application.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

#include <commctrl.h>

using memotest::At;
using memotest::Lp;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

// A shown form whose editor has the focus and runs its own shortcut keys (End, Page Down...).
memotest::TMemoOnForm FocusedMemo(const std::wstring& text, int W = 400, int H = 320) {
  auto f = NewMemoOnForm(text, W, H);
  f.Form->Show();
  f.Memo->SetProcessShortcuts(true);
  // The window system's answers to the windows of the tests before (their going, this form's
  // activation) can come in late on a loaded machine, and taking them moves the focus: they are
  // taken before the test starts, and the editor gets the focus after them.
  for (int i = 0; i < 5; ++i) {
    Application->ProcessMessages();
    Sleep(10);
  }
  f.Memo->SetFocus();
  return f;
}

// n rows of Width characters each, ending with the row number.
std::wstring WideRows(int n, int Width) {
  std::wstring s;
  for (int i = 0; i < n; ++i) {
    std::wstring row = std::to_wstring(i) + L" ";
    row += std::wstring(static_cast<size_t>(Width) - row.size(), L'x');
    s += row + (i + 1 < n ? L"\r\n" : L"");
  }
  return s;
}

void Click(TQvMemo& m, int col, int row) {
  const LPARAM p = Lp(At(m, col, row));
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, p);
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, p);
}

// Where the system caret stands, against the cell of the editor's caret.
testing::AssertionResult SystemCaretAtTheCaret(TQvMemo& m) {
  if (GetFocus() != m.GetHandle()) return testing::AssertionFailure() << "the editor lost the focus";
  if (!m.GetCaretState()) return testing::AssertionFailure() << "no caret shown";
  POINT p{};
  GetCaretPos(&p);
  RECT r{};
  m.CharRect(m.GetCurX(), m.GetCurY(), r);
  if (p.x != r.left || p.y != r.top)
    return testing::AssertionFailure() << "system caret at (" << p.x << ", " << p.y << "), the caret's cell at ("
                                       << r.left << ", " << r.top << ") for column " << m.GetCurX() << " row "
                                       << m.GetCurY();
  return testing::AssertionSuccess();
}

// The position the system bar of a bar child shows.
int ThumbOf(TScrollBar& Bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_POS;
  if (!GetScrollInfo(Bar.GetHandle(), SB_CTL, &si)) return -1;
  return si.nPos;
}

// The caret's cell lies whole inside the text area: below its top, above a horizontal bar.
testing::AssertionResult CaretRowWhole(TQvMemo& m) {
  RECT r{};
  m.CharRect(m.GetCurX(), m.GetCurY(), r);
  const RECT text = m.EditorRect(true, -1);
  // The row's cell begins one pixel above the caret's own rectangle.
  const int top = r.top - 1, bottom = top + 16;
  if (top < text.top || bottom > text.bottom)
    return testing::AssertionFailure() << "caret row " << m.GetCurY() << " at pixels " << top << ".." << bottom
                                       << ", text area " << text.top << ".." << text.bottom << " (top row "
                                       << m.GetTopLine() << ")";
  return testing::AssertionSuccess();
}

struct TStep {
  const char* Name;
  std::function<void(TQvMemo&, TFakeKeyboard&)> Do;
};

void Keys(TQvMemo& m, TFakeKeyboard& kb, WORD Vk, int n = 1, TShiftState Shift = 0) {
  for (int i = 0; i < n; ++i) kb.Press(m.GetHandle(), Vk, Shift);
}

TEST(QvMemoCaretView, SystemCaretFollowsEveryKeyAndClick) {
  for (bool braces : {true, false}) {
    SCOPED_TRACE(braces ? "brace highlighting on" : "brace highlighting off");
    auto f = FocusedMemo(WideRows(40, 30));
    TQvMemo& m = *f.Memo;
    m.SetHighlightBraces(braces);
    TFakeKeyboard kb;
    const TStep steps[] = {
        {"click in row 1", [](TQvMemo& m, TFakeKeyboard&) { Click(m, 3, 1); }},
        {"Right x10", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_RIGHT, 10); }},
        {"End", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_END); }},
        {"typing", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"ab"); }},
        {"Left", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_LEFT); }},
        {"Home", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_HOME); }},
        {"Down x3", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_DOWN, 3); }},
        {"Enter", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"\r"); }},
        {"Backspace", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"\b"); }},
        {"Page Down", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_NEXT); }},
        {"Ctrl+End", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_END, 1, ssCtrl); }},
        {"Ctrl+Home", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_HOME, 1, ssCtrl); }},
    };
    for (const TStep& s : steps) {
      s.Do(m, kb);
      EXPECT_TRUE(SystemCaretAtTheCaret(m)) << s.Name;
    }
  }
}

// Focus given back to an editor (a tab switched to) shows the caret where it was left, also when
// the editor was hidden and shown again meanwhile, as a tab's sheet is.
TEST(QvMemoCaretView, CaretComesBackWithTheFocus) {
  auto f = FocusedMemo(WideRows(40, 30));
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  Click(m, 5, 2);
  Keys(m, kb, VK_RIGHT, 4);
  TQvMemo* other = TQvMemo::Create(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetBounds(0, 330, 100, 20);
  other->SetFocus();
  ASSERT_EQ(other->GetHandle(), GetFocus());
  m.SetVisible(false);
  m.SetVisible(true);
  m.SetFocus();
  EXPECT_TRUE(SystemCaretAtTheCaret(m));
  EXPECT_EQ(9, m.GetCurX());
}

// The wheel scrolls the caret's row away: the caret goes with it, not left standing over other
// rows (the frame is moved up in the window, and the system caret with it), and comes back at
// its place when the row is scrolled in again.
TEST(QvMemoCaretView, TheWheelHidesTheCaretWhoseRowItScrollsAway) {
  auto f = FocusedMemo(WideRows(200, 30));
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  TQvMemoTestPeer::WheelLines(m) = 3;
  Click(m, 5, 10);
  const auto wheel = [&](int Notches) {
    for (int i = 0; i < std::abs(Notches); ++i) {
      SendMessageW(m.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(Notches > 0 ? -WHEEL_DELTA : WHEEL_DELTA)),
                   MAKELPARAM(50, 50));
      UpdateWindow(m.GetHandle());
      SCOPED_TRACE(testing::Message() << "top row " << m.GetTopLine());
      if (m.GetCurY() < m.GetTopLine())
        EXPECT_FALSE(m.GetCaretState());
      else
        EXPECT_TRUE(SystemCaretAtTheCaret(m));
    }
  };
  wheel(6);
  ASSERT_GT(m.GetTopLine(), m.GetCurY());
  wheel(-6);
  EXPECT_EQ(0, m.GetTopLine());
  EXPECT_TRUE(m.GetCaretState());
}

// Every way the view moves leaves the thumbs of the system bars at the top row and the left
// column; a click in the track below the thumb then moves on from there, never backwards.
TEST(QvMemoCaretView, ScrollBarThumbsFollowEveryScroll) {
  auto f = FocusedMemo(WideRows(300, 200), 400, 20 * 16 + 17);
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  TQvMemoTestPeer::WheelLines(m) = 3;
  TFakeKeyboard kb;
  TScrollBar& v = m.GetVertScrollBar();
  TScrollBar& h = m.GetHorzScrollBar();
  const TStep steps[] = {
      {"Page Down", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_NEXT, 2); }},
      {"the wheel", [](TQvMemo& m, TFakeKeyboard&) {
         for (int i = 0; i < 3; ++i)
           SendMessageW(m.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(50, 50));
       }},
      {"Down past the last row shown", [](TQvMemo& m, TFakeKeyboard& kb) {
         Keys(m, kb, VK_HOME, 1, ssCtrl);
         Keys(m, kb, VK_DOWN, 30);
       }},
      {"End of a wide row", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_END); }},
      {"Home", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_HOME); }},
      {"Ctrl+End", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_END, 1, ssCtrl); }},
      {"Page Up", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_PRIOR, 3); }},
      {"Ctrl+Down", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_DOWN, 2, ssCtrl); }},
      {"Ctrl+Home", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_HOME, 1, ssCtrl); }},
  };
  int moved = 0;
  for (const TStep& s : steps) {
    const int top = m.GetTopLine(), left = m.GetLeftCol();
    s.Do(m, kb);
    if (top != m.GetTopLine() || left != m.GetLeftCol()) ++moved;
    ASSERT_TRUE(v.GetVisible()) << s.Name;
    EXPECT_EQ(m.GetTopLine(), m.GetVScrollPos()) << s.Name;
    EXPECT_EQ(m.GetTopLine(), ThumbOf(v)) << s.Name;
    if (m.GetLeftCol() > 0) {
      EXPECT_TRUE(h.GetVisible()) << s.Name;
    }
    if (h.GetVisible()) {
      EXPECT_EQ(m.GetLeftCol(), ThumbOf(h)) << s.Name;
    }
  }
  EXPECT_GE(moved, 7);

  // A click in the track below the thumb pages on from the row shown.
  Keys(m, kb, VK_NEXT, 3);
  const int top = m.GetTopLine();
  ASSERT_GT(top, 0);
  SendMessageW(m.GetHandle(), WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(v.GetHandle()));
  EXPECT_GT(m.GetTopLine(), top);
  EXPECT_EQ(m.GetTopLine(), ThumbOf(v));
}

// Rows cut from very long lines (the store cuts lines past the forced-wrap length): End goes to
// the row's far end, the view follows sideways and the caret is drawn there, inside the text
// area; the horizontal thumb stands at the left column.
TEST(QvMemoCaretView, EndOfAVeryLongRowScrollsToTheCaret) {
  std::wstring text;
  for (int i = 0; i < 3; ++i) text += std::wstring(100000, static_cast<wchar_t>(L'a' + i)) + L"\n";
  auto f = FocusedMemo(text);
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  TFakeKeyboard kb;
  Keys(m, kb, VK_DOWN);
  Keys(m, kb, VK_END);
  ASSERT_EQ(1, m.GetCurY());
  ASSERT_GT(m.GetCurX(), 1000);
  ASSERT_EQ(m.GetLines()->GetLineLength(1), m.GetCurX());
  EXPECT_TRUE(SystemCaretAtTheCaret(m));
  RECT r{};
  m.CharRect(m.GetCurX(), m.GetCurY(), r);
  const RECT text_area = m.EditorRect(true, -1);
  EXPECT_GE(r.left, text_area.left);
  EXPECT_LE(r.left, text_area.right);
  EXPECT_GT(m.GetLeftCol(), m.GetCurX() - m.GetVisiblePosCount());
  UpdateWindow(m.GetHandle());
  ASSERT_TRUE(m.GetHorzScrollBar().GetVisible());
  EXPECT_EQ(m.GetLeftCol(), ThumbOf(m.GetHorzScrollBar()));
  EXPECT_TRUE(CaretRowWhole(m));
  // And back: Home shows the row's start again.
  Keys(m, kb, VK_HOME);
  EXPECT_EQ(0, m.GetLeftCol());
  EXPECT_EQ(0, ThumbOf(m.GetHorzScrollBar()));
  EXPECT_TRUE(SystemCaretAtTheCaret(m));
}

// A jump to the last rows (Ctrl+End, the caret set on a row as the command line does) leaves the
// caret row whole above the horizontal bar, also when that bar appears only once the wide rows
// have been painted.
TEST(QvMemoCaretView, CaretRowStaysWholeAboveTheHorizontalBar) {
  const TStep jumps[] = {
      {"Ctrl+End", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_END, 1, ssCtrl); }},
      {"the caret set on the last row", [](TQvMemo& m, TFakeKeyboard&) {
         m.SetCurX(0);
         m.SetCurY(99);
       }},
      {"the caret set on a middle row", [](TQvMemo& m, TFakeKeyboard&) {
         m.SetCurX(0);
         m.SetCurY(60);
       }},
  };
  auto f = FocusedMemo(L"");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  // Short rows first, wide rows at the end: the rows shown before the jump need no horizontal
  // bar; the rows jumped to are measured by the next frame, which then shows the bar.
  const std::wstring text = memotest::Rows(50) + L"\r\n" + WideRows(50, 200);
  // Window heights: whole rows only, and a few pixels over; with and without the ruler above.
  struct TLayout {
    bool Ruler;
    int Height;
  };
  std::vector<TLayout> layouts;
  for (bool ruler : {false, true})
    for (int height : {20 * 16, 20 * 16 + 5, 20 * 16 + 17, 20 * 16 + 17 + 1}) layouts.push_back({ruler, height});
  for (const TLayout& l : layouts) {
    m.SetShowRuler(l.Ruler);
    for (const TStep& s : jumps) {
      SCOPED_TRACE(testing::Message() << s.Name << ", height " << l.Height << (l.Ruler ? ", ruler" : ""));
      // A fresh document whose wide rows have not been painted yet: no horizontal bar.
      m.SetBounds(0, 0, 400, l.Height);
      TQvMemoTestPeer::SetText(m, text);
      m.SetCursor(0, 0, true);
      m.SetTopLine(0);
      TQvMemoTestPeer::LeftCol(m) = 0;
      TQvMemoTestPeer::MaxTextWidth(m) = 0;
      m.ResizeScrollBars(false, 0);
      ASSERT_FALSE(m.GetHorzScrollBar().GetVisible());
      s.Do(m, kb);
      UpdateWindow(m.GetHandle());  // the wide rows are painted: the horizontal bar appears
      ASSERT_TRUE(m.GetHorzScrollBar().GetVisible());
      EXPECT_TRUE(CaretRowWhole(m));
      EXPECT_TRUE(SystemCaretAtTheCaret(m));
      EXPECT_EQ(m.GetTopLine(), ThumbOf(m.GetVertScrollBar()));
    }
  }
}

}  // namespace

// The menu's commands set the caret where their text ends up (a line moved, lines joined, a
// paragraph selected): the system caret must follow it there once the frame is drawn, not stay
// blinking on the row it stood on before.
TEST(QvMemoCaretView, TheSystemCaretFollowsTheMenusCommands) {
  struct TCommand {
    const char* Name;
    std::function<void(TQvMemo&)> Do;
  };
  const TCommand commands[] = {
      {"move lines down", [](TQvMemo& m) { m.acnMoveLinesDown(); }},
      {"move lines down again", [](TQvMemo& m) { m.acnMoveLinesDown(); }},
      {"move lines up", [](TQvMemo& m) { m.acnMoveLinesUp(); }},
      {"join lines", [](TQvMemo& m) { m.acnJoinLines(false); }},
      {"duplicate the line 3 times", [](TQvMemo& m) { m.acnDuplicateLineTimes(3); }},
      {"select the line", [](TQvMemo& m) { m.AcnSelectCurrentLine(); }},
      {"upper case", [](TQvMemo& m) { m.acnUpperCase(); }},
      {"indent", [](TQvMemo& m) { m.acnIndent(); }},
      {"unindent", [](TQvMemo& m) { m.acnUnIndent(); }},
      {"sort", [](TQvMemo& m) { m.acnSortSelectedLines(false); }},
      {"delete blank lines", [](TQvMemo& m) { m.acnDeleteBlankLines(); }},
      {"select the paragraph", [](TQvMemo& m) { m.acnSelectParagraph(); }},
      {"matching brace", [](TQvMemo& m) {
         m.acnGotoLine(7, 1, false);
         m.acnMatchingBrace();
       }},
      {"go to line 30", [](TQvMemo& m) { m.acnGotoLine(30, 3, false); }},
      {"undo", [](TQvMemo& m) { m.Undo(); }},
      {"undo", [](TQvMemo& m) { m.Undo(); }},
      {"redo", [](TQvMemo& m) { m.Redo(); }},
      {"document end", [](TQvMemo& m) { m.acnDocumentEnd(); }},
  };
  std::wstring text = L"first line\r\nsecond line\r\n\r\nfourth\r\n\r\nsixth {\r\n  (inner)\r\n}\r\n";
  text += WideRows(40, 20);
  auto f = FocusedMemo(text);
  TQvMemo& m = *f.Memo;
  UpdateWindow(m.GetHandle());
  ASSERT_TRUE(SystemCaretAtTheCaret(m));
  for (const TCommand& c : commands) {
    c.Do(m);
    UpdateWindow(m.GetHandle());
    EXPECT_TRUE(SystemCaretAtTheCaret(m)) << c.Name;
  }
  // A line moved down past the last row shown, or up past the top row, takes the view along.
  m.acnDocumentBeginning();
  m.SetCursor(0, m.GetVisibleInfo(3), true);
  UpdateWindow(m.GetHandle());
  ASSERT_EQ(0, m.GetTopLine());
  for (int i = 0; i < 8; ++i) {
    m.acnMoveLinesDown();
    UpdateWindow(m.GetHandle());
    EXPECT_TRUE(CaretRowWhole(m)) << "down " << i;
    EXPECT_TRUE(SystemCaretAtTheCaret(m)) << "down " << i;
  }
  EXPECT_GT(m.GetTopLine(), 0);
  m.SetTopLine(m.GetCurY());
  for (int i = 0; i < 8; ++i) {
    m.acnMoveLinesUp();
    UpdateWindow(m.GetHandle());
    EXPECT_TRUE(CaretRowWhole(m)) << "up " << i;
    EXPECT_TRUE(SystemCaretAtTheCaret(m)) << "up " << i;
  }
}

// Edits of several rows at once that put the caret themselves: the undo of a Tab over selected
// rows (by its keys and by the menu), typing into a column block made with Alt and the mouse, and
// the whole-document clean-ups of the Format menu. The system caret
// must stand where the caret is once the frame is drawn.
TEST(QvMemoCaretView, TheSystemCaretFollowsEditsOfSeveralRows) {
  auto f = FocusedMemo(L"    alpha beta\r\n    gamma delta\r\n    epsilon zeta\r\n    eta theta\r\nend   \r\n\tx");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  const TStep steps[] = {
      {"Shift+Down twice", [](TQvMemo& m, TFakeKeyboard& kb) {
         Click(m, 4, 1);
         Keys(m, kb, VK_DOWN, 2, ssShift);
       }},
      {"Tab", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"\t"); }},
      {"Ctrl+Z", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, 'Z', 1, ssCtrl); }},
      {"Ctrl+Y", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, 'Y', 1, ssCtrl); }},
      {"Edit > Undo", [](TQvMemo& m, TFakeKeyboard&) { m.Undo(); }},
      {"Edit > Redo", [](TQvMemo& m, TFakeKeyboard&) { m.Redo(); }},
      {"Alt+drag", [](TQvMemo& m, TFakeKeyboard& kb) {
         kb.Hold(ssAlt);
         SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(At(m, 6, 0)));
         SendMessageW(m.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, Lp(At(m, 10, 2)));
         SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(At(m, 10, 2)));
         kb.Hold(0);
       }},
      {"typing into the column", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"xy"); }},
      {"Backspace in the column", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"\b"); }},
      {"trailing blanks removed at the row's end", [](TQvMemo& m, TFakeKeyboard& kb) {
         Click(m, 0, 4);
         Keys(m, kb, VK_END);
         m.acnRemoveTrailingWhiteSpaces(false);
       }},
      {"tabs to spaces at the row's end", [](TQvMemo& m, TFakeKeyboard& kb) {
         Click(m, 0, 5);
         Keys(m, kb, VK_END);
         m.acnConvertTabsToSpaces(false);
       }},
  };
  for (const TStep& s : steps) {
    s.Do(m, kb);
    UpdateWindow(m.GetHandle());
    EXPECT_TRUE(SystemCaretAtTheCaret(m)) << s.Name;
  }
}

// The caret-column guide (View > Current line): a one-pixel line over the text's height one pixel
// right of the caret's left edge, below the ruler when it shows; it follows the caret, goes with
// a proportional font and when switched off.
TEST(QvMemoCaretView, TheCaretColumnGuideStandsAtTheCaretsColumn) {
  auto f = FocusedMemo(WideRows(40, 30));
  TQvMemo& m = *f.Memo;
  TShape& guide = *m.CursorLine();
  TFakeKeyboard kb;
  TColor pen = clGray;
  auto guideAtCaret = [&](const char* Step) {
    SCOPED_TRACE(Step);
    ASSERT_TRUE(SystemCaretAtTheCaret(m));
    ASSERT_TRUE(IsWindowVisible(guide.GetHandle()));
    POINT caret{};
    GetCaretPos(&caret);
    RECT r{};
    GetWindowRect(guide.GetHandle(), &r);
    MapWindowPoints(nullptr, m.GetHandle(), reinterpret_cast<POINT*>(&r), 2);
    const RECT client = m.GetClientRect();
    const int top = m.GetShowRuler() ? m.GetRulerHeight() + 1 : 1;
    EXPECT_EQ(caret.x + 1, r.left);
    EXPECT_EQ(1, r.right - r.left);
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(client.bottom - 1, r.bottom);
    // The guide draws its pen over most of its height (read from its own paint: windows of other
    // tests may lie over the screen).
    TBitmap shot;
    guide.PaintTo(shot);
    int drawn = 0;
    for (int y = 0; y < r.bottom - r.top; ++y)
      if (shot.GetPixel(0, y) == pen) ++drawn;
    EXPECT_GT(drawn, (r.bottom - r.top) / 3) << "guide pixels in the theme's pen";
  };
  EXPECT_FALSE(IsWindowVisible(guide.GetHandle()));
  Click(m, 3, 1);
  m.SetShowCursorLine(true);
  guideAtCaret("switched on");
  const TStep steps[] = {
      {"Right x10", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_RIGHT, 10); }},
      {"End", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_END); }},
      {"typing", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"ab"); }},
      {"Home", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_HOME); }},
      {"click", [](TQvMemo& m, TFakeKeyboard&) { Click(m, 7, 4); }},
      {"Down x3", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_DOWN, 3); }},
      {"Page Down", [](TQvMemo& m, TFakeKeyboard& kb) { Keys(m, kb, VK_NEXT); }},
      {"ruler shown", [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetShowRuler(true);
         Keys(m, kb, VK_LEFT);
       }},
      {"a theme's colour", [&pen](TQvMemo& m, TFakeKeyboard&) {
         pen = clRed;
         m.SetCursorLineColor(clRed);
       }},
  };
  for (const TStep& s : steps) {
    s.Do(m, kb);
    guideAtCaret(s.Name);
  }
  m.SetShowCursorLine(false);
  EXPECT_FALSE(IsWindowVisible(guide.GetHandle()));
  Keys(m, kb, VK_RIGHT);
  EXPECT_FALSE(IsWindowVisible(guide.GetHandle())) << "a caret move brought back a guide switched off";
  // Columns of a proportional font do not line up: the guide stays hidden even when switched on.
  memotest::UseProportionalFont(m);
  ASSERT_FALSE(m.GetMonospacedFont());
  m.SetShowCursorLine(true);
  Keys(m, kb, VK_RIGHT);
  EXPECT_FALSE(IsWindowVisible(guide.GetHandle()));
}

namespace {

// Counts the paints the editor's window receives.
LRESULT CALLBACK CountPaints(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR Count) {
  if (Msg == WM_PAINT) ++*reinterpret_cast<int*>(Count);
  return DefSubclassProc(Wnd, Msg, wParam, lParam);
}

// The editor's pixels as the window shows them.
std::vector<uint32_t> Shown(TQvMemo& m) {
  RECT r{};
  GetClientRect(m.GetHandle(), &r);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = r.right;
  bi.bmiHeader.biHeight = -r.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC wnd = GetDC(m.GetHandle());
  HDC mem = CreateCompatibleDC(wnd);
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, r.right, r.bottom, wnd, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(p, p + static_cast<size_t>(r.right) * r.bottom);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(m.GetHandle(), wnd);
  return pixels;
}

}  // namespace

// Page keys that come faster than frames cost no frame each: the rows they leave wait for the
// next paint, which shows the last key's page, with the current-row band on the caret's row
// alone (the same pixels as a paint of the whole window). Up and Down still paint the two rows
// at once, as before a scroll that shifts the last frame.
TEST(QvMemoCaretView, PageKeysFasterThanFramesPaintOnceTheLastKeysPage) {
  auto f = FocusedMemo(WideRows(600, 30), 400, 20 * 16 + 17);
  TQvMemo& m = *f.Memo;
  m.SetHighlightLine(true);
  TFakeKeyboard kb;
  struct Case {
    const char* Name;
    WORD Key;
    int Presses;
    bool PaintedAtOnce;
  };
  const Case cases[] = {
      {"Page Down", VK_NEXT, 3, false},
      {"Page Up", VK_PRIOR, 2, false},
      {"Down within the page", VK_DOWN, 2, true},
  };
  for (const Case& c : cases) {
    UpdateWindow(f.Form->GetHandle());
    int paints = 0;
    ASSERT_TRUE(SetWindowSubclass(m.GetHandle(), &CountPaints, 63, reinterpret_cast<DWORD_PTR>(&paints)));
    const int top = m.GetTopLine();
    Keys(m, kb, c.Key, c.Presses);
    EXPECT_EQ(paints > 0, c.PaintedAtOnce) << c.Name << ": " << paints << " paints during the keys";
    if (c.Key != VK_DOWN) EXPECT_NE(m.GetTopLine(), top) << c.Name;
    UpdateWindow(m.GetHandle());
    RemoveWindowSubclass(m.GetHandle(), &CountPaints, 63);
    const std::vector<uint32_t> painted = Shown(m);
    InvalidateRect(m.GetHandle(), nullptr, FALSE);
    UpdateWindow(m.GetHandle());
    EXPECT_TRUE(painted == Shown(m)) << c.Name << ": the screen differs from a paint of the whole window";
    EXPECT_TRUE(CaretRowWhole(m)) << c.Name;
  }
}

// Synchronised editing driven through the window: a block is taken, the word at the caret is
// picked by clicks and caret keys, and typing, Backspace, Delete, paste and cut change every
// occurrence inside the block. Ending the mode leaves one undo step of the whole block.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/Clipbrd.h"

using memotest::At;
using memotest::Lp;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

void Click(TQvCustomMemo& m, int col, int row) {
  const POINT p = At(m, col, row);
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(p));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(p));
}

// The mode switched on over a block, as the host's command does it.
void StartSync(TQvCustomMemo& m, int sx, int sy, int ex, int ey) {
  m.SetSelection2(sx, sy, ex, ey, false, false);
  m.SetSyncEdit(true);
  m.DrawSyncBlock();
}

void StopSync(TQvCustomMemo& m) {
  m.SetSyncEdit(false);
  m.DrawSyncBlock();
}

TEST(QvMemoSyncEdit, TypingChangesEveryWholeOccurrenceInTheBlock) {
  struct Case {
    const wchar_t* Text;
    int Ex, Ey;            // the block runs from (0, 0) to here
    int Col, Row;          // the click that picks the word
    int KeywordCase;       // -1 without styles, else the styles' setting
    const wchar_t* Typed;
    const wchar_t* Want;
    int WantCol;
  } cases[] = {
      // Underscore and letters are no delimiters: 'foo_bar' and 'xfoo' hold no occurrence.
      {L"foo\r\nfoo_bar\r\nxfoo foo", 8, 2, 3, 0, -1, L"d", L"food\r\nfoo_bar\r\nxfoo food", 4},
      // Two occurrences on the caret's row: the caret moves once for each up to its own.
      {L"foo foo", 7, 0, 7, 0, -1, L"d", L"food food", 9},
      {L"foo foo", 7, 0, 1, 0, -1, L"x", L"fxoo fxoo", 2},
      // Case: without styles and with case-sensitive keywords 'Foo' is another word.
      {L"Foo foo", 7, 0, 7, 0, -1, L"d", L"Foo food", 8},
      {L"Foo foo", 7, 0, 7, 0, 1, L"d", L"Foo food", 8},
      {L"Foo foo", 7, 0, 7, 0, 0, L"d", L"food food", 9},
      // Sync delimiters (blank, brackets, dot, quote) end words.
      {L"f(a) a.b \"a\"", 12, 0, 3, 0, -1, L"z", L"f(az) az.b \"az\"", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.Text)) << " kc " << c.KeywordCase);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    if (c.KeywordCase >= 0) {
      auto styles = std::make_unique<TQvCustomMemoStyles>();
      styles->SetKeywordCase(c.KeywordCase == 1);
      m.SetSyntaxStyles(std::move(styles));
    }
    StartSync(m, 0, 0, c.Ex, c.Ey);
    Click(m, c.Col, c.Row);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), c.Typed);
    EXPECT_EQ(c.Want, m.GetMemoText());
    EXPECT_EQ(c.WantCol, m.GetCurX());
    EXPECT_TRUE(m.GetSyncEdit());
  }
}

TEST(QvMemoSyncEdit, SelectedPartOfARowIsReplacedInsideLongerWords) {
  auto f = NewMemoOnForm(L"foo boo\r\nmoon");
  TQvMemo& m = *f.Memo;
  StartSync(m, 0, 0, 4, 1);
  Click(m, 1, 0);
  TFakeKeyboard kb;
  const HWND w = m.GetHandle();
  kb.Press(w, VK_RIGHT, ssShift);
  kb.Press(w, VK_RIGHT, ssShift);
  EXPECT_EQ(L"oo", m.GetSyncData().WordAtCaret);
  kb.Type(w, L"i");
  EXPECT_EQ(L"fi bi\r\nmin", m.GetMemoText());
  EXPECT_EQ(2, m.GetCurX());
  kb.Type(w, L"e");
  EXPECT_EQ(L"fie bie\r\nmien", m.GetMemoText());
}

TEST(QvMemoSyncEdit, OverlappingMatchesOfASelectedPartAreEditedOnce) {
  // 'aa' fits twice into 'aaa'; writing over both would cut one into the other.
  auto f = NewMemoOnForm(L"aaa aaa");
  TQvMemo& m = *f.Memo;
  StartSync(m, 0, 0, 7, 0);
  Click(m, 0, 0);
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_RIGHT, ssShift);
  kb.Press(m.GetHandle(), VK_RIGHT, ssShift);
  kb.Type(m.GetHandle(), L"x");
  EXPECT_EQ(L"xa xa", m.GetMemoText());
}

TEST(QvMemoSyncEdit, BlockEndingMidRowKeepsLaterOccurrencesAndMovesItsEnd) {
  auto f = NewMemoOnForm(L"foo foo foo");
  TQvMemo& m = *f.Memo;
  StartSync(m, 0, 0, 7, 0);  // "foo foo" and the blank after it
  Click(m, 3, 0);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"d");
  EXPECT_EQ(L"food food foo", m.GetMemoText());
  EXPECT_EQ(9, m.GetSyncData().xEnd);
  kb.Type(m.GetHandle(), L"\b\b");
  EXPECT_EQ(L"fo fo foo", m.GetMemoText());
  EXPECT_EQ(5, m.GetSyncData().xEnd);
  // The occurrence after the end is outside: a word there is not edited.
  Click(m, 9, 0);
  EXPECT_TRUE(m.GetSyncEdit());
  kb.Type(m.GetHandle(), L"x");
  EXPECT_EQ(L"fo fo foo", m.GetMemoText());
}

TEST(QvMemoSyncEdit, BackspaceDeleteCutAndPasteWorkInEveryOccurrence) {
  auto f = NewMemoOnForm(L"foo x foo");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  StartSync(m, 0, 0, 9, 0);
  Click(m, 3, 0);
  TFakeKeyboard kb;
  const HWND w = m.GetHandle();
  kb.Type(w, L"\b");
  EXPECT_EQ(L"fo x fo", m.GetMemoText());
  EXPECT_EQ(2, m.GetCurX());
  kb.Press(w, VK_HOME);
  kb.Press(w, VK_DELETE);
  EXPECT_EQ(L"o x o", m.GetMemoText());
  EXPECT_EQ(0, m.GetCurX());
  kb.Press(w, VK_DELETE);  // the last character of the word: the word becomes empty
  EXPECT_EQ(L" x ", m.GetMemoText());
  kb.Press(w, VK_DELETE);  // nothing of the word is left at the caret
  EXPECT_EQ(L" x ", m.GetMemoText());

  // A pasted text goes in up to its first line break.
  auto g = NewMemoOnForm(L"ab ab");
  TQvMemo& n = *g.Memo;
  n.SetProcessShortcuts(true);
  StartSync(n, 0, 0, 5, 0);
  Click(n, 2, 0);
  Clipboard().SetAsText(L"cd\r\nef");
  kb.Press(n.GetHandle(), 'V', ssCtrl, 22);
  EXPECT_EQ(L"abcd abcd", n.GetMemoText());
  // Cut takes the selected part out of every occurrence.
  kb.Press(n.GetHandle(), VK_LEFT, ssShift);
  kb.Press(n.GetHandle(), VK_LEFT, ssShift);
  kb.Press(n.GetHandle(), 'X', ssCtrl, 24);
  EXPECT_EQ(L"ab ab", n.GetMemoText());
  EXPECT_EQ(L"cd", Clipboard().GetAsText());
}

TEST(QvMemoSyncEdit, EndingTheModeRecordsOneStepOfTheWholeBlock) {
  auto f = NewMemoOnForm(L"one foo\r\nfoo two foo\r\nfoo");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  TFakeKeyboard kb;
  const HWND w = m.GetHandle();
  StartSync(m, 4, 0, 7, 1);
  StopSync(m);
  EXPECT_FALSE(m.CanUndo());  // no edits: nothing recorded

  StartSync(m, 4, 0, 11, 1);
  Click(m, 7, 0);
  kb.Type(w, L"dy");
  Click(m, 2, 1);
  kb.Type(w, L"\b");
  const std::wstring edited = L"one fody\r\nfody two fody\r\nfoo";
  EXPECT_EQ(edited, m.GetMemoText());
  EXPECT_FALSE(m.CanUndo());  // the rows were written directly
  StopSync(m);
  EXPECT_FALSE(m.GetSyncEdit());
  EXPECT_EQ(1, m.GetUndoList()->GetCount());
  kb.Press(w, 'Z', ssCtrl, 26);
  EXPECT_EQ(L"one foo\r\nfoo two foo\r\nfoo", m.GetMemoText());
  kb.Press(w, 'Y', ssCtrl, 25);
  EXPECT_EQ(edited, m.GetMemoText());
  kb.Press(w, 'Z', ssCtrl, 26);
  EXPECT_EQ(L"one foo\r\nfoo two foo\r\nfoo", m.GetMemoText());
}

TEST(QvMemoSyncEdit, TakingANewBlockRecordsTheEditsOfTheOldOneFirst) {
  // The new block's text already holds the old block's edits; without their own step an undo
  // could never get back before them.
  auto f = NewMemoOnForm(L"foo foo\r\nbar bar");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  StartSync(m, 0, 0, 7, 0);
  Click(m, 3, 0);
  kb.Type(m.GetHandle(), L"d");
  StartSync(m, 0, 1, 7, 1);
  Click(m, 3, 1);
  kb.Type(m.GetHandle(), L"e");
  EXPECT_EQ(L"food food\r\nbare bare", m.GetMemoText());
  StopSync(m);
  EXPECT_EQ(2, m.GetUndoList()->GetCount());
  m.Undo();
  EXPECT_EQ(L"food food\r\nbar bar", m.GetMemoText());
  m.Undo();
  EXPECT_EQ(L"foo foo\r\nbar bar", m.GetMemoText());
}

TEST(QvMemoSyncEdit, ClickOutsideTheBlockEndsTheMode) {
  auto f = NewMemoOnForm(L"foo\r\nfoo\r\nfoo");
  TQvMemo& m = *f.Memo;
  StartSync(m, 0, 0, 3, 1);
  Click(m, 3, 1);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"t");
  EXPECT_EQ(L"foot\r\nfoot\r\nfoo", m.GetMemoText());
  Click(m, 1, 2);
  EXPECT_FALSE(m.GetSyncEdit());
  EXPECT_TRUE(m.CanUndo());
  kb.Type(m.GetHandle(), L"t");  // ordinary typing again
  EXPECT_EQ(L"foot\r\nfoot\r\nftoo", m.GetMemoText());
}

TEST(QvMemoSyncEdit, PendingEditsCountAsModified) {
  auto f = NewMemoOnForm(L"foo foo");
  TQvMemo& m = *f.Memo;
  EXPECT_FALSE(m.GetModified());
  StartSync(m, 0, 0, 7, 0);
  Click(m, 3, 0);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"d");
  EXPECT_TRUE(m.GetModified());
  StopSync(m);
  EXPECT_TRUE(m.GetModified());
  m.Undo();
  EXPECT_FALSE(m.GetModified());

  // Saved while the mode is on: the step recorded afterwards is the saved text.
  m.Redo();
  StartSync(m, 0, 0, 9, 0);
  Click(m, 4, 0);
  kb.Type(m.GetHandle(), L"s");
  m.Saved(true);
  EXPECT_FALSE(m.GetModified());
  StopSync(m);
  EXPECT_FALSE(m.GetModified());
  EXPECT_EQ(L"foods foods", m.GetMemoText());
  m.Undo();
  EXPECT_TRUE(m.GetModified());
}

TEST(QvMemoSyncEdit, UndoAndRedoEndTheModeFirst) {
  auto f = NewMemoOnForm(L"foo foo\r\n");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  TFakeKeyboard kb;
  const HWND w = m.GetHandle();
  Click(m, 0, 1);
  kb.Type(w, L"z");
  StartSync(m, 0, 0, 7, 0);
  Click(m, 3, 0);
  kb.Type(w, L"d");
  kb.Press(w, 'Z', ssCtrl, 26);  // takes back the synchronised edits, not the 'z' under them
  EXPECT_FALSE(m.GetSyncEdit());
  EXPECT_EQ(L"foo foo\r\nz", m.GetMemoText());
  kb.Press(w, 'Z', ssCtrl, 26);
  EXPECT_EQ(L"foo foo\r\n", m.GetMemoText());

  StartSync(m, 0, 0, 7, 0);
  kb.Press(w, 'Y', ssCtrl, 25);
  EXPECT_FALSE(m.GetSyncEdit());
  EXPECT_EQ(L"foo foo\r\nz", m.GetMemoText());
}

TEST(QvMemoSyncEdit, SmartHighlightIsOffDuringTheModeAndASetValueStays) {
  struct Case {
    bool Before;
    int SetDuring;  // -1 none
    bool After;
  } cases[] = {{true, -1, true}, {false, -1, false}, {true, 0, false}, {false, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Before << " " << c.SetDuring);
    auto f = NewMemoOnForm(L"foo foo\r\nbar");
    TQvMemo& m = *f.Memo;
    m.SetSmartHighlight(c.Before);
    StartSync(m, 0, 0, 7, 0);
    EXPECT_FALSE(m.GetSmartHighlight());
    if (c.SetDuring >= 0) {
      m.SetSmartHighlight(c.SetDuring == 1);
      EXPECT_EQ(c.SetDuring == 1, m.GetSmartHighlight());  // at once
    }
    Click(m, 1, 1);  // outside: ends the mode
    Click(m, 2, 1);  // and a click with the mode off leaves the setting alone
    EXPECT_FALSE(m.GetSyncEdit());
    EXPECT_EQ(c.After, m.GetSmartHighlight());
  }
}

TEST(QvMemoSyncEdit, BlockRowsAndOccurrencesArePaintedInTheirColours) {
  constexpr TColor kBack = 0xFFFFFF, kBlock = 0xE0F0C0, kFrame = 0x2040A0;
  auto f = NewMemoOnForm(L"a foo\r\nfoo b\r\nfoo");
  TQvMemo& m = *f.Memo;
  m.SetBkColor(kBack);
  m.SetHighlightLine(true);
  m.SetLineHighlightColor(0xCCEEDD);
  m.SetRightMargin(0);
  m.SetSyncEditBkColor(kBlock);
  m.SetSyncEditColor(kFrame);
  StartSync(m, 0, 0, 5, 1);
  Click(m, 3, 0);
  TBitmap b;
  m.PaintTo(b);
  const int G = m.GetGutterWidth(), W = m.GetCellSize().W, H = m.GetCellSize().H;
  const auto at = [&](int x, int y) { return b.GetPixel(x, y) & 0xFFFFFF; };
  const auto colX = [&](int c) { return G + 1 + c * W; };
  EXPECT_EQ(kBlock, at(colX(20), 1));          // the caret's row is a block row, not highlighted
  EXPECT_EQ(kBlock, at(colX(20), H + 1));
  EXPECT_EQ(kBack, at(colX(20), 2 * H + 1));   // below the block
  // The occurrences are framed: row 0 from column 2, row 1 from column 0; row 2 is outside.
  EXPECT_EQ(kFrame, at(colX(2), H / 2));
  EXPECT_EQ(kFrame, at(colX(5) - 1, H / 2));
  EXPECT_EQ(kFrame, at(colX(0), H + H / 2));
  EXPECT_NE(kFrame, at(colX(0), 2 * H + H / 2));
  EXPECT_NE(kFrame, at(colX(1), H / 2));
  StopSync(m);
  m.PaintTo(b);
  EXPECT_NE(kBlock, at(colX(20), H + 1));
  EXPECT_NE(kFrame, at(colX(2), H / 2));
}

}  // namespace

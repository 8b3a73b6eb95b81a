// Typing automation driven by keys: Enter with the indent above, braces and quotes closed
// without syntax styles, overwrite, smart tab, smart backspace, auto-correct.
#include <gtest/gtest.h>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

TEST(QvMemoTyping, EnterCopiesTheIndentLeftOfTheCaret) {
  struct Case {
    const wchar_t* Row;
    int Col;
    bool AutoIndent;
    const wchar_t* Want;
  } cases[] = {
      {L"    foo", 7, true, L"    foo\r\n    "},
      {L"    foo", 7, false, L"    foo\r\n"},
      {L"    foo", 2, true, L"  \r\n    foo"},  // inside the blanks: only those left of the caret
      {L"\tfoo", 4, true, L"\tfoo\r\n    "},     // tabs as spaces: the indent in its visual form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Col << " " << c.AutoIndent);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetAutoIndent(c.AutoIndent);
    m.SetTabSize(4);
    m.SetCursor(c.Col, 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), L"\r");
    EXPECT_EQ(c.Want, m.GetMemoText());
    EXPECT_EQ(1, m.GetCurY());
  }
}

TEST(QvMemoTyping, EnterInOverwriteModeOnlyMovesDown) {
  auto f = NewMemoOnForm(L"abc\r\ndef");
  TQvMemo& m = *f.Memo;
  m.SetOverwrite(true);
  m.SetCursor(1, 0, true);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"\r");
  EXPECT_EQ(L"abc\r\ndef", m.GetMemoText());
  EXPECT_EQ(1, m.GetCurY());
}

TEST(QvMemoTyping, BracesAndQuotesCloseWithoutStyles) {
  struct Case {
    const wchar_t* Row;
    int Col;
    const wchar_t* Typed;
    const wchar_t* Want;
    int WantCol;
  } cases[] = {
      {L"f", 1, L"(", L"f()", 2},          // closed, caret between
      {L"f", 1, L"()", L"f()", 3},         // the closer steps over
      {L"fx", 1, L"(", L"f(x", 2},         // before a word: only the opener
      {L"a b", 1, L"[", L"a[] b", 2},      // before a blank: closed
      {L"it", 2, L"\"", L"it\"", 3},       // right after a letter: one quote
      {L"x = ", 4, L"\"\"", L"x = \"\"", 6},  // the second quote steps over the first's closer
      {L"(x)", 2, L"\"", L"(x\")", 3},     // after a letter, before a closer: still one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed at " << c.Col);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetAutoCloseBracesText(true);
    m.SetCursor(c.Col, 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), c.Typed);
    EXPECT_EQ(c.Want, m.GetMemoText());
    EXPECT_EQ(c.WantCol, m.GetCurX());
  }
}

TEST(QvMemoTyping, BracesAreNotClosedWhenSwitchedOffOrOverASelection) {
  auto f = NewMemoOnForm(L"abc");
  TQvMemo& m = *f.Memo;
  m.SetCursor(3, 0, true);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"(");
  EXPECT_EQ(L"abc(", m.GetMemoText());
  m.SetAutoCloseBracesText(true);
  m.SetEncloseSelectionWithParenthesis(false);  // else the bracket encloses the selection
  m.SetSelection2(0, 0, 3, 0, false, false);
  kb.Type(m.GetHandle(), L"(");
  EXPECT_EQ(L"((", m.GetMemoText());
}

TEST(QvMemoTyping, OverwriteReplacesAndAppends) {
  auto f = NewMemoOnForm(L"abc");
  TQvMemo& m = *f.Memo;
  m.SetOverwrite(true);
  m.SetCursor(1, 0, true);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"XYZ");
  EXPECT_EQ(L"aXYZ", m.GetMemoText());
  EXPECT_EQ(4, m.GetCurX());
  // A tab with tabs as spaces only moves to the next stop (or the row's end when nearer).
  m.SetTabSize(4);
  m.SetCursor(0, 0, true);
  kb.Press(m.GetHandle(), VK_TAB, 0, L'\t');
  EXPECT_EQ(L"aXYZ", m.GetMemoText());
  EXPECT_EQ(4, m.GetCurX());
}

TEST(QvMemoTyping, SmartTabGoesToTheNextWordOfTheRowAbove) {
  struct Case {
    int Col;
    const wchar_t* Want;
  } cases[] = {
      {0, L"int  value = 1;\r\n     "},        // up to "value"
      {6, L"int  value = 1;\r\n      \x20\x20\x20\x20\x20"},  // from inside "value" to "="
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Col);
    auto f = NewMemoOnForm(std::wstring(L"int  value = 1;\r\n") + std::wstring(c.Col, L' '));
    TQvMemo& m = *f.Memo;
    m.SetSmartTab(true);
    m.SetCursor(c.Col, 1, true);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), VK_TAB, 0, L'\t');
    EXPECT_EQ(c.Want, m.GetMemoText());
  }
  // After the last word of the row above: a plain tab.
  auto f = NewMemoOnForm(L"int  value = 1;\r\n" + std::wstring(15, L' '));
  TQvMemo& m = *f.Memo;
  m.SetSmartTab(true);
  m.SetTabSize(4);
  m.SetTabOptions(false, true);
  m.SetCursor(15, 1, true);
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_TAB, 0, L'\t');
  EXPECT_EQ(16, m.GetCurX());
  EXPECT_EQ(L'\t', m.GetMemoText().back());
}

TEST(QvMemoTyping, SmartBackspaceReturnsToAnOuterIndent) {
  auto f = NewMemoOnForm(L"a\r\n    b\r\n\r\n        c");
  TQvMemo& m = *f.Memo;
  m.SetSmartBackspace(true);
  m.SetCursor(8, 3, true);
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_BACK, 0, L'\b');
  EXPECT_EQ(L"a\r\n    b\r\n\r\n    c", m.GetMemoText());  // to the indent of "b", the empty row skipped
  EXPECT_EQ(4, m.GetCurX());
  kb.Press(m.GetHandle(), VK_BACK, 0, L'\b');
  EXPECT_EQ(L"a\r\n    b\r\n\r\nc", m.GetMemoText());
  // Not at the end of the leading blanks: an ordinary backspace.
  m.SetCursor(0, 3, true);
  kb.Press(m.GetHandle(), VK_BACK, 0, L'\b');
  EXPECT_EQ(L"a\r\n    b\r\nc", m.GetMemoText());
}

TEST(QvMemoTyping, AutoCorrectReplacesExactlyTheWord) {
  struct Case {
    const wchar_t* Row;
    int Col;
    wchar_t Key;
    const wchar_t* Want;
  } cases[] = {
      {L"x teh", 5, L' ', L"x the "},
      {L"x teh", 4, L' ', L"x the "},  // caret inside the word: the whole word, nothing else
      {L"(teh", 4, L'\r', L"(teh\r\n"},  // words run between blanks: "(teh" has no pair
      {L"a teh\tb", 5, L' ', L"a the \tb"},
      {L"tehx", 4, L' ', L"tehx "},    // another word: untouched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Col);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetAutoIndent(false);
    m.AutoCorrectOldValue() = {L"teh"};
    m.AutoCorrectNewValue() = {L"the"};
    m.SetCursor(c.Col, 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), std::wstring(1, c.Key));
    EXPECT_EQ(c.Want, m.GetMemoText());
  }
}

TEST(QvMemoTyping, WordCompleteHandlerChoosesTheWord) {
  auto f = NewMemoOnForm(L"abc");
  TQvMemo& m = *f.Memo;
  std::wstring seen;
  m.SetOnWordComplete([&](TObject*, const std::wstring& Word, std::wstring& NewWord) {
    seen = Word;
    NewWord = L"ABCD";
  });
  m.SetCursor(3, 0, true);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L" ");
  EXPECT_EQ(L"abc", seen);
  EXPECT_EQ(L"ABCD ", m.GetMemoText());
  EXPECT_EQ(5, m.GetCurX());
}

}  // namespace

namespace {

TEST(QvMemoTyping, AutoCorrectIsOneUndoStepAndEarlierKeystrokesStillUndo) {
  auto f = NewMemoOnForm();
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  m.AutoCorrectOldValue() = {L"teh"};
  m.AutoCorrectNewValue() = {L"the"};
  TFakeKeyboard kb;
  HWND w = m.GetHandle();
  kb.Type(w, L"x teh");
  kb.Press(w, VK_LEFT);  // the caret inside the word
  kb.Type(w, L" ");
  EXPECT_EQ(L"x the ", m.GetMemoText());
  kb.Press(w, 'Z', ssCtrl, 26);
  EXPECT_EQ(L"x the", m.GetMemoText());  // the space
  kb.Press(w, 'Z', ssCtrl, 26);
  EXPECT_EQ(L"x teh", m.GetMemoText());  // the correction
  kb.Press(w, 'Z', ssCtrl | ssShift, 26);
  EXPECT_EQ(L"x the", m.GetMemoText());  // Ctrl+Shift+Z redoes it
  kb.Press(w, 'Z', ssCtrl, 26);
  for (int i = 0; i < 6 && !m.GetMemoText().empty(); ++i) kb.Press(w, VK_BACK, ssAlt);  // Alt+Backspace undoes
  EXPECT_EQ(L"", m.GetMemoText());
  kb.Press(w, VK_BACK, ssAlt | ssShift);
  EXPECT_NE(L"", m.GetMemoText());
}

}  // namespace

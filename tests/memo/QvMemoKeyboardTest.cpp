// Keys through the editor's window procedure: caret movement and Shift selections, typing,
// Enter, Backspace, Delete, Tab, Alt + numeric-pad codes, and what a read-only editor ignores.
#include <gtest/gtest.h>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Clipbrd.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

struct TCaret {
  int X, Y;
};

// Three rows; row 1 starts with four blanks.
const wchar_t kDoc[] = L"alpha beta\r\n    gamma delta\r\nend";

TEST(QvMemoKeyboard, MovementKeys) {
  struct Case {
    const char* Name;
    TCaret From;
    WORD Vk;
    TShiftState Shift;
    TCaret To;
  } cases[] = {
      {"Left", {3, 0}, VK_LEFT, 0, {2, 0}},
      {"Right", {3, 0}, VK_RIGHT, 0, {4, 0}},
      {"Right at row end (no wrap: virtual space)", {10, 0}, VK_RIGHT, 0, {11, 0}},
      {"Down keeps the pixel column", {3, 0}, VK_DOWN, 0, {3, 1}},
      {"Up", {5, 1}, VK_UP, 0, {5, 0}},
      {"Up on row 0 goes home", {3, 0}, VK_UP, 0, {0, 0}},
      {"Down on the last row goes to its end", {1, 2}, VK_DOWN, 0, {3, 2}},
      {"Ctrl+Right: word end", {0, 0}, VK_RIGHT, ssCtrl, {5, 0}},
      {"Ctrl+Left: word start", {10, 0}, VK_LEFT, ssCtrl, {6, 0}},
      {"Home from mid-row", {8, 1}, VK_HOME, 0, {0, 1}},
      {"Home at column 0: first non-blank", {0, 1}, VK_HOME, 0, {4, 1}},
      {"End", {2, 1}, VK_END, 0, {15, 1}},
      {"Ctrl+Home", {5, 2}, VK_HOME, ssCtrl, {0, 0}},
      {"Ctrl+End", {2, 0}, VK_END, ssCtrl, {3, 2}},
      {"Page Down on the last page: last row", {2, 0}, VK_NEXT, 0, {2, 2}},
      {"Page Up on the first page: row 0", {2, 2}, VK_PRIOR, 0, {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(kDoc);
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetCursor(c.From.X, c.From.Y, true);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), c.Vk, c.Shift);
    EXPECT_EQ(c.To.X, m.GetCurX());
    EXPECT_EQ(c.To.Y, m.GetCurY());
    EXPECT_FALSE(m.HasSelection());
  }
}

TEST(QvMemoKeyboard, ShiftMovementsSelect) {
  auto f = NewMemoOnForm(kDoc);
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  m.SetCursor(6, 0, true);
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_RIGHT, ssShift);
  kb.Press(m.GetHandle(), VK_RIGHT, ssShift);
  EXPECT_EQ(L"be", m.GetSelText());
  kb.Press(m.GetHandle(), VK_END, ssShift);
  EXPECT_EQ(L"beta", m.GetSelText());
  kb.Press(m.GetHandle(), VK_DOWN, ssShift);
  EXPECT_EQ(L"beta\r\n    gamma", m.GetSelText().substr(0, 15));
  kb.Press(m.GetHandle(), VK_HOME, ssShift | ssCtrl);
  EXPECT_EQ(L"alpha ", m.GetSelText());  // the anchor stays; the active end went to the start
  kb.Press(m.GetHandle(), VK_END, ssShift | ssCtrl);
  EXPECT_EQ(L"beta\r\n    gamma delta\r\nend", m.GetSelText());
  // A plain move clears it.
  kb.Press(m.GetHandle(), VK_LEFT);
  EXPECT_FALSE(m.HasSelection());
}

TEST(QvMemoKeyboard, ShortcutKeysNeedProcessShortcuts) {
  // Without ProcessShortcuts Home, End and the pages do not move; plain arrows still do.
  auto f = NewMemoOnForm(kDoc);
  TQvMemo& m = *f.Memo;
  m.SetCursor(3, 1, true);
  TFakeKeyboard kb;
  for (WORD vk : {VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) kb.Press(m.GetHandle(), vk);
  EXPECT_EQ(3, m.GetCurX());
  EXPECT_EQ(1, m.GetCurY());
  kb.Press(m.GetHandle(), VK_RIGHT);
  EXPECT_EQ(4, m.GetCurX());
}

TEST(QvMemoKeyboard, TypingEnterBackspaceDelete) {
  auto f = NewMemoOnForm(L"ab");
  TQvMemo& m = *f.Memo;
  m.SetAutoIndent(false);
  m.SetCursor(1, 0, true);
  TFakeKeyboard kb;
  HWND w = m.GetHandle();
  kb.Type(w, L"XY");
  EXPECT_EQ(L"aXYb", m.GetMemoText());
  kb.Type(w, L"\r");
  EXPECT_EQ(L"aXY\r\nb", m.GetMemoText());
  EXPECT_EQ(0, m.GetCurX());
  EXPECT_EQ(1, m.GetCurY());
  kb.Press(w, VK_BACK, 0, L'\b');  // the character of Backspace is not handled twice
  EXPECT_EQ(L"aXYb", m.GetMemoText());
  EXPECT_EQ(3, m.GetCurX());
  kb.Press(w, VK_DELETE);
  EXPECT_EQ(L"aXY", m.GetMemoText());
  kb.Press(w, VK_HOME, 0);  // no ProcessShortcuts: Home does nothing here
  kb.Press(w, VK_LEFT);
  kb.Press(w, VK_LEFT);
  kb.Press(w, VK_DELETE);
  EXPECT_EQ(L"aY", m.GetMemoText());
}

TEST(QvMemoKeyboard, TypingReplacesTheSelectionEvenInOverwriteMode) {
  auto f = NewMemoOnForm(L"hello world");
  TQvMemo& m = *f.Memo;
  m.SetOverwrite(true);
  m.SetSelection2(0, 0, 5, 0, false, false);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"b");
  EXPECT_EQ(L"b world", m.GetMemoText());
  // Without a selection the next characters overwrite.
  kb.Type(m.GetHandle(), L"ye");
  EXPECT_EQ(L"byeorld", m.GetMemoText());
}

TEST(QvMemoKeyboard, ReadOnlyIgnoresEditingKeysButMoves) {
  auto f = NewMemoOnForm(L"abc\r\ndef");
  TQvMemo& m = *f.Memo;
  m.SetReadOnly(true);
  m.SetProcessShortcuts(true);
  m.SetCursor(1, 0, true);
  TFakeKeyboard kb;
  HWND w = m.GetHandle();
  kb.Type(w, L"x\r\t");
  kb.Press(w, VK_BACK, 0, L'\b');
  kb.Press(w, VK_DELETE);
  kb.AltCode(w, L"65");
  kb.Press(w, 'V', ssCtrl, 22);
  kb.Press(w, 'X', ssCtrl, 24);
  EXPECT_EQ(L"abc\r\ndef", m.GetMemoText());
  kb.Press(w, VK_RIGHT);
  kb.Press(w, VK_END, ssShift);
  EXPECT_EQ(3, m.GetCurX());
  EXPECT_EQ(L"c", m.GetSelText());
}

TEST(QvMemoKeyboard, TabInsertsAndShiftTabGoesToColumnZeroOnly) {
  for (bool asSpaces : {true, false}) {
    SCOPED_TRACE(asSpaces);
    auto f = NewMemoOnForm(L"ab");
    TQvMemo& m = *f.Memo;
    m.SetTabSize(4);
    m.SetTabOptions(asSpaces, true);
    m.SetCursor(1, 0, true);
    TFakeKeyboard kb;
    // Once: the tab character that follows the key is not typed again.
    kb.Press(m.GetHandle(), VK_TAB, 0, L'\t');
    const std::wstring want = asSpaces ? L"a   b" : L"a\tb";
    EXPECT_EQ(want, m.GetMemoText());
    m.SetCursor(0, 0, true);
    kb.Press(m.GetHandle(), VK_TAB, ssShift, L'\t');
    EXPECT_EQ(want, m.GetMemoText());
    EXPECT_EQ(0, m.GetCurX());
  }
}

TEST(QvMemoKeyboard, AltCodes) {
  struct Case {
    const wchar_t* Digits;
    bool IsASCII;
    std::wstring Want;
  } cases[] = {
      {L"65", false, L"A"},                   // short codes: code page 437
      {L"0228", false, L"\u00E4"},            // four digits: the code itself
      {L"0233", false, L"\u00E9"},
      {L"1", false, L"\u263A"},               // the code page's picture character
      {L"0128", false, L"\u20AC"},            // 128 to 159 as code page 1252
      {L"0128", true, L"\u0080"},             // ... but not in ASCII mode
      {L"300", false, L","},                  // low byte of a short code
      {L"128512", false, L"\U0001F600"},      // beyond U+FFFF: a surrogate pair
      {L"1114112", false, L""},               // above U+10FFFF: nothing
      {L"99999999999999999999", false, L""},  // overflow: nothing
      {L"0", false, L""},                     // a null: nothing
      {L"256", false, L""},                   // ... also as the low byte of a short code
      {L"55296", false, L""},                 // half a surrogate pair: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Alt+" << std::string(c.Digits, c.Digits + wcslen(c.Digits)));
    auto f = NewMemoOnForm(L"[]");
    TQvMemo& m = *f.Memo;
    m.SetIsASCII(c.IsASCII);
    m.SetCursor(1, 0, true);
    TFakeKeyboard kb;
    // The system's own character for the sequence must not be typed a second time.
    kb.AltCode(m.GetHandle(), c.Digits, L'?');
    EXPECT_EQ(L"[" + c.Want + L"]", m.GetMemoText());
    // The next ordinary key types again.
    kb.Type(m.GetHandle(), L"z");
    EXPECT_EQ(L"[" + c.Want + L"z]", m.GetMemoText());
  }
}

TEST(QvMemoKeyboard, AltCodeInBinaryModeIsTheByte) {
  EXPECT_EQ(std::wstring(1, L'\x01'), TQvMemo::AltCodeToText(L"1", true, false));
  EXPECT_EQ(L"A", TQvMemo::AltCodeToText(L"65", true, false));
}

TEST(QvMemoKeyboard, InsertTogglesOverwriteAndAsksTheHandler) {
  auto f = NewMemoOnForm(L"abc");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  int asked = 0;
  bool veto = false;
  m.SetOnOverwriteToggle([&](TObject*, bool& Allow) {
    ++asked;
    if (veto) Allow = false;
  });
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_INSERT);
  EXPECT_TRUE(m.GetOverwrite());
  veto = true;
  kb.Press(m.GetHandle(), VK_INSERT);
  EXPECT_FALSE(m.GetOverwrite());
  veto = false;
  kb.Press(m.GetHandle(), VK_INSERT);  // the handler set it off, so this switches it on again
  EXPECT_TRUE(m.GetOverwrite());
  EXPECT_EQ(3, asked);
}

}  // namespace

namespace {

TEST(QvMemoKeyboard, RecordingAMacroStoresOneStepPerKey) {
  auto f = NewMemoOnForm(L"");
  TQvMemo& m = *f.Memo;
  m.SetAutoCloseBracesText(true);  // off while recording: a replayed "(" must type one "("
  m.SetRecordMacro(true);
  TFakeKeyboard kb;
  HWND w = m.GetHandle();
  kb.Type(w, L"(\r");
  kb.Press(w, VK_LEFT);
  kb.Press(w, VK_UP);
  kb.Press(w, VK_BACK, 0, L'\b');
  kb.Press(w, VK_TAB, 0, L'\t');
  kb.Press(w, VK_DELETE);
  m.SetOverwrite(true);
  kb.Type(w, L"x");
  EXPECT_EQ((std::vector<std::wstring>{L"0 0 (", L"4 0 ", L"5 -1 ", L"6 -1 ", L"2 -1 ", L"3 0 ", L"2 1 ", L"46 0 x"}),
            m.GetMacroHolder()->GetItems());
}

TEST(QvMemoKeyboard, RecordingAMacroStoresTheEditingCommands) {
  auto f = NewMemoOnForm(L"row");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  m.SetRecordMacro(true);
  Clipboard().SetAsText(L"a\r\nb");
  TFakeKeyboard kb;
  HWND w = m.GetHandle();
  kb.Press(w, 'V', ssCtrl, 22);
  kb.Press(w, 'L', ssCtrl, 12);
  kb.Press(w, 'L', ssCtrl | ssShift, 12);
  m.InsertTagShortcut(L"<i></i>", 3, cmdInsertTag);
  m.InsertTagShortcut(L"\r\n", 2, cmdNewLine);
  EXPECT_EQ((std::vector<std::wstring>{L"45 0 ", L"9 0 ", L"10 0 ", L"11 3 <i></i>", L"4 0 "}),
            m.GetMacroHolder()->GetItems());
  m.SetRecordMacro(false);
  m.InsertTagShortcut(L"<i></i>", 3, cmdInsertTag);
  EXPECT_EQ(5u, m.GetMacroHolder()->GetItems().size());
}

TEST(QvMemoKeyboard, EnterOverASelectionFromAClosedFoldHeadOnlyDeletes) {
  // A break among hidden rows would land in folded text: the selection goes, nothing else.
  auto f = NewMemoOnForm(L"head {\r\n  body\r\n}");
  TQvMemo& m = *f.Memo;
  TQvMemoTestPeer::StylesLoaded(m) = true;  // folding by nodes needs a syntax
  m.SetAllowNodes(true);
  m.SetRegionNodes(true);
  m.SetSelection2(6, 0, 2, 1, false, false);
  ASSERT_EQ(L"\r\n  ", m.GetSelText());
  TAttribute* a = m.GetLineAttributes(0);
  a->SetNodeHead(true);
  a->SetNodeClosed(true);
  ASSERT_TRUE(m.IsClosedNode(0));
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"\r");
  EXPECT_EQ(L"head {body\r\n}", m.GetMemoText());
}

}  // namespace

namespace {

TEST(QvMemoKeyboard, BackspaceOverAnIndentThenSelectLeft) {
  auto f = NewMemoOnForm(L"");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  HWND w = m.GetHandle();
  kb.Type(w, L"  Ab (c\r");
  EXPECT_EQ(L"  Ab (c\r\n  ", m.GetMemoText());
  kb.Type(w, L"\b\b\b");
  EXPECT_EQ(L"  Ab (c", m.GetMemoText());
  EXPECT_EQ(7, m.GetCurX());
  kb.Press(w, VK_LEFT, ssShift);
  kb.Press(w, VK_LEFT, ssShift);
  EXPECT_EQ(L"(c", m.GetSelText());
}

}  // namespace

namespace {

TEST(QvMemoKeyboard, PageCtrlAndAltMovementsInALongDocument) {
  struct Case {
    const char* Name;
    TCaret From;
    int Top;
    WORD Vk;
    TShiftState Shift;
    TCaret To;
    int WantTop;  // -1: not checked
  } cases[] = {
      {"Ctrl+Down scrolls, the caret stays", {2, 5}, 0, VK_DOWN, ssCtrl, {2, 5}, 1},
      {"Ctrl+Up scrolls back", {2, 5}, 3, VK_UP, ssCtrl, {2, 5}, 2},
      {"Alt+Right: row end", {1, 5}, 0, VK_RIGHT, ssAlt, {5, 5}, -1},
      {"Alt+Left: column 0", {3, 5}, 0, VK_LEFT, ssAlt, {0, 5}, -1},
      {"Alt+Up: the top row shown", {1, 8}, 4, VK_UP, ssAlt, {1, 4}, -1},
      {"Page Down moves a page", {1, 0}, 0, VK_NEXT, 0, {1, 10}, -1},
      {"Page Up moves a page back", {1, 30}, 25, VK_PRIOR, 0, {1, 20}, -1},
      {"Ctrl+Page Up: the top row shown", {1, 30}, 25, VK_PRIOR, ssCtrl, {1, 25}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(memotest::Rows(100), 400, 160);
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetTopLine(c.Top);
    m.SetCursor(c.From.X, c.From.Y, true);
    m.SetTopLine(c.Top);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), c.Vk, c.Shift);
    EXPECT_EQ(c.To.X, m.GetCurX());
    EXPECT_EQ(c.To.Y, m.GetCurY());
    if (c.WantTop >= 0) {
      EXPECT_EQ(c.WantTop, m.GetTopLine());
    }
  }
}

}  // namespace

namespace {

TEST(QvMemoKeyboard, ControlCharactersAndLineKeys) {
  auto f = NewMemoOnForm(L"one two\r\nthree");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  TFakeKeyboard kb;
  HWND w = m.GetHandle();
  m.SetCursor(1, 1, true);
  kb.Press(w, 'L', ssCtrl, 12);  // duplicate the row; its character does nothing
  EXPECT_EQ(L"one two\r\nthree\r\nthree", m.GetMemoText());
  kb.Press(w, 'L', ssCtrl | ssShift, 12);  // delete the row
  EXPECT_EQ(L"one two\r\nthree", m.GetMemoText());
  kb.Press(w, 'A', ssCtrl, 1);
  EXPECT_EQ(L"one two\r\nthree", m.GetSelText());
  kb.Press(w, 'C', ssCtrl, 3);
  EXPECT_EQ(L"one two\r\nthree", Clipboard().GetAsText());
  m.SetCursor(7, 0, true);
  kb.Press(w, VK_LEFT, ssCtrl | ssShift);  // select "two"
  kb.Press(w, 'X', ssCtrl, 24);
  EXPECT_EQ(L"one \r\nthree", m.GetMemoText());
  kb.Press(w, 'V', ssCtrl, 22);
  kb.Press(w, 'V', ssCtrl, 22);
  EXPECT_EQ(L"one twotwo\r\nthree", m.GetMemoText());
}

TEST(QvMemoKeyboard, CtrlBackspaceAndCtrlDelete) {
  // Without a selection the keys are the word deletions (whose stops the movement decides);
  // with one and DelErase they delete the selection.
  for (WORD vk : {VK_BACK, VK_DELETE}) {
    for (bool selected : {false, true}) {
      SCOPED_TRACE(testing::Message() << vk << " selected " << selected);
      auto f = NewMemoOnForm(L"alpha beta gamma");
      auto g = NewMemoOnForm(L"alpha beta gamma");
      TQvMemo& m = *f.Memo;
      m.SetProcessShortcuts(true);
      m.SetDelErase(true);
      if (selected)
        m.SetSelection2(6, 0, 10, 0, false, false);
      else
        m.SetCursor(10, 0, true);
      TFakeKeyboard kb;
      kb.Press(m.GetHandle(), vk, ssCtrl, vk == VK_BACK ? 127 : 0);
      if (selected) {
        EXPECT_EQ(L"alpha  gamma", m.GetMemoText());
      } else {
        g.Memo->SetCursor(10, 0, true);
        if (vk == VK_BACK)
          g.Memo->DeleteWordLeft();
        else
          g.Memo->DeleteWordRight();
        EXPECT_EQ(g.Memo->GetMemoText(), m.GetMemoText());
        EXPECT_NE(L"alpha beta gamma", m.GetMemoText());
      }
    }
  }
}

}  // namespace

// Esc leaves multi-cursor mode first; otherwise it takes the find highlights away, with the
// find markers of the rows, and leaves the text and the caret as they were.
TEST(QvMemoKeyboard, EscClearsTheFindHighlights) {
  auto f = NewMemoOnForm(kDoc);
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  m.HighlightFinds().Add(L"gamma");
  m.GetLineAttributes(1)->FindId = 1;
  m.SetCursor(2, 1, true);
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_ESCAPE, 0);
  EXPECT_EQ(0, m.GetHighlightFindRows());
  EXPECT_EQ(0, m.GetLineAttributes(1)->FindId);
  EXPECT_EQ(2, m.GetCurX());
  EXPECT_EQ(1, m.GetCurY());
  EXPECT_EQ(3, m.GetLines()->GetCount());
  // Nothing to clear: Esc does nothing.
  kb.Press(m.GetHandle(), VK_ESCAPE, 0);
  EXPECT_EQ(0, m.GetHighlightFindRows());
}

// Column-selection text: reading a block, writing into it and deleting it, each write as a
// round trip (apply, check rows and caret, undo exactly, redo the same result, undo again).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoRandomText.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Clipbrd.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "platform/Dialogs.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

// Joins the rows with "|" and no escape, so the expected strings work as long as no row holds a
// "|" itself. A row that became empty still shows as two neighbouring separators.
std::wstring Rows(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    if (i) out += L'|';
    out += m.GetLines()->Get(i);
  }
  return out;
}

// One write into a block with what must stand after it and after its undo. The text is given with
// CR LF and the result with "|", because the first is loaded into an editor and the second is
// compared with Rows.
struct TColCase {
  const char* Name;
  std::wstring Text;   // rows joined with CR LF
  // An index is not a visual column: in "\tab" index 1 lies behind the tab, at column 4, and so
  // forms a zero-width block with index 4 of "xxxxyz". The anchor may also stand below and right
  // of the caret.
  int SX, SY, EX, EY;  // selection anchor and caret as character indexes
  std::function<void(TQvMemo&)> Op;
  std::wstring WantRows;
  int WantX, WantY;    // caret after the operation (and after redo)
  int UndoX, UndoY;    // caret after undo
};

// Expects an editor that is unmodified, since undoing the one operation must clear the modified
// flag again. The selection fields are written after column mode is on, so Op starts from exactly
// the positions in the case.
void RoundTrip(TQvMemo& m, const TColCase& c) {
  m.SetColumnMode(true);
  TQvMemoTestPeer::SetSelectionFields(m, c.SX, c.SY, c.EX, c.EY);
  const std::wstring before = Rows(m);
  // The count is compared with its value before the operation, so the check holds for an editor
  // that already has a history.
  const int undoCount = m.GetUndoList()->GetCount();

  c.Op(m);
  EXPECT_EQ(c.WantRows, Rows(m));
  EXPECT_EQ(c.WantX, m.GetCurX());
  EXPECT_EQ(c.WantY, m.GetCurY());
  EXPECT_EQ(undoCount + 1, m.GetUndoList()->GetCount()) << "one undo step per operation";
  EXPECT_TRUE(m.GetModified());

  // The caret after undo has its own fields because it differs by operation: the insertions here
  // return to the block's first row, the deletions to its last.
  m.Undo();
  EXPECT_EQ(before, Rows(m));
  EXPECT_EQ(c.UndoX, m.GetCurX());
  EXPECT_EQ(c.UndoY, m.GetCurY());
  EXPECT_FALSE(m.GetModified());

  // Op is not called again, so the same rows and caret have to come out of the undo record alone.
  m.Redo();
  EXPECT_EQ(c.WantRows, Rows(m));
  EXPECT_EQ(c.WantX, m.GetCurX());
  EXPECT_EQ(c.WantY, m.GetCurY());

  // A second undo shows that the redo left a record that still fits the text.
  m.Undo();
  EXPECT_EQ(before, Rows(m));
}

void RunCase(const TColCase& c) {
  SCOPED_TRACE(c.Name);
  auto m = NewMemo(c.Text);
  RoundTrip(*m, c);
}

// Typing: the text's one row goes into every row of the block.
void TypeAll(TQvMemo& m, const std::wstring& s) { m.SetColSelText(s, true, true, false, false, false); }
// Differs from TypeAll in the first flag, which is false, and the fourth, which is true. The
// text's rows go into the block's rows one by one and the caret stays on the first row: "12\r\n34"
// at column 1 gives "a12aa|b34bb" with the caret at (3, 0), where TypeAll ends on the last row.
void Paste(TQvMemo& m, const std::wstring& s) { m.SetColSelText(s, false, true, false, true, false); }

TEST(QvMemoColumn, Inserting) {
  // Blocks of no width. At column 4 the row "a" first gets three blanks and becomes "a   X", and
  // undo has to take those blanks out again while keeping the blank that "ab " had before. Three
  // rows pasted at (1, 1) of a two-row text use "cd" for the first and add " 2" and " 3", each
  // filled with one blank to reach column 1.
  const TColCase cases[] = {
      {"a character into a zero-width block", L"abcd\r\nefgh\r\nij", 2, 0, 2, 2,
       [](TQvMemo& m) { TypeAll(m, L"x"); }, L"abxcd|efxgh|ijx", 3, 2, 2, 0},
      {"short rows are filled up to the column", L"abcdef\r\na\r\nabc", 4, 0, 4, 2,
       [](TQvMemo& m) { TypeAll(m, L"X"); }, L"abcdXef|a   X|abc X", 5, 2, 4, 0},
      {"a row's own trailing blanks survive undo", L"abcdef\r\nab ", 5, 0, 5, 1,
       [](TQvMemo& m) { TypeAll(m, L"X"); }, L"abcdeXf|ab   X", 6, 1, 5, 0},
      {"a two-row text cuts a five-row block", L"aaa\r\nbbb\r\nccc\r\nddd\r\neee", 1, 0, 1, 4,
       [](TQvMemo& m) { Paste(m, L"12\r\n34"); }, L"a12aa|b34bb|ccc|ddd|eee", 3, 0, 1, 0},
      {"one row pasted with all columns fills the block", L"aaa\r\nbbb\r\nccc", 1, 0, 1, 2,
       [](TQvMemo& m) { TypeAll(m, L"12"); }, L"a12aa|b12bb|c12cc", 3, 2, 1, 0},
      {"rows are added at the document's end", L"ab\r\ncd", 1, 1, 1, 1,
       [](TQvMemo& m) { Paste(m, L"1\r\n2\r\n3"); }, L"ab|c1d| 2| 3", 2, 1, 1, 1},
      {"a piece put before a leading tab comes out again", L"x\r\n\tab\r\ny", 1, 0, 1, 2,
       [](TQvMemo& m) { TypeAll(m, L"Q"); }, L"xQ|Q\tab|yQ", 2, 2, 1, 0},
      {"after a tab the text goes in at the visual column", L"\tab\r\nxxxxyz", 1, 0, 4, 1,
       [](TQvMemo& m) { TypeAll(m, L"#"); }, L"\t#ab|xxxx#yz", 5, 1, 1, 0},
      {"one row at the caret", L"hello", 2, 0, 2, 0, [](TQvMemo& m) { Paste(m, L"XY"); }, L"heXYllo", 4, 0, 2, 0},
  };
  for (const TColCase& c : cases) RunCase(c);
}

TEST(QvMemoColumn, Replacing) {
  // The block is measured in visual columns. In "a\tb" the tab covers columns 1 to 3 and "b"
  // stands at 4, so a block from 1 to 5 takes both and leaves "aZ", while "abcdefg" loses "bcde".
  // In the grown block, " 0\n\r\n" makes three rows for a two-row selection, so the third row is
  // cut too: its tab covers columns 6 and 7, the block ends at 7, and the tab goes whole.
  const TColCase cases[] = {
      {"a block by two rows", L"abcdef\r\nghijkl", 1, 0, 3, 1, [](TQvMemo& m) { Paste(m, L"XY\r\nZW"); },
       L"aXYdef|gZWjkl", 3, 0, 1, 0},
      {"a block over a short row by one character in every row", L"abcdef\r\nghijkl\r\nmn", 1, 0, 3, 2,
       [](TQvMemo& m) { TypeAll(m, L"Q"); }, L"aQdef|gQjkl|mQ", 2, 2, 1, 0},
      {"a tab inside the block comes back as a tab", L"a\tb\r\nabcdefg", 1, 0, 5, 1,
       [](TQvMemo& m) { TypeAll(m, L"Z"); }, L"aZ|aZfg", 2, 1, 1, 0},
      {"a block grown onto a tab row replays its own columns", L" c  z y\r\n c   y b \r\ny xx  \t bbzxa\r\n        z",
       7, 1, 2, 0, [](TQvMemo& m) { m.SetColSelText(L" 0\n\r\n", false, true, false, false, false); },
       L" c 0| cb |y  bbzxa|        z", 4, 0, 2, 0},
      {"a block ending beyond a row", L"abcdef\r\nab", 1, 0, 4, 1, [](TQvMemo& m) { TypeAll(m, L"-"); },
       L"a-ef|a-", 2, 1, 1, 0},
  };
  for (const TColCase& c : cases) RunCase(c);
}

TEST(QvMemoColumn, Deleting) {
  // With the third flag set, a block of no width loses one character per row, and the fourth flag
  // takes it from the left of the column instead of the right. A row that ends at or before the
  // block is left alone: "ab" under columns 3 to 5, "g" under column 1.
  const TColCase cases[] = {
      {"a block whose lower row is short", L"abcdef\r\nab\r\nabcdef", 3, 0, 5, 2,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, false, false); }, L"abcf|ab|abcf", 3, 2, 5, 2},
      {"a block over a tab is put back at its character index", L"\tabc\r\nxxxxyz", 1, 0, 5, 1,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, false, false); }, L"\tbc|xxxxz", 4, 1, 5, 1},
      {"Delete in a zero-width block", L"abc\r\ndef\r\ng", 1, 0, 1, 2,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, true, false); }, L"ac|df|g", 1, 2, 1, 2},
      {"Backspace in a zero-width block", L"abc\r\ndef", 2, 0, 2, 1,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, true, true); }, L"ac|df", 1, 1, 2, 1},
  };
  for (const TColCase& c : cases) RunCase(c);
}

// Keys, clipboard messages and the insertion entry points take the block paths in column mode;
// each is run through the editor's window as the user reaches it.
TEST(QvMemoColumn, EntryPointsWriteIntoTheBlock) {
  // The returned function takes the key by value because it runs long after this call has ended.
  // Keys without a character, such as Delete, leave ch at 0.
  auto key = [](WORD vk, wchar_t ch = 0) {
    return [vk, ch](TQvMemo& m) {
      TFakeKeyboard kb;
      kb.Press(m.GetHandle(), vk, 0, ch);
    };
  };
  // The clipboard and the smart-paste switch are set when the operation runs, not when the table
  // is built, so each case pastes its own text.
  auto paste = [](const wchar_t* text, bool smart) {
    return [text, smart](TQvMemo& m) {
      Clipboard().SetAsText(text);
      m.SetSmartPaste(smart);
      SendMessageW(m.GetHandle(), WM_PASTE, 0, 0);
    };
  };
  // Tab is worked out from the caret's column. At column 1 the next stop is 4, so three blanks go
  // into each row; at column 5 behind "abc", two blanks fill the gap and three more reach column
  // 8. After undo of such a gap the caret stands at 3, the row's end, not at the place beyond it.
  const TColCase cases[] = {
      {"a typed key goes into every row", L"abcd\r\nefgh\r\nij", 2, 0, 2, 2, key('X', L'x'), L"abxcd|efxgh|ijx",
       3, 2, 2, 0},
      {"a key beyond a short row fills the gap", L"abc", 8, 0, 8, 0, key('X', L'x'), L"abc     x", 9, 0, 3, 0},
      {"Tab beyond a short row fills the gap", L"abc", 5, 0, 5, 0, key(VK_TAB, L'\t'), L"abc     ", 8, 0, 3, 0},
      {"Tab puts the blanks to the caret's next stop in every row", L"abc\r\ndef\r\nghi", 1, 0, 1, 2,
       key(VK_TAB, L'\t'), L"a   bc|d   ef|g   hi", 4, 2, 1, 0},
      {"Backspace in a block of no width", L"abc\r\ndef", 2, 0, 2, 1, key(VK_BACK, L'\b'), L"ac|df", 1, 1, 2, 1},
      {"Delete removes the block's width", L"abcdef\r\nghijkl", 1, 0, 3, 1, key(VK_DELETE), L"adef|gjkl", 1, 1,
       3, 1},
      {"Delete in a block of no width", L"abc\r\ndef", 1, 0, 1, 1, key(VK_DELETE), L"ac|df", 1, 1, 1, 1},
      {"smart paste of one row fills the block", L"aaa\r\nbbb\r\nccc", 1, 0, 1, 2, paste(L"12", true),
       L"a12aa|b12bb|c12cc", 3, 2, 1, 0},
      {"paste of one row goes into the first row", L"aaa\r\nbbb\r\nccc", 1, 0, 1, 2, paste(L"12", false),
       L"a12aa|bbb|ccc", 3, 0, 1, 0},
      {"paste of two rows cuts the block to two rows", L"aaa\r\nbbb\r\nccc", 1, 0, 1, 2,
       paste(L"12\r\n34", false), L"a12aa|b34bb|ccc", 3, 0, 1, 0},
  };
  for (const TColCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Keys and messages need a window handle, so these cases use an editor on a form. The form
    // object has to stay in scope until the round trip is over.
    auto f = NewMemoOnForm(c.Text);
    RoundTrip(*f.Memo, c);
  }
}

TEST(QvMemoColumn, ATagShortcutGoesIntoEveryRowWithTheCaretInsideIt) {
  auto m = NewMemo(L"ab\r\ncd");
  m->SetColumnMode(true);
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 1, 1);
  m->InsertTagShortcut(L"<b></b>", 3, cmdInsertTag);
  EXPECT_EQ(L"a<b></b>b|c<b></b>d", Rows(*m));
  // The caret is the block's column plus the offset passed in: 1 + 3 = 4, between "<b>" and
  // "</b>".
  EXPECT_EQ(4, m->GetCurX());
  EXPECT_EQ(0, m->GetCurY());
  // A zero-width column at the offset, so that typing goes on in both rows.
  m->InsertChar(L'x');
  EXPECT_EQ(L"a<b>x</b>b|c<b>x</b>d", Rows(*m));
  // Two steps are on the list, the typed character on top of the tags, so two undos lead back to
  // the start.
  m->Undo();
  m->Undo();
  EXPECT_EQ(L"ab|cd", Rows(*m));
}

TEST(QvMemoColumn, CutCopiesTheBlockAsARectangleAndDeletesOnlyTheBlock) {
  auto f = NewMemoOnForm(L"abcdef\r\ngh\r\nijklm");
  TQvMemo& m = *f.Memo;
  m.SetColumnMode(true);
  TQvMemoTestPeer::SetSelectionFields(m, 1, 0, 3, 2);
  SendMessageW(m.GetHandle(), WM_CUT, 0, 0);
  // The copy is a full rectangle two columns wide, so "h" is filled to "h ". The document itself
  // loses just the "h".
  EXPECT_EQ(L"bc\r\nh \r\njk", Clipboard().GetAsText());
  EXPECT_EQ(L"adef|g|ilm", Rows(m));
  // Pasted back at the same place, the block fills the short row again.
  SendMessageW(m.GetHandle(), WM_PASTE, 0, 0);
  EXPECT_EQ(L"abcdef|gh |ijklm", Rows(m));
  // The first undo takes out the pasted block with the blank it left behind "gh", the second gives
  // back what was cut.
  m.Undo();
  m.Undo();
  EXPECT_EQ(L"abcdef|gh|ijklm", Rows(m));
}

TEST(QvMemoColumn, SwitchingTheModeReportsOnlyChanges) {
  auto m = NewMemo(L"abc");
  std::vector<bool> reported;
  m->SetOnColumnModeChange([&](TObject* Sender, bool Value) {
    EXPECT_EQ(nullptr, Sender);
    reported.push_back(Value);
  });
  m->SetColumnMode(true);
  m->SetColumnMode(true);
  m->SetColumnMode(false);
  // The extra parentheses are needed: the preprocessor would otherwise split the macro's arguments
  // at the comma inside the braces.
  EXPECT_EQ((std::vector<bool>{true, false}), reported);
  EXPECT_EQ(8, m->GetCellSize().W) << "a fixed-pitch face keeps its cell";
}

TEST(QvMemoColumn, ReadingTheBlock) {
  auto m = NewMemo(L"abcdef\r\nab\r\na\tbcdef");
  m->SetColumnMode(true);
  // Index 2 of the last row lies behind its tab, which is visual column 4, so the block is three
  // columns wide although the indexes are just one apart.
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 2, 2);
  // Visual columns 1..4: the short row is filled, the tab row is read by its characters.
  EXPECT_EQ(L"bcd\r\nb  \r\n\t", m->GetColumnSelText());
  // This form ends each row with a lone CR, the last one included. The short row is not filled,
  // and the tab comes out as the three blanks it covers.
  EXPECT_EQ(L"bcd\rb\r   \r", m->GetColLineText(2, 0, 2, 3));
}

TEST(QvMemoColumn, ReadOnlyRefusesEveryWrite) {
  auto m = NewMemo(L"abc\r\ndef");
  m->SetColumnMode(true);
  m->SetReadOnly(true);
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 2, 1);
  // The methods are called directly, so the refusal has to come from them and not from the key
  // handling. Both the block and the single-character form of deletion are tried.
  m->SetColSelText(L"X", true, true, false, false, false);
  m->DeleteColSelection(true, true, false, false);
  m->DeleteColSelection(true, true, true, true);
  EXPECT_EQ(L"abc|def", Rows(*m));
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

TEST(QvMemoColumn, UndoFailsCleanlyWhenTheTextMoved) {
  // A history that no longer fits the document must not cut into other text.
  auto m = NewMemo(L"abc\r\ndef");
  m->SetColumnMode(true);
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 1, 1);
  TypeAll(*m, L"X");
  // Changes the row behind the undo record's back: "dXef" becomes "zzzz", so one of the two
  // inserted pieces is no longer where the record expects it.
  m->GetLines()->Put(1, L"zzzz");
  int shown = 0;
  // Answers the message in place of a dialog and counts it. The lambda refers to a local variable,
  // so the former answerer must be put back before the test ends.
  const TPromptAnswerer before = SetPromptAnswerer([&](const TPromptRequest&) {
    ++shown;
    return mrOk;
  });
  m->Undo();
  SetPromptAnswerer(before);
  EXPECT_EQ(1, shown);
  EXPECT_EQ(L"aXbc|zzzz", Rows(*m)) << "no row is cut when one piece is missing";
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

TEST(QvMemoColumn, CopiedOperationsKeepTheirOwnFields) {
  TColReplaceUndo r;
  r.SetCString(L"new");
  r.SetColAllColumns(true);
  // The literal is split because a hex escape takes as many hex digits as follow it: written in
  // one piece, "a" and "b" would become part of the character's code.
  r.SetDeletedBlock(L"1\x3" L"ab\n\n");
  r.SetFilled({0, 2});
  r.SetAddedTrailingSpaces(true);
  auto copy = r.Clone(nullptr);
  // Clone hands back a pointer to the base, and the cast shows that the copy has kept its real
  // type. The copy still owns the object, so c is valid as long as copy is.
  auto* c = dynamic_cast<TColReplaceUndo*>(copy.get());
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(L"new", c->GetCString());
  EXPECT_TRUE(c->GetColAllColumns());
  EXPECT_EQ(r.GetDeletedBlock(), c->GetDeletedBlock());
  EXPECT_EQ(r.GetFilled(), c->GetFilled());
  EXPECT_TRUE(c->GetAddedTrailingSpaces());
}

}  // namespace

namespace {

// "" when no half of a surrogate pair stands alone in the rows, else where one does.
std::string LoneHalf(TQvCustomMemo& m) {
  // Stops at the first lone half and returns its index and row.
  for (int y = 0; y < m.GetLines()->GetCount(); ++y) {
    const std::wstring row = m.GetLines()->Get(y);
    for (size_t i = 0; i < row.size(); ++i) {
      const bool high = IS_HIGH_SURROGATE(row[i]), low = IS_LOW_SURROGATE(row[i]);
      // A high half needs a low one right after it and a low half a high one right before it. A
      // high half at a row's end counts as lone, since a pair cannot go on in the next row.
      const bool paired = high ? i + 1 < row.size() && IS_LOW_SURROGATE(row[i + 1])
                               : !low || (i > 0 && IS_HIGH_SURROGATE(row[i - 1]));
      if (!paired) return "lone half at (" + std::to_string(i) + ", " + std::to_string(y) + ")";
    }
  }
  return "";
}

}  // namespace

// A pair of surrogates takes two columns. A block made by Alt+Shift+Down onto a row that begins
// with a pair takes the pair whole or leaves it whole where an edge of the block falls between
// its halves (from column 1), and Backspace or Delete in a block of no width beside the pair
// (columns 2 and 0) take the whole pair: writing into the block, deleting it or cutting it never
// leaves half a character.
TEST(QvMemoColumn, ABlockNeverSplitsAPair) {
  TFakeKeyboard kb;
  // The keyboard is shared with the Alt+Shift+Down below and held by reference. The key and
  // character are copied, because they are gone once this outer call returns.
  const auto key = [&](WORD vk, wchar_t ch = 0) {
    return [&, vk, ch](TQvMemo& m) { kb.Press(m.GetHandle(), vk, 0, ch); };
  };
  const auto paste = [](const wchar_t* text, bool smart) {
    return [text, smart](TQvMemo& m) {
      Clipboard().SetAsText(text);
      m.SetSmartPaste(smart);
      SendMessageW(m.GetHandle(), WM_PASTE, 0, 0);
    };
  };
  struct TCase {
    const char* Name;
    int Column;  // of the caret on the first row before Alt+Shift+Down
    std::function<void(TQvMemo&)> Op;
    std::wstring Want;
  };
  const std::wstring pair = L"\U0001F600";
  // From column 1, going down would put the caret between the halves, so the block ends up over
  // column 0 to 1: the first row loses "a" and the pair stays. In a block of no width at column 2,
  // Backspace takes "b" from "abc" but both halves from the row below.
  const TCase cases[] = {
      {"typed key", 1, key('X', L'x'), L"xbc|x" + pair + L"de"},
      {"Delete", 1, key(VK_DELETE), L"bc|" + pair + L"de"},
      {"smart paste of one row", 1, paste(L"12", true), L"12bc|12" + pair + L"de"},
      {"paste of two rows", 1, paste(L"12\r\n34", false), L"12bc|34" + pair + L"de"},
      {"cut", 1,
       [](TQvMemo& m) {
         SendMessageW(m.GetHandle(), WM_CUT, 0, 0);
         EXPECT_EQ(L"a\r\n", Clipboard().GetAsText()) << "the pair stays out of the block";
       },
       L"bc|" + pair + L"de"},
      {"Backspace after the pair", 2, key(VK_BACK, L'\b'), L"ac|de"},
      {"Delete before the pair", 0, key(VK_DELETE), L"bc|de"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"abc\r\n" + pair + L"de");
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetCursor(c.Column, 0, true);
    kb.Press(m.GetHandle(), VK_DOWN, ssAlt | ssShift);
    // Column mode has to come from the key itself. Without it the operation would act on an
    // ordinary selection, so the case stops here.
    ASSERT_TRUE(m.GetColumnMode());
    c.Op(m);
    EXPECT_EQ(memotest::Narrow(c.Want), memotest::Narrow(Rows(m)));
    EXPECT_EQ("", LoneHalf(m));
    m.Undo();
    EXPECT_EQ(memotest::Narrow(L"abc|" + pair + L"de"), memotest::Narrow(Rows(m)));
    m.Redo();
    EXPECT_EQ(memotest::Narrow(c.Want), memotest::Narrow(Rows(m)));
  }
}

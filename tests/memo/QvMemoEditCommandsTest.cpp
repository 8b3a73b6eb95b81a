// The component's commands that change text by deleting a range, changing case, moving, joining,
// splitting and indenting lines and removing marked rows: each records exactly one undo step whose
// undo, redo and undo again give back the exact text, caret and selection; the states that must
// refuse a command (read-only, comparison mode, hex view) leave everything as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"

using memotest::NewMemoOnForm;
using memotest::Show;
using memotest::Snap;
using memotest::TEditSnapshot;

namespace {

// The recorded items are joined with nothing between them, so the blanks in an expected string
// such as "70 0 " come from the items themselves. Each character is narrowed to char, which is
// enough for the digits and blanks compared here.
std::string Macro(TQvMemo& m) {
  std::string out;
  for (const std::wstring& s : m.GetMacroHolder()->GetItems())
    for (wchar_t c : s) out += static_cast<char>(c);
  return out;
}

// One command run on one text. A null Rows skips the exact comparison, and a negative CurX skips
// both caret checks, CurY included. Each letter in Refusals becomes a separate run, so a state
// whose letter is missing is simply not tested for that command.
struct TEditCase {
  const char* Name;
  const wchar_t* Text;
  int X, Y, AX, AY;  // caret, and the anchor when AX >= 0
  std::function<void(TQvMemo&)> Run;
  const wchar_t* Rows;  // the rows afterwards, joined with "|"
  int CurX, CurY;
  const char* Refusals;  // R read-only, D comparison mode, H hex view
};

// The selection fields are written last, straight through the peer, because the two calls before
// would move the caret or drop the selection. The anchor goes in as the start and the caret as the
// end; a negative ax leaves no selection.
void Place(TQvMemo& m, int x, int y, int ax, int ay) {
  m.SetCursor(x, y, true);
  m.ClearSelection(false);
  if (ax >= 0) TQvMemoTestPeer::SetSelectionFields(m, ax, ay, x, y);
}

// Shared by the round-trip and the refusal test, so a new entry is run by both. Example: "alpha
// beta" with the anchor at 2 and the caret at 9 loses columns 2 to 8, leaving "al" and "a", hence
// "ala" with the caret at 2.
const std::vector<TEditCase>& EditCases() {
  static const std::vector<TEditCase> cases = {
      {"delete to the row's start", L"hello world", 6, 0, -1, 0, [](TQvMemo& m) { m.acnDeleteToBeginOfLine(); },
       L"world", 0, 0, "RH"},
      {"delete to the row's end", L"hello world\r\nx", 5, 0, -1, 0, [](TQvMemo& m) { m.acnDeleteToEndOfLine(); },
       L"hello|x", 5, 0, "RH"},
      {"delete the sentence", L"One. Two three. Four", 7, 0, -1, 0, [](TQvMemo& m) { m.acnDeleteSentence(); },
       L"One.  Four", 5, 0, "RH"},
      {"delete to the sentence's end", L"One. Two three. Four", 9, 0, -1, 0,
       [](TQvMemo& m) { m.acnDeleteToSentenceEnd(); }, L"One. Two  Four", 9, 0, "RH"},
      {"delete to the sentence's start", L"One. Two three. Four", 9, 0, -1, 0,
       [](TQvMemo& m) { m.acnDeleteToSentenceHome(); }, L"One. three. Four", 5, 0, "RH"},
      {"delete the next word", L"alpha beta gamma", 6, 0, -1, 0, [](TQvMemo& m) { m.acnDeleteWord(false, false); },
       L"alpha  gamma", 6, 0, "RH"},
      {"delete the previous word", L"alpha beta gamma", 10, 0, -1, 0,
       [](TQvMemo& m) { m.acnDeletePreviousWord(false, true); }, L"alpha  gamma", 6, 0, "RH"},
      {"delete the previous word's selection instead", L"alpha beta", 9, 0, 2, 0,
       [](TQvMemo& m) { m.acnDeletePreviousWord(false, true); }, L"ala", 2, 0, "RH"},
      {"upper case", L"abc Def", 7, 0, 1, 0, [](TQvMemo& m) { m.acnUpperCase(); }, L"aBC DEF", 7, 0, "RDH"},
      {"lower case", L"ABC DEF", 7, 0, 0, 0, [](TQvMemo& m) { m.acnLowerCase(); }, L"abc def", 7, 0, "RDH"},
      {"invert case", L"aBc", 3, 0, 0, 0, [](TQvMemo& m) { m.acnInvertCase(); }, L"AbC", 3, 0, "RDH"},
      {"capitalize", L"hello big world", 15, 0, 0, 0, [](TQvMemo& m) { m.acnCapitalize(); }, L"Hello Big World", 15,
       0, "RDH"},
      {"move lines up", L"a\r\nb\r\nc", 0, 2, -1, 0, [](TQvMemo& m) { m.acnMoveLinesUp(); }, L"a|c|b", 0, 1, "RDH"},
      {"move lines down", L"a\r\nb\r\nc", 0, 0, -1, 0, [](TQvMemo& m) { m.acnMoveLinesDown(); }, L"b|a|c", 0, 1,
       "RDH"},
      {"join lines", L"a\r\n  b\r\nc", 0, 0, -1, 0, [](TQvMemo& m) { m.acnJoinLines(false); }, L"a b|c", -1, 0,
       "RDH"},
      {"indent", L"a\r\nb", 1, 1, 0, 0, [](TQvMemo& m) { m.acnIndent(); }, nullptr, -1, -1, "RDH"},
      {"unindent", L"\ta\r\n\tb", 2, 1, 0, 0, [](TQvMemo& m) { m.acnUnIndent(); }, L"a|b", -1, -1, "RDH"},
      {"cut marked rows", L"a\r\nb\r\nc", 0, 0, -1, 0, [](TQvMemo& m) { m.acnCutBookmarkedLines(); }, L"a|c", -1, -1,
       "RDH"},
      {"delete marked rows", L"a\r\nb\r\nc", 0, 0, -1, 0, [](TQvMemo& m) { m.acnDelBookmarkedLines(); }, L"a|c", -1,
       -1, "RDH"},
      {"remove trailing blank rows", L"a\r\n\r\n", 0, 0, -1, 0, [](TQvMemo& m) { m.acnRemoveTrailingBlankLines(); },
       L"a", -1, -1, "RDH"},
  };
  return cases;
}

// Must leave the undo list empty, since the callers expect exactly one step after the command, or
// none after a refusal. Row 1 is marked only in texts of more than two rows: with a, b, c it is b
// that the commands for marked rows take out, giving "a|c".
void Prepared(memotest::TMemoOnForm& f, const TEditCase& c) {
  TQvMemo& m = *f.Memo;
  m.SetTabSize(4);
  m.GetLineAttributes(1)->SetLinemark(m.GetLines()->GetCount() > 2);
  Place(m, c.X, c.Y, c.AX, c.AY);
}

TEST(EditCommands, OneUndoStepThatRoundTrips) {
  for (const TEditCase& c : EditCases()) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    Prepared(f, c);
    const TEditSnapshot before = Snap(m);
    c.Run(m);
    const TEditSnapshot after = Snap(m);
    if (c.Rows) EXPECT_EQ(std::wstring(c.Rows), after.Rows);
    // The only check on the new text for an entry without Rows, such as indent; it also keeps a
    // command that does nothing from passing.
    EXPECT_NE(before.Rows, after.Rows);
    if (c.CurX >= 0) EXPECT_EQ(c.CurX, after.CurX);
    if (c.CurX >= 0) EXPECT_EQ(c.CurY, after.CurY);
    // The steps below need an entry to undo. A failed ASSERT leaves the whole test, so the entries
    // after this one are not run.
    ASSERT_EQ(1, m.GetUndoList()->GetCount());
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows);
    m.Redo();
    EXPECT_EQ(after.Rows, Snap(m).Rows);
    // A second undo shows that the redo put back a step that can be undone again, not just the
    // right text.
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows);
  }
}

TEST(EditCommands, RefusalsChangeAndRecordNothing) {
  for (const TEditCase& c : EditCases()) {
    for (char letter : std::string(c.Refusals)) {
      SCOPED_TRACE(std::string(c.Name) + " refused by " + letter);
      // A new editor for each letter, so that one refusing state cannot hide that another fails to
      // refuse.
      auto f = NewMemoOnForm(c.Text);
      TQvMemo& m = *f.Memo;
      Prepared(f, c);
      const TEditSnapshot before = Snap(m);
      if (letter == 'R') m.SetReadOnly(true);
      if (letter == 'D') m.SetTextDiffMode(true);
      if (letter == 'H') TQvMemoTestPeer::HexView(m) = true;
      // Switched on only after the caret and selection are in place, so anything recorded can come
      // only from the refused command.
      m.SetRecordMacro(true);
      c.Run(m);
      // Hex view ends before the rows are read, so the snapshot is taken in the same view as the
      // one before the command. For the other letters this changes nothing.
      TQvMemoTestPeer::HexView(m) = false;
      EXPECT_EQ(before.Rows, Snap(m).Rows);
      EXPECT_EQ(0, m.GetUndoList()->GetCount());
      EXPECT_EQ("", Macro(m));
    }
  }
}

TEST(EditCommands, DeletingAWordFromBeyondTheRowEndIsOneStep) {
  // The caret stands past the end of a short row: the row is filled with blanks up to it, and
  // the deletion (here the row's break, the next stop of a word step from there) joins the
  // following text there. Undo must take the blanks too.
  auto f = NewMemoOnForm(L"ab\r\nword rest");
  TQvMemo& m = *f.Memo;
  m.SetCursor(5, 0, true);
  m.ClearSelection(false);
  ASSERT_EQ(5, m.GetCurX()) << "without the free caret the caret may stand past a row's end";
  m.acnDeleteWord(false, false);
  // "ab" ends at column 2, so three blanks fill columns 2 to 4, and "word rest" then starts at
  // column 5, where the caret has stayed.
  EXPECT_EQ(L"ab   word rest", memotest::JoinedRows(m));
  EXPECT_EQ(5, m.GetCurX());
  ASSERT_EQ(1, m.GetUndoList()->GetCount());
  m.Undo();
  EXPECT_EQ(L"ab|word rest", memotest::JoinedRows(m));
  m.Redo();
  EXPECT_EQ(L"ab   word rest", memotest::JoinedRows(m));
  m.Undo();
  EXPECT_EQ(L"ab|word rest", memotest::JoinedRows(m));
}

// The expected macro is the same with one cursor and with two: a command that recorded once per
// cursor would give its item twice. The text is in mixed case so that each of the four commands
// has something to change in both ranges.
TEST(EditCommands, CaseCommandsRecordOneMacroStepAlsoAtEveryCursor) {
  struct {
    const char* Name;
    std::function<void(TQvMemo&)> Run;
    const char* Macro;
  } cases[] = {{"upper", [](TQvMemo& m) { m.acnUpperCase(); }, "70 0 "},
               {"lower", [](TQvMemo& m) { m.acnLowerCase(); }, "69 0 "},
               {"invert", [](TQvMemo& m) { m.acnInvertCase(); }, "71 0 "},
               {"capitalize", [](TQvMemo& m) { m.acnCapitalize(); }, "68 0 "}};
  for (const auto& c : cases) {
    for (bool multi : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (multi ? " at two cursors" : ""));
      auto f = NewMemoOnForm(L"aBc dEf\r\ngHi");
      TQvMemo& m = *f.Memo;
      m.SetSelection2(0, 0, 3, 0, false, false);
      if (multi) {
        // The first entry repeats the range selected above; the second covers "gH" in row 1, which
        // only a run at both cursors can change.
        m.AddMultiCursorPos(0, 0, 3, 0, 3, 0);
        m.AddMultiCursorPos(0, 1, 2, 1, 2, 1);
        m.SetMultiEditMode(true);
      }
      m.SetRecordMacro(true);
      c.Run(m);
      EXPECT_EQ(c.Macro, Macro(m));
      EXPECT_NE(L"aBc dEf|gHi", memotest::JoinedRows(m));
      if (multi) EXPECT_NE(L"gHi", m.GetLines()->Get(1)) << "the second cursor's text changed too";
    }
  }
}

// ---- Marked rows and the change history ------------------------------------------------------------

TEST(MarkedRows, NextAndPreviousWrapOnce) {
  // The rows are 0 to 7. With marks at 2 and 5, going down from 7 wraps to 2 and going up from 2
  // wraps to 5. A single mark at the caret's own row is found again after one full round, and
  // without marks the search must end with the caret still at row 3.
  struct {
    std::vector<int> Marks;
    int From;
    bool Down;
    int Want;
  } cases[] = {
      {{2, 5}, 0, true, 2},  {{2, 5}, 2, true, 5},    {{2, 5}, 5, true, 2},  {{2, 5}, 7, true, 2},
      {{2, 5}, 3, false, 2}, {{2, 5}, 2, false, 5},   {{2, 5}, 0, false, 5}, {{4}, 4, true, 4},
      {{4}, 4, false, 4},    {{}, 3, true, 3},        {{}, 3, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.From << (c.Down ? " down" : " up"));
    auto f = NewMemoOnForm(memotest::Rows(8));
    TQvMemo& m = *f.Memo;
    for (int r : c.Marks) {
      // Row 5 gets a numbered bookmark and the other rows a plain line mark, so the walk has to
      // stop at both kinds.
      if (r == 5)
        m.SetBookmark(r, 3);
      else
        m.GetLineAttributes(r)->SetLinemark(true);
    }
    // Starting in column 2 makes the later check for column 0 meaningful, also where the only mark
    // is the caret's own row and the row number stays the same.
    m.SetCursor(2, c.From, true);
    m.SetRecordMacro(true);
    if (c.Down)
      m.NextBookmark();
    else
      m.PreviousBookmark();
    EXPECT_EQ(c.Want, m.GetCurY());
    if (!c.Marks.empty()) EXPECT_EQ(0, m.GetCurX());
    // The step is recorded whether or not a mark was found.
    EXPECT_EQ(c.Down ? "60 0 " : "61 0 ", Macro(m));
  }
}

TEST(MarkedRows, LinemarkTogglesAndReplacesANumberedBookmark) {
  auto f = NewMemoOnForm(memotest::Rows(4));
  TQvMemo& m = *f.Memo;
  m.SetCursor(1, 1, true);
  m.SetLinemark();
  EXPECT_TRUE(m.GetLines()->GetLineAttribute(1)->GetLinemark());
  m.SetLinemark();
  EXPECT_FALSE(m.GetLines()->GetLineAttribute(1)->GetLinemark());
  // A row holds one kind of mark at a time: marking row 2 must take number 3 away both from the
  // row, where -1 means none, and from the editor's list of set numbers.
  m.SetBookmark(2, 3);
  m.SetCursor(0, 2, true);
  m.SetLinemark();
  EXPECT_TRUE(m.GetLines()->GetLineAttribute(2)->GetLinemark());
  EXPECT_EQ(-1, m.GetLines()->GetLineAttribute(2)->Bookmark);
  EXPECT_FALSE(m.GetBookmarkListValue(3));

  // Row 2 still has its line mark, so clearing meets both a plain mark and a numbered one. Rows
  // and number list are checked apart because each keeps its own record.
  m.SetBookmark(0, 7);
  m.acnClearBookmarks();
  for (int r = 0; r < 4; ++r) {
    EXPECT_FALSE(m.GetLines()->GetLineAttribute(r)->GetLinemark());
    EXPECT_EQ(-1, m.GetLines()->GetLineAttribute(r)->Bookmark);
  }
  for (int i = 0; i <= 9; ++i) EXPECT_FALSE(m.GetBookmarkListValue(i));
}

TEST(MarkedRows, GotoBookmarkOpensTheFoldAndRecords) {
  auto f = NewMemoOnForm(memotest::Rows(8));
  TQvMemo& m = *f.Memo;
  // Rows 1 and 4 become head and end of one fold by sharing the id 9, which puts the bookmarked
  // row 3 inside it.
  m.GetLineAttributes(1)->SetNodeHead(true);
  m.GetLineAttributes(1)->NodeTopIdNr = 9;
  m.GetLineAttributes(4)->SetNodeEnd(true);
  m.GetLineAttributes(4)->NodeTopIdNr = 9;
  m.SetAllowNodes(true);
  m.SetBookmark(3, 2);
  m.OpenNode(1, false, true, false);
  // Makes sure that the call above really closed the fold; otherwise the later check that row 3 is
  // visible would prove nothing.
  ASSERT_TRUE(m.IsLineHidden(3));
  m.SetRecordMacro(true);
  // Recording is already on here, yet the expected macro holds only the two bookmark jumps:
  // placing the caret this way adds no item.
  m.SetCursor(2, 6, true);
  m.GotoBookmark(2);
  EXPECT_EQ(3, m.GetCurY());
  EXPECT_EQ(0, m.GetCurX());
  EXPECT_FALSE(m.IsLineHidden(3));
  // A number that is not set moves nothing, and still records its step.
  m.GotoBookmark(5);
  EXPECT_EQ(3, m.GetCurY());
  EXPECT_EQ("62 2 62 5 ", Macro(m));
  // An unset number such as 5 is accepted quietly, but 10 is outside the numbers 0 to 9 and
  // throws.
  EXPECT_THROW(m.GotoBookmark(10), Exception);
}

TEST(MarkedRows, ClearingTheHistory) {
  auto f = NewMemoOnForm(L"ab\r\ncd");
  TQvMemo& m = *f.Memo;
  m.SetCursor(2, 0, true);
  m.InsertChar(L'x');
  ASSERT_TRUE(m.GetLines()->GetLineAttribute(0)->GetChanged());
  m.ClearUndoRedoAndLineHistory();
  EXPECT_EQ(0, m.GetUndoList()->GetCount());
  EXPECT_FALSE(m.GetLines()->GetLineAttribute(0)->GetChanged());
  EXPECT_EQ(0, m.GetLines()->GetLineAttribute(0)->ChangeHistory);
  // Dropping the history does not make the text count as unmodified: the typed x is still there.
  EXPECT_TRUE(m.GetModified());
}

TEST(MarkedRows, RevertToStopsWhereNoStepMoves) {
  auto f = NewMemoOnForm(L"");
  TQvMemo& m = *f.Memo;
  for (wchar_t c : std::wstring(L"abc")) {
    m.InsertChar(c);
    m.SetCursor(m.GetCurX(), 0, true);  // a new step per character
  }
  // Taken from the list rather than assumed, so the cases below follow from whatever number of
  // steps the typing produced.
  const int steps = m.GetUndoList()->GetCount();
  ASSERT_GE(steps, 1);
  // The position counts steps undone, so 0 is the newest text. Targets out of range stop at the
  // nearest end: with 3 steps, 8 ends at 3 and -3 at 0. The cases share one editor and run in
  // order, so going from the oldest state to 1 also covers redoing.
  struct {
    int Pos;
    int Want;
  } cases[] = {{0, 0}, {steps, steps}, {steps + 5, steps}, {1, 1}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pos);
    m.RevertTo(c.Pos);  // must return also when the position cannot be reached
    EXPECT_EQ(c.Want, m.GetUndoList()->GetPos());
  }
  // Position 0 brings back the full text, and the editor must not be left with its updates held
  // back.
  m.RevertTo(0);
  EXPECT_EQ(L"abc", memotest::JoinedRows(m));
  EXPECT_FALSE(m.GetNoUpdate());
}

}  // namespace

namespace {

// ---- Column blocks ---------------------------------------------------------------------------------

TEST(ColumnCommands, FillClearAndPrefixTheBlock) {
  // The end column is exclusive: filling columns 1 to 3 of "abcde" with "xy" replaces "bc" and
  // gives "axyde", while equal columns replace nothing and only insert. Clearing writes blanks, so
  // the row keeps its length. In the last case the selection runs upwards from (3,2) to (2,0), and
  // the prefix goes in at column 2, that of the upper end, in all three rows.
  struct {
    const char* Name;
    bool ColumnMode;
    int SX, SY, EX, EY;
    std::function<void(TQvMemo&)> Run;
    const wchar_t* Rows;  // nullptr: nothing changes
  } cases[] = {
      {"fill", true, 1, 0, 3, 2, [](TQvMemo& m) { m.acnColumnFill(L"xy"); }, L"axyde|fxyij|kxyno"},
      {"fill a zero-width block inserts", true, 1, 0, 1, 1, [](TQvMemo& m) { m.acnColumnFill(L"-"); },
       L"a-bcde|f-ghij|klmno"},
      {"clear", true, 1, 0, 3, 1, [](TQvMemo& m) { m.acnColumnClear(); }, L"a  de|f  ij|klmno"},
      {"clear outside column mode", false, 1, 0, 3, 1, [](TQvMemo& m) { m.acnColumnClear(); }, nullptr},
      {"fill outside column mode", false, 1, 0, 3, 1, [](TQvMemo& m) { m.acnColumnFill(L"x"); }, nullptr},
      {"prefix any selection from its start column", false, 3, 2, 2, 0,
       [](TQvMemo& m) { m.acnColumnInsertBefore(L"#"); }, L"ab#cde|fg#hij|kl#mno"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"abcde\r\nfghij\r\nklmno");
    TQvMemo& m = *f.Memo;
    m.SetColumnMode(c.ColumnMode);
    m.SetSelection2(c.SX, c.SY, c.EX, c.EY, false, false);
    const std::wstring before = memotest::JoinedRows(m);
    c.Run(m);
    EXPECT_EQ(std::wstring(c.Rows ? c.Rows : before.c_str()), memotest::JoinedRows(m));
    // A command that does not apply must leave no empty undo step behind either.
    if (!c.Rows) {
      EXPECT_EQ(0, m.GetUndoList()->GetCount());
      continue;
    }
    ASSERT_EQ(1, m.GetUndoList()->GetCount());
    m.Undo();
    EXPECT_EQ(before, memotest::JoinedRows(m));
    m.Redo();
    EXPECT_EQ(std::wstring(c.Rows), memotest::JoinedRows(m));
    m.Undo();
    EXPECT_EQ(before, memotest::JoinedRows(m));
  }
}

TEST(ColumnCommands, ColumnCommandsRefuse) {
  for (char letter : std::string("RDH")) {
    SCOPED_TRACE(letter);
    auto f = NewMemoOnForm(L"abcde\r\nfghij");
    TQvMemo& m = *f.Memo;
    m.SetColumnMode(true);
    // A valid block in column mode, on which the commands would otherwise work, so that only the
    // state set below can be the reason for refusing.
    m.SetSelection2(1, 0, 3, 1, false, false);
    if (letter == 'R') m.SetReadOnly(true);
    if (letter == 'D') m.SetTextDiffMode(true);
    if (letter == 'H') TQvMemoTestPeer::HexView(m) = true;
    m.acnColumnFill(L"z");
    m.acnColumnClear();
    m.acnColumnInsertBefore(L"z");
    TQvMemoTestPeer::HexView(m) = false;
    EXPECT_EQ(L"abcde|fghij", memotest::JoinedRows(m));
    EXPECT_EQ(0, m.GetUndoList()->GetCount());
  }
}

TEST(ColumnCommands, Statistics) {
  const wchar_t dec = GetDecimalSeparator();
  const std::wstring d(1, dec);
  // The first text writes its fraction with the separator that is not the system's own, and it
  // must still be read as 3.5. The unit "kg" is ignored and the row "x" is not counted: 12 + 3.5 =
  // 15.5 over 2 numbers, average 7.75.
  struct {
    std::wstring Text;
    int Nr;
    double Sum, Min, Max, Average;
  } cases[] = {
      {L"12 kg\r\n3" + std::wstring(dec == L'.' ? L"," : L".") + L"5\r\nx", 2, 15.5, 3.5, 12, 7.75},
      {L"-4\r\n2", 2, 6, 2, 4, 3},
      {L"none\r\nat all", 0, 0, 0, 0, 0},
      {L"", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Text));
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    m.SelectAll(true);
    TColumnStat st;
    // A leftover value that the command has to overwrite, also where the text holds no number and
    // the sum must be 0.
    st.nSum = 99;
    m.acnColumnStatistics(st);
    EXPECT_EQ(c.Nr, st.nNr);
    EXPECT_DOUBLE_EQ(c.Sum, st.nSum);
    EXPECT_DOUBLE_EQ(c.Min, st.nMin);
    EXPECT_DOUBLE_EQ(c.Max, st.nMax);
    EXPECT_DOUBLE_EQ(c.Average, st.nAverage);
  }
}

}  // namespace

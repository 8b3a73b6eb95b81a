// The whole-line commands and their undo steps as round trips: move up and down, join and
// column alignment applied to a small document, undone (rows back, one step per command),
// redone (the same rows again), and undone once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/undo/QvMemoUndoLines.h"

using memotest::NewMemo;

namespace {

// Rows joined with "|"; a continuation row is marked with a leading "~".
std::wstring Rows(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    // The bar stands between rows here, not after each one, so that the result can be compared
    // directly with the notation SetRows takes.
    if (i) out += L'|';
    if (m.GetWrapped(i)) out += L'~';
    out += m.GetLines()->Get(i);
  }
  return out;
}

// The same form back into the editor.
void SetRows(TQvMemo& m, const std::wstring& rows) {
  std::vector<std::wstring> parts;
  size_t at = 0;
  for (;;) {
    const size_t bar = rows.find(L'|', at);
    // Empty parts are kept, since each stands for an empty row: "a||b" gives three parts, and an
    // empty string gives one. The number of parts is therefore the number of rows.
    parts.push_back(rows.substr(at, bar == std::wstring::npos ? std::wstring::npos : bar - at));
    if (bar == std::wstring::npos) break;
    at = bar + 1;
  }
  std::wstring text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) text += L"\r\n";
    // The "~" is notation and must not reach the text. A row whose real text starts with "~"
    // cannot be written in this form.
    text += !parts[i].empty() && parts[i][0] == L'~' ? parts[i].substr(1) : parts[i];
  }
  // The text has to be in place before any row is marked, because the marks are set by row number.
  // This setup must leave no undo step behind, since RunCase expects to find exactly one after the
  // command.
  TQvMemoTestPeer::SetText(m, text);
  bool wrapped = false;
  for (size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].empty() && parts[i][0] == L'~') {
      m.SetWrapped(static_cast<int>(i), true);
      wrapped = true;
    }
  // Continuation rows exist only under word wrap.
  if (wrapped) m.SetWordWrap(true);
}

// Rows serves twice, as the starting document and as what each Undo must bring back. The selection
// runs from SX, SY to EX, EY in columns and rows, so an upward selection has SY greater than EY.
struct TCase {
  const char* Name;
  std::wstring Rows;
  int SX, SY, EX, EY;  // selection anchor and caret (equal: no selection)
  std::function<void(TQvMemo&)> Op;
  std::wstring Want;
};

void RunCase(const TCase& c) {
  SCOPED_TRACE(c.Name);
  auto m = NewMemo();
  SetRows(*m, c.Rows);
  TQvMemoTestPeer::SetSelectionFields(*m, c.SX, c.SY, c.EX, c.EY);
  c.Op(*m);
  EXPECT_EQ(c.Want, Rows(*m));
  // Without a step the rest would test nothing, so a failure leaves this case here; the caller's
  // loop still goes on with the next one.
  ASSERT_EQ(1, m->GetUndoList()->GetCount()) << "one undo step per command";
  EXPECT_TRUE(m->GetModified());
  m->Undo();
  EXPECT_EQ(c.Rows, Rows(*m));
  // One Undo must reach the unmodified state again, not only the old rows. The second Undo at the
  // end shows that Redo left a step that can itself be undone.
  EXPECT_FALSE(m->GetModified());
  m->Redo();
  EXPECT_EQ(c.Want, Rows(*m));
  m->Undo();
  EXPECT_EQ(c.Rows, Rows(*m));
}

}  // namespace

TEST(QvMemoLineUndo, MovingLinesRoundTrips) {
  // A wrapped line moves as a whole. In the third case "a" has to pass both rows of "b|~c" and
  // ends in row 2; in the fourth the caret is on the continuation row 2, and row 1, where its line
  // starts, moves with it.
  const TCase cases[] = {
      {"three selected lines up", L"a|b|c|d|e", 0, 2, 1, 4, [](TQvMemo& m) { m.MoveLinesUp(); }, L"a|c|d|e|b"},
      {"the second line to the top", L"a|b|c", 1, 1, 1, 1, [](TQvMemo& m) { m.MoveLinesUp(); }, L"b|a|c"},
      {"a line down over a wrapped line", L"a|b|~c|d", 0, 0, 0, 0, [](TQvMemo& m) { m.MoveLinesDown(); },
       L"b|~c|a|d"},
      {"a wrapped line up over a line", L"a|b|~c|d", 0, 2, 0, 2, [](TQvMemo& m) { m.MoveLinesUp(); }, L"b|~c|a|d"},
      {"two lines down", L"a|b|c|d", 0, 0, 1, 1, [](TQvMemo& m) { m.MoveLinesDown(); }, L"c|a|b|d"},
  };
  for (const TCase& c : cases) RunCase(c);
}

// Whole lines selected with Shift+Down or Shift+Alt+L end at column 0 of the line after them:
// the commands leave that line out, in either direction of the selection, and their undo and
// redo (which work on the block's own selection, also when its last line is empty) agree. A
// selection ending at column 0 of a continuation row still takes the rest of its line.
TEST(QvMemoLineUndo, TheLineWhereTheSelectionEndsAtItsStartIsNotMoved) {
  // In the first case the selection ends at column 0 of row 2, so rows 0 and 1 move and "c" goes
  // above them. When leaving out the end row leaves one line, joining behaves as without a
  // selection and takes the next line: "a|b|c" becomes "a b|c". In the last case row 2 continues
  // "bc", so it belongs to the block and "f" is the line that passes it.
  const TCase cases[] = {
      {"two lines down", L"a|b|c|d", 0, 0, 0, 2, [](TQvMemo& m) { m.acnMoveLinesDown(); }, L"c|a|b|d"},
      {"two lines up, selected upwards", L"a|b|c|d", 0, 3, 0, 1, [](TQvMemo& m) { m.acnMoveLinesUp(); }, L"b|c|a|d"},
      {"one line down", L"a|b|c", 0, 0, 0, 1, [](TQvMemo& m) { m.acnMoveLinesDown(); }, L"b|a|c"},
      {"a block ending in an empty line down", L"a||b|c", 0, 0, 0, 2, [](TQvMemo& m) { m.acnMoveLinesDown(); },
       L"b|a||c"},
      {"two lines joined", L"a|b|c", 0, 0, 0, 2, [](TQvMemo& m) { m.acnJoinLines(false); }, L"a b|c"},
      {"one line joins the next", L"a|b|c", 0, 0, 0, 1, [](TQvMemo& m) { m.acnJoinLines(false); }, L"a b|c"},
      {"lines joined up to an empty one", L"a|b||c", 0, 0, 0, 3, [](TQvMemo& m) { m.acnJoinLines(false); },
       L"a b|c"},
      {"to the start of a continuation row", L"a|bc|~de|f", 0, 0, 0, 2, [](TQvMemo& m) { m.acnMoveLinesDown(); },
       L"f|a|bc|~de"},
  };
  for (const TCase& c : cases) RunCase(c);
  // The current line selected by its command, then moved: that line alone moves.
  auto m = NewMemo();
  SetRows(*m, L"a|b|c");
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 1, 0, 1);
  // This covers the two commands used together: whatever selection the first leaves, the second
  // must move "b" alone and not take "c" along.
  m->AcnSelectCurrentLine();
  m->acnMoveLinesDown();
  EXPECT_EQ(L"a|c|b", Rows(*m));
}

TEST(QvMemoLineUndo, MovedLinesStaySelectedAfterUndo) {
  auto m = NewMemo();
  SetRows(*m, L"a|b|c|d|e");
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 2, 1, 4);
  m->MoveLinesUp();
  int sx, sy, ex, ey;
  m->GetSelection(sx, sy, ex, ey);
  // The block went from rows 2 to 4 up to rows 1 to 3. Its anchor is now in the last row and its
  // caret at the start of the first, the reverse of the selection it was given.
  EXPECT_EQ(3, sy) << "anchored at the end of the block";
  EXPECT_EQ(1, ey);
  EXPECT_EQ(1, m->GetCurY());
  EXPECT_EQ(0, m->GetCurX());
  m->Undo();
  m->GetSelection(sx, sy, ex, ey);
  // After Undo the test accepts either direction: it checks the rows 2 and 4 by minimum and
  // maximum, and then picks the column that belongs to each end.
  EXPECT_EQ(std::min(sy, ey), 2);
  EXPECT_EQ(std::max(sy, ey), 4);
  EXPECT_EQ(0, sy == 2 ? sx : ex) << "from column 0 of the first line";
  EXPECT_EQ(1, sy == 4 ? sx : ex) << "to the end of the last";
}

TEST(QvMemoLineUndo, MovesAtTheEdgesChangeNothingAndRecordNothing) {
  struct TEdge {
    const char* Name;
    int Row;
    bool Up;
  };
  for (const TEdge& e : {TEdge{"first line up", 0, true}, TEdge{"last line down", 2, false},
                         TEdge{"wrapped last line down", 1, false}}) {
    SCOPED_TRACE(e.Name);
    auto m = NewMemo();
    SetRows(*m, L"a|b|~c");
    // The last-line case needs "c" as a line of its own. In the other rows it continues "b", which
    // makes row 1 the start of the last line although another row follows it.
    if (e.Row == 2) SetRows(*m, L"a|b|c");
    TQvMemoTestPeer::SetSelectionFields(*m, 0, e.Row, 0, e.Row);
    const std::wstring before = Rows(*m);
    e.Up ? m->MoveLinesUp() : m->MoveLinesDown();
    EXPECT_EQ(before, Rows(*m));
    EXPECT_EQ(0, m->GetUndoList()->GetCount());
  }
}

TEST(QvMemoLineUndo, JoiningRoundTrips) {
  // In the trimming case the third row is nothing but blanks, and once trimmed it adds no
  // separator either: the result is "x y" without a blank at the end. The last case has no
  // selection and still joins the paragraph below the empty row, so it works on the whole document
  // and not on the caret's line.
  const TCase cases[] = {
      {"selected lines", L"one|two|three", 0, 0, 2, 2, [](TQvMemo& m) { m.JoinLines(false, false, false, false, false); },
       L"one two three"},
      {"the caret's line with the next", L"a|b|c", 0, 0, 0, 0,
       [](TQvMemo& m) { m.JoinLines(false, false, false, false, false); }, L"a b|c"},
      {"without blanks", L"ab|cd", 0, 0, 1, 1, [](TQvMemo& m) { m.JoinLines(false, true, false, false, false); },
       L"abcd"},
      {"leading and trailing blanks removed", L"x  |   y|   ", 0, 0, 0, 2,
       [](TQvMemo& m) { m.JoinLines(false, false, false, true, false); }, L"x y"},
      {"blank lines kept: paragraphs joined", L"a|b||c|d", 0, 0, 0, 0,
       [](TQvMemo& m) { m.JoinLines(true, false, true, false, false); }, L"a b||c d"},
  };
  for (const TCase& c : cases) RunCase(c);
}

TEST(QvMemoLineUndo, WrappedLinesJoinWholeAndComeBackAsTheirText) {
  // RunCase does not fit here because its Undo must return the exact starting rows. The undo step
  // holds lines and not wrapped rows, so "ab|~cd" comes back as the single row "abcd". No blank is
  // put in where a line was merely wrapped.
  auto m = NewMemo();
  SetRows(*m, L"ab|~cd|ef");
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 0, 2);
  m->JoinLines(false, false, false, false, false);
  EXPECT_EQ(L"abcd ef", Rows(*m));
  m->Undo();
  EXPECT_EQ(L"abcd|ef", Rows(*m)) << "the lines' text; rewrapping is the view's";
}

TEST(QvMemoLineUndo, JoinOnTheLastLineDoesNothing) {
  auto m = NewMemo();
  SetRows(*m, L"a|b");
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 1, 0, 1);
  m->JoinLines(false, false, false, false, false);
  EXPECT_EQ(L"a|b", Rows(*m));
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

TEST(QvMemoLineUndo, JoinRecordsTheLinesItKept) {
  auto m = NewMemo();
  SetRows(*m, L"a|b||c|d");
  // No selection is set, and the flags are those of the paragraph case above. The count of 2
  // agrees with the two joined lines "a b" and "c d"; the empty row between them is not included.
  // The step's text is the whole document before the joining, with CR LF between lines.
  m->JoinLines(true, false, true, false, false);
  auto* undo = dynamic_cast<TJoinLinesUndo*>(m->GetUndoList()->Get(0));
  ASSERT_NE(nullptr, undo);
  EXPECT_EQ(2, undo->GetNumLines());
  EXPECT_EQ(L"a\r\nb\r\n\r\nc\r\nd", undo->GetZipText());
}

TEST(QvMemoLineUndo, AligningRoundTrips) {
  // Each field is filled up to the widest one, plus a gap of one blank. In the first case the
  // fields are "a =" and "abc =", 3 and 5 wide, so "a =" gets 2 + 1 blanks, and the blank already
  // before the 1 makes four. With the delimiter removed, "a " and "abc " are 2 and 4 wide and the
  // same sum gives five. In the third case the run of three blanks stays with "long", which makes
  // that field 7 wide.
  const TCase cases[] = {
      {"on an equals sign", L"a = 1|abc = 2", 0, 0, 0, 0, [](TQvMemo& m) { m.acnColumnAlignText(L"=", false, false, 1); },
       L"a =    1|abc =  2"},
      {"delimiters removed", L"a = 1|abc = 2", 0, 0, 0, 0, [](TQvMemo& m) { m.acnColumnAlignText(L"=", false, true, 1); },
       L"a     1|abc   2"},
      {"several spaces are one delimiter", L"x  y z|long   w v", 0, 0, 0, 0,
       [](TQvMemo& m) { m.acnColumnAlignText(L" ", false, false, 1); }, L"x       y  z|long    w  v"},
      {"only the selected rows", L"k=1|key=2|other=3", 0, 0, 1, 1,
       [](TQvMemo& m) { m.acnColumnAlignText(L"=", false, false, 1); }, L"k=   1|key= 2|other=3"},
  };
  for (const TCase& c : cases) RunCase(c);
}

TEST(QvMemoLineUndo, AlignRedoRunsInTheRecordedColumnModeAndLeavesTheEditorsMode) {
  auto m = NewMemo();
  SetRows(*m, L"a = 1|abc = 2");
  m->SetColumnModeValue(true);
  m->acnColumnAlignText(L"=", false, false, 1);
  EXPECT_TRUE(m->GetColumnMode()) << "the command gives the mode back";
  auto* undo = dynamic_cast<TAlignColumnsUndo*>(m->GetUndoList()->Get(0));
  ASSERT_NE(nullptr, undo);
  EXPECT_TRUE(undo->GetColMode());
  EXPECT_EQ(L"0|1|", undo->GetUndoText());
  // The mode is switched off between the command and its Redo, so the editor's mode and the
  // recorded one differ. Redo must still give the rows of the first run, and the editor must be
  // left with the mode it has now, not the recorded one.
  m->SetColumnModeValue(false);
  m->Undo();
  EXPECT_EQ(L"a = 1|abc = 2", Rows(*m));
  m->Redo();
  EXPECT_EQ(L"a =    1|abc =  2", Rows(*m));
  EXPECT_FALSE(m->GetColumnMode());
}

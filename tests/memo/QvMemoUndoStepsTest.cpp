// Undo steps as round trips through the editor: from a fixture document with a caret or a
// selection, an operation records the expected steps; undoing them all gives back the text,
// caret and selection exactly; redoing them all gives the operation's result exactly; undoing
// once more gives the fixture's text again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndo.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "memo/undo/QvMemoUndoLines.h"

using memotest::NewMemo;

namespace {

using TState = memotest::TEditSnapshot;
using memotest::JoinedRows;
using memotest::Show;
const auto StateOf = memotest::Snap;

struct TStepCase {
  const char* Name;
  std::wstring Text;   // rows joined with CR LF
  int SX, SY, EX, EY;  // selection anchor and caret (equal: no selection)
  std::function<void(TQvMemo&)> Op;
  std::wstring WantRows;
  int WantX, WantY;
  std::vector<TUndoKind> WantSteps;  // the steps the operation records, oldest first
  std::function<void(TQvMemo&)> Setup = nullptr;
  // A step that does not know where the caret went puts it back on its own row on redo.
  int RedoX = -1, RedoY = -1;
};

void RunStepCase(const TStepCase& c) {
  SCOPED_TRACE(c.Name);
  auto m = NewMemo(c.Text);
  if (c.Setup) c.Setup(*m);
  TQvMemoTestPeer::SetSelectionFields(*m, c.SX, c.SY, c.EX, c.EY);
  const TState before = StateOf(*m);
  const bool wasModified = m->GetModified();
  TQvUndoList& list = *m->GetUndoList();
  const int had = list.GetCount();

  c.Op(*m);
  const TState after = StateOf(*m);
  EXPECT_EQ(c.WantRows, after.Rows);
  EXPECT_EQ(c.WantX, after.CurX);
  EXPECT_EQ(c.WantY, after.CurY);
  std::vector<TUndoKind> steps;
  // The list keeps its newest step first.
  for (int i = list.GetCount() - had - 1; i >= 0; --i) steps.push_back(list.Get(i)->GetKind());
  ASSERT_EQ(c.WantSteps, steps);
  const int n = static_cast<int>(steps.size());
  if (n == 0) return;

  for (int i = 0; i < n; ++i) m->Undo();
  EXPECT_EQ(before, StateOf(*m)) << "undo gave " << Show(StateOf(*m)) << ", want " << Show(before);
  EXPECT_EQ(wasModified, m->GetModified());

  for (int i = 0; i < n; ++i) m->Redo();
  TState redone = after;
  if (c.RedoX >= 0) {
    redone.CurX = c.RedoX;
    redone.CurY = c.RedoY;
  }
  EXPECT_EQ(redone, StateOf(*m)) << "redo gave " << Show(StateOf(*m)) << ", want " << Show(after);

  // Back once more: a step undone a second time must not depend on having just been recorded.
  for (int i = 0; i < n; ++i) m->Undo();
  EXPECT_EQ(before.Rows, JoinedRows(*m));
}

// A logical line "abcdefgh" shown as two rows under word wrap.
void WrappedSecondRow(TQvMemo& m) {
  m.GetLines()->GetLineAttribute(1)->SetWrapped(true);
  m.SetWordWrap(true);
}

void Overtype(TQvMemo& m, const std::wstring& s) {
  m.SetOverwrite(true);
  for (wchar_t c : s) {
    wchar_t key = c;
    m.KeyPress(key);
  }
}

TEST(QvMemoUndoSteps, Overtyping) {
  const TStepCase cases[] = {
      {"one character in the middle", L"abcd", 1, 0, 1, 0, [](TQvMemo& m) { Overtype(m, L"X"); }, L"aXcd", 2, 0,
       {ukOverwriteChar}},
      {"the last character of a row", L"ab\r\ncd", 1, 0, 1, 0, [](TQvMemo& m) { Overtype(m, L"X"); }, L"aX|cd", 2, 0,
       {ukOverwriteChar}},
      // Each overtyped character is a step of its own: a run is undone character by character.
      {"several in a row", L"abcdef", 1, 0, 1, 0, [](TQvMemo& m) { Overtype(m, L"XYZ"); }, L"aXYZef", 4, 0,
       {ukOverwriteChar, ukOverwriteChar, ukOverwriteChar}},
      {"on the second row", L"ab\r\ncdef", 2, 1, 2, 1, [](TQvMemo& m) { Overtype(m, L"XY"); }, L"ab|cdXY", 4, 1,
       {ukOverwriteChar, ukOverwriteChar}},
      // Positions are kept by logical line: the second row continues the first.
      {"in a wrapped row", L"abcd\r\nefgh", 1, 1, 1, 1, [](TQvMemo& m) { Overtype(m, L"XY"); }, L"abcd|eXYh", 3, 1,
       {ukOverwriteChar, ukOverwriteChar}, WrappedSecondRow},
      // At the row's end nothing is replaced: the row grows, as typed text does.
      {"at the row end extends the row", L"ab\r\ncd", 2, 0, 2, 0, [](TQvMemo& m) { Overtype(m, L"X"); }, L"abX|cd", 3,
       0, {ukPaste}},
      {"over the end into new text", L"abc", 2, 0, 2, 0, [](TQvMemo& m) { Overtype(m, L"XY"); }, L"abXY", 4, 0,
       {ukOverwriteChar, ukPaste}},
      // A selection is replaced by the character, overwrite mode or not.
      {"with a selection", L"hello", 1, 0, 4, 0, [](TQvMemo& m) { Overtype(m, L"E"); }, L"hEo", 2, 0, {ukReplace}},
      {"with a selection, then over the rest", L"hello", 1, 0, 3, 0, [](TQvMemo& m) { Overtype(m, L"EF"); }, L"hEFo",
       3, 0, {ukReplace, ukOverwriteChar}},
  };
  for (const TStepCase& c : cases) RunStepCase(c);
}

// The document as the caret's leaving the row left it; the step that removal records is added,
// and undone, redone and undone again.
struct TTrailingCase {
  const char* Name;
  std::wstring Text;    // rows joined with CR LF, blanks already removed
  int Row, CaretX;      // the row that lost them and the caret column then
  std::wstring Blanks;  // what it lost
  std::wstring WantRows;  // with the blanks back
};

TEST(QvMemoUndoSteps, TrailingBlanksOfALeftRow) {
  const TTrailingCase cases[] = {
      {"spaces", L"ab\r\ncd", 0, 4, L"  ", L"ab  |cd"},
      {"blanks and tabs together", L"ab\r\ncd", 0, 5, L" \t ", L"ab \t |cd"},
      {"the last row", L"ab\r\ncd", 1, 3, L" ", L"ab|cd "},
      {"a row of blanks only", L"\r\ncd", 0, 2, L"  ", L"  |cd"},
  };
  for (const TTrailingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    const int other = c.Row == 0 ? 1 : 0;
    TQvMemoTestPeer::SetSelectionFields(*m, 0, other, 0, other);
    const TState trimmed = StateOf(*m);
    m->GetUndoList()->Add(std::make_unique<TRemoveTrailingUndo>(m.get(), c.CaretX, c.Row, c.Blanks));

    m->Undo();
    const TState undone = StateOf(*m);
    EXPECT_EQ(c.WantRows, undone.Rows);
    EXPECT_EQ(c.CaretX, undone.CurX);
    EXPECT_EQ(c.Row, undone.CurY);

    // The step does not know where the caret went: redo leaves it on the row it trims.
    m->Redo();
    TState want = trimmed;
    want.CurX = c.CaretX;
    want.CurY = c.Row;
    EXPECT_EQ(want, StateOf(*m)) << "redo gave " << Show(StateOf(*m)) << ", want " << Show(want);

    m->Undo();
    EXPECT_EQ(undone, StateOf(*m)) << "undo again gave " << Show(StateOf(*m));
  }
}

// The document already holds the copies, as the duplicating command leaves it; the step it
// records is added, and undone, redone and undone again.
struct TDuplicateCase {
  const char* Name;
  std::wstring Text;    // rows joined with CR LF, copies included
  int Line, Copies;     // the copied logical line and the number of copies
  int CaretX, CaretY;   // the caret, on the last copy
  std::wstring WantRows;  // without the copies
  std::function<void(TQvMemo&)> Setup = nullptr;
};

TEST(QvMemoUndoSteps, DuplicatedLines) {
  const TDuplicateCase cases[] = {
      {"a middle line three times", L"a\r\nbb\r\nbb\r\nbb\r\nbb\r\nc", 1, 3, 1, 4, L"a|bb|c"},
      {"the last line once", L"a\r\nbb\r\nbb", 1, 1, 2, 2, L"a|bb"},
      {"the only line twice", L"x\r\nx\r\nx", 0, 2, 0, 2, L"x"},
      // Under word wrap a line of two rows is copied as two rows each time.
      {"a wrapped line", L"abcd\r\nefgh\r\nabcd\r\nefgh\r\nz", 0, 1, 1, 3, L"abcd|efgh|z",
       [](TQvMemo& m) {
         m.GetLines()->GetLineAttribute(1)->SetWrapped(true);
         m.GetLines()->GetLineAttribute(3)->SetWrapped(true);
         m.SetWordWrap(true);
       }},
  };
  for (const TDuplicateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    if (c.Setup) c.Setup(*m);
    TQvMemoTestPeer::SetSelectionFields(*m, c.CaretX, c.CaretY, c.CaretX, c.CaretY);
    const TState duplicated = StateOf(*m);
    m->GetUndoList()->Add(
        std::make_unique<TDuplicateLinesExUndo>(m.get(), c.CaretX, c.Line, c.CaretX, c.CaretY, c.Copies));

    m->Undo();
    const TState undone = StateOf(*m);
    EXPECT_EQ(c.WantRows, undone.Rows);
    EXPECT_EQ(c.CaretX, undone.CurX);
    EXPECT_EQ(c.Line, undone.CurY);

    m->Redo();
    EXPECT_EQ(duplicated, StateOf(*m)) << "redo gave " << Show(StateOf(*m)) << ", want " << Show(duplicated);

    m->Undo();
    EXPECT_EQ(undone, StateOf(*m)) << "undo again gave " << Show(StateOf(*m));
  }
}

}  // namespace

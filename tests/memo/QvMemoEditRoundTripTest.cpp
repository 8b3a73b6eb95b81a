// Every editing operation as a round trip: from a fixture document with a caret or selection,
// apply it, check the rows and the caret, undo (text, caret and selection exactly as before),
// redo (the same result again).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "platform/Dialogs.h"

using memotest::NewMemo;

namespace {

using TSnapshot = memotest::TEditSnapshot;
using memotest::Show;
using memotest::Snap;
// Rows come out joined by '|', so L"ab\r\ncd" reads as "ab|cd". A leading '|' stands for an empty
// first row.
const auto Rows = memotest::JoinedRows;

// One table row for RunCase, filled by position: a new field belongs at the end, and a case that
// sets UndoRowsOnly must spell out Setup and RedoX before it (nullptr, -1, true).
struct TCase {
  const char* Name;
  std::wstring Text;                  // rows joined with CR LF
  // Columns count wchar_t units from 0, so a tab is one column and a surrogate pair two. The caret
  // may lie beyond the row's end: column 6 in "ab" is a valid start.
  int SX, SY, EX, EY;                 // selection anchor and caret (equal: no selection)
  std::function<void(TQvMemo&)> Op;
  std::wstring WantRows;
  int WantX, WantY;
  // Runs before the selection is placed and the first snapshot is taken, so the options it sets
  // are not part of what undo has to bring back.
  std::function<void(TQvMemo&)> Setup = nullptr;
  // Operations that move the caret after recording (tag shortcut, caret offset) or that select
  // before deleting (words, selected rows): redo leaves the caret at the text's end, undo
  // leaves what the undo step puts back, not the operation's own starting selection.
  int RedoX = -1;
  // When true, the first undo is held to the rows alone. The second undo compares just the rows in
  // either case.
  bool UndoRowsOnly = false;
};

wchar_t kHigh = 0xD83D, kLow = 0xDE00;  // U+1F600
// Typing it at column 1 moves the caret to column 3, because each half is a column of its own.
const std::wstring kPair = std::wstring(1, kHigh) + kLow;

// A logical line "abcdefgh" shown as two rows under word wrap.
void WrappedSecondRow(TQvMemo& m) {
  // The mark sits on the continuation, row 1, so the fixture needs at least two rows. With it, the
  // break between rows 0 and 1 is a soft one and no part of the text.
  m.GetLines()->GetLineAttribute(1)->SetWrapped(true);
  m.SetWordWrap(true);
}

// Applies one case to a memo of its own and walks it through do, undo, redo, undo. The checks are
// EXPECTs, so a failing case still lets the rest of its table run, and the trace names it.
void RunCase(const TCase& c) {
  SCOPED_TRACE(c.Name);
  auto m = NewMemo(c.Text);
  if (c.Setup) c.Setup(*m);
  // Placed before the snapshot, so undo is measured against exactly this anchor and caret.
  TQvMemoTestPeer::SetSelectionFields(*m, c.SX, c.SY, c.EX, c.EY);
  const TSnapshot before = Snap(*m);
  // Taken after Setup, so the check below counts the operation's own steps and not what the list
  // held before.
  const int undoCount = m->GetUndoList()->GetCount();

  c.Op(*m);
  const TSnapshot after = Snap(*m);
  EXPECT_EQ(c.WantRows, after.Rows);
  EXPECT_EQ(c.WantX, after.CurX);
  EXPECT_EQ(c.WantY, after.CurY);
  // Exactly one: several calls inside one Op must merge into a single step, and a call that
  // changes nothing must not add one.
  EXPECT_EQ(undoCount + 1, m->GetUndoList()->GetCount()) << "one undo step per operation";
  EXPECT_TRUE(m->GetModified());

  m->Undo();
  if (c.UndoRowsOnly)
    EXPECT_EQ(before.Rows, Rows(*m));
  else
    EXPECT_EQ(before, Snap(*m)) << "undo gave " << Show(Snap(*m)) << ", want " << Show(before);
  // Undoing the single step must also return the memo to its unmodified state, not just restore
  // the text.
  EXPECT_FALSE(m->GetModified());

  m->Redo();
  const TSnapshot redone = Snap(*m);
  EXPECT_EQ(after.Rows, redone.Rows);
  // With RedoX at -1 the caret must land where the operation left it. The tag shortcut leaves it
  // at 3, inside "<b></b>", while redo puts it at 7, behind the text.
  EXPECT_EQ(c.RedoX >= 0 ? c.RedoX : after.CurX, redone.CurX);
  EXPECT_EQ(after.CurY, redone.CurY);

  // And back once more: undo must not depend on the step having been recorded just now.
  m->Undo();
  EXPECT_EQ(before.Rows, Rows(*m));
}

// Sends one UTF-16 unit per call, so a surrogate pair reaches InsertChar as two calls, and a word
// tests whether neighbouring calls merge into one step.
void Type(TQvMemo& m, const std::wstring& s) {
  for (wchar_t c : s) m.InsertChar(c);
}

TEST(QvMemoEditRoundTrip, Inserting) {
  // The caret ends behind the inserted text: "a\r\nb" at column 2 of "xyz" gives "xya" and "bz"
  // with the caret at column 1 of row 1. Converted tabs fill up to the next multiple of 4, so a
  // tab typed at column 5 of "abcde" adds three blanks and ends at 8. A caret past the row's end
  // first fills the gap: "X" at column 6 of "ab" is preceded by four blanks.
  const TCase cases[] = {
      {"text with a break into a row", L"xyz", 2, 0, 2, 0, [](TQvMemo& m) { m.InsertText(L"a\r\nb"); }, L"xya|bz", 1, 1},
      {"LF-only breaks", L"xy", 1, 0, 1, 0, [](TQvMemo& m) { m.InsertText(L"a\nb\nc"); }, L"xa|b|cy", 1, 2},
      {"lone CR breaks", L"xy", 1, 0, 1, 0, [](TQvMemo& m) { m.InsertText(L"a\rb"); }, L"xa|by", 1, 1},
      {"replacing a selection", L"hello world", 0, 0, 5, 0, [](TQvMemo& m) { m.InsertText(L"bye"); }, L"bye world", 3,
       0},
      {"replacing across rows", L"one\r\ntwo\r\nthree", 1, 0, 2, 2, [](TQvMemo& m) { m.InsertText(L"X\r\nY"); },
       L"oX|Yree", 1, 1},
      {"empty text only deletes the selection", L"abcdef", 1, 0, 4, 0, [](TQvMemo& m) { m.InsertText(L""); }, L"aef",
       1, 0},
      {"caret in virtual space is filled", L"ab", 6, 0, 6, 0, [](TQvMemo& m) { m.InsertText(L"X"); }, L"ab    X", 7, 0},
      {"tabs converted", L"ab", 0, 0, 0, 0, [](TQvMemo& m) { m.InsertText(L"\tq\r\n\tr"); }, L"    q|    rab", 5, 1,
       [](TQvMemo& m) { m.SetTabOptions(true, false); }},
      {"a row's own trailing blanks survive undo", L"ab  ", 4, 0, 4, 0, [](TQvMemo& m) { m.InsertText(L"X\r\nY"); },
       L"ab  X|Y", 1, 1},
      {"into a wrapped row", L"abcd\r\nefgh", 2, 1, 2, 1, [](TQvMemo& m) { m.InsertText(L"X"); }, L"abcd|efXgh", 3, 1,
       WrappedSecondRow},
      {"typing into a wrapped row", L"abcd\r\nefgh", 1, 1, 1, 1, [](TQvMemo& m) { Type(m, L"yz"); }, L"abcd|eyzfgh", 3,
       1, WrappedSecondRow},
      {"tabs preserved", L"ab", 0, 0, 0, 0, [](TQvMemo& m) { m.InsertText(L"\tq"); }, L"\tqab", 2, 0},
      {"at the beginning of the row", L"abc", 2, 0, 2, 0, [](TQvMemo& m) { m.InsertText(L"> ", true); }, L"> abc", 2, 0},
      {"a new row", L"a\r\nb", 0, 0, 0, 0, [](TQvMemo& m) { m.InsertLine(1, L"new"); }, L"a|new|b", 0, 1},
      {"a row at the end", L"a", 1, 0, 1, 0, [](TQvMemo& m) { m.InsertLine(1, L"z"); }, L"a|z", 1, 1},
      {"indented text", L"    x", 4, 0, 4, 0, [](TQvMemo& m) { m.InsertIndentedText(L"a\r\nb\r\nc"); },
       L"    a|    b|    cx", 5, 2},
      {"typing a word", L"ab", 1, 0, 1, 0, [](TQvMemo& m) { Type(m, L"xyz"); }, L"axyzb", 4, 0},
      {"typing over a selection", L"hello", 1, 0, 4, 0, [](TQvMemo& m) { m.InsertChar(L'E'); }, L"hEo", 2, 0},
      {"tab typed as spaces", L"abcde", 5, 0, 5, 0, [](TQvMemo& m) { m.InsertChar(L'\t'); }, L"abcde   ", 8, 0,
       [](TQvMemo& m) { m.SetTabOptions(true, true); }},
      {"code 26 is a real tab", L"ab", 1, 0, 1, 0, [](TQvMemo& m) { m.InsertChar(26); }, L"a\tb", 2, 0,
       [](TQvMemo& m) { m.SetTabOptions(true, false); }},
      {"surrogate pair typed", L"ab", 1, 0, 1, 0, [](TQvMemo& m) { Type(m, kPair); }, L"a" + kPair + L"b", 3, 0},
      {"typing beyond the row end", L"ab", 5, 0, 5, 0, [](TQvMemo& m) { m.InsertChar(L'x'); }, L"ab   x", 6, 0},
      {"tag shortcut", L"", 0, 0, 0, 0, [](TQvMemo& m) { m.InsertTagShortcut(L"<b></b>", 3, TMacroCmd{}); },
       L"<b></b>", 3, 0, nullptr, 7},
  };
  for (const TCase& c : cases) RunCase(c);
}

TEST(QvMemoEditRoundTrip, Deleting) {
  // DeleteChar(-1, -1) and DeleteLine(-1) act at the caret or the selection. Deleting the only
  // line, or every line, leaves one empty row with the caret at 0, 0.
  const TCase cases[] = {
      {"Delete inside a row", L"abc", 1, 0, 1, 0, [](TQvMemo& m) { m.DeleteChar(-1, -1); }, L"ac", 1, 0},
      {"Delete at a row end joins across CR LF", L"ab\r\ncd", 2, 0, 2, 0, [](TQvMemo& m) { m.DeleteChar(-1, -1); },
       L"abcd", 2, 0},
      {"Delete at the last row end does nothing", L"ab", 2, 0, 2, 0,
       [](TQvMemo& m) {
         // There is nothing behind the caret to take, so this call must record no step; the '!'
         // typed next supplies the one that RunCase counts.
         m.DeleteChar(-1, -1);
         m.InsertChar(L'!');  // keeps the one-step rule of the harness
       },
       L"ab!", 3, 0},
      {"Delete on a surrogate pair", L"a" + kPair + L"b", 1, 0, 1, 0, [](TQvMemo& m) { m.DeleteChar(-1, -1); }, L"ab",
       1, 0, nullptr, -1, true},
      {"Backspace inside a row", L"abc", 2, 0, 2, 0, [](TQvMemo& m) { m.Backspace(); }, L"ac", 1, 0},
      {"Backspace at a row start joins", L"ab\r\ncd", 0, 1, 0, 1, [](TQvMemo& m) { m.Backspace(); }, L"abcd", 2, 0},
      {"Backspace on a surrogate pair", L"a" + kPair + L"b", 3, 0, 3, 0, [](TQvMemo& m) { m.Backspace(); }, L"ab", 1,
       0, nullptr, -1, true},
      {"three Backspaces are one step", L"abcdef", 5, 0, 5, 0,
       [](TQvMemo& m) {
         // The caret walks from 5 to 2, taking e, d and c. One undo must bring back the three
         // characters in their order.
         m.Backspace();
         m.Backspace();
         m.Backspace();
       },
       L"abf", 2, 0},
      {"Backspaces across a row start", L"ab\r\ncd", 1, 1, 1, 1,
       [](TQvMemo& m) {
         // The first call takes 'c', the second the row break, the third 'b', which leaves "ad"
         // with the caret at 1. The merged step therefore spans two rows.
         m.Backspace();
         m.Backspace();
         m.Backspace();
       },
       L"ad", 1, 0},
      {"Deletes are one step", L"abcdef", 1, 0, 1, 0,
       [](TQvMemo& m) {
         // The caret stays at column 1 while b and then c go, so these calls have to merge
         // although the caret does not move between them.
         m.DeleteChar(-1, -1);
         m.DeleteChar(-1, -1);
       },
       L"adef", 1, 0},
      {"Backspace with a selection deletes it", L"abcdef", 1, 0, 4, 0, [](TQvMemo& m) { m.Backspace(); }, L"aef", 1, 0},
      {"word left", L"foo bar", 7, 0, 7, 0, [](TQvMemo& m) { m.DeleteWordLeft(); }, L"foo ", 4, 0, nullptr, -1, true},
      {"word right", L"foo bar", 0, 0, 0, 0, [](TQvMemo& m) { m.DeleteWordRight(); }, L"bar", 0, 0, nullptr, -1, true},
      {"selection over rows", L"one\r\ntwo\r\nthree", 1, 0, 2, 2,
       [](TQvMemo& m) { m.DeleteSelection(true, true, false, false); }, L"oree", 1, 0},
      {"the caret line", L"a\r\nbb\r\nc", 1, 1, 1, 1, [](TQvMemo& m) { m.DeleteLine(-1); }, L"a|c", 0, 1},
      {"the last line", L"a\r\nbb", 1, 1, 1, 1, [](TQvMemo& m) { m.DeleteLine(-1); }, L"a", 0, 0},
      {"the only line", L"abc", 2, 0, 2, 0, [](TQvMemo& m) { m.DeleteLine(-1); }, L"", 0, 0},
      {"the selected lines", L"a\r\nbb\r\ncc\r\nd", 1, 1, 1, 2, [](TQvMemo& m) { m.DeleteCurrentLine(); }, L"a|d", 0,
       1, nullptr, -1, true},
      {"every line of the document", L"a\r\nb", 0, 0, 1, 1, [](TQvMemo& m) { m.DeleteLine(-1); }, L"", 0, 0, nullptr, -1, true},
      // The last deleted row is empty, so the recorded rows end at column 0 like a selection
      // that stops short of its last row: redo must still take that row.
      {"selected lines ending on an empty row", L"yb\r\n\r\n", 1, 0, 0, 2, [](TQvMemo& m) { m.DeleteLine(-1); }, L"",
       0, 0, nullptr, -1, true},
  };
  for (const TCase& c : cases) RunCase(c);
}

TEST(QvMemoEditRoundTrip, PasteAndDuplicate) {
  // Smart paste gives the rows after the first the blanks of the caret's column: at column 4, "
  // y" lands with y at column 8 and the caret at 9. "[[sel]]" is replaced by the selected text. A
  // selection from row 1 to column 0 of row 3 duplicates rows 1 and 2 but not row 3.
  const TCase cases[] = {
      {"smart paste lines rows up under the column", L"    ", 4, 0, 4, 0,
       [](TQvMemo& m) { m.SmartPasteText(L"if x:\r\n    y", false, true, -1, false); }, L"    if x:|        y", 9, 1},
      {"smart paste ending with a break", L"    ", 4, 0, 4, 0,
       [](TQvMemo& m) { m.SmartPasteText(L"a\r\n", false, true, -1, false); }, L"    a|    ", 4, 1},
      {"smart paste with the caret offset", L"    ", 4, 0, 4, 0,
       [](TQvMemo& m) { m.SmartPasteText(L"ab\r\ncd", false, true, 5, false); }, L"    ab|    cd", 5, 1, nullptr, 6},
      {"selection placeholder", L"x", 0, 0, 1, 0,
       [](TQvMemo& m) { m.SmartPasteText(L"b[[sel]]e", false, true, -1, true); }, L"bxe", 3, 0},
      {"duplicate the caret line", L"ab\r\ncd", 1, 0, 1, 0, [](TQvMemo& m) { m.DuplicateCurrentLine(); }, L"ab|ab|cd", 1,
       1},
      {"duplicate selected rows up to a row start", L"r0\r\nr1\r\nr2\r\nr3", 0, 1, 0, 3,
       [](TQvMemo& m) { m.DuplicateCurrentLine(); }, L"r0|r1|r2|r1|r2|r3", 0, 5, nullptr, -1, true},
  };
  for (const TCase& c : cases) RunCase(c);
}

TEST(QvMemoEditRoundTrip, TypingMergesOnlyWhereTypingContinues) {
  auto m = NewMemo(L"");
  Type(*m, L"ab");
  // Moving the caret away ends the run of typing: the next character starts a second step even
  // though no other edit came between.
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 0, 0);
  Type(*m, L"c");
  ASSERT_EQ(2, m->GetUndoList()->GetCount());
  // Index 0 is the newest step, so the older "ab" is found at 1, without the "c" typed later.
  EXPECT_EQ(L"ab", m->GetUndoList()->Get(1)->GetUndoText());
  m->Undo();
  EXPECT_EQ(L"ab", Rows(*m));
  Type(*m, L"d");  // after an undo: a new step, never a merge into the older one
  EXPECT_EQ(L"dab", Rows(*m));
  ASSERT_EQ(2, m->GetUndoList()->GetCount());
  // The two steps are "d" and "ab"; undoing both reaches the empty text the memo started with.
  m->Undo();
  m->Undo();
  EXPECT_EQ(L"", Rows(*m));
}

// Typing over a selection is one step that must hold both the removed "two" and the typed "x".
TEST(QvMemoEditRoundTrip, ReplaceKeepsTheReplacedTextForEveryRedo) {
  auto m = NewMemo(L"one two");
  TQvMemoTestPeer::SetSelectionFields(*m, 4, 0, 7, 0);
  m->InsertChar(L'x');
  // Repeated because each redo deletes the selection again: a step that lost or overwrote the
  // replaced text while redoing would pass the first round and fail a later one.
  for (int i = 0; i < 3; ++i) {
    m->Undo();
    EXPECT_EQ(L"one two", Rows(*m));
    int sx, sy, ex, ey;
    // Undo must also select the replaced word again, from 4 to 7, not just put it back.
    m->GetSelection(sx, sy, ex, ey);
    EXPECT_EQ(4, sx);
    EXPECT_EQ(7, ex);
    m->Redo();
    EXPECT_EQ(L"one x", Rows(*m));
  }
}

TEST(QvMemoEditRoundTrip, EnterAtRowStartCarriesTheMarksDown) {
  auto m = NewMemo(L"  ab\r\ncd");
  m->GetLines()->GetLineAttribute(0)->Bookmark = 3;
  m->GetLines()->GetLineAttribute(0)->SetLinemark(true);
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 0, 0);
  // The break goes in front of the text, so the old row 0 becomes row 1 and an empty row takes its
  // place. The marks belong to the text and must move with it.
  m->InsertSelection(L"\r\n", true);
  EXPECT_EQ(L"|  ab|cd", Rows(*m));
  // -1 is the value of a row without a bookmark.
  EXPECT_EQ(-1, m->GetLines()->GetLineAttribute(0)->Bookmark);
  EXPECT_FALSE(m->GetLines()->GetLineAttribute(0)->GetLinemark());
  EXPECT_EQ(3, m->GetLines()->GetLineAttribute(1)->Bookmark);
  EXPECT_TRUE(m->GetLines()->GetLineAttribute(1)->GetLinemark());
}

// Row 0 is empty and Delete joins "cd" onto it. The bookmark sits on the row that disappears, so
// it has to be carried over to row 0.
TEST(QvMemoEditRoundTrip, JoiningKeepsTheBookmark) {
  auto m = NewMemo(L"\r\ncd");
  m->GetLines()->GetLineAttribute(1)->Bookmark = 2;
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 0, 0);
  m->DeleteChar(-1, -1);
  EXPECT_EQ(L"cd", Rows(*m));
  EXPECT_EQ(2, m->GetLines()->GetLineAttribute(0)->Bookmark);
}

TEST(QvMemoEditRoundTrip, DeleteAcrossASoftWrapRemovesTheNextCharacter) {
  // No line break lies between a row and its continuation: Delete at the row's end takes the
  // first character of the continuation. The rows are laid out again by the view; the text is
  // what counts here.
  auto m = NewMemo(L"abcd\r\nefgh");
  WrappedSecondRow(*m);
  // The memo text leaves out soft breaks, so it is the same however the rows are laid out, unlike
  // the joined rows the other tests compare.
  const std::wstring before = m->GetMemoText();
  // Column 4 is the end of "abcd". At a hard break Delete would join the rows and lose no
  // character; here it takes the 'e'.
  TQvMemoTestPeer::SetSelectionFields(*m, 4, 0, 4, 0);
  m->DeleteChar(-1, -1);
  EXPECT_EQ(L"abcdfgh", m->GetMemoText());
  m->Undo();
  EXPECT_EQ(before, m->GetMemoText());
  m->Redo();
  EXPECT_EQ(L"abcdfgh", m->GetMemoText());
}

TEST(QvMemoEditRoundTrip, ReadOnlyRefusesEveryChange) {
  auto m = NewMemo(L"ab\r\ncd");
  m->SetReadOnly(true);
  // The selection spans both rows, so the calls that delete a selection have something they could
  // remove.
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 1, 1);
  const std::function<void(TQvMemo&)> ops[] = {
      [](TQvMemo& e) { e.InsertChar(L'x'); },
      [](TQvMemo& e) { e.InsertText(L"x"); },
      [](TQvMemo& e) { e.InsertLine(0, L"x"); },
      [](TQvMemo& e) { e.InsertSelectionSilent(L"x"); },
      [](TQvMemo& e) { e.DeleteChar(-1, -1); },
      [](TQvMemo& e) { e.Backspace(); },
      [](TQvMemo& e) { e.DeleteWordLeft(); },
      [](TQvMemo& e) { e.DeleteSelection(true, true, false, false); },
      [](TQvMemo& e) { e.DeleteSelectionSilent(); },
      [](TQvMemo& e) { e.DeleteLine(-1); },
      [](TQvMemo& e) { e.SmartPasteText(L"x", false, true, -1, false); },
      [](TQvMemo& e) { e.DuplicateCurrentLine(); },
  };
  // The calls share one memo. The text check catches the silent calls as well, which would leave
  // no trace in the undo list.
  for (const auto& op : ops) op(*m);
  EXPECT_EQ(L"ab|cd", Rows(*m));
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

TEST(QvMemoEditRoundTrip, SilentInsertRecordsNothing) {
  auto m = NewMemo(L"xyz");
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 1, 0);
  // The text is split into rows just as InsertText does it, but the undo list must stay empty.
  m->InsertSelectionSilent(L"a\r\nb");
  EXPECT_EQ(L"xa|byz", Rows(*m));
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

}  // namespace

TEST(QvMemoEditRoundTrip, AFailedUndoIsReportedThroughThePromptPathAndClearsTheList) {
  std::vector<std::wstring> shown;
  // Takes the place of the message box: the text is kept for the checks and the prompt is answered
  // at once, so the test never waits for a user.
  const TPromptAnswerer before = SetPromptAnswerer([&](const TPromptRequest& r) {
    shown.push_back(r.Text);
    return mrOk;
  });
  auto m = NewMemo(L"");
  Type(*m, L"abc");
  // The typed text is no longer where it was typed: undoing it must not delete other text.
  m->GetLines()->Put(0, L"xyz");
  // The step holds "abc" at columns 0 to 3, where the row now reads "xyz". Undo must notice the
  // difference, leave the row alone and report it.
  m->Undo();
  // Restored before the checks, because a failing ASSERT returns from the test and the answerer
  // refers to the local list of shown texts.
  SetPromptAnswerer(before);
  EXPECT_EQ(L"xyz", Rows(*m));
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(L"We have encountered an undo error. The undo buffer has been cleared.", shown[0]);
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

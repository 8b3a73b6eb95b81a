// The caret and selection commands of the component: where each leaves the caret and the
// selection for a text and a starting caret, which macro step it records, and that the hex view
// refuses the commands it would answer with its own movement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoMacroHolder.h"

using memotest::NewMemoOnForm;
using memotest::Show;
using memotest::Snap;
using memotest::TEditSnapshot;

namespace {

// Runs the editor's caret and selection commands and compares the caret, the selection, the text
// and the recorded macro steps with what is expected. Simple commands are rows of a table:
// RunCases builds a new editor on a form for each case, puts the caret and anchor in place,
// switches macro recording on, runs the command and compares a snapshot. Tests that need more
// state, such as block mode, several cursors, scrolling, folds or the hex view, drive one editor
// through a sequence in which each step builds on the state the last one left.
struct TCaretCase {
  const char* Name;
  const wchar_t* Text;  // rows separated by CR LF
  int X, Y;             // the caret; with AX >= 0 a selection from (AX, AY) to it
  int AX, AY;
  std::function<void(TQvMemo&)> Run;
  TEditSnapshot Want;  // rows joined with "|"; selection -1s when only the caret
  const char* Macro;   // the step recorded, "" for none
};

// The caret at (x, y) with the anchor at (ax, ay) when ax >= 0.
void Place(TQvMemo& m, int x, int y, int ax, int ay) {
  // The order matters: the caret is moved and any selection dropped before the anchor is written,
  // so nothing left over from the move shows up in a case that starts without a selection.
  m.SetCursor(x, y, true);
  m.ClearSelection(false);
  // The anchor goes in first and the caret second, so the caret is the active end. An anchor
  // behind the caret position, as in a backward selection, is kept as it is.
  if (ax >= 0) TQvMemoTestPeer::SetSelectionFields(m, ax, ay, x, y);
}

// Joins the recorded items without adding a separator, so the blanks in the expected strings are
// part of the items. Narrowing each character by a cast is enough for the digits and blanks
// compared here, but would garble text outside the narrow character range.
std::string Macro(TQvMemo& m) {
  std::string out;
  for (const std::wstring& s : m.GetMacroHolder()->GetItems())
    for (wchar_t c : s) out += static_cast<char>(c);
  return out;
}

// Each case gets its own editor, so no caret, selection or macro step carries over from one case
// to the next.
void RunCases(const std::vector<TCaretCase>& cases) {
  for (const TCaretCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    Place(m, c.X, c.Y, c.AX, c.AY);
    // Recording starts after Place, so the expected steps hold only what the command itself
    // records.
    m.SetRecordMacro(true);
    c.Run(m);
    // Both sides go through Show, so a mismatch prints as readable text.
    EXPECT_EQ(Show(c.Want), Show(Snap(m)));
    EXPECT_EQ(std::string(c.Macro), Macro(m));
  }
}

TEST(CaretCommands, MovesLeaveCaretAndSelection) {
  std::vector<TCaretCase> cases = {
      {"home", L"  abc def", 6, 0, -1, 0, [](TQvMemo& m) { m.acnHome(); }, {L"  abc def", 0, 0}, "7 0 "},
      {"end", L"abc\r\nxy", 1, 0, -1, 0, [](TQvMemo& m) { m.acnEnd(); }, {L"abc|xy", 3, 0}, "8 0 "},
      {"document start clears the selection", L"ab\r\ncd\r\nef", 1, 2, 0, 1,
       [](TQvMemo& m) { m.acnDocumentBeginning(); }, {L"ab|cd|ef", 0, 0}, "40 0 "},
      {"document end", L"ab\r\ncd\r\nefg", 1, 0, -1, 0, [](TQvMemo& m) { m.acnDocumentEnd(); },
       {L"ab|cd|efg", 3, 2}, "41 0 "},
      {"next word", L"alpha beta", 0, 0, -1, 0, [](TQvMemo& m) { m.acnNextWord(false, true); },
       {L"alpha beta", 6, 0}, "42 0 "},
      {"previous word", L"alpha beta", 10, 0, -1, 0, [](TQvMemo& m) { m.acnPreviousWord(false, false); },
       {L"alpha beta", 6, 0}, "43 0 "},
      {"go to line 0 is the first line", L"a\r\nbb\r\nccc", 1, 2, -1, 0,
       [](TQvMemo& m) { EXPECT_TRUE(m.acnGotoLine(0, 1, false)); }, {L"a|bb|ccc", 1, 0}, "64 0 "},
      {"go to a line past the end is the last line, a long column its end", L"a\r\nbb\r\nccc", 0, 0, -1, 0,
       [](TQvMemo& m) { EXPECT_TRUE(m.acnGotoLine(99, 50, false)); }, {L"a|bb|ccc", 3, 2}, "64 0 "},
      {"go to a line extending the selection", L"a\r\nbb\r\nccc", 0, 0, -1, 0,
       [](TQvMemo& m) { EXPECT_TRUE(m.acnGotoLine(2, 1, true)); }, {L"a|bb|ccc", 1, 1, 0, 0, 1, 1}, "64 0 "},
      {"go to a line in an empty document", L"", 0, 0, -1, 0,
       [](TQvMemo& m) { m.acnGotoLine(3, 0, false); }, {L"", 0, 0}, "64 0 "},
      {"page down in a short document", L"a\r\nbb\r\nccc", 1, 0, -1, 0, [](TQvMemo& m) { m.acnScrollPageDown(); },
       {L"a|bb|ccc", 0, 2}, ""},
      {"page up in a short document", L"a\r\nbb\r\nccc", 2, 2, -1, 0, [](TQvMemo& m) { m.acnScrollPageUp(); },
       {L"a|bb|ccc", 0, 0}, ""},
      {"next occurrence of the word before the caret", L"foo bar\r\nxx FOO", 3, 0, -1, 0,
       [](TQvMemo& m) {
         std::wstring w;
         // The string goes in empty, so the command takes the word that ends at the caret and
         // hands it back. The match found is "FOO" on row 1, columns 3 to 6, so case is ignored.
         EXPECT_TRUE(m.acnNextOccurrence(w));
         EXPECT_EQ(L"foo", w);
       },
       {L"foo bar|xx FOO", 6, 1, 3, 1, 6, 1}, ""},
      {"previous occurrence of the selection", L"ab x ab y ab", 12, 0, 10, 0,
       [](TQvMemo& m) {
         std::wstring w;
         // The selection covers the last "ab", columns 10 to 12. The nearest one before it is at 5
         // to 7, not the first in the row.
         EXPECT_TRUE(m.acnPreviousOccurrence(w));
       },
       {L"ab x ab y ab", 7, 0, 5, 0, 7, 0}, ""},
      {"no occurrence below", L"ab x", 2, 0, -1, 0,
       [](TQvMemo& m) {
         std::wstring w = L"zz";
         // Neither the "zz" passed in nor the "ab" before the caret occurs a second time, so the
         // result is false and the caret stays where it was.
         EXPECT_FALSE(m.acnNextOccurrence(w));
       },
       {L"ab x", 2, 0}, ""},
      {"next edit point: an empty attribute value", L"<a href=\"\" id=''>", 0, 0, -1, 0,
       [](TQvMemo& m) { m.acnEmmetNextEditPoint(); }, {L"<a href=\"\" id=''>", 9, 0}, ""},
      {"next edit point: between tags on a later row", L"<p>x\r\n<b></b>", 3, 0, -1, 0,
       [](TQvMemo& m) { m.acnEmmetNextEditPoint(); }, {L"<p>x|<b></b>", 3, 1}, ""},
      {"next edit point: a blank row", L"<p>x\r\n  \r\n<b></b>", 1, 0, -1, 0,
       [](TQvMemo& m) { m.acnEmmetNextEditPoint(); }, {L"<p>x|  |<b></b>", 2, 1}, ""},
      {"previous edit point", L"<b></b> <i></i>", 14, 0, -1, 0,
       [](TQvMemo& m) { m.acnEmmetPreviousEditPoint(); }, {L"<b></b> <i></i>", 11, 0}, ""},
  };
  RunCases(cases);
}

TEST(CaretCommands, SelectionsExtendAndMake) {
  // In the expected snapshot the caret comes first, then the anchor, then the active end, which is
  // where the caret stands. A backward selection therefore has its anchor after its end: select up
  // from (2, 1) gives anchor (2, 1) and end (2, 0). Selecting everything above goes to the row's
  // start first, hence the two steps "7 0 35 0 " and an anchor at column 0. In the first brace
  // case the caret at 9 pairs the nearest "(" on its left, at 5, with the ")" at 10, although the
  // one at 5 is already closed at 7.
  std::vector<TCaretCase> cases = {
      {"select right twice", L"abcd", 1, 0, -1, 0,
       [](TQvMemo& m) {
         // The anchor stays at 1 while the caret goes to 2 and then 3; each call records its own
         // step.
         m.acnSelectRight();
         m.acnSelectRight();
       },
       {L"abcd", 3, 0, 1, 0, 3, 0}, "30 0 30 0 "},
      {"select down on the last row runs to its end", L"ab\r\ncdef", 1, 1, -1, 0,
       [](TQvMemo& m) { m.acnSelectDown(); }, {L"ab|cdef", 4, 1, 1, 1, 4, 1}, "28 0 "},
      {"select up", L"abc\r\ndef", 2, 1, -1, 0, [](TQvMemo& m) { m.acnSelectUp(); }, {L"abc|def", 2, 0, 2, 1, 2, 0},
       "27 0 "},
      {"select to the row's start and end", L"hello world", 5, 0, -1, 0,
       [](TQvMemo& m) {
         // The second command starts from the same anchor, column 5, so the selection shrinks back
         // and ends as 5 to 0 rather than covering the whole row.
         m.acnSelectToEOL();
         m.acnSelectToBOL();
       },
       {L"hello world", 0, 0, 5, 0, 0, 0}, "38 0 37 0 "},
      {"select the next word", L"one two", 0, 0, -1, 0, [](TQvMemo& m) { m.acnSelectNextWord(false, false, false); },
       {L"one two", 3, 0, 0, 0, 3, 0}, "32 0 "},
      {"select to the document's end", L"ab\r\ncd", 1, 0, -1, 0, [](TQvMemo& m) { m.acnSelectEnd(); },
       {L"ab|cd", 2, 1, 1, 0, 2, 1}, "36 0 "},
      {"select everything above", L"ab\r\ncd", 1, 1, -1, 0, [](TQvMemo& m) { m.acnSelectAllAboveCurrent(); },
       {L"ab|cd", 0, 0, 0, 1, 0, 0}, "7 0 35 0 "},
      {"current line", L"ab\r\ncd\r\nef", 1, 1, -1, 0, [](TQvMemo& m) { m.AcnSelectCurrentLine(); },
       {L"ab|cd|ef", 0, 2, 0, 1, 0, 2}, ""},
      {"current line on the last row", L"ab\r\ncd", 1, 1, -1, 0, [](TQvMemo& m) { m.AcnSelectCurrentLine(); },
       {L"ab|cd", 2, 1, 0, 1, 2, 1}, ""},
      {"current word", L"say hello there", 6, 0, -1, 0, [](TQvMemo& m) { m.AcnSelectCurrentWord(); },
       {L"say hello there", 9, 0, 4, 0, 9, 0}, ""},
      {"current word with the caret after it", L"say hello there", 9, 0, -1, 0,
       [](TQvMemo& m) { m.AcnSelectCurrentWord(); }, {L"say hello there", 9, 0, 4, 0, 9, 0}, ""},
      {"paragraph", L"x\r\n\r\nab\r\ncde\r\n  \r\nz", 1, 3, -1, 0, [](TQvMemo& m) { m.acnSelectParagraph(); },
       {L"x||ab|cde|  |z", 3, 3, 0, 2, 3, 3}, "78 0 "},
      {"paragraph on a blank row changes nothing", L"ab\r\n \r\ncd", 1, 1, 0, 0,
       [](TQvMemo& m) { m.acnSelectParagraph(); }, {L"ab| |cd", 1, 1, 0, 0, 1, 1}, ""},
      {"brace pair without nesting counted", L"f(a, (b) c)", 9, 0, -1, 0,
       [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); }, {L"f(a, (b) c)", 10, 0, 6, 0, 10, 0}, ""},
      {"brace pair with its braces", L"x [ab] y", 4, 0, -1, 0, [](TQvMemo& m) { m.AcnSelectBraceEnclosed(true); },
       {L"x [ab] y", 6, 0, 2, 0, 6, 0}, ""},
      {"brace pair across rows", L"{\r\n  a\r\n}", 3, 1, -1, 0, [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); },
       {L"{|  a|}", 0, 2, 1, 0, 0, 2}, ""},
      {"no opening brace", L"abc)", 1, 0, -1, 0, [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); },
       {L"abc)", 1, 0}, ""},
      {"tag content without its blanks", L"<p>  word  </p>", 7, 0, -1, 0, [](TQvMemo& m) { m.AcnSelectTag(false); },
       {L"<p>  word  </p>", 9, 0, 5, 0, 9, 0}, ""},
      {"innermost tag whole", L"<div><b>x</b> y</div>", 14, 0, -1, 0, [](TQvMemo& m) { m.AcnSelectTag(true); },
       {L"<div><b>x</b> y</div>", 21, 0, 0, 0, 21, 0}, ""},
      {"the innermost element when the caret is in its start tag", L"<ul>\r\n  <li>a</li>\r\n</ul>", 3, 1, -1, 0,
       [](TQvMemo& m) { m.AcnSelectTag(false); }, {L"<ul>|  <li>a</li>|</ul>", 7, 1, 6, 1, 7, 1}, ""},
      {"content over rows", L"<ul>\r\n  <li>a</li>\r\n</ul>", 0, 2, -1, 0,
       [](TQvMemo& m) { m.AcnSelectTag(false); }, {L"<ul>|  <li>a</li>|</ul>", 12, 1, 2, 1, 12, 1}, ""},
      {"no tag around the caret", L"<b>x</b> y", 9, 0, -1, 0, [](TQvMemo& m) { m.AcnSelectTag(false); },
       {L"<b>x</b> y", 9, 0}, ""},
  };
  RunCases(cases);
}

TEST(CaretCommands, Sentences) {
  // A sentence includes its end mark but not the blanks before its first character: with the caret
  // at 10, "Two three." is columns 5 to 15. The point in "3.14" doesn't end one, while an empty
  // row and the document's ends do. The commands that select to one end keep the caret's old place
  // as the anchor, so from column 6 the selection is 6 to 15, and from column 12 it runs back to
  // 5.
  std::vector<TCaretCase> cases = {
      {"the sentence around the caret", L"One. Two three. Four", 10, 0, -1, 0,
       [](TQvMemo& m) { m.acnSelectSentence(); }, {L"One. Two three. Four", 15, 0, 5, 0, 15, 0}, "55 0 "},
      {"a point inside a number ends nothing", L"Pi is 3.14 today. Next", 3, 0, -1, 0,
       [](TQvMemo& m) { m.acnSelectSentence(); }, {L"Pi is 3.14 today. Next", 17, 0, 0, 0, 17, 0}, "55 0 "},
      {"over several rows", L"A long\r\nsentence here. B", 2, 1, -1, 0, [](TQvMemo& m) { m.acnSelectSentence(); },
       {L"A long|sentence here. B", 14, 1, 0, 0, 14, 1}, "55 0 "},
      {"an empty row ends it", L"No end\r\n\r\nNext", 2, 0, -1, 0, [](TQvMemo& m) { m.acnSelectSentence(); },
       {L"No end||Next", 6, 0, 0, 0, 6, 0}, "55 0 "},
      {"the next sentence starts on the next row's first character", L"Stop!\r\n   Go on. x", 5, 1, -1, 0,
       [](TQvMemo& m) { m.acnSelectSentence(); }, {L"Stop!|   Go on. x", 9, 1, 3, 1, 9, 1}, "55 0 "},
      {"the document's ends bound the sentence", L"no terminator at all", 4, 0, -1, 0,
       [](TQvMemo& m) { m.acnSelectSentence(); }, {L"no terminator at all", 20, 0, 0, 0, 20, 0}, "55 0 "},
      {"to the sentence's end", L"One. Two three. Four", 6, 0, -1, 0, [](TQvMemo& m) { m.acnSelectSentenceEnd(); },
       {L"One. Two three. Four", 15, 0, 6, 0, 15, 0}, "57 0 "},
      {"to the sentence's start", L"One. Two three. Four", 12, 0, -1, 0,
       [](TQvMemo& m) { m.acnSelectSentenceHome(); }, {L"One. Two three. Four", 5, 0, 12, 0, 5, 0}, "56 0 "},
      {"an ideographic full stop", L"\u6587\u3002\r\n\u6b21\u3002", 1, 1, -1, 0,
       [](TQvMemo& m) { m.acnSelectSentence(); }, {L"\u6587\u3002|\u6b21\u3002", 2, 1, 0, 1, 2, 1}, "55 0 "},
  };
  RunCases(cases);
}

TEST(CaretCommands, HexViewRefusesMovesItWouldMake) {
  // Takes in plain moves, extending selections, whole-unit selections and a block selection, since
  // each kind has to refuse by itself.
  const std::vector<std::pair<const char*, std::function<void(TQvMemo&)>>> commands = {
      {"home", [](TQvMemo& m) { m.acnHome(); }},
      {"end", [](TQvMemo& m) { m.acnEnd(); }},
      {"document start", [](TQvMemo& m) { m.acnDocumentBeginning(); }},
      {"document end", [](TQvMemo& m) { m.acnDocumentEnd(); }},
      {"next word", [](TQvMemo& m) { m.acnNextWord(false, false); }},
      {"go to line", [](TQvMemo& m) { m.acnGotoLine(1, 0, false); }},
      {"select left", [](TQvMemo& m) { m.acnSelectLeft(); }},
      {"select down", [](TQvMemo& m) { m.acnSelectDown(); }},
      {"select to row end", [](TQvMemo& m) { m.acnSelectToEOL(); }},
      {"select page down", [](TQvMemo& m) { m.acnSelectPageDown(); }},
      {"current line", [](TQvMemo& m) { m.AcnSelectCurrentLine(); }},
      {"sentence", [](TQvMemo& m) { m.acnSelectSentence(); }},
      {"block left", [](TQvMemo& m) { m.acnBlockSelectLeft(); }},
  };
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    auto f = NewMemoOnForm(L"ab cd\r\nef gh");
    TQvMemo& m = *f.Memo;
    m.SetCursor(2, 0, true);
    const TEditSnapshot before = Snap(m);
    // The flag is set directly through the test peer after the first snapshot, and taken back
    // before the second, so both snapshots are read in the text view and differ only if the
    // command moved something.
    TQvMemoTestPeer::HexView(m) = true;
    m.SetRecordMacro(true);
    run(m);
    TQvMemoTestPeer::HexView(m) = false;
    EXPECT_EQ(Show(before), Show(Snap(m)));
    EXPECT_EQ("", Macro(m));
    // Matters for the block command, which must not leave column mode switched on when it refuses
    // to move.
    EXPECT_FALSE(m.GetColumnMode());
  }
}

TEST(CaretCommands, BlockSelectionEndsAtThePlainMove) {
  auto f = NewMemoOnForm(L"abcd\r\nefgh\r\nijkl");
  TQvMemo& m = *f.Memo;
  m.SetCursor(1, 0, true);
  m.SetRecordMacro(true);
  // Down and then right from (1, 0) puts the active corner at (2, 1), so the block is column 1 of
  // rows 0 and 1: "b" and "f".
  m.acnBlockSelectDown();
  m.acnBlockSelectRight();
  EXPECT_TRUE(m.GetColumnMode());
  EXPECT_EQ(L"b\r\nf", m.GetColumnSelText());
  EXPECT_EQ("6 1 5 1 ", Macro(m));
  // An arrow key without Shift leaves the block mode the keyboard switched on.
  WORD key = VK_RIGHT;
  m.KeyDown(key, 0);
  EXPECT_FALSE(m.GetColumnMode());
  // So do the row-end commands.
  m.acnBlockSelectLeft();
  // Stops here if the mode didn't come on again, as the check after acnHome would then pass
  // without showing anything.
  ASSERT_TRUE(m.GetColumnMode());
  m.acnHome();
  EXPECT_FALSE(m.GetColumnMode());
  // A mode the user chose stays.
  m.SetColumnMode(true);
  m.acnEnd();
  EXPECT_TRUE(m.GetColumnMode());
}

TEST(CaretCommands, ChangedRowsAndFoldHeads) {
  auto f = NewMemoOnForm(memotest::Rows(8));
  TQvMemo& m = *f.Memo;
  // Only the rows set here count as changed (putting the text in marks rows too).
  for (int r = 0; r < 8; ++r) {
    // Both flags are cleared, since the searches below read the changed and the saved state
    // together.
    m.GetLineAttributes(r)->SetChanged(false);
    m.GetLineAttributes(r)->SetChangeSaved(false);
  }
  // Row 2 is changed and unsaved, row 5 changed and saved, row 6 marked only as saved. With
  // IncludeSaved all three count; without it only row 2 does.
  m.GetLineAttributes(2)->SetChanged(true);
  m.GetLineAttributes(5)->SetChanged(true);
  m.GetLineAttributes(5)->SetChangeSaved(true);
  m.GetLineAttributes(6)->SetChangeSaved(true);
  // The search starts beside the caret's row, never on it, and leaves the caret alone when nothing
  // is found. So going down from 2 without saved rows stays at 2, as rows 5 and 6 don't count,
  // while with them it stops at 5.
  struct {
    bool Down, IncludeSaved;
    int From, Want;
  } changed[] = {{true, false, 0, 2}, {true, false, 2, 2}, {true, true, 2, 5}, {false, true, 7, 6},
                 {false, false, 7, 2}, {false, false, 2, 2}};
  for (const auto& c : changed) {
    SCOPED_TRACE(testing::Message() << c.Down << c.IncludeSaved << c.From);
    m.SetCursor(0, c.From, true);
    if (c.Down)
      m.acnFindNextChangedLine(c.IncludeSaved);
    else
      m.acnFindPreviousChangedLine(c.IncludeSaved);
    EXPECT_EQ(c.Want, m.GetCurY());
  }

  // A fold over rows 1..3, a one-row node on row 5 (it starts and ends there), a region at 6.
  auto g = NewMemoOnForm(memotest::Rows(8));
  TQvMemo& n = *g.Memo;
  n.GetLineAttributes(1)->SetNodeHead(true);
  n.GetLineAttributes(3)->SetNodeEnd(true);
  n.GetLineAttributes(5)->SetNodeHead(true);
  n.GetLineAttributes(5)->SetNodeEnd(true);
  n.GetLineAttributes(6)->SetRgn_Begin(true);
  // Row 5 is passed over in both directions because its node starts and ends on the same row: down
  // from 1 goes to 6, and up from 6 goes to 1. From 6 down and from 1 up there is no further head,
  // so the caret stays.
  struct {
    bool Down;
    int From, Want;
  } nodes[] = {{true, 0, 1}, {true, 1, 6}, {true, 6, 6}, {false, 7, 6}, {false, 6, 1}, {false, 5, 1}, {false, 1, 1}};
  for (const auto& c : nodes) {
    SCOPED_TRACE(testing::Message() << c.Down << c.From);
    n.SetCursor(0, c.From, true);
    if (c.Down)
      n.acnFindNextNode();
    else
      n.acnFindPreviousNode();
    EXPECT_EQ(c.Want, n.GetCurY());
  }
}

TEST(CaretCommands, GoToLineUnderWordWrapLandsOnTheContinuationRow) {
  auto f = NewMemoOnForm(L"first\r\n" + std::wstring(100, L'x') + L"\r\nlast", 400, 320);
  TQvMemo& m = *f.Memo;
  m.SetWordWrap(true);
  ASSERT_TRUE(m.GetLines()->IsLineWrapped(2)) << "the long line wraps over rows";
  // Read from the wrapped text instead of being written as a number, because the place where the
  // row breaks depends on the font and the width.
  const int firstRow = m.GetLines()->GetLineLength(1);
  EXPECT_TRUE(m.acnGotoLine(2, firstRow + 3, false));
  EXPECT_EQ(2, m.GetCurY());
  EXPECT_EQ(3, m.GetCurX());
}

TEST(CaretCommands, ScrollingKeepsTheCaretOnTheRowsShown) {
  auto f = NewMemoOnForm(memotest::Rows(100), 400, 160);
  TQvMemo& m = *f.Memo;
  m.SetCursor(0, 0, true);
  // After two steps the top line is 2 and the caret's old row 0 is out of view, so the caret is
  // pulled along to row 2.
  m.acnScrollLineDown();
  m.acnScrollLineDown();
  EXPECT_EQ(2, m.GetTopLine());
  EXPECT_EQ(2, m.GetCurY()) << "the caret follows onto the top row";
  m.SetCursor(0, 20, true);
  // Setting the caret to row 20 may itself scroll the view, so the top line is read afterwards and
  // the next check is relative to it.
  const int top = m.GetTopLine();
  m.acnScrollLineUp();
  EXPECT_EQ(top - 1, m.GetTopLine());
  // The caret may stay or be moved, but has to lie between the top row and the last fully counted
  // visible row.
  EXPECT_LE(m.GetCurY(), m.GetTopLine() + m.GetVisibleRowMax() - 1);
  EXPECT_GE(m.GetCurY(), m.GetTopLine());

  // A page down keeps the caret on its screen row.
  m.SetTopLine(10);
  m.SetCursor(0, 12, true);
  m.acnScrollPageDown();
  EXPECT_GT(m.GetTopLine(), 10);
  EXPECT_EQ(2, m.GetCurY() - m.GetTopLine());
}

TEST(CaretCommands, InsertTogglesOverwriteAndTellsTheHost) {
  auto f = NewMemoOnForm(L"ab");
  TQvMemo& m = *f.Memo;
  std::vector<bool> told;
  // The handler notes each value it is given, which shows that it is called once per toggle and
  // gets the new state: true first, then false.
  m.SetOnOverwriteToggle([&](TObject*, bool& v) { told.push_back(v); });
  m.acnInsert();
  EXPECT_TRUE(m.GetOverwrite());
  m.acnInsert();
  EXPECT_FALSE(m.GetOverwrite());
  EXPECT_EQ((std::vector<bool>{true, false}), told);
}

TEST(CaretCommands, HomeAndEndAtEveryCursor) {
  auto f = NewMemoOnForm(L"abc\r\ndefg\r\nhi");
  TQvMemo& m = *f.Memo;
  m.SetCursor(1, 0, true);
  // The first entry has the same position as the main caret, so the list holds both places and
  // index 0 stands for the caret on row 0.
  m.AddMultiCursorPos(1, 0, 1, 0, 1, 0);
  m.AddMultiCursorPos(2, 1, 2, 1, 2, 1);
  m.acnEnd();
  // The count is checked before the list is indexed, and shows that moving the cursors neither
  // merged nor dropped one.
  ASSERT_EQ(2, m.GetMultiCursorCount());
  // Every cursor goes to the end of its own row: 3 for "abc" and 4 for "defg".
  EXPECT_EQ(3, m.GetMultiCursorList()[0].aCurX);
  EXPECT_EQ(4, m.GetMultiCursorList()[1].aCurX);
  m.acnHome();
  EXPECT_EQ(0, m.GetMultiCursorList()[0].aCurX);
  EXPECT_EQ(0, m.GetMultiCursorList()[1].aCurX);
}

TEST(CaretCommands, KeysHandedOverByAPopup) {
  auto f = NewMemoOnForm(L"  abc\r\nxy");
  TQvMemo& m = *f.Memo;
  m.SetCursor(3, 0, true);
  m.SetRecordMacro(true);
  WORD end = VK_END, home = VK_HOME, right = VK_RIGHT, ins = VK_INSERT;
  m.MsgKeyDown(end, 0);
  EXPECT_EQ(5, m.GetCurX());
  m.MsgKeyDown(home, 0);
  // Home goes to column 0, not to the first letter after the two leading blanks.
  EXPECT_EQ(0, m.GetCurX());
  m.MsgKeyDown(right, 0);
  EXPECT_EQ(1, m.GetCurX());
  m.MsgKeyDown(ins, 0);
  EXPECT_TRUE(m.GetOverwrite());
  // End and Home leave the same steps as acnEnd and acnHome do in the table above, "8 0 " and "7 0
  // ".
  EXPECT_EQ("8 0 7 0 5 1 ", Macro(m));
}

TEST(CaretCommands, MultiSelectionAddSkipAndUndo) {
  auto f = NewMemoOnForm(L"ab x ab\r\nab ab");
  TQvMemo& m = *f.Memo;
  // The word "ab" occurs at columns 0 and 5 of row 0 and at 0 and 3 of row 1. The selection covers
  // the first, and the commands below walk through the others in that order.
  m.SetSelection2(0, 0, 2, 0, false, false);
  m.acnMultiSelectionAddWord();
  EXPECT_EQ(L"ab", m.GetHighlightSelectionWord());
  // The first call gives two entries, the selection it started from and the occurrence at column
  // 5.
  ASSERT_EQ(2, m.GetMultiCursorCount());
  EXPECT_EQ(5, m.GetMultiCursorList()[1].aSelStartX);
  m.acnMultiSelectionAddWord();
  ASSERT_EQ(3, m.GetMultiCursorCount());
  EXPECT_EQ(1, m.GetMultiCursorList()[2].aCurY);
  EXPECT_EQ(0, m.GetMultiCursorList()[2].aSelStartX);
  // Skip: the last cursor goes, the next occurrence comes instead.
  m.ClearSelection(false);
  m.acnMultiSelectionSkipWord();
  // The count stays at 3: the cursor at row 1, column 0 was exchanged for the one at column 3.
  ASSERT_EQ(3, m.GetMultiCursorCount());
  EXPECT_EQ(1, m.GetMultiCursorList()[2].aCurY);
  EXPECT_EQ(3, m.GetMultiCursorList()[2].aSelStartX);
  // Undo: the last cursor goes and the occurrence before it comes back: the skip is undone.
  m.acnMultiSelectionUndoAddWord();
  ASSERT_EQ(3, m.GetMultiCursorCount());
  EXPECT_EQ(1, m.GetMultiCursorList()[2].aCurY);
  EXPECT_EQ(0, m.GetMultiCursorList()[2].aSelStartX);
  // Undone down to the first two: the caret inside the last one, nothing is added again.
  m.acnMultiSelectionUndoAddWord();
  // This time the occurrence before the removed cursor is the one at row 0, column 5, which
  // already has a cursor, so the count really drops.
  EXPECT_EQ(2, m.GetMultiCursorCount());
}

TEST(CaretCommands, TextAroundTheCaret) {
  // Quotes, "=", ";" and parentheses bound a path, while the colon and the backslashes of a drive
  // path belong to it. Plain words give an empty string.
  struct {
    const wchar_t* Row;
    int X;
    const wchar_t* Path;
  } paths[] = {
      {L"include \"sub/dir/file.h\" here", 14, L"sub/dir/file.h"},
      {L"see=docs/readme.txt;", 6, L"docs/readme.txt"},
      {L"plain words only", 3, L""},
      {L"a.txt", 5, L""},
      {L"x(C:\\tmp\\a.log)", 4, L"C:\\tmp\\a.log"},
  };
  for (const auto& c : paths) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Row)));
    auto f = NewMemoOnForm(c.Row);
    f.Memo->SetCursor(c.X, 0, true);
    EXPECT_EQ(std::wstring(c.Path), f.Memo->GetPathAtCursor());
  }
  // A selection is the path as it is.
  auto f = NewMemoOnForm(L"abc def");
  TQvMemo& m = *f.Memo;
  // Columns 1 to 5 hold a blank, at which a path search would stop; the selection comes back
  // whole.
  m.SetSelection2(1, 0, 5, 0, false, false);
  EXPECT_EQ(L"bc d", m.GetPathAtCursor());

  // The word: a one-row selection, widened to whole words on request and selected so.
  auto g = NewMemoOnForm(L"say hello there\r\nnext");
  TQvMemo& w = *g.Memo;
  w.SetSelection2(6, 0, 8, 0, false, false);
  // Asked without widening first, because the call with true changes the selection itself, and
  // "ll" would then no longer be what is selected.
  EXPECT_EQ(L"ll", w.GetWordAtCursor(false));
  EXPECT_EQ(L"hello", w.GetWordAtCursor(true));
  int sx, sy, ex, ey;
  // The widened selection is a side effect of the call: from 6 to 8 it has grown to 4 to 9, with
  // the caret at its end.
  w.GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(4, sx);
  EXPECT_EQ(9, ex);
  EXPECT_EQ(9, w.GetCurX());
  w.SetSelection2(5, 0, 2, 1, false, false);
  EXPECT_EQ(L"", w.GetWordAtCursor(true)) << "a selection over rows gives nothing";
  // With no selection left, the word around the caret is taken: column 11 lies inside "there".
  w.SetCursor(11, 0, true);
  w.ClearSelection(false);
  EXPECT_EQ(L"there", w.GetWordAtCursor(true));
}

}  // namespace

// The editor's small public services: the spelling check's own walk from word to word, the text
// and selection as offsets, the document as HTML, a row's bookmark, the here-document word, the
// token left of the caret, a comment opener at a row's start, the validity test the main window
// makes, and fold boundaries in a range of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;

namespace {

using TPos = std::pair<int, int>;  // (column, row)

// Every position a walk passes through, from (x, y) until a step no longer moves (at most 50).
std::vector<TPos> Walk(TQvCustomMemo& m, int x, int y, int dx) {
  m.SetSpellPos(x, y);
  std::vector<TPos> out{{x, y}};
  for (int step = 0; step < 50; ++step) {
    m.MoveToSpellWord(dx, 0);
    const TPos now{m.GetSpellPosX(), m.GetSpellPosY()};
    if (now == out.back()) return out;
    out.push_back(now);
  }
  ADD_FAILURE() << "the walk did not end";
  return out;
}

}  // namespace

// ---- The spelling check's walk ---------------------------------------------------------------

// Whole walks to each end of the document: every word start is a stop, a run of delimiters is
// crossed in one step, the next row is entered at its first non-blank, and a walk ends at the
// document's ends instead of starting over.
TEST(MemoUtilities, SpellWalksStopAtEveryWordAndEndAtTheDocumentsEnds) {
  struct TCase {
    const char* Name;
    const wchar_t* Text;
    TPos From;
    int Dx;
    std::vector<TPos> Want;
  } cases[] = {
      {"forward over rows", L"alpha beta\r\n  gamma", {0, 0}, 1, {{0, 0}, {6, 0}, {2, 1}, {7, 1}}},
      {"back over rows", L"alpha beta\r\n  gamma", {7, 1}, -1, {{7, 1}, {2, 1}, {0, 1}, {10, 0}, {6, 0}, {0, 0}}},
      {"forward over a delimiter run", L"foo...bar baz", {0, 0}, 1, {{0, 0}, {3, 0}, {6, 0}, {10, 0}, {13, 0}}},
      {"back over a delimiter run", L"foo...bar baz", {13, 0}, -1, {{13, 0}, {10, 0}, {6, 0}, {3, 0}, {0, 0}}},
      {"forward over empty rows", L"a\r\n\r\nb", {0, 0}, 1, {{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
      {"back from column 0 to the row above's end", L"ab cd\r\nef", {0, 1}, -1, {{0, 1}, {5, 0}, {3, 0}, {0, 0}}},
      {"forward from beyond the last row's end", L"ab", {9, 0}, 1, {{9, 0}, {2, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    EXPECT_EQ(c.Want, Walk(*m, c.From.first, c.From.second, c.Dx));
  }
}

// The walk has its own position: the caret neither moves nor decides where a step back starts.
TEST(MemoUtilities, SpellWalkLeavesTheCaretAloneAndStartsFromItsOwnPosition) {
  auto m = NewMemo(L"one two three\r\nfour");
  m->SetCursor(3, 1, true);
  m->SetSpellPos(8, 0);
  m->MoveToSpellWord(-1, 0);
  EXPECT_EQ(TPos(4, 0), TPos(m->GetSpellPosX(), m->GetSpellPosY()));
  m->MoveToSpellWord(1, 0);
  EXPECT_EQ(TPos(8, 0), TPos(m->GetSpellPosX(), m->GetSpellPosY()));
  EXPECT_EQ(TPos(3, 1), TPos(m->GetCurX(), m->GetCurY()));
  m->MoveToSpellWord(0, 5);  // no step
  EXPECT_EQ(TPos(8, 0), TPos(m->GetSpellPosX(), m->GetSpellPosY()));
}

// Rows hidden in a closed fold are stepped over; with only hidden rows below, the walk ends.
TEST(MemoUtilities, SpellWalkSkipsHiddenRows) {
  auto m = NewMemo(L"a\r\nb\r\nc\r\nd\r\ne");
  m->SetAllowNodes(true);
  for (int r : {1, 2, 4}) m->SetHiddenLine(r, true);
  EXPECT_EQ((std::vector<TPos>{{0, 0}, {0, 3}, {1, 3}}), Walk(*m, 0, 0, 1));
}

// In column mode a step does not leave its row: nothing past the row's end or back from column 0.
TEST(MemoUtilities, SpellWalkInColumnModeStaysOnItsRow) {
  auto m = NewMemo(L"ab\r\ncd");
  m->SetColumnModeValue(true);
  m->SetSpellPos(3, 0);
  m->MoveToSpellWord(1, 0);
  EXPECT_EQ(TPos(3, 0), TPos(m->GetSpellPosX(), m->GetSpellPosY()));
  m->SetSpellPos(0, 1);
  m->MoveToSpellWord(-1, 0);
  EXPECT_EQ(TPos(0, 1), TPos(m->GetSpellPosX(), m->GetSpellPosY()));
}

// ---- Text, selection and offsets ---------------------------------------------------------------

// Whatever the document's line breaks, the LF text counts each of them as one character, and the
// selection's offsets counted with one character per break index into that text.
TEST(MemoUtilities, SelectionOffsetsAgreeWithTheTextTheyCount) {
  struct TCase {
    const wchar_t* Text;
    int SX, SY, EX, EY;  // anchor, then active end
    int64_t Start1, Stop1, Start2, Stop2;  // offsets with line breaks of 1 and of 2 characters
    const wchar_t* Selected;
  } cases[] = {
      {L"ab\r\ncde\r\nf", 1, 1, 1, 2, 4, 8, 5, 10, L"de\nf"},
      {L"ab\r\ncde\r\nf", 1, 2, 1, 1, 4, 8, 5, 10, L"de\nf"},  // made backwards: text order
      {L"ab\ncde\nf", 0, 0, 2, 0, 0, 2, 0, 2, L"ab"},
      {L"ab\rcde\rf", 0, 1, 0, 2, 3, 7, 4, 9, L"cde\n"},
      {L"ab\r\ncde", 3, 1, 3, 1, 6, 6, 7, 7, L""},  // only the caret: both ends alike
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Text)));
    auto m = NewMemo(c.Text);
    const std::wstring lf = m->GetMemoTextLF();
    EXPECT_EQ(std::wstring::npos, lf.find(L'\r'));
    EXPECT_EQ(static_cast<size_t>(m->GetLines()->GetCount() - 1), std::count(lf.begin(), lf.end(), L'\n'));
    TQvMemoTestPeer::SetSelectionFields(*m, c.SX, c.SY, c.EX, c.EY);
    int64_t start = -1, stop = -1;
    m->GetSelection(start, stop, 1);
    EXPECT_EQ(std::make_pair(c.Start1, c.Stop1), std::make_pair(start, stop));
    EXPECT_EQ(c.Selected, lf.substr(static_cast<size_t>(start), static_cast<size_t>(stop - start)));
    m->GetSelection(start, stop, 2);
    EXPECT_EQ(std::make_pair(c.Start2, c.Stop2), std::make_pair(start, stop));
  }
}

// A CR LF document's LF text is one character shorter per line break, and the document's own
// offsets (two characters per CR LF) go back to positions.
TEST(MemoUtilities, TextWithSingleBreaksAndOffsetsBackToPositions) {
  auto m = NewMemo(L"a\r\nbb\r\n\r\nc");
  EXPECT_EQ(L"a\nbb\n\nc", m->GetMemoTextLF());
  EXPECT_EQ(m->GetMemoText().size() - 3, m->GetMemoTextLF().size());
  const std::pair<int64_t, TPos> cases[] = {{0, {0, 0}}, {1, {1, 0}}, {3, {0, 1}}, {5, {2, 1}},
                                             {7, {0, 2}}, {9, {0, 3}}, {10, {1, 3}}};
  for (const auto& [offset, want] : cases) {
    int x = -1, y = -1;
    m->PosFromText(offset, x, y);
    EXPECT_EQ(want, TPos(x, y)) << offset;
  }
}

// The plain HTML form: markup characters as entities, every line followed by "<br>".
TEST(MemoUtilities, DocumentAsHtmlEscapesAndBreaksEveryLine) {
  auto m = NewMemo();
  m->SetTabOptions(false, true);  // the tab stays a tab
  TQvMemoTestPeer::SetText(*m, L"a<b & c>\r\n\tx \"q\"\r\n");
  EXPECT_EQ(L"a&lt;b &amp; c&gt;<br>\tx \"q\"<br><br>", m->GetAsHtml());

  auto empty = NewMemo();
  empty->SetMemoText(L"");
  EXPECT_EQ(L"<br>", empty->GetAsHtml());  // an empty document is one empty line
}

// ---- Bookmarks -----------------------------------------------------------------------------------

TEST(MemoUtilities, BookmarkOfARowIsItsNumberOrMinusOne) {
  auto m = NewMemo(memotest::Rows(4));
  m->SetBookmark(1, 3);
  m->SetBookmark(3, 0);
  const std::pair<int, int> cases[] = {{-1, -1}, {0, -1}, {1, 3}, {2, -1}, {3, 0}, {4, -1}, {100, -1}};
  for (const auto& [row, want] : cases) EXPECT_EQ(want, m->GetBookmark(row)) << row;
}

// ---- Small text helpers ------------------------------------------------------------------------

TEST(MemoUtilities, QuotedWordIsTheLeadingQuotedStringOrFirstWord) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"", L""},
      {L"\"two words\" and more", L"\"two words\""},
      {L"'single' rest", L"'single'"},
      {L"'no second quote here", L"'no second quote here"},
      {L"\"", L"\""},
      {L"\"\"x", L"\"\""},
      {L"plain words here", L"plain"},
      {L"tab\tseparated", L"tab"},
      {L"alone", L"alone"},
      {L"mid\"quote\" x", L"mid\"quote\""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(want, TQvCustomMemo::ExtractQuotedWord(text)) << testing::PrintToString(std::wstring(text));
}

TEST(MemoUtilities, CommentOpenerCountsOnlyAtTheRowStart) {
  struct TCase {
    const wchar_t *Opener, *Line;
    bool SkipBlanks;
    int Want;  // 1-based position, 0 when not at the start
  } cases[] = {
      {L"//", L"  // note", true, 3},
      {L"//", L"  // note", false, 0},
      {L"//", L"x = 1; // later", true, 0},
      {L"//", L"\t\u00A0 //x", true, 4},
      {L"//", L"//", false, 1},
      {L"//", L"   ", true, 0},
      {L"//", L"  /", true, 0},
      {L"", L"abc", true, 0},
      {L"<!--", L" <!-- c -->", true, 2},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Want, TQvCustomMemo::FindCommentAtLineStart(c.Opener, c.Line, c.SkipBlanks))
        << testing::PrintToString(std::wstring(c.Line)) << " " << c.SkipBlanks;
}

// The token ends at a delimiter, a blank, a tab, a no-break space or a middle dot, and with a
// syntax also at its symbols and the apostrophe.
TEST(MemoUtilities, TokenLeftOfTheCaretBeginsAfterTheNearestDelimiter) {
  struct TCase {
    const char* Name;
    const wchar_t* Row;
    int Caret;
    const wchar_t* Symbols;  // null: no syntax
    int Want;
  } cases[] = {
      {"a symbol of the syntax", L"foo^bar", 7, L"^", 4},
      {"not without the syntax", L"foo^bar", 7, nullptr, 0},
      {"a built-in delimiter", L"foo.bar", 7, L".", 4},
      {"a blank", L"int value", 6, nullptr, 4},
      {"a middle dot", L"a\u00B7bc", 4, nullptr, 2},
      {"a no-break space", L"a\u00A0bc", 3, nullptr, 2},
      {"column 0", L"foo", 0, nullptr, 0},
      {"right after a delimiter", L"f(x", 2, nullptr, 2},
      {"beyond the row's end", L"abc", 6, nullptr, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Row);
    if (c.Symbols) {
      auto st = std::make_shared<TQvCustomMemoStyles>();
      st->SetSyntaxName(L"Test");
      st->SetSymbols(c.Symbols);
      m->SetSyntaxStyles(st);
    }
    m->SetCaretFields(c.Caret, 0);
    EXPECT_EQ(c.Want, m->FindBeginOfToken());
  }
}

// ---- The editor as a whole ---------------------------------------------------------------------

TEST(MemoUtilities, EditorIsValidOnlyEnabledPlacedAndNotClosing) {
  auto alone = NewMemo(L"x");
  EXPECT_FALSE(alone->IsValid());  // no parent window

  auto placed = NewMemoOnForm(L"x");
  EXPECT_TRUE(placed.Memo->IsValid());
  placed.Memo->SetEnabled(false);
  EXPECT_FALSE(placed.Memo->IsValid());
  placed.Memo->SetEnabled(true);
  placed.Memo->StopTimersAndThreads(false);
  EXPECT_FALSE(placed.Memo->IsValid());
}

TEST(MemoUtilities, FoldBoundaryInRangeLooksOnlyInsideTheStore) {
  auto m = NewMemo(memotest::Rows(6));
  m->GetLines()->GetLineAttribute(1)->SetNodeHead(true);
  m->GetLines()->GetLineAttribute(3)->SetRgn_End(true);
  m->GetLines()->GetLineAttribute(5)->SetNodeBegin(true);
  const struct {
    int First, Last;
    bool Want;
  } cases[] = {
      {0, 0, false}, {0, 1, true}, {2, 2, false}, {2, 3, true}, {4, 4, false}, {4, 5, true},
      {0, 6, false},   // the last row is the row count: false although earlier rows carry heads
      {-1, 1, false},  // a first row below 0
      {3, 2, false},   // last below first
  };
  for (const auto& c : cases) EXPECT_EQ(c.Want, m->HasFoldBoundaryInRange(c.First, c.Last)) << c.First << ".." << c.Last;

  auto plain = NewMemo(memotest::Rows(3));
  plain->GetLines()->GetLineAttribute(1)->SetNodeClosed(true);  // no boundary of its own
  plain->GetLines()->GetLineAttribute(2)->SetRgn_Begin(true);
  EXPECT_FALSE(plain->HasFoldBoundaryInRange(0, 1));
  EXPECT_TRUE(plain->HasFoldBoundaryInRange(0, 2));
}

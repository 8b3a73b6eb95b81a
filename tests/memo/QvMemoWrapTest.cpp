// Word wrap done by the editor: the break finders, the cut of one logical line, rewrapping a
// range in place against a whole rewrap, load-time cutting and a rewrap in slices with typing
// between them, the width rule after a resize, and a fault in the middle of a rewrap.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/StdCtrls.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;
using memotest::TMemoOnForm;

namespace {

using TRows = std::vector<std::pair<std::wstring, bool>>;  // text, Wrapped

TRows RowsOf(TQvCustomMemo& m) {
  TRows rows;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i)
    rows.emplace_back(m.GetLines()->Get(i), m.GetLines()->IsLineWrapped(i));
  return rows;
}

std::wstring Describe(const TRows& rows) {
  std::wstring s;
  for (const auto& r : rows) s += (r.second ? L"+" : L"|") + r.first + L"\n";
  return s;
}

// The client width that gives Columns visible columns. The resize itself rewraps nothing
// (as inside the main window's sizing loop): the tests rewrap the way they test.
void SetColumns(TQvCustomMemo& m, int Columns) {
  const bool held = TQvMemoTestPeer::SizeMove(m);
  TQvMemoTestPeer::SetSizeMove(m, true);
  int width = 400;
  for (int i = 0; i < 4 && m.GetVisiblePosCount() != Columns; ++i) {
    TQvMemoTestPeer::SetClientSize(m, width, 320);
    width += (Columns - m.GetVisiblePosCount()) * 8;
  }
  TQvMemoTestPeer::SetSizeMove(m, held);
  ASSERT_EQ(Columns, m.GetVisiblePosCount());
}

// An editor on a form without scroll bars (their coming and going would change the width),
// Columns wide, with Text, word wrap on.
TMemoOnForm WrappedMemo(const std::wstring& Text, int Columns) {
  TMemoOnForm f = NewMemoOnForm();
  f.Memo->SetScrollBars(ssNone);
  SetColumns(*f.Memo, Columns);
  TQvMemoTestPeer::SetText(*f.Memo, Text);
  f.Memo->SetWordWrap(true);
  return f;
}

// The rows a load of Text gives in an editor wrapping at Columns: what every rewrap must end as.
TRows RowsOfALoad(const std::wstring& Text, int Columns) {
  auto f = WrappedMemo(L"", Columns);
  TQvMemoTestPeer::SetText(*f.Memo, Text);
  return RowsOf(*f.Memo);
}

// The character offset of (x, y) in the text, counting a line break as 2.
int64_t OffsetOf(TQvCustomMemo& m, int x, int y) {
  int64_t pos = 0;
  m.TextFromPos(x, y, pos, 2);
  return pos;
}

// ---- Break finders ---------------------------------------------------------------------------------

TEST(QvMemoWrap, BreakFindersTakeTheLastBreakCharacterBeforeTheMargin) {
  auto f = NewMemoOnForm();
  TQvMemo& m = *f.Memo;
  const std::wstring a10(10, L'a'), b10(10, L'b');
  struct Case {
    std::wstring W;
    int Margin, Offset, Want;
  } cases[] = {
      {L"", 5, 5, 0},                         // empty: nothing
      {L"abc", 10, 5, 3},                     // the margin past the end: the whole text
      {a10 + L" " + b10, 15, 20, 11},         // after the blank
      {a10 + L"." + b10, 15, 20, 11},         // after punctuation
      {a10 + L"(" + b10, 15, 20, 10},         // an opening bracket starts the next row
      {a10 + b10 + a10, 20, 15, 19},          // no break: one before the margin
      {L"aaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 25, 15, 24},  // the blank lies too far back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << testing::PrintToString(c.W) << "' " << c.Margin);
    EXPECT_EQ(c.Want, m.FindLineBreakFromString(c.W, c.Margin, c.Offset));
    std::wstring w = c.W;
    EXPECT_EQ(c.Want, m.FindLineBreak(w, c.Margin, c.Offset));
  }
  // The string finder never cuts a row at its first 8 characters; the general one may.
  std::wstring early = L"aaa aaaaaaaaaaaaaaaaaaaa";
  EXPECT_EQ(6, m.FindLineBreakFromString(early, 7, 20));
  EXPECT_EQ(4, m.FindLineBreak(early, 7, 20));
  // The shaping engine's break opportunities: before any ideograph, after a blank; none in a
  // word.
  struct ComplexCase {
    std::wstring W;
    int X, Want;
  } complexCases[] = {
      {L"\u4E2D\u6587\u5B57\u7B26\u6D4B\u8BD5", 4, 3},
      {L"abc def", 6, 4},
      {L"abcdefgh", 6, 0},
      {L"", 3, 0},
  };
  for (ComplexCase& c : complexCases) {
    SCOPED_TRACE(testing::PrintToString(c.W));
    EXPECT_EQ(c.Want, m.GetComplexBreakPos(c.W, c.X));
  }
  // The buffer finder: a buffer shorter than the margin is taken whole.
  const std::wstring s = a10 + L" " + b10;
  EXPECT_EQ(8, m.FindLineBreakFromBuffer(s.data(), 8, 15, 20));
  EXPECT_EQ(11, m.FindLineBreakFromBuffer(s.data(), 21, 15, 20));
}

TEST(QvMemoWrap, ABlockCommentTerminatorIsNeverCutInTwo) {
  auto f = NewMemoOnForm();
  TQvMemo& m = *f.Memo;
  const std::wstring w = std::wstring(18, L'a') + L"*/" + std::wstring(10, L'b');
  EXPECT_EQ(19, m.FindLineBreakFromString(w, 20, 15));  // without a syntax: one before the margin
  m.SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
  m.GetSyntaxStyles()->SetCommentEndA(L"*/");
  EXPECT_EQ(18, m.FindLineBreakFromString(w, 20, 15));  // the terminator goes whole to the next row
  EXPECT_EQ(20, m.FindLineBreakFromString(w, 21, 15));  // ending after it: unchanged
  // Through a rewrap: the row ends before the terminator.
  auto g = WrappedMemo(std::wstring(78, L'x') + L"*/" + std::wstring(30, L'y'), 80);
  g.Memo->SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
  g.Memo->GetSyntaxStyles()->SetCommentEndA(L"*/");
  g.Memo->InvalidateWrap(0, 0, false, true, false);
  EXPECT_EQ(std::wstring(78, L'x'), g.Memo->GetLines()->Get(0));
  EXPECT_EQ(L"*/" + std::wstring(30, L'y'), g.Memo->GetLines()->Get(1));
}

// ---- One logical line ------------------------------------------------------------------------------

TEST(QvMemoWrap, LinesAreCutAtTheWidthLessOneAndAfterBreakCharacters) {
  struct Case {
    const char* Name;
    std::wstring Text;
    std::vector<int> Lengths;  // of the rows, the first one not wrapped
    int Columns = 80;
  } cases[] = {
      {"no break", std::wstring(200, L'x'), {79, 79, 42}},
      {"blank in the last 14", std::wstring(70, L'x') + L" " + std::wstring(100, L'y'), {71, 79, 21}},
      {"bracket moves down", std::wstring(70, L'x') + L"(" + std::wstring(100, L'y'), {70, 79, 22}},
      {"break too far back", std::wstring(55, L'x') + L" " + std::wstring(100, L'y'), {79, 77}},
      // 12 cells of indent count as 4 (no more) off the continuation rows' room and again off
      // where their break search starts, as loading cuts them.
      {"indent", std::wstring(12, L' ') + std::wstring(188, L'x'), {79, 71, 50}},
      // The line's last row gives up as much: drawn after its indent, it would pass the edge.
      {"indent, the last row", std::wstring(12, L' ') + std::wstring(140, L'x'), {79, 71, 2}},
      {"short", L"abc def", {7}},
      // A tab takes the columns to its stop (4): the row holds fewer characters, no wider.
      {"tab", L"\t" + std::wstring(100, L'x'), {76, 25}},
      {"tabs past the first 16", std::wstring(20, L'x') + L"\t\t" + std::wstring(100, L'y'), {73, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = WrappedMemo(c.Text, c.Columns);
    const TRows rows = RowsOf(*f.Memo);
    ASSERT_EQ(c.Lengths.size(), rows.size()) << Describe(rows);
    std::wstring joined;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(c.Lengths[i], static_cast<int>(rows[i].first.size())) << i;
      EXPECT_EQ(i > 0, rows[i].second) << i;
      joined += rows[i].first;
    }
    EXPECT_EQ(c.Text, joined);
  }
}

TEST(QvMemoWrap, ALineGrowsAndShrinksInPlaceAndTheOthersStay) {
  const std::wstring line(150, L'q');
  auto f = WrappedMemo(L"first\r\n" + line + L"\r\nlast", 40);
  TQvMemo& m = *f.Memo;
  ASSERT_EQ(6u, RowsOf(m).size()) << Describe(RowsOf(m));  // the middle line: 39 * 3 + 33
  // Wider: only the middle line is rewrapped (an editing caller passes bWrapAll for its row).
  SetColumns(m, 80);
  m.InvalidateWrap(3, 3, false, true, true);
  TRows rows = RowsOf(m);
  ASSERT_EQ(4u, rows.size()) << Describe(rows);
  EXPECT_EQ(L"first", rows[0].first);
  EXPECT_EQ(79u, rows[1].first.size());
  EXPECT_TRUE(rows[2].second);
  EXPECT_EQ(L"last", rows[3].first);
  EXPECT_FALSE(rows[3].second);
  // Narrower again: the new rows come right after the line's old ones.
  SetColumns(m, 30);
  m.InvalidateWrap(1, 1, false, true, true);
  rows = RowsOf(m);
  ASSERT_EQ(8u, rows.size()) << Describe(rows);
  EXPECT_EQ(L"last", rows.back().first);
  EXPECT_EQ(L"first\r\n" + line + L"\r\nlast", m.GetMemoText());
}

// An edit rewraps its line without a full repaint: the line's rows must still be drawn again,
// and every row below them when the edit changed the row count (they moved).
TEST(QvMemoWrap, AnEditInAWrappedLineRepaintsItsRowsAndWhatMovedBelow) {
  const std::wstring para = L"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
  auto f = WrappedMemo(para + L"\r\n" + para + L"\r\nend", 24);
  TQvMemo& m = *f.Memo;
  ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
  const HWND w = m.GetHandle();
  const int H = m.GetCellSize().H;
  const int x = m.EditorRect(true, -1).left + 2;
  TFakeKeyboard kb;
  struct Case {
    const char* Name;
    int X, Y;  // the caret before the key: column, row
    WORD Key;
    wchar_t Char;
  } cases[] = {
      {"a letter in a continuation row", 3, 1, 'X', L'x'},
      {"a letter at the end of the last row", 3, -1, 'X', L'x'},
      {"Backspace inside a continuation row", 4, 2, VK_BACK, L'\b'},
      {"Delete at a row's start", 0, 1, VK_DELETE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int y = c.Y < 0 ? m.GetLines()->GetCount() - 1 : c.Y;
    m.SetCursor(c.X, y, false);
    UpdateWindow(w);
    ValidateRect(w, nullptr);
    kb.Press(w, c.Key, 0, c.Char);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(w, rgn, FALSE);
    int first = y, last = y;
    while (first > 0 && m.GetLines()->IsLineWrapped(first)) --first;
    while (last + 1 < m.GetLines()->GetCount() && m.GetLines()->IsLineWrapped(last + 1)) ++last;
    for (int r = first; r <= last; ++r) EXPECT_TRUE(PtInRegion(rgn, x, r * H + H / 2)) << "row " << r;
    DeleteObject(rgn);
  }
  // Letters typed at the start of the second line until its word no longer fits: the rows
  // below move down and are drawn again too, to the end of the text.
  const int second = [&] {
    int r = 1;
    while (m.GetLines()->IsLineWrapped(r)) ++r;
    return r;
  }();
  for (int i = 0; i < 40; ++i) {
    const int count = m.GetLines()->GetCount();
    m.SetCursor(0, second, false);
    UpdateWindow(w);
    ValidateRect(w, nullptr);
    kb.Press(w, 'X', 0, L'x');
    if (m.GetLines()->GetCount() == count) continue;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(w, rgn, FALSE);
    for (int r = second; r < m.GetLines()->GetCount(); ++r)
      EXPECT_TRUE(PtInRegion(rgn, x, r * H + H / 2)) << "row " << r;
    DeleteObject(rgn);
    return;
  }
  FAIL() << "the row count never changed: " << Describe(RowsOf(m));
}

TEST(QvMemoWrap, AWindowNarrowerThan16ColumnsIsNotRewrapped) {
  auto f = WrappedMemo(std::wstring(100, L'z'), 40);
  const TRows before = RowsOf(*f.Memo);
  SetColumns(*f.Memo, 15);
  f.Memo->InvalidateWrap(0, 0, true, true, true);
  EXPECT_EQ(before, RowsOf(*f.Memo));
}

TEST(QvMemoWrap, CaretAndSelectionKeepTheirOffsets) {
  // The caret at an offset where a row ends comes back at the start of the continuation row.
  const std::wstring text = L"ab\r\n" + std::wstring(100, L'k') + L"\r\ncd";
  auto f = WrappedMemo(text, 80);
  TQvMemo& m = *f.Memo;
  ASSERT_EQ(4, m.GetLines()->GetCount());
  SetColumns(m, 50);
  m.SetCursor(79, 1, true);  // offset 79 of the long line: 49 + 30 at the new width
  m.SetSelection2(3, 1, 10, 2, false, false);
  m.SetCaretFields(79, 1);
  const int64_t caret = OffsetOf(m, 79, 1), selStart = OffsetOf(m, 3, 1), selEnd = OffsetOf(m, 10, 2);
  m.InvalidateWrap(0, m.GetLines()->GetCount() - 1, true, true, true);
  ASSERT_EQ(5, m.GetLines()->GetCount()) << Describe(RowsOf(m));
  EXPECT_EQ(caret, OffsetOf(m, m.GetCurX(), m.GetCurY()));
  int sx, sy, ex, ey;
  m.GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(selStart, OffsetOf(m, sx, sy));
  EXPECT_EQ(selEnd, OffsetOf(m, ex, ey));
  // An offset that becomes the end of a row that a continuation row follows: the start of
  // that row.
  SetColumns(m, 80);
  m.InvalidateWrap(0, m.GetLines()->GetCount() - 1, true, true, true);
  ASSERT_EQ(4, m.GetLines()->GetCount());
  m.SetCaretFields(49, 1);
  SetColumns(m, 50);
  m.InvalidateWrap(1, 1, false, true, false);
  EXPECT_EQ(0, m.GetCurX());
  EXPECT_EQ(2, m.GetCurY());
}

TEST(QvMemoWrap, HardWrapTypesRealLineBreaksWithTheIndent) {
  const std::wstring text = L"  alpha beta gamma delta epsilon zeta eta";
  auto f = WrappedMemo(text, 80);
  TQvMemo& m = *f.Memo;
  m.SetRightMargin(20);
  m.SetWrapAtRightMargin(true);
  m.SetHardWrapAtRightMargin(true);
  ASSERT_TRUE(m.GetHardWrapAtRightMargin());
  m.SetCursor(static_cast<int>(text.size()), 0, true);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"!");
  const std::wstring got = m.GetMemoText();
  // Real lines, each continuation with the line's indent, no word past the margin, and the
  // words all there in their order.
  std::wstring joined;
  size_t at = 0;
  int lines = 0;
  while (at <= got.size()) {
    const size_t end = std::min(got.find(L"\r\n", at), got.size());
    std::wstring line = got.substr(at, end - at);
    // A blank after the last word may hang past the margin.
    EXPECT_LE(line.find_last_not_of(L' ') + 1, 20u) << testing::PrintToString(got);
    if (lines > 0) {
      EXPECT_EQ(L"  ", line.substr(0, 2)) << testing::PrintToString(got);
      line = line.substr(2);
    }
    joined += line;
    ++lines;
    at = end + 2;
  }
  EXPECT_GT(lines, 1);
  EXPECT_EQ(text + L"!", joined);
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) EXPECT_FALSE(m.GetLines()->IsLineWrapped(r)) << r;
  // The caret stays after the typed character.
  EXPECT_EQ(m.GetLines()->GetCount() - 1, m.GetCurY());
  EXPECT_EQ(m.GetLines()->GetLineLength(m.GetCurY()), m.GetCurX());
}

// ---- Equal results whichever way the rows were cut -------------------------------------------------

std::wstring RandomDocument(std::mt19937& rng) {
  static const wchar_t* words[] = {L"alpha", L"be", L"gamma(", L"x=1;", L"{", L"}", L"[idx]", L"<tag>",
                                   L"longwordwithoutanybreakcharacters", L"a,b", L"c.d", L":", L"9"};
  std::wstring doc;
  const int lines = std::uniform_int_distribution<int>(1, 30)(rng);
  for (int l = 0; l < lines; ++l) {
    if (l) doc += L"\r\n";
    // Indents of every kind of blank, deeper than the 4 cells a continuation row is indented.
    static const wchar_t blanks[] = {L' ', L' ', L'\t', 0x00A0};
    for (int b = std::uniform_int_distribution<int>(0, 8)(rng); b > 0; --b)
      doc += blanks[std::uniform_int_distribution<size_t>(0, std::size(blanks) - 1)(rng)];
    const int n = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int w = 0; w < n; ++w) {
      doc += words[std::uniform_int_distribution<size_t>(0, std::size(words) - 1)(rng)];
      if (std::uniform_int_distribution<int>(0, 3)(rng)) doc += L' ';
    }
  }
  return doc;
}

TEST(QvMemoWrap, InPlaceWholeLoadTimeAndSlicedRewrapsGiveEqualRows) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 25; ++round) {
    const std::wstring doc = RandomDocument(rng);
    const int from = std::uniform_int_distribution<int>(16, 120)(rng);
    const int to = std::uniform_int_distribution<int>(16, 120)(rng);
    SCOPED_TRACE(testing::Message() << "round " << round << " " << from << " -> " << to);

    // Load-time: the text set while the editor is already wrapping at the new width.
    const TRows want = RowsOfALoad(doc, to);

    // Whole: wrapped at the old width, then the whole document at the new one.
    auto whole = WrappedMemo(doc, from);
    SetColumns(*whole.Memo, to);
    whole.Memo->InvalidateWrap(0, whole.Memo->GetLines()->GetCount() - 1, true, true, true);
    EXPECT_EQ(want, RowsOf(*whole.Memo)) << Describe(want) << "---\n" << Describe(RowsOf(*whole.Memo));

    // In place: every row as an editing caller would rewrap it.
    auto inPlace = WrappedMemo(doc, from);
    SetColumns(*inPlace.Memo, to);
    inPlace.Memo->InvalidateWrap(0, inPlace.Memo->GetLines()->GetCount() - 1, false, true, false);
    EXPECT_EQ(want, RowsOf(*inPlace.Memo));

    // Sliced: two lines a slice, with a character typed between slices at a random place.
    auto sliced = WrappedMemo(doc, from);
    TQvMemo& m = *sliced.Memo;
    TQvMemoTestPeer::SetWrapSlices(m, 0, 2);
    const int rows = m.GetLines()->GetCount();
    m.SetCursor(0, std::uniform_int_distribution<int>(0, rows - 1)(rng), true);
    const int64_t caret = OffsetOf(m, m.GetCurX(), m.GetCurY());
    SetColumns(m, to);
    m.RewrapForWidth();
    EXPECT_EQ(caret, OffsetOf(m, m.GetCurX(), m.GetCurY()))
        << m.GetCurX() << "," << m.GetCurY() << " top " << m.GetTopLine() << "\n" << Describe(RowsOf(m));
    TFakeKeyboard kb;
    int typed = 0;
    while (m.WrapSlicesPending()) {
      m.RunWrapSlice();
      if (typed < 3 && std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
        const int row = std::uniform_int_distribution<int>(0, m.GetLines()->GetCount() - 1)(rng);
        m.SetCursor(0, row, true);
        kb.Type(m.GetHandle(), L"w ");
        ++typed;
      }
    }
    // The typed text is part of the document now: it is compared with a load of that text.
    const TRows typedWant = RowsOfALoad(m.GetMemoText(), to);
    EXPECT_EQ(typedWant, RowsOf(m)) << Describe(typedWant) << "---\n" << Describe(RowsOf(m));
  }
}

// Switching word wrap off joins every line's rows into one, and switching it on again cuts them
// as a load would; so does switching it on over rows a load cut at the forced length. The caret
// keeps its offset each time.
TEST(QvMemoWrap, SwitchingWordWrapOffAndOnGivesTheRowsOfALoad) {
  std::mt19937 rng(20261216);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The caret somewhere in the text; its offset.
  auto placeCaret = [&](TQvMemo& m) {
    const int y = pick(0, m.GetLines()->GetCount() - 1);
    m.SetCaretFields(pick(0, m.GetLines()->GetLineLength(y)), y);
    return OffsetOf(m, m.GetCurX(), m.GetCurY());
  };
  int forcedRows = 0;
  for (int round = 0; round < 20; ++round) {
    const std::wstring doc = RandomDocument(rng);
    const int from = pick(16, 120), to = pick(16, 120);
    SCOPED_TRACE(testing::Message() << "round " << round << " " << from << " -> " << to);
    TRows lines;
    for (size_t at = 0;;) {
      const size_t end = doc.find(L"\r\n", at);
      lines.emplace_back(doc.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at), false);
      if (end == std::wstring::npos) break;
      at = end + 2;
    }
    const TRows want = RowsOfALoad(doc, to);

    auto f = WrappedMemo(doc, from);
    TQvMemo& m = *f.Memo;
    int64_t caret = placeCaret(m);
    m.SetWordWrap(false);
    EXPECT_EQ(lines, RowsOf(m)) << Describe(RowsOf(m));
    EXPECT_EQ(caret, OffsetOf(m, m.GetCurX(), m.GetCurY()));
    SetColumns(m, to);
    caret = placeCaret(m);
    m.SetWordWrap(true);
    EXPECT_EQ(want, RowsOf(m)) << Describe(want) << "---\n" << Describe(RowsOf(m));
    EXPECT_EQ(caret, OffsetOf(m, m.GetCurX(), m.GetCurY()));

    TMemoOnForm forced = NewMemoOnForm();
    forced.Memo->SetScrollBars(ssNone);
    SetColumns(*forced.Memo, to);
    forced.Memo->SetForcewrapLength(37);
    TQvMemoTestPeer::SetText(*forced.Memo, doc);
    forcedRows += forced.Memo->GetLines()->GetCount() - static_cast<int>(lines.size());
    caret = placeCaret(*forced.Memo);
    forced.Memo->SetWordWrap(true);
    EXPECT_EQ(want, RowsOf(*forced.Memo)) << Describe(want) << "---\n" << Describe(RowsOf(*forced.Memo));
    EXPECT_EQ(caret, OffsetOf(*forced.Memo, forced.Memo->GetCurX(), forced.Memo->GetCurY()));
  }
  EXPECT_GT(forcedRows, 0) << "some load cut its lines at the forced length";
}

// Switching word wrap off keeps at the top the line whose row was at the top, wherever the
// caret is: at the end of the text, on the window's bottom row (where the horizontal bar that
// comes with the long lines makes the view scroll by a row), at the start. The caret stays in
// view.
TEST(QvMemoWrap, SwitchingWordWrapOffKeepsTheTopLine) {
  std::wstring doc;
  for (int l = 0; l < 40; ++l) {
    if (l) doc += L"\r\n";
    doc += L"L" + std::to_wstring(l);
    for (int w = 0; w < 60; ++w) doc += L" word";
  }
  struct Case {
    const char* Name;
    WORD Key;
    TShiftState Shift;
    int Presses;
  } cases[] = {
      {"Ctrl+End", VK_END, ssCtrl, 1},
      {"Down to the window's bottom row", VK_DOWN, 0, 0},
      {"Down past the window's bottom row", VK_DOWN, 0, 30},
      {"Ctrl+Home", VK_HOME, ssCtrl, 1},
  };
  TFakeKeyboard kb;
  // Painted once without wrap, as a document opened and then wrapped: the widest row seen
  // brings the horizontal bar back with word wrap off.
  TMemoOnForm f = NewMemoOnForm();
  TQvMemo& m = *f.Memo;
  m.SetGreedyVerticalScroll(true);
  TQvMemoTestPeer::SetText(m, doc);
  ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);
  UpdateWindow(m.GetHandle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    m.SetWordWrap(true);
    kb.Press(m.GetHandle(), VK_HOME, ssCtrl);
    UpdateWindow(m.GetHandle());
    ASSERT_GT(m.GetLines()->GetCount(), 200);
    const int presses = c.Presses ? c.Presses : m.GetVisibleRowMax() - 1;
    for (int i = 0; i < presses; ++i) kb.Press(m.GetHandle(), c.Key, c.Shift);
    const TRows rows = RowsOf(m);
    auto lineOfRow = [&](int row) {
      return static_cast<int>(
          std::count_if(rows.begin() + 1, rows.begin() + row + 1, [](const auto& r) { return !r.second; }));
    };
    const int top = m.GetTopLine(), caretLine = lineOfRow(m.GetCurY());
    m.SetWordWrap(false);
    ASSERT_EQ(40, m.GetLines()->GetCount());
    // The view may scroll by a row as the bar comes, so that the caret's row stays whole.
    EXPECT_TRUE(m.GetTopLine() == lineOfRow(top) || m.GetTopLine() == lineOfRow(top + 1))
        << "top " << m.GetTopLine() << ", the top row's line " << lineOfRow(top);
    EXPECT_EQ(m.GetTopLine(), m.GetRealTopLine());
    EXPECT_EQ(caretLine, m.GetCurY());
    EXPECT_LE(m.GetTopLine(), m.GetCurY());
    EXPECT_LT(m.GetCurY(), m.GetTopLine() + m.GetVisibleRowMax());
  }
}

// A line held one byte a character is cut where it is stored, one with wider characters from
// its text in UTF-16: both are cut alike (tabs at every place of the search's 16-character
// steps, blanks of each kind in the indent, Latin-1 letters, a comment terminator at the
// margin), whether the line was one row or several, and the rows of a line of one byte a
// character keep it so.
TEST(QvMemoWrap, LinesOfOneByteACharacterAreCutAsWiderOnes) {
  static const wchar_t* words[] = {L"\t", L"x\tyz", L"caf\u00E9", L"\u00FF\u00A0z", L"*/", L"(", L"a.b", L"word",
                                   L"longwordwithoutbreaks", L"\u0100wide"};
  static const wchar_t blanks[] = {L' ', L'\t', 0x00A0};
  std::mt19937 rng(20261216);
  for (int round = 0; round < 30; ++round) {
    std::wstring doc;
    const int lines = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int l = 0; l < lines; ++l) {
      if (l) doc += L"\r\n";
      for (int b = std::uniform_int_distribution<int>(0, 4)(rng); b > 0; --b) doc += blanks[rng() % std::size(blanks)];
      for (int w = std::uniform_int_distribution<int>(0, 50)(rng); w > 0; --w) {
        // Wide characters in about one line of four.
        doc += words[rng() % (std::size(words) - (l % 4 ? 1 : 0))];
        if (rng() % 3) doc += L' ';
      }
    }
    const int from = std::uniform_int_distribution<int>(16, 90)(rng);
    const int to = std::uniform_int_distribution<int>(16, 90)(rng);
    SCOPED_TRACE(testing::Message() << "round " << round << " " << from << " -> " << to);
    // Unwrapped (every line one row) and wrapped at another width (lines of several rows).
    for (const bool wrapped : {false, true}) {
      SCOPED_TRACE(wrapped ? "from rows of another width" : "from one row a line");
      TMemoOnForm f = WrappedMemo(L"", wrapped ? from : to);
      TQvMemo& m = *f.Memo;
      m.SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
      m.GetSyntaxStyles()->SetCommentEndA(L"*/");
      if (!wrapped) m.SetWordWrap(false);
      TQvMemoTestPeer::SetText(m, doc);
      SetColumns(m, to);
      if (wrapped)
        m.InvalidateWrap(0, m.GetLines()->GetCount() - 1, true, true, true);
      else
        m.SetWordWrap(true);
      TQvMemoStrings& rows = *m.GetLines();
      for (int r = 0; r < rows.GetCount();) {
        int n = 1;
        while (r + n < rows.GetCount() && rows.IsLineWrapped(r + n)) ++n;
        std::wstring line;
        for (int k = 0; k < n; ++k) line += rows.Get(r + k);
        // The pieces the same line gives cut from its text in UTF-16.
        const std::vector<std::pair<int, int>> pieces = rows.WrapPieces(line);
        ASSERT_EQ(pieces.size(), static_cast<size_t>(n)) << "line at row " << r << "\n" << Describe(RowsOf(m));
        for (int k = 0; k < n; ++k)
          EXPECT_EQ(line.substr(static_cast<size_t>(pieces[k].first - 1), static_cast<size_t>(pieces[k].second - pieces[k].first + 1)),
                    rows.Get(r + k)) << "row " << r + k;
        const bool narrow = std::all_of(line.begin(), line.end(), [](wchar_t c) { return c < 0x100; });
        for (int k = 0; k < n && narrow; ++k) EXPECT_TRUE(rows.IsRowNarrow(r + k)) << "row " << r + k;
        r += n;
      }
    }
  }
}

// A document large enough for a whole rewrap to cut its lines of one byte a character ahead on
// helper threads: its rows equal a load's, whether its lines were one row each or rows of another
// width (some continuing past the helpers' parts of rows), and the rewrap takes every line cut
// ahead instead of cutting it again.
TEST(QvMemoWrap, AWholeRewrapOfALargeDocumentTakesItsCutsFromHelperThreads) {
  // The store is rewrapped below without the editor's own halt of its background work.
  memotest::TFakeWorkerScope workers;
  static const wchar_t* words[] = {L"\t", L"x\tyz", L"caf\u00E9", L"*/", L"(", L"a.b", L"word", L"",
                                   L"longwordwithoutanybreakcharactersatall", L"\u0100wide"};
  std::mt19937 rng(20261217);
  std::wstring doc;
  for (int l = 0; l < 9000; ++l) {
    if (l) doc += L"\r\n";
    for (int b = std::uniform_int_distribution<int>(0, 3)(rng); b > 0; --b) doc += L" \t\u00A0"[rng() % 3];
    for (int w = std::uniform_int_distribution<int>(0, 30)(rng); w > 0; --w) {
      doc += words[rng() % (std::size(words) - (l % 4 ? 1 : 0))];
      if (rng() % 3) doc += L' ';
    }
  }
  const int from = 23, to = 57;
  auto styled = [](TQvMemo& m) {
    m.SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
    m.GetSyntaxStyles()->SetCommentEndA(L"*/");
  };
  TRows want;
  {
    TMemoOnForm load = WrappedMemo(L"", to);
    styled(*load.Memo);
    TQvMemoTestPeer::SetText(*load.Memo, doc);
    want = RowsOf(*load.Memo);
  }

  SCOPED_TRACE("word wrap switched on over one row a line");
  TMemoOnForm unwrapped = WrappedMemo(L"", to);
  styled(*unwrapped.Memo);
  unwrapped.Memo->SetWordWrap(false);
  TQvMemoTestPeer::SetText(*unwrapped.Memo, doc);
  ASSERT_EQ(unwrapped.Memo->GetLines()->GetCount(), 9000);
  unwrapped.Memo->SetWordWrap(true);
  EXPECT_EQ(want, RowsOf(*unwrapped.Memo));

  SCOPED_TRACE("from rows of another width, run by run as a whole rewrap stores them");
  TMemoOnForm wrapped = WrappedMemo(L"", from);
  TQvMemo& m = *wrapped.Memo;
  styled(m);
  TQvMemoTestPeer::SetText(m, doc);
  SetColumns(m, to);
  TQvMemoStrings& lines = *m.GetLines();
  TQvMemoStrings::TCutAhead cuts(lines);
  ASSERT_GT(cuts.Lines(), 6000) << "the lines without a wide character";
  std::vector<int> offsets;
  std::vector<TQvMemoStrings::TLineRewrap> changed;
  for (int r = 0; r < lines.GetCount();) {
    int next = r, done = 0;
    lines.RewrapRun(r, lines.GetCount() - 1, 0, {}, offsets, changed, next, done);
    ASSERT_GT(next, r);
    r = next;
  }
  EXPECT_EQ(cuts.Taken(), cuts.Lines());
  EXPECT_EQ(want, RowsOf(m));
}

// A closed user fold over lines 2..4 of lines growing by 7 characters each: whatever a rewrap
// does to their rows, the head line shows its first row only, the lines inside show none, the
// others every row, and the visible count is the count of rows shown. Rows a hidden line gains
// used to come in shown, in the middle of the fold.
TEST(QvMemoWrap, AClosedFoldHidesTheRowsItsLinesGainOrLose) {
  memotest::TFakeWorkerScope workers;
  std::wstring doc;
  for (int i = 0; i < 12; ++i) doc += (i ? L"\r\n" : L"") + std::to_wstring(i) + L" " + std::wstring(30 + 7 * i, L'w') + L" end";
  const auto expectFolded = [](TQvMemo& m) {
    TQvMemoStrings& rows = *m.GetLines();
    int line = -1, shown = 0;
    for (int r = 0; r < rows.GetCount(); ++r) {
      const bool first = !rows.IsLineWrapped(r);
      line += first;
      const bool hidden = line > 2 && line < 5 ? true : line == 2 ? !first : false;
      EXPECT_EQ(hidden, m.IsLineHidden(r)) << "row " << r << " of line " << line;
      shown += !m.IsLineHidden(r);
    }
    EXPECT_EQ(shown, rows.GetVisibleCount());
  };
  for (const int kind : {0, 1, 2}) {
    for (const int to : {20, 25, 60, 90}) {
      SCOPED_TRACE(testing::Message() << (kind == 0 ? "whole" : kind == 1 ? "in place" : "sliced") << " to " << to);
      TMemoOnForm f = WrappedMemo(L"", 40);
      TQvMemo& m = *f.Memo;
      m.SetAllowNodes(true);
      TQvMemoTestPeer::SetText(m, doc);
      int head = -1, end = -1;
      for (int r = 0, line = -1; r < m.GetLines()->GetCount(); ++r) {
        line += !m.GetLines()->IsLineWrapped(r);
        if (line == 2 && head < 0) head = r;
        if (line == 4) end = r;
      }
      m.SelNodesAdd(head, end);
      m.ToggleNode(head, false, false);
      expectFolded(m);
      if (kind == 2) TQvMemoTestPeer::SetWrapSlices(m, 0, 2);
      SetColumns(m, to);
      if (kind == 0) {
        m.InvalidateWrap(0, m.GetLines()->GetCount() - 1, true, true, true);
      } else if (kind == 1) {
        m.InvalidateWrap(0, m.GetLines()->GetCount() - 1, false, true, false);
      } else {
        m.RewrapForWidth();
        while (m.WrapSlicesPending()) m.RunWrapSlice();
      }
      expectFolded(m);
    }
  }
}

// ---- Slices between messages ------------------------------------------------------------------------

// 200 lines of 120 letters after their numbers: many rows at any narrower width.
std::wstring NumberedLongLines() {
  std::wstring doc;
  for (int i = 0; i < 200; ++i) doc += (i ? L"\r\n" : L"") + std::to_wstring(i) + L" " + std::wstring(120, L'm');
  return doc;
}

TEST(QvMemoWrap, SlicesRunBetweenMessagesAndEditsAboveThemStayCorrect) {
  const std::wstring doc = NumberedLongLines();
  auto f = WrappedMemo(doc, 100);
  TQvMemo& m = *f.Memo;
  TQvMemoTestPeer::SetWrapSlices(m, 0, 10);
  SetColumns(m, 40);
  m.RewrapForWidth();
  ASSERT_TRUE(m.WrapSlicesPending());
  // The rows on screen are cut already: the top line takes 4 rows of at most 39.
  EXPECT_EQ(39u, m.GetLines()->Get(0).size());
  EXPECT_TRUE(m.GetLines()->IsLineWrapped(3));
  // Deleting whole lines above the slices' progress does not make them skip a line.
  m.RunWrapSlice();
  m.SetSelection2(0, 0, 0, 12, false, false);
  m.DeleteSelection({.Repaint = true, .Undo = true});
  // The application's idle processing runs the rest.
  for (int i = 0; i < 1000 && m.WrapSlicesPending(); ++i) Application->RunIdleSteps();
  EXPECT_FALSE(m.WrapSlicesPending());
  const TRows want = RowsOfALoad(m.GetMemoText(), 40);
  EXPECT_EQ(want, RowsOf(m));
  EXPECT_EQ(0, m.GetLines()->GetWrapMark() + 1);
}

// The width change leaves the bars to the slices: each one lays them out for the rows it left,
// so the range the bar offers matches the rows there are after every slice and at the end.
TEST(QvMemoWrap, TheVerticalBarFollowsEverySliceOfAWidthChange) {
  const std::wstring doc = NumberedLongLines();
  TMemoOnForm f = NewMemoOnForm();
  TQvMemo& m = *f.Memo;
  m.SetScrollBars(ssVertical);
  TQvMemoTestPeer::SetText(m, doc);
  m.SetWordWrap(true);
  ASSERT_TRUE(m.GetVScrollVisible());
  const int before = m.GetLines()->GetCount();
  TQvMemoTestPeer::SetWrapSlices(m, 0, 10);
  SetColumns(m, 40);
  m.RewrapForWidth();
  ASSERT_TRUE(m.WrapSlicesPending());
  int slices = 0;
  for (; slices < 1000 && m.WrapSlicesPending(); ++slices) {
    m.RunWrapSlice();
    ASSERT_EQ(m.GetVisibleLineCount(), m.GetVScrollMax()) << "after slice " << slices;
  }
  EXPECT_GT(slices, 2);
  EXPECT_FALSE(m.WrapSlicesPending());
  EXPECT_GT(m.GetLines()->GetCount(), before);
  EXPECT_EQ(m.GetLines()->GetCount(), m.GetVScrollMax());
  EXPECT_EQ(RowsOfALoad(m.GetMemoText(), 40), RowsOf(m));
}

// A resize that leaves its rewrap to slices leaves the system bar's range to them too (the frame
// does not pay for a range about to change); however the slices end, the system bar then shows
// the range, page and position the editor holds.
TEST(QvMemoWrap, TheSystemBarShowsTheEditorsRangeHoweverTheSlicesOfAResizeEnd) {
  const std::wstring doc = NumberedLongLines();
  enum TEnd { eRunOut, eWrapOff, eWholeRewrap, eIdle };
  const struct {
    const char* Name;
    TEnd End;
  } cases[] = {{"slices run out", eRunOut}, {"word wrap switched off", eWrapOff},
               {"a whole rewrap", eWholeRewrap}, {"the application's idle steps", eIdle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm f = NewMemoOnForm();
    TQvMemo& m = *f.Memo;
    m.SetScrollBars(ssVertical);
    TQvMemoTestPeer::SetText(m, doc);
    m.SetWordWrap(true);
    ASSERT_TRUE(m.GetVScrollVisible());
    TQvMemoTestPeer::SetWrapSlices(m, 0, 10);
    m.SetTopLine(30);
    // Through the window: WM_SIZE lays the editor out and starts the rewrap.
    TQvMemoTestPeer::SetClientSize(m, m.GetClientRect().right - 200, 320);
    ASSERT_TRUE(m.WrapSlicesPending());
    switch (c.End) {
      case eRunOut:
        for (int i = 0; i < 1000 && m.WrapSlicesPending(); ++i) m.RunWrapSlice();
        break;
      case eWrapOff:
        // The next idle step drops the slices.
        m.SetWordWrap(false);
        Application->RunIdleSteps();
        break;
      case eWholeRewrap: m.InvalidateWrap(0, m.GetLines()->GetCount() - 1, true, false, true); break;
      case eIdle:
        for (int i = 0; i < 1000 && m.WrapSlicesPending(); ++i) Application->RunIdleSteps();
        break;
    }
    ASSERT_FALSE(m.WrapSlicesPending());
    TScrollBar& bar = m.GetVertScrollBar();
    EXPECT_EQ(m.GetVScrollMax(), bar.GetMax());
    EXPECT_EQ(TQvMemoTestPeer::VScrollPage(m), bar.GetPageSize());
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(bar.GetHandle(), SB_CTL, &si));
    EXPECT_EQ(bar.GetMax(), si.nMax);
    EXPECT_EQ(bar.GetPosition(), si.nPos);
    EXPECT_EQ(bar.GetPageSize() > 0 ? bar.GetPageSize() : 0, static_cast<int>(si.nPage));
  }
}

// The lines on screen cut again for a new width outside a resize of the window (whose layout
// repaints the window anyway) leave the whole window to be painted again: at the end of the
// main window's sizing loop, and in a slice that finds the view moved past its progress (a
// jump) and cuts the rows shown first.
TEST(QvMemoWrap, ARewrapOfTheLinesOnScreenRepaintsTheWholeWindow) {
  std::wstring doc;
  for (int i = 0; i < 400; ++i) doc += (i ? L"\r\n" : L"") + std::to_wstring(i) + L" " + std::wstring(120, L'w');
  enum TWay { eSizeMoveLoop, eSliceAfterJump };
  const struct {
    const char* Name;
    TWay Way;
  } cases[] = {{"the end of the sizing loop", eSizeMoveLoop}, {"a slice after a jump", eSliceAfterJump}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm f = NewMemoOnForm();
    ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
    TQvMemo& m = *f.Memo;
    m.SetScrollBars(ssVertical);
    TQvMemoTestPeer::SetText(m, doc);
    m.SetWordWrap(true);
    TQvMemoTestPeer::SetWrapSlices(m, 0, 10);
    const TRows before = RowsOf(m);
    const HWND wnd = m.GetHandle();
    UpdateWindow(wnd);
    const int width = m.GetClientRect().right - 200;
    if (c.Way == eSliceAfterJump) {
      TQvMemoTestPeer::SetClientSize(m, width, 320);
      ASSERT_TRUE(m.WrapSlicesPending());
      m.SetTopLine(m.GetLines()->GetCount() - 5);
      ValidateRect(wnd, nullptr);
      m.RunWrapSlice();
    } else {
      m.EnterSizeMove();
      TQvMemoTestPeer::SetClientSize(m, width, 320);
      ValidateRect(wnd, nullptr);
      m.ExitSizeMove();
    }
    EXPECT_NE(before, RowsOf(m)) << "nothing was cut again";
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(wnd, &update, FALSE)) << "nothing to paint";
    const RECT client = m.GetClientRect();
    EXPECT_EQ(client.left, update.left);
    EXPECT_EQ(client.top, update.top);
    EXPECT_EQ(client.right, update.right);
    EXPECT_EQ(client.bottom, update.bottom);
  }
}

// A width change cuts the lines on screen at once, all of them, whether the window grew (the
// lines that filled the screen before fill less of it now) or shrank, with the top row inside
// a long line; the caret, off screen, keeps its offset.
TEST(QvMemoWrap, AWidthChangeCutsEveryLineOnScreenAtOnce) {
  std::wstring doc;
  for (int i = 0; i < 300; ++i) doc += (i ? L"\r\n" : L"") + std::to_wstring(i) + L" " + std::wstring((i * 37) % 500, L'm');
  struct {
    int From, To;
  } cases[] = {{100, 40}, {40, 100}, {17, 118}, {118, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
    auto f = WrappedMemo(doc, c.From);
    TQvMemo& m = *f.Memo;
    TQvMemoTestPeer::SetWrapSlices(m, 0, 10);
    m.SetCursor(3, 2, true);
    const int64_t caret = OffsetOf(m, m.GetCurX(), m.GetCurY());
    int top = m.GetLines()->GetCount() / 2;
    while (!m.GetLines()->IsLineWrapped(top)) ++top;
    m.SetTopLine(top);
    ASSERT_EQ(top, m.GetTopLine());
    SetColumns(m, c.To);
    m.RewrapForWidth();
    ASSERT_TRUE(m.WrapSlicesPending());
    const TRows now = RowsOf(m), want = RowsOfALoad(doc, c.To);
    // The top row's line, found by its number in both.
    int start = m.GetTopLine();
    while (start > 0 && now[static_cast<size_t>(start)].second) --start;
    const std::wstring head = now[static_cast<size_t>(start)].first.substr(0, 4);
    size_t wantStart = 0;
    while (wantStart < want.size() && (want[wantStart].second || want[wantStart].first.substr(0, 4) != head)) ++wantStart;
    ASSERT_LT(wantStart, want.size());
    const int rows = m.GetVisibleRowMax() + 1 + (m.GetTopLine() - start);
    for (int k = 0; k < rows && wantStart + k < want.size(); ++k)
      ASSERT_EQ(want[wantStart + static_cast<size_t>(k)], now[static_cast<size_t>(start + k)]) << "row " << start + k;
    EXPECT_EQ(caret, OffsetOf(m, m.GetCurX(), m.GetCurY()));
    for (int i = 0; i < 1000 && m.WrapSlicesPending(); ++i) m.RunWrapSlice();
    EXPECT_EQ(want, RowsOf(m));
  }
}

TEST(QvMemoWrap, AResizeRewrapsFrom13PixelsAndAfterTheSizeMoveLoop) {
  std::wstring doc;
  for (int i = 0; i < 10; ++i) doc += (i ? L"\r\n" : L"") + std::wstring(150, L'r');
  auto f = WrappedMemo(doc, 80);
  TQvMemo& m = *f.Memo;
  const auto width = [&] { return static_cast<int>(m.GetClientRect().right); };
  const TRows at80 = RowsOf(m);
  struct Step {
    const char* Name;
    int Grow;         // pixels added to the width
    bool SizeMove;    // inside the main window's move-or-size loop
    bool Rewrapped;
  } steps[] = {
      {"10 pixels", 10, false, false},
      {"3 more: 13 since the last rewrap", 3, false, true},
      {"while sizing", 40, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    const TRows before = RowsOf(m);
    if (s.SizeMove) m.EnterSizeMove();
    TQvMemoTestPeer::SetClientSize(m, width() + s.Grow, 320);
    m.ResizeEditor();
    EXPECT_EQ(s.Rewrapped, before != RowsOf(m));
  }
  // The loop's end rewraps for the width it left.
  m.ExitSizeMove();
  EXPECT_FALSE(TQvMemoTestPeer::SizeMove(m));
  EXPECT_EQ(RowsOfALoad(doc, m.GetVisiblePosCount()), RowsOf(m));
  EXPECT_NE(at80, RowsOf(m));
}

// A line moved by a line command from below the slices' progress to above it is still cut at the
// new width when the slices are done, and every row keeps its Wrapped flag.
TEST(QvMemoWrap, LinesMovedAcrossTheSlicesProgressAreRewrapped) {
  for (bool down : {true, false}) {
    SCOPED_TRACE(down ? "the line below climbs" : "the line moves up");
    std::wstring doc;
    for (int i = 0; i < 200; ++i) doc += (i ? L"\r\n" : L"") + std::to_wstring(i) + L" " + std::wstring(120, L'm');
    auto f = WrappedMemo(doc, 100);
    TQvMemo& m = *f.Memo;
    TQvMemoTestPeer::SetWrapSlices(m, 0, 10);
    SetColumns(m, 40);
    m.RewrapForWidth();
    m.RunWrapSlice();
    ASSERT_TRUE(m.WrapSlicesPending());
    const int mark = m.GetLines()->GetWrapMark();
    ASSERT_GT(mark, 0);
    ASSERT_FALSE(m.GetLines()->IsLineWrapped(mark));
    if (down) {
      m.SetCursor(0, mark - 1, true);  // the last line cut: the one below it climbs over it
      m.MoveLinesDown();
    } else {
      m.SetCursor(0, mark, true);  // the first line not cut yet goes above the progress
      m.MoveLinesUp();
    }
    // Back at the top, so that no slice cuts the moved line for being on screen.
    m.SetTopLine(0);
    ASSERT_LT(m.GetVisibleRowMax() + 1, m.GetLines()->GetWrapMark() - 4);
    for (int i = 0; i < 1000 && m.WrapSlicesPending(); ++i) m.RunWrapSlice();
    ASSERT_FALSE(m.WrapSlicesPending());
    const TRows want = RowsOfALoad(m.GetMemoText(), 40);
    EXPECT_EQ(want, RowsOf(m)) << Describe(want) << "---\n" << Describe(RowsOf(m));
  }
}

// ---- A fault in the middle ---------------------------------------------------------------------------

class TFaultMemo : public TQvMemo {
 public:
  TFaultMemo() : TQvMemo(nullptr) {}
  std::atomic<int> FailAfter{-1};  // calls of the break finders before one raises (on any thread)
  int FindLineBreakFromString(const std::wstring& W, int nMargin, int nOffset) override {
    Count();
    return TQvMemo::FindLineBreakFromString(W, nMargin, nOffset);
  }
  // Lines held one byte a character are cut where they are stored, by this finder.
  int FindLineBreakFromBytes(const char* W, int Len, int nMargin, int nOffset) override {
    Count();
    return TQvMemo::FindLineBreakFromBytes(W, Len, nMargin, nOffset);
  }
  void Count() {
    if (FailAfter >= 0 && FailAfter-- == 0) throw Exception(L"injected");
  }
};

// A fault memo on a form without scroll bars; it leaves the form before either goes.
struct TFaultMemoOnForm {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  std::unique_ptr<TFaultMemo> Memo = std::make_unique<TFaultMemo>();
  TFaultMemoOnForm() {
    Form->SetBounds(0, 0, 900, 400);
    Memo->AfterConstruction();
    Memo->SetParent(Form.get());
    Memo->SetBounds(0, 0, 800, 320);
    TQvMemoTestPeer::PinCell(*Memo);
    Memo->SetScrollBars(ssNone);
  }
  ~TFaultMemoOnForm() { Memo->SetParent(nullptr); }
};

TEST(QvMemoWrap, AFaultMidRewrapLeavesEventsAndWorkerRestored) {
  memotest::TFakeWorkerScope workers;
  TFaultMemoOnForm f;
  TFaultMemo* m = f.Memo.get();
  std::wstring doc;
  for (int i = 0; i < 20; ++i) doc += (i ? L"\r\n" : L"") + std::wstring(60, L'f') + L" " + std::wstring(60, L'g');
  TQvMemoTestPeer::SetText(*m, doc);
  m->SetWordWrap(true);
  m->SuspendThread(false);
  ASSERT_FALSE(m->GetHaltBkThread());
  int changes = 0;
  m->GetLines()->SetOnChange(nullptr);
  m->AttachLinesOnChange();
  SetColumns(*m, 40);
  m->FailAfter = 7;
  EXPECT_THROW(m->InvalidateWrap(0, m->GetLines()->GetCount() - 1, true, true, true), Exception);
  // The worker runs again, the change event is back, and the next rewrap is not refused.
  EXPECT_FALSE(m->GetHaltBkThread());
  m->SetOnChange([&](TObject*) { ++changes; });
  m->GetLines()->Add(L"one more");
  EXPECT_GT(changes, 0);
  m->FailAfter = -1;
  m->InvalidateWrap(0, m->GetLines()->GetCount() - 1, true, true, true);
  const TRows want = RowsOfALoad(m->GetMemoText(), 40);
  EXPECT_EQ(want, RowsOf(*m));
}

// A document large enough to be cut ahead on helper threads: a fault on one of them reaches the
// caller before anything is stored, and the next rewrap goes through.
TEST(QvMemoWrap, AFaultInACutAheadLeavesTheRowsAsTheyWere) {
  memotest::TFakeWorkerScope workers;
  TFaultMemoOnForm f;
  TFaultMemo* m = f.Memo.get();
  std::wstring doc;
  for (int i = 0; i < 10000; ++i) doc += (i ? L"\r\n" : L"") + std::to_wstring(i) + L" " + std::wstring(60, L'f') + L" g";
  SetColumns(*m, 90);
  TQvMemoTestPeer::SetText(*m, doc);
  m->SetWordWrap(true);
  m->SuspendThread(false);
  const TRows before = RowsOf(*m);
  SetColumns(*m, 40);
  m->FailAfter = 5000;
  EXPECT_THROW(m->InvalidateWrap(0, m->GetLines()->GetCount() - 1, true, true, true), Exception);
  EXPECT_EQ(before, RowsOf(*m));
  EXPECT_FALSE(m->GetHaltBkThread());
  m->FailAfter = -1;
  m->InvalidateWrap(0, m->GetLines()->GetCount() - 1, true, true, true);
  EXPECT_EQ(RowsOfALoad(doc, 40), RowsOf(*m));
}

}  // namespace

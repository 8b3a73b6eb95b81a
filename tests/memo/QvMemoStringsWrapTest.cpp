// Cutting logical lines into wrapped rows: forced wrap of very long lines, binary rows of 80,
// column and margin wrapping, the pixel way, indentation of continuation rows, replacing a
// wrapped line, the prepared-row setters, and unwrapping back to the same logical text.
#include <gtest/gtest.h>

#include <random>

#include "QvMemoStringsTestHost.h"

using namespace memotest;

namespace {

std::vector<size_t> Lengths(const TQvMemoStrings& s) {
  std::vector<size_t> out;
  for (int i = 0; i < s.GetCount(); ++i) out.push_back(static_cast<size_t>(s.GetLineLength(i)));
  return out;
}

// Words of 1 to 12 letters separated by one blank or punctuation and a blank.
std::wstring RandomProse(std::mt19937& rng, size_t len) {
  std::uniform_int_distribution<int> word(1, 12), letter(0, 25), sep(0, 9);
  std::wstring s;
  while (s.size() < len) {
    for (int n = word(rng); n > 0; --n) s += static_cast<wchar_t>(L'a' + letter(rng));
    const int k = sep(rng);
    s += k == 0 ? L", " : k == 1 ? L"(" : k == 2 ? L". " : L" ";
  }
  s.resize(len);
  return s;
}

}  // namespace

TEST(LineStoreWrap, VeryLongLineSwitchesForcedWrapOn) {
  TStoreWithHost w;
  w.Store.AddQuickLine(std::wstring(3001, L'a'), false);
  EXPECT_TRUE(w.Host.ForceWrap);
  EXPECT_EQ(Lengths(w.Store), (std::vector<size_t>{3000, 1}));
  EXPECT_EQ(WrappedFlags(w.Store), (std::vector<bool>{false, true}));
  int n = 0;
  EXPECT_EQ(w.Store.GetUnwrappedLine(1, n), std::wstring(3001, L'a'));
  EXPECT_EQ(n, 2);

  TStoreWithHost exact;
  exact.Store.AddQuickLine(std::wstring(3000, L'a'), false);
  EXPECT_FALSE(exact.Host.ForceWrap);
  EXPECT_EQ(exact.Store.GetCount(), 1);
}

TEST(LineStoreWrap, ShortLinesStayWhole) {
  TStoreWithHost w;
  w.Host.WordWrap = true;
  w.Host.VisiblePosCount = 5;
  w.Store.AddQuickLine(L"12345678", false);
  w.Store.InsertQuickLine(0, L"abcdefgh");
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"abcdefgh", L"12345678"}));
}

TEST(LineStoreWrap, BinaryRowsOf80KeepEveryByte) {
  TStoreWithHost w;
  w.Host.BinaryMode = true;
  std::wstring bytes(200, L'x');
  bytes[3] = L'\t';
  bytes[190] = L'\t';
  w.Store.AddQuickLine(bytes, false);
  EXPECT_EQ(Lengths(w.Store), (std::vector<size_t>{80, 80, 40}));
  EXPECT_EQ(WrappedFlags(w.Store), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(w.Store.Get(0)[3], L'\t');  // a tab byte stays a tab byte
  TStoreWithHost small;
  small.Host.BinaryMode = true;
  small.Store.AddQuickLine(L"a\tb", false);
  EXPECT_EQ(small.Store.Get(0), L"a\tb");
}

TEST(LineStoreWrap, ColumnWrappingBreaksAfterBlanksAndPunctuation) {
  const std::wstring text = L"The quick brown fox jumps over the lazy dog, again and again (and again).";
  struct Case {
    const char* What;
    int Visible;
    bool AtMargin;
    int Margin;
    bool AtColumn;
    int ColumnValue;
    size_t MaxRow;
  } cases[] = {
      {"window of 21 columns", 21, false, 0, false, 0, 21},
      {"window of 31 columns", 31, false, 0, false, 0, 31},
      {"right margin 15", 80, true, 15, false, 0, 16},
      {"column 12", 80, false, 0, true, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TStoreWithHost w;
    w.Host.WordWrap = true;
    w.Host.VisiblePosCount = c.Visible;
    w.Host.WrapAtRightMargin = c.AtMargin;
    w.Host.RightMargin = c.Margin;
    w.Host.WrapAtColumn = c.AtColumn;
    w.Host.WrapAtColumnValue = c.ColumnValue;
    w.Store.AddQuickLine(text, false);
    ASSERT_GT(w.Store.GetCount(), 1);
    for (int i = 0; i < w.Store.GetCount(); ++i) {
      SCOPED_TRACE(i);
      const std::wstring row = w.Store.Get(i);
      EXPECT_LE(row.size(), c.MaxRow);
      EXPECT_EQ(w.Store.IsLineWrapped(i), i > 0);
      // No word is cut: every row but the last ends where a blank or punctuation allows.
      if (i + 1 < w.Store.GetCount()) {
        EXPECT_TRUE(TStringsTestHost::IsBreakChar(row.back()) ||
                    TStringsTestHost::IsBreakChar(w.Store.Get(i + 1)[0]));
      }
    }
    int n = 0;
    EXPECT_EQ(w.Store.GetUnwrappedLine(w.Store.GetCount() - 1, n), text);
    EXPECT_EQ(n, w.Store.GetCount());
  }
}

TEST(LineStoreWrap, AbsoluteMarginCutsInsideWords) {
  TStoreWithHost w;
  w.Host.WordWrap = true;
  w.Host.WrapAtAbsoluteMargin = true;
  w.Host.VisiblePosCount = 10;
  const std::wstring text = L"abcdefghij klmnopqrstuvwxyz 0123456";
  w.Store.AddQuickLine(text, false);
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"abcdefghij", L" klmnopqrs", L"tuvwxyz 01", L"23456"}));
}

TEST(LineStoreWrap, PixelWayCutsALongWordAtTheWidth) {
  TStoreWithHost w;
  w.Host.WordWrap = true;
  w.Host.MonospacedFont = false;
  w.Host.VisiblePosCount = 21;  // 20 cells of 8 pixels
  w.Store.InsertQuickLine(0, std::wstring(40, L'w'));
  EXPECT_EQ(Lengths(w.Store), (std::vector<size_t>{20, 20}));
  // A blank inside the last 15 characters is taken; an opening bracket starts the next row.
  TStoreWithHost b;
  b.Host.WordWrap = true;
  b.Host.MonospacedFont = false;
  b.Host.VisiblePosCount = 21;
  b.Store.InsertQuickLine(0, L"aaaaaaaaaaaa bbbbbbbbbbbbbbbbb");
  EXPECT_EQ(Rows(b.Store), (std::vector<std::wstring>{L"aaaaaaaaaaaa ", L"bbbbbbbbbbbbbbbbb"}));
  b.Store.Clear();
  b.Store.InsertQuickLine(0, L"aaaaaaaaaaaaaa(bbbbbbbbbbbbbbb");
  EXPECT_EQ(Rows(b.Store), (std::vector<std::wstring>{L"aaaaaaaaaaaaaa", L"(bbbbbbbbbbbbbbb"}));
  // Narrow characters: more of them fit.
  TStoreWithHost p;
  p.Host.WordWrap = true;
  p.Host.MonospacedFont = false;
  p.Host.VisiblePosCount = 21;
  p.Host.Widths[L'i'] = 4;
  p.Store.InsertQuickLine(0, std::wstring(50, L'i'));
  EXPECT_EQ(Lengths(p.Store), (std::vector<size_t>{40, 10}));
  // Continuation rows of an inserted line are new rows that need spell checking.
  EXPECT_TRUE(p.Store.GetLineAttribute(1)->GetSpellCheck());
}

TEST(LineStoreWrap, IndentedContinuationRowsAreNarrower) {
  TStoreWithHost w;
  w.Host.WordWrap = true;
  w.Host.IndentWrappedLines = true;
  w.Host.VisiblePosCount = 31;  // room of 30 columns
  const std::wstring text = L"        " + std::wstring(100, L'x');
  w.Store.AddQuickLine(text, false);
  ASSERT_GE(w.Store.GetCount(), 3);
  EXPECT_EQ(w.Store.GetMainLineIndent(2), 8 * 8);
  // Continuation rows hold no more than the room left beside the indentation.
  for (int i = 1; i + 1 < w.Store.GetCount(); ++i) EXPECT_LE(w.Store.GetLineLength(i), 24);
  int n = 0;
  EXPECT_EQ(w.Store.GetUnwrappedLine(0, n), text);
  // A room below 12 columns becomes 12 and lets the rows scroll sideways.
  TStoreWithHost narrow;
  narrow.Host.WordWrap = true;
  narrow.Host.IndentWrappedLines = true;
  narrow.Host.VisiblePosCount = 16;
  narrow.Store.AddQuickLine(L"            " + std::wstring(60, L'y'), false);
  EXPECT_TRUE(narrow.Host.WordWrapHScroll);
}

TEST(LineStoreWrap, UnknownWidthLeavesTheLineWhole) {
  for (bool mono : {true, false}) {
    TStoreWithHost w;
    w.Host.WordWrap = true;
    w.Host.MonospacedFont = mono;
    w.Host.VisiblePosCount = 0;  // the text area is not measured yet
    w.Store.AddQuickLine(std::wstring(500, L'z'), false);
    w.Store.InsertQuickLine(0, std::wstring(500, L'y'));
    EXPECT_EQ(Lengths(w.Store), (std::vector<size_t>{500, 500}));
  }
}

TEST(LineStoreWrap, PutQuickLineRemovesTheOldContinuationRows) {
  for (const std::wstring& replacement : {std::wstring(20, L'n'), std::wstring(L"short")}) {
    SCOPED_TRACE(replacement.size());
    TStoreWithHost w;
    w.Host.WordWrap = true;
    w.Host.VisiblePosCount = 21;
    w.Store.AddQuickLine(L"first line that is long enough to need three rows of thirty", false);
    w.Store.AddQuickLine(L"next", false);
    ASSERT_EQ(w.Store.GetCount(), 4);
    int notified = 0;
    w.Store.SetOnChange([&](TObject*) { ++notified; });
    EXPECT_EQ(w.Store.PutQuickLine(0, replacement), 1);
    EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{replacement, L"next"}));
    EXPECT_EQ(w.Store.GetVisibleCount(), 2);
    EXPECT_EQ(notified, 2);  // one per deleted row
  }
  // A longer line reuses the continuation rows and adds what it needs.
  TStoreWithHost w;
  w.Host.WordWrap = true;
  w.Host.VisiblePosCount = 11;
  w.Store.AddQuickLine(L"aaaa bbbb cccc", false);
  w.Store.AddQuickLine(L"last", false);
  const std::wstring longer = L"dddd eeee ffff gggg hhhh";
  const int after = w.Store.PutQuickLine(0, longer);
  EXPECT_EQ(w.Store.Get(after), L"last");
  int n = 0;
  EXPECT_EQ(w.Store.GetUnwrappedLine(0, n), longer);
  EXPECT_EQ(n, after);
  // Past the end the line is inserted.
  const int past = w.Store.GetCount() + 1;
  const int afterTail = w.Store.PutQuickLine(past, L"tail");
  EXPECT_EQ(afterTail, past + 1);
  EXPECT_EQ(w.Store.GetCount(), past + 1);
  EXPECT_EQ(w.Store.Get(w.Store.GetCount() - 1), L"tail");
}

TEST(LineStoreWrap, InsertQuickLinePastTheEndLandsAtItsIndex) {
  TStoreWithHost w;
  w.Store.Add(L"a");
  w.Store.InsertQuickLine(3, L"\td");
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"a", L"", L"", L"    d"}));
}

TEST(LineStoreWrap, PreparedRowSetters) {
  TQvMemoStrings s(nullptr);
  for (int i = 0; i < 3; ++i) s.Add(L"row");
  s.GetLineAttribute(1)->SpellList.push_back({1, 1, 1, 1});
  s.PutWrapped(1, L"cont", true);
  TAttributeRef a = s.GetLineAttribute(1);
  EXPECT_EQ(s.Get(1), L"cont");
  EXPECT_TRUE(a->GetWrapped());
  EXPECT_TRUE(a->GetSpellCheck());
  EXPECT_TRUE(a->SpellList.empty());

  TAttribute first;
  first.Bookmark = 2;
  s.PutWrappedFirst(0, L"head", &first);
  EXPECT_EQ(s.Get(0), L"head");
  EXPECT_EQ(s.GetLineAttribute(0)->Bookmark, 2);

  s.GetLineAttribute(2)->Enabled = false;
  s.PutWrappedBuffer(2, L"0123456789", 3, 4);
  EXPECT_EQ(s.Get(2), L"2345");
  EXPECT_TRUE(s.GetLineAttribute(2)->Enabled);
  EXPECT_TRUE(s.GetLineAttribute(2)->GetWrapped());

  struct Case {
    std::wstring S;
    int x, len;
    std::wstring Row;
  } cases[] = {{L"abcdef", 2, 3, L"bcd"}, {L"abcdef", 0, 3, L""}, {L"abcdef", 7, 1, L""},
               {L"abcdef", 1, 0, L""},    {L"", 1, 3, L""},       {L"abcdef", 5, 10, L"ef"}};
  for (const Case& c : cases) {
    s.PutWrappedFirstBuffer(0, c.S, c.x, c.len);
    EXPECT_EQ(s.Get(0), c.Row);
  }
  EXPECT_FALSE(s.GetLineAttribute(0)->GetWrapped());
}

TEST(LineStoreWrap, ComplexScriptTest) {
  EXPECT_FALSE(TQvMemoStrings::IsTextComplex(L"plain latin text"));
  EXPECT_FALSE(TQvMemoStrings::IsTextComplex(L""));
  EXPECT_TRUE(TQvMemoStrings::IsTextComplex(L"\u0645\u0631\u062D\u0628\u0627"));  // Arabic
  TQvMemoStrings s(nullptr);
  s.Add(L"abc");
  EXPECT_FALSE(s.IsTextComplex(0));
  EXPECT_FALSE(s.IsTextComplex(4));
}

// Appending, inserting and replacing a line, whatever way cuts it, always gives rows that join
// back to the same logical text.
TEST(LineStoreWrap, RowsJoinBackToTheLogicalText) {
  struct Mode {
    const char* What;
    std::function<void(TStringsTestHost&)> Set;
  } modes[] = {
      {"columns", [](TStringsTestHost& h) { h.WordWrap = true; h.VisiblePosCount = 23; }},
      {"absolute", [](TStringsTestHost& h) { h.WordWrap = true; h.WrapAtAbsoluteMargin = true; h.VisiblePosCount = 17; }},
      {"at column", [](TStringsTestHost& h) { h.WordWrap = true; h.WrapAtColumn = true; h.WrapAtColumnValue = 13; }},
      {"right margin", [](TStringsTestHost& h) { h.WordWrap = true; h.WrapAtRightMargin = true; h.RightMargin = 19; }},
      {"pixels", [](TStringsTestHost& h) { h.WordWrap = true; h.MonospacedFont = false; h.VisiblePosCount = 25; h.Widths[L'm'] = 13; h.Widths[L'i'] = 3; }},
      {"indented", [](TStringsTestHost& h) { h.WordWrap = true; h.IndentWrappedLines = true; h.VisiblePosCount = 29; }},
      {"forced", [](TStringsTestHost& h) { h.ForcewrapLength = 37; }},
  };
  std::mt19937 rng(7);
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.What);
    for (int round = 0; round < 20; ++round) {
      std::wstring line = RandomProse(rng, 1 + rng() % 300);
      if (round % 3 == 0) line = L"    " + line;
      TStoreWithHost w;
      m.Set(w.Host);
      w.Store.AddQuickLine(L"before", false);
      w.Store.AddQuickLine(line, false);
      w.Store.AddQuickLine(L"after", false);
      int n = 0;
      ASSERT_EQ(w.Store.GetUnwrappedLine(1, n), line);
      EXPECT_EQ(w.Store.Get(1 + n), L"after");
      // Inserting the same line before it, and replacing it by another.
      w.Store.InsertQuickLine(1, line);
      int n2 = 0;
      EXPECT_EQ(w.Store.GetUnwrappedLine(1, n2), line);
      EXPECT_EQ(n2, n);
      const std::wstring other = RandomProse(rng, 1 + rng() % 300);
      const int next = w.Store.PutQuickLine(1 + n, other);
      int n3 = 0;
      EXPECT_EQ(w.Store.GetUnwrappedLine(1 + n, n3), other);
      EXPECT_EQ(next, 1 + n + n3);
      EXPECT_EQ(w.Store.Get(next), L"after");
      EXPECT_EQ(w.Store.GetVisibleCount(), w.Store.GetCount());
    }
  }
}

// The wrap mark (rows from it on may hold an older width) after rows change places: a row that
// came from at or below the mark to above it would never be rewrapped, so the mark goes up to
// the first row moved; a change above the mark, or no mark at all, leaves it.
TEST(LineStoreWrap, TheWrapMarkGoesUpToRowsThatChangedPlaces) {
  enum class TOp { Exchange, Move, Sort };
  const struct Case {
    const char* Name;
    TOp Op;
    int A, B, Mark, Want;
  } cases[] = {
      {"exchange across the mark", TOp::Exchange, 12, 3, 8, 3},
      {"exchange at the mark", TOp::Exchange, 8, 5, 8, 5},
      {"exchange above the mark", TOp::Exchange, 2, 5, 8, 8},
      {"exchange below the mark", TOp::Exchange, 10, 14, 8, 8},
      {"move up across the mark", TOp::Move, 15, 1, 8, 1},
      {"move down across the mark", TOp::Move, 1, 15, 8, 1},
      {"move above the mark", TOp::Move, 1, 6, 8, 8},
      {"sort", TOp::Sort, 0, 0, 8, 0},
      {"no mark", TOp::Exchange, 12, 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    for (int i = 0; i < 20; ++i) w.Store.Add(std::wstring(1, static_cast<wchar_t>(L'z' - i)));
    w.Store.SetWrapMark(c.Mark);
    const std::wstring moved = w.Store.Get(c.A);
    switch (c.Op) {
      case TOp::Exchange: w.Store.Exchange(c.A, c.B); break;
      case TOp::Move: w.Store.Move(c.A, c.B); break;
      case TOp::Sort: w.Store.Sort(); break;
    }
    EXPECT_EQ(c.Want, w.Store.GetWrapMark());
    if (c.Op != TOp::Sort) {
      EXPECT_EQ(moved, w.Store.Get(c.B));
    }
  }
}

// Rows, logical lines and positions: the documented cases, and the conversions checked as
// round-trip properties against a plain model over random wrapped documents.
#include <gtest/gtest.h>

#include <random>

#include "QvMemoStringsTestHost.h"

using namespace memotest;

namespace {

// A store whose rows have the given lengths (letters) and Wrapped flags; word wrap on.
struct TWrappedDoc : TStoreWithHost {
  // Row lengths in letters. The model methods below compute from Len and Wrapped alone, so after
  // the store's rows are edited they no longer describe it.
  std::vector<int> Len;
  std::vector<bool> Wrapped;

  // The two vectors must be equally long, and the first flag must be false: a document that opens
  // with a continuation row would put row 0 on logical line -1 in LineOf.
  TWrappedDoc(const std::vector<int>& lengths, const std::vector<bool>& wrapped) : Len(lengths), Wrapped(wrapped) {
    Host.WordWrap = true;
    for (size_t i = 0; i < Len.size(); ++i) {
      // Each row repeats one letter chosen by its index (row 0 is "a", row 4 is "e"), so a test
      // can tell which row it got back.
      Store.DoAdd(std::wstring(static_cast<size_t>(Len[i]), static_cast<wchar_t>(L'a' + i % 26)));
      // A set flag means the row continues the one above it. It is set by hand, so the layout
      // depends on no width setting of the host.
      Store.GetLineAttribute(static_cast<int>(i))->SetWrapped(Wrapped[i]);
    }
  }
  int Rows() const { return static_cast<int>(Len.size()); }
  // The model: logical line of a row, first row of a line, column inside the logical line.
  int LineOf(int row) const {
    int l = -1;
    for (int r = 0; r <= row; ++r)
      if (!Wrapped[static_cast<size_t>(r)]) ++l;
    return l;
  }
  // A line past the last one gives Rows(). The tests rely on that both for lookups beyond the end
  // and for measuring the last line as the distance to the next line's first row.
  int FirstRowOf(int line) const {
    int l = -1;
    for (int r = 0; r < Rows(); ++r)
      if (!Wrapped[static_cast<size_t>(r)] && ++l == line) return r;
    return Rows();
  }
  // Walks up to the first row of the line, adding the length of each row passed. With rows of 10
  // and 5 letters on one line, column 5 of row 1 is column 15 of the line.
  int ColumnInLine(int row, int col) const {
    for (int r = row; r > 0 && Wrapped[static_cast<size_t>(r)]; --r) col += Len[static_cast<size_t>(r - 1)];
    return col;
  }
  // Adds a break of brk characters only after rows whose successor starts a new line. Rows {3, 4,
  // 2} with the middle one wrapped and brk 2 put row 2 at 3 + 4 + 2 = 9.
  int64_t Offset(int row, int col, int brk) const {
    int64_t pos = 0;
    for (int r = 0; r < row; ++r) pos += Len[static_cast<size_t>(r)] + (Wrapped[static_cast<size_t>(r + 1)] ? 0 : brk);
    return pos + col;
  }
  // The first (row, column) that names a place: where rows of one logical line meet, the
  // end of the upper row (an empty continuation row is never chosen over the row above it).
  std::pair<int, int> FirstPlaceOfLine(int line, int cx) const {
    int row = FirstRowOf(line);
    // The strict comparison keeps a column equal to the row's length on the upper row: with rows
    // of 10 and 5, column 10 stays at (0, 10) and 15 becomes (1, 5). What exceeds the line's last
    // row stays there as a column past its end.
    while (row + 1 < Rows() && Wrapped[static_cast<size_t>(row + 1)] && cx > Len[static_cast<size_t>(row)]) {
      cx -= Len[static_cast<size_t>(row)];
      ++row;
    }
    return {row, cx};
  }
  std::pair<int, int> FirstPlaceOfOffset(int64_t pos, int brk) const {
    for (int row = 0; row < Rows(); ++row) {
      const int64_t start = Offset(row, 0, brk);
      // Takes the first row whose end reaches pos. An offset inside a two-character break lies
      // before the next row's start, so the difference is negative and is raised to column 0 of
      // that row.
      if (pos <= start + Len[static_cast<size_t>(row)]) return {row, static_cast<int>(std::max<int64_t>(pos - start, 0))};
    }
    // Beyond the text the answer is the last letter of the last row, not the place after it; an
    // empty last row gives column 0.
    return {Rows() - 1, std::max(Len.back() - 1, 0)};
  }
  // The host holds the top both as a row and as a logical line; setting them together keeps the
  // two consistent with each other.
  void SetTop(int top) {
    Host.TopLine = top;
    Host.RealTopLine = LineOf(top);
  }
};

// Builds 1 to 40 rows of 0 to 8 letters, so empty rows and empty continuation rows occur. The r >
// 0 test keeps the first row unwrapped, as the model requires. The caller's fixed seed makes the
// documents repeatable.
TWrappedDoc RandomDoc(std::mt19937& rng) {
  const int rows = 1 + static_cast<int>(rng() % 40);
  std::vector<int> len;
  std::vector<bool> wrapped;
  for (int r = 0; r < rows; ++r) {
    len.push_back(static_cast<int>(rng() % 9));
    wrapped.push_back(r > 0 && rng() % 5 < 2);
  }
  return TWrappedDoc(len, wrapped);
}

}  // namespace

TEST(LineStorePositions, DocumentedCases) {
  TWrappedDoc d({1, 1, 1, 1}, {false, true, false, false});  // A, A', B, C
  EXPECT_EQ(d.Store.GetWrapIndex(2), 3);
  EXPECT_EQ(d.Store.GetWrapIndex(2), 3);
  // The logical line of a row must not depend on which row is at the top of the view.
  for (int top = 0; top < 4; ++top) {
    SCOPED_TRACE(top);
    d.SetTop(top);
    EXPECT_EQ(d.Store.GetRealLine(1), 0);
    EXPECT_EQ(d.Store.GetRealLine(3), 2);
  }

  TWrappedDoc two({10, 5}, {false, true});
  int cx = 15, cy = 0;
  two.Store.GetWrappedPos(cx, cy);
  EXPECT_EQ(cy, 1);
  EXPECT_EQ(cx, 5);
  // The line holds only 15 letters. Column 20 goes to the last row as 20 - 10 = 10 and is not cut
  // to that row's 5 letters.
  cx = 20, cy = 0;
  two.Store.GetWrappedPos(cx, cy);
  EXPECT_EQ(cy, 1);
  EXPECT_EQ(cx, 10);

  TWrappedDoc three({3, 4, 2}, {false, true, false});
  int64_t pos = -1;
  three.Store.GetCharPosFromXY(0, 2, pos, 2);
  EXPECT_EQ(pos, 9);

  // Three letters of the first row and one of the second make 4. Breaks are requested, but none is
  // counted between rows of the same line.
  TWrappedDoc sel({5, 5}, {false, true});
  sel.Host.SelStartX = 2;
  sel.Host.SelStartY = 0;
  sel.Host.SelEndX = 1;
  sel.Host.SelEndY = 1;
  EXPECT_EQ(sel.Store.SelectionLength(&sel.Host, true, false), 4);
}

TEST(LineStorePositions, WithoutWrappingNothingMoves) {
  TWrappedDoc d({4, 4, 4}, {false, true, false});
  // Covers both ways to have no soft wrapping: word wrap off, and word wrap on together with a
  // hard wrap at the right margin. Row 1 still carries its Wrapped flag, which must be ignored in
  // both.
  for (bool hard : {false, true}) {
    d.Host.WordWrap = hard;
    d.Host.HardWrapAtRightMargin = hard;
    int cx = 3, cy = 1;
    d.Store.GetUnwrappedPos(cx, cy);
    EXPECT_EQ(cx, 3);
    EXPECT_EQ(cy, 1);
    d.Store.GetWrappedPos(cx, cy);
    EXPECT_EQ(cx, 3);
    EXPECT_EQ(cy, 1);
    d.Store.GetUnwrappedLinePos(cy);
    EXPECT_EQ(cy, 1);
    EXPECT_EQ(d.Store.GetWrappedMainLineNumber(1), 1);
  }
  d.Host.WordWrap = false;
  EXPECT_EQ(d.Store.GetWrapIndex(2), 2);
  d.Host.TopLine = 2;
  EXPECT_EQ(d.Store.GetRealLine(1), 1);
  EXPECT_EQ(d.Host.RealTopLine, 2);  // kept up to date when nothing wraps
}

TEST(LineStorePositions, BinaryRowsAreEightyColumns) {
  TStoreWithHost w;
  w.Host.BinaryMode = true;
  // Binary columns fold at 80 in both directions of conversion: 170 is two full rows and 10 more,
  // so row 2 becomes row 4.
  int cx = 170, cy = 2;
  w.Store.GetUnwrappedPos(cx, cy);
  EXPECT_EQ(cx, 10);
  EXPECT_EQ(cy, 4);
  cx = 85, cy = 0;
  w.Store.GetWrappedPos(cx, cy);
  EXPECT_EQ(cx, 5);
  EXPECT_EQ(cy, 1);
  w.Store.AddQuickLine(std::wstring(200, L'b'), false);
  int64_t pos = 0;
  w.Store.GetCharPosFromXY(3, 2, pos, 2);
  EXPECT_EQ(pos, 163);  // no line breaks in binary mode
  int x = 0, y = 0;
  w.Store.GetXYFromCharPos(163, x, y, false, 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 2);
}

TEST(LineStorePositions, RowsAndLinesAgreeWithTheModel) {
  std::mt19937 rng(11);
  for (int doc = 0; doc < 40; ++doc) {
    SCOPED_TRACE(doc);
    TWrappedDoc d = RandomDoc(rng);
    const int lines = d.LineOf(d.Rows() - 1) + 1;
    // The wrap cursor answers requests in any order.
    d.Store.InitSetText();
    for (int k = 0; k < 60; ++k) {
      // Reaches up to two lines past the last one, where the expected answer is the row count.
      const int line = static_cast<int>(rng() % static_cast<unsigned>(lines + 2));
      ASSERT_EQ(d.Store.GetWrapIndex(line), d.FirstRowOf(line)) << "line " << line;
    }
    for (int top = 0; top < d.Rows(); top += 3) {
      d.SetTop(top);
      for (int row = 0; row < d.Rows(); ++row) {
        ASSERT_EQ(d.Store.GetRealLine(row), d.LineOf(row)) << "top " << top << " row " << row;
        int cy = row;
        d.Store.GetUnwrappedLinePos(cy);
        ASSERT_EQ(cy, d.LineOf(row));
        EXPECT_EQ(d.Store.GetWrappedMainLineNumber(row), d.FirstRowOf(d.LineOf(row)));
      }
      EXPECT_EQ(d.Store.GetRealLine(d.Rows() + 5), lines - 1);
      // Rows() + 2 is the third row after the last, hence three lines beyond lines - 1.
      // GetRealLine, just above, stops at the last line instead.
      int past = d.Rows() + 2;
      d.Store.GetUnwrappedLinePos(past);
      EXPECT_EQ(past, lines - 1 + 3);  // rows past the end count one line each
    }
    for (int row = 0; row < d.Rows(); ++row) {
      int n = 0;
      const int first = d.FirstRowOf(d.LineOf(row));
      std::wstring expect;
      // The r == first test admits the line's own first row, which is not marked as wrapped; the
      // loop then runs until the next unwrapped row.
      for (int r = first; r < d.Rows() && (r == first || d.Wrapped[static_cast<size_t>(r)]); ++r) expect += d.Store.Get(r);
      EXPECT_EQ(d.Store.GetUnwrappedLine(row, n), expect);
      EXPECT_EQ(d.Store.GetUnwrappedLineFromThread(row, n), expect);
      // The count runs from the given row to the end of its line, not over the whole line: on a
      // line of three rows, the middle one gives 2.
      EXPECT_EQ(d.Store.GetWrappedLineCount(row), d.FirstRowOf(d.LineOf(row) + 1) - row);
    }
  }
}

TEST(LineStorePositions, PositionsRoundTrip) {
  std::mt19937 rng(23);
  for (int doc = 0; doc < 40; ++doc) {
    SCOPED_TRACE(doc);
    TWrappedDoc d = RandomDoc(rng);
    d.SetTop(static_cast<int>(rng() % static_cast<unsigned>(d.Rows())));
    for (int row = 0; row < d.Rows(); ++row) {
      // The end column is included because it is the ambiguous place: the end of a row and column
      // 0 of its continuation are the same column of the line.
      for (int col = 0; col <= d.Len[static_cast<size_t>(row)]; ++col) {
        int cx = col, cy = row;
        d.Store.GetUnwrappedPos(cx, cy);
        ASSERT_EQ(cy, d.LineOf(row));
        ASSERT_EQ(cx, d.ColumnInLine(row, col));
        d.Store.GetWrappedPos(cx, cy);
        // The trip back may land on an earlier row than it started from, so the result is compared
        // with the first name of the place rather than with (row, col).
        const auto place = d.FirstPlaceOfLine(d.LineOf(row), d.ColumnInLine(row, col));
        EXPECT_EQ(cy, place.first) << row << "," << col;
        EXPECT_EQ(cx, place.second) << row << "," << col;
        // A place that is its own first name comes back unchanged.
        if (place == std::make_pair(row, col)) {
          EXPECT_TRUE(cy == row && cx == col);
        }
      }
    }
  }
}

TEST(LineStorePositions, OffsetsRoundTripWithTheLineBreakLength) {
  std::mt19937 rng(31);
  for (int doc = 0; doc < 40; ++doc) {
    SCOPED_TRACE(doc);
    TWrappedDoc d = RandomDoc(rng);
    for (int brk : {1, 2}) {
      for (int row = 0; row < d.Rows(); ++row) {
        for (int col = 0; col <= d.Len[static_cast<size_t>(row)]; ++col) {
          int64_t pos = -1;
          d.Store.GetCharPosFromXY(col, row, pos, brk);
          ASSERT_EQ(pos, d.Offset(row, col, brk));
          int x = -1, y = -1;
          d.Store.GetXYFromCharPos(pos, x, y, false, 0, brk);
          const auto place = d.FirstPlaceOfOffset(pos, brk);
          EXPECT_EQ(y, place.first) << brk << ":" << row << "," << col;
          EXPECT_EQ(x, place.second);
          // Only where rows of one logical line meet can two places share an offset.
          if (place != std::make_pair(row, col)) {
            EXPECT_TRUE(d.Wrapped[static_cast<size_t>(place.first + 1)]);
          }
          // Counting from a known earlier row gives the same answer.
          const int from = static_cast<int>(rng() % static_cast<unsigned>(place.first + 1));
          int fx = 0, fy = from;
          // With the flag set, fy is the row to count from and the offset passed is where that row
          // begins.
          d.Store.GetXYFromCharPos(pos, fx, fy, true, d.Offset(from, 0, brk), brk);
          EXPECT_EQ(fy, y);
          EXPECT_EQ(fx, x);
        }
      }
      // Columns past a row's end count as its end; offsets past the text give the last row.
      int64_t pos = -1;
      // Column 99 exceeds the 8 letters a random row can have, so it is cut to the row's length.
      d.Store.GetCharPosFromXY(99, 0, pos, brk);
      EXPECT_EQ(pos, d.Len[0]);
      int x = 0, y = 0;
      d.Store.GetXYFromCharPos(d.Offset(d.Rows() - 1, d.Len.back(), brk) + 1, x, y, false, 0, brk);
      EXPECT_EQ(y, d.Rows() - 1);
      EXPECT_EQ(x, std::max(d.Len.back() - 1, 0));
    }
  }
}

TEST(LineStorePositions, OffsetsOfAnLFDocumentUseItsRealBreakLength) {
  TStoreWithHost w;
  w.Store.SetTextStr(L"one\ntwo\nthree");
  const int brk = w.Store.GetRealLineBreakLength();
  EXPECT_EQ(brk, 1);
  const std::wstring text = L"one\ntwo\nthree";
  // Without wrapped rows and with one-character breaks, each offset has exactly one place, so the
  // trip must return the same number. Offset 3 is the end of "one" and 4 the start of "two".
  for (int64_t pos = 0; pos <= static_cast<int64_t>(text.size()); ++pos) {
    int x = 0, y = 0;
    w.Store.GetXYFromCharPos(pos, x, y, false, 0, brk);
    int64_t back = -1;
    w.Store.GetCharPosFromXY(x, y, back, brk);
    EXPECT_EQ(back, pos);
  }
  TStoreWithHost crlf;
  crlf.Store.SetTextStr(L"a\r\nb");
  EXPECT_EQ(crlf.Store.GetRealLineBreakLength(), 2);
}

TEST(LineStorePositions, SelectionLengths) {
  TStoreWithHost w;
  w.Store.SetTextStr(L"abcd\nefgh\nijkl");
  auto select = [&](int sx, int sy, int ex, int ey) {
    w.Host.SelStartX = sx;
    w.Host.SelStartY = sy;
    w.Host.SelEndX = ex;
    w.Host.SelEndY = ey;
  };
  // IncludeCRLF adds the breaks between selected rows, and Real counts them at the document's own
  // length instead of 2. From (1, 0) to (2, 2) that is "bcd", "efgh" and "ij" plus two breaks: 13,
  // or 11 with LF. A block counts columns times rows and no breaks, even when they are requested.
  struct Case {
    int sx, sy, ex, ey;
    bool Column, IncludeCRLF, Real;
    int Length;
  } cases[] = {
      {1, 0, 2, 2, false, true, false, 3 + 4 + 2 + 2 * 2},
      {2, 2, 1, 0, false, true, false, 3 + 4 + 2 + 2 * 2},  // ends in reverse
      {1, 0, 2, 2, false, true, true, 3 + 4 + 2 + 2 * 1},   // LF breaks of the document
      {1, 0, 2, 2, false, false, false, 3 + 4 + 2},
      {1, 0, 3, 2, true, true, false, 2 * 3},               // a block
      {3, 1, 1, 1, false, true, false, 2},
      {9, 0, 0, 1, false, true, false, 2},                  // a column past the end counts as it
      {0, 0, 0, 5, false, true, false, 0},                  // a row outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    select(c.sx, c.sy, c.ex, c.ey);
    w.Host.ColumnMode = c.Column;
    EXPECT_EQ(w.Store.SelectionLength(&w.Host, c.IncludeCRLF, c.Real), c.Length);
  }
  // The coordinates left by the last case would give 0, so 17 can only come from the host's hex
  // selection length.
  w.Host.HexView = true;
  w.Host.HexSelectionLength = 17;
  EXPECT_EQ(w.Store.SelectionLength(&w.Host, true, false), 17);
}

TEST(LineStorePositions, DeletingAndInsertingByLogicalLine) {
  TWrappedDoc d({2, 2, 2, 2, 2}, {false, true, false, true, false});  // lines: 0-1, 2-3, 4
  d.Store.DeleteLineFromReal(1);
  EXPECT_EQ(d.Store.GetCount(), 3);
  EXPECT_EQ(d.Store.Get(2), L"ee");
  d.Store.InitSetText();
  d.Store.DeleteLineFromReal(1);  // the last row is never deleted this way
  EXPECT_EQ(d.Store.GetCount(), 3);
  d.Store.InitSetText();
  d.Store.InsertLineFromReal(1, L"\tnew");
  EXPECT_EQ(d.Store.Get(2), L"    new");
  d.Store.InitSetText();
  d.Store.InsertLineFromReal(9, L"far");
  EXPECT_EQ(d.Store.Get(d.Store.GetCount() - 1), L"far");
}

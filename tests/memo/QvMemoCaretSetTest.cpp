// The caret set's own rules, run against a few rows of text without a window: moving the caret
// between rows and columns and clamping it into the text (past the row end, past the last row,
// between the halves of a surrogate pair), collapsing and extending the selection, and the extra
// cursors (kept in text order, merged where they overlap, brought back after an edit).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memo/undo/QvMemoCaretSet.h"

namespace {

// Rows of text; a line break counts two characters, as in the editor's offsets.
class TRows : public IMemoCaretText {
 public:
  explicit TRows(std::vector<std::wstring> rows) : FRows(std::move(rows)) {}
  int RowCount() const override { return static_cast<int>(FRows.size()); }
  int RowLength(int row) const override {
    return row >= 0 && row < RowCount() ? static_cast<int>(FRows[static_cast<size_t>(row)].size()) : 0;
  }
  int OutsidePair(int row, int col) const override {
    if (row < 0 || row >= RowCount() || col <= 0 || col >= RowLength(row)) return col;
    const std::wstring& s = FRows[static_cast<size_t>(row)];
    const auto i = static_cast<size_t>(col);
    return s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF && s[i] >= 0xDC00 && s[i] <= 0xDFFF ? col - 1 : col;
  }
  int64_t Offset(int col, int row) const override {
    if (FRows.empty()) return 0;
    row = std::clamp(row, 0, RowCount() - 1);
    int64_t pos = 0;
    for (int r = 0; r < row; ++r) pos += RowLength(r) + 2;
    return pos + std::clamp(col, 0, RowLength(row));
  }

 private:
  std::vector<std::wstring> FRows;
};

// "ab", "" and "x" + a surrogate pair + "y" (the pair is columns 1 and 2).
const TRows kText({L"ab", L"", L"x\xD83D\xDE00y"});

struct TPos {
  int X, Y;
  bool operator==(const TPos&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TPos& p) { return os << '(' << p.X << ',' << p.Y << ')'; }

TPos Caret(const TMemoCaretSet& c) { return {c.CurX, c.CurY}; }
TPos Anchor(const TMemoCaretSet& c) { return {c.SelStartX, c.SelStartY}; }
TPos ActiveEnd(const TMemoCaretSet& c) { return {c.SelEndX, c.SelEndY}; }
TPos Drawn(const TMemoCaretSet& c) { return {c.PrevSelX, c.PrevSelY}; }

TEST(QvMemoCaretSet, CaretMovesAndClampsIntoTheText) {
  // MoveCaretRow: the row clamped into the text, the row left kept as the previous one.
  struct RowCase {
    int From, To, Want;
  } rows[] = {
      {0, 2, 2}, {2, 0, 0}, {1, 3, 2},  // past the last row: the last row
      {1, 99, 2}, {2, -1, 0},           // above the first: the first
  };
  for (const auto& c : rows) {
    SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
    TMemoCaretSet s;
    s.PlaceCaret(1, c.From);
    s.MoveCaretRow(kText, c.To);
    EXPECT_EQ(c.Want, s.CurY);
    EXPECT_EQ(c.From, s.PreviousCurY);
    EXPECT_EQ(1, s.CurX);  // the column is the editor's business
  }
  TMemoCaretSet empty;
  empty.MoveCaretRow(TRows({}), 5);
  EXPECT_EQ(0, empty.CurY);

  // PlaceCaretColumn: never between the halves of a surrogate pair.
  struct ColCase {
    int Row, Col, Want;
  } cols[] = {
      {2, 0, 0}, {2, 1, 1},
      {2, 2, 1},  // inside the pair: before it
      {2, 3, 3}, {2, 4, 4},
      {2, 9, 9},  // past the row end: not this rule's to clamp
      {0, 1, 1}, {7, 2, 2},  // no pair / no such row
  };
  for (const auto& c : cols) {
    SCOPED_TRACE(testing::Message() << "row " << c.Row << " col " << c.Col);
    TMemoCaretSet s;
    s.PlaceCaret(0, c.Row);
    s.PlaceCaretColumn(kText, c.Col);
    EXPECT_EQ(c.Want, s.CurX);
  }

  // ClampCaretColumn: inside the caret's row; a caret on no row keeps its column.
  struct ClampCase {
    TPos From;
    int WantX;
  } clamps[] = {
      {{5, 0}, 2}, {{-3, 0}, 0}, {{1, 0}, 1}, {{4, 1}, 0}, {{6, 2}, 4}, {{6, 3}, 6}, {{-1, -1}, -1},
  };
  for (const auto& c : clamps) {
    SCOPED_TRACE(testing::Message() << "from " << c.From);
    TMemoCaretSet s;
    s.PlaceCaret(c.From.X, c.From.Y);
    s.ClampCaretColumn(kText);
    EXPECT_EQ((TPos{c.WantX, c.From.Y}), Caret(s));
  }
}

TEST(QvMemoCaretSet, SelectionCollapsesExtendsAndClamps) {
  TMemoCaretSet s;
  s.CollapseTo(2, 0);
  EXPECT_FALSE(s.HasSelection());
  EXPECT_EQ((TPos{2, 0}), Anchor(s));
  EXPECT_EQ((TPos{2, 0}), Drawn(s));

  s.ExtendTo(1, 2);  // the anchor stays where the selection began
  EXPECT_TRUE(s.HasSelection());
  EXPECT_EQ((TPos{2, 0}), Anchor(s));
  EXPECT_EQ((TPos{1, 2}), ActiveEnd(s));
  EXPECT_EQ((TPos{1, 2}), Caret(s));
  EXPECT_EQ((TPos{1, 2}), Drawn(s));

  s.ShiftRows(3);  // three rows inserted above: the whole selection moves down
  EXPECT_EQ((TPos{2, 3}), Anchor(s));
  EXPECT_EQ((TPos{1, 5}), ActiveEnd(s));
  EXPECT_EQ((TPos{1, 5}), Caret(s));

  s.CollapseToCaret();
  EXPECT_FALSE(s.HasSelection());
  EXPECT_EQ((TPos{1, 5}), Anchor(s));

  // ClampToText: rows into the text, columns not negative, and the selection's ends inside
  // their rows unless block columns may pass the row end (the caret's column is left alone).
  struct Case {
    TPos Caret, Anchor, End;
    bool PastRowEnd;
    TPos WantCaret, WantAnchor, WantEnd;
  } cases[] = {
      {{9, 7}, {9, 0}, {5, 9}, false, {9, 2}, {2, 0}, {4, 2}},
      {{9, 7}, {9, 0}, {5, 9}, true, {9, 2}, {9, 0}, {5, 2}},
      {{-1, -4}, {-2, -1}, {3, 1}, false, {0, 0}, {0, 0}, {0, 1}},
      {{1, 0}, {0, 0}, {2, 0}, false, {1, 0}, {0, 0}, {2, 0}},  // already inside: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "caret " << c.Caret << " anchor " << c.Anchor << " end " << c.End);
    TMemoCaretSet t;
    t.PlaceCaret(c.Caret.X, c.Caret.Y);
    t.SetSelection(c.Anchor.X, c.Anchor.Y, c.End.X, c.End.Y);
    t.ClampToText(kText, c.PastRowEnd);
    EXPECT_EQ(c.WantCaret, Caret(t));
    EXPECT_EQ(c.WantAnchor, Anchor(t));
    EXPECT_EQ(c.WantEnd, ActiveEnd(t));
  }
}

// Cursors as "caret(x,y)" in list order, to compare whole lists at once.
std::vector<TPos> Carets(const TMemoCaretSet& s) {
  std::vector<TPos> out;
  for (const TMultiCursorPos& c : s.Cursors()) out.push_back({c.aCurX, c.aCurY});
  return out;
}

TEST(QvMemoCaretSet, CursorsAreKeptInOrderAndMerged) {
  const TRows text({L"0123456789", L"0123456789", L"0123456789"});
  TMemoCaretSet s;
  auto caret = [&](int x, int y) { return s.AddCursor(text, x, y, x, y, x, y); };
  EXPECT_EQ(TCursorAdd::Appended, caret(5, 1));
  EXPECT_EQ(TCursorAdd::Inserted, caret(2, 0));
  EXPECT_EQ(TCursorAdd::Inserted, caret(3, 1));
  EXPECT_EQ(TCursorAdd::Appended, caret(0, 2));
  EXPECT_EQ((std::vector<TPos>{{2, 0}, {3, 1}, {5, 1}, {0, 2}}), Carets(s));

  // A caret put on an existing caret takes that cursor away.
  EXPECT_EQ(TCursorAdd::Removed, caret(3, 1));
  EXPECT_EQ((std::vector<TPos>{{2, 0}, {5, 1}, {0, 2}}), Carets(s));

  // A selection over an existing cursor replaces it, its caret at the selection's end, also
  // when the selection is given backwards.
  EXPECT_EQ(TCursorAdd::Replaced, s.AddCursor(text, 8, 1, 4, 1, 4, 1));
  EXPECT_EQ((std::vector<TPos>{{2, 0}, {4, 1}, {0, 2}}), Carets(s));
  EXPECT_TRUE(s.Cursors()[1].aSelectMode);

  // A selection that only touches another cursor's selection does not overlap it.
  EXPECT_EQ(TCursorAdd::Inserted, s.AddCursor(text, 4, 1, 0, 1, 0, 1));
  EXPECT_EQ((std::vector<TPos>{{2, 0}, {0, 1}, {4, 1}, {0, 2}}), Carets(s));

  s.RemoveCursor(0);
  s.RemoveCursor(99);  // no such cursor: nothing happens
  s.RemoveLastCursor();
  EXPECT_EQ((std::vector<TPos>{{0, 1}, {4, 1}}), Carets(s));
}

TEST(QvMemoCaretSet, CursorsComeBackInsideTheTextAfterAnEdit) {
  // The text shrank to "abc" / "x": cursors past it come back, and those that then stand on
  // the same place as an earlier one go.
  const TRows text({L"abc", L"x"});
  struct Case {
    bool RowEnds;
    std::vector<TPos> Before, Want;
  } cases[] = {
      {false, {{1, 0}, {2, 5}, {7, 1}, {0, 9}}, {{1, 0}, {1, 1}, {7, 1}}},
      {true, {{1, 0}, {2, 5}, {7, 1}, {0, 9}}, {{1, 0}, {1, 1}}},
      {true, {{-2, -1}, {0, 0}, {9, 0}}, {{0, 0}, {3, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row ends " << c.RowEnds);
    TMemoCaretSet s;
    for (const TPos& p : c.Before) {
      TMultiCursorPos m;
      m.aCurX = m.aSelStartX = m.aSelEndX = p.X;
      m.aCurY = m.aSelStartY = m.aSelEndY = p.Y;
      s.AppendCursor(m);
    }
    s.KeepCursorsInText(text, c.RowEnds);
    EXPECT_EQ(c.Want, Carets(s));
    for (const TMultiCursorPos& m : s.Cursors()) {
      EXPECT_EQ((TPos{m.aCurX, m.aCurY}), (TPos{m.aSelStartX, m.aSelStartY}));
      EXPECT_EQ((TPos{m.aCurX, m.aCurY}), (TPos{m.aSelEndX, m.aSelEndY}));
    }
  }

  // Cursors with the same caret but different selections are different cursors.
  TMemoCaretSet s;
  TMultiCursorPos a, b;
  a.aCurX = b.aCurX = 2;
  b.aSelStartX = 1;
  s.AppendCursor(a);
  s.AppendCursor(b);
  s.KeepCursorsInText(text, true);
  EXPECT_EQ(2u, s.Cursors().size());
}

TEST(QvMemoCaretSet, WorkingCaretLoadsAndStoresACursor) {
  TMemoCaretSet s;
  TMultiCursorPos c;
  c.aCurX = 4;
  c.aCurY = 1;
  c.aSelStartX = 1;
  c.aSelStartY = 0;
  c.aSelEndX = 4;
  c.aSelEndY = 1;
  s.AppendCursor(c);
  s.AppendCursor(TMultiCursorPos{});
  s.LoadWorkingCursor(s.Cursors()[0], 33);
  EXPECT_EQ((TPos{4, 1}), Caret(s));
  EXPECT_EQ((TPos{1, 0}), Anchor(s));
  EXPECT_EQ((TPos{4, 1}), ActiveEnd(s));
  EXPECT_EQ(33, s.OldCurX);

  s.ExtendTo(6, 2);
  s.StoreCursor(1, true);  // into the other cursor, whose mode is set
  EXPECT_EQ((TPos{6, 2}), (TPos{s.Cursors()[1].aCurX, s.Cursors()[1].aCurY}));
  EXPECT_EQ((TPos{1, 0}), (TPos{s.Cursors()[1].aSelStartX, s.Cursors()[1].aSelStartY}));
  EXPECT_TRUE(s.Cursors()[1].aSelectMode);
  s.CollapseTo(0, 0);
  s.StoreCursorKeepingMode(1);
  EXPECT_TRUE(s.Cursors()[1].aSelectMode);
  EXPECT_EQ((TPos{0, 0}), (TPos{s.Cursors()[1].aSelEndX, s.Cursors()[1].aSelEndY}));
  s.StoreCursor(5, true);  // no such cursor: nothing happens
  EXPECT_EQ(2u, s.Cursors().size());
}

}  // namespace

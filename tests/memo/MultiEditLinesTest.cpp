// The line commands in multi-edit mode: each cursor's lines are moved or sorted as if that cursor
// alone were the caret, and one undo takes back what every cursor did.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

std::wstring Rows(TQvMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    if (i) out += L'|';
    out += m.GetLines()->Get(i);
  }
  return out;
}

struct TCursor {
  int SX, SY, EX, EY;
};

TEST(MultiEditLines, EachCursorsLinesAndOneUndo) {
  struct TCase {
    const char* Name;
    std::vector<TCursor> Cursors;
    std::function<void(TQvMemo&)> Run;
    const wchar_t* Want;
  };
  const std::vector<TCase> cases = {
      {"sort ascending, two blocks", {{0, 0, 1, 2}, {0, 4, 1, 6}}, [](TQvMemo& m) { m.acnSortSelectedLines(false); },
       L"b|c|d|a|f|g|h|e"},
      {"sort descending, block given backwards", {{1, 2, 0, 0}}, [](TQvMemo& m) { m.acnSortSelectedLinesDesc(false); },
       L"d|c|b|a|h|g|f|e"},
      {"sort ascending, blocks ending at column 0", {{0, 0, 0, 3}, {0, 4, 0, 7}},
       [](TQvMemo& m) { m.acnSortSelectedLines(false); }, L"b|c|d|a|f|g|h|e"},
      {"move up, two carets", {{0, 2, 0, 2}, {0, 5, 0, 5}}, [](TQvMemo& m) { m.MultiEditMoveLinesUp(); },
       L"d|b|c|a|g|h|f|e"},
      // From the last cursor up: the lower line moves first, so the upper cursor still stands
      // on its own line.
      {"move down, carets on neighbouring rows", {{0, 1, 0, 1}, {0, 2, 0, 2}},
       [](TQvMemo& m) { m.MultiEditMoveLinesDown(); }, L"d|a|c|b|h|g|f|e"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"d\r\nc\r\nb\r\na\r\nh\r\ng\r\nf\r\ne");
    const std::wstring before = Rows(*m);
    for (const TCursor& k : c.Cursors) m->AddMultiCursorPos(k.SX, k.SY, k.EX, k.EY, k.EX, k.EY);
    m->SetMultiEditMode(true);
    ASSERT_TRUE(m->MultiCursorActive());
    c.Run(*m);
    EXPECT_EQ(Rows(*m), c.Want);
    m->Undo();
    EXPECT_EQ(Rows(*m), before);
    m->Redo();
    EXPECT_EQ(Rows(*m), c.Want);
  }
}

// Without cursors the multi-edit forms do nothing and record nothing.
TEST(MultiEditLines, NothingWithoutCursors) {
  const std::vector<std::function<void(TQvMemo&)>> forms = {
      [](TQvMemo& m) { m.MultiEditMoveLinesUp(); },        [](TQvMemo& m) { m.MultiEditMoveLinesDown(); },
      [](TQvMemo& m) { m.MultiEditSortSelectedLines(false); }, [](TQvMemo& m) { m.MultiEditSortSelectedLinesNumericDesc(); },
  };
  for (const auto& run : forms) {
    auto m = NewMemo(L"b\r\na");
    m->SelectAll(true);
    run(*m);
    EXPECT_EQ(Rows(*m), L"b|a");
    EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
  }
}

}  // namespace

namespace {

// Numbers over a column block, one per row, in every form; one undo step takes them back.
TEST(MultiEditLines, NumbersFillAColumnBlock) {
  struct TCase {
    const char* Name;
    int Start, Inc;
    bool RightAlign, Roman, Alpha, Lower, Zeros;
    const wchar_t* Want;
  };
  const std::vector<TCase> cases = {
      {"decimal", 1, 1, false, false, false, false, false, L"1x|2y|3z"},
      {"decimal filled on the right", 8, 1, false, false, false, false, false, L"8 x|9 y|10z"},
      {"decimal with leading zeros", 8, 1, true, false, false, false, true, L"08x|09y|10z"},
      {"decimal counting down, aligned with spaces", 1, -1, true, false, false, false, false, L" 1x| 0y|-1z"},
      {"Roman", 1, 1, false, true, false, false, false, L"I  x|II y|IIIz"},
      {"Roman in lower case, nothing below 1", -1, 1, false, true, false, true, false, L" x| y|iz"},
      {"letters past Z", 26, 1, false, false, true, false, false, L"Z x|AAy|ABz"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"x\r\ny\r\nz");
    m->SetColumnMode(true);
    m->SetSelectionSilent(0, 0, 0, 2);
    m->SetCaretFields(0, 0);
    m->InsertNumbers(c.Start, c.Inc, c.RightAlign, c.Roman, c.Alpha, c.Lower, c.Zeros);
    EXPECT_EQ(Rows(*m), c.Want);
    m->Undo();
    EXPECT_EQ(Rows(*m), L"x|y|z");
  }
  // Outside column mode nothing happens.
  auto m = NewMemo(L"x\r\ny");
  m->SetSelectionSilent(0, 0, 0, 1);
  m->InsertNumbers(1, 1, false, false, false, false, false);
  EXPECT_EQ(Rows(*m), L"x|y");
  EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
}

// In multi-edit mode the k-th cursor gets the k-th number, also two cursors on one row.
TEST(MultiEditLines, NumbersAtEveryCursor) {
  auto m = NewMemo(L"ab\r\ncd\r\nef");
  for (const TCursor& k : std::vector<TCursor>{{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 1, 2, 1}, {2, 2, 2, 2}})
    m->AddMultiCursorPos(k.SX, k.SY, k.EX, k.EY, k.EX, k.EY);
  m->SetMultiEditMode(true);
  m->MultiEditInsertNumbers(7, 1, true, false, false, false, true);
  EXPECT_EQ(Rows(*m), L"07ab|c08d09|ef10");
  m->Undo();
  EXPECT_EQ(Rows(*m), L"ab|cd|ef");
}

// The column command numbers the cursors in multi-edit mode and the column block otherwise;
// a read-only document takes neither.
TEST(MultiEditLines, TheColumnCommandNumbersCursorsOrTheBlock) {
  struct TCase {
    const char* Name;
    bool Cursors, ReadOnly;
    std::wstring Want;
  };
  for (const TCase& c : std::vector<TCase>{{"cursors", true, false, L"1ab|2cd|ef"},
                                           {"column block", false, false, L"1ab|2cd|ef"},
                                           {"cursors, read-only", true, true, L"ab|cd|ef"},
                                           {"column block, read-only", false, true, L"ab|cd|ef"}}) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"ab\r\ncd\r\nef");
    if (c.Cursors) {
      for (const TCursor& k : std::vector<TCursor>{{0, 0, 0, 0}, {0, 1, 0, 1}})
        m->AddMultiCursorPos(k.SX, k.SY, k.EX, k.EY, k.EX, k.EY);
      m->SetMultiEditMode(true);
    } else {
      m->SetColumnMode(true);
      m->SetSelectionSilent(0, 0, 0, 1);
      m->SetCaretFields(0, 0);
    }
    m->SetReadOnly(c.ReadOnly);
    m->acnColumnInsertNumbers(1, 1, false, false, false, false, false);
    EXPECT_EQ(Rows(*m), c.Want);
    EXPECT_EQ(m->GetUndoList()->GetCount() > 0, !c.ReadOnly);
    if (c.Cursors) {
      EXPECT_TRUE(m->MultiCursorActive()) << "the cursors stay";
    }
  }
}

}  // namespace

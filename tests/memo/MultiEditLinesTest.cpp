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

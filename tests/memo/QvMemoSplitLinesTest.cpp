// Hard line breaks at a width, unwrapping and wrap-all: where rows are cut, that every split
// ends and keeps every character, the caret and selection afterwards, the change notification
// after a failure, and the undo and redo of a split.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "platform/Exception.h"

using memotest::NewMemo;

namespace {

std::wstring Rows(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    if (i) out += L'|';
    out += m.GetLines()->Get(i);
  }
  return out;
}

std::wstring Joined(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) out += m.GetLines()->Get(i);
  return out;
}

// Rows with Wrapped flags: a '~' before a row's text marks it as a continuation row.
void SetWrappedRows(TQvMemo& m, const std::vector<std::wstring>& rows) {
  std::wstring text;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) text += L"\r\n";
    text += rows[i][0] == L'~' ? rows[i].substr(1) : rows[i];
  }
  TQvMemoTestPeer::SetText(m, text);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i][0] == L'~') m.GetLines()->GetLineAttribute(static_cast<int>(i))->SetWrapped(true);
}

}  // namespace

TEST(QvMemoSplitLines, CutsAtBreaksWithinTheLimit) {
  struct TCase {
    const char* Name;
    std::wstring Text;
    int Limit;
    bool Indent;
    std::wstring Want;
  };
  const std::wstring letters50(50, L'x');
  const std::wstring letters100(100, L'y');
  const TCase cases[] = {
      {"the blank after the third word stays on the row", L"abcd efgh ijklmn opqrstu vwxyz abcdef", 20, false,
       L"abcd efgh ijklmn |opqrstu vwxyz abcdef"},
      {"a comma at the cut begins the new row", L"aaaa,bbbb,cccc,dddd,eeee,ffff", 20, false,
       L"aaaa,bbbb,cccc,dddd|,eeee,ffff"},
      {"no break character: two before the limit", letters50, 40, false,
       std::wstring(38, L'x') + L"|" + std::wstring(12, L'x')},
      {"a long word is cut as often as needed", letters100, 40, false,
       std::wstring(38, L'y') + L"|" + std::wstring(38, L'y') + L"|" + std::wstring(24, L'y')},
      {"the word before an opening bracket moves with it", L"abcdefgh ijklmnopq(x)", 20, false,
       L"abcdefgh |ijklmnopq(x)"},
      {"new rows take the line's indentation", L"    aaaa bbbb cccc dddd eeee", 16, true,
       L"    aaaa bbbb |    cccc dddd |    eeee"},
      {"rows within the limit stay", L"short\r\nrow", 20, false, L"short|row"},
      {"a limit of one leaves one character a row", L"ab cd", 1, false, L"a|b| |c|d"},
      {"a limit below one counts as one", L"abc", -5, false, L"a|b|c"},
      {"indentation as long as the limit still progresses", L"      ab cd ef", 4, true,
       L"      a|      b |      c|      d |      e|      f"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    m->SplitLinesAtColumn(true, c.Limit, c.Indent);
    EXPECT_EQ(c.Want, Rows(*m));
  }
}

// One row of 100,000 characters: every limit ends, keeps every character, and (the words
// having breaks everywhere) gives no row longer than the limit; undo gives the row back.
TEST(QvMemoSplitLines, HugeRowAtTinyAndNormalLimits) {
  std::wstring row;
  while (row.size() < 100000) row += L"word, (x) ";
  row.resize(100000);
  for (int limit : {1, 2, 3, 80}) {
    SCOPED_TRACE(limit);
    auto m = NewMemo(row);
    const auto t0 = std::chrono::steady_clock::now();
    m->SplitLinesAtColumn(true, limit, false);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("split 100000 characters at %d: %d rows in %lld ms\n", limit, m->GetLines()->GetCount(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));
    EXPECT_GT(m->GetLines()->GetCount(), 100000 / (limit + 1));
    int longest = 0;
    for (int i = 0; i < m->GetLines()->GetCount(); ++i) longest = std::max(longest, m->GetLines()->GetLineLength(i));
    EXPECT_LE(longest, limit);
    EXPECT_EQ(row, Joined(*m));
    m->Undo();
    // The text is one line again (however the store holds a line this long).
    EXPECT_EQ(row, Joined(*m));
  }
}

TEST(QvMemoSplitLines, SelectedRowsOnlyAndTheCaretKeepsItsCharacter) {
  auto m = NewMemo(L"aaaa bbbb cccc\r\ndddd eeee ffff\r\ngggg hhhh iiii");
  // Caret on "f" of the second row: only the rows of a selection are split, and a
  // one-row selection is the caret's row.
  TQvMemoTestPeer::SetSelectionFields(*m, 10, 1, 10, 1);
  m->SplitLinesAtColumn(false, 10, false);
  EXPECT_EQ(L"aaaa bbbb cccc|dddd eeee |ffff|gggg hhhh iiii", Rows(*m));
  EXPECT_EQ(2, m->GetCurY());
  EXPECT_EQ(0, m->GetCurX());

  // A selection over rows: the split range is selected afterwards, the caret at its end.
  auto s = NewMemo(L"aaaa bbbb cccc\r\ndddd eeee ffff\r\nrest");
  TQvMemoTestPeer::SetSelectionFields(*s, 2, 0, 3, 1);
  s->SplitLinesAtColumn(false, 10, false);
  EXPECT_EQ(L"aaaa bbbb |cccc|dddd eeee |ffff|rest", Rows(*s));
  int sx, sy, ex, ey;
  s->GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(0, sx);
  EXPECT_EQ(0, sy);
  EXPECT_EQ(4, ex);
  EXPECT_EQ(3, ey);
  EXPECT_EQ(3, s->GetCurY());
}

TEST(QvMemoSplitLines, SplitRoundTripsThroughUndoAndRedo) {
  auto m = NewMemo(L"  one two three four five six\r\nkeep\r\nseven eight nine ten eleven");
  TQvMemoTestPeer::SetSelectionFields(*m, 3, 1, 3, 1);
  const std::wstring before = Rows(*m);
  m->SplitLinesAtColumn(true, 12, true);
  const std::wstring after = Rows(*m);
  EXPECT_EQ(L"  one two |  three |  four five |  six|keep|seven eight |nine ten |eleven", after);
  EXPECT_EQ(4, m->GetCurY()) << "the caret stays on its row's text";
  ASSERT_EQ(1, m->GetUndoList()->GetCount());
  EXPECT_EQ(L"0|11|1|9|2|13|5|13|6|10|", m->GetUndoList()->Get(0)->GetUndoText());
  m->Undo();
  EXPECT_EQ(before, Rows(*m));
  EXPECT_EQ(1, m->GetCurY());
  EXPECT_FALSE(m->GetModified());
  m->Redo();
  EXPECT_EQ(after, Rows(*m));
  m->Undo();
  EXPECT_EQ(before, Rows(*m));
}

TEST(QvMemoSplitLines, HardWrapTurnsSoftBreaksIntoLinesAndUndoSwitchesWordWrapOff) {
  auto m = NewMemo();
  SetWrappedRows(*m, {L"first part ", L"~second part ", L"~third", L"next"});
  m->SetWordWrap(true);
  m->SetWrapAtRightMargin(true);
  m->SetHardWrapAtRightMargin(true);
  m->SetRightMargin(10);
  TQvMemoTestPeer::SetSelectionFields(*m, 2, 2, 2, 2);
  m->WrapAll(true);
  EXPECT_EQ(80, m->GetRightMargin()) << "a margin below 16 is no margin to wrap at";
  EXPECT_EQ(L"first part |second part |third|next", Rows(*m));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(m->GetWrapped(i)) << i;
  EXPECT_EQ(L"0|12|1|13|", m->GetUndoList()->Get(0)->GetUndoText());

  m->Undo();
  EXPECT_FALSE(m->GetWordWrap());
  EXPECT_EQ(L"first part second part third|next", Rows(*m));
  m->Redo();
  EXPECT_TRUE(m->GetWordWrap());
  EXPECT_EQ(L"first part |second part |third|next", Rows(*m));
}

TEST(QvMemoSplitLines, UnWrapJoinsContinuationRowsAndKeepsCaretAndSelectionOnTheirCharacters) {
  auto m = NewMemo();
  SetWrappedRows(*m, {L"top", L"abc", L"~def", L"~ghi", L"end", L"~ing"});
  // Caret on "h" (third row of its line), selection from "b" to the caret.
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 1, 1, 3);
  m->UnWrap(false);
  EXPECT_EQ(L"top|abcdefghi|ending", Rows(*m));
  for (int i = 0; i < m->GetLines()->GetCount(); ++i) EXPECT_FALSE(m->GetWrapped(i)) << i;
  EXPECT_EQ(1, m->GetCurY());
  EXPECT_EQ(7, m->GetCurX());
  int sx, sy, ex, ey;
  m->GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(1, sx);
  EXPECT_EQ(1, sy);
  EXPECT_EQ(7, ex);
  EXPECT_EQ(1, ey);
}

namespace {

// An editor whose break finder fails, to show what a failing split leaves behind.
class TFailingBreakMemo : public TQvMemo {
 public:
  TFailingBreakMemo() : TQvMemo(nullptr) { AfterConstruction(); }
  int FindLineBreakFromString(const std::wstring&, int, int) override { throw Exception(L"measuring failed"); }
};

}  // namespace

TEST(QvMemoSplitLines, ChangeNotificationIsBackAfterEveryExit) {
  // Nothing to cut, a cut, and a failure: afterwards the store reports changes to the editor.
  auto quiet = NewMemo(L"short");
  quiet->SplitLinesAtColumn(true, 80, false);
  EXPECT_TRUE(static_cast<bool>(quiet->GetLines()->GetOnChange()));
  EXPECT_EQ(0, quiet->GetUndoList()->GetCount()) << "nothing cut, nothing recorded";

  auto cut = NewMemo(L"aaaa bbbb cccc");
  cut->SplitLinesAtColumn(true, 6, false);
  EXPECT_TRUE(static_cast<bool>(cut->GetLines()->GetOnChange()));

  TFailingBreakMemo failing;
  TQvMemoTestPeer::PinCell(failing);
  TQvMemoTestPeer::SetText(failing, L"aaaa bbbb cccc");
  EXPECT_THROW(failing.SplitLinesAtColumn(true, 6, false), Exception);
  EXPECT_TRUE(static_cast<bool>(failing.GetLines()->GetOnChange()));
  EXPECT_EQ(L"aaaa bbbb cccc", Rows(failing)) << "a failed split changes nothing";
  int changes = 0;
  failing.SetOnChange([&](TObject*) { ++changes; });
  failing.GetLines()->Add(L"more");
  EXPECT_EQ(1, changes);
}

#pragma once
// Cases for a command over a selection: the rows it gives, one undo step whose undo, redo and
// undo again give back the exact rows; then the read-only, comparison and hex states refuse it,
// changing and recording nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"

namespace memotest {

struct TCommandCase {
  const char* Name;
  const wchar_t* Text;
  int SX, SY, EX, EY;  // anchor and caret (SX < 0: the caret at (EX, EY) alone)
  std::function<void(TQvMemo&)> Run;
  const wchar_t* Rows;  // afterwards, joined with "|"
};

inline void Place(TQvMemo& m, const TCommandCase& c) {
  m.SetCursor(c.EX, c.EY, true);
  m.ClearSelection(false);
  if (c.SX >= 0) TQvMemoTestPeer::SetSelectionFields(m, c.SX, c.SY, c.EX, c.EY);
}

// MakeMemo(text) gives a fresh editor on a form (a TMemoOnForm).
template <typename TMakeMemo>
void RunCommandCases(const std::vector<TCommandCase>& Cases, TMakeMemo MakeMemo) {
  for (const TCommandCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    auto f = MakeMemo(c.Text);
    TQvMemo& m = *f.Memo;
    Place(m, c);
    const TEditSnapshot before = Snap(m);
    c.Run(m);
    const TEditSnapshot after = Snap(m);
    EXPECT_EQ(std::wstring(c.Rows), after.Rows) << Show(after);
    ASSERT_EQ(1, m.GetUndoList()->GetCount());
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows);
    m.Redo();
    EXPECT_EQ(after.Rows, Snap(m).Rows);
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows);
    for (char letter : std::string("RDH")) {
      SCOPED_TRACE(std::string("refused by ") + letter);
      auto g = MakeMemo(c.Text);
      TQvMemo& r = *g.Memo;
      Place(r, c);
      if (letter == 'R') r.SetReadOnly(true);
      if (letter == 'D') r.SetTextDiffMode(true);
      if (letter == 'H') TQvMemoTestPeer::HexView(r) = true;
      c.Run(r);
      TQvMemoTestPeer::HexView(r) = false;
      EXPECT_EQ(before.Rows, Snap(r).Rows);
      EXPECT_EQ(0, r.GetUndoList()->GetCount());
    }
  }
}

}  // namespace memotest

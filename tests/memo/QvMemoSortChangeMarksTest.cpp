// Change marks of rows that have no attribute of their own: a sort of a loaded document marks
// every row it moved for the change bar without making an object per row, and the marks read
// exactly as they would from attributes through undo, redo, saves and later edits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

using memotest::NewMemo;

namespace {

struct TMark {
  int History, SavedAt;
  bool Changed, Saved, Spell;
  bool operator==(const TMark&) const = default;
};

std::vector<TMark> Marks(TQvMemo& m) {
  std::vector<TMark> out;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    const TAttribute& a = m.GetLines()->ReadLineAttribute(r);
    out.push_back({a.ChangeHistory, a.ChangeLastSavedAt, a.GetChanged(), a.GetChangeSaved(), a.GetSpellCheck()});
  }
  return out;
}

std::string Describe(const std::vector<TMark>& marks) {
  std::string s;
  for (const TMark& k : marks)
    s += "[" + std::to_string(k.History) + "," + std::to_string(k.SavedAt) + (k.Changed ? ",changed" : "") +
         (k.Saved ? ",saved" : "") + (k.Spell ? ",spell" : "") + "]";
  return s;
}

// An editor with Text loaded from a file, as a user opens one: its rows have no attributes.
std::unique_ptr<TQvMemo> Loaded(const std::string& Text) {
  const std::wstring path = ExcludeTrailingPathDelimiter(GetTempFolder()) + L"\\fenwix-change-marks.txt";
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
  }
  auto m = NewMemo();
  m->GetLines()->LoadFromFile(path, true);
  DeleteFile(path);
  return m;
}

}  // namespace

// The same script runs on two editors with the same text: in one every row has an attribute of
// its own before it starts, in the other only the few that setting the text made. After every
// step both read the same marks, and the second gets no attribute more while only sorts, undo,
// redo and saves ran.
TEST(SortChangeMarks, RowsWithoutAttributesReadAsRowsWithThem) {
  // Three hundred rows in a scrambled order, so that an object per row would show.
  std::string text;
  for (int i = 0; i < 300; ++i) text += (i ? "\r\n" : "") + std::to_string((i * 7919) % 300 + 1000);
  struct TStep {
    const char* Name;
    std::function<void(TQvMemo&)> Do;
    bool MakesAttributes;
  };
  const std::vector<TStep> steps = {
      {"sort", [](TQvMemo& m) { m.SortSelectedLines(false); }, false},
      {"undo", [](TQvMemo& m) { m.Undo(); }, false},
      {"redo", [](TQvMemo& m) { m.Redo(); }, false},
      {"save", [](TQvMemo& m) { m.Saved(true); }, false},
      {"undo after the save", [](TQvMemo& m) { m.Undo(); }, false},
      {"redo to the saved state", [](TQvMemo& m) { m.Redo(); }, false},
      {"descending sort", [](TQvMemo& m) { m.SortSelectedLinesDesc(false); }, false},
      {"numeric sort", [](TQvMemo& m) { m.SortSelectedLinesNumeric(); }, false},
      {"a fourth change: beyond what a slot holds", [](TQvMemo& m) { m.acnSort(L"1", L"", false, false, false, false); },
       true},
      {"undo", [](TQvMemo& m) { m.Undo(); }, true},
      {"save again", [](TQvMemo& m) { m.Saved(true); }, true},
      {"undo twice", [](TQvMemo& m) { m.Undo(); m.Undo(); }, true},
      {"typing in a marked row", [](TQvMemo& m) { m.SetCaretFields(0, 2); m.InsertText(L"x"); }, true},
  };
  auto plain = Loaded(text);
  auto owned = Loaded(text);
  for (int r = 0; r < owned->GetLines()->GetCount(); ++r) owned->GetLines()->GetLineAttribute(r);
  const int own = plain->GetLines()->GetOwnAttributeCount();
  ASSERT_LT(own, 10);
  bool attributesAllowed = false;
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Name);
    s.Do(*plain);
    s.Do(*owned);
    ASSERT_EQ(plain->GetLines()->GetText(), owned->GetLines()->GetText());
    EXPECT_EQ(Describe(Marks(*plain)), Describe(Marks(*owned)));
    attributesAllowed = attributesAllowed || s.MakesAttributes;
    if (!attributesAllowed) EXPECT_LE(plain->GetLines()->GetOwnAttributeCount(), own + 3) << "no object per row";
  }
}

// A sorted row that later gets an attribute (a bookmark) keeps its mark in it.
TEST(SortChangeMarks, AnAttributeMadeLaterTakesTheMarkOver) {
  auto m = Loaded("b\r\na\r\nc");
  const int before = m->GetLines()->GetOwnAttributeCount();
  m->SortSelectedLines(false);
  m->Saved(true);
  m->SortSelectedLinesDesc(false);
  ASSERT_LE(m->GetLines()->GetOwnAttributeCount(), before + 3);
  const int marked = m->GetLines()->GetOwnAttributeCount();
  TAttributeRef a = m->GetLines()->GetLineAttribute(1);
  a->Bookmark = 2;
  EXPECT_LE(m->GetLines()->GetOwnAttributeCount(), marked + 1);
  const TAttribute& own = m->GetLines()->ReadLineAttribute(1);
  EXPECT_EQ(own.ChangeHistory, 2);
  EXPECT_EQ(own.ChangeLastSavedAt, 1);
  EXPECT_TRUE(own.GetChanged());
  EXPECT_FALSE(own.GetChangeSaved());
  EXPECT_EQ(own.Bookmark, 2);
}

// Marking a range of rows at once gives every row the mark that marking it alone would: two
// editors with the same text and the same earlier history, one marked through the range, the
// other row by row, read the same marks after each step. The histories mix blocks whose rows
// share one slot word with blocks of differing slots, rows with attributes, saves, undo and
// redo steps, and rows whose next count no longer fits a slot (the range then falls back whole).
TEST(SortChangeMarks, MarkingARangeEqualsMarkingEachRow) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += (i ? "\r\n" : "") + std::to_string(i);
  using TDo = std::function<void(TQvMemo&, bool)>;
  // Marks first..last through the range (bRange) or row by row.
  auto mark = [](int first, int last) {
    return [first, last](TQvMemo& m, bool bRange) {
      const int l = last < 0 ? m.GetLines()->GetCount() - 1 : last;
      if (bRange)
        m.ChangeRowsHistory(first, l);
      else
        for (int r = first; r <= l; ++r) m.ChangeLineHistory(r);
    };
  };
  // The same on both editors: one row's own change, a bookmark, a save, an undone change.
  const TDo one = [](TQvMemo& m, bool) { m.ChangeLineHistory(130); };
  const TDo bookmark = [](TQvMemo& m, bool) { m.GetLines()->GetLineAttribute(7)->Bookmark = 1; };
  const TDo save = [](TQvMemo& m, bool) { m.Saved(true); };
  const TDo undone = [](TQvMemo& m, bool) {
    m.SetChangeHistoryUndo(true);
    m.ChangeLineHistory(300);
    m.SetChangeHistoryUndo(false);
  };
  auto undoing = [](TDo d) {
    return [d](TQvMemo& m, bool bRange) {
      m.SetChangeHistoryUndo(true);
      d(m, bRange);
      m.SetChangeHistoryUndo(false);
    };
  };
  auto redoing = [](TDo d) {
    return [d](TQvMemo& m, bool bRange) {
      m.SetChangeHistoryRedo(true);
      d(m, bRange);
      m.SetChangeHistoryRedo(false);
    };
  };
  const TDo all = mark(0, -1);
  const struct {
    const char* Name;
    std::vector<TDo> Steps;
  } cases[] = {
      {"fresh rows, then again up to a count beyond a slot", {all, all, all, all, all}},
      {"a part of the rows", {mark(10, 400), all, mark(0, 0), mark(499, 499)}},
      {"rows with differing slots and an attribute", {one, bookmark, all, one, all, undone, all}},
      {"saves between", {all, save, all, one, save, all, all}},
      {"undo and redo of the whole", {all, all, save, undoing(all), undoing(all), redoing(all), redoing(all), all}},
      {"undo below zero", {undoing(all), undoing(all), all}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto range = Loaded(text);
    auto rows = Loaded(text);
    for (size_t s = 0; s < c.Steps.size(); ++s) {
      SCOPED_TRACE("step " + std::to_string(s));
      c.Steps[s](*range, true);
      c.Steps[s](*rows, false);
      ASSERT_EQ(Describe(Marks(*range)), Describe(Marks(*rows)));
      EXPECT_EQ(range->GetModified(), rows->GetModified());
    }
  }
}

// With word wrap on, a continuation row's change is the first row's of its line, as one by one.
TEST(SortChangeMarks, MarkingWrappedRowsEqualsMarkingEachRow) {
  std::wstring text;
  for (int i = 0; i < 40; ++i)
    text += (i ? L"\r\n" : L"") + std::wstring(static_cast<size_t>(i % 7) * 30 + 5, static_cast<wchar_t>(L'a' + i % 26));
  auto range = memotest::NewMemoOnForm(text);
  auto rows = memotest::NewMemoOnForm(text);
  range.Memo->SetWordWrap(true);
  rows.Memo->SetWordWrap(true);
  const int n = range.Memo->GetLines()->GetCount();
  ASSERT_EQ(n, rows.Memo->GetLines()->GetCount());
  ASSERT_GT(n, 40) << "some lines wrap";
  range.Memo->ChangeRowsHistory(0, n - 1);
  for (int r = 0; r < n; ++r) rows.Memo->ChangeLineHistory(r);
  EXPECT_EQ(Describe(Marks(*range.Memo)), Describe(Marks(*rows.Memo)));
}

// Document state: the modified state forced, cloned, saved and reloaded; the change history of
// rows; emptying the editor; forced wrap switching on and off with the longest row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"

using memotest::NewMemo;

namespace {

// A typing step that undo and redo can perform on the editor it runs in.
class TAppendUndo : public TUndo {
 public:
  explicit TAppendUndo(TQvCustomMemo* m = nullptr, std::wstring s = L"") : TUndo(ukInsertChar), FMemo(m), FText(std::move(s)) {}
  void PerformUndo() override {
    const std::wstring row = FMemo->GetLines()->Get(0);
    FMemo->GetLines()->SetAt(0, row.substr(0, row.size() - FText.size()));
  }
  void PerformRedo() override { FMemo->GetLines()->SetAt(0, FMemo->GetLines()->Get(0) + FText); }
  std::unique_ptr<TUndo> NewInstance() const override { return std::make_unique<TAppendUndo>(); }
  void Assign(const TUndo& AItem, TUndoHost* AMemo) override {
    TUndo::Assign(AItem, AMemo);
    FMemo = dynamic_cast<TQvCustomMemo*>(AMemo);
    FText = static_cast<const TAppendUndo&>(AItem).FText;
  }

 private:
  TQvCustomMemo* FMemo;
  std::wstring FText;
};

void Type(TQvCustomMemo& m, const std::wstring& s) {
  m.GetLines()->SetAt(0, m.GetLines()->Get(0) + s);
  m.ChangeLineHistory(0);
  m.GetUndoList()->Add(std::make_unique<TAppendUndo>(&m, s));
}

TEST(QvMemoDocument, ClearAndSetModifiedHoldsUntilTheNextSave) {
  auto m = NewMemo(L"x");
  m->SetModified(false);
  Type(*m, L"a");
  Type(*m, L" b");
  Type(*m, L" c");
  m->ClearAndSetModified(false, false);
  for (int i = 0; i < 3; ++i) m->GetUndoList()->Undo();
  EXPECT_EQ(L"x", m->GetMemoText());
  EXPECT_TRUE(m->GetModified());  // no number of undos brings back the saved text
  m->Saved(true);
  EXPECT_FALSE(m->GetModified());

  auto n = NewMemo(L"y");
  m->SetModified(false);
  n->ClearAndSetModified(true, true);  // not modified: cleared and still not modified
  EXPECT_FALSE(n->GetModified());
  EXPECT_EQ(0, n->GetUndoList()->GetCount());
}

TEST(QvMemoDocument, UndoBackToTheSavedTextReadsUnmodified) {
  auto m = NewMemo(L"x");
  m->SetModified(false);
  Type(*m, L"a");
  EXPECT_TRUE(m->GetModified());
  m->GetUndoList()->Undo();
  EXPECT_FALSE(m->GetModified());
  m->GetUndoList()->Redo();
  EXPECT_TRUE(m->GetModified());
}

TEST(QvMemoDocument, CloneIsModifiedAndUndoesItsCopiedHistory) {
  for (bool sourceModified : {false, true}) {
    SCOPED_TRACE(sourceModified);
    auto a = NewMemo(L"base");
    a->SetModified(false);
    Type(*a, L"1");
    Type(*a, L"2");
    if (!sourceModified) a->Saved(true);
    a->SetBookmark(0, 7);
    auto b = NewMemo();
    b->CloneFromMemo(*a);
    EXPECT_EQ(L"base12", b->GetMemoText());
    EXPECT_TRUE(b->GetModified());
    EXPECT_TRUE(b->GetBookmarkListValue(7));
    EXPECT_EQ(2, b->GetUndoList()->GetCount());
    b->GetUndoList()->Undo();
    b->GetUndoList()->Undo();
    EXPECT_EQ(L"base", b->GetMemoText());
    EXPECT_EQ(L"base12", a->GetMemoText());  // independent copies
    EXPECT_TRUE(b->GetModified());
    b->GetUndoList()->Redo();
    EXPECT_EQ(L"base1", b->GetMemoText());
  }
}

TEST(QvMemoDocument, ChangeHistoryOfARow) {
  auto m = NewMemo(L"x\r\ny");
  TAttribute* a = m->GetLineAttributes(0);
  const int savedAt = a->ChangeLastSavedAt;
  ASSERT_LT(savedAt, 0);  // a loaded row was never saved in this editor
  // Typed once and undone once: neither changed nor saved.
  m->ChangeLineHistory(0);
  m->SetChangeHistoryUndo(true);
  m->ChangeLineHistory(0);
  m->SetChangeHistoryUndo(false);
  EXPECT_FALSE(a->GetChanged());
  EXPECT_FALSE(a->GetChangeSaved());
  EXPECT_EQ(0, a->ChangeHistory);

  // Changed twice and saved: both marks. One undo: changed, not saved. The redo: saved again.
  m->ChangeLineHistory(0);
  m->ChangeLineHistory(0);
  m->Saved(true);
  EXPECT_TRUE(a->GetChanged());
  EXPECT_TRUE(a->GetChangeSaved());
  m->SetChangeHistoryUndo(true);
  m->ChangeLineHistory(0);
  m->SetChangeHistoryUndo(false);
  EXPECT_TRUE(a->GetChanged());
  EXPECT_FALSE(a->GetChangeSaved());
  m->SetChangeHistoryRedo(true);
  m->ChangeLineHistory(0);
  m->SetChangeHistoryRedo(false);
  EXPECT_TRUE(a->GetChangeSaved());
}

// A run of keystrokes is one undo step, but each key stepped its row's history: undoing the run
// brings the row back where it was (no change mark for a text as loaded), and redoing it steps
// it as far as the keys did. An undone run of several keys used to leave the row marked changed.
TEST(QvMemoDocument, AKeystrokeRunUndoneLeavesItsRowAsItWas) {
  struct TCase {
    const char* Name;
    int X, Y;
    std::function<void(TQvMemo&)> Keys;
  };
  const std::vector<TCase> cases = {
      {"typed in a row", 3, 0, [](TQvMemo& m) { for (wchar_t c : std::wstring(L"abc")) m.InsertChar(c); }},
      {"typed over a line break", 3, 0,
       [](TQvMemo& m) {
         m.InsertChar(L'a');
         m.EnterPress();
         m.InsertChar(L'b');
       }},
      {"backspaced", 5, 0, [](TQvMemo& m) { for (int k = 0; k < 3; ++k) m.Backspace(); }},
      {"deleted", 1, 0, [](TQvMemo& m) { for (int k = 0; k < 3; ++k) m.DeleteChar(-1, -1); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first row is as loaded; the others came in as an insertion, already changed.
    auto m = NewMemo(L"first\r\nsecond row\r\nthird");
    const auto state = [&] {
      std::vector<std::pair<bool, int>> rows;
      for (int r = 0; r < m->GetLines()->GetCount(); ++r)
        rows.emplace_back(m->GetLineAttributes(r)->GetChanged(), m->GetLineAttributes(r)->ChangeHistory);
      return rows;
    };
    const auto loaded = state();
    const std::wstring text = m->GetMemoText();
    m->SetCursor(c.X, c.Y, true);
    c.Keys(*m);
    const auto keyed = state();
    const std::wstring result = m->GetMemoText();
    ASSERT_NE(text, result);
    while (m->GetUndoList()->GetPos() < m->GetUndoList()->GetCount()) m->GetUndoList()->Undo();
    EXPECT_EQ(text, m->GetMemoText());
    EXPECT_EQ(loaded, state());
    EXPECT_FALSE(m->GetLineAttributes(c.Y)->GetChanged());
    while (m->GetUndoList()->GetPos() > 0) m->GetUndoList()->Redo();
    EXPECT_EQ(result, m->GetMemoText());
    EXPECT_EQ(keyed[static_cast<size_t>(c.Y)], state()[static_cast<size_t>(c.Y)]);
  }
}

TEST(QvMemoDocument, ChangeHistoryOfAWrappedRowStepsItsLinesFirstRow) {
  auto m = NewMemo(L"aaa\r\nbbb\r\nccc");
  m->SetWordWrap(true);
  m->SetWrapped(1, true);
  m->SetWrapped(2, true);
  m->GetLineAttributes(0)->SetSpellCheck(false);
  const int first = m->GetLineAttributes(0)->ChangeHistory, third = m->GetLineAttributes(2)->ChangeHistory;
  m->ChangeLineHistory(2);
  EXPECT_EQ(first + 1, m->GetLineAttributes(0)->ChangeHistory);
  EXPECT_EQ(third, m->GetLineAttributes(2)->ChangeHistory);
  EXPECT_TRUE(m->GetLineAttributes(2)->GetSpellCheck());
  EXPECT_FALSE(m->GetLineAttributes(0)->GetSpellCheck());
}

TEST(QvMemoDocument, SavingATemporaryCopyKeepsTheDocumentModified) {
  testsupport::TempDir dir;
  auto m = NewMemo(L"text");
  m->SetModified(false);
  Type(*m, L"!");
  const std::wstring copy = dir.Path() + L"\\copy.txt";
  EXPECT_TRUE(m->SaveToFile(copy, false, false, true, true, L"", false, false));
  EXPECT_EQ("text!", testsupport::ReadBytes(copy));
  EXPECT_TRUE(m->GetModified());
  EXPECT_FALSE(m->GetLineAttributes(0)->GetChangeSaved());
  EXPECT_FALSE(m->GetModifiedAndSaved());

  const std::wstring file = dir.Path() + L"\\file.txt";
  EXPECT_TRUE(m->SaveToFile(file, false, false, true, false, L"", false, false));
  EXPECT_FALSE(m->GetModified());
  EXPECT_TRUE(m->GetModifiedAndSaved());
  EXPECT_TRUE(m->GetLineAttributes(0)->GetChangeSaved());
}

TEST(QvMemoDocument, ReloadKeepsWhatStillFitsAndSetsTheModifiedState) {
  testsupport::TempDir dir;
  std::string small;
  for (int i = 0; i < 100; ++i) small += "line\r\n";
  const std::wstring file = dir.Path() + L"\\doc.txt";
  ASSERT_TRUE(testsupport::WriteBytes(file, small));
  auto m = NewMemo();
  std::wstring big;
  for (int i = 0; i < 200; ++i) big += L"old\r\n";
  TQvMemoTestPeer::SetText(*m, big);
  m->SetFilePath(file);
  m->SetBookmark(120, 3);
  m->SetBookmark(40, 4);
  m->SetCursor(2, 150, false);

  m->ReloadFile(false);
  EXPECT_EQ(L"line", m->GetLines()->Get(0));
  EXPECT_FALSE(m->GetBookmarkListValue(3));
  EXPECT_TRUE(m->GetBookmarkListValue(4));
  EXPECT_EQ(4, m->GetLines()->GetLineAttribute(40)->Bookmark);
  EXPECT_EQ(0, m->GetCurY());
  EXPECT_EQ(0, m->GetCurX());
  EXPECT_FALSE(m->GetModified());
  EXPECT_FALSE(m->GetModifiedAndSaved());

  m->SetTempFilePath(file);
  m->ReloadFile(true);
  EXPECT_TRUE(m->GetModified());
  EXPECT_EQ(L"", m->GetTempFilePath());

  m->SetFilePath(dir.Path() + L"\\missing.txt");
  m->ReloadFile(false);  // nothing happens
  EXPECT_EQ(L"line", m->GetLines()->Get(0));
}

TEST(QvMemoDocument, ClearLeavesOneEmptyRow) {
  auto m = NewMemo(L"a\r\nb\r\nc");
  m->SetBookmark(1, 2);
  m->SetCursor(1, 2, false);
  m->Clear(true, true);
  EXPECT_EQ(1, m->GetLines()->GetCount());
  EXPECT_EQ(L"", m->GetMemoText());
  EXPECT_EQ(0, m->GetCurX());
  EXPECT_EQ(0, m->GetCurY());
  EXPECT_FALSE(m->GetBookmarkListValue(2));
  EXPECT_FALSE(m->GetWordWrap());

  m->Clear(true, false);  // without invalidating the store stays empty
  EXPECT_EQ(0, m->GetLines()->GetCount());
  EXPECT_FALSE(m->GetLetRefresh());
}

TEST(QvMemoDocument, ForcedWrapFollowsTheLongestRowInCharacters) {
  auto m = NewMemo(L"x");
  int& maxLength = TQvMemoTestPeer::MaxLength(*m);
  maxLength = 5000;
  m->LinesChanged(false, false, true);
  EXPECT_TRUE(m->GetForceWrap());
  EXPECT_EQ(4196, maxLength);
  // The next change must not switch it off again.
  m->LinesChanged(false, false, true);
  EXPECT_TRUE(m->GetForceWrap());
  maxLength = 100;
  m->LinesChanged(false, false, true);
  EXPECT_FALSE(m->GetForceWrap());
}

TEST(QvMemoDocument, LinesChangedClampsTheCaretAndFiresOnChange) {
  auto m = NewMemo(L"abc\r\ndef\r\nghi");
  m->SetCursor(3, 2, false);
  int changes = 0;
  m->SetOnChange([&](TObject*) { ++changes; });
  m->SetMemoText(L"z");
  EXPECT_GE(changes, 1);
  EXPECT_EQ(0, m->GetCurY());  // the column may stay in virtual space
}

}  // namespace

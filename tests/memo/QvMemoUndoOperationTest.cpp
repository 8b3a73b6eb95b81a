// The operation base: stored data, the undo and redo frame, copying, and the catalogue.
#include <gtest/gtest.h>

#include <map>

#include "QvMemoUndoTestHost.h"

using namespace undotest;

namespace {

// A plain operation that logs what the frame shows it while it performs.
class TProbe : public TSelUndo {
public:
  explicit TProbe(TUndoKind kind = ukAlignColumns) : TSelUndo(kind) {}
  TProbe(TUndoKind kind, TTestHost* host, int x0, int y0, int x, int y, const std::wstring& text, bool column)
      : TSelUndo(kind, host, x0, y0, x, y, text, column) {}

  void PerformUndo() override { Seen("undo"); }
  void PerformRedo() override { Seen("redo"); }
  std::unique_ptr<TUndo> NewInstance() const override { return std::make_unique<TProbe>(GetKind()); }

  bool Fail = false;
  bool AttachedWhilePerforming = true;
  bool ColumnModeWhilePerforming = false;
  int CaretXWhilePerforming = -1, CaretYWhilePerforming = -1;

private:
  void Seen(const char*) {
    TTestHost* h = HostOf(*this);
    AttachedWhilePerforming = h->LinesAttached;
    ColumnModeWhilePerforming = h->ColumnMode;
    CaretXWhilePerforming = h->CurX;
    CaretYWhilePerforming = h->CurY;
    if (Fail) throw Exception(L"failed inside");
  }
};

}  // namespace

TEST(UndoOperation, ActionTextKeepsSixteenCharactersAndMarksLineBreaks) {
  const struct {
    std::wstring in, out;
  } cases[] = {
      {L"abc", L"abc"},
      {L"", L""},
      {L"0123456789abcdef", L"0123456789abcdef"},         // 16: no ellipsis
      {L"0123456789abcdefg", L"0123456789abcdef..."},     // 17: cut to 16
      {L"0123456789abcdefghij", L"0123456789abcdef..."},  // 20
      {L"a\r\nb", L"a[CRLF]b"},
      {L"a\rb", L"a[CRLF]b"},
      {L"a\nb", L"a\nb"},                                  // a lone LF is left alone
      {L"\r\n\r", L"[CRLF][CRLF]"},
      {L"0123456789abcde\r\nX", L"0123456789abcde[CRLF]..."},  // cut between CR and LF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    TProbe op;
    op.SetActionText(c.in);
    EXPECT_EQ(op.GetActionText(), c.out);
  }
}

TEST(UndoOperation, ConstructionStoresLogicalPositionsAndDefaults) {
  TTestHost host;
  host.WrapWidth = 10;
  // Rows of the current wrapping: (3, 1) is character 13 of the logical line.
  TProbe op(ukAlignColumns, &host, 3, 1, 5, 2, L"txt", true);
  EXPECT_EQ(op.GetAction(), L"017");
  EXPECT_EQ(op.GetMasterMemo(), &host);
  EXPECT_EQ(op.GetUndoCurX0(), 13);
  EXPECT_EQ(op.GetUndoCurY0(), 0);
  EXPECT_EQ(op.GetUndoCurX(), 25);
  EXPECT_EQ(op.GetUndoCurY(), 0);
  EXPECT_EQ(op.GetUndoText(), L"txt");
  EXPECT_TRUE(op.GetColumn());
  EXPECT_EQ(op.GetUndoSelStartX(), -1);
  EXPECT_EQ(op.GetUndoSelEndY(), -1);
  EXPECT_TRUE(op.GetDiffEnabledLocal());
  EXPECT_TRUE(op.GetDiffEnabledRemote());
  EXPECT_EQ(op.GetDiffKindLocal(), 0);
  EXPECT_TRUE(op.GetDisabledLines().empty());
  EXPECT_FALSE(op.GetExpandAbbreviation());
  EXPECT_FALSE(op.GetInsideAbbreviation());

  // SetSelection converts too; a row below 0 ("none") is left as it is.
  op.SetSelection(&host, 1, 1, 2, -1);
  EXPECT_EQ(op.GetUndoSelStartX(), 11);
  EXPECT_EQ(op.GetUndoSelStartY(), 0);
  EXPECT_EQ(op.GetUndoSelEndX(), 2);
  EXPECT_EQ(op.GetUndoSelEndY(), -1);

  // SetUndoData refills the data but leaves the selection and the flags alone.
  op.SetAddedLines(4);
  op.SetInsideAbbreviation(true);
  host.WrapWidth = 0;
  op.SetUndoData(&host, 1, 0, 2, 0, L"new", false);
  EXPECT_EQ(op.GetUndoCurX0(), 1);
  EXPECT_EQ(op.GetUndoCurX(), 2);
  EXPECT_EQ(op.GetUndoText(), L"new");
  EXPECT_FALSE(op.GetColumn());
  EXPECT_EQ(op.GetAddedLines(), 0);
  EXPECT_TRUE(op.GetInsideAbbreviation());
  EXPECT_EQ(op.GetUndoSelStartX(), 11);
}

TEST(UndoOperation, FramePlacesCaretInTheWrappingOfTheMomentAndKeepsStoredPositions) {
  // Recorded with word wrap on (rows of 4), undone and redone with word wrap off and the
  // other way round: the caret lands on the same logical positions.
  for (const bool wrapWhenRecorded : {true, false}) {
    SCOPED_TRACE(wrapWhenRecorded ? "recorded wrapped" : "recorded unwrapped");
    TTestHost host;
    host.Text = L"0123456789";
    host.WrapWidth = wrapWhenRecorded ? 4 : 0;
    const int x0 = wrapWhenRecorded ? 1 : 5, y0 = wrapWhenRecorded ? 1 : 0;  // logical 5
    const int x = wrapWhenRecorded ? 0 : 8, y = wrapWhenRecorded ? 2 : 0;    // logical 8
    TProbe op(ukAlignColumns, &host, x0, y0, x, y, L"t", false);
    op.SetSelection(&host, x0, y0, x, y);
    host.WrapWidth = wrapWhenRecorded ? 0 : 4;
    const int wx0 = wrapWhenRecorded ? 5 : 1, wy0 = wrapWhenRecorded ? 0 : 1;
    const int wx = wrapWhenRecorded ? 8 : 0, wy = wrapWhenRecorded ? 0 : 2;

    host.HasSelection = true;
    op.Undo();
    EXPECT_EQ(op.CaretXWhilePerforming, wx);  // undo starts at the caret after the step
    EXPECT_EQ(op.CaretYWhilePerforming, wy);
    EXPECT_FALSE(op.AttachedWhilePerforming);
    EXPECT_EQ(host.CurX, wx0);  // and leaves the caret where the step began
    EXPECT_EQ(host.CurY, wy0);
    EXPECT_TRUE(host.LinesAttached);
    EXPECT_FALSE(host.HasSelection);

    op.Redo();
    EXPECT_EQ(op.CaretXWhilePerforming, wx0);
    EXPECT_EQ(op.CaretYWhilePerforming, wy0);
    EXPECT_EQ(host.CurX, wx);
    EXPECT_EQ(host.CurY, wy);

    // The stored values are logical again, ready for the next change of wrapping.
    EXPECT_EQ(op.GetUndoCurX0(), 5);
    EXPECT_EQ(op.GetUndoCurY0(), 0);
    EXPECT_EQ(op.GetUndoCurX(), 8);
    EXPECT_EQ(op.GetUndoSelStartX(), 5);
    EXPECT_EQ(op.GetUndoSelEndX(), 8);
  }
}

TEST(UndoOperation, FailureStillRestoresEditorAndStoredValues) {
  TTestHost host;
  host.Text = L"0123456789";
  host.WrapWidth = 4;
  TProbe op(ukAlignColumns, &host, 1, 1, 2, 2, L"t", true);
  op.Fail = true;
  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undo" : "redo");
    host.ColumnMode = false;
    EXPECT_THROW(undo ? op.Undo() : op.Redo(), Exception);
    EXPECT_TRUE(host.LinesAttached);
    EXPECT_FALSE(host.ColumnMode);  // the mode of before, through the setter
    EXPECT_EQ(op.GetUndoCurX0(), 5);
    EXPECT_EQ(op.GetUndoCurY0(), 0);
    EXPECT_EQ(op.GetUndoCurX(), 10);
  }
}

TEST(UndoOperation, RunsInTheColumnModeItWasRecordedIn) {
  TTestHost host;
  host.Text = L"\tabc";
  host.VisualToReal = [](int, int vx) { return vx >= 4 ? vx - 3 : 0; };  // a tab of 4 columns
  TProbe op(ukAlignColumns, &host, 4, 0, 6, 0, L"t", true);
  host.ColumnMode = false;
  op.Undo();
  EXPECT_TRUE(op.ColumnModeWhilePerforming);
  EXPECT_FALSE(host.ColumnMode);
  EXPECT_EQ(host.ColumnModeSetterCount, 1);
  EXPECT_EQ(op.CaretXWhilePerforming, 3);  // visual 6 is character 3
  EXPECT_EQ(host.CurX, 1);                 // visual 4 is character 1

  // And a step recorded outside column mode leaves an editor in column mode in it afterwards.
  TProbe plain(ukAlignColumns, &host, 1, 0, 2, 0, L"t", false);
  host.ColumnMode = true;
  plain.Redo();
  EXPECT_FALSE(plain.ColumnModeWhilePerforming);
  EXPECT_TRUE(host.ColumnMode);
  EXPECT_EQ(host.CurX, 2);
}

TEST(UndoOperation, StepOnFoldedRowOpensTheFoldUnlessItIsALoneLineBreak) {
  const struct {
    std::wstring text;
    bool opensFold;
  } cases[] = {{L"x", true}, {L"\r\n", true}, {L"\r", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    TTestHost host;
    host.Text = L"0123456789ab";
    host.WrapWidth = 4;   // rows 0, 1, 2
    host.Hidden = {1, 2};
    TProbe op(ukAlignColumns, &host, 1, 2, 2, 2, c.text, false);
    op.Undo();
    EXPECT_EQ(!host.Log.empty() && host.Log[0] == L"open:2", c.opensFold);
    if (c.opensFold) {
      EXPECT_EQ(host.CurY, 2);
      EXPECT_EQ(host.CurX, 1);
    } else {
      // Still hidden: the caret goes to the end of the nearest visible row above.
      EXPECT_EQ(host.CurY, 0);
      EXPECT_EQ(host.CurX, 4);
    }
  }
}

TEST(UndoOperation, ReplaceAndSelectionDeletionPlaceTheirOwnCaretOnUndo) {
  for (const TUndoKind kind : {ukReplace, ukDeleteBuf, ukAlignColumns}) {
    SCOPED_TRACE(UndoClassInfo(kind).ClassName);
    const bool own = kind != ukAlignColumns;
    TTestHost host;
    host.Text = L"0123456789";
    TProbe op(kind, &host, 2, 0, 7, 0, L"t", false);
    host.HasSelection = true;
    op.Undo();
    EXPECT_EQ(host.HasSelection, own);
    EXPECT_EQ(host.CurX, own ? 7 : 2);
    op.Redo();  // redo always places the caret and clears the selection
    EXPECT_FALSE(host.HasSelection);
    EXPECT_EQ(host.CurX, 7);
  }
}

TEST(UndoOperation, WithoutEditorNothingHappens) {
  TProbe op;
  op.Fail = true;  // would raise if it ran
  EXPECT_NO_THROW(op.Undo());
  EXPECT_NO_THROW(op.Redo());
}

TEST(UndoOperation, CloneIsAnIndependentCopyForTheOtherEditor) {
  TTestHost source, target;
  TProbe op(ukJoinLines, &source, 1, 0, 4, 0, L"text", true);
  op.SetSelection(&source, 1, 0, 4, 0);
  op.SetActionText(L"text");
  op.SetStartString(L"s");
  op.SetEndString(L"e");
  op.SetUnicodeText(L"u");
  op.SetZipText(L"z");
  op.SetAllLines(true);
  op.SetAllColumns(true);
  op.SetAddedLines(3);
  op.SetExpandAbbreviation(true);
  op.SetDiffKindRemote(2);
  op.SetUndoBackspace(true);
  op.SetUndoDelChar(true);
  op.GetDisabledLines().push_back({1, false, 7});

  std::unique_ptr<TUndo> copy = op.Clone(&target);
  auto* c = dynamic_cast<TProbe*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetKind(), ukJoinLines);
  EXPECT_EQ(c->GetAction(), L"024");
  EXPECT_EQ(c->GetMasterMemo(), &target);
  EXPECT_EQ(c->GetActionText(), L"text");
  EXPECT_EQ(c->GetUndoText(), L"text");
  EXPECT_EQ(c->GetStartString(), L"s");
  EXPECT_EQ(c->GetEndString(), L"e");
  EXPECT_EQ(c->GetUnicodeText(), L"u");
  EXPECT_EQ(c->GetZipText(), L"z");
  EXPECT_TRUE(c->GetAllLines());
  EXPECT_TRUE(c->GetAllColumns());
  EXPECT_EQ(c->GetAddedLines(), 3);
  EXPECT_TRUE(c->GetExpandAbbreviation());
  EXPECT_TRUE(c->GetColumn());
  EXPECT_EQ(c->GetDiffKindRemote(), 2);
  EXPECT_TRUE(c->GetUndoBackspace());
  EXPECT_TRUE(c->GetUndoDelChar());
  EXPECT_EQ(c->GetUndoCurX0(), 1);
  EXPECT_EQ(c->GetUndoCurX(), 4);
  EXPECT_EQ(c->GetUndoSelEndX(), 4);
  ASSERT_EQ(c->GetDisabledLines().size(), 1u);
  EXPECT_EQ(c->GetDisabledLines()[0].Line, 7);

  // Shares nothing: changing the source leaves the copy as it was.
  op.GetDisabledLines().clear();
  op.SetUndoText(L"changed");
  EXPECT_EQ(c->GetDisabledLines().size(), 1u);
  EXPECT_EQ(c->GetUndoText(), L"text");

  // Its stored positions survive its own undo in the other editor.
  c->Undo();
  EXPECT_EQ(target.CurX, 1);
  EXPECT_EQ(source.CurX, 0);
  EXPECT_EQ(c->GetUndoSelStartX(), 1);
}

TEST(UndoCatalogue, ListsEveryClassWithItsCode) {
  const auto cat = UndoCatalogue();
  ASSERT_EQ(cat.size(), 36u);
  std::map<std::wstring, int> uses;
  std::set<std::wstring> names;
  for (size_t i = 0; i < cat.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(cat[i].Kind), i);
    EXPECT_EQ(&UndoClassInfo(cat[i].Kind), &cat[i]);
    names.insert(cat[i].ClassName);
    ++uses[cat[i].Code];
  }
  EXPECT_EQ(names.size(), 36u);
  EXPECT_EQ(uses[L"030"], 2);
  EXPECT_EQ(uses[L""], 2);
  for (const wchar_t* unused : {L"010", L"011", L"012", L"013", L"035", L"036", L"037", L"038"})
    EXPECT_EQ(uses.count(unused), 0u) << testing::PrintToString(std::wstring(unused));
  for (const auto& [code, n] : uses) {
    if (code != L"030" && !code.empty()) {
      EXPECT_EQ(n, 1) << testing::PrintToString(code);
    }
  }

  const struct {
    TUndoKind kind;
    const wchar_t* name;
    const wchar_t* code;
    bool sel;
  } spot[] = {
      {ukBlockComment, L"TBlockCommentUndo", L"001", false},
      {ukDeleteLine, L"TDeleteLineUndo", L"006", true},
      {ukInsertChar, L"TInsertCharUndo", L"008", false},
      {ukOverwriteChar, L"TOverwriteCharUndo", L"014", false},
      {ukReplaceAll, L"TReplaceAllUndo", L"016", false},
      {ukDeleteTrailingBlankLines, L"TDeleteTrailingBlankLinesUndo", L"030", true},
      {ukMacroEnd, L"TMacroEndUndo", L"033", false},
      {ukConvertCodepage, L"TConvertCodepageUndo", L"039", true},
      {ukIndentByFold, L"TIndentByFoldUndo", L"041", true},
      {ukMultiEditStart, L"TMultiEditStartUndo", L"", false},
  };
  for (const auto& s : spot) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(s.name)));
    EXPECT_STREQ(UndoClassInfo(s.kind).ClassName, s.name);
    EXPECT_STREQ(UndoClassInfo(s.kind).Code, s.code);
    EXPECT_EQ(UndoClassInfo(s.kind).SelUndo, s.sel);
    TTestBracket op(s.kind);  // every operation takes its code from the catalogue
    EXPECT_EQ(op.GetAction(), s.code);
  }
}

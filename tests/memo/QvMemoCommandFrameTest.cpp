// The rules every command that changes many rows keeps: its refusals leave the text and the
// undo list alone and record no macro step; otherwise it records exactly one undo step, whose
// undo, redo and undo again give back the exact rows with their bookmarks and line marks; it
// reports the rows it changed and fires OnMemoChange once; and whatever it raises, the editor's
// bulk state is put back and what it changed can be undone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "platform/Exception.h"

using memotest::NewMemo;

namespace {

// A row as the tests compare it: its text, bookmark and line mark.
struct TRowState {
  std::wstring Text;
  int Bookmark;
  bool Linemark;
  bool Wrapped;
  bool operator==(const TRowState&) const = default;
};

std::vector<TRowState> State(TQvMemo& m) {
  std::vector<TRowState> out;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    TAttributeRef a = m.GetLines()->GetLineAttribute(r);
    out.push_back({m.GetLines()->Get(r), a->Bookmark, a->GetLinemark(), a->GetWrapped()});
  }
  return out;
}

std::string Show(const std::vector<TRowState>& rows) {
  std::string out;
  for (const TRowState& r : rows) {
    for (wchar_t c : r.Text) {
      if (c >= 32 && c < 127)
        out += static_cast<char>(c);
      else
        out += "\\u" + std::to_string(static_cast<int>(c));
    }
    if (r.Bookmark >= 0) out += "[bm" + std::to_string(r.Bookmark) + "]";
    if (r.Linemark) out += "[lm]";
    if (r.Wrapped) out += "[w]";
    out += " / ";
  }
  return out;
}

// Rows whose texts hold what a separator-based record would mistake: "|", "|9:" and U+0001,
// with tabs, trailing blanks, blank and duplicate rows, zero-width characters and numbers.
const wchar_t* const kText =
    L"b|9:x\t  \r\n"
    L"\x01"
    L"A\tz\x200B\r\n"
    L"    lead\r\n"
    L"\r\n"
    L"\r\n"
    L"b|9:x\t  \r\n"
    L"10 items|\r\n"
    L"2:a|1:b  ";

struct TCommand {
  const char* Name;
  const char* Letters;  // R read-only, D comparison mode, H hex view refuse it
  std::function<void(TQvMemo&)> Run;
  const char* Macro;  // the step recorded, or "" for none
};

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"tabs to spaces", "RH", [](TQvMemo& m) { m.acnConvertTabsToSpaces(false); }, ""},
      {"spaces to tabs", "RDH", [](TQvMemo& m) { m.acnConvertSpacesToTabs(false); }, ""},
      {"leading spaces to tabs", "RDH", [](TQvMemo& m) { m.acnConvertSpacesToTabs(true); }, ""},
      {"trailing blanks", "RH", [](TQvMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }, "131 0 "},
      {"zero-width characters", "RDH", [](TQvMemo& m) { m.acnRemoveZeroWidthSpaces(); }, ""},
      {"a character by its code", "RD", [](TQvMemo& m) { m.acnRemoveCharacterFromText(L"65"); }, ""},
      {"text at line starts", "RDH",
       [](TQvMemo& m) {
         m.SelectAll(true);
         m.acnInsertText(L"|9:", L"\x01", false, false, false, false, 0);
       },
       ""},
      {"blank lines", "RDH", [](TQvMemo& m) { m.acnDeleteBlankLines(); }, "54 0 "},
      {"compress lines", "RDH", [](TQvMemo& m) { m.acnCompressLines(false); }, "65 0 "},
      {"duplicate lines", "RDH", [](TQvMemo& m) { m.acnDeleteDuplicateLines(); }, "73 0 "},
      {"marked lines", "RDH", [](TQvMemo& m) { m.acnDelBookmarkedLines(); }, ""},
      {"sort ascending", "RDH", [](TQvMemo& m) { m.acnSortSelectedLines(false); }, "74 0 "},
      {"sort descending", "RDH", [](TQvMemo& m) { m.acnSortSelectedLinesDesc(false); }, "75 0 "},
      {"sort numeric", "RDH", [](TQvMemo& m) { m.acnSortSelectedLinesNumeric(); }, "76 0 "},
      {"sort numeric descending", "RDH", [](TQvMemo& m) { m.acnSortSelectedLinesNumericDesc(); }, "77 0 "},
      {"sort by a column, duplicates dropped", "RDH",
       [](TQvMemo& m) { m.acnSort(L"2", L"4", true, false, false, true); }, ""},
      {"sort by two keys, duplicates dropped", "RDH",
       [](TQvMemo& m) {
         TAdvancedSortOptions o;
         o.bUseKeyA = o.bUseKeyB = true;
         o.sColumnStartA = L"1";
         o.sColumnEndA = L"1";
         o.sColumnStartB = L"2";
         o.sColumnEndB = L"9";
         o.bAscendingB = false;
         o.bRemoveDuplicates = true;
         m.acnAdvancedSort(o);
       },
       ""},
  };
  return commands;
}

std::unique_ptr<TQvMemo> TableMemo() {
  auto m = NewMemo(kText);
  m->SetTabSize(4);
  m->GetLines()->GetLineAttribute(1)->Bookmark = 2;
  m->SetBookmarkListValue(2, true);
  m->GetLines()->GetLineAttribute(6)->SetLinemark(true);
  return m;
}

TEST(CommandFrame, RefusalsChangeAndRecordNothing) {
  for (const TCommand& c : Commands()) {
    for (char letter : std::string(c.Letters)) {
      SCOPED_TRACE(std::string(c.Name) + " refused by " + letter);
      auto m = TableMemo();
      const auto before = State(*m);
      if (letter == 'R') m->SetReadOnly(true);
      if (letter == 'D') m->SetTextDiffMode(true);
      if (letter == 'H') TQvMemoTestPeer::HexView(*m) = true;
      m->SetRecordMacro(true);
      c.Run(*m);
      TQvMemoTestPeer::HexView(*m) = false;
      EXPECT_EQ(Show(State(*m)), Show(before));
      EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
      EXPECT_TRUE(m->GetMacroHolder()->GetItems().empty());
    }
  }
}

TEST(CommandFrame, OneStepThatUndoesAndRedoesExactly) {
  for (const TCommand& c : Commands()) {
    SCOPED_TRACE(c.Name);
    auto m = TableMemo();
    const auto before = State(*m);
    int memoChanges = 0, records = 0;
    m->SetLSPSyncronized(true);
    m->SetOnMemoChange([&](TObject*) { ++memoChanges; });
    m->SetOnChangeRecord([&](TObject*, const TLSPTextDocumentContentChangeEvent&) { ++records; });
    m->SetRecordMacro(true);
    const bool halted = m->GetHaltBkThread();
    c.Run(*m);
    const auto after = State(*m);
    ASSERT_NE(Show(after), Show(before)) << "the case must change something";
    EXPECT_EQ(m->GetUndoList()->GetCount(), 1);
    EXPECT_EQ(memoChanges, 1);
    EXPECT_GE(records, 1);
    EXPECT_EQ(records, static_cast<int>(m->MemoChanges().size()));
    const auto& items = m->GetMacroHolder()->GetItems();
    if (*c.Macro) {
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0], std::wstring(c.Macro, c.Macro + std::string(c.Macro).size()));
    } else {
      EXPECT_TRUE(items.empty());
    }
    m->SetRecordMacro(false);
    EXPECT_FALSE(m->GetReplaceAll());
    EXPECT_TRUE(m->GetLetRefresh());
    EXPECT_EQ(m->GetHaltBkThread(), halted);
    EXPECT_TRUE(static_cast<bool>(m->GetLines()->GetOnChange()));
    m->Undo();
    EXPECT_EQ(Show(State(*m)), Show(before)) << "undo";
    m->Redo();
    EXPECT_EQ(Show(State(*m)), Show(after)) << "redo";
    m->Undo();
    EXPECT_EQ(Show(State(*m)), Show(before)) << "undo after redo";
  }
}

TEST(CommandFrame, WrappedLinesComeBackWhole) {
  // "ab|9:" shown as two rows, its second row a continuation.
  const std::vector<std::pair<const char*, std::function<void(TQvMemo&)>>> cleanUps = {
      {"tabs to spaces", [](TQvMemo& m) { m.acnConvertTabsToSpaces(false); }},
      {"a character", [](TQvMemo& m) { m.acnRemoveCharacterFromText(L"124"); }},
      {"trailing blanks", [](TQvMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }},
  };
  // The logical lines' texts: continuation rows joined to the row before.
  auto logical = [](TQvMemo& m) {
    std::wstring out;
    for (int r = 0; r < m.GetLines()->GetCount(); ++r)
      out += (r > 0 && !m.GetLines()->GetLineAttribute(r)->GetWrapped() ? L"/" : L"") + m.GetLines()->Get(r);
    return out;
  };
  for (const auto& [name, run] : cleanUps) {
    SCOPED_TRACE(name);
    auto m = NewMemo(L"a\tb|\r\n9:\x01|  \r\nc\t|");
    m->GetLines()->GetLineAttribute(1)->SetWrapped(true);
    const std::wstring before = logical(*m);
    ASSERT_EQ(before, L"a\tb|9:\x01|  /c\t|");
    run(*m);
    ASSERT_EQ(m->GetUndoList()->GetCount(), 1);
    m->Undo();
    EXPECT_EQ(logical(*m), before);
  }
}

// Old lines are kept as entries of their own, whatever they hold.
TEST(CommandFrame, OldLinesAreKeptWhole) {
  auto m = NewMemo(L"x\r\n\t|9:y|\r\n\x01\t|10:");
  m->acnConvertTabsToSpaces(false);
  auto* op = dynamic_cast<TReplaceAllUndo*>(m->GetUndoList()->Get(0));
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->GetOldLines().size(), 2u);
  EXPECT_EQ(op->GetOldLines()[0].Line, 1);
  EXPECT_EQ(op->GetOldLines()[0].Text, L"\t|9:y|");
  EXPECT_EQ(op->GetOldLines()[1].Line, 2);
  EXPECT_EQ(op->GetOldLines()[1].Text, L"\x01\t|10:");
}

// A failure in the middle of a command: the editor's state is put back, and the rows changed
// before it can be undone.
TEST(CommandFrame, AFailurePartWayRestoresTheFrame) {
  const std::vector<std::pair<const char*, std::function<void(TQvMemo&)>>> commands = {
      {"tabs to spaces", [](TQvMemo& m) { m.acnConvertTabsToSpaces(false); }},
      {"trailing blanks", [](TQvMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }},
      {"blank lines", [](TQvMemo& m) { m.acnDeleteBlankLines(); }},
      {"sort by key", [](TQvMemo& m) { m.acnSort(L"1", L"3", true, false, false, true); }},
  };
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    auto m = NewMemo(L"b\t \r\n\r\na\t \r\n\r\nc\t ");
    const auto before = State(*m);
    int records = 0;
    m->SetLSPSyncronized(true);
    m->SetOnChangeRecord([&](TObject*, const TLSPTextDocumentContentChangeEvent&) {
      if (++records == 2) throw Exception(L"injected");
    });
    const bool halted = m->GetHaltBkThread();
    EXPECT_THROW(run(*m), Exception);
    EXPECT_FALSE(m->GetReplaceAll());
    EXPECT_TRUE(m->GetLetRefresh());
    EXPECT_EQ(m->GetHaltBkThread(), halted);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    // The store reports its changes to the editor again.
    EXPECT_TRUE(static_cast<bool>(m->GetLines()->GetOnChange()));
    m->SetOnChangeRecord(nullptr);
    if (m->GetUndoList()->GetCount() > 0) {
      EXPECT_EQ(m->GetUndoList()->GetCount(), 1);
      m->Undo();
    }
    EXPECT_EQ(Show(State(*m)), Show(before));
  }
}

}  // namespace

namespace {

// A failure at any row of a command that removes rows leaves the text as it was, or one undo
// step that gives it back whole.
TEST(CommandFrame, ARemovalFailingAtAnyRowLeavesOneUndoableStep) {
  const std::vector<std::pair<const char*, std::function<void(TQvMemo&)>>> commands = {
      {"blank lines", [](TQvMemo& m) { m.acnDeleteBlankLines(); }},
      {"compress lines", [](TQvMemo& m) { m.acnCompressLines(false); }},
      {"compress lines keeping one blank", [](TQvMemo& m) { m.acnCompressLines(true); }},
      {"duplicate lines", [](TQvMemo& m) { m.acnDeleteDuplicateLines(); }},
      {"marked lines", [](TQvMemo& m) { m.acnDelBookmarkedLines(); }},
      {"unique sort", [](TQvMemo& m) { m.acnSortSelectedLines(true); }},
      {"sort by a column, duplicates dropped", [](TQvMemo& m) { m.acnSort(L"1", L"3", true, false, false, true); }},
  };
  for (const auto& [name, run] : commands) {
    for (int failAt = 1; failAt <= 4; ++failAt) {
      SCOPED_TRACE(std::string(name) + ", failing at change record " + std::to_string(failAt));
      auto m = TableMemo();
      // More of what the commands remove: a second marked row, more duplicates and blank runs.
      m->GetLines()->Add(L"b|9:x\t  ");
      m->GetLines()->Add(L"");
      m->GetLines()->Add(L"");
      m->GetLines()->Add(L"10 items|");
      m->GetLines()->GetLineAttribute(2)->SetLinemark(true);
      const auto before = State(*m);
      int records = 0;
      m->SetLSPSyncronized(true);
      m->SetOnChangeRecord([&](TObject*, const TLSPTextDocumentContentChangeEvent&) {
        if (++records == failAt) throw Exception(L"injected");
      });
      try {
        run(*m);
      } catch (const Exception&) {
      }
      EXPECT_FALSE(m->GetReplaceAll());
      EXPECT_TRUE(m->GetLetRefresh());
      m->SetOnChangeRecord(nullptr);
      // A unique sort records the sort tied to the removal that follows it: one Undo takes both.
      const bool tied = std::string(name) == "unique sort";
      ASSERT_LE(m->GetUndoList()->GetCount(), tied ? 2 : 1);
      if (m->GetUndoList()->GetCount() > 0) m->Undo();
      EXPECT_EQ(Show(State(*m)), Show(before));
    }
  }
}

}  // namespace

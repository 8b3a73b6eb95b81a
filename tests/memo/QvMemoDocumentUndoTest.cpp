// Changes over many lines as round trips: replace all, the whole-document clean-ups, blank-line
// removal and compression, trailing blank lines, marked lines and sorting. Each case applies the
// change, then undoes, redoes and undoes again, checking the rows after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "platform/Dialogs.h"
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

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c == L'\t' ? std::string("\\t") : c < 128 && c >= 32 ? std::string(1, static_cast<char>(c)) : "?";
  return out;
}

// Apply, undo, redo, undo: the rows after each step, and the number of steps recorded.
void RoundTrip(TQvMemo& m, const std::function<void(TQvMemo&)>& op, const std::wstring& want) {
  const std::wstring before = Rows(m);
  const int steps = m.GetUndoList()->GetCount();
  op(m);
  EXPECT_EQ(Narrow(Rows(m)), Narrow(want)) << "apply";
  EXPECT_EQ(m.GetUndoList()->GetCount(), steps + 1) << "one step recorded";
  m.Undo();
  EXPECT_EQ(Narrow(Rows(m)), Narrow(before)) << "undo";
  m.Redo();
  EXPECT_EQ(Narrow(Rows(m)), Narrow(want)) << "redo";
  m.Undo();
  EXPECT_EQ(Narrow(Rows(m)), Narrow(before)) << "undo after redo";
}

// Undo failures are reported in a message box; the tests answer it and count it.
struct TMessages {
  TMessages() {
    FBefore = SetPromptAnswerer([this](const TPromptRequest& r) {
      Texts.push_back(r.Text);
      return mrOk;
    });
  }
  ~TMessages() { SetPromptAnswerer(FBefore); }
  std::vector<std::wstring> Texts;

 private:
  TPromptAnswerer FBefore;
};

// ---- Replace all, as the search worker will do it ----------------------------------------------

int Breaks(const std::wstring& s) { return static_cast<int>(std::count(s.begin(), s.end(), L'\n')); }

// Replaces every occurrence of find by repl: the change history of every line is kept first,
// rows the replacements add or take away are inserted or deleted before the new text fills the
// rows, each replaced line is flagged once, and one TReplaceAllUndo records it all. With
// bEditor the editor puts the outcome in (ApplyReplaceAll), as it takes a search worker's.
void ReplaceAllInDocument(TQvMemo& m, const std::wstring& find, const std::wstring& repl, bool bEditor = false) {
  TQvMemoStrings& lines = *m.GetLines();
  auto op = std::make_unique<TReplaceAllUndo>();
  op->SetUndoData(&m, m.GetCurX(), m.GetCurY(), m.GetCurX(), m.GetCurY(), std::wstring(), false);
  int count = 0;
  for (int r = 0; r < lines.GetCount(); ++r)
    if (!lines.ReadLineAttribute(r).GetWrapped()) ++count;
  op->SetChangedLineCount(count);
  // Read as the editor reads them, giving no row an attribute of its own.
  for (int r = 0, k = 0; r < lines.GetCount(); ++r) {
    const TAttribute& a = lines.ReadLineAttribute(r);
    if (!a.GetWrapped()) op->SetChangedLine(k++, a.GetChangeSaved(), a.ChangeHistory);
  }
  const std::wstring text = m.GetMemoTextLF();
  const int extra = Breaks(repl) - Breaks(find);
  std::wstring out;
  std::vector<int> inserted, removed, changed;
  size_t prev = 0, at;
  while ((at = text.find(find, prev)) != std::wstring::npos) {
    out.append(text, prev, at - prev);
    const int oldLine = Breaks(text.substr(0, at)), newLine = Breaks(out);
    op->AddChange(find, repl, static_cast<int>(at) + 1, static_cast<int>(out.size()) + 1);
    for (int i = 1; i <= extra; ++i) {
      inserted.push_back(newLine + Breaks(find) + i);
      op->AddInsertedRow(inserted.back());
    }
    for (int i = 1; i <= -extra; ++i) {
      removed.push_back(oldLine + Breaks(repl) + i);
      op->AddRemovedRow(removed.back());
    }
    for (int l = newLine; l <= newLine + Breaks(repl); ++l) changed.push_back(l);
    out += repl;
    prev = at + find.size();
  }
  out.append(text, prev, std::wstring::npos);
  if (changed.empty()) return;
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  if (bEditor) {
    std::vector<TQvMemo::TReplaceAllRowChange> changes;
    for (size_t k = 0; k < removed.size(); ++k) changes.push_back({false, removed[k] - static_cast<int>(k)});
    for (int row : inserted) changes.push_back({true, row});
    const std::wstring list = op->GetUndoText();
    m.ApplyReplaceAll(std::move(op), out, std::wstring(), list.substr(1, list.size() - 2), changes, changed,
                      m.GetCurX(), m.GetCurY(), -1, -1, -1, -1);
    return;
  }
  for (size_t k = 0; k < removed.size(); ++k) lines.DeleteLineFromReal(removed[k] - static_cast<int>(k));
  for (int row : inserted) lines.InsertLineFromReal(row, std::wstring());
  if (out.empty()) {
    lines.PutQuickLine(0, std::wstring());
    while (lines.GetCount() > 1) lines.DeleteSilent(1, false);
  } else {
    m.SetMemoTextLF(out);
  }
  for (int l : changed) m.ChangeLineHistory(l);
  m.GetUndoList()->Add(std::move(op));
}

// Each row's change counter and saved flag.
std::vector<std::pair<int, bool>> History(TQvMemo& m) {
  std::vector<std::pair<int, bool>> out;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    TAttributeRef a = m.GetLines()->GetLineAttribute(r);
    out.emplace_back(a->ChangeHistory, a->GetChangeSaved());
  }
  return out;
}

// Every row's text and change mark as the change bar and the spelling pass read them.
struct TRowMark {
  std::wstring Text;
  int History, SavedAt, Bookmark;
  bool Changed, Saved, Spell;
  bool operator==(const TRowMark&) const = default;
};

std::vector<TRowMark> RowMarks(TQvMemo& m) {
  std::vector<TRowMark> out;
  TQvMemoStrings& lines = *m.GetLines();
  for (int r = 0; r < lines.GetCount(); ++r) {
    const TAttribute& a = lines.ReadLineAttribute(r);
    out.push_back({lines.Get(r), a.ChangeHistory, a.ChangeLastSavedAt, a.Bookmark, a.GetChanged(), a.GetChangeSaved(),
                   a.GetSpellCheck()});
  }
  return out;
}

// A replace all that keeps every line on its row goes into the rows its records touch. Over random
// documents (rows of one byte and of UTF-16, long rows, marks kept in row slots, in attributes of
// their own, and marks one step from outgrowing a slot) the rows, every row's mark and the
// longest-line estimate equal those of filling every row from the new text and stepping each
// changed line's mark; undo gives back the text with each line's history and saved flag, redo
// the replaced side, on both alike.
TEST(ReplaceAllUndo, PuttingReplacementsIntoTheirRowsEqualsFillingEveryRow) {
  std::mt19937 rng(4207);
  const std::pair<const wchar_t*, const wchar_t*> replaces[] = {
      {L"the", L"THE"}, {L"the", L"these"}, {L"e", L""}, {L"a", L"\u4E2D"}, {L"th", L"\u00FE"}, {L"x", L"x x"}};
  const wchar_t* words[] = {L"the", L"a", L"x", L"text", L"\u00E9t\u00E9", L"\u4E2D\u6587", L"other"};
  for (int round = 0; round < 30; ++round) {
    const auto& [find, repl] = replaces[round % std::size(replaces)];
    std::wstring text;
    const int rows = std::uniform_int_distribution<int>(1, 300)(rng);
    for (int r = 0; r < rows; ++r) {
      if (r) text += L"\r\n";
      const int n = r % 50 == 7 ? 300 : std::uniform_int_distribution<int>(0, 8)(rng);
      for (int w = 0; w < n; ++w) text += std::wstring(w ? L" " : L"") + words[std::uniform_int_distribution<int>(0, 6)(rng)];
    }
    if (round % 4 == 3) text += L"\r\n";  // an empty last row
    SCOPED_TRACE(testing::Message() << "round " << round << " rows " << rows);
    // Loaded as a file is, so that the rows keep their marks in their slots.
    auto old = NewMemo(), now = NewMemo();
    for (TQvMemo* m : {old.get(), now.get()}) {
      m->GetLines()->SetTextStr(text);
      m->LinesChanged(false, true, true);
    }
    std::vector<int> kinds;
    for (int r = 0; r < old->GetLines()->GetCount(); ++r) kinds.push_back(std::uniform_int_distribution<int>(0, 5)(rng));
    for (TQvMemo* m : {old.get(), now.get()}) {
      for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
        const int kind = kinds[static_cast<size_t>(r)];
        if (kind == 1 || kind == 2) {
          for (int k = 0; k < kind; ++k) m->ChangeLineHistory(r);  // in the row's slot
        } else if (kind == 3) {
          for (int k = 0; k < 3; ++k) m->ChangeLineHistory(r);  // the next step outgrows the slot
        } else if (kind == 4) {
          TAttributeRef a = m->GetLines()->GetLineAttribute(r);  // an attribute of its own
          a->ChangeHistory = 2 + r % 5;
          a->SetChanged(true);
          a->SetChangeSaved(r % 2 == 0);
          a->Bookmark = static_cast<int8_t>(r % 10);
        }
      }
    }
    const auto before = RowMarks(*now);
    ASSERT_EQ(RowMarks(*old), before);
    ReplaceAllInDocument(*old, find, repl);
    ReplaceAllInDocument(*now, find, repl, true);
    if (old->GetUndoList()->GetCount() == 0) {
      EXPECT_EQ(now->GetUndoList()->GetCount(), 0);
      continue;
    }
    const auto after = RowMarks(*old);
    ASSERT_EQ(RowMarks(*now), after);
    EXPECT_EQ(now->GetMaxLength(), old->GetMaxLength());
    // Undo puts back each line's history and saved flag (the changed flag following from them).
    auto undone = after;
    for (size_t r = 0; r < undone.size(); ++r) {
      undone[r].Text = before[r].Text;
      undone[r].History = before[r].History;
      undone[r].Saved = before[r].Saved;
      undone[r].Changed = before[r].History != 0;
    }
    for (TQvMemo* m : {old.get(), now.get()}) {
      m->Undo();
      EXPECT_EQ(RowMarks(*m), undone) << "undo";
      m->Redo();
      EXPECT_EQ(RowMarks(*m), after) << "redo";
    }
  }
}

struct TReplaceCase {
  const char* Name;
  std::wstring Text, Find, Repl, Want;
  std::wstring RowList;  // between the two #1 characters
};

TEST(ReplaceAllUndo, RoundTripsAndCarriesTheChangeHistory) {
  const std::vector<TReplaceCase> cases = {
      {"word grows, twice in a row", L"a a\r\nc", L"a", L"bb", L"bb bb|c", L""},
      {"line breaks removed over three lines", L"a\r\nb\r\nc\r\nd", L"\n", L"", L"abcd", L"-1|2|3|"},
      {"line breaks joined in the middle", L"x\r\na;\r\nb\r\ny", L";\n", L"+", L"x|a+b|y", L"-2|"},
      {"line breaks added", L"a,b\r\nc,d", L",", L"\n", L"a|b|c|d", L"+1|3|"},
      {"found text at both ends", L"xa\r\nbx", L"x", L"yy", L"yya|byy", L""},
      {"everything replaced by nothing", L"ab", L"ab", L"", L"", L""},
  };
  for (const TReplaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    // Distinct histories, so that a line that takes another line's history shows.
    for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
      TAttributeRef a = m->GetLines()->GetLineAttribute(r);
      a->ChangeHistory = 10 + r;
      a->SetChangeSaved(r % 2 == 1);
    }
    const auto before = History(*m);
    const std::wstring beforeRows = Rows(*m);
    ReplaceAllInDocument(*m, c.Find, c.Repl);
    ASSERT_EQ(m->GetUndoList()->GetCount(), 1);
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(c.Want));
    const std::wstring undoText = m->GetUndoList()->Get(0)->GetUndoText();
    EXPECT_EQ(Narrow(undoText), Narrow(L"\x01" + c.RowList + L"\x01"));
    const auto after = History(*m);

    m->Undo();
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(beforeRows)) << "undo";
    EXPECT_EQ(History(*m), before) << "undo puts each line's history back";
    m->Redo();
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(c.Want)) << "redo";
    EXPECT_EQ(History(*m), after) << "redo puts the replaced text's history back";
    m->Undo();
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(beforeRows)) << "undo after redo";
    EXPECT_EQ(History(*m), before);
  }
}

TEST(ReplaceAllUndo, RowAttributesStayWithTheirLines) {
  // The line after the joined ones keeps its bookmark through undo and redo.
  auto m = NewMemo(L"a\r\nb\r\nc\r\nmarked");
  m->GetLines()->GetLineAttribute(3)->Bookmark = 2;
  ReplaceAllInDocument(*m, L"b\nc", L"bc");
  ASSERT_EQ(Narrow(Rows(*m)), "a|bc|marked");
  EXPECT_EQ(m->GetLines()->GetLineAttribute(2)->Bookmark, 2);
  m->Undo();
  EXPECT_EQ(Narrow(Rows(*m)), "a|b|c|marked");
  EXPECT_EQ(m->GetLines()->GetLineAttribute(3)->Bookmark, 2);
  EXPECT_EQ(m->GetLines()->GetLineAttribute(2)->Bookmark, -1);
  m->Redo();
  EXPECT_EQ(m->GetLines()->GetLineAttribute(2)->Bookmark, 2);
}

// Records that do not describe the document (a found text that is not where its record says)
// are refused when the editor puts a replace all in, with the document and the undo list as they
// were, whether they touch a few lines or every line: an outcome put in over them would leave a
// step whose undo can never succeed.
TEST(ReplaceAllUndo, PuttingInRecordsThatDoNotFitTheDocumentChangesNothing) {
  const struct {
    const char* Name;
    bool Many;  // the records cover more than half the lines
  } cases[] = {{"two lines of eight", false}, {"five lines of eight", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo();
    m->GetLines()->SetTextStr(L"a x\r\nb x\r\nc x\r\nd x\r\ne y\r\nf y\r\ng y\r\nh y");
    m->LinesChanged(false, true, true);
    const std::wstring before = m->WholeTextLF();
    auto op = m->NewReplaceAllUndo();
    // "x" to "X" on the first rows (one or all four of them), and a last record on row 4,
    // which holds a "y" there.
    const int rows = c.Many ? 4 : 1;
    std::wstring text = before;
    std::vector<int> changed;
    for (int r = 0; r <= 4; r = r + 1 == rows ? 4 : r + 1) {
      const int at = r * 4 + 2;
      op->AddChange(L"x", L"X", at + 1, at + 1);
      text[static_cast<size_t>(at)] = L'X';
      changed.push_back(r);
    }
    EXPECT_THROW(m->ApplyReplaceAll(std::move(op), text, std::wstring(), std::wstring(), {}, changed, 0, 0, -1, -1, -1, -1),
                 Exception);
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(before));
    EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
    EXPECT_FALSE(m->GetModified());
  }
}

TEST(ReplaceAllUndo, ARecordThatNoLongerFitsTheTextIsRefusedWhole) {
  TMessages messages;
  auto m = NewMemo(L"one two\r\nthree");
  ReplaceAllInDocument(*m, L"two", L"2");
  ASSERT_EQ(Narrow(Rows(*m)), "one 2|three");
  // The text changes behind the history's back.
  TQvMemoTestPeer::SetText(*m, L"other\r\ntext");
  m->Undo();
  EXPECT_EQ(Narrow(Rows(*m)), "other|text") << "nothing is half applied";
  EXPECT_EQ(messages.Texts.size(), 1u) << "the failure is reported";
  EXPECT_EQ(m->GetUndoList()->GetCount(), 0) << "the list is cleared";
}

// A replace all that left every line on its row is undone row by row: a row changed behind the
// history's back, wherever it lies among the replaced ones, refuses the whole undo before any row
// is given back (the rows before it included), and the wrapped document (rebuilt whole) alike.
TEST(ReplaceAllUndo, ARowChangedBehindTheHistoryRefusesTheWholeUndo) {
  const struct {
    const char* Name;
    std::wstring Changed;  // the rows after the replace all, one of them changed
    bool Wrap;
  } cases[] = {
      {"the first replaced row", L"one 3\r\nthree 2\r\nfour 2", false},
      {"the last replaced row", L"one 2\r\nthree 2\r\nfour 3", false},
      {"a replaced text moved within its row", L"one 2\r\nthree  2\r\nfour 2", false},
      {"the last row, wrapped", L"one 2\r\nthree 2\r\nfour 3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMessages messages;
    auto f = memotest::NewMemoOnForm(L"one two\r\nthree two\r\nfour two");
    TQvMemo* m = f.Memo;
    if (c.Wrap) {
      m->SetWrapAtColumn(true);
      m->SetWrapAtColumnValue(4);
      m->SetWordWrap(true);
    }
    ReplaceAllInDocument(*m, L"two", L"2");
    ASSERT_EQ(Narrow(m->WholeTextLF()), "one 2?three 2?four 2");
    TQvMemoTestPeer::SetText(*m, c.Changed);
    const std::wstring changed = m->WholeTextLF();
    m->Undo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(changed)) << "no row is given back";
    EXPECT_EQ(messages.Texts.size(), 1u);
  }
}

TEST(ReplaceAllUndo, RecordingKeepsOneKindOfRowListAndItsHistoryBounds) {
  TReplaceAllUndo op;
  op.AddInsertedRow(2);
  op.AddInsertedRow(5);
  EXPECT_EQ(Narrow(op.GetUndoText()), "?+2|5|?");
  EXPECT_THROW(op.AddRemovedRow(7), Exception);
  op.SetChangedLineCount(2);
  op.SetChangedLine(1, true, 4);
  op.SetChangedLine(2, true, 9);  // outside: ignored
  op.SetChangedLine(-1, true, 9);
  EXPECT_EQ(op.GetChangedLine(1), std::make_pair(true, 4));
  EXPECT_EQ(op.GetChangedLine(0), std::make_pair(false, 0));
  // A copy carries the record and the history.
  std::unique_ptr<TUndo> copy = op.Clone(nullptr);
  auto& c = dynamic_cast<TReplaceAllUndo&>(*copy);
  EXPECT_EQ(c.GetUndoText(), op.GetUndoText());
  EXPECT_EQ(c.GetChangedLineCount(), 2);
  EXPECT_EQ(c.GetChangedLine(1), std::make_pair(true, 4));
}

// The change records handed over in their text form are kept flat and read back in the same
// form; a list that cannot be a replace all's is refused whole, so no undo ever applies half of it.
TEST(ReplaceAllUndo, ChangeRecordsReadBackAndDamagedListsAreRefusedWhole) {
  const std::wstring sep(1, wchar_t(4)), end(1, wchar_t(1));
  auto fields = [&](const std::wstring& found, const std::wstring& repl, const std::wstring& before,
                    const std::wstring& after) { return found + sep + repl + sep + before + sep + after + end; };
  auto rec = [&](const std::wstring& found, const std::wstring& repl, int before, int after) {
    return fields(found, repl, std::to_wstring(before), std::to_wstring(after));
  };
  // A replacement that holds #4, line breaks, an empty found text, shrinking and growing
  // records, and more distinct text pairs than are remembered, coming back after being
  // forgotten.
  std::wstring valid = rec(L"ab", L"xyz", 3, 3) + rec(L"ab", L"xyz", 7, 8) + rec(L"ab", L"x" + sep + L"y", 20, 22) +
                       rec(L"", L"\n", 30, 33) + rec(L"q\nr", L"Q", 31, 35);
  int before = 40, shift = 2;
  for (int i = 0; i < 20; ++i) {
    const std::wstring found(1 + i % 11, L'f'), repl(i % 3, L'r');
    valid += rec(found, repl, before, before + shift);
    before += static_cast<int>(found.size()) + 1;
    shift += static_cast<int>(repl.size()) - static_cast<int>(found.size());
  }
  TReplaceAllUndo op;
  op.SetChangeRecords(valid);
  EXPECT_EQ(op.GetChangeCount(), 25);
  EXPECT_EQ(op.GetChangeRecords(), valid);
  std::unique_ptr<TUndo> copy = op.Clone(nullptr);
  EXPECT_EQ(dynamic_cast<TReplaceAllUndo&>(*copy).GetChangeRecords(), valid) << "a copy carries the records";

  const struct {
    const char* Name;
    std::wstring Records;
  } damaged[] = {
      {"a field missing", L"ab" + sep + L"xyz" + sep + L"3" + end},
      {"a position that is no number", fields(L"ab", L"xyz", L"x", L"3")},
      {"a position of 0", fields(L"ab", L"xyz", L"0", L"0")},
      {"a position beyond any text", fields(L"ab", L"xyz", L"99999999999", L"99999999999")},
      {"the new position disagrees with the lengths before it", rec(L"ab", L"xyz", 3, 3) + rec(L"ab", L"xyz", 7, 7)},
      {"a record inside the previous found text", rec(L"abc", L"x", 3, 3) + rec(L"c", L"y", 4, 2)},
      {"a record before the previous one", rec(L"a", L"x", 5, 5) + rec(L"a", L"x", 2, 2)},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.Name);
    TReplaceAllUndo bad;
    bad.SetChangeRecords(rec(L"k", L"kk", 1, 1));
    EXPECT_THROW(bad.SetChangeRecords(valid + d.Records), Exception);
    EXPECT_EQ(bad.GetChangeCount(), 0) << "nothing of a damaged list is kept";
  }
  TReplaceAllUndo recorded;
  recorded.AddChange(L"ab", L"xyz", 3, 3);
  EXPECT_THROW(recorded.AddChange(L"ab", L"xyz", 7, 7), Exception) << "the record operation checks the same";
  EXPECT_EQ(recorded.GetChangeRecords(), rec(L"ab", L"xyz", 3, 3));
}

// ---- The whole-document clean-ups ----------------------------------------------------------------

struct TCommandCase {
  const char* Name;
  std::wstring Text;
  std::function<void(TQvMemo&)> Op;
  std::wstring Want;
  std::wstring ZipText;  // the old lines kept ("n:text|" each, then #1), when the case checks them
};

TEST(WholeDocumentCommands, RoundTrip) {
  const std::vector<TCommandCase> cases = {
      {"tabs to spaces, only the second line has tabs", L"a\r\n\tb\r\nc", [](TQvMemo& m) { m.acnConvertTabsToSpaces(false); },
       L"a|    b|c", L"1:\tb|\x01"},
      {"spaces to tabs", L"a       b\r\nx", [](TQvMemo& m) { m.acnConvertSpacesToTabs(false); }, L"a\t\tb|x", L"0:a       b|\x01"},
      {"leading spaces to tabs", L"        x       y", [](TQvMemo& m) { m.acnConvertSpacesToTabs(true); },
       L"\t\tx       y"},
      {"trailing blanks", L"a  \r\nb\r\nc\t ", [](TQvMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }, L"a|b|c"},
      {"a character by its code", L"ABBA\r\nxyz\r\nA|B", [](TQvMemo& m) { m.acnRemoveCharacterFromText(L"65"); },
       L"BB|xyz||B", L"0:ABBA|2:A|B|\x01"},
      {"a character by its hexadecimal code", L"a\x200B" L"b", [](TQvMemo& m) { m.acnRemoveCharacterFromText(L"$200B"); },
       L"ab"},
      {"zero-width characters", L"a\x200B" L"b\r\nc\xFEFF\r\nd", [](TQvMemo& m) { m.acnRemoveZeroWidthSpaces(); },
       L"ab|c|d"},
      {"text at starts and ends", L"a\r\n  b\r\nc",
       [](TQvMemo& m) {
         m.SelectAll(true);
         m.acnInsertText(L"<", L">", true, false, false, false, 0);
       },
       L"<a>|  <b>|<c>"},
      {"numbered, blank lines skipped",
       L"x\r\n\r\ny",
       [](TQvMemo& m) {
         m.SelectAll(true);
         m.acnInsertText(L"Item 1. ", L"", false, false, false, true, 1);
       },
       L"Item 1. x||Item 2. y"},
      {"a range that ends on an empty row",
       L"a\r\n\r\nc",
       [](TQvMemo& m) {
         m.SetSelection2(0, 0, 0, 2, false, false);
         m.acnInsertText(L"", L";", false, false, false, false, 0);
       },
       L"a;|;|c"},
  };
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    m->SetTabSize(4);
    RoundTrip(*m, c.Op, c.Want);
    if (!c.ZipText.empty()) {
      auto* op = dynamic_cast<TReplaceAllUndo*>(m->GetUndoList()->Get(0));
      ASSERT_NE(op, nullptr);
      std::wstring kept;
      for (const TReplaceAllUndo::TOldLine& l : op->GetOldLines()) kept += std::to_wstring(l.Line) + L":" + l.Text + L"|";
      EXPECT_EQ(Narrow(kept + L"\x01"), Narrow(c.ZipText));
    }
  }
}

TEST(WholeDocumentCommands, TrailingBlanksOfAWrappedLineGoBackOnItsLastRow) {
  // One logical line "abc   def  " shown as two rows.
  auto m = NewMemo(L"abc   \r\ndef  \r\nx");
  m->GetLines()->GetLineAttribute(1)->SetWrapped(true);
  RoundTrip(*m, [](TQvMemo& e) { e.acnRemoveTrailingWhiteSpaces(false); }, L"abc   |def|x");
  EXPECT_EQ(Narrow(m->GetUndoList()->Get(0)->GetUndoText()), "?0:  |?");
}

TEST(WholeDocumentCommands, RedoOfInsertTextWorksOnTheRecordedRows) {
  auto m = NewMemo(L"a\r\nb\r\nc\r\nd");
  m->SetSelection2(0, 1, 1, 2, false, false);
  m->acnInsertText(L"- ", L"", false, false, false, false, 0);
  ASSERT_EQ(Narrow(Rows(*m)), "a|- b|- c|d");
  m->Undo();
  m->SetSelection2(0, 0, 1, 3, false, false);
  m->Redo();
  EXPECT_EQ(Narrow(Rows(*m)), "a|- b|- c|d");
}

TEST(WholeDocumentCommands, NothingToChangeRecordsNothing) {
  auto m = NewMemo(L"a b\r\nc");
  m->acnConvertTabsToSpaces(false);
  m->acnRemoveTrailingWhiteSpaces(false);
  m->acnRemoveZeroWidthSpaces();
  m->acnRemoveCharacterFromText(L"65");
  EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
}

TEST(WholeDocumentCommands, ACodeThatIsNoNumberIsReportedAndChangesNothing) {
  TMessages messages;
  auto m = NewMemo(L"xAx");
  m->acnRemoveCharactersFromText(L"x;65");
  EXPECT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(Narrow(Rows(*m)), "xx") << "the valid code after it still runs";
  EXPECT_EQ(m->GetUndoList()->GetCount(), 1);
}

TEST(WholeDocumentCommands, ReadOnlyRefusesEveryCommand) {
  auto m = NewMemo(L"\ta  \r\n\r\n\r\nb");
  m->SetReadOnly(true);
  m->acnConvertTabsToSpaces(false);
  m->acnRemoveTrailingWhiteSpaces(false);
  m->acnInsertText(L"x", L"y", false, false, false, false, 0);
  m->DeleteBlankLines(-1, 0);
  m->CompressLines(false);
  m->acnSort(L"1", L"", true, false, false, false);
  EXPECT_EQ(Narrow(Rows(*m)), "\\ta  |||b");
  EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
}

// ---- Removing lines ----------------------------------------------------------------------------

TEST(LineRemoval, RoundTrip) {
  const std::vector<TCommandCase> cases = {
      {"blank rows 3 and 5 of seven, whitespace kept", L"a\r\nb\r\nc\r\n  \r\nd\r\n\t\r\ne",
       [](TQvMemo& m) { m.DeleteBlankLines(-1, 0); }, L"a|b|c|d|e"},
      {"blank rows of the selected range only", L"a\r\n\r\nb\r\n\r\nc",
       [](TQvMemo& m) { m.SetSelection2(0, 0, 1, 2, false, false); m.DeleteBlankLines(-1, 0); }, L"a|b||c"},
      {"compressing keeps the last row of a run", L"a\r\n\r\n\r\nb\r\n\r\nc", [](TQvMemo& m) { m.CompressLines(false); },
       L"a||b|c"},
      {"compressing with one blank line kept", L"a\r\n\r\n\r\nb\r\n\r\nc", [](TQvMemo& m) { m.CompressLines(true); },
       L"a||b||c"},
      {"two trailing blank lines", L"a\r\nb\r\n\r\n", [](TQvMemo& m) { m.acnRemoveTrailingBlankLines(); }, L"a|b"},
      {"marked lines", L"a\r\nb\r\nc\r\nd",
       [](TQvMemo& m) {
         m.GetLines()->GetLineAttribute(1)->Bookmark = 3;
         m.GetLines()->GetLineAttribute(3)->SetLinemark(true);
         m.acnDelBookmarkedLines();
       },
       L"a|c"},
      {"duplicate lines", L"a\r\nb\r\na\r\n\r\n\r\nB\r\nb", [](TQvMemo& m) { m.acnDeleteDuplicateLines(); }, L"a|b|||B"},
  };
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    RoundTrip(*m, c.Op, c.Want);
  }
}

// Undoing a removal of lines from a document as saved leaves no row marked changed, and redoing
// it marks the rows the command marked. The removal of duplicate lines used to mark each row it
// put back, and leave the row above it marked, though the text was as saved again.
TEST(LineRemoval, UndoTakesBackTheChangeMarksOfTheRemoval) {
  const std::vector<TCommandCase> cases = {
      {"blank rows", L"a\r\n\r\nb\r\n\r\n\r\nc", [](TQvMemo& m) { m.acnDeleteBlankLines(); }, L"a|b|c"},
      {"duplicate rows, one alone and a run", L"x\r\ny\r\nx\r\nz\r\ny\r\nx\r\nw",
       [](TQvMemo& m) { m.acnDeleteDuplicateLines(); }, L"x|y|z|w"},
      {"marked rows", L"a\r\nb\r\nc\r\nd",
       [](TQvMemo& m) {
         m.GetLines()->GetLineAttribute(1)->SetLinemark(true);
         m.GetLines()->GetLineAttribute(2)->SetLinemark(true);
         m.acnDelBookmarkedLines();
       },
       L"a|d"},
  };
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    memotest::MarkEveryRowAsSaved(*m);
    const auto marks = [&] {
      std::wstring s;
      for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
        TAttributeRef a = m->GetLines()->GetLineAttribute(r);
        s += (a->GetChanged() ? L"*" : L"-") + std::to_wstring(a->ChangeHistory) + L" ";
      }
      return Narrow(s);
    };
    const std::string saved = marks();
    c.Op(*m);
    ASSERT_EQ(Narrow(Rows(*m)), Narrow(c.Want));
    const std::string removed = marks();
    ASSERT_NE(removed.find('*'), std::string::npos) << "the command marks a row";
    m->Undo();
    EXPECT_EQ(marks(), saved);
    m->Redo();
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(c.Want));
    EXPECT_EQ(marks(), removed);
  }
}

// A removed row that carried a numbered bookmark or a line mark has it again after undo (and
// after undo, redo, undo), with the bookmark's place in the view and its number listed as set.
TEST(LineRemoval, RemovedRowsComeBackWithTheirMarks) {
  struct TCase {
    const char* Name;
    std::wstring Text;
    int Row;       // the marked row, which the command removes
    int Bookmark;  // -1: a line mark instead
    std::function<void(TQvMemo&)> Op;
  };
  const std::vector<TCase> cases = {
      {"blank row, bookmark", L"a\r\n\r\nb\r\n\r\nc", 3, 4, [](TQvMemo& m) { m.acnDeleteBlankLines(); }},
      {"blank row, line mark", L"a\r\n\r\nb\r\n\r\nc", 1, -1, [](TQvMemo& m) { m.acnDeleteBlankLines(); }},
      {"compressed run, bookmark", L"a\r\n\r\nb\r\n\r\n\r\nc", 3, 2, [](TQvMemo& m) { m.acnCompressLines(false); }},
      {"compressed single blank row, line mark", L"a\r\n\r\nb\r\n\r\n\r\nc", 1, -1,
       [](TQvMemo& m) { m.acnCompressLines(false); }},
      {"trailing blank row, bookmark", L"a\r\nb\r\n\r\n", 3, 7, [](TQvMemo& m) { m.acnRemoveTrailingBlankLines(); }},
      {"trailing blank row, line mark", L"a\r\nb\r\n\r\n", 2, -1, [](TQvMemo& m) { m.acnRemoveTrailingBlankLines(); }},
      {"duplicate row, bookmark", L"x\r\ny\r\nx\r\nz", 2, 1, [](TQvMemo& m) { m.acnDeleteDuplicateLines(); }},
      {"duplicate row, line mark", L"x\r\ny\r\nx\r\nz", 2, -1, [](TQvMemo& m) { m.acnDeleteDuplicateLines(); }},
      {"unique sort, bookmark", L"b\r\na\r\nb", 2, 5, [](TQvMemo& m) { m.SortSelectedLines(true); }},
      {"sort dropping repeats, line mark", L"b\r\na\r\nb", 2, -1,
       [](TQvMemo& m) { m.acnSort(L"1", L"", true, false, false, true); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    m->SetTopLine(0);
    if (c.Bookmark >= 0)
      m->SetBookmark(c.Row, c.Bookmark);
    else
      m->GetLines()->GetLineAttribute(c.Row)->SetLinemark(true);
    const int offset = m->GetLines()->GetLineAttribute(c.Row)->BookmarkOffset;
    const std::wstring before = Rows(*m);
    c.Op(*m);
    ASSERT_NE(Narrow(Rows(*m)), Narrow(before)) << "the command removed rows";
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass ? "undo after redo" : "undo");
      m->Undo();
      ASSERT_EQ(Narrow(Rows(*m)), Narrow(before));
      for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
        TAttributeRef a = m->GetLines()->GetLineAttribute(r);
        const bool marked = r == c.Row;
        EXPECT_EQ(a->GetLinemark(), marked && c.Bookmark < 0) << "row " << r;
        EXPECT_EQ(a->Bookmark, marked ? c.Bookmark : -1) << "row " << r;
        if (marked && c.Bookmark >= 0) {
          EXPECT_EQ(a->BookmarkOffset, offset);
        }
      }
      if (c.Bookmark >= 0) {
        EXPECT_TRUE(m->GetBookmarkListValue(c.Bookmark));
      }
      if (pass == 0) m->Redo();
    }
  }
}

TEST(LineRemoval, BlankRowNumbersAreTakenAfterTheRowsBeforeThemWent) {
  auto m = NewMemo(L"a\r\nb\r\nc\r\n  \r\nd\r\n\t\r\ne");
  m->DeleteBlankLines(-1, 0);
  auto* op = dynamic_cast<TDeleteBlankLinesUndo*>(m->GetUndoList()->Get(0));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(Narrow(op->GetUndoText()), "3|4|");
  EXPECT_EQ(op->BlankLines(), (std::vector<std::wstring>{L"  ", L"\t"}));
}

TEST(LineRemoval, CompressingTheWholeDocumentFlagsEveryRowOnUndo) {
  auto m = NewMemo(L"a\r\n\r\n\r\nb");
  m->CompressLines(false);
  // Clear the flags the command set, so that undo's flags show.
  for (int r = 0; r < m->GetLines()->GetCount(); ++r) m->GetLines()->GetLineAttribute(r)->ChangeHistory = 5;
  m->Undo();
  ASSERT_EQ(Narrow(Rows(*m)), "a|||b");
  for (int r : {0, 3}) EXPECT_EQ(m->GetLines()->GetLineAttribute(r)->ChangeHistory, 4) << r;
}

// Each removed row comes back with the break that stood before it, whatever the document's
// break is: undo, redo and undo again give the text back byte for byte.
TEST(LineRemoval, TrailingBlankLinesComeBackWithTheirOwnBreaks) {
  const std::vector<std::pair<const char*, std::wstring>> cases = {
      {"CR LF file", L"a\r\nb\r\n\r\n\r\n"},
      {"LF file", L"a\nb\n\n\n"},
      {"mostly LF, blank rows after CR LF and CR", L"a\nb\nc\n\r\n\r"},
      {"mostly CR LF, blank rows after LF", L"a\r\nb\r\nc\r\n\n\n"},
  };
  // The breaks shown, as the rows' own rendering hides them.
  auto Narrow = [](const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += c == L'\r' ? std::string("\\r") : c == L'\n' ? std::string("\\n") : std::string(1, static_cast<char>(c));
    return out;
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    auto m = NewMemo(text);
    const std::wstring before = m->GetLines()->GetText();
    m->acnRemoveTrailingBlankLines();
    const std::wstring removed = m->GetLines()->GetText();
    ASSERT_NE(Narrow(removed), Narrow(before));
    for (int pass = 0; pass < 2; ++pass) {
      m->Undo();
      EXPECT_EQ(Narrow(m->GetLines()->GetText()), Narrow(before)) << (pass ? "undo after redo" : "undo");
      m->Redo();
      EXPECT_EQ(Narrow(m->GetLines()->GetText()), Narrow(removed)) << "redo";
    }
  }
}

TEST(LineRemoval, TrailingBlankLinesAtSaveMayKeepOne) {
  auto m = NewMemo(L"text\r\n\r\n\r\n");
  m->SetAllowTrailingBlankLineAtSave(true);
  m->DeleteTrailingBlankLines(true);
  EXPECT_EQ(Narrow(Rows(*m)), "text|");
  auto only = NewMemo(L"\r\n\r\n");
  only->acnRemoveTrailingBlankLines();
  EXPECT_EQ(Narrow(Rows(*only)), "") << "the first row stays";
}

// ---- Sorting ---------------------------------------------------------------------------------

TEST(SortUndo, RoundTrip) {
  const std::vector<TCommandCase> cases = {
      {"whole document", L"c\r\na\r\nb", [](TQvMemo& m) { m.SortSelectedLines(false); }, L"a|b|c"},
      {"descending", L"c\r\na\r\nb", [](TQvMemo& m) { m.SortSelectedLinesDesc(false); }, L"c|b|a"},
      {"equal rows keep their order", L"b\r\na\r\nb\r\na", [](TQvMemo& m) { m.SortSelectedLines(false); }, L"a|a|b|b"},
      {"a selection ending at column 0 leaves that row", L"z\r\nc\r\na\r\nb",
       [](TQvMemo& m) { m.SetSelection2(0, 1, 0, 3, false, false); m.SortSelectedLines(false); }, L"z|a|c|b"},
      {"by column, numeric", L"x 10\r\ny 9\r\nz 100", [](TQvMemo& m) { m.acnSort(L"3", L"", true, false, true, false); },
       L"y 9|x 10|z 100"},
      {"unique: sorted, then duplicates deleted", L"b\r\na\r\nb\r\nc\r\na",
       [](TQvMemo& m) { m.SortSelectedLines(true); }, L"a|b|c"},
      {"the sort drops duplicates itself", L"b\r\na\r\nb\r\nc\r\na",
       [](TQvMemo& m) { m.acnSort(L"1", L"", true, false, false, true); }, L"a|b|c"},
      {"dropping compares case", L"B\r\nb\r\na", [](TQvMemo& m) { m.acnSort(L"1", L"", true, true, false, true); },
       L"a|B|b"},
  };
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    const std::wstring before = Rows(*m);
    c.Op(*m);
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(c.Want)) << "apply";
    m->Undo();  // a sort with its deletion goes back in one step
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(before)) << "undo";
    m->Redo();
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(c.Want)) << "redo";
    m->Undo();
    EXPECT_EQ(Narrow(Rows(*m)), Narrow(before)) << "undo after redo";
    EXPECT_EQ(m->GetUndoList()->GetPos(), m->GetUndoList()->GetCount()) << "everything undone";
  }
}

TEST(SortUndo, RowsTakeTheirAttributesAlongAndRedoDoesNotCompareTexts) {
  std::wstring text;
  const std::wstring letters = L"abcdefghijmkojnpq";
  for (int i = 0; i < 16; ++i) text += (i ? L"\r\n" : L"") + std::wstring(1, letters[static_cast<size_t>(i)]);
  auto m = NewMemo(text);
  const std::wstring before = Rows(*m);
  m->GetLines()->GetLineAttribute(11)->Bookmark = 4;  // "k"
  m->GetLines()->GetLineAttribute(12)->ChangeHistory = 7;  // "o"
  m->SetSelection2(0, 10, 1, 14, false, false);
  m->SortSelectedLines(false);
  ASSERT_EQ(Narrow(Rows(*m)), "a|b|c|d|e|f|g|h|i|j|j|k|m|n|o|p");
  EXPECT_EQ(m->GetLines()->GetLineAttribute(11)->Bookmark, 4);
  EXPECT_EQ(m->GetLines()->GetLineAttribute(14)->ChangeHistory, 8);
  m->Undo();
  EXPECT_EQ(Narrow(Rows(*m)), Narrow(before));
  EXPECT_EQ(m->GetLines()->GetLineAttribute(11)->Bookmark, 4);
  EXPECT_EQ(m->GetLines()->GetLineAttribute(12)->ChangeHistory, 7);
  // Redo follows the recorded order: rows whose texts changed meanwhile move the same way.
  for (int r = 10; r <= 14; ++r) m->GetLines()->SetAt(r, L"#" + std::to_wstring(r));
  m->Redo();
  auto* op = dynamic_cast<TSortUndo*>(m->GetUndoList()->Get(0));
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->nLines, (std::vector<int>{13, 11, 10, 14, 12}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Narrow(m->GetLines()->Get(10 + i)), "#" + std::to_string(op->nLines[i]));
}

TEST(SortUndo, AUniqueSortWithoutDuplicatesIsNotTiedToTheNextStep) {
  auto m = NewMemo(L"b\r\na");
  m->SortSelectedLines(true);
  ASSERT_EQ(Narrow(Rows(*m)), "a|b");
  m->SetTextCursor(1, 1, true);
  m->InsertChar(L'x');
  ASSERT_EQ(Narrow(Rows(*m)), "a|bx");
  m->Undo();
  m->Undo();
  ASSERT_EQ(Narrow(Rows(*m)), "b|a");
  m->Redo();
  EXPECT_EQ(Narrow(Rows(*m)), "a|b") << "only the sort is redone";
}

}  // namespace

// The change bar across undo and redo: after a command and its undo every row reads the mark it
// had before the command (changed, saved, and the counts behind them), after the redo the mark
// the command gave it, whatever the command did to the rows: flagged them once or several
// times, joined them into others, deleted them, moved them, or wrote a block over them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

using memotest::TFakeKeyboard;
using memotest::TMemoOnForm;

namespace {

struct TMark {
  int History, SavedAt;
  bool Changed, Saved;
  bool operator==(const TMark&) const = default;
};

struct TState {
  std::wstring Text;
  std::vector<TMark> Marks;
  bool Modified = false;
};

TState Read(TQvMemo& m) {
  TState s;
  s.Text = memotest::JoinedRows(m);
  s.Modified = m.GetModified();
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    const TAttribute& a = m.GetLines()->ReadLineAttribute(r);
    s.Marks.push_back({a.ChangeHistory, a.ChangeLastSavedAt, a.GetChanged(), a.GetChangeSaved()});
  }
  return s;
}

std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) out += c == L'\t' ? '>' : c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The colour the gutter paints, and the counts.
std::string Show(const TMark& k) {
  return std::string(k.Changed ? (k.Saved ? "green" : "yellow") : (k.Saved ? "saved only" : "none")) + " [" +
         std::to_string(k.History) + "," + std::to_string(k.SavedAt) + "]";
}

// What differs between the state wanted and the one found, row by row; empty when nothing.
std::string Differences(const TState& want, const TState& got) {
  if (want.Text != got.Text) return "text " + Narrow(got.Text) + " instead of " + Narrow(want.Text);
  std::string out;
  if (want.Modified != got.Modified) out += got.Modified ? "modified; " : "not modified; ";
  for (size_t r = 0; r < want.Marks.size(); ++r)
    if (!(want.Marks[r] == got.Marks[r]))
      out += "row " + std::to_string(r) + ": " + Show(got.Marks[r]) + " instead of " + Show(want.Marks[r]) + "; ";
  return out;
}

// Fourteen rows with something for every command: indents, trailing blanks, a tab, blank rows,
// a repeated row, separated fields, blank rows at the end.
const wchar_t* const kText =
    L"delta\r\nalpha\r\n  charlie  \r\nbravo\r\necho\r\n\tfoxtrot\r\n\r\n\r\ngolf one two three\r\nhotel\r\n"
    L"alpha\r\na,bb,ccc\r\n\r\n";
// Long lines for word wrap (the editor is 600 pixels wide), blank rows at the end among the
// marked rows.
const wchar_t* const kLong =
    L"delta\r\nalpha\r\n  charlie  \r\nbravo\r\n"
    L"echo echo echo echo echo echo echo echo echo echo echo echo echo echo echo echo echo echo echo echo\r\n"
    L"\tfoxtrot foxtrot foxtrot foxtrot foxtrot foxtrot foxtrot foxtrot foxtrot foxtrot foxtrot foxtrot\r\n"
    L"golf\r\n\r\nhotel\r\n\r\n\r\n\r\n\r\n";
// Line comments.
const wchar_t* const kCommented =
    L"one\r\n// two\r\n// three\r\n  // four\r\nfive\r\n// six\r\nseven\r\neight\r\nnine\r\nten\r\n"
    L"eleven\r\ntwelve\r\nthirteen\r\nfourteen";

// The editor as a user has it after opening the file: its rows have no attributes of their own.
TMemoOnForm Opened(const std::wstring& text) {
  const std::wstring path = ExcludeTrailingPathDelimiter(GetTempFolder()) + L"\\fenwix-undo-marks.txt";
  {
    const std::string bytes(text.begin(), text.end());
    TFileStream f(path, fmCreate);
    f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  TMemoOnForm f = memotest::NewMemoOnForm(std::wstring(), 600, 400);
  f.Memo->GetLines()->LoadFromFile(path, true);
  DeleteFile(path);
  return f;
}

// A row typed into and the character taken back with Backspace: changed twice, same text.
void Touch(TQvMemo& m, int row) {
  m.SetCursor(m.GetLines()->GetLineLength(row), row, true);
  m.InsertText(L"x");
  m.Backspace();
}

// Rows 0 to 11 edited and saved (green), then rows 3 and 10 edited again (yellow); the two rows
// at the end never changed. Typed into, the rows get attributes of their own; marked as a
// command over many rows marks them, they keep their marks in their slots, with counts of one
// to four (a slot holds three).
void MarkRows(TQvMemo& m, bool bTyped) {
  if (bTyped) {
    // The rows keep their trailing blanks when the caret leaves them, for a command to find.
    m.SetKeepTrailing(true);
    for (int r = 0; r <= 11; ++r) Touch(m, r);
    m.Saved(true);
    Touch(m, 3);
    Touch(m, 10);
    m.SetKeepTrailing(false);
    return;
  }
  for (int k = 0; k < 4; ++k) m.ChangeRowsHistory(k, 11 - k);
  m.Saved(true);
  for (int k = 0; k < 2; ++k) {
    m.ChangeLineHistory(3);
    m.ChangeLineHistory(10);
  }
}

void Select(TQvMemo& m, int sx, int sy, int ex, int ey) {
  m.SetCursor(ex, ey, true);
  m.ClearSelection(false);
  TQvMemoTestPeer::SetSelectionFields(m, sx, sy, ex, ey);
}

void Caret(TQvMemo& m, int x, int y) {
  m.SetCursor(x, y, true);
  m.ClearSelection(false);
}

void Keys(TQvMemo& m, TFakeKeyboard& kb, WORD Vk, int times, TShiftState Shift = 0, wchar_t Ch = 0) {
  for (int i = 0; i < times; ++i) kb.Press(m.GetHandle(), Vk, Shift, Ch);
}

struct TCase {
  const char* Name;
  std::function<void(TQvMemo&, TFakeKeyboard&)> Run;
  const wchar_t* Text = kText;
  bool Wrap = false;  // word wrap on before the command
};

// Undoes (bUndo) every step the command recorded, or redoes them; a step whose undo takes its
// partner along counts once.
void Walk(TQvMemo& m, int done, bool bUndo) {
  TQvUndoList& list = *m.GetUndoList();
  for (int guard = 0; guard < 20; ++guard) {
    const int pending = bUndo ? list.GetCount() - list.GetPos() - done : list.GetPos();
    if (pending <= 0) return;
    if (bUndo)
      m.Undo();
    else
      m.Redo();
  }
  FAIL() << "the steps do not come to an end";
}

// Each case on both kinds of marked rows: command, undo, redo, undo again.
void RunCases(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    for (bool bTyped : {true, false}) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(bTyped ? "rows typed into" : "rows marked in their slots");
      TMemoOnForm f = Opened(c.Text);
      TQvMemo& m = *f.Memo;
      TFakeKeyboard kb;
      MarkRows(m, bTyped);
      if (c.Wrap) m.SetWordWrap(true);
      const int done = m.GetUndoList()->GetCount();
      const TState before = Read(m);
      ASSERT_TRUE(before.Marks[0].Changed && before.Marks[0].Saved) << "green rows";
      ASSERT_TRUE(before.Marks[3].Changed && !before.Marks[3].Saved) << "yellow rows";
      ASSERT_FALSE(before.Marks.back().Changed) << "unchanged rows";
      c.Run(m, kb);
      const TState after = Read(m);
      ASSERT_NE(before.Text, after.Text) << "the command changes the text";
      ASSERT_GT(m.GetUndoList()->GetCount(), done) << "the command records a step";
      Walk(m, done, true);
      EXPECT_EQ("", Differences(before, Read(m))) << "after undo";
      Walk(m, done, false);
      EXPECT_EQ("", Differences(after, Read(m))) << "after redo";
      Walk(m, done, true);
      EXPECT_EQ("", Differences(before, Read(m))) << "after undo again";
    }
  }
}

}  // namespace

// Commands that change rows where they stand, over a block or the whole document.
TEST(UndoChangeMarks, RowCommands) {
  RunCases({
      {"Tab on rows 4 and 5 selected down to the next row's start",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         Select(m, 0, 4, 0, 6);
         Keys(m, kb, VK_TAB, 1, 0, L'\t');
       }},
      {"Tab on rows 4 and 5 selected upwards from their middles",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         Select(m, 3, 5, 2, 4);
         Keys(m, kb, VK_TAB, 1, 0, L'\t');
       }},
      {"Tab with real tabs on a yellow and a blank row",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetTabOptions(false, true);
         Select(m, 1, 3, 0, 7);
         Keys(m, kb, VK_TAB, 1, 0, L'\t');
       }},
      {"Tab on wrapped lines",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         Select(m, 2, 5, 0, 8);
         Keys(m, kb, VK_TAB, 1, 0, L'\t');
       },
       kLong, true},
      {"Shift+Tab",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         Select(m, 0, 2, 3, 5);
         Keys(m, kb, VK_TAB, 1, ssShift, L'\t');
       }},
      {"line comments",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 0, 3, 2, 5);
         m.CommentBlock(L"//", L"");
       }},
      {"line comments taken out",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 0, 1, 3, 5);
         m.UnCommentBlock(L"//", L"");
       },
       kCommented},
      {"block comment",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 1, 3, 2, 5);
         m.CommentBlock(L"/*", L"*/");
       }},
      {"upper case over rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 1, 3, 2, 5);
         m.acnUpperCase();
       }},
      {"tabs to spaces", [](TQvMemo& m, TFakeKeyboard&) { m.acnConvertTabsToSpaces(false); }},
      {"trailing blanks removed", [](TQvMemo& m, TFakeKeyboard&) { m.acnRemoveTrailingWhiteSpaces(false); }},
      {"text put before every row",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnInsertText(L"> ", L"", false, false, false, false, 0);
       }},
  });
}

// Commands that join, split, move, copy and align whole lines.
TEST(UndoChangeMarks, LineCommands) {
  RunCases({
      {"join a green row with a green one",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 8);
         m.acnJoinLines(false);
       }},
      {"join a yellow row with a green one",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 10);
         m.acnJoinLines(false);
       }},
      {"join a green row with an unchanged one",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 11);
         m.acnJoinLines(false);
       }},
      {"join three rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 0, 8, 1, 10);
         m.acnJoinLines(false);
       }},
      {"join wrapped lines",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 4);
         m.acnJoinLines(false);
       },
       kLong, true},
      {"join the paragraphs between blank lines",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.JoinLines(true, false, true, false, false);
       }},
      {"split a row",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 8);
         m.SplitLinesAtColumn(false, 6, false);
       }},
      {"move rows up",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 0, 4, 2, 5);
         m.acnMoveLinesUp();
       }},
      {"move a row down",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 1, 3);
         m.acnMoveLinesDown();
       }},
      {"duplicate a row",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 1, 3);
         m.acnDuplicateLineTimes(2);
       }},
      {"align columns",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 0, 10, 3, 11);
         m.acnColumnAlignText(L",", false, false, 0);
       }},
  });
}

// Commands that sort lines or take lines out.
TEST(UndoChangeMarks, RemovalAndSorting) {
  RunCases({
      {"sort the document",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnSortSelectedLines(false);
       }},
      {"sort a document that starts in order",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnSortSelectedLines(false);
       },
       L"aa\r\nbb\r\nzz\r\nyy\r\nxx\r\nww\r\nvv\r\nuu\r\ntt\r\nss\r\nrr\r\nqq\r\npp\r\noo"},
      {"sort by a key",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnSort(L"2", L"", false, false, false, false);
       }},
      {"sort wrapped lines",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnSortSelectedLines(false);
       },
       kLong, true},
      {"sort selected rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 0, 0, 5, 4);
         m.acnSortSelectedLines(false);
       }},
      {"sort dropping repeated rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnSortSelectedLines(true);
       }},
      {"delete repeated rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnDeleteDuplicateLines();
       }},
      {"delete blank rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnDeleteBlankLines();
       }},
      {"compress blank rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnCompressLines(false);
       }},
      {"compress blank rows keeping one",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnCompressLines(true);
       },
       kLong},
      {"remove trailing blank rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.acnRemoveTrailingBlankLines();
       },
       kLong},
      {"delete bookmarked rows",
       [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 0, 0);
         m.GetLines()->GetLineAttribute(4)->Bookmark = 1;
         m.GetLines()->GetLineAttribute(9)->Bookmark = 2;
         m.acnDelBookmarkedLines();
       }},
  });
}

// Keys and the editing entry points: runs of keystrokes that join lines, selections replaced or
// deleted, rows deleted and inserted.
TEST(UndoChangeMarks, TypingAndSelections) {
  RunCases({
      {"typing a word", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 2, 4);
         kb.Type(m.GetHandle(), L"abc");
       }},
      {"typing a line break between words", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 2, 4);
         kb.Type(m.GetHandle(), L"ab\rcd");
       }},
      {"Backspace at a row start", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 0, 5);
         Keys(m, kb, VK_BACK, 1, 0, L'\b');
       }},
      {"Backspace from a row's middle into the row above", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 2, 5);
         Keys(m, kb, VK_BACK, 4, 0, L'\b');
       }},
      {"Backspace after a blank row", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 0, 8);
         Keys(m, kb, VK_BACK, 1, 0, L'\b');
       }},
      {"Backspace over blank rows into a yellow one", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 0, 8);
         Keys(m, kb, VK_BACK, 4, 0, L'\b');
       }},
      {"Delete at a row end", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 4, 4);
         Keys(m, kb, VK_DELETE, 1);
       }},
      {"Delete at a row end and on into the next row", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 4, 4);
         Keys(m, kb, VK_DELETE, 4);
       }},
      {"Delete on a blank row", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 0, 6);
         Keys(m, kb, VK_DELETE, 1);
       }},
      {"Delete over blank rows", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 8, 5);
         Keys(m, kb, VK_DELETE, 3);
       }},
      {"Enter in a row", [](TQvMemo& m, TFakeKeyboard& kb) {
         Caret(m, 2, 4);
         Keys(m, kb, VK_RETURN, 1, 0, L'\r');
       }},
      {"typing over rows", [](TQvMemo& m, TFakeKeyboard& kb) {
         Select(m, 2, 3, 3, 5);
         kb.Type(m.GetHandle(), L"z");
       }},
      {"pasting over rows", [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 2, 8, 1, 10);
         m.InsertText(L"one\r\ntwo");
       }},
      {"deleting rows' text", [](TQvMemo& m, TFakeKeyboard& kb) {
         Select(m, 2, 3, 3, 5);
         Keys(m, kb, VK_BACK, 1, 0, L'\b');
       }},
      {"rows put in", [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 2, 4);
         m.InsertText(L"one\r\ntwo\r\n");
       }},
      {"a row deleted", [](TQvMemo& m, TFakeKeyboard&) {
         Caret(m, 2, 4);
         m.DeleteLine(-1);
       }},
      {"selected rows deleted", [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 1, 3, 2, 5);
         m.DeleteLine(-1);
       }},
      {"the last rows deleted", [](TQvMemo& m, TFakeKeyboard&) {
         Select(m, 0, 10, 0, 13);
         m.DeleteLine(-1);
       }},
      {"a row inserted", [](TQvMemo& m, TFakeKeyboard&) { m.InsertLine(4, L"new"); }},
  });
}

// Column blocks written, overwritten and deleted in column mode.
TEST(UndoChangeMarks, ColumnBlocks) {
  RunCases({
      {"typing into a column block of no width", [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetColumnMode(true);
         Select(m, 1, 1, 1, 3);
         kb.Type(m.GetHandle(), L"XY");
       }},
      {"typing over a column block", [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetColumnMode(true);
         Select(m, 1, 1, 3, 3);
         kb.Type(m.GetHandle(), L"XY");
       }},
      {"deleting a column block", [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetColumnMode(true);
         Select(m, 1, 1, 3, 3);
         Keys(m, kb, VK_BACK, 1, 0, L'\b');
       }},
  });
}

// A line a command took out is not in a text saved after the command: brought back by the undo
// it shows as changed and not saved, and a line the command changed shows as changed against
// that text; the redo that gives back the saved text shows them saved again.
TEST(UndoChangeMarks, SavedBetweenCommandAndUndo) {
  const struct {
    const char* Name;
    std::function<void(TQvMemo&)> Run;
    int Changed;  // the row the command changes
    int Back;     // a row the command takes out
  } cases[] = {
      {"join", [](TQvMemo& m) { Caret(m, 0, 8); m.acnJoinLines(false); }, 8, 9},
      {"Delete at a row end", [](TQvMemo& m) { Caret(m, 4, 4); m.DeleteChar(-1, -1); }, 4, 5},
      {"rows deleted", [](TQvMemo& m) { Select(m, 0, 4, 0, 6); m.DeleteLine(-1); }, 6, 5},
      {"blank rows deleted", [](TQvMemo& m) { Caret(m, 0, 0); m.acnDeleteBlankLines(); }, 5, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm f = Opened(kText);
    TQvMemo& m = *f.Memo;
    MarkRows(m, false);
    const TState before = Read(m);
    c.Run(m);
    m.Saved(true);
    const TState saved = Read(m);
    m.Undo();
    const TState undone = Read(m);
    ASSERT_EQ(before.Text, undone.Text);
    for (int r : {c.Changed, c.Back}) {
      SCOPED_TRACE(r);
      EXPECT_TRUE(undone.Marks[static_cast<size_t>(r)].Changed) << Show(undone.Marks[static_cast<size_t>(r)]);
      EXPECT_FALSE(undone.Marks[static_cast<size_t>(r)].Saved) << Show(undone.Marks[static_cast<size_t>(r)]);
    }
    EXPECT_TRUE(undone.Modified);
    m.Redo();
    EXPECT_EQ("", Differences(saved, Read(m))) << "after redo";
  }
}

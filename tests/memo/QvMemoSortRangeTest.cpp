// What a sort without a selection sorts: the document's lines. The empty row after a final line
// break is no line of its own, and stays last, so the file still ends with its line break.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

TEST(QvMemoSortRange, AWholeDocumentSortKeepsTheFinalLineBreakAtTheEnd) {
  const struct {
    const char* Name;
    std::function<void(TQvMemo&)> Sort;
    std::wstring Text, Sorted;
  } cases[] = {
      {"ascending", [](TQvMemo& m) { m.acnSortSelectedLines(false); }, L"b\r\nc\r\na\r\n", L"a\r\nb\r\nc\r\n"},
      {"descending", [](TQvMemo& m) { m.acnSortSelectedLinesDesc(false); }, L"b\r\nc\r\na\r\n", L"c\r\nb\r\na\r\n"},
      {"numeric", [](TQvMemo& m) { m.acnSortSelectedLinesNumeric(); }, L"10\r\n9\r\n", L"9\r\n10\r\n"},
      {"unique", [](TQvMemo& m) { m.acnSortSelectedLines(true); }, L"b\r\na\r\nb\r\n", L"a\r\nb\r\n"},
      {"by a column", [](TQvMemo& m) { m.acnSort(L"2", L"2", true, false, false, false); }, L"xb\r\nya\r\n",
       L"ya\r\nxb\r\n"},
      {"advanced", [](TQvMemo& m) {
         TAdvancedSortOptions o;
         o.bUseKeyA = true;
         o.sColumnStartA = L"1";
         o.sColumnEndA = L"1";
         m.acnAdvancedSort(o);
       }, L"b\r\na\r\n", L"a\r\nb\r\n"},
      // An empty line inside the text is a line, and sorts first.
      {"an empty line inside", [](TQvMemo& m) { m.acnSortSelectedLines(false); }, L"b\r\n\r\na\r\n", L"\r\na\r\nb\r\n"},
      // Without a final line break every row is a line.
      {"no final break", [](TQvMemo& m) { m.acnSortSelectedLines(false); }, L"b\r\na", L"a\r\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    m->SetTextCursor(0, 0, true);
    c.Sort(*m);
    EXPECT_EQ(m->GetLines()->GetTextStr(), c.Sorted);
    m->Undo();
    EXPECT_EQ(m->GetLines()->GetTextStr(), c.Text);
    m->Redo();
    EXPECT_EQ(m->GetLines()->GetTextStr(), c.Sorted);
  }
}

// The sorted rows hold other text than before: the selection's ends and the caret stay where
// the rows now have text, whether or not the caret may stand past a row's end. An end that
// stood at the end of the last sorted row is at that row's new end; none splits a pair.
TEST(QvMemoSortRange, TheSelectionAndTheCaretStayInsideTheSortedRows) {
  const struct {
    const char* Name;
    std::wstring Text;
    int Sx, Sy, Ex, Ey;  // the selection, the caret at its end
    bool Descending;
    int WantX, WantY;    // the caret (and the selection's end) afterwards
  } cases[] = {
      {"a long last row sorted up", L"b\r\nzzzzzzzzzzzzzzzzzzzz\r\na", 0, 0, 20, 1, true, 1, 1},
      {"a short last row sorted up", L"zz\r\nb", 0, 0, 1, 1, false, 2, 1},
      {"the whole document, the caret on a pair", L"zz\U0001F600\r\naaaa", 3, 1, 3, 1, false, 2, 1},
      {"the whole document, the caret at the end of a row sorted up", L"b\r\naaaaaa", 6, 1, 6, 1, false, 1, 1},
  };
  for (const auto& c : cases) {
    for (bool notepad : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (notepad ? ", caret only inside rows" : ", caret free past row ends"));
      auto m = NewMemo(c.Text);
      m->SetNotepadCursor(notepad);
      TQvMemoTestPeer::SetSelectionFields(*m, c.Sx, c.Sy, c.Ex, c.Ey);
      if (c.Descending)
        m->SortSelectedLinesDesc(false);
      else
        m->SortSelectedLines(false);
      EXPECT_EQ(c.WantX, m->GetCurX());
      EXPECT_EQ(c.WantY, m->GetCurY());
      if (m->HasSelection()) {
        EXPECT_EQ(c.WantX, m->GetSelEndX());
        EXPECT_EQ(c.WantY, m->GetSelEndY());
      }
    }
  }
}

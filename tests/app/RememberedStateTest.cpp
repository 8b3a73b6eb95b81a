// What a file's tab leaves behind when it closes and gets back when it opens again in the same
// window: the caret, the rows in view and the user's folds; and what a crash's copy brings back.
#include <algorithm>

#include "ScriptedDocuments.h"
#include "app/FileQue.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Application.h"

namespace {

class RememberedState : public ScriptedDocuments {
 protected:
  void SetUp() override {
    ScriptedDocuments::SetUp();
    Form->Show();
    // The test program's own arguments are no files for the window.
    Form->GetParamsTimer()->SetEnabled(false);
    Form->SetParamStrings(std::wstring());
  }
  // The rows the display shows, from the top: hidden rows left out.
  static std::vector<int> ShownRows(TQvMemo& Memo) {
    std::vector<int> rows;
    for (int i = 0; i < Memo.GetLines()->GetCount(); ++i)
      if (!Memo.GetLineAttributes(i)->GetHidden()) rows.push_back(i);
    return rows;
  }
  TQvMemo* Reopen(const std::wstring& Path) {
    EXPECT_TRUE(Form->CloseAllDocuments(false));
    EXPECT_TRUE(Form->LoadFile(Path, 65001));
    Application->ProcessMessages();
    return Form->GetMemoControl(-1);
  }
};

// Cases of one plain file: where the caret was, which rows the window showed and a user fold.
TEST_F(RememberedState, TheCaretTheViewAndAUserFoldComeBackWithTheFile) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::string few = "first\r\nsecond\r\nthird\r\n";
  struct TCase {
    const char* Name;
    const std::string& Text;
    int Row, Col;
    int Top;                   // -1: whatever showing the caret gives
    int FoldFrom, FoldTo;      // -1: no fold
    bool ByKeys = false;       // the caret moved by arrow keys rather than put there
  } cases[] = {
      {"caret in a short file, moved by keys", few, 2, 2, -1, -1, -1, true},
      {"caret near the top", text, 2, 3, -1, -1, -1},
      {"caret in a short file", few, 2, 2, -1, -1, -1},
      {"caret below the first page, scrolled", text, 150, 2, 120, -1, -1},
      {"caret and a closed user fold", text, 6, 1, -1, 1, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring path = MakeFile(std::wstring(L"r") + std::to_wstring(&c - cases) + L".txt", c.Text);
    ASSERT_TRUE(Form->LoadFile(path, 65001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    Application->ProcessMessages();
    if (c.FoldFrom >= 0) {
      memo->SetSelection2(0, c.FoldFrom, 0, c.FoldTo, true, false);
      memo->acnAddSelectionFold();
      ASSERT_LT(ShownRows(*memo).size(), static_cast<size_t>(memo->GetLines()->GetCount())) << "the fold hides rows";
    }
    if (c.ByKeys) {
      memo->SetCursor(0, 0, true);
      const auto key = [&](WPARAM Vk) {
        SendMessageW(memo->GetHandle(), WM_KEYDOWN, Vk, 1);
        SendMessageW(memo->GetHandle(), WM_KEYUP, Vk, static_cast<LPARAM>(0xC0000001));
      };
      for (int i = 0; i < c.Row; ++i) key(VK_DOWN);
      for (int i = 0; i < c.Col; ++i) key(VK_RIGHT);
    } else {
      memo->SetCursor(c.Col, c.Row, true);
    }
    if (c.Top >= 0) memo->SetTopLine(c.Top);
    Application->ProcessMessages();
    const int top = memo->GetTopLine();
    const std::vector<int> shown = ShownRows(*memo);

    memo = Reopen(path);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->GetCurY(), c.Row);
    EXPECT_EQ(memo->GetCurX(), c.Col);
    EXPECT_EQ(memo->GetTopLine(), top) << "the same rows in view";
    EXPECT_EQ(ShownRows(*memo), shown) << "the same rows hidden";
    ASSERT_TRUE(Form->CloseAllDocuments(false));
  }
}

// A position as the user reads it: the logical line and the column inside it, counted over
// the rows without the editor's own conversions.
struct TLinePos {
  TLinePos(int L, int C) : Line(L), Col(C) {}
  int Line, Col;
  bool operator==(const TLinePos&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const TLinePos& P) { return Out << "line " << P.Line << " col " << P.Col; }

TLinePos LineOfRow(TQvMemo& Memo, int Col, int Row) {
  TQvMemoStrings& lines = *Memo.GetLines();
  TLinePos p{-1, Col};
  for (int r = 0; r <= Row; ++r)
    if (!lines.IsLineWrapped(r)) ++p.Line;
  for (int r = Row; r > 0 && lines.IsLineWrapped(r); --r) p.Col += lines.GetLineLength(r - 1);
  return p;
}

// The row and column of a position given as line and column.
std::pair<int, int> RowOfLine(TQvMemo& Memo, TLinePos P) {
  TQvMemoStrings& lines = *Memo.GetLines();
  int row = 0;
  for (int l = 0; row < lines.GetCount(); ++row)
    if (!lines.IsLineWrapped(row) && l++ == P.Line) break;
  while (row + 1 < lines.GetCount() && lines.IsLineWrapped(row + 1) && P.Col > lines.GetLineLength(row))
    P.Col -= lines.GetLineLength(row++);
  return {P.Col, row};
}

int FirstRowOfLine(TQvMemo& Memo, int Line) {
  TQvMemoStrings& lines = *Memo.GetLines();
  for (int r = 0, l = -1; r < lines.GetCount(); ++r)
    if (!lines.IsLineWrapped(r) && ++l == Line) return r;
  return -1;
}

// Forty lines of several hundred characters, words between blanks.
std::string LongLines() {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "line " + std::to_string(i) + ":";
    for (int k = 0; k < 90; ++k) text += " word" + std::to_string((i + k) % 10);
    text += "\r\n";
  }
  return text;
}

// The lines whose rows carry the flag.
std::vector<int> MarkedLines(TQvMemo& Memo, bool (*Marked)(const TAttribute&)) {
  std::vector<int> found;
  for (int r = 0; r < Memo.GetLines()->GetCount(); ++r)
    if (Marked(Memo.GetLines()->ReadLineAttribute(r))) found.push_back(LineOfRow(Memo, 0, r).Line);
  return found;
}

// Under word wrap the rows a line takes follow the window's width: the caret, the selection, the
// top line, the bookmarks, the line marks and a user fold come back on their lines whether the
// reopened document is wrapped at the width they were kept at, at another one, or only after
// they were given back (a session's tabs are laid out after they are filled).
TEST_F(RememberedState, UnderWordWrapTheStateComesBackOnItsLinesAtAnyWidth) {
  const std::string text = LongLines();
  const TLinePos caret{10, 232}, selFrom{9, 100};
  const auto linemark = [](const TAttribute& A) { return A.GetLinemark(); };
  const auto bookmark3 = [](const TAttribute& A) { return A.Bookmark == 3; };
  const auto foldHead = [](const TAttribute& A) { return A.GetSelNodeHead(); };
  const auto foldEnd = [](const TAttribute& A) { return A.GetSelNodeEnd(); };
  const auto hidden = [](const TAttribute& A) { return A.GetHidden(); };
  enum TReopen { roSameWidth, roNarrower, roSession, roUnshownWindow };
  const struct {
    const char* Name;
    TReopen How;
  } cases[] = {
      {"the file opened again at the same width", roSameWidth},
      {"the file opened again in a narrower window", roNarrower},
      {"the file reopened by the session", roSession},
      {"the file opened in a window shown afterwards", roUnshownWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A file of its own: nothing remembered from another case.
    const std::wstring path = MakeFile(L"w" + std::to_wstring(&c - cases) + L".txt", text);
    Form->SetBounds(20, 20, 900, 700);
    Application->ProcessMessages();
    ASSERT_TRUE(Form->LoadFile(path, 65001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    Application->ProcessMessages();
    memo->SetWordWrap(true);
    Application->ProcessMessages();
    ASSERT_GT(memo->GetLines()->GetCount(), 80) << "the lines take rows of their own";
    const auto [cx, cy] = RowOfLine(*memo, caret);
    ASSERT_GT(FirstRowOfLine(*memo, caret.Line), caret.Line) << "the rows above are wrapped too";
    ASSERT_EQ(LineOfRow(*memo, cx, cy), caret);
    memo->SetSelection2(0, FirstRowOfLine(*memo, 30), 0, FirstRowOfLine(*memo, 32), false, false);
    memo->acnAddSelectionFold();
    // The selection ends at the caret.
    memo->SetSelection2(selFrom.Col, FirstRowOfLine(*memo, selFrom.Line), cx, cy, true, false);
    memo->SetTopLine(FirstRowOfLine(*memo, 8));
    memo->GetLineAttributes(FirstRowOfLine(*memo, 11))->SetLinemark(true);
    memo->SetBookmark(FirstRowOfLine(*memo, 20), 3);
    Application->ProcessMessages();
    ASSERT_EQ(LineOfRow(*memo, memo->GetCurX(), memo->GetCurY()), caret);
    const int topLine = LineOfRow(*memo, 0, memo->GetTopLine()).Line;
    ASSERT_EQ(topLine, 8);
    // Kept as an unwrapped document keeps them: lines, and columns inside them.
    TFileInfo kept;
    Form->GetFileQue()->StoreEditorState(kept, *memo);
    EXPECT_EQ(TLinePos(kept.CurY, kept.CurX), caret);
    EXPECT_EQ(TLinePos(kept.SelStartY, kept.SelStartX), selFrom);
    EXPECT_EQ(kept.TopLine, 8);
    EXPECT_EQ(kept.LinemarkLines, L"11|");
    EXPECT_EQ(kept.BookmarkLines, L"20=3|");
    EXPECT_EQ(kept.SelFoldLines, L"30:1:32|");

    switch (c.How) {
      case roSameWidth:
        memo = Reopen(path);
        break;
      case roNarrower:
        ASSERT_TRUE(Form->CloseAllDocuments(false));
        Form->SetBounds(20, 20, 600, 700);
        Application->ProcessMessages();
        ASSERT_TRUE(Form->LoadFile(path, 65001));
        memo = Form->GetMemoControl(-1);
        break;
      case roSession:
        Form->SaveSession();
        ASSERT_TRUE(Form->CloseAllDocuments(false));
        Form->LoadSession();
        memo = Form->GetMemoControl(-1);
        break;
      case roUnshownWindow:
        ASSERT_TRUE(Form->CloseAllDocuments(false));
        delete Form;
        Create();
        Form->GetParamsTimer()->SetEnabled(false);
        Form->SetParamStrings(std::wstring());
        ASSERT_TRUE(Form->LoadFile(path, 65001));
        memo = Form->GetMemoControl(-1);
        Form->Show();
        break;
    }
    ASSERT_NE(memo, nullptr);
    for (int i = 0; i < 20; ++i) Application->ProcessMessages();
    ASSERT_TRUE(memo->GetWordWrap());
    ASSERT_GT(memo->GetLines()->GetCount(), 80) << "wrapped again";
    EXPECT_EQ(LineOfRow(*memo, memo->GetCurX(), memo->GetCurY()), caret);
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo->GetSelection(sx, sy, ex, ey);
    EXPECT_EQ(LineOfRow(*memo, sx, sy), selFrom);
    EXPECT_EQ(LineOfRow(*memo, ex, ey), caret);
    EXPECT_EQ(LineOfRow(*memo, 0, memo->GetTopLine()).Line, topLine);
    EXPECT_EQ(MarkedLines(*memo, linemark), std::vector<int>{11});
    EXPECT_EQ(MarkedLines(*memo, bookmark3), std::vector<int>{20});
    EXPECT_EQ(MarkedLines(*memo, foldHead), std::vector<int>{30});
    EXPECT_EQ(MarkedLines(*memo, foldEnd), std::vector<int>{32});
    std::vector<int> folded = MarkedLines(*memo, hidden);
    folded.erase(std::unique(folded.begin(), folded.end()), folded.end());
    EXPECT_EQ(folded, (std::vector<int>{30, 31, 32})) << "the fold is closed";
    ASSERT_TRUE(Form->CloseAllDocuments(false));
  }
}

// The copy made at a crash brings the caret and the selection of a wrapped document back to
// their lines and columns, also to the document opened unwrapped.
TEST_F(RememberedState, AfterACrashAWrappedDocumentsCaretComesBackOnItsLine) {
  const TLinePos caret{10, 232}, selFrom{9, 100};
  Form->SetBounds(20, 20, 900, 700);
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"crash.txt", LongLines()), 65001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  Application->ProcessMessages();
  memo->SetWordWrap(true);
  Application->ProcessMessages();
  ASSERT_GT(FirstRowOfLine(*memo, caret.Line), caret.Line) << "wrapped";
  // Modified (only modified documents are copied), away from the caret's lines.
  memo->SetCursor(0, memo->GetLines()->GetCount() - 1, false);
  memo->InsertText(L"x");
  const auto [sx, sy] = RowOfLine(*memo, selFrom);
  const auto [cx, cy] = RowOfLine(*memo, caret);
  memo->SetSelection2(sx, sy, cx, cy, true, false);
  Form->CrashSave(false);
  delete Form;
  Form = nullptr;

  Create();
  Form->CrashOpen(false);
  memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->GetModified()) << "the copy came back";
  ASSERT_FALSE(memo->GetWordWrap());
  EXPECT_EQ(LineOfRow(*memo, memo->GetCurX(), memo->GetCurY()), caret);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  memo->GetSelection(x1, y1, x2, y2);
  EXPECT_EQ(LineOfRow(*memo, x1, y1), selFrom);
  EXPECT_EQ(LineOfRow(*memo, x2, y2), caret);
}

}  // namespace

// The document map's preview: rows deep inside a multi-line comment are drawn in the comment's
// colour (the first row starts from the state the row above it ends in), and a pointer that
// reaches the preview hides it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/syntax/QvMemoStyles.h"

using memotest::NewMemoOnForm;
using memotest::TMemoOnForm;

namespace {

constexpr TColor kBack = 0xFFFFFF, kText = 0x000000, kComment = 0x008000;

// Rows 0..Rows-1: a comment opened on row 0 and closed on row Close (none when Close < 0).
std::wstring CommentRows(int Rows, int Close) {
  std::wstring s;
  for (int i = 0; i < Rows; ++i) {
    if (i == 0) s += L"/* open";
    else if (i == Close) s += L"*/ code after";
    else s += L"words in row " + std::to_wstring(i);
    s += L"\r\n";
  }
  return s;
}

TMemoOnForm CommentMemo(const std::wstring& Text) {
  TMemoOnForm f = memotest::NewPaintMemoOnForm(Text, 600, 320, kText, kBack);
  TQvMemo& m = *f.Memo;
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->GetCommentStyle().SetTextColor(kComment);
  s->GetCommentStyle().SetBkColor(kBack);
  s->SetTextColorBK(kBack);
  m.SetSyntaxStyles(s);
  m.SetShowDocumentMap(true);
  m.ResizeScrollBars(false, 0);
  return f;
}

// The preview of the rows around Line, painted into a bitmap: its pixels of each colour.
struct TInk {
  int Text = 0, Comment = 0;
};
TInk PreviewInk(TQvMemo& m, int Line) {
  m.UpdateDocumentMapPreview(0, 40);
  TQvDocumentMapPreviewWindow* p = m.GetDocumentMapPreview();
  EXPECT_NE(nullptr, p);
  if (!p) return {};
  p->FCurrentLine = Line;
  TBitmap b;
  p->PaintTo(b);
  TInk ink;
  for (int y = 2; y < b.GetHeight() - 2; ++y)
    for (int x = 3; x < b.GetWidth() - 2; ++x) {
      const TColor c = b.GetPixel(x, y) & 0xFFFFFF;
      ink.Text += c == kText;
      ink.Comment += c == kComment;
    }
  m.HideDocumentMapPreview();
  return ink;
}

TEST(QvMemoMapPreview, RowsInsideAMultiLineCommentTakeTheCommentsColour) {
  const struct {
    const char* Name;
    int Close, Line;
    bool Text, Comment;  // ink expected in each colour
  } cases[] = {
      {"deep inside a comment", -1, 100, false, true},
      {"deep inside, the comment's end far below", 180, 60, false, true},
      {"after the comment", 20, 120, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = CommentMemo(CommentRows(200, c.Close));
    const TInk ink = PreviewInk(*f.Memo, c.Line);
    EXPECT_EQ(c.Text, ink.Text > 0) << ink.Text << " pixels of plain text";
    EXPECT_EQ(c.Comment, ink.Comment > 0) << ink.Comment << " pixels of comment";
  }
}

TEST(QvMemoMapPreview, APointerReachingThePreviewHidesIt) {
  auto f = CommentMemo(CommentRows(50, 10));
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  m.UpdateDocumentMapPreview(0, 40);
  TQvDocumentMapPreviewWindow* p = m.GetDocumentMapPreview();
  ASSERT_TRUE(p && p->GetVisible());
  SendMessageW(p->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(p->GetVisible());
  EXPECT_FALSE(IsWindowVisible(p->GetHandle()));
}

}  // namespace

// The document tab bar's events in the main window: activating a tab makes its editor current
// with the window's caption and status; the mouse closes tabs (middle button, Shift with the
// right button); a tab shows its document's state as a coloured square and a hint.
#include "ScriptedDocuments.h"
#include "memo/editor/QvMemoMapHandle.h"
#include "platform/Graphics.h"

namespace {

using DocumentTabs = ScriptedDocuments;

LPARAM At(POINT P) { return MAKELPARAM(P.x, P.y); }

POINT Middle(const RECT& R) { return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }

TEST_F(DocumentTabs, ActivatingATabMakesItsDocumentCurrent) {
  TQvMemo* unix = Open(L"unix.txt", "a\nb\n");
  TQvMemo* dos = Open(L"dos.txt", "a\r\nb\r\n");
  ASSERT_TRUE(Tabs().SetActivePageIndex(0));
  EXPECT_EQ(Form->GetMemoControl(-1), unix);
  EXPECT_EQ(Form->GetActiveMemo(), unix) << "the window's current editor";
  EXPECT_TRUE(unix->GetMemoActive());
  EXPECT_FALSE(dos->GetMemoActive()) << "the tab left is no longer active";
  EXPECT_EQ(Form->GetCaption(), L"Fenwix - " + File(L"unix.txt"));

  dos->SetCursor(0, 0, false);
  dos->InsertText(L"x");
  ASSERT_TRUE(Tabs().SetActivePageIndex(1));
  EXPECT_EQ(Form->GetCaption(), L"Fenwix - " + File(L"dos.txt"));
  EXPECT_EQ(Form->GetActiveMemo(), dos);
}

// A document opened into a new tab leaves the editor before it as a tab switch does: inactive,
// its document map's frame gone (it would stay over the new editor's map).
TEST_F(DocumentTabs, OpeningADocumentInANewTabLeavesTheEditorBefore) {
  TQvMemo* first = Open(L"first.txt", std::string(4000, 'a'));
  first->SetShowDocumentMap(true);
  first->SetLetShowDocumentMapHandle(true);
  first->PaintTo(*std::make_unique<TBitmap>());
  ASSERT_NE(first->GetDocMapHandle(), nullptr);
  ASSERT_TRUE(first->GetDocMapHandle()->GetVisible());
  TQvMemo* second = Open(L"second.txt");
  EXPECT_TRUE(second->GetMemoActive());
  EXPECT_FALSE(first->GetMemoActive());
  EXPECT_FALSE(first->GetDocMapHandle()->GetVisible());
}

// The highlighter question is asked over the document it is about, also while a row of files
// opens with the tab bar held.
TEST_F(DocumentTabs, TheHighlighterQuestionIsAskedOverItsDocument) {
  const std::wstring syntax = Folder + L"\\Syntax";
  ASSERT_TRUE(ForceDirectories(syntax));
  ASSERT_TRUE(testsupport::WriteBytes(syntax + L"\\_list.ver",
                                      "\xFF\xFE" + testsupport::Utf16LE(L"[Cpp]\r\nExtensions=.c|\r\nName=C\r\n")));
  delete Form;  // the window reads the list as it is made
  Create().Show();
  Open(L"first.txt");
  int asked = 0;
  bool shown = false;
  Answer = [&](const TPromptRequest& R) {
    if (R.Kind == TPromptKind::pkMessage && R.Text.find(L"[Cpp]") != std::wstring::npos) {
      ++asked;
      TQvMemo* memo = Form->GetMemoControl(-1);
      shown = memo && memo->GetFilePath() == File(L"code.c") && IsWindowVisible(memo->GetHandle());
    }
    return mrNo;
  };
  Tabs().BeginUpdate();
  Open(L"code.c", "int main() { return 0; }\n");
  Tabs().EndUpdate();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shown);
}

TEST_F(DocumentTabs, TheMiddleButtonClosesTheTabUnderThePointer) {
  Open(L"a.txt");
  Open(L"b.txt");
  TQvMemo* modified = OpenModified(L"c.txt");
  HWND bar = Tabs().GetHandle();
  const POINT first = Middle(Tabs().GetTabRect(0));
  SendMessageW(bar, WM_MBUTTONDOWN, MK_MBUTTON, At(first));
  SendMessageW(bar, WM_MBUTTONUP, 0, At(first));
  ASSERT_EQ(Tabs().GetPageCount(), 2);
  EXPECT_EQ(Form->GetMemoControl(0)->GetFilePath(), File(L"b.txt"));

  // Beside the tabs nothing closes.
  RECT last = Tabs().GetTabRect(1);
  const POINT beside{last.right + 40, (last.top + last.bottom) / 2};
  SendMessageW(bar, WM_MBUTTONDOWN, MK_MBUTTON, At(beside));
  SendMessageW(bar, WM_MBUTTONUP, 0, At(beside));
  EXPECT_EQ(Tabs().GetPageCount(), 2);

  // A modified document asks; Cancel keeps its tab, which becomes the active one.
  ASSERT_TRUE(Tabs().SetActivePageIndex(0));
  Answers = {mrCancel};
  const POINT second = Middle(Tabs().GetTabRect(1));
  SendMessageW(bar, WM_MBUTTONDOWN, MK_MBUTTON, At(second));
  SendMessageW(bar, WM_MBUTTONUP, 0, At(second));
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(Tabs().GetPageCount(), 2);
  EXPECT_EQ(Form->GetMemoControl(-1), modified);
  Answers = {mrNo};
}

TEST_F(DocumentTabs, TheStateSquareShowsReadOnlyModifiedAndSaved) {
  TQvMemo* memo = Open(L"a.txt");
  Tabs().SetCloseButtonMode(TElCloseBtnMode::cbmNone);
  const RECT tab{0, 0, 120, 26};  // active tab without cross: square at (R - s, T + 2) .. (R - 2, T + s)
  auto squareColour = [&]() {
    TBitmap bmp(tab.right, tab.bottom);
    Form->DrawTab(0, bmp.Canvas(), tab);
    return bmp.GetPixel(tab.right - 5, tab.top + 5);
  };
  const TColor plain = squareColour();
  memo->SetCursor(0, 0, false);
  memo->InsertText(L"x");
  EXPECT_EQ(squareColour(), 0x00FFFF) << "modified";
  ASSERT_TRUE(Form->FileSave(memo));
  EXPECT_EQ(squareColour(), 0x00FF00) << "modified and saved";
  memo->SetReadOnly(true);
  EXPECT_EQ(squareColour(), 0x808080) << "read-only";
  EXPECT_NE(plain, 0x00FFFF);
}

TEST_F(DocumentTabs, TheHintTellsPathStateAndSizes) {
  Open(L"a.txt", "one\r\ntwo\r\n");
  std::wstring hint;
  Form->TabShowHint(Tabs().GetPage(0), hint);
  EXPECT_NE(hint.find(File(L"a.txt")), std::wstring::npos);
  EXPECT_NE(hint.find(L"  6\r"), std::wstring::npos) << "six characters";
  EXPECT_NE(hint.find(L"  3\r"), std::wstring::npos) << "three rows";
  EXPECT_NE(hint.find(L"  10 "), std::wstring::npos) << "ten bytes";
}

// Word wrap cuts lines into more rows; the hint's count is of lines, as its label says.
TEST_F(DocumentTabs, TheHintCountsLinesNotTheRowsOfTheWrap) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += std::string(300, 'a' + i) + "\r\n";
  TQvMemo* memo = Open(L"long.txt", text);
  memo->SetWordWrap(true);
  ASSERT_GT(memo->GetLines()->GetCount(), 6) << "the lines are wrapped";
  std::wstring hint;
  Form->TabShowHint(Tabs().GetPage(0), hint);
  EXPECT_NE(hint.find(L"  900\r"), std::wstring::npos) << "900 characters";
  EXPECT_NE(hint.find(L"  4\r"), std::wstring::npos) << "four lines";
}

}  // namespace

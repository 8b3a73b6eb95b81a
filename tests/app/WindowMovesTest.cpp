// What the main window tells its documents while the user moves or sizes it, and what follows
// it to a monitor of another DPI. The messages go through the window's real window procedure.
#include "ScriptedDocuments.h"
#include "app/SearchPanel.h"
#include "platform/StdCtrls.h"
#include "platform/Math.h"

namespace {

class WindowMoves : public ScriptedDocuments {};

TEST_F(WindowMoves, EveryTabsEditorIsInactiveWhileTheWindowMovesOrSizes) {
  Form->Show();
  TQvMemo* first = Open(L"a.txt");
  TQvMemo* second = Open(L"b.txt");
  SendMessageW(Form->GetHandle(), WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_FALSE(first->GetMemoActive());
  EXPECT_FALSE(second->GetMemoActive());
  SendMessageW(Form->GetHandle(), WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(first->GetMemoActive());
  EXPECT_TRUE(second->GetMemoActive());
}

TEST_F(WindowMoves, ADisabledEditorIsPassedOverForTheOneAfterIt) {
  Form->Show();
  TQvMemo* memo = Open(L"a.txt");
  // A second editor on the same tab that cannot take input stands before the document's.
  TQvMemo* helper = TQvMemo::Create(Form);
  helper->SetParent(memo->GetParent());
  helper->SetEnabled(false);
  Form->WMEnterSizeMove();
  EXPECT_FALSE(memo->GetMemoActive());
  Form->WMExitSizeMove();
  EXPECT_TRUE(memo->GetMemoActive());
  EXPECT_FALSE(helper->GetMemoActive()) << "only the tab's document is told";
}

TEST_F(WindowMoves, TheTabBarGrowsWithTheMonitorsDpi) {
  Form->Show();
  TElPageControl& tabs = Tabs();
  const int height = tabs.GetTabButtonHeight();
  const int size = tabs.Font().GetSize();
  Form->FormAfterMonitorDpiChanged(Form, 96, 144);
  EXPECT_EQ(tabs.GetTabButtonHeight(), static_cast<int>(Round(height * 1.5)));
  EXPECT_EQ(tabs.Font().GetSize(), static_cast<int>(Round(size * 1.5)));
  Form->FormAfterMonitorDpiChanged(Form, 144, 96);
  EXPECT_EQ(tabs.GetTabButtonHeight(), height) << "and back";
  EXPECT_EQ(tabs.Font().GetSize(), size);
}

// The monitor's DPI reaches the window as the system tells it: the documents measure their text,
// caret and bars again, and the find box and the status bar take fonts of the new size; back at
// the first DPI everything is as it was.
TEST_F(WindowMoves, DocumentsAndTheFindBoxFollowTheMonitorsDpi) {
  Form->Show();
  TQvMemo* memo = Open(L"a.txt", "some text\r\n");
  Form->OpenSearchPanel(false);
  TComboBox& findBox = *Form->GetSearchPanel()->cboFind;
  const int dpi = Form->GetCurrentPPI();
  ASSERT_EQ(dpi, memo->GetCurrentDPI()) << "the editor starts at the window's DPI";
  struct TSizes {
    int Dpi, CellW, CellH, Bar, Caret, FindFont, StatusFont;
  };
  auto sizes = [&] {
    return TSizes{memo->GetCurrentDPI(), memo->GetCellSize().W, memo->GetCellSize().H,
                  memo->GetVertScrollBar().GetWidth(), memo->GetCaretWidth(), findBox.Font().GetHeight(),
                  Form->GetStatusBar()->Font().GetHeight()};
  };
  const TSizes before = sizes();
  auto dpiChanged = [&](int Dpi) {
    RECT r{};
    GetWindowRect(Form->GetHandle(), &r);
    SendMessageW(Form->GetHandle(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&r));
  };
  dpiChanged(dpi * 3 / 2);
  const TSizes after = sizes();
  EXPECT_EQ(dpi * 3 / 2, after.Dpi);
  // A font's cell does not grow exactly by the factor: within a pixel or two of it.
  EXPECT_NEAR(before.CellH * 1.5, after.CellH, 2);
  EXPECT_NEAR(before.CellW * 1.5, after.CellW, 2);
  EXPECT_EQ(static_cast<int>(Round(before.Bar * 1.5)), after.Bar);
  EXPECT_NEAR(before.FindFont * 1.5, after.FindFont, 1);
  EXPECT_NEAR(before.StatusFont * 1.5, after.StatusFont, 1);
  dpiChanged(dpi);
  const TSizes back = sizes();
  EXPECT_EQ(before.Dpi, back.Dpi);
  EXPECT_EQ(before.CellH, back.CellH);
  EXPECT_EQ(before.CellW, back.CellW);
  EXPECT_EQ(before.Bar, back.Bar);
  EXPECT_EQ(before.Caret, back.Caret);
  EXPECT_EQ(before.FindFont, back.FindFont);
}

}  // namespace

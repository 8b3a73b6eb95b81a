// What the main window tells its documents while the user moves or sizes it, and what follows
// it to a monitor of another DPI. The messages go through the window's real window procedure.
#include "ScriptedDocuments.h"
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

}  // namespace

// The status bar of a document window: the panels the editor's events keep up to date, their
// colours, clicks on the mode panels and the position hint.
#include <gtest/gtest.h>

#include "DocumentWindow.h"
#include "common/CharsetMap.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Menus.h"

namespace {

// A document opened into a window whose editor the window listens to.
class StatusPanels : public DocumentWindow {
 protected:
  TQvMemo& Open(const std::wstring& Name, const std::string& Bytes) {
    Create();
    EXPECT_TRUE(Form->LoadFile(MakeFile(Name, Bytes), 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    Form->SetMemoEvents(memo);
    return *memo;
  }
  std::wstring Panel(int Index) { return Form->GetStatusBar()->GetPanel(Index)->GetText(); }
  void Type(TQvMemo& Memo, const std::wstring& Text) {
    for (wchar_t c : Text) Memo.KeyPress(c);
  }
  void Press(TQvMemo& Memo, WORD Key) { Memo.KeyDown(Key, 0); }
};

TEST_F(StatusPanels, TheBarHasEightOwnerDrawnPanels) {
  Create();
  TStatusBar* bar = Form->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetPanelCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bar->GetPanel(i)->GetStyle(), TStatusPanelStyle::psOwnerDraw);
}

TEST_F(StatusPanels, TypingMovesThePositionAndTheInsertKeyTogglesTheMode) {
  TQvMemo& memo = Open(L"a.txt", "abc\r\nxyz");
  Type(memo, L"Q");
  EXPECT_EQ(Panel(6), L"Ln 1, Col 2 a ($61=97)");
  Press(memo, VK_DOWN);
  EXPECT_EQ(Panel(6).substr(0, 12), L"Ln 2, Col 2 ");
  Press(memo, VK_END);
  EXPECT_EQ(Panel(6), L"Ln 2, Col 4") << "the last row ends without a break";
  Press(memo, VK_INSERT);
  EXPECT_EQ(Panel(4), L"Overwrite");
  Press(memo, VK_INSERT);
  EXPECT_EQ(Panel(4), L"Insert");
  EXPECT_EQ(Panel(5), L"Row");
}

TEST_F(StatusPanels, CharactersBeyondTheBasicPlaneAndTabsShowTheirCodes) {
  // "\t" then U+1F600 as a surrogate pair in UTF-8, then CR LF.
  TQvMemo& memo = Open(L"u.txt", "\xEF\xBB\xBF\t\xF0\x9F\x98\x80\r\n");
  memo.SetCursor(0, 0, true);
  Form->SetStatusPosition();
  EXPECT_EQ(Panel(6), L"Ln 1, Col 1 \u25CB ($9=9)");
  memo.SetCursor(1, 0, true);
  Form->SetStatusPosition();
  EXPECT_EQ(Panel(6), L"Ln 1, Col " + std::to_wstring(memo.GetTabSize() + 1) + L" \U0001F600 ($1F600=128512)");
  memo.SetCursor(3, 0, true);
  Form->SetStatusPosition();
  EXPECT_NE(Panel(6).find(L"\u00B6 (CRLF)"), std::wstring::npos) << testing::PrintToString(Panel(6));
}

TEST_F(StatusPanels, StateAndEncodingPanels) {
  TQvMemo& memo = Open(L"e.txt", "\xEF\xBB\xBFtext");
  Form->SetEncodingStatus(0);
  EXPECT_EQ(Panel(7), CharsetMap::CodePageToCharsetName(65001));
  memo.SetUseBOM(false);
  Form->SetEncodingStatus(0);
  EXPECT_NE(Panel(7), CharsetMap::CodePageToCharsetName(65001)) << "the form without a mark says so";
  Form->SetModifiedStatus(true, false);
  EXPECT_EQ(Panel(2), L"Modified");
  Form->SetModifiedStatus(true, true);
  EXPECT_EQ(Panel(2), L"Read only");
  Form->SetReadOnlyState(false, &memo);
  EXPECT_EQ(Panel(2), L"");
}

// Typing changes the document without telling the window; the application's idle cycle brings the
// state panel in line, and a save or a read-only switch brings it back.
TEST_F(StatusPanels, TheIdleCycleShowsWhetherTheActiveDocumentIsModified) {
  TQvMemo& memo = Open(L"m.txt", "abc");
  const auto idle = [] {
    ASSERT_GT(Application->GetOnIdleCount(), 0) << "the window takes part in the idle cycle";
    bool done = true;
    Application->FireIdle(done);
  };
  idle();
  EXPECT_EQ(Panel(2), L"");
  Type(memo, L"x");
  EXPECT_EQ(Panel(2), L"") << "typing alone does not touch the panel";
  idle();
  EXPECT_EQ(Panel(2), L"Modified");
  memo.SetReadOnly(true);
  idle();
  EXPECT_EQ(Panel(2), L"Read only");
  memo.SetReadOnly(false);
  memo.Undo();
  idle();
  EXPECT_EQ(Panel(2), L"") << "undone back to the saved text";
}

// An encoding chosen from the Format menu and undone: the encoding panel follows the undo.
TEST_F(StatusPanels, TheIdleCycleShowsTheEncodingAnUndoGaveBack) {
  TQvMemo& memo = Open(L"u.txt", "\xEF\xBB\xBF" "abc");
  const std::wstring utf8 = Panel(7);
  TMenuItem* ansiEntry = Form->GetContextMenuEntry(L"emfAnsi");
  ASSERT_NE(ansiEntry, nullptr);
  ansiEntry->Click();
  const std::wstring ansi = Panel(7);
  ASSERT_NE(ansi, utf8);
  memo.Undo();
  ASSERT_EQ(memo.GetLines()->GetCodePage(), 65001u);
  bool done = true;
  Application->FireIdle(done);
  EXPECT_EQ(Panel(7), utf8);
  memo.Redo();
  Application->FireIdle(done);
  EXPECT_EQ(Panel(7), ansi);
}

TEST_F(StatusPanels, ClicksOnTheModePanelsToggleInsertAndColumnModeButNotInSimpleMode) {
  TQvMemo& memo = Open(L"c.txt", "text");
  TStatusBar* bar = Form->GetStatusBar();
  // Panels take their widths from their texts, so a click's point is taken anew each time.
  auto panelX = [bar](int Index) {
    int left = 0;
    for (int i = 0; i < Index; ++i) left += bar->GetPanel(i)->GetWidth();
    return left + 5;
  };
  Form->StatusBarClickAt(panelX(4));
  EXPECT_TRUE(memo.GetOverwrite());
  EXPECT_EQ(Panel(4), L"Overwrite");
  Form->StatusBarClickAt(panelX(4));
  EXPECT_FALSE(memo.GetOverwrite());
  Form->StatusBarClickAt(panelX(5));
  EXPECT_TRUE(memo.GetColumnMode());
  EXPECT_EQ(Panel(5), L"Column");
  bar->SetSimplePanel(true);
  Form->StatusBarClickAt(panelX(5));
  EXPECT_TRUE(memo.GetColumnMode()) << "simple mode ignores clicks";
}

// Blocks live on unwrapped rows: the click that turns column mode on turns word wrap off first, as
// an Alt drag does, so that typing into the block then writes into every row of it.
TEST_F(StatusPanels, AClickOnTheSelectionPanelUnderWordWrapGivesAWorkingColumnBlock) {
  TQvMemo& memo = Open(L"w.txt", "abc\r\ndef");
  TStatusBar* bar = Form->GetStatusBar();
  int left = 0;
  for (int i = 0; i < 5; ++i) left += bar->GetPanel(i)->GetWidth();
  memo.SetWordWrap(true);
  Form->StatusBarClickAt(left + 5);
  ASSERT_TRUE(memo.GetColumnMode());
  EXPECT_FALSE(memo.GetWordWrap());
  EXPECT_EQ(Panel(5), L"Column");
  memo.SetCursor(1, 0, true);
  WORD down = VK_DOWN;
  memo.KeyDown(down, ssShift);
  Type(memo, L"x");
  EXPECT_EQ(memo.GetLines()->Get(0), L"axbc");
  EXPECT_EQ(memo.GetLines()->Get(1), L"dxef");
}

// Column mode switched on or off elsewhere than on the panel (Alt+C, the menu, a block
// selected with keys): the panel says so, not only its colour.
TEST_F(StatusPanels, TheSelectionPanelNamesTheModeHoweverItWasSwitched) {
  TQvMemo& memo = Open(L"m.txt", "text");
  memo.SetColumnMode(true);
  EXPECT_EQ(Panel(5), L"Column");
  memo.SetColumnMode(false);
  EXPECT_EQ(Panel(5), L"Row");
}

TEST_F(StatusPanels, ModePanelsAreDrawnInTheirColoursWhileTheModeIsOn) {
  TQvMemo& memo = Open(L"d.txt", "text");
  TStatusBar* bar = Form->GetStatusBar();
  bar->SetBounds(0, 0, 1000, 22);
  const auto colourAt = [&](int Index) {
    TBitmap bitmap;
    bar->PaintTo(bitmap);
    const RECT r = bar->GetPanelRect(Index);
    return bitmap.GetPixel(r.right - 3, r.bottom - 3);
  };
  const TColor plain4 = colourAt(4), plain5 = colourAt(5);
  memo.SetOverwrite(true);
  EXPECT_EQ(colourAt(4), RGBColor(30, 70, 120));
  memo.SetColumnMode(true);
  EXPECT_EQ(colourAt(5), RGBColor(30, 120, 40));
  memo.SetOverwrite(false);
  memo.SetColumnMode(false);
  EXPECT_EQ(colourAt(4), plain4);
  EXPECT_EQ(colourAt(5), plain5);
  EXPECT_NE(plain4, RGBColor(30, 70, 120));
}

TEST_F(StatusPanels, ThePositionHintOnlyOverThePositionPanel) {
  TQvMemo& memo = Open(L"h.txt", "ab\r\ncd");
  memo.SetCursor(1, 1, true);
  TStatusBar* bar = Form->GetStatusBar();
  int left = 0;
  for (int i = 0; i < 6; ++i) left += bar->GetPanel(i)->GetWidth();
  Form->StatusBarMouseEnterAt(left + 3);
  EXPECT_TRUE(bar->GetShowHint());
  EXPECT_NE(bar->GetHint().find(L"Line: 2\rColumn: 2"), std::wstring::npos) << testing::PrintToString(bar->GetHint());
  EXPECT_NE(bar->GetHint().find(L"Char position: 6"), std::wstring::npos);
  Form->StatusBarMouseEnterAt(left - 3);
  EXPECT_FALSE(bar->GetShowHint());
  EXPECT_TRUE(bar->GetHint().empty());
}

}  // namespace

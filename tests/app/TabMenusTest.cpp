// The tab bar's menus: clones named after their source with a per-window number, the undo
// history cleared without touching the modified state, the path on the clipboard, the tabs
// sorted by caption, the document list in tab or caption order, and a tab sent to a new window.
#include "FenwixProcess.h"
#include "ScriptedDocuments.h"
#include "platform/Clipbrd.h"
#include "platform/Menus.h"
#include "platform/OleDropTarget.h"

namespace {

// The tests open documents through the scripted fixture, call the main form's menu handlers
// directly with a null sender, and read the outcome from the tabs, the editors, the clipboard or
// the drop target. The handlers work on the active tab, so the tests make the wanted document
// active first. Settings that steer a handler are written to SettingsIni before the call.
class TabMenus : public ScriptedDocuments {
 protected:
  void Show() {
    Form->Show();
    // The test program's own arguments are no files for the window.
    Form->GetParamsTimer()->SetEnabled(false);
    // With the timer stopped and the strings emptied, nothing is left to open even if the timer is
    // started again.
    Form->SetParamStrings(std::wstring());
  }
};

// The captions come in page order, so one comparison checks both the order and the number of tabs.
std::vector<std::wstring> Captions(TElPageControl& Bar) {
  std::vector<std::wstring> out;
  for (int i = 0; i < Bar.GetPageCount(); ++i) out.push_back(Bar.GetPage(i)->GetCaption());
  return out;
}

TEST_F(TabMenus, ClonesAreNumberedPerWindowAndKeepTheSourcesView) {
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += "row " + std::to_string(i) + "\r\n";
  TQvMemo* source = Open(L"a.txt", rows);
  Show();
  // Column 3 of row 120, far enough down the 200 rows to make the view scroll.
  source->SetCursor(3, 120, true);
  const int top = source->GetTopLine();
  // At a top line of 0, a clone that never took over the scroll position would pass as well.
  ASSERT_GT(top, 0);
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    // The clone becomes the current document, so the source is made active again before each
    // round.
    Tabs().SetActivePageIndex(0);
    Form->tabCloneDocumentClick(nullptr);
    TQvMemo* clone = Form->GetMemoControl(-1);
    ASSERT_NE(clone, source);
    // The number follows the whole name, extension included, and the extension is added again: the
    // first clone of a.txt is "a.txt (1).txt".
    EXPECT_EQ(clone->GetFilePath(), File(L"a.txt") + L" (" + std::to_wstring(n) + L").txt");
    EXPECT_EQ(clone->GetLines()->GetCount(), source->GetLines()->GetCount());
    EXPECT_EQ(clone->GetCurY(), 120);
    EXPECT_EQ(clone->GetCurX(), 3);
    EXPECT_EQ(clone->GetTopLine(), top);
    // A closed clone does not give its number back.
    clone->SetModified(false);
    Form->CloseTab(nullptr, nullptr, clone);
  }
  // Clones 1 and 2 were handed out and closed, and the counter stands at the next number.
  EXPECT_EQ(Form->GetCloneNr(), 3);
}

// A clone is the same document: its line breaks are its source's, whatever a new document gets.
TEST_F(TabMenus, AClonesLineBreaksAreItsSources) {
  const struct {
    const char* Bytes;
    TSysTextType Breaks;
    const wchar_t* Shown;
  } cases[] = {{"a\nb\n", sttUnix, L"(Unix)"}, {"a\rb\r", sttMac, L"(Macintosh)"}, {"a\r\nb\r\n", sttWindows, L"(Windows)"}};
  // New documents get Unix breaks here, so a clone of a Windows file shows it too.
  SettingsIni->WriteBool(L"EditorMisc", L"TypeUnix", true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    TQvMemo* source = Open(L"a.txt", c.Bytes);
    ASSERT_EQ(source->GetLines()->GetSysTextType(), c.Breaks);
    Form->tabCloneDocumentClick(nullptr);
    TQvMemo* clone = Form->GetMemoControl(-1);
    ASSERT_NE(clone, source);
    EXPECT_EQ(clone->GetLines()->GetSysTextType(), c.Breaks);
    EXPECT_TRUE(Form->GetStatusBar()->GetPanel(1)->GetText().ends_with(c.Shown));
    // Both tabs close before the next row, which uses the name a.txt again with other bytes.
    for (TQvMemo* m : {clone, source}) {
      m->SetModified(false);
      Form->CloseTab(nullptr, nullptr, m);
    }
  }
}

TEST_F(TabMenus, ClearingTheUndoHistoryKeepsWhetherTheDocumentChanged) {
  const struct {
    const char* Name;
    bool Typed;
  } cases[] = {{"changed", true}, {"unchanged", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemo* memo = Open(std::wstring(L"u_") + (c.Typed ? L"1" : L"0") + L".txt");
    if (c.Typed) {
      memo->SetCursor(0, 0, false);
      memo->InsertText(L"x");
    } else {
      // Typing and undoing leaves the text as it was but fills the redo list, so clearing has
      // something to remove from an unmodified document.
      memo->SetCursor(0, 0, false);
      memo->InsertText(L"x");
      memo->Undo();
      ASSERT_TRUE(memo->CanRedo());
    }
    Form->tabClearUndoClick(nullptr);
    EXPECT_FALSE(memo->CanUndo());
    EXPECT_FALSE(memo->CanRedo());
    // An empty history must not make a changed document look saved, nor an unchanged one look
    // modified.
    EXPECT_EQ(memo->GetModified(), c.Typed);
  }
}

TEST_F(TabMenus, CopyFilePathPutsTheDocumentsPathOnTheClipboard) {
  Open(L"p.txt");
  // A known text goes in first, so the path read back can only come from the handler.
  Clipboard().SetAsText(L"before");
  Form->tabCopyFilepathClick(nullptr);
  EXPECT_EQ(Clipboard().GetAsText(), File(L"p.txt"));
}

TEST_F(TabMenus, SortingOrdersTabsByCaptionAndKeepsTheActiveDocument) {
  for (const wchar_t* name : {L"b.txt", L"A.txt", L"c.txt", L"a2.txt"}) Open(name);
  Tabs().SetActivePageIndex(2);
  TQvMemo* active = Form->GetMemoControl(-1);
  Form->tbcSortTabsClick(nullptr);
  EXPECT_EQ(Captions(Tabs()), (std::vector<std::wstring>{L"A.txt", L"a2.txt", L"b.txt", L"c.txt"}));
  // The editor itself is compared, since its tab index changes: c.txt moves from index 2 to 3.
  EXPECT_EQ(Form->GetMemoControl(-1), active);
  EXPECT_EQ(ExtractFileName(active->GetFilePath()), L"c.txt");
}

TEST_F(TabMenus, TheDocumentListShowsEveryTabAndActivatesTheChosenOne) {
  for (const wchar_t* name : {L"b.txt", L"C.txt", L"a.txt"}) Open(name);
  Tabs().SetActivePageIndex(1);
  const struct {
    const char* Name;
    bool Sorted;
    std::vector<std::wstring> Entries;
  } cases[] = {
      {"in tab order", false, {L"b.txt", L"C.txt", L"a.txt"}},
      {"sorted, any case", true, {L"a.txt", L"b.txt", L"C.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SettingsIni->WriteBool(L"DocumentListMenu", L"Sorted", c.Sorted);
    Form->FillDocumentList();
    TMenuItem* list = Form->GetDocumentListMenu()->GetItems();
    // Each filling replaces the entries of the one before, so the second round still finds three.
    // The fixed indexes below rely on that count.
    ASSERT_EQ(list->GetCount(), 3);
    for (int i = 0; i < list->GetCount(); ++i) {
      SCOPED_TRACE(i);
      TMenuItem* entry = list->GetItem(i);
      EXPECT_EQ(entry->GetCaption(), c.Entries[i]);
      // The tag holds the tab's index, not the place in the menu: in the sorted list a.txt comes
      // first but carries tag 2.
      EXPECT_EQ(Tabs().GetPage(static_cast<int>(entry->GetTag()))->GetCaption(), entry->GetCaption())
          << "each entry activates its own tab";
      EXPECT_EQ(entry->GetChecked(), entry->GetTag() == 1) << "the current document is marked";
      EXPECT_EQ(entry->GetDefault(), entry->GetTag() == 1) << "and drawn bold";
    }
    TMenuItem* last = list->GetItem(2);
    last->Click();
    // The last entry is a.txt with tag 2 in tab order, and C.txt with tag 1 when sorted.
    EXPECT_EQ(Tabs().GetActivePageIndex(), last->GetTag());
    // The next round expects the mark on the tab with index 1 again.
    Tabs().SetActivePageIndex(1);
  }
}

TEST_F(TabMenus, OpenInNewWindowMovesTheTabAndKeepsThisWindowOpen) {
  TQvMemo* memo = Open(L"only.txt");
  Show();
  Form->tabOpenInWindowClick(nullptr);
  ASSERT_EQ(Form->GetExtFormCount(), 1);
  TMainForm* extra = Form->GetLastExtForm();
  EXPECT_EQ(Tabs().GetPageCount(), 0);
  // The same editor object moves across; the document is not opened a second time.
  EXPECT_EQ(extra->GetMemoControl(-1), memo);
  // The editor's window must be known to the drop target of the form that now holds it.
  EXPECT_TRUE(extra->GetDropTarget()->IsRegistered(memo->GetHandle()));
  // Messages still in the queue are handled first, so a close posted by the move would show in the
  // next check.
  fenwixtest::PumpMessages();
  EXPECT_TRUE(IsWindow(Form->GetHandle())) << "the window stays open without tabs";
  EXPECT_EQ(Form->GetCaption(), L"Fenwix") << "and names no document";
}

}  // namespace

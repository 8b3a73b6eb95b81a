// The search dialogs on their own (find in files, Find, count, the replace tool window) over a
// search engine whose worker requests are recorded, and in the main window: find in files by
// its shortcut, the results area, a request during a run and opening a result row.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptedDocuments.h"
#include "app/SearchDialogs.h"
#include "app/SearchPanel.h"
#include "app/SearchResults.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "platform/StdCtrls.h"
#include "search/SearchEngine.h"

namespace {

void Click(TButton* Button) { SendMessageW(Button->GetInnerHandle(), BM_CLICK, 0, 0); }
void Click(TButtonControl* Box) { SendMessageW(Box->GetInnerHandle(), BM_CLICK, 0, 0); }

class SearchDialogsAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    Ini = std::make_unique<TMemIniFileW>(std::wstring(), TEncoding::UTF8());
    Host.Engine = &Engine;
    Host.Settings = Ini.get();
    Engine.FOnAdvSearch = [this](const TAdvSearchOptions& o) { Requests.push_back(o); };
    Engine.FOnShowSearchResults = [this] { ++Shown; };
  }
  TSearchEngine Engine;
  std::unique_ptr<TMemIniFileW> Ini;
  TSearchDialogHost Host;
  std::vector<TAdvSearchOptions> Requests;
  int Shown = 0;
};

TEST_F(SearchDialogsAlone, FindInFilesStartsTheSearchWithTheDialogsChoices) {
  const struct {
    const char* Name;
    std::wstring Find, Mask, Folder;
    bool Folders, Sub, Case, RegEx;
    std::wstring sFind, sFileTypes;
  } cases[] = {
      {"all open", L"foo", L"", L"", false, false, true, false, L"foo", L"*.*"},
      {"folder, empty mask", L"foo", L"", L"C:\\src", true, true, false, false, L"foo", L"*.*"},
      {"folder, masks", L"foo", L"*.c;*.h;", L"C:\\src", true, false, false, true, L"foo", L"*.c;*.h;"},
      // The box shows a TAB and a line break as signs; the search looks for the characters.
      {"signs", L"a\x1F\xBB" L"b\x1F\xA6" L"c", L"", L"", false, false, false, false, L"a\tb\r\nc", L"*.*"},
  };
  for (const auto& c : cases) {
    Requests.clear();
    TForm owner;
    auto* form = new TFindInFilesForm(&owner, Host);
    form->FormShow();
    form->Show();
    form->cboFind->SetText(c.Find);
    if (c.Folders) Click(form->rbFolder);
    EXPECT_EQ(c.Folders, form->cboFolder->GetEnabled()) << c.Name;
    EXPECT_EQ(c.Folders, form->gbFolderOptions->GetEnabled()) << c.Name;
    form->cboFileMask->SetText(c.Mask);
    form->cboFolder->SetText(c.Folder);
    form->cbIncludeSubFolders->SetChecked(c.Sub);
    form->cbMatchCase->SetChecked(c.Case);
    form->cbRegEx->SetChecked(c.RegEx);
    Click(form->btnOk);
    EXPECT_EQ(mrOk, form->GetModalResult()) << c.Name;
    ASSERT_EQ(1u, Requests.size()) << c.Name;
    const TAdvSearchOptions& o = Requests[0];
    EXPECT_EQ(c.sFind, o.sFind) << c.Name;
    EXPECT_EQ(c.sFileTypes, o.sFileTypes) << c.Name;
    EXPECT_EQ(c.Folder, o.sFolder) << c.Name;
    EXPECT_EQ(c.Folders, o.bFolder) << c.Name;
    EXPECT_EQ(!c.Folders, o.bAllOpen) << c.Name;
    EXPECT_EQ(c.Sub, o.bSubFolders) << c.Name;
    EXPECT_EQ(c.Case, o.bCase) << c.Name;
    EXPECT_EQ(c.RegEx, o.bRegular) << c.Name;
    EXPECT_TRUE(o.bListItemsFound && !o.bReplace && !o.bCount && !o.bCurrent) << c.Name;
    EXPECT_EQ(c.RegEx, Ini->ReadBool(L"FindInFiles", L"RegEx", !c.RegEx)) << c.Name;
  }
}

TEST_F(SearchDialogsAlone, DialogHistoriesKeepTheNewestEntriesUpToTheLimit) {
  const struct {
    std::wstring Max;
    std::wstring Stored;
  } cases[] = {
      {L"3", L"new\x0C" L"e1\x0C" L"e2"},
      {L"", L"new\x0C" L"e1\x0C" L"e2\x0C" L"e3\x0C" L"e4\x0C" L"e5"},  // no number: 15
      {L" 2 ", L"new\x0C" L"e1"},
  };
  for (const auto& c : cases) {
    Ini->WriteString(L"Search", L"FindHistoryMax", c.Max);
    for (const wchar_t* section : {L"Find", L"FindInFiles"}) Ini->WriteString(section, L"FindMRU", L"e1\x0C" L"e2\x0C" L"e3\x0C" L"e4\x0C" L"e5");
    TForm owner;
    auto* find = new TSearchForm(&owner, Host);
    find->FormShow();
    EXPECT_EQ(L"e1", find->cboFind->GetText());  // the first entry of the history
    find->cboFind->SetText(L"new");
    find->StoreSettings();
    EXPECT_EQ(c.Stored, Ini->ReadString(L"Find", L"FindMRU", L"")) << c.Max;
    auto* files = new TFindInFilesForm(&owner, Host);
    files->FormShow();
    files->cboFind->SetText(L"new");
    files->FindInFiles();
    EXPECT_EQ(c.Stored, Ini->ReadString(L"FindInFiles", L"FindMRU", L"")) << c.Max;
  }
}

TEST_F(SearchDialogsAlone, TheFindDialogsButtonsFillTheRequestAndFollowTheFindBox) {
  Ini->WriteBool(L"Find", L"Global", false);
  Ini->WriteBool(L"Find", L"MatchWord", true);
  TForm owner;
  auto* form = new TSearchForm(&owner, Host);
  form->FormShow();
  form->Show();
  EXPECT_TRUE(form->rbCursor->GetChecked());
  EXPECT_FALSE(form->rbGlobal->GetChecked());
  EXPECT_TRUE(form->cbMatchWord->GetChecked());
  form->cboFind->SetText(L"");
  EXPECT_FALSE(form->btnFind->GetEnabled());
  EXPECT_FALSE(form->btnCount->GetEnabled());
  form->cboFind->SetText(L"x\x1F\xBBy");
  EXPECT_TRUE(form->btnFind->GetEnabled());
  EXPECT_TRUE(Engine.GetFindNew());
  form->SetAdvSearchOptions();
  EXPECT_TRUE(Engine.AdvSearchOpt().bFromCursor);
  EXPECT_TRUE(Engine.AdvSearchOpt().bMatchWord);
  Click(form->rbGlobal);
  form->SetAdvSearchOptions();
  EXPECT_FALSE(Engine.AdvSearchOpt().bFromCursor);
  // The pattern box turns the signs into escapes and the options a pattern ignores off.
  Click(form->cbRegEx);
  EXPECT_EQ(L"x\\ty", form->cboFind->GetText());
  EXPECT_FALSE(form->cbMatchWord->GetEnabled());
  EXPECT_TRUE(Engine.AdvSearchOpt().bRegular);
  Click(form->cbRegEx);
  EXPECT_EQ(L"x\x1F\xBBy", form->cboFind->GetText());
  // Count keeps the dialog open; there is no document, so no request goes out.
  Click(form->btnCount);
  EXPECT_EQ(mrNone, form->GetModalResult());
  Click(form->btnCancel);
  EXPECT_EQ(mrCancel, form->GetModalResult());
}

// Enter and Esc wherever the focus stands in the dialogs, through the system controls' own
// windows: Enter on a check box or radio button runs the dialog's main button, Enter on a button
// presses that button, Esc closes. A focused check box or button used to let both keys go.
TEST_F(SearchDialogsAlone, EnterAndEscWorkWhereverTheFocusStands) {
  const auto key = [](HWND Inner, WPARAM Key) {
    SetFocus(Inner);
    SendMessageW(Inner, WM_KEYDOWN, Key, 1);
  };
  const struct {
    const char* Name;
    TWinControl* (*Target)(TFindInFilesForm&);
    WPARAM Key;
    TModalResult Result;
    size_t Requests;
  } cases[] = {
      {"Enter on a check box", [](TFindInFilesForm& f) -> TWinControl* { return f.cbMatchCase; }, VK_RETURN, mrOk, 1},
      {"Enter on a radio button", [](TFindInFilesForm& f) -> TWinControl* { return f.rbAllOpen; }, VK_RETURN, mrOk, 1},
      {"Enter on OK", [](TFindInFilesForm& f) -> TWinControl* { return f.btnOk; }, VK_RETURN, mrOk, 1},
      {"Enter on Cancel", [](TFindInFilesForm& f) -> TWinControl* { return f.btnCancel; }, VK_RETURN, mrCancel, 0},
      {"Esc on a check box", [](TFindInFilesForm& f) -> TWinControl* { return f.cbRegEx; }, VK_ESCAPE, mrCancel, 0},
      {"Esc on OK", [](TFindInFilesForm& f) -> TWinControl* { return f.btnOk; }, VK_ESCAPE, mrCancel, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Requests.clear();
    TForm owner;
    auto* form = new TFindInFilesForm(&owner, Host);
    form->FormShow();
    form->Show();
    form->cboFind->SetText(L"foo");
    auto* target = dynamic_cast<TSystemControl*>(c.Target(*form));
    ASSERT_NE(target, nullptr);
    key(target->GetInnerHandle(), c.Key);
    EXPECT_EQ(c.Result, form->GetModalResult());
    EXPECT_EQ(c.Requests, Requests.size());
  }
  TForm owner;
  auto* find = new TSearchForm(&owner, Host);
  find->FormShow();
  find->Show();
  key(find->rbGlobal->GetInnerHandle(), VK_ESCAPE);
  EXPECT_EQ(mrCancel, find->GetModalResult());
}

TEST_F(SearchDialogsAlone, TheCountDialogShowsTheMatchesAndCopiesThem) {
  TForm owner;
  auto* form = new TSearchCountForm(&owner, Host);
  form->Show();
  form->Fill(L"3 found", L"Distinct:", {L"ab", L"AB"});
  EXPECT_EQ(L"3 found", form->lblInfo1->GetCaption());
  EXPECT_EQ(L"ab\r\nAB", form->memo->GetText());
  form->btnCopyClick();
  EXPECT_EQ(L"ab\r\nAB", Clipboard().GetAsText());
  form->memo->SetSelection(4, 2);
  form->btnCopyClick();
  EXPECT_EQ(L"AB", Clipboard().GetAsText());
  SendMessageW(form->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(mrCancel, form->GetModalResult());
}

// ---- In the main window -----------------------------------------------------------------------

// A worker that lists every match of the request in the open documents' first rows, as the
// real one reports them, and ends at once (or stays running with Hold).
class FindInFilesWindow : public ScriptedDocuments {
 protected:
  void SetUp() override {
    ScriptedDocuments::SetUp();
    FPreviousFactory = SetSearchWorkerFactory([this](const TAdvSearchOptions& o, TMainForm&, TSearchResults& r) -> std::unique_ptr<ISearchRun> {
      ++Runs;
      Requests.push_back(o);
      for (const auto& [file, text] : Files)
        for (size_t at = text.find(o.sFind); at != std::wstring::npos && !o.sFind.empty(); at = text.find(o.sFind, at + 1))
          r.AddSearchItem(file, text, 0, static_cast<int>(at), static_cast<int>(o.sFind.size()),
                          static_cast<int>(o.sFind.size()), false, 0, o.sFind, L"", L"");
      r.SetSearchFileTotal(static_cast<int>(Files.size()));
      if (!Hold) r.RunDone(L"");
      return nullptr;
    });
  }
  void TearDown() override {
    SetSearchWorkerFactory(FPreviousFactory);
    ScriptedDocuments::TearDown();
  }
  TAction& Action(const wchar_t* Name) { return *dynamic_cast<TAction*>(Form->FindComponent(Name)); }

  std::map<std::wstring, std::wstring> Files;
  bool Hold = false;
  int Runs = 0;
  std::vector<TAdvSearchOptions> Requests;
  TSearchWorkerFactory FPreviousFactory;
};

TEST_F(FindInFilesWindow, CtrlShiftFListsTheMatchesAndARowOpensItsFile) {
  const std::wstring a = MakeFile(L"a.txt", "one foo two foo");
  const std::wstring b = MakeFile(L"b.txt", "foo at start");
  Files = {{a, L"one foo two foo"}, {b, L"foo at start"}};
  Open(L"c.txt", "other");
  Form->Show();
  TAction& fif = Action(L"FindInFilesAction");
  EXPECT_EQ(ShortCut('F', scCtrl | scShift), fif.GetShortCut());
  fif.Update();
  ASSERT_TRUE(fif.GetEnabled());
  Answer = [&](const TPromptRequest& R) -> TModalResult {
    auto* form = dynamic_cast<TFindInFilesForm*>(R.Form);
    if (R.Kind != TPromptKind::pkForm || !form) return mrOk;
    // An answered dialog is never on screen: the user's clicks are pressed.
    form->cboFind->SetText(L"foo");
    form->rbFolder->Press();
    form->cboFolder->SetText(Dir.Path());
    form->btnOk->Press();
    return form->GetModalResult();
  };
  ASSERT_TRUE(fif.Execute());
  EXPECT_EQ(1, Runs);
  TSearchResults& results = Form->SearchResults();
  EXPECT_TRUE(results.ExtSearchView->Showing());
  EXPECT_FALSE(Form->GetSearchPanel()->pnToolbars->GetVisible());
  TElTreeItems& items = results.ExtSearchView->Items();
  ASSERT_EQ(2, items.GetRootCount());
  EXPECT_EQ(2, items.GetRootItem(0)->GetCount());
  EXPECT_EQ(1, items.GetRootItem(1)->GetCount());
  EXPECT_NE(std::wstring::npos, results.SearchResultHeader->GetCaption().find(L"\"foo\""));

  // The second match of a.txt, by a double click: the file opens with the match selected.
  TElTree* tree = results.ExtSearchView;
  tree->SetSelected(items.GetRootItem(0)->GetItem(1));
  const RECT r = tree->GetItemRect(tree->GetSelected());
  SendMessageW(tree->GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 20, r.top + 4));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(nullptr, memo);
  EXPECT_EQ(a, memo->GetFilePath());
  EXPECT_EQ(L"foo", memo->GetSelText());
  int sx = 0, sy = 0, ex = 0, ey = 0;
  memo->GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(12, sx);
  // Enter on the node of b.txt opens its first match; a file that is gone opens nothing.
  DeleteFileW(b.c_str());
  tree->SetSelected(items.GetRootItem(1));
  SendMessageW(tree->GetHandle(), WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(a, Form->GetMemoControl(-1)->GetFilePath());
}

TEST_F(FindInFilesWindow, ARequestWhileARunGoesIsRefusedAndItsRowsStay) {
  TQvMemo* memo = Open(L"a.txt", "foo foo");
  Files = {{memo->GetFilePath(), L"foo foo"}};
  Form->Show();
  Hold = true;
  Form->OpenSearchPanel(false);
  TSearchPanel* panel = Form->GetSearchPanel();
  panel->cboFind->SetText(L"foo");
  ASSERT_TRUE(panel->btnFindAll->GetEnabled());
  Click(panel->btnFindAll);
  TSearchResults& results = Form->SearchResults();
  EXPECT_TRUE(results.IsRunning());
  EXPECT_EQ(2, results.GetSearchTotal());
  Click(panel->btnCount);  // refused: the tree is not cleared, no second worker
  EXPECT_EQ(1, Runs);
  EXPECT_EQ(2, results.ExtSearchView->Items().GetRootItem(0)->GetCount());
  results.RunDone(L"");
  EXPECT_FALSE(results.IsRunning());
  // Once the run is over a count runs: the dialog shows the total.
  Hold = false;
  std::wstring shown;
  Answer = [&](const TPromptRequest& R) -> TModalResult {
    if (auto* form = dynamic_cast<TSearchCountForm*>(R.Form)) shown = form->memo->GetText();
    return mrOk;
  };
  Click(panel->btnCount);
  EXPECT_EQ(2, Runs);
  EXPECT_EQ(L"foo", shown);
}

TEST_F(FindInFilesWindow, TheReplaceToolWindowReplacesAllWithTheTextsAsTheyAreAndOnceCloses) {
  // A binary document: box texts of hex digits are taken as hex. The engine's texts are
  // decoded already, so "41" found before must stay "41", not become "A".
  TQvMemo* binary = Form->NewDocument(Dir.File(L"b.bin"), 0, nullptr, false, true);
  ASSERT_NE(nullptr, binary);
  Form->Show();
  TSearchEngine& engine = Form->GetSearchEngine();
  engine.SetFindTextValue(L"41");
  engine.SetReplaceTextValue(L"4243");
  SettingsIni->WriteInteger(L"Windows", L"ReplaceToolLeft", 30);
  SettingsIni->WriteInteger(L"Windows", L"ReplaceToolTop", 40);
  Form->ShowReplaceToolWindow();
  TReplaceToolForm* tool = Form->GetReplaceToolWindow();
  ASSERT_NE(nullptr, tool);
  EXPECT_EQ(Form->GetLeft() + 30, tool->GetLeft());
  EXPECT_EQ(Form->GetTop() + 40, tool->GetTop());
  Form->ShowReplaceToolWindow();  // one window at most
  EXPECT_EQ(tool, Form->GetReplaceToolWindow());
  Click(tool->btnReplaceAll);
  ASSERT_EQ(1u, Requests.size());
  EXPECT_EQ(L"41", Requests[0].sFind);
  EXPECT_EQ(L"4243", Requests[0].sReplace);
  EXPECT_TRUE(Requests[0].bReplace && Requests[0].bFromCursor && Requests[0].bCurrent);
  EXPECT_EQ(nullptr, Form->GetReplaceToolWindow());  // Replace All closes it
  // Once replaces (nothing is selected here) and closes without searching on; the position
  // is kept relative to the window.
  Form->ShowReplaceToolWindow();
  tool = Form->GetReplaceToolWindow();
  ASSERT_NE(nullptr, tool);
  tool->SetBounds(Form->GetLeft() + 55, Form->GetTop() + 66, tool->GetWidth(), tool->GetHeight());
  Click(tool->btnOnce);
  EXPECT_EQ(nullptr, Form->GetReplaceToolWindow());
  EXPECT_EQ(55, SettingsIni->ReadInteger(L"Windows", L"ReplaceToolLeft", 0));
  EXPECT_EQ(66, SettingsIni->ReadInteger(L"Windows", L"ReplaceToolTop", 0));
  EXPECT_EQ(1u, Requests.size());
}

}  // namespace

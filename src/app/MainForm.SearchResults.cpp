// Search runs of the main window and what shows them: the results area of the search panel
// (TSearchResults: the header and the tree), the start of a run (one at a time), opening a
// result row, and the search dialogs (Find, find in files, count, the replace tool window).
#include "app/MainForm.h"
#include "app/SearchDialogs.h"
#include "app/SearchPanel.h"
#include "app/SearchResults.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/FileUtils.h"
#include "search/SearchEngine.h"

// The search worker, where the program is built with it.
#if __has_include("search/AdvSearchThread.h")
#include "search/AdvSearchThread.h"
#define FENWIX_SEARCH_WORKER 1
#endif

namespace {

#ifdef FENWIX_SEARCH_WORKER
// One run of the worker: a runner of its own that asks the window for its tabs and hands the
// rows to the results area.
class TWindowSearchRun : public ISearchRun, private IAdvSearchHost, private IAdvSearchSink {
 public:
  TWindowSearchRun(TMainForm& Window, TSearchResults& Results)
      : FWindow(Window),
        FResults(Results),
        FRunner(std::make_unique<TAdvSearchRunner>(static_cast<IAdvSearchHost&>(*this),
                                                   static_cast<IAdvSearchSink&>(*this))) {}
  bool Start(const TAdvSearchOptions& Request) { return FRunner->Start(Request); }
  void Stop() override { FRunner->Stop(); }

 private:
  TQvCustomMemo* AdvSearchCurrentMemo() override { return FWindow.GetMemoControl(-1); }
  int AdvSearchPageCount() override { return FWindow.GetPageCount(); }
  TQvCustomMemo* AdvSearchPageMemo(int Page) override { return FWindow.GetMemoControl(Page); }
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    // The tree's rows share the worker's path and shown lines rather than copying them.
    for (const TAdvSearchItem& i : Items) FResults.AddSearchItem(i);
  }
  void AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& Rows) override { FResults.AddSearchRows(Rows); }
  void SetSearchCount(int Value) override { FResults.SetSearchCount(Value); }
  void SearchDone(const TAdvSearchDone& Done) override {
    FResults.SetSearchFileTotal(Done.FilesSearched);
    // Last: the results area lets this run go once the call has returned (it may show the count
    // dialog or the error box first, while the worker waits).
    FResults.RunDone(Done.ErrorMessage);
  }

  TMainForm& FWindow;
  TSearchResults& FResults;
  std::unique_ptr<TAdvSearchRunner> FRunner;
};

TSearchWorkerFactory BuiltInWorkerFactory() {
  return [](const TAdvSearchOptions& Request, TMainForm& Window, TSearchResults& Results) -> std::unique_ptr<ISearchRun> {
    auto run = std::make_unique<TWindowSearchRun>(Window, Results);
    if (!run->Start(Request)) {
      // Refused by the worker (a replace in a read-only document): the run is over.
      Results.RunDone(std::wstring());
      return nullptr;
    }
    return run;
  };
}
#else
TSearchWorkerFactory BuiltInWorkerFactory() { return nullptr; }
#endif

TSearchWorkerFactory& WorkerFactory() {
  static TSearchWorkerFactory factory = BuiltInWorkerFactory();
  return factory;
}

}  // namespace

TSearchWorkerFactory SetSearchWorkerFactory(TSearchWorkerFactory Factory) {
  TSearchWorkerFactory previous = std::move(WorkerFactory());
  WorkerFactory() = std::move(Factory);
  return previous;
}

TSearchDialogHost& TMainForm::SearchDialogHost() {
  if (!FSearchDialogHost) {
    FSearchDialogHost = std::make_shared<TSearchDialogHost>();
    TSearchDialogHost& h = *FSearchDialogHost;
    h.Engine = FSearch.get();
    h.Settings = SettingsIni.get();
    h.LanguageText = [this](const std::wstring& Section, const std::wstring& Key, const std::wstring& Default) {
      std::wstring value;
      ReadWideString(Section, Key, Default, value);
      return value;
    };
    h.SelectFolder = [this](std::wstring& Folder) { return SelectFolder(Folder); };
    h.ShowReplaceTool = [this] { ShowReplaceToolWindow(); };
    h.MainBounds = [this] { return GetBoundsRect(); };
  }
  FSearchDialogHost->Settings = SettingsIni.get();
  return *FSearchDialogHost;
}

TSearchResults& TMainForm::SearchResults() {
  EnsureSearchPanel();
  if (FSearchResults) return *FSearchResults;
  FSearchResults = new TSearchResults(this);
  FSearchResults->PlaceIn(SearchPanel);
  FSearchResults->SetAreaVisible(false);
  TSearchResults& r = *FSearchResults;
  r.OnLanguageText = SearchDialogHost().LanguageText;
  r.OnGoTo = [this](const TElTreeItemEx& Row) { SearchResultGoTo(Row); };
  r.OnCountDone = [this](int, const std::wstring& Line1, const std::wstring& Line2,
                         const std::vector<std::wstring>& Matches) {
    auto form = std::make_unique<TSearchCountForm>(this, SearchDialogHost());
    form->Fill(Line1, Line2, Matches);
    form->ShowModal();
  };
  r.OnError = [this](const std::wstring& Text) { Prompt(std::wstring(), Text, mbOK, TMsgDlgType::mtError); };
  r.OnCloseClick = [this] {
    SearchPanel->ClosePanel();
    ShowSearchResults(false);
  };
  r.OnHexLook = [this](const std::wstring& File) {
    THexRowLook look;
    const int tab = FindDocMemo(File);
    if (TQvMemo* memo = tab >= 0 ? GetMemoControl(tab) : nullptr) {
      look.Binary = memo->GetBinaryMode();
      look.HexChars = memo->GetBinaryMode() ? 2 : 4;
      look.Ascii = memo->GetHexTextAsAscii();
    }
    return look;
  };
  return r;
}

void TMainForm::AdvSearch(const TAdvSearchOptions& Request) {
  TSearchResults& results = SearchResults();
  TQvMemo* memo = DocumentOf(nullptr);
  if (Request.bReplace && memo && memo->GetReadOnly()) return;
  // One run at a time: the counters, the match list and the tree's update are the run's.
  if (!results.BeginRun(Request)) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  if (!WorkerFactory()) {
    results.RunDone(std::wstring());
    return;
  }
  results.AttachRun(WorkerFactory()(Request, *this, results));
}

void TMainForm::ShowSearchResults(bool bShow) {
  TSearchResults& results = SearchResults();
  if (bShow) {
    SearchPanel->pnToolbars->SetVisible(false);
    results.SetAreaVisible(true);
    const int bar = SearchPanel->ToolBarFind->GetHeight();
    const int height = SettingsIni ? SettingsIni->ReadInteger(L"EditorMisc", L"SearchResultHeight", 5 * bar) : 5 * bar;
    SearchPanel->SetHeight(height);
    SearchPanel->SetVisible(true);
    SearchSplitter->SetVisible(true);
    // The splitter sits right on the panel, at the bottom of the tab area.
    SearchSplitter->SetTop(SearchPanel->GetTop() - SearchSplitter->GetHeight());
  } else {
    results.SetAreaVisible(false);
    SearchPanel->pnToolbars->SetVisible(true);
    if (!SearchPanel->GetVisible()) SearchSplitter->SetVisible(false);
  }
  SearchPanel->Realign();
  Realign();
}

void TMainForm::ClearAndShowSearchResults() {
  TSearchResults& results = SearchResults();
  // A request while a run is going is refused when it starts; its rows stay.
  if (results.IsRunning()) return;
  results.Clear();
  ShowSearchResults(true);
}

void TMainForm::SearchResultGoTo(const TElTreeItemEx& Row) {
  const std::wstring file = Row.FExFile;
  const int line = Row.FExLine, posx = Row.FExPosX, len = Row.FExLen, breakLength = Row.FExBreakLength;
  const int tab = FindDocMemo(file);
  if (tab >= 0) PageControl1->SetActivePageIndex(tab);
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo || memo->GetFilePath() != file) {
    if (!FileExists(file) || !LoadFile(file, 50001)) return;
    memo = DocumentOf(nullptr);
    // The row's file may be open but not shown (a macro recording holds the tab): its place is
    // not to be selected in another document.
    if (!memo || memo->GetFilePath() != file) return;
  }
  FSearch->SetFindNew(false);
  if (Row.FExTag == 3 && memo->GetBinaryMode() && memo->GetLines()) {
    // A hex row names a row and column of a binary document, whose rows join without a line
    // break: the match is selected by its place in the text, so that one running on into the
    // next row is selected whole.
    int64_t at = 0;
    memo->GetLines()->GetCharPosFromXY(posx, line, at, 2);
    memo->ShowFindSelection(at, len);
  } else {
    // A match over a line break counts the break as the searched text held it; a file's text
    // held its own breaks, which its document keeps.
    const TSysTextType type = memo->GetLines()->GetSysTextType();
    const int breaks = breakLength > 0 ? breakLength : type == sttWindows || type == sttMixedWindows ? 2 : 1;
    memo->ShowFindSelection(line, posx, len, breaks);
  }
  if (memo->CanFocus()) memo->SetFocus();
}

void TMainForm::OpenSearchDialog() {
  auto form = std::make_unique<TSearchForm>(this, SearchDialogHost());
  form->FormShow();
  form->ShowModal();
  form->StoreSettings();
}

void TMainForm::OpenFindInFilesDialog() {
  auto form = std::make_unique<TFindInFilesForm>(this, SearchDialogHost());
  form->FormShow();
  form->ShowModal();
}

void TMainForm::ShowReplaceToolWindow() {
  if (!FReplaceToolWindow) {
    FReplaceToolWindow = new TReplaceToolForm(this, SearchDialogHost());
    FReplaceToolWindow->OnGone = [this] { CloseReplaceToolWindow(); };
  }
  FReplaceToolWindow->Show();
}

void TMainForm::CloseReplaceToolWindow() { FReplaceToolWindow = nullptr; }

// The command line of the main window: the program's own arguments and those a second start
// delivers (MainForm.Instance.cpp) gather in FParamStrings, one text per start; the one-shot
// ParamsTimer then hands them to ProcessParams, which opens, closes or hands on the named files.
// The timer is restarted by every delivery, so that files of several starts within its interval
// are handled together; yet each start's switches and line number reach only its own files. The
// program's own files do not wait for the interval: they run as soon as the first showing is done.
// A delivery may come while the window asks something (a message box, a modal form, a file
// dialog), and the timer then fires in that question's message loop: the files wait there for
// the answer (see ParamsTimerTimer).
#include <algorithm>
#include <utility>

#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellUtils.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

// Keeps the tab bar in its update mode for a scope, also when an open throws.
class TTabBarUpdate {
 public:
  explicit TTabBarUpdate(TElPageControl& Tabs) : FTabs(Tabs) { FTabs.BeginUpdate(); }
  ~TTabBarUpdate() { FTabs.EndUpdate(); }
  TTabBarUpdate(const TTabBarUpdate&) = delete;
  TTabBarUpdate& operator=(const TTabBarUpdate&) = delete;

 private:
  TElPageControl& FTabs;
};

// True when Item begins with Switch, letters in any case.
bool StartsWithSwitch(const std::wstring& Item, const wchar_t* Switch) {
  const std::wstring s(Switch);
  return Item.size() >= s.size() && SameText(Item.substr(0, s.size()), s);
}

// The whole number after the first Separator of Item; false when there is none.
bool NumberAfter(const std::wstring& Item, wchar_t Separator, int& Value) {
  const size_t at = Item.find(Separator);
  return at != std::wstring::npos && TryStrToInt(Trim(Item.substr(at + 1)), Value);
}

// Applies one switch to the state. A switch that is not known, or whose number is not a whole
// number, changes nothing: it must never turn into a file name or stop the other files.
void ApplySwitch(const std::wstring& Item, TParamSwitches& Switches, int& Line) {
  int value = 0;
  if (StartsWithSwitch(Item, L"/MULTI")) {
    // Only meaningful as the first item, where it hands the whole text to a new window.
  } else if (StartsWithSwitch(Item, L"/HEX")) {
    Switches.Hex = true;
  } else if (StartsWithSwitch(Item, L"/L")) {
    if (NumberAfter(Item, L':', value)) Line = value;
  } else if (StartsWithSwitch(Item, L"/RL")) {
    Switches.Reload = true;
  } else if (StartsWithSwitch(Item, L"/R")) {
    Switches.ReadOnly = true;
  } else if (StartsWithSwitch(Item, L"/CP")) {
    // "/CP" without "=" is a code page given wrongly, not the close switch: closing the files
    // the user meant to open would be the worse reading.
    if (NumberAfter(Item, L'=', value)) Switches.CodePage = value;
  } else if (StartsWithSwitch(Item, L"/C")) {
    Switches.Close = true;
  } else if (StartsWithSwitch(Item, L"/MONITOR")) {
    Switches.Monitor = true;
  }
}

// The runs of ProcessParams under way on the GUI thread, in any main window. A run may ask
// questions (a save question, the offer of a highlighter, a file that cannot be opened), and a
// question runs a message loop of its own.
int ParamRunsUnderWay = 0;

class TParamRun {
 public:
  TParamRun() { ++ParamRunsUnderWay; }
  ~TParamRun() { --ParamRunsUnderWay; }
  TParamRun(const TParamRun&) = delete;
  TParamRun& operator=(const TParamRun&) = delete;
};

// True while a modal question is open over a main window: a message box disables the window
// it belongs to (or, without one, every window of the thread), a modal form every window of
// the thread, a file dialog the window it is opened for.
bool ModalQuestionOpen() {
  for (TMainForm* window : TMainForm::MainWindows())
    if (window->HandleAllocated() && !IsWindowEnabled(window->GetHandle())) return true;
  return false;
}

// A "*" in the last path component makes a name a pattern of files in its folder.
bool IsFilePattern(const std::wstring& Name) { return ExtractFileName(Name).find(L'*') != std::wstring::npos; }

void SortNames(std::vector<std::wstring>& Names) {
  std::stable_sort(Names.begin(), Names.end(),
                   [](const std::wstring& A, const std::wstring& B) { return AnsiCompareText(A, B) < 0; });
}

}  // namespace

TParamList TMainForm::SplitParamText(const std::wstring& Params) {
  TParamList items;
  size_t start = 0;
  while (start <= Params.size()) {
    const size_t bar = Params.find(L'|', start);
    std::wstring item = Params.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
    if (item.empty()) break;
    start = bar == std::wstring::npos ? Params.size() + 1 : bar + 1;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<TParamStep> TMainForm::PlanParams(const std::wstring& Params, int& Line) {
  return PlanParams(SplitParamText(Params), Line);
}

std::vector<TParamStep> TMainForm::PlanParams(const TParamList& Items, int& Line) {
  std::vector<TParamStep> steps;
  std::vector<std::wstring> names;
  TParamSwitches switches;
  for (const std::wstring& item : Items) {
    if (item.empty()) continue;
    if (item[0] == L'/') {
      ApplySwitch(item, switches, Line);
    } else if (IsFilePattern(item)) {
      std::vector<std::wstring> files;
      GetDirList(ExtractFilePath(item), files, false, true, ExtractFileName(item));
      SortNames(files);
      for (const std::wstring& file : files) steps.push_back({TParamStep::psOpen, file, switches});
    } else if (switches.Close) {
      steps.push_back({TParamStep::psClose, item, switches});
    } else {
      names.push_back(item);
    }
  }
  // Plain names see every switch of the text, also those that follow them.
  SortNames(names);
  for (const std::wstring& name : names) steps.push_back({TParamStep::psOpen, name, switches});
  return steps;
}

void TMainForm::GetDirList(const std::wstring& dir, std::vector<std::wstring>& List, bool, bool bIncludeDir,
                           const std::wstring& sFilter) {
  std::wstring folder = dir;
  if (folder.empty()) {
    wchar_t current[MAX_PATH + 1] = {};
    folder.assign(current, GetCurrentDirectoryW(MAX_PATH + 1, current));
  }
  folder = IncludeTrailingPathDelimiter(folder);
  for (const TSearchRec& f : FindFiles(folder + sFilter, faAnyFile))
    if (!(f.Attr & faDirectory)) List.push_back(bIncludeDir ? folder + f.Name : f.Name);
}

void TMainForm::SetParamStrings(const std::wstring& Value) {
  FParamStrings.clear();
  if (TParamList items = SplitParamText(Value); !items.empty()) FParamStrings.push_back(std::move(items));
}

std::wstring TMainForm::GetParamStrings() const {
  std::wstring all;
  for (const TParamList& line : FParamStrings)
    for (const std::wstring& item : line) all += item + L"|";
  return all;
}

void TMainForm::TakeStartArguments() {
  if (!IsFirstWindow()) {
    FParamStrings.clear();
    return;
  }
  TParamList own = ProgramArguments();
  if (!own.empty()) FOpenInNewWindow = false;
  // A second start may have delivered its files before this window was first shown; they are
  // kept, after this start's own, so that nothing the user asked for is dropped.
  if (!own.empty()) FParamStrings.insert(FParamStrings.begin(), std::move(own));
  if (FParamStrings.empty()) return;
  ParamsTimer->SetEnabled(true);
  // The timer's interval gathers the files of several later starts; the start's own files have
  // nothing to wait for. The message comes once the showing's own messages are served.
  if (HandleAllocated()) PostMessageW(GetHandle(), kRunPendingParams, 0, 0);
}

void TMainForm::ParamsTimerTimer(TObject*) {
  // Crash recovery and the previous session's files come first once the window restores them:
  // here the timer then waits for the one and runs the other before the command line. A restore
  // can come only once this window holds the recovery folder; while another instance that still
  // runs holds it, none comes before that instance ends, which may be never while this window
  // lives (a start that took over from an instance too busy to answer): the files open now.
  if (FCrashOpen) return;
  if (CrashOpenTimer && CrashOpenTimer->GetEnabled() && TakeRecoveryFolder()) return;
  // Fired inside a question's message loop, the timer leaves the files pending and tries again
  // at its next tick. Opened now, they would stack a new question (a new document's highlighter
  // offer) on the open one, take the keyboard focus from the question into a window it keeps
  // disabled, and change the documents under the code that is still waiting for the answer.
  if (ParamRunsUnderWay > 0 || ModalQuestionOpen()) return;
  if (LastOpenTimer && LastOpenTimer->GetEnabled()) {
    LastOpenTimer->SetEnabled(false);
    LoadSession();
  }
  ParamsTimer->SetEnabled(false);
  // The run takes the text it opens; text delivered during it stays for the next run.
  ProcessParams(FOpenInNewWindow);
}

void TMainForm::ProcessParams(bool openInNewWindow) {
  TParamRun run;
  // The pending text is taken whole now: what a second start delivers while this run asks a
  // question stays pending (its delivery has started the timer again), instead of being
  // cleared with this run's text at the end.
  std::vector<TParamList> lines = std::exchange(FParamStrings, std::vector<TParamList>());
  // The files of a start meant for a new main window (Ctrl held at a second start) go there
  // whole; this window's tabs stay as they are.
  if (openInNewWindow) {
    TMainForm* form = CreateExtraWindow({});
    form->FParamStrings = std::move(lines);
    form->ProcessParams(false);
    return;
  }
  // A command line beginning with "/MULTI" goes to a new main window of its own.
  std::vector<TParamList> here;
  for (TParamList& line : lines) {
    if (line.empty() || !StartsWithSwitch(line.front(), L"/MULTI")) {
      here.push_back(std::move(line));
      continue;
    }
    line.erase(line.begin());
    TMainForm* form = CreateExtraWindow({});
    form->FParamStrings.clear();
    if (!line.empty()) form->FParamStrings.push_back(std::move(line));
    form->ProcessParams(false);
  }
  if (here.empty() && !lines.empty()) return;
  MakeReachable();
  // Each command line sends the caret to its own line number, in the document it left current.
  std::vector<std::pair<TQvMemo*, int>> targets;
  {
    // One layout of the tab bar for all the files; the end runs the tab change once.
    TTabBarUpdate update(*PageControl1);
    for (const TParamList& line : here) {
      TQvMemo* target = nullptr;
      int lineNumber = 0;
      ProcessCommandLine(line, target, lineNumber);
      if (target && lineNumber > 0) targets.emplace_back(target, lineNumber);
    }
  }
  TrimWorkingSet();
  for (const auto& [target, lineNumber] : targets) {
    // A later command line may have closed the document.
    bool open = false;
    for (int i = 0; i < PageControl1->GetPageCount() && !open; ++i) open = GetMemoControl(i) == target;
    if (!open) continue;
    target->SetCurX(0);
    target->SetCurY(target->FindRealLine(lineNumber - 1, 0, 0));
  }
  TQvMemo* memo = GetMemoControl(-1);
  if (!memo || !memo->GetVisible()) return;
  try {
    if (memo->CanFocus()) memo->SetFocus();
  } catch (const Exception&) {
    // The focus is a convenience; a window that cannot take it now keeps the documents open.
  }
}

void TMainForm::ProcessCommandLine(const TParamList& Items, TQvMemo*& Target, int& Line) {
  const std::vector<TParamStep> steps = PlanParams(Items, Line);
  bool opened = false;
  for (const TParamStep& step : steps) {
    const TParamSwitches& s = step.Switches;
    if (step.Kind == TParamStep::psClose) {
      CloseParamFile(step.FileName);
    } else {
      // OpenParamFile reports a file that cannot be opened; the others still open.
      OpenParamFile(step.FileName, s.CodePage, s.ReadOnly, s.Reload, s.Hex, s.Monitor);
      opened = true;
    }
  }
  // The document current at the end is the last one opened (or activated).
  Target = opened ? GetMemoControl(-1) : nullptr;
}

void TMainForm::MakeReachable() {
  // A window hidden (not minimised) after its first showing is shown again; a minimised one stays
  // minimised. One never shown stays as it is: showing it would run its first-show steps.
  if (FApplicationStarted && !IsWindowVisible(GetHandle()) && !IsIconic(GetHandle())) ShowWindow(GetHandle(), SW_SHOW);
}

void TMainForm::CloseParamFile(const std::wstring& FileName) {
  const int tab = FindDocMemo(FileName);
  if (tab < 0) return;
  PageControl1->SetActivePageIndex(tab);
  CloseTab(this, PageControl1->GetPage(tab), nullptr);
}

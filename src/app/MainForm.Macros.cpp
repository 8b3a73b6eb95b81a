// The macro commands of the main window: recording the quick macro into the current editor's
// macro store, stopping (the store is saved as the macro's file in "\Data\Macros\" of the
// settings folder), playing a macro into the current editor as one undo step, and playing a
// macro named by a menu entry or bound to a shortcut in "_macrolist.txt".
//
// While a recording runs the documents are held: the tab does not change and New, Open and
// Close do nothing, so every recorded step lands in the one editor that records. A playback
// holds them too, since its find and replace-all steps may serve messages, and a playback never
// starts inside another one or during a recording (it would play into the store it records).
#include <algorithm>

#include "app/Language.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/editor/QvMemoMacroPlayer.h"
#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "search/AdvSearchThread.h"
#include "search/SearchEngine.h"

namespace {

// The parts of a line of the macro list, "name|shortcut"; a shortcut that is no number is 0.
std::wstring ListName(const std::wstring& Line) { return Line.substr(0, Line.find(L'|')); }
int ListShortcut(const std::wstring& Line) {
  const size_t bar = Line.find(L'|');
  return bar == std::wstring::npos ? 0 : StrToIntDef(Line.substr(bar + 1), 0);
}

std::wstring MacroFolder() { return GetSettingsFolder() + L"\\Data\\Macros\\"; }

// Memo, when it is still the editor of one of Form's tabs. Only pointers are compared: an
// editor that left may already be freed.
bool IsDocumentOf(TMainForm& Form, const TQvMemo* Memo) {
  if (!Memo) return false;
  for (int i = 0; i < Form.GetPageCount(); ++i)
    if (Form.GetMemoControl(i) == Memo) return true;
  return false;
}

}  // namespace

// ---- The window's side of a playback -----------------------------------------------------------

class TMainForm::TMacroWindowSteps : public IMacroWindow {
 public:
  explicit TMacroWindowSteps(TMainForm& Form) : F(Form) {}

  int FindStep(bool bUp, TQvFindOptions Options) override {
    TSearchEngine& e = *F.FSearch;
    const TQvFindOptions saved = e.FindOptions();
    e.FindOptions() = Options;
    int result = 0;
    try {
      result = e.FindNextInMemo(bUp, false, false, false);
    } catch (...) {
      e.FindOptions() = saved;
      throw;
    }
    e.FindOptions() = saved;
    return result;
  }

  void SetFindText(const std::wstring& Text) override { F.FSearch->SetFindTextValue(Text); }

  void ReplaceAll(const TMacroReplaceAll& R) override {
    TSearchEngine& e = *F.FSearch;
    TAdvSearchOptions& o = e.AdvSearchOpt();
    o.bReplace = true;
    o.bCurrent = true;
    o.bCase = R.bCase;
    o.bMatchWord = R.bMatchWord;
    o.bRegular = R.bRegular;
    o.bSkipTags = R.bSkipTags;
    o.bFromCursor = R.bFromCursor;
    o.bFromSelection = R.bFromSelection;
    o.bBackup = o.bBackToFile = o.bBackToFolder = o.bAllOpen = o.bFolder = o.bProject = false;
    o.bSubFolders = o.bSilent = o.bCount = o.bExtendedSearch = false;
    TQvMemo* memo = F.DocumentOf(nullptr);
    e.ReplaceAll(R.bFromCursor, R.FindText, R.ReplaceText);
    // The run works on the search worker: its undo step must land inside the playback's group
    // and the next step must see its text, so the step ends only with the run.
    while (memo && IsDocumentOf(F, memo) && F.SearchRunHolds(*memo)) {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }

  void ColorDialog() override { Run(L"OpenColorDlgAction"); }
  void GoToDialog() override { Run(L"GotoAction"); }
  void ColumnFill() override { Run(L"ColumnsInsertAction"); }

  bool MemoAlive(const TQvMemo& Memo) override { return IsDocumentOf(F, &Memo); }

 private:
  // The window's own command of that name, when it has one that can run.
  void Run(const wchar_t* Name) {
    auto* action = dynamic_cast<TAction*>(F.FindComponent(Name));
    if (!action || !action->HasOnExecute()) return;
    action->Update();
    action->Execute();
  }

  TMainForm& F;
};

// ---- The commands ---------------------------------------------------------------------------------

void TMainForm::UpdateMacroActions() {
  for (TAction* action : {MacroQuickRecAction, MacroStopAction, MacroPlayAction})
    if (action) action->Update();
}

bool TMainForm::MacroHoldsDocuments() {
  if (FMacroPlaying) return true;
  if (!FMacroRecording || FStopMacroRecording) return false;
  if (IsDocumentOf(*this, FMacroMemo)) return true;
  // The recording editor left this window (closed some way that does not ask, or moved to
  // another window): the recording is over, or nothing could ever stop it.
  for (TMainForm* form : MainWindows())
    if (form != this && IsDocumentOf(*form, FMacroMemo)) FMacroMemo->SetRecordMacro(false);
  FMacroRecording = false;
  FMacroMemo = nullptr;
  UpdateMacroActions();
  return false;
}

void TMainForm::SetMacroRecording(bool Value) {
  FMacroRecording = Value;
  if (Value) {
    FMacroMemo = DocumentOf(nullptr);
    if (FMacroMemo) {
      FMacroMemo->SetRecordMacro(true);
      if (FMacroMemo->GetMacroHolder()) FMacroMemo->GetMacroHolder()->Clear();
    }
  } else {
    if (IsDocumentOf(*this, FMacroMemo)) FMacroMemo->SetRecordMacro(false);
    FMacroMemo = nullptr;
  }
  UpdateMacroActions();
}

void TMainForm::MacroQuickRecActionExecute(TObject*) {
  if (!DocumentOf(nullptr) || MacroHoldsDocuments()) return;
  std::wstring name;
  ReadWideString(L"Macro", L"010", L"_QuickMacro", name);
  if (name.empty()) name = L"_QuickMacro";
  // The list holder makes the macro folder when it is missing.
  TMacroHolder list(MacroFolder());
  TStringList lines;
  list.GetMacroList(lines);
  int entry = -1;
  for (int i = 0; i < lines.GetCount() && entry < 0; ++i)
    if (AnsiSameText(ListName(lines.Get(i)), name)) entry = i;
  FMacroName = name;
  FMacroShortcut = static_cast<uint16_t>(entry >= 0 ? ListShortcut(lines.Get(entry)) : 0);
  SetMacroRecording(true);
  if (entry < 0)
    lines.Add(name + L"|0");
  else
    lines.Put(entry, name + L"|" + std::to_wstring(FMacroShortcut));
  list.SetMacroList(lines);
}

void TMainForm::MacroStopActionExecute(TObject*) {
  if (!FMacroRecording) return;
  TQvMemo* memo = IsDocumentOf(*this, FMacroMemo) ? FMacroMemo : nullptr;
  try {
    if (memo && memo->GetMacroHolder()) memo->GetMacroHolder()->SaveMacro(FMacroName);
  } catch (...) {
    // A macro file that cannot be written must not keep the documents held for ever.
    SetMacroRecording(false);
    throw;
  }
  SetMacroRecording(false);
}

void TMainForm::SetStopMacroRecording(bool) {
  if (!FMacroRecording) return;
  std::wstring caption, text;
  ReadWideString(L"Messages", L"070", L"Macro recording alert!", caption);
  ReadWideString(L"Messages", L"071",
                 L"This action will stop the macro recording! Do you wish to continue and stop the recording?", text);
  if (Prompt(caption, text, mbYesNo, TMsgDlgType::mtConfirmation) != mrYes) return;
  MacroStopActionExecute(this);
}

bool TMainForm::MacroPlayer(TObject*) {
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo || !memo->GetMacroHolder()) return true;
  // Never inside another playback, never into a recording: a macro must not play itself.
  if (MacroHoldsDocuments()) return true;
  TMacroHolder& holder = *memo->GetMacroHolder();
  if (!holder.GetLoaded()) holder.LoadMacro(FMacroName);
  FMacroPlaying = true;
  struct TPlaying {
    TMainForm& Form;
    ~TPlaying() {
      Form.FMacroPlaying = false;
      Form.UpdateMacroActions();
    }
  } playing{*this};
  UpdateMacroActions();
  TMacroWindowSteps window(*this);
  return TMacroPlayer(*memo, &window).Play(holder);
}

void TMainForm::MacroPlay(TObject* Sender) {
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo || !memo->GetMacroHolder() || MacroHoldsDocuments()) return;
  std::wstring name;
  uint16_t shortcut = 0;
  if (auto* item = dynamic_cast<TMenuItem*>(Sender)) {
    name = WithoutAccelerators(item->GetCaption());
    shortcut = TextToShortCut(item->GetShortCutText());
  } else if (auto* action = dynamic_cast<TAction*>(Sender)) {
    // An action carries no caption of its own here: only its shortcut is known.
    shortcut = action->GetShortCut();
  }
  memo->GetMacroHolder()->LoadMacro(name);
  FMacroName = name;
  FMacroShortcut = shortcut;
  MacroPlayer(Sender);
}

bool TMainForm::MacroPlayFromShortcut(uint16_t sh) {
  if (sh == 0) return false;
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo || !memo->GetMacroHolder() || MacroHoldsDocuments()) return false;
  TStringList list;
  memo->GetMacroHolder()->GetMacroList(list);
  for (int i = 0; i < list.GetCount(); ++i) {
    if (static_cast<uint16_t>(ListShortcut(list.Get(i))) != sh) continue;
    const std::wstring name = ListName(list.Get(i));
    memo->GetMacroHolder()->LoadMacro(name);
    FMacroName = name;
    FMacroShortcut = sh;
    MacroPlayer(nullptr);
    return true;
  }
  return false;
}

void TMainForm::MacroReload() {
  TQvMemo* memo = DocumentOf(nullptr);
  // A recording's steps are not thrown away by a reload.
  if (!memo || !memo->GetMacroHolder() || MacroHoldsDocuments()) return;
  memo->GetMacroHolder()->LoadMacro(FMacroName);
}

bool TMainForm::SearchRunHolds(TQvMemo& Memo) {
  // Replace all runs on the search worker once the window gave the engine its targets; until
  // then it runs at once on this thread and nothing holds the document afterwards.
  const TAdvSearchRunner* runner = FSearch ? FSearch->GetAdvSearchRunner() : nullptr;
  return Memo.GetReplaceAllRunning() || (runner && runner->Running());
}

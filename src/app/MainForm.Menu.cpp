// The main menu and the actions behind it: File (Save, Save as, Save all, Close, Close all,
// Exit) and Edit (Read only). Each action's update handler decides whether it can run now;
// menus show that state when they open and a shortcut runs an action only when it may. Entry
// captions are read from the language file each time a menu opens, so a new language shows at
// once.
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/FoldingActions.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "memo/QvMemo.h"
#include "platform/Application.h"
#include "platform/ComCtrls.h"
#include "platform/Input.h"
#include "platform/Menus.h"

namespace {

struct TMenuEntry {
  const wchar_t* Action;  // the action the entry runs; nullptr for a separator
  const wchar_t* Section;
  const wchar_t* Key;
  const wchar_t* Default;  // the caption when both language files lack the key
};

// An entry with a key but no action is a submenu filled by its own handler.
constexpr TMenuEntry kFileMenu[] = {
    {L"NewAction", L"Menu", L"0000", L"&New"},   {nullptr, L"Misc", L"529", L"New file type"},
    {nullptr, nullptr, nullptr, nullptr},        {L"OpenAction", L"Menu", L"0001", L"&Open..."},
    {nullptr, L"Menu", L"0002", L"Recent files"},
    {L"SaveAction", L"Menu", L"0004", L""},      {L"SaveAsAction", L"Menu", L"0005", L""},
    {L"SaveAllAction", L"Menu", L"0018", L""},   {nullptr, nullptr, nullptr, nullptr},
    {L"CloseAction", L"Menu", L"0015", L""},     {L"CloseAllAction", L"Menu", L"0016", L""},
    {nullptr, nullptr, nullptr, nullptr},        {L"ExitAction", L"Menu", L"0011", L""},
};
constexpr TMenuEntry kEditMenu[] = {
    {L"ReadOnlyAction", L"Messages", L"016", L"Read only"},
};

// Captions, shortcut texts and states of a menu's entries, from the language and the actions.
template <size_t N>
void UpdateMenu(TMainForm& Form, TMenuItem& Menu, const TMenuEntry (&Entries)[N]) {
  for (size_t i = 0; i < N && static_cast<int>(i) < Menu.GetCount(); ++i) {
    if (!Entries[i].Key) continue;
    TMenuItem* item = Menu.GetItem(static_cast<int>(i));
    std::wstring caption;
    Form.ReadWideString(Entries[i].Section, Entries[i].Key, Entries[i].Default, caption);
    auto* action = Entries[i].Action ? dynamic_cast<TAction*>(Form.FindComponent(Entries[i].Action)) : nullptr;
    if (!action) {
      item->SetCaption(caption);
      continue;
    }
    action->Update();
    item->SetCaption(caption);
    item->SetShortCutText(ShortCutToText(action->GetShortCut()));
    item->SetEnabled(action->GetEnabled());
    item->SetChecked(action->GetChecked());
  }
}

}  // namespace

// =================================================================================================
// Actions

TAction* TMainForm::NewAction(const std::wstring& Name, TShortCut Key, TNotifyEvent OnExecute, TNotifyEvent OnUpdate) {
  auto* action = new TAction(this);
  action->SetName(Name);
  action->SetShortCut(Key);
  action->SetOnExecute(std::move(OnExecute));
  action->SetOnUpdate(std::move(OnUpdate));
  ActionList1->AddAction(action);
  return action;
}

void TMainForm::CreateFileActions() {
  NewDocAction = NewAction(
      L"NewAction", ShortCut('N', scCtrl), [this](TObject* Sender) { emfNewClick(Sender); },
      [this](TObject*) { NewDocAction->SetEnabled(true); });
  OpenAction = NewAction(
      L"OpenAction", ShortCut('O', scCtrl), [this](TObject* Sender) { emfOpenClick(Sender); },
      [this](TObject*) { OpenAction->SetEnabled(true); });
  SaveAction = NewAction(
      L"SaveAction", ShortCut('S', scCtrl), [this](TObject*) { FileSave(nullptr); },
      [this](TObject* Sender) { SaveActionUpdate(Sender); });
  SaveAsAction = NewAction(
      L"SaveAsAction", 0, [this](TObject*) { SaveFileAs(std::wstring(), nullptr); },
      [this](TObject*) { SaveAsAction->SetEnabled(PageControl1->GetPageCount() > 0); });
  SaveAllAction = NewAction(
      L"SaveAllAction", 0, [this](TObject*) { SaveAll(); }, [this](TObject* Sender) { SaveAllActionUpdate(Sender); });
  CloseAction = NewAction(
      L"CloseAction", ShortCut(VK_F4, scCtrl), [this](TObject* Sender) { CloseActionExecute(Sender); },
      [this](TObject*) { CloseAction->SetEnabled(PageControl1->GetPageCount() > 0); });
  CloseAction->SecondaryShortCuts().push_back({L"Ctrl+W", ShortCut('W', scCtrl)});
  CloseAllAction = NewAction(
      L"CloseAllAction", 0, [this](TObject* Sender) { CloseAllActionExecute(Sender); },
      [this](TObject*) { CloseAllAction->SetEnabled(PageControl1->GetPageCount() > 0); });
  ExitAction = NewAction(
      L"ExitAction", 0, [this](TObject* Sender) { ExitActionExecute(Sender); },
      [this](TObject*) { ExitAction->SetEnabled(true); });
  ReadOnlyAction = NewAction(
      L"ReadOnlyAction", 0,
      [this](TObject*) {
        if (TQvMemo* memo = DocumentOf(nullptr)) SetReadOnlyState(!memo->GetReadOnly(), memo);
      },
      [this](TObject*) {
        TQvMemo* memo = DocumentOf(nullptr);
        ReadOnlyAction->SetEnabled(memo != nullptr);
        ReadOnlyAction->SetChecked(memo && memo->GetReadOnly());
      });
}

namespace {

// The main windows that take part in the application's idle cycle. The application has one idle
// handler; it serves every open main window.
std::vector<TMainForm*>& IdleForms() {
  static std::vector<TMainForm*> forms;
  return forms;
}

}  // namespace

void TMainForm::HookApplicationIdle() {
  std::vector<TMainForm*>& forms = IdleForms();
  if (std::find(forms.begin(), forms.end(), this) != forms.end()) return;
  if (forms.empty() && Application)
    Application->SetOnIdle([](TObject* Sender, bool& Done) {
      // A copy: a handler may close a window, which leaves the list.
      const std::vector<TMainForm*> now = IdleForms();
      for (TMainForm* form : now)
        if (std::find(IdleForms().begin(), IdleForms().end(), form) != IdleForms().end())
          form->ApplicationEvents1Idle(Sender, Done);
    });
  forms.push_back(this);
}

void TMainForm::UnhookApplicationIdle() {
  std::vector<TMainForm*>& forms = IdleForms();
  const auto it = std::find(forms.begin(), forms.end(), this);
  if (it == forms.end()) return;
  forms.erase(it);
  if (forms.empty() && Application) Application->SetOnIdle(nullptr);
}

void TMainForm::ApplicationEvents1Idle(TObject*, bool&) {
  if (SaveAction) SaveAction->Update();
  // An edit can change the character under the caret without moving the caret and without any
  // event of the editor (Delete inside a row, Backspace, which steps left before it deletes):
  // the position panel is brought in line here, as the state panel is.
  RefreshStatusPosition();
}

void TMainForm::SaveActionUpdate(TObject*) {
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo) {
    SaveAction->SetEnabled(false);
    return;
  }
  // The state panel follows the document, also when it changed without an event.
  std::wstring state;
  if (memo->GetReadOnly())
    ReadWideString(L"Messages", L"016", L"Read only", state);
  else if (memo->GetModified())
    ReadWideString(L"Messages", L"015", L"Modified", state);
  if (PanelText(2) != state) {
    SetPanelText(2, state);
    PageControl1->Invalidate();
  }
  SaveAction->SetEnabled(memo->GetModified());
}

void TMainForm::SaveAllActionUpdate(TObject*) {
  if (FClosingApplication) return;
  bool any = false;
  try {
    for (int i = 0; i < PageControl1->GetPageCount() && !any; ++i)
      if (TQvMemo* memo = dynamic_cast<TQvMemo*>(GetMemoControl(i))) any = memo->GetModified();
  } catch (const std::exception&) {
    // The state is only a display: an editor in the middle of closing counts as unmodified.
  }
  SaveAllAction->SetEnabled(any);
}

bool TMainForm::IsShortCut(WPARAM Key, LPARAM KeyData) {
  TShiftState shift = KeyDataToShiftState(KeyData);
  TShortCut modifiers = 0;
  if (shift & ssShift) modifiers |= scShift;
  if (shift & ssCtrl) modifiers |= scCtrl;
  if (shift & ssAlt) modifiers |= scAlt;
  const TShortCut pressed = ShortCut(static_cast<uint8_t>(Key), modifiers);
  for (int i = 0; i < ActionList1->GetActionCount(); ++i) {
    TAction* action = ActionList1->GetAction(i);
    if (!action->HasShortCut(pressed)) continue;
    action->Update();
    // A disabled action leaves the key to the control it is for.
    return action->Execute();
  }
  return false;
}

// =================================================================================================
// Menus

void TMainForm::CreateMainMenu() {
  CreateFileActions();
  CreateTextToolActions(this, *ActionList1, [this] { return DocumentOf(nullptr); });
  CreateFoldingActions(this, *ActionList1, [this] { return DocumentOf(nullptr); });
  MainMenu = new TMainMenu(this);
  auto fill = [this](TMenuItem* Menu, const TMenuEntry* Entries, size_t Count) {
    for (size_t i = 0; i < Count; ++i) {
      auto* item = new TMenuItem(this);
      if (!Entries[i].Action && !Entries[i].Key) {
        item->SetCaption(L"-");
      } else if (auto* action = Entries[i].Action ? dynamic_cast<TAction*>(FindComponent(Entries[i].Action)) : nullptr) {
        item->SetOnClick([action](TObject*) {
          action->Update();
          action->Execute();
        });
      }
      Menu->Add(item);
    }
  };
  emFile = new TMenuItem(this);
  emFile->SetOnClick([this](TObject* Sender) { emFileClick(Sender); });
  fill(emFile, kFileMenu, std::size(kFileMenu));
  emfNewFileType = emFile->GetItem(1);
  mruReopen = emFile->GetItem(4);
  mruReopen->SetOnClick([this](TObject* Sender) { mruReopenClick(Sender); });
  emEdit = new TMenuItem(this);
  emEdit->SetOnClick([this](TObject* Sender) { emEditClick(Sender); });
  fill(emEdit, kEditMenu, std::size(kEditMenu));
  MainMenu->GetItems()->Add(emFile);
  MainMenu->GetItems()->Add(emEdit);
  CreateFormatMenu();
  MainMenu->GetItems()->Add(emFormat);
  LanguagesMenu = new TMenuItem(this);
  LanguagesMenu->SetOnClick([this](TObject* Sender) { LanguagesMenuSubMenuPopup(Sender); });
}

void TMainForm::SetMenuBarCaptions() {
  std::wstring text;
  ReadWideString(L"Menu", L"m00", L"&File", text);
  emFile->SetCaption(text);
  ReadWideString(L"Menu", L"m01", L"&Edit", text);
  emEdit->SetCaption(text);
  ReadWideString(L"Menu", L"m04", L"F&ormat", text);
  emFormat->SetCaption(text);
}

void TMainForm::emFileClick(TObject*) {
  UpdateMenu(*this, *emFile, kFileMenu);
  // The New file-type menu is built once, the first time it can be seen.
  if (emfNewFileType->GetCount() == 0) {
    const struct {
      const wchar_t* Ext;
      intptr_t Tag;
    } types[] = {{L".txt", 0}, {L".nfo", 0}, {L".diz", 0}, {L".bin", 100}};
    for (const auto& t : types) {
      auto* item = new TMenuItem(this);
      item->SetCaption(t.Ext);
      item->SetTag(t.Tag);
      item->SetOnClick([this](TObject* Sender) { NewMenuEntryClick(Sender); });
      emfNewFileType->Add(item);
    }
  }
  // The recent files are listed as they are now.
  mruReopenClick(mruReopen);
}

// =================================================================================================
// The Format menu: encoding, line breaks, the abbreviation trigger keys

namespace {

struct TFormatEntry {
  const wchar_t* Section;
  const wchar_t* Key;
  const wchar_t* Default;
};

constexpr TFormatEntry kEncodingEntries[] = {
    {L"Menu", L"4039", L"ANSI"},           {L"Menu", L"4040", L"UTF-8"},
    {L"Menu", L"4041", L"UTF-8 without BOM"}, {L"Menu", L"4042", L"UTF-16 LE"},
    {L"Menu", L"4043", L"UTF-16 LE without BOM"}, {L"Menu", L"4044", L"UTF-16 BE"},
    {L"Menu", L"4045", L"UTF-16 BE without BOM"},
};
constexpr TFormatEntry kNewlineEntries[] = {
    {L"Options EditMisc", L"089", L"Windows (CR LF)"},
    {L"Options EditMisc", L"090", L"Unix (LF)"},
    {L"Options EditMisc", L"091", L"Macintosh (CR)"},
    {nullptr, nullptr, L"*Mixed"},
};

}  // namespace

void TMainForm::CreateFormatMenu() {
  emFormat = new TMenuItem(this);
  emFormat->SetOnClick([this](TObject* Sender) { emFormatClick(Sender); });
  auto sub = [this](TMenuItem* Parent) {
    auto* item = new TMenuItem(this);
    Parent->Add(item);
    return item;
  };
  emfEncoding = sub(emFormat);
  const TNotifyEvent encodingHandlers[] = {
      [this](TObject* S) { emfAnsiClick(S); },    [this](TObject* S) { emfUTF8Click(S); },
      [this](TObject* S) { emfUTF8woClick(S); },  [this](TObject* S) { emfUTF16Click(S); },
      [this](TObject* S) { emfUTF16woClick(S); }, [this](TObject* S) { emfUTF16BEClick(S); },
      [this](TObject* S) { emfUTF16BEwoClick(S); },
  };
  for (int i = 0; i < 7; ++i) {
    TMenuItem* item = sub(emfEncoding);
    // One radio group: checking one entry unchecks the others.
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
    item->SetOnClick(encodingHandlers[i]);
    emfEncodingItems[i] = item;
  }
  emfNewlineFormat = sub(emFormat);
  const TNotifyEvent newlineHandlers[] = {
      [this](TObject* S) { emfCRLFClick(S); }, [this](TObject* S) { emfLFClick(S); },
      [this](TObject* S) { emfCRClick(S); }, nullptr};
  for (int i = 0; i < 4; ++i) {
    TMenuItem* item = sub(emfNewlineFormat);
    item->SetRadioItem(true);
    item->SetGroupIndex(2);
    if (newlineHandlers[i]) item->SetOnClick(newlineHandlers[i]);
    emfNewlineItems[i] = item;
  }
  emfNewlineItems[3]->SetEnabled(false);
  sub(emFormat)->SetCaption(L"-");
  emfAbbreviations = sub(emFormat);
  TMenuItem* triggers = sub(emfAbbreviations);
  emfSpaceTrigger = sub(triggers);
  emfSpaceTrigger->SetOnClick([this](TObject* S) { emfSpaceTriggerClick(S); });
  emfTabTrigger = sub(triggers);
  emfTabTrigger->SetOnClick([this](TObject* S) { emfTabTriggerClick(S); });
}

void TMainForm::emFormatClick(TObject*) {
  auto caption = [this](TMenuItem* Item, const TFormatEntry& E) {
    std::wstring text = E.Default;
    if (E.Key) ReadWideString(E.Section, E.Key, E.Default, text);
    Item->SetCaption(text);
  };
  caption(emfEncoding, {L"Convert", L"008", L"Encoding"});
  for (int i = 0; i < 7; ++i) caption(emfEncodingItems[i], kEncodingEntries[i]);
  caption(emfNewlineFormat, {L"Menu", L"4035", L"Line breaks"});
  for (int i = 0; i < 4; ++i) caption(emfNewlineItems[i], kNewlineEntries[i]);
  caption(emfAbbreviations, {L"Menu", L"4027", L"Abbreviations"});
  caption(emfAbbreviations->GetItem(0), {L"Menu", L"4053", L"Trigger keys"});
  caption(emfSpaceTrigger, {L"Menu", L"4052", L"Space"});
  caption(emfTabTrigger, {L"Menu", L"4029", L"Tab"});
  emfSpaceTrigger->SetChecked(SettingsIni->ReadBool(L"EditorMisc", L"ExpandAbbreviationWithSpace", false));
  emfTabTrigger->SetChecked(SettingsIni->ReadBool(L"EditorMisc", L"ExpandAbbreviationWithTab", true));
  // The checks show the current document's encoding and line breaks.
  TQvMemo* memo = DocumentOf(nullptr);
  const bool enabled = memo != nullptr;
  emfEncoding->SetEnabled(enabled);
  emfNewlineFormat->SetEnabled(enabled);
  if (!memo) return;
  SetEncodingStatus(0);
  CheckNewlineItem(memo->GetLines()->GetSysTextType());
}

void TMainForm::emEditClick(TObject*) { UpdateMenu(*this, *emEdit, kEditMenu); }

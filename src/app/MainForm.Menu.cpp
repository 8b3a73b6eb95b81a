// The main menu and the actions behind it: File (Save, Save as, Save all, Close, Close all,
// Exit) and Edit (Read only). Each action's update handler decides whether it can run now;
// menus show that state when they open and a shortcut runs an action only when it may. Entry
// captions are read from the language file each time a menu opens, so a new language shows at
// once.
#include <algorithm>
#include <iterator>
#include <vector>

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

constexpr TMenuEntry kFileMenu[] = {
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
    auto* action = Entries[i].Action ? dynamic_cast<TAction*>(Form.FindComponent(Entries[i].Action)) : nullptr;
    if (!action) continue;
    TMenuItem* item = Menu.GetItem(static_cast<int>(i));
    std::wstring caption;
    Form.ReadWideString(Entries[i].Section, Entries[i].Key, Entries[i].Default, caption);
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
  MainMenu = new TMainMenu(this);
  auto fill = [this](TMenuItem* Menu, const TMenuEntry* Entries, size_t Count) {
    for (size_t i = 0; i < Count; ++i) {
      auto* item = new TMenuItem(this);
      if (!Entries[i].Action) {
        item->SetCaption(L"-");
      } else if (auto* action = dynamic_cast<TAction*>(FindComponent(Entries[i].Action))) {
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
  emEdit = new TMenuItem(this);
  emEdit->SetOnClick([this](TObject* Sender) { emEditClick(Sender); });
  fill(emEdit, kEditMenu, std::size(kEditMenu));
  MainMenu->GetItems()->Add(emFile);
  MainMenu->GetItems()->Add(emEdit);
  LanguagesMenu = new TMenuItem(this);
  LanguagesMenu->SetOnClick([this](TObject* Sender) { LanguagesMenuSubMenuPopup(Sender); });
}

void TMainForm::SetMenuBarCaptions() {
  std::wstring text;
  ReadWideString(L"Menu", L"m00", L"&File", text);
  emFile->SetCaption(text);
  ReadWideString(L"Menu", L"m01", L"&Edit", text);
  emEdit->SetCaption(text);
}

void TMainForm::emFileClick(TObject*) { UpdateMenu(*this, *emFile, kFileMenu); }

void TMainForm::emEditClick(TObject*) { UpdateMenu(*this, *emEdit, kEditMenu); }

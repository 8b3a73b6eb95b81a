// The one place where a document's editor is wired to the main window (its events) and filled
// from the settings file (its options), the EditorConfig charset and the read-only switch.
#include <algorithm>
#include <string_view>

#include "app/EditorHints.h"
#include "app/Language.h"
#include "app/Document.h"
#include "app/MainForm.h"
#include "app/MemoSettingsFile.h"
#include "app/ShellGlobals.h"
#include "app/ShellUtils.h"
#include "common/CharsetMap.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Input.h"
#include "platform/OleDropTarget.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"
#include "search/MemoRegExHooks.h"
#include "search/SearchEngine.h"

#include <shellapi.h>

namespace {

constexpr wchar_t kEditorMisc[] = L"EditorMisc";

}  // namespace

TQvMemo* TMainForm::ResolveMemo(TQvMemo* Memo) { return Memo ? Memo : CurrentMemo(); }

void TMainForm::SetMemoEvents(TQvMemo* Memo) {
  Memo = ResolveMemo(Memo);
  if (!Memo) return;
  Memo->SetOnSelectionChange(
      [this](TObject* Sender, bool bMulti) { MemoSelectionChange(Sender, bMulti); });
  Memo->SetOnCursorChange([this](TObject* Sender) { MemoCursorChange(Sender); });
  // An edit may move the caret before it changes the text (Backspace steps left, then deletes)
  // or change the text without moving it (Delete): the position panel follows the text too.
  Memo->SetOnChange([this](TObject* Sender) { MemoChange(Sender); });
  Memo->SetOnOverwriteToggle([this](TObject* Sender, bool& Allow) { MemoOverwriteToggle(Sender, Allow); });
  Memo->SetOnColumnModeChange([this](TObject* Sender, bool) { MemoColumnModeChange(Sender); });
  Memo->SetOnDebugWrite(
      [this](TObject* Sender, const std::wstring& Text, bool bHeading) { MemoDebugWrite(Sender, Text, bHeading); });
  Memo->SetOnFocused([this](TObject* Sender, TWinControl* Control, std::wstring& sSpellLanguage) {
    MemoFocused(Sender, Control, sSpellLanguage);
  });
  Memo->SetOnSpellCheck([this](TObject* Sender, const std::wstring& Word, TStringList* List, bool& MisSpelled) {
    OnMemoSpellCheck(Sender, Word, List, MisSpelled);
  });
  Memo->SetOnAllowSpellCheck([this](TObject* Sender, bool& Allow) { OnMemoAllowSpellCheck(Sender, Allow); });
  Memo->SetOnGetHTMLColor(
      [this](TObject* Sender, const std::wstring& Name, std::wstring& Value) { MemoGetHTMLColor(Sender, Name, Value); });
  Memo->SetOnURLClick([this](TObject* Sender, const std::wstring& URL) { MemoURLClick(Sender, URL); });
  Memo->SetOnMemoReadLanguageValue(
      [this](TObject* Sender, const std::wstring& Section, const std::wstring& Key, std::wstring& Value) {
        MemoReadLanguageValue(Sender, Section, Key, Value);
      });
  Memo->SetOnStartDrag(
      [this](TObject* Sender, std::unique_ptr<TDragObject>& DragObject) { MemoStartDrag(Sender, DragObject); });
  Memo->SetOnDragOver([this](TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    MemoDragOver(Sender, Source, X, Y, State, Accept);
  });
  Memo->SetOnDragDrop([this](TObject* Sender, TObject* Source, int X, int Y) { MemoDragDrop(Sender, Source, X, Y); });
  Memo->SetOnEndDrag([this](TObject* Sender, TObject* Target, int X, int Y) { MemoEndDrag(Sender, Target, X, Y); });
  // The window answers the patterns the editor matches on either of its threads, and shows the
  // text of its incremental search in the status bar.
  if (FSearch) ConnectMemoRegExHooks(*Memo, FSearch->SharedMemoRegExHooks());
  // The editor leaves Ctrl+wheel over its text to the window, which zooms every editor a step
  // as View > Zoom does.
  Memo->SetOnMouseWheelUp([this](TObject*, TShiftState Shift, int) { MemoMouseWheel(Shift, L"ZoomInAction"); });
  Memo->SetOnMouseWheelDown([this](TObject*, TShiftState Shift, int) { MemoMouseWheel(Shift, L"ZoomOutAction"); });
  // Completion asks the window for entries and their order, the list's height and its icons.
  Memo->SetOnGetAutoCompletionList(
      [this](TObject* Sender, const std::wstring& AToken, TStringList& AList, bool bUserMenu) {
        MemoGetAutoCompletionList(Sender, AToken, AList, bUserMenu);
      });
  Memo->SetOnGetAutoCompletionHeight(
      [this](TObject* Sender, int& Height) { MemoGetAutoCompletionHeight(Sender, Height); });
  Memo->SetOnSaveAutoCompletionHeight(
      [this](TObject* Sender, int& Height) { MemoSaveAutoCompletionHeight(Sender, Height); });
  Memo->SetOnGetAutoCompleteImages(
      [this](TObject* Sender, TImageList*& Images) { MemoGetAutoCompleteImages(Sender, Images); });
  // The mini tool bar's buttons run the window's commands on the current editor.
  Memo->SetMiniToolbarCommands(MiniToolbarHost());
  Memo->SetOnIncrementalChange([this](TObject*, const std::wstring& SearchString, bool Active) {
    if (StatusBar)
      ShowIncrementalSearchStatus(*StatusBar, LanguageText(L"FindReplace", L"052", L"Incremental search:"),
                                  SearchString, Active);
  });
}

void TMainForm::MemoMouseWheel(TShiftState Shift, const wchar_t* ZoomAction) {
  if (!(Shift & ssCtrl) || !SettingsIni || !SettingsIni->ReadBool(kEditorMisc, L"AllowWheelZoom", true)) return;
  auto* action = dynamic_cast<TAction*>(FindComponent(ZoomAction));
  if (!action || !action->HasOnExecute()) return;
  action->Update();
  if (action->GetEnabled()) action->Execute();
}

void TMainForm::SetMemoOptions(TQvMemo* Memo) {
  if (!Memo || !SettingsIni) return;
  // The editor takes the options that differ from what it holds; the fonts, tabs and
  // colour values follow the document's kind, which may have changed with its name.
  ApplyMemoSettings(*Memo, ReadMemoSettings(*SettingsIni, MonitorPPI()));
  Memo->SetAutoCompleteIncludeEmmet(SettingsIni->ReadBool(kEditorMisc, L"AutoCompleteListIncludeEmmet", true));
  ApplyHintSettings(*Memo, *SettingsIni);
  SetFontAndTabs(Memo, Memo->GetUseAltFont());
  ApplyColorValueHighlight(*Memo);
}

void TMainForm::ApplyEditorConfigCharset(TQvMemo* Memo) {
  if (!Memo) return;
  uint32_t codePage = 0;
  bool bom = false;
  if (!EditorConfigCharsetCodePage(Memo->GetEdCfg_Charset(), codePage, bom)) return;
  Memo->SetUseBOM(bom);
  Memo->GetLines()->SetCodePage(codePage);
}

void TMainForm::SetReadOnlyState(bool Value, TQvMemo* Memo) {
  Memo = ResolveMemo(Memo);
  if (!Memo) return;
  Memo->SetReadOnly(Value);
  if (Memo == CurrentMemo()) {
    // The state and mode panels describe the document as it now is.
    SetModifiedStatus(Memo->GetModified(), Value);
    SetModeStatus();
  }
  if (Value) return;
  // The tab shows the document's state.
  if (PageControl1) PageControl1->Invalidate();
}

// ---- Handlers ----------------------------------------------------------------------------------

void TMainForm::MemoSelectionChange(TObject*, bool bMultiSelectionChange) {
  SetStatusPosition();
  if (bMultiSelectionChange) SetModeStatus();
}

void TMainForm::MemoCursorChange(TObject*) { SetStatusPosition(); }

void TMainForm::MemoChange(TObject* Sender) {
  // Another tab's editor (a replace in all documents) says nothing about the active one.
  if (Sender && Sender == CurrentMemo()) SetStatusPosition();
}

void TMainForm::MemoColumnModeChange(TObject*) { SetModeStatus(); }

void TMainForm::MemoOverwriteToggle(TObject*, bool&) { SetModeStatus(); }

void TMainForm::MemoDebugWrite(TObject*, const std::wstring&, bool) {}

void TMainForm::MemoFocused(TObject*, TWinControl* Control, std::wstring& sSpellLanguage) {
  // The editor takes the window's chosen dictionary as its spell language.
  sSpellLanguage = FSpellLanguage;
  TQvMemo* memo = TDocument::EditorOf(Control);
  if (memo && memo->GetClosing()) memo = nullptr;
  if (memo == FActiveMemo) return;
  if (FActiveMemo) FActiveMemo->RemoveFreeNotification(this);
  FActiveMemo = memo;
  if (FActiveMemo) FActiveMemo->FreeNotification(this);
}

void TMainForm::MemoURLClick(TObject*, const std::wstring& URL) {
  if (URL.empty()) return;
  ShellExecuteW(HandleAllocated() ? GetHandle() : nullptr, L"open", URL.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TMainForm::MemoReadLanguageValue(TObject*, const std::wstring& Section, const std::wstring& Key,
                                      std::wstring& Value) {
  ReadWideString(Section, Key, std::wstring(), Value);
}

// ---- Dragging an editor's selection -------------------------------------------------------------

void TMainForm::CaretToPoint(TQvMemo* Memo, int X, int Y, bool ClearSelection) {
  const TFullPos p = Memo->CharXYFromXY(X, Y);
  Memo->SetTextCursor(std::max(p.x, 0), std::max(p.Y, 0), ClearSelection);
}

void TMainForm::MemoStartDrag(TObject* Sender, std::unique_ptr<TDragObject>&) {
  TQvMemo* memo = TDocument::EditorOf(Sender);
  if (!memo || !memo->HandleAllocated()) return;
  // The platform reports the start only once the pointer has left the drag distance with the
  // button held: that is the drag detection. Nothing selected leaves nothing to drag.
  const std::wstring text = memo->GetSelText();
  if (text.empty()) {
    const POINT p = memo->ScreenToClient(Input().GetCursorPos());
    CaretToPoint(memo, p.x, p.y, true);
    return;
  }
  TOleTextSource source;
  source.Tag = memo->GetHandle();
  source.Text = text;
  bool started = false;
  // The system's loop takes the mouse: the in-process drag it replaces ends quietly (its end
  // event would clear the selection the drop still needs).
  FTextDragSource = memo;
  try {
    source.Execute(DROPEFFECT_COPY | DROPEFFECT_MOVE, &started);
  } catch (...) {
    FTextDragSource = nullptr;
    throw;
  }
  if (!started) {
    // No system drag: the in-process one carries the text between this window's editors.
    FTextDragSource = nullptr;
    return;
  }
  memo->EndDrag(false);
  FTextDragSource = nullptr;
  // The drag is over wherever it ended: the editor is no longer pressed or dragging.
  memo->SetSelectionDrag(false);
  memo->SetLeftButtonDown(false);
  if (IsValidMemo(memo)) EndSelectionDrag(memo);
}

void TMainForm::EndSelectionDrag(TQvMemo* Memo) {
  if (!Memo->CanCopy()) return;
  // What is still selected was not moved away: the caret goes to the point where the button
  // went up, as after a click, when that is over the editor.
  const POINT p = Memo->ScreenToClient(Input().GetCursorPos());
  RECT client{};
  ::GetClientRect(Memo->GetHandle(), &client);
  if (PtInRect(&client, p)) {
    CaretToPoint(Memo, p.x, p.y, true);
    Memo->KeepCaretColumn();
  } else
    Memo->ClearSelection(true);
}

void TMainForm::MemoDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TQvMemo* target = TDocument::EditorOf(Sender);
  TQvMemo* source = TDocument::EditorOf(Source);
  Accept = target && source;
  if (!Accept || State == TDragState::dsDragLeave) return;
  source->SetSelectionDrag(true);
  if (target->CanFocus() && !target->Focused()) target->SetFocus();
  // The caret shows where the text would go; the selection stays.
  CaretToPoint(target, X, Y, false);
}

void TMainForm::MemoDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
  TQvMemo* target = TDocument::EditorOf(Sender);
  TQvMemo* source = TDocument::EditorOf(Source);
  if (!target || !source) return;
  CaretToPoint(target, X, Y, false);
  if (target->CanFocus() && !target->Focused()) target->SetFocus();
  const bool copy = Input().GetKeyState(VK_CONTROL) < 0;
  target->DropText(X, Y, !copy, source == target ? nullptr : source, std::wstring());
  source->SetLeftButtonDown(false);
  source->SetSelectionDrag(false);
  target->SetSelectionDrag(false);
}

void TMainForm::MemoEndDrag(TObject* Sender, TObject* Target, int, int) {
  TQvMemo* memo = TDocument::EditorOf(Sender);
  // A system drag of this editor's text reports its own end.
  if (!memo || memo == FTextDragSource) return;
  memo->SetSelectionDrag(false);
  // The drag took the button's release: the editor would otherwise go on selecting as the
  // pointer moves, and its next press would start another drag.
  memo->SetLeftButtonDown(false);
  // Released on no editor, or a click in the selection that never became a drag.
  if (!Target) EndSelectionDrag(memo);
}

void TMainForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FActiveMemo) FActiveMemo = nullptr;
}

// ---- The editors' popups -------------------------------------------------------------------------

IMiniToolbarCommands* TMainForm::MiniToolbarHost() {
  if (!FMiniToolbarHost)
    FMiniToolbarHost = std::make_shared<TMiniToolbarHost>([this] { return CurrentMemo(); }, &TMainForm::RunEditorCommand);
  return FMiniToolbarHost.get();
}

bool TMainForm::RunEditorCommand(const wchar_t* Name, TQvMemo& Memo) {
  for (const TCommandRow& row : CommandRows()) {
    if (std::wstring_view(row.Name) != Name) continue;
    if (!row.Run.Editor) return false;
    row.Run.Editor(Memo);
    return true;
  }
  return false;
}

void TMainForm::HideEditorPopups() {
  if (TQvMemo* memo = CurrentMemo()) memo->HideHintPopups();
}

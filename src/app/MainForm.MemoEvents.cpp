// The one place where a document's editor is wired to the main window (its events) and filled
// from the settings file (its options), the EditorConfig charset and the read-only switch.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/Language.h"
#include "app/MainForm.h"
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
constexpr wchar_t kCustomize[] = L"Customize";
constexpr wchar_t kSave[] = L"Save";
constexpr wchar_t kHexGeneral[] = L"Hex General";

// The characters that end a word besides the built-in ones, unless the user chose others.
constexpr wchar_t kDefaultEditDelimiters[] =
    L"~\u2013\u2014\u2022\u203C\u2026\u2018\u2019\u201C\u201D\u201B\u201F\u00BF\u201A\u201E\u2032\u2033"
    L"\u2034\u00AB\u00BB\u2039\u203A\u00A1";

bool Flag(const wchar_t* Section, const wchar_t* Key, bool Default) {
  return SettingsIni->ReadBool(Section, Key, Default);
}
int Number(const wchar_t* Section, const wchar_t* Key, int Default) {
  return SettingsIni->ReadInteger(Section, Key, Default);
}
// Keys the settings dialog stores as text: a text that is no whole number gives the default.
int NumberText(const wchar_t* Section, const wchar_t* Key, int Default) {
  return StrToIntDefault(SettingsIni->ReadString(Section, Key, std::to_wstring(Default)), Default);
}

TColor Colour(const wchar_t* Section, const wchar_t* Key, int Default) {
  return static_cast<TColor>(Number(Section, Key, Default));
}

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
  Memo->SetOnIncrementalChange([this](TObject*, const std::wstring& SearchString, bool Active) {
    if (StatusBar)
      ShowIncrementalSearchStatus(*StatusBar, LanguageText(L"FindReplace", L"052", L"Incremental search:"),
                                  SearchString, Active);
  });
}

void TMainForm::MemoMouseWheel(TShiftState Shift, const wchar_t* ZoomAction) {
  if (!(Shift & ssCtrl) || !SettingsIni || !Flag(kEditorMisc, L"AllowWheelZoom", true)) return;
  auto* action = dynamic_cast<TAction*>(FindComponent(ZoomAction));
  if (!action || !action->HasOnExecute()) return;
  action->Update();
  if (action->GetEnabled()) action->Execute();
}

void TMainForm::SetMemoOptions(TQvMemo* Memo) {
  if (!Memo || !SettingsIni) return;
  TQvMemo& m = *Memo;

  if (m.GetBinaryMode()) {
    m.SetHexBytesPerRow(Number(kHexGeneral, L"BinaryBytesPerRow", 16));
    m.SetHexBytesPerColumn(Number(kHexGeneral, L"BinaryBytesPerColumn", 1));
    m.SetHexTextAsAscii(Flag(kHexGeneral, L"BinaryAscii", false));
  } else {
    m.SetHexBytesPerRow(Number(kHexGeneral, L"TextBytesPerRow", 16));
    m.SetHexBytesPerColumn(Number(kHexGeneral, L"TextBytesPerColumn", 1));
    m.SetHexTextAsAscii(Flag(kHexGeneral, L"TextAscii", false));
  }

  const double scale = MonitorPPI() / 96.0;
  m.SetHighlightCurrentNode(Flag(kEditorMisc, L"HighlightStructure", true));
  m.SetHighlightCurrentNodeAll(Flag(kEditorMisc, L"HighlightStructVertHorz", true));
  m.SetHighlightCurrentNodeMin(Number(kEditorMisc, L"HighlightMinNumLines", 3));
  m.SetIndentGuideWidth(static_cast<int>(std::nearbyint(Number(kEditorMisc, L"IndentGuideWidth", 2) * scale)));
  m.SetTripleClickToSelectLine(Flag(kEditorMisc, L"TripleClickSelectLine", true));
  m.SetUserDelimiters(SettingsIni->ReadString(kEditorMisc, L"EditDelimiters", kDefaultEditDelimiters));
  m.SetOverwritePasteMode(Flag(kEditorMisc, L"OverwritePasteMode", false));
  m.SetDocumentmapHideScrollbar(Flag(kEditorMisc, L"DocumentMapHideScrollbar", false));
  m.SetDocumentMapWidth(static_cast<int>(std::floor(SettingsIni->ReadFloat(L"Options EditMisc", L"DocumentmapWidth", 180.0))));
  m.SetMapHintCtrl(Flag(kEditorMisc, L"DocumentMapHintWithCtrl", false));
  m.SetAllowURLClick(Flag(kEditorMisc, L"URLAware", false));
  m.SetEncloseSelectionWithParenthesis(Flag(kEditorMisc, L"EncloseSelectionWithBraces", true));
  m.SetEncloseSelectionWithQuotes(Flag(kEditorMisc, L"EncloseSelectionWithQuotes", false));
  m.SetNavigationHistoryOffset(NumberText(kEditorMisc, L"NavigationHistoryOffset", 0));
  const int quality = Number(kCustomize, L"MemoFontQuality", 0);
  m.SetFontQuality(quality >= 0 && quality <= static_cast<int>(TFontQuality::fqClearTypeNatural)
                       ? static_cast<TFontQuality>(quality)
                       : TFontQuality::fqDefault);
  m.SetSpellLineColor(static_cast<TColor>(Number(kEditorMisc, L"SpellLineColor", 0x0000FF)));
  m.SetSpellLineWidth(Number(kEditorMisc, L"SpellLineWidth", 1));
  m.SetIndentLineWidth(static_cast<int>(std::floor(Number(kEditorMisc, L"IndentLineWidth", 1) * scale)));
  m.SetHandleCSV(Flag(kEditorMisc, L"HandleCSV", true));
  m.SetGreedyVerticalScroll(Flag(kEditorMisc, L"GreedyVerticalScroll", true));
  m.SetHomeEndKeysIgnoreSoftBreaks(Flag(kEditorMisc, L"HomeEndKeysIgnoreSoftBreaks", false));
  m.SetHomeKeyToLineStart(Flag(kEditorMisc, L"HomeKeyToLineStart", false));
  m.SetWordCompleteActive(Flag(kEditorMisc, L"WordCompletion", false));
  m.SetEndTagsAtCompletion(Flag(kEditorMisc, L"EndTagsAtCompletion", false));
  m.SetSystemSelectionColors(Flag(kEditorMisc, L"Syscolors", false));
  m.SetAllowDragText(!Flag(kEditorMisc, L"Disdrag", false));
  m.SetAllowMultiEditMode(Flag(kEditorMisc, L"AllowMultipleEditing", true));
  m.SetCopyLineToClipboard(Flag(kEditorMisc, L"CopyLineToClipboard", false));
  m.SetCaretScrollDistance(Number(kEditorMisc, L"Distance", 10));
  m.SetCaretScrollVDistance(Number(kEditorMisc, L"VDistance", 1));
  m.SetCaretWidth(Number(kEditorMisc, L"CaretWidth", 1));
  m.SetAllowNodes(Flag(kEditorMisc, L"AllowFolding", true));
  m.SetAlwaysShowFoldNodes(Flag(kEditorMisc, L"AlwaysShowFoldIcons", false));
  m.SetFoldComments(Flag(kEditorMisc, L"FoldComments", false));
  m.SetAllowFoldHint(Flag(kEditorMisc, L"DisplayFoldHint", true));
  m.SetOnlyDisplayNamedFolds(Flag(kEditorMisc, L"OnlyDisplayNamedFolds", false));
  m.SetIgnoreSmallFolds(Flag(kEditorMisc, L"IgnoreFolds", false));
  m.SetIgnoreSmallFoldsNr(Number(kEditorMisc, L"IgnoreFoldsNr", 5));
  m.SetNodeColor(static_cast<TColor>(Number(kCustomize, L"FoldBorderColor", 0x808080)));
  m.SetPasteDoNotMoveCursor(Flag(kEditorMisc, L"PasteNotMoveCursor", false));
  m.SetAutoIndent(Flag(kEditorMisc, L"Indent", true));
  m.SetShowCursorLine(Flag(kEditorMisc, L"ShowCursorLine", false));
  const bool indentLines = Flag(kEditorMisc, L"IndentLines", false);
  m.SetShowIndentLines(indentLines);
  m.SetShowIndentLineOnActiveNode(indentLines && Flag(kEditorMisc, L"ShowIndentLineOnActiveNode", false));
  m.SetShowIndentLinesDotted(Flag(kEditorMisc, L"IndentLinesDotted", true));
  m.SetShowIndentLinesDashed(Flag(kEditorMisc, L"IndentLinesDashed", false));
  m.SetAutoCloseBraces(Flag(kEditorMisc, L"AutoCloseBraces", true));
  m.SetAutoCloseBracesText(Flag(kEditorMisc, L"AutoCloseBracesText", false));
  m.SetAutoCloseBlocks(Flag(kEditorMisc, L"AutoCloseBlock", true));
  m.SetIndentLineColor1(Colour(kCustomize, L"IndentColor1", 0x30DA30));
  m.SetIndentLineColor2(Colour(kCustomize, L"IndentColor2", 0xFF99CC));
  m.SetIndentLineColor3(Colour(kCustomize, L"IndentColor3", 0xFFAA7F));
  TSmartHighlightOptions smart;
  smart.Enabled = Flag(kEditorMisc, L"SmartHighlightEnable", true);
  smart.CaseSensitive = Flag(kEditorMisc, L"SmartHighlightCase", false);
  smart.OnlyWholeWords = Flag(kEditorMisc, L"SmartHighlightWholeWords", true);
  m.SetSmartHighlightOptions(smart);
  m.SetHighlightWordsColor(Colour(kEditorMisc, L"HighlightColorWords", 0x0000FF));
  m.SetHighlightWordsColorText(Colour(kEditorMisc, L"HighlightColorWordsText", 0x00FFFF));
  m.SetAutoHighlightWordsColor(Colour(kEditorMisc, L"AutoHighlightColorWords", 0xFFCC00));
  m.SetAutoHighlightWordsColorText(Colour(kEditorMisc, L"AutoHighlightColorWordsText", 0xFFFFFF));
  m.SetHighlightSelectionColor(Colour(kEditorMisc, L"HighlightColorSelection", 0x50B450));
  m.SetHighlightFindColor(Colour(kEditorMisc, L"HighlightColorFind", 0x0078FF));
  m.SetHighlightSelectionColorText(Colour(kEditorMisc, L"HighlightColorSelectionText", 0xFFFFFF));
  m.SetHighlightFindColorText(Colour(kEditorMisc, L"HighlightColorFindText", 0xFFFFFF));
  m.SetSmartBackspace(Flag(kEditorMisc, L"SmartBackspace", false));
  m.SetSmartPaste(Flag(kEditorMisc, L"SmartPaste", false));
  m.SetShowRuler(Flag(kEditorMisc, L"ShowRuler", false));
  m.SetLineNumbers(Flag(kEditorMisc, L"ShowLineNumbers", true));
  m.SetShowDocumentMap(Flag(kEditorMisc, L"ShowDocumentMap", false));
  m.SetWrapAtRightMargin(Flag(kEditorMisc, L"WrapAtRightMargin", false));
  m.SetWrapAtColumn(Flag(kEditorMisc, L"WrapAtColumn", false));
  m.SetWrapAtColumnValue(Number(kEditorMisc, L"WrapAtColumnValue", 80));
  m.SetWrapAtAbsoluteMargin(Flag(kEditorMisc, L"WrapAtAbsoluteMargin", false));
  m.SetHardWrapAtRightMargin(Flag(kEditorMisc, L"HardWrapAtRightMargin", false));
  m.SetNotepadCursor(Flag(kEditorMisc, L"NotepadCursor", true));
  m.SetResetUndoBuffer(Flag(kEditorMisc, L"ResetUndo", false));
  m.SetKeepTrailing(Flag(kEditorMisc, L"KeepTrailing", false));
  m.SetSelectionMoveCaret(Flag(kEditorMisc, L"SelectionMoveCaret", false));
  m.SetIndentWrappedLines(Flag(kEditorMisc, L"IndentWrappedLines", true));
  m.SetForcewrapLength(std::max(Number(kEditorMisc, L"MaxColumnWidth", 8192), 512));
  m.SetAutoHideVertScrollBar(Flag(kEditorMisc, L"AutoHideVertScrollbar", false));
  m.SetAutoHideHorzScrollBar(Flag(kEditorMisc, L"AutoHideHorzScrollbar", false));

  SetFontAndTabs(Memo, m.GetUseAltFont());

  const bool spaces = Flag(kEditorMisc, L"ShowWhiteSpaces", false);
  m.SetShowSpaces(spaces);
  m.SetShowTabs(spaces);
  m.SetCtrlColorFollowSyntax(Flag(kEditorMisc, L"CtrlFollowSyntax", false));
  m.SetShowCRLF(Flag(kEditorMisc, L"ShowLineBreaks", false));
  ApplyColorValueHighlight(m);
  m.SetHtmlMultiSyntax(Flag(kEditorMisc, L"HtmlMultiSyntax", true));
  m.SetAllowSyntaxInStrings(Flag(kEditorMisc, L"AllowSyntaxInStrings", false));
  m.SetDetectUTF8(Flag(kEditorMisc, L"DetectUTF8", true));
  m.SetDetectAll(Flag(kEditorMisc, L"DetectAll", false));
  // 0 and 50001 (detect) both mean the system ANSI code page for new text.
  const int encoding = Number(kEditorMisc, L"DefaultOpenEncoding", 0);
  m.SetDefaultEncoding(encoding == 0 || encoding == 50001 ? static_cast<int>(GetACP()) : encoding);
  TAutoCompletion& completion = m.GetAutoCompletion();
  completion.Active = true;
  completion.Delay = NumberText(kEditorMisc, L"AutoCompleteDelayValue", 500);
  m.SetSaveWithoutTrailingSpaces(Flag(kSave, L"RemoveTrailing", false));
  m.SetAllowTrailingBlankLineAtSave(Flag(kSave, L"SaveWithOneTrailingBlankLine", false));
  m.SetSaveTabsAsSpaces(Flag(kSave, L"TabsToSpaces", false));
  m.SetSaveWithoutTrailingBlankLines(Flag(kSave, L"RemoveTrailingBlankLines", false));
  m.SetSaveAndRemoveCharacters(Flag(kSave, L"RemoveCharacters", false));
  m.SetRemoveCharsString(SettingsIni->ReadString(kSave, L"RemoveCharactersString", L""));
  m.SetMaxBackupFiles(NumberText(kSave, L"BackupMax", 3));
  m.SetWrapAtComplexBreakpoints(Flag(kEditorMisc, L"WrapAtComplexBreakpoints", false));
  // "∞" (and anything after it) means no limit; an empty text keeps the editor's size.
  const std::wstring undo = SettingsIni->ValueExists(kEditorMisc, L"UndoRedoSize")
                                ? SettingsIni->ReadString(kEditorMisc, L"UndoRedoSize", L"")
                                : std::wstring(L"100");
  if (!undo.empty()) m.SetUndoSize(undo[0] == L'\u221E' ? INT_MAX : StrToIntDefault(undo, 100));
  m.SetListFontSize(Number(kCustomize, L"GUIFontSize", 8));
  m.SetListFontName(L"Tahoma");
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
  auto* memo = dynamic_cast<TQvMemo*>(Control);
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
  auto* memo = dynamic_cast<TQvMemo*>(Sender);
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
  auto* target = dynamic_cast<TQvMemo*>(Sender);
  auto* source = dynamic_cast<TQvMemo*>(Source);
  Accept = target && source;
  if (!Accept || State == TDragState::dsDragLeave) return;
  source->SetSelectionDrag(true);
  if (target->CanFocus() && !target->Focused()) target->SetFocus();
  // The caret shows where the text would go; the selection stays.
  CaretToPoint(target, X, Y, false);
}

void TMainForm::MemoDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
  auto* target = dynamic_cast<TQvMemo*>(Sender);
  auto* source = dynamic_cast<TQvMemo*>(Source);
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
  auto* memo = dynamic_cast<TQvMemo*>(Sender);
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

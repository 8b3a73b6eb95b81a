// The documents of the window: a tab sheet on the tab bar with one editor filling it. Building
// a document's tab and editor, the empty new document, and the lookups by which the rest of the
// shell finds the editor of a tab and the tab of a path; the current document's encoding.
#include <memory>
#include <utility>

#include "app/Document.h"
#include "app/EditorActions.h"
#include "app/Language.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/StatusPanelTexts.h"
#include "app/ShellGlobals.h"
#include "common/CharsetMap.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndo.h"
#include "memo/undo/QvMemoUndoGroups.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/FileUtils.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// A caption shows "&" as itself only when doubled.
std::wstring TabCaption(const std::wstring& Path) {
  std::wstring out;
  for (wchar_t c : ExtractFileName(Path)) {
    out += c;
    if (c == L'&') out += L'&';
  }
  return out;
}

// Two paths name the same document when the user's locale compares them equal ignoring case.
bool SamePath(const std::wstring& A, const std::wstring& B) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.c_str(), static_cast<int>(A.size()), B.c_str(),
                        static_cast<int>(B.size())) == CSTR_EQUAL;
}

}  // namespace

TMainForm::TOpenScope::TOpenScope(TMainForm& Form)
    : FForm(Form), FWasCreating(Form.FIsCreatingNewDocument), FCursor(Screen->GetCursor()) {
  FForm.FIsCreatingNewDocument = true;
  Screen->SetCursor(crHourGlass);
  // Activating the new page must not run the change handler: the callers run it once.
  FChange = FForm.PageControl1->GetOnChange();
  FForm.PageControl1->SetOnChange(nullptr);
}

TMainForm::TOpenScope::~TOpenScope() {
  FForm.PageControl1->SetOnChange(FChange);
  Screen->SetCursor(FCursor);
  FForm.FIsCreatingNewDocument = FWasCreating;
}

TElTabSheet* TMainForm::NewDocumentTab(const std::wstring& Path, TColor Color) {
  auto* sheet = new TElTabSheet(this);
  sheet->SetTabVisible(false);  // hidden while it is built
  sheet->SetPageControl(PageControl1);
  sheet->SetCaption(TabCaption(Path));
  sheet->SetCloseButtonEnabled(true);
  sheet->SetOnShowHint([this](TObject* Sender, std::wstring& HintText) { TabShowHint(Sender, HintText); });
  sheet->SetColor(Color);
  // The tab change handler is not asked while a tab is built, so the tab left is left here.
  LeaveActiveEditor();
  PageControl1->SetActivePage(sheet);
  return sheet;
}

TQvMemo* TMainForm::NewDocumentEditor(TElTabSheet* Sheet) {
  // The editor's macro folder and data files are under the settings folder.
  SetDataFolder(GetSettingsFolder());
  TQvMemo* memo = TQvMemo::Create(Sheet);
  memo->SetLetRefresh(false);
  memo->SetParent(Sheet);
  memo->SetAlign(TAlign::alClient);
  memo->GetHandle();
  // Its fonts are made for the screen's DPI; the window's monitor may have another.
  memo->UpdateDPI(GetCurrentPPI(), ScreenPixelsPerInch());
  memo->SetReadOnly(false);
  memo->SetHasLoaded(false);
  memo->SetThemeLight(static_cast<TColor>(0xFFFFFF));
  memo->SetThemeDark(clBtnShadow);
  memo->SetThemeFace(clBtnFace);
  // The tab's document: owned by the sheet, it goes wherever the tab goes.
  new TDocument(*Sheet, *memo);
  return memo;
}

void TMainForm::ShowDocument(TElTabSheet* Sheet, TQvMemo* Memo) {
  Sheet->SetTabVisible(true);
  ApplyAnnotationBar(*Memo, GetCurrentPPI());
  // Files and text may be dropped on the document.
  RegisterDropTargets(Memo);
  PageControl1->SetActivePage(Sheet);
  Memo->SetMemoActive(true);
  // The new document is the current one, as when its editor takes the focus.
  std::wstring spellLanguage;
  MemoFocused(Memo, Memo, spellLanguage);
}

void TMainForm::ConnectDocument(TQvMemo* Memo) {
  SetMemoEvents(Memo);
  // The code-page question belongs to opening; it is wired with the document.
  Memo->GetLines()->SetOnDetectCP([this](TObject* Sender, uint32_t& cp, TStrings& ls, const std::wstring& Name) {
    MemoDetectCP(Sender, cp, ls, Name);
  });
}

TQvMemo* TMainForm::NewDocument(const std::wstring& Name, int CodePage, TQvMemo* SourceEditor, bool Clone,
                                bool Binary, bool UseBOM) {
  TOpenScope scope(*this);
  TQvMemo* memo = nullptr;
  TElTabSheet* sheet = nullptr;
  try {
    if (CodePage <= 8) CodePage = static_cast<int>(GetACP());
    sheet = NewDocumentTab(Name, static_cast<TColor>(0xECECEC));
    memo = NewDocumentEditor(sheet);
    memo->SetFilePath(Name);
    // The name's extension chooses the highlighter, as an opened file's does; it also names the
    // document's type in the status bar.
    std::wstring typeText;
    SetSyntaxForFile(LowerCase(ExtractFileExt(Name)), *memo, true, typeText);
    SetMemoOptions(memo);
    ConnectDocument(memo);
    memo->SetProcessShortcuts(true);
    TQvMemoStrings* lines = memo->GetLines();
    if (Clone && SourceEditor) {
      memo->CloneFromMemo(*SourceEditor);
    } else {
      if (Binary) {
        lines->SetCodePage(GetACP());
        memo->SetBinaryMode(true);
      } else {
        lines->SetCodePage(static_cast<uint32_t>(CodePage));
      }
      memo->SetUseBOM(UseBOM);
    }
    if (IsDosTextExtension(ExtractFileExt(Name))) {
      memo->SetIsASCII(true);
      lines->SetCodePage(437);
    }
    // A clone is a copy of its source, line breaks included.
    const TSysTextType breaks =
        Clone && SourceEditor ? SourceEditor->GetLines()->GetSysTextType() : NewDocumentLineBreaks();
    lines->SetSysTextType(breaks);
    if (!Clone && SettingsIni->ReadBool(L"EditorMisc", L"Wordwrap", false)) memo->SetWordWrap(true);
    SetPanelText(1, typeText + L" " + LanguageText(L"Messages", LineBreakTextKey(breaks), LineBreakTextDefault(breaks)));
    SetCaption(L"Fenwix - " + Name);
  } catch (...) {
    // A document that could not be built leaves no tab behind.
    delete sheet;
    throw;
  }
  ShowDocument(sheet, memo);
  ShowDocumentStatus();
  memo->SetNewDocument(true);
  memo->SetLetRefresh(true);
  memo->LinesChanged(true, true, true);
  memo->SetHasLoaded(true);
  if (memo->CanFocus()) memo->SetFocus();
  memo->SuspendThread(false);
  return memo;
}

TSysTextType TMainForm::NewDocumentLineBreaks() const {
  if (SettingsIni->ReadBool(L"EditorMisc", L"TypeUnix", false)) return sttUnix;
  if (SettingsIni->ReadBool(L"EditorMisc", L"TypeMac", false)) return sttMac;
  return sttWindows;
}

bool TMainForm::IsValidMemo(TWinControl* Control) {
  try {
    TQvMemo* memo = TDocument::EditorOf(Control);
    return memo && memo->IsValid();
  } catch (...) {
    return false;
  }
}

int TMainForm::GetPageCount() const { return PageControl1 ? PageControl1->GetPageCount() : 0; }

TQvMemo* TMainForm::GetMemoControl(int tabIndex) {
  if (!PageControl1 || PageControl1->GetPageCount() == 0) return nullptr;
  TElTabSheet* sheet = tabIndex < 0 ? PageControl1->GetActivePage() : PageControl1->GetPage(tabIndex);
  if (!sheet || sheet->IsDestroying()) return nullptr;
  TQvMemo* memo = TDocument::EditorOfTab(sheet);
  return IsValidMemo(memo) ? memo : nullptr;
}

int TMainForm::FindDocMemo(const std::wstring& s) {
  for (int page = 0; page < GetPageCount(); ++page) {
    if (TDocument* document = TDocument::OfTab(PageControl1->GetPage(page)); document && SamePath(document->GetPath(), s))
      return page;
  }
  return -1;
}

bool TMainForm::IsFileOpen(const std::wstring& FileName, int& nPage) {
  nPage = FindDocMemo(FileName);
  return nPage >= 0;
}

// ---- The current document's encoding -------------------------------------------------------------

void TMainForm::ChangeEncoding(uint32_t codePage, bool withBOM) {
  TQvMemo* memo = CurrentMemo();
  if (!memo) return;
  TQvMemoStrings* lines = memo->GetLines();
  if (memo->GetIsASCII()) {
    // DOS characters are held raw; the document leaves that mode as ordinary text.
    memo->ConvertAsciiLinesToString();
    memo->SetIsASCII(false);
  } else if (TQvUndoList* undo = memo->GetUndoList()) {
    // The rows stay as they are: undo only gives back the code page and the mark.
    auto op = std::make_unique<TConvertCodepageUndo>();
    op->SetUndoData(memo, memo->GetCurX(), memo->GetCurY(), memo->GetCurX(), memo->GetCurY(), std::wstring(), false);
    op->cpFrom = static_cast<int>(lines->GetCodePage());
    op->cpTo = static_cast<int>(codePage);
    op->bomFrom = memo->GetUseBOM();
    op->bomTo = withBOM;
    undo->Add(std::move(op));
  }
  lines->SetCodePage(codePage);
  memo->SetUseBOM(withBOM);
  memo->SetModified(true);
  memo->ClearAndSetModified(false, false);
}

bool TMainForm::IsBinaryOrHexView(bool orHexView) {
  TQvMemo* memo = CurrentMemo();
  if (!memo) return false;
  return memo->GetBinaryMode() || (orHexView && memo->GetHexView());
}

// ---- New documents -------------------------------------------------------------------------------

void TMainForm::NewNamedDocument(const std::wstring& Extension, bool Binary) {
  const int codePage = SettingsIni->ReadInteger(L"EditorMisc", L"DefaultEncoding", static_cast<int>(GetACP()));
  const bool bom = SettingsIni->ReadBool(L"EditorMisc", L"DefaultEncodingBOM", true);
  const std::wstring name = LanguageText(L"Misc", L"248", L"New") + std::to_wstring(++FNewCount) + Extension;
  NewDocument(name, codePage, nullptr, false, Binary, bom);
}

void TMainForm::emfNewClick(TObject*) {
  if (MacroHoldsDocuments()) return;
  NewNamedDocument(FDefaultTextExtension, false);
}

void TMainForm::NewMenuEntryClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  // The caption is the extension; a menu caption may carry an accelerator "&".
  std::wstring ext;
  for (wchar_t c : item->GetCaption())
    if (c != L'&') ext += c;
  if (ext.empty() || ext[0] != L'.') ext = L"." + ext;
  NewNamedDocument(ext, item->GetTag() == 100);
}

// ---- The Format menu: encoding ---------------------------------------------------------------------

void TMainForm::CheckEncodingItem(uint32_t CodePage, bool WithBOM) {
  TEncodingEntry entry = TEncodingEntry::emfAnsi;
  EncodingStatusText(static_cast<int>(CodePage), WithBOM, std::wstring(), entry);
  if (TMenuItem* item = emfEncodingItems[static_cast<int>(entry)]) item->SetChecked(true);
}

TMenuItem* TMainForm::GetEncodingMenuItem(uint32_t CodePage, bool WithBOM) const {
  TEncodingEntry entry = TEncodingEntry::emfAnsi;
  EncodingStatusText(static_cast<int>(CodePage), WithBOM, std::wstring(), entry);
  return emfEncodingItems[static_cast<int>(entry)];
}

void TMainForm::EncodingCommand(uint32_t CodePage, bool WithBOM, bool IsAnsiItem) {
  TQvMemo* memo = CurrentMemo();
  if (!memo) return;
  if (!IsAnsiItem && IsBinaryOrHexView(false)) {
    // A binary document has no encoding to choose: its bytes are its characters.
    if (emfEncodingItems[0]) emfEncodingItems[0]->SetChecked(true);
    return;
  }
  // The checked entry is the document's encoding already.
  TEncodingEntry now = TEncodingEntry::emfAnsi, wanted = TEncodingEntry::emfAnsi;
  EncodingStatusText(static_cast<int>(memo->GetLines()->GetCodePage()), memo->GetUseBOM(), std::wstring(), now);
  EncodingStatusText(static_cast<int>(CodePage), WithBOM, std::wstring(), wanted);
  if (now == wanted) return;
  ChangeEncoding(CodePage, WithBOM);
  SetEncodingStatus(0);
}

void TMainForm::emfAnsiClick(TObject*) { EncodingCommand(GetACP(), false, true); }
void TMainForm::emfUTF8Click(TObject*) { EncodingCommand(65001, true, false); }
void TMainForm::emfUTF8woClick(TObject*) { EncodingCommand(65001, false, false); }
void TMainForm::emfUTF16Click(TObject*) { EncodingCommand(1200, true, false); }
void TMainForm::emfUTF16woClick(TObject*) { EncodingCommand(1200, false, false); }
void TMainForm::emfUTF16BEClick(TObject*) { EncodingCommand(1201, true, false); }
void TMainForm::emfUTF16BEwoClick(TObject*) { EncodingCommand(1201, false, false); }

// ---- The Format menu: reading the document again in another code page ------------------------------

namespace {

// A document that can be read again from its own file: not binary, its file on disk.
bool CanReloadFromFile(TQvMemo* Memo) {
  return Memo && !Memo->GetBinaryMode() && !Memo->GetHexView() && !Memo->GetFilePath().empty() &&
         FileExists(Memo->GetFilePath());
}

}  // namespace

bool TMainForm::ReloadDocumentAs(uint32_t CodePage) {
  TQvMemo* memo = CurrentMemo();
  if (!CanReloadFromFile(memo) || CodePage == 0) return false;
  return ReloadCurrentDocument(CodePage);
}

void TMainForm::FillReloadEncodingMenu() {
  if (!emfReloadEncoding) return;
  emfReloadEncoding->Clear();
  TQvMemo* memo = CurrentMemo();
  const bool possible = CanReloadFromFile(memo);
  emfReloadEncoding->SetEnabled(possible);
  if (!possible) return;
  const uint32_t current = memo->GetLines()->GetCodePage();
  TStringList names;
  CharsetMap::FillEncodingList(names, false);
  for (int i = 0; i < names.GetCount(); ++i) {
    const int cp = CharsetMap::CharsetNameToCodePage(names.Get(i), -1);
    // Detection is not a code page to read in.
    if (cp <= 0 || cp == 50001) continue;
    auto* item = new TMenuItem(this);
    // A "&" in a name is no access key.
    std::wstring caption;
    for (wchar_t c : names.Get(i)) {
      caption += c;
      if (c == L'&') caption += L'&';
    }
    item->SetCaption(caption);
    item->SetTag(cp);
    item->SetRadioItem(true);
    item->SetGroupIndex(3);
    item->SetOnClick([this](TObject* Sender) {
      if (auto* entry = dynamic_cast<TMenuItem*>(Sender)) ReloadDocumentAs(static_cast<uint32_t>(entry->GetTag()));
    });
    emfReloadEncoding->Add(item);
    if (static_cast<uint32_t>(cp) == current) item->SetChecked(true);
  }
}

// ---- The Format menu: line breaks -------------------------------------------------------------------

TMenuItem* TMainForm::GetNewlineMenuItem(TSysTextType Type) const {
  switch (Type) {
    case sttWindows: return emfNewlineItems[0];
    case sttUnix: return emfNewlineItems[1];
    case sttMac: return emfNewlineItems[2];
    default: return emfNewlineItems[3];
  }
}

void TMainForm::CheckNewlineItem(TSysTextType Type) {
  const bool mixed = Type != sttWindows && Type != sttUnix && Type != sttMac;
  if (emfNewlineItems[3]) emfNewlineItems[3]->SetEnabled(mixed);
  if (TMenuItem* item = GetNewlineMenuItem(Type)) item->SetChecked(true);
}

void TMainForm::LineBreakCommand(TSysTextType Type, TQvMemo* Memo) {
  TQvMemo* memo = Memo ? Memo : CurrentMemo();
  if (memo && memo->GetLines()->GetSysTextType() == Type) return;
  if (StatusBar) {
    StatusBar->SetSimplePanel(false);
    StatusBar->SetSimpleText(std::wstring());
  }
  if (!memo) return;
  TQvMemoStrings* lines = memo->GetLines();
  const TSysTextType before = lines->GetSysTextType();
  // Every line takes the new break, not only the document: the caret's panel and the shown
  // breaks read each line's own, which would go on naming the breaks the file had.
  lines->SetNewlineType(Type);
  memo->Invalidate();
  const TSysTextType now = lines->GetSysTextType();
  if (memo == CurrentMemo()) {
    CheckNewlineItem(now);
    // The panel is the document's type and the old breaks' text; the type may hold blanks
    // itself ("Text file"), so the old breaks' text is what goes. A panel that does not end with
    // it keeps its first word.
    std::wstring panel = PanelText(1);
    const std::wstring old =
        L" " + LanguageText(L"Messages", LineBreakTextKey(before), LineBreakTextDefault(before));
    if (panel.size() >= old.size() && panel.compare(panel.size() - old.size(), old.size(), old) == 0)
      panel.erase(panel.size() - old.size());
    else if (const size_t blank = panel.find(L' '); blank != std::wstring::npos)
      panel.erase(blank);
    SetPanelText(1, panel + L" " + LanguageText(L"Messages", LineBreakTextKey(now), LineBreakTextDefault(now)));
  }
  // Another break in a one-line document writes the same bytes: nothing to save.
  if (lines->GetCount() > 1) {
    memo->SetModified(true);
    memo->ClearAndSetModified(false, false);
  }
}

void TMainForm::emfCRLFClick(TObject*) { LineBreakCommand(sttWindows, nullptr); }
void TMainForm::emfLFClick(TObject*) { LineBreakCommand(sttUnix, nullptr); }
void TMainForm::emfCRClick(TObject*) { LineBreakCommand(sttMac, nullptr); }

// ---- The Format menu: abbreviation triggers -----------------------------------------------------------

void TMainForm::emfSpaceTriggerClick(TObject*) {
  if (!emfSpaceTrigger) return;
  emfSpaceTrigger->SetChecked(!emfSpaceTrigger->GetChecked());
  SettingsIni->WriteBool(L"EditorMisc", L"ExpandAbbreviationWithSpace", emfSpaceTrigger->GetChecked());
}

void TMainForm::emfTabTriggerClick(TObject*) {
  if (!emfTabTrigger) return;
  emfTabTrigger->SetChecked(!emfTabTrigger->GetChecked());
  SettingsIni->WriteBool(L"EditorMisc", L"ExpandAbbreviationWithTab", emfTabTrigger->GetChecked());
}

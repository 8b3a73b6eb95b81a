// Opening a file into a tab: every way of opening a document (the Open command, the recent
// files, drops, the command line, sessions) ends in LoadFile. It turns a path into a tab with
// an editor holding the file's text, or activates the tab that already shows it, or offers a
// missing file as a new document. A failed open never leaves a tab behind.
//
// The way through: the arguments become one TOpenRequest (MakeOpenRequest), the first bytes are
// read once when the request chose no mode (ReadFirstBytes), DecideOpen answers mode, code page
// and ASCII mode without a window, and the line store gets its code page once, just before the
// read.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/Document.h"
#include "app/Language.h"
#include "app/EditorConfigTarget.h"
#include "app/MainForm.h"
#include "app/OpenSaveDlg.h"
#include "app/ShellGlobals.h"
#include "common/EditCfg.h"
#include "common/QvMRUList.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Menus.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"

namespace {

// A network name: "\\" and nothing a path may not hold.
bool IsNetworkName(const std::wstring& Name) {
  return Name.size() > 2 && Name.compare(0, 2, L"\\\\") == 0 && Name.find_first_of(L"\"*<>?|") == std::wstring::npos;
}

std::wstring CurrentDirectory() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
  return std::wstring(buf, n <= MAX_PATH ? n : 0);
}

}  // namespace

const wchar_t* LineBreakTextKey(TSysTextType Type) {
  switch (Type) {
    case sttMixedUnix: return L"137";
    case sttMixedMac: return L"138";
    case sttMixedWindows: return L"136";
    case sttUnix: return L"026";
    case sttMac: return L"027";
    default: return L"025";
  }
}

const wchar_t* LineBreakTextDefault(TSysTextType Type) {
  switch (Type) {
    case sttMixedUnix: return L"(*Mixed Unix)";
    case sttMixedMac: return L"(*Mixed Macintosh)";
    case sttMixedWindows: return L"(*Mixed Windows)";
    case sttUnix: return L"(Unix)";
    case sttMac: return L"(Macintosh)";
    default: return L"(Windows)";
  }
}

std::wstring AbsoluteDocumentPath(const std::wstring& FileName) {
  std::wstring full;
  try {
    full = ExpandFileName(FileName);
  } catch (const Exception&) {
  }
  if (full.empty() && !FileName.empty() && FileName[0] != L'/' && ExtractFilePath(FileName).empty())
    full = CurrentDirectory() + L"\\" + FileName;
  return full.empty() ? FileName : full;
}

TOpenRequest TMainForm::MakeOpenRequest(const std::wstring& FileName, int CodePage, bool ReadOnly,
                                        bool UseDialogReadOnly, bool Reload, bool NoRecentList,
                                        const std::wstring& DisplayPath, bool CreateIfMissing) {
  TOpenRequest r;
  // Whatever way this open ends, the next one detects again unless its caller says otherwise.
  r.Mode = FOpenAs;
  FOpenAs = oaNone;
  r.Path = IsNetworkName(FileName) ? ExpandFileName(FileName) : AbsoluteDocumentPath(FileName);
  r.CodePage = CodePage;
  r.ReadOnly = ReadOnly || (UseDialogReadOnly && FOpenSaveDialog->GetReadOnly());
  r.Reload = Reload;
  r.NoRecentList = NoRecentList;
  r.DisplayPath = DisplayPath;
  r.CreateIfMissing = CreateIfMissing;
  return r;
}

bool TMainForm::LoadFile(const std::wstring& FileName, int CodePage, bool ReadOnly, bool UseDialogReadOnly, bool Reload,
                         bool NoRecentList, const std::wstring& DisplayPath, bool CreateIfMissing) {
  return LoadFile(
      MakeOpenRequest(FileName, CodePage, ReadOnly, UseDialogReadOnly, Reload, NoRecentList, DisplayPath, CreateIfMissing));
}

bool TMainForm::LoadFile(const TOpenRequest& Request) {
  if (IsIconic(GetHandle())) ShowWindow(GetHandle(), SW_RESTORE);
  const std::wstring& path = Request.Path;

  if (ActivateOpenDocument(path, Request.Reload)) return true;
  if (!FileExists(path)) {
    OfferMissingFile(path, Request.CreateIfMissing);
    return false;
  }

  TOpenScope scope(*this);
  // The record of the last open, which the dialogs start from.
  FOpenSaveDialog->SetFileName(path);
  FOpenSaveDialog->SetInitialDir(ExtractFileDir(path));
  std::string firstBytes;
  if (Request.Mode == oaNone) {
    // The file went away since it was looked for.
    if (!FileExists(path)) {
      FOpenSaveDialog->SetFileName(std::wstring());
      return false;
    }
    if (ReadFirstBytes(path, firstBytes) == ftError) return false;
  }
  const TOpenDecision decision = DecideOpen(WithRememberedEncoding(Request), firstBytes, ReadOpenSettings(*SettingsIni));
  const bool binary = decision.Binary;
  FOpenSaveDialog->SetCodePage(static_cast<int>(decision.CodePage));

  // A copy read in place of its file (crash recovery) shows and is named as the file from the
  // start: its tab, the question about its highlighter and its project settings are the file's.
  const std::wstring& shown = Request.DisplayPath.empty() ? path : Request.DisplayPath;
  TElTabSheet* sheet = NewDocumentTab(shown, static_cast<TColor>(0xFFFFFF));
  TQvMemo* memo = nullptr;
  std::wstring statusText;
  try {
    memo = NewDocumentEditor(sheet);
    TDocumentOpen how;
    how.LineBreaks = OpenLineBreaks();
    if (!binary && Request.CodePage == 50001) {
      // The encoding a markup file declares inside itself, from its first bytes.
      const std::wstring ext = LowerCase(ExtractFileExt(path));
      const bool xml = ext == L".xml" && SettingsIni->ReadBool(L"EditorMisc", L"CheckXMLTagEncoding", true);
      const bool html = (ext == L".shtml" || ext == L".htm" || ext == L".html") &&
                        SettingsIni->ReadBool(L"EditorMisc", L"CheckHTMLTagEncoding", true);
      if ((xml || html) && (!firstBytes.empty() || ReadFirstBytes(path, firstBytes) != ftError)) {
        std::wstring head;
        for (unsigned char c : firstBytes.substr(0, 4096)) head += static_cast<wchar_t>(c);
        const int declared = xml ? CheckXMLTagEncoding(head, 50001) : CheckHTMLTagEncoding(head, 50001);
        // A name that decides nothing leaves detection to the read.
        how.DeclaredCodePage = declared == 50001 ? -1 : declared;
      }
    }
    how.EditorConfig = SettingsIni->ReadBool(L"EditorMisc", L"CheckForEditorConfig", true);
    how.Prepare = [&](TQvMemo& Editor) {
      ConnectDocument(&Editor);
      // Binary files and the hex view take the plain highlighter and say they are binary.
      // The highlighter choice sees the mode of this open (DOS text is the ASCII one).
      const bool ascii = decision.IsAscii || Request.Mode == oaASCII;
      SetSyntaxForFile(binary ? L".txt" : LowerCase(ExtractFileExt(shown)), Editor, true, statusText, ascii);
      if (binary) statusText = LanguageText(L"Templates", L"0005");
      if (how.EditorConfig) {
        if (!FEditorConfig) FEditorConfig = std::make_unique<TEditorConfig>();
        TMemoEditorConfigTarget target(Editor);
        FEditorConfig->ReadPropertiesFor(&target);
      }
      SetMemoOptions(&Editor);
    };
    // A large file shows its tab and the read's progress first; whatever way the read ends,
    // the editor is shown again and the bar leaves its simple mode before anything else.
    struct TProgressEnd {
      TMainForm& Form;
      TQvMemo* Memo;
      ~TProgressEnd() { Form.EndLoadProgress(Memo); }
    } progressEnd{*this, memo};
    how.BeforeRead = [&] {
      if (FileSizeOf(path) >= kLoadProgressBytes) BeginLoadProgress(sheet, memo, path);
    };
    TDocument::OfTab(sheet)->Open(Request, decision, how);
  } catch (const TLoadCancelled&) {
    // The window was asked to close during the read: the half-read document goes without a
    // word, and the close the read held back comes now.
    delete sheet;
    PostMessageW(GetHandle(), WM_CLOSE, 0, 0);
    return false;
  } catch (const std::exception& E) {
    // Whatever failed - the editor's settings or the read - the half-built tab goes and the
    // user hears why; the other documents and the current editor stay as they were.
    delete sheet;
    const auto* ex = dynamic_cast<const Exception*>(&E);
    MessageDlg(ex ? ex->Message() : LanguageText(L"Messages", L"011", L"Could not open the file!"),
               TMsgDlgType::mtError, mbOK);
    return false;
  }

  TQvMemoStrings* lines = memo->GetLines();
  const TSysTextType breaks = lines->GetSysTextType();
  statusText += L" " + LanguageText(L"Messages", LineBreakTextKey(breaks), LineBreakTextDefault(breaks));
  MRU->AddFile(path);
  SetCaption(L"Fenwix - " + shown);
  SetPanelText(1, statusText);
  if (Request.ReadOnly) {
    SetReadOnlyState(true, memo);
  } else {
    const int attr = FileGetAttr(path);
    if (attr != -1) SetReadOnlyState((attr & faReadOnly) != 0, memo);
  }

  if (memo->GetEnabled()) {
    ShowDocument(sheet, memo);
    // The tab bar's change event is held while a tab is built: the new document's panels are
    // filled here, or they would keep what the previous tab (or nothing) left in them.
    ShowDocumentStatus();
    FOpenSaveDialog->SetFileName(path);
    SetFoldOnOpen(memo);
    memo->SetHasLoaded(true);
    if (SettingsIni->ReadBool(L"EditorMisc", L"OpenWithWordwrap", false)) memo->SetWordWrap(true);
    RestoreDocumentState(memo);
    memo->SetLetRefresh(true);
    memo->SuspendThread(false);
    // The document is on screen before its highlighter is offered.
    memo->Update();
    ActivateHighlighterForTab(*sheet, *memo);
  } else {
    sheet->SetTabVisible(true);
  }
  return true;
}

bool TMainForm::ActivateOpenDocument(const std::wstring& Path, bool Reload) {
  const int page = FindDocMemo(Path);
  if (page < 0) return false;
  PageControl1->SetActivePageIndex(page);
  TQvMemo* memo = GetMemoControl(page);
  if (Reload && memo) TDocument::OfEditor(memo)->Reload();
  if (PageControl1->CanFocus()) PageControl1->SetFocus();
  if (memo && memo->CanFocus()) memo->SetFocus();
  return true;
}

void TMainForm::OfferMissingFile(const std::wstring& Path, bool CreateIfMissing) {
  std::wstring name = Path;
  if (!CreateIfMissing) {
    const std::wstring question = LanguageText(L"Messages", L"011") + L"  \"" + Path + L"\"\r\n\r\n" +
                                  LanguageText(L"Messages", L"094");
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) return;
    // A name no file can have gets a numbered one.
    if (!IsValidFileName(ExtractFileName(Path)) || Path.find_first_of(L"\"*/<>?|") != std::wstring::npos)
      name = L"New" + std::to_wstring(++FNewCount) + FDefaultTextExtension;
  }
  NewDocument(name, -1, nullptr, false, false, true);
}

TSysTextType TMainForm::OpenLineBreaks() const {
  if (SettingsIni->ReadBool(L"EditorMisc", L"OpenTypeMac", false)) return sttMac;
  if (SettingsIni->ReadBool(L"EditorMisc", L"OpenTypeUnix", false)) return sttUnix;
  return sttWindows;
}

void TMainForm::OpenParamFile(const std::wstring& FileName, int CodePage, bool ReadOnly, bool Reload, bool Hex,
                              bool Monitor) {
  std::wstring name = FileName;
  if (name.find(L'|') == std::wstring::npos && ExtractFilePath(name).empty() && !name.empty() && name[0] != L'/')
    name = CurrentDirectory() + L"\\" + name;
  if (Hex) {
    try {
      TOpenRequest request = MakeOpenRequest(name, CodePage, ReadOnly, false, Reload, false, std::wstring(), false);
      request.Mode = oaHex;
      LoadFile(request);
    } catch (const Exception&) {
      MessageDlg(LanguageText(L"Messages", L"011", L"Could not open the file!"), TMsgDlgType::mtError, mbOK);
    }
    return;
  }
  if (Monitor) {
    // Log-file monitoring arrives with the component commands; until then the file opens as usual.
    LoadFile(name, CodePage, ReadOnly, false, Reload);
    return;
  }
  LoadFile(name, CodePage, ReadOnly, false, Reload, false, std::wstring(), true);
}

// ---- The Open command and the recent files ---------------------------------------------------------

void TMainForm::emfOpenClick(TObject*) {
  if (MacroHoldsDocuments()) return;
  TOpenSaveDialog& dialog = *FOpenSaveDialog;
  try {
    dialog.Init();
    if (SettingsIni->ReadBool(L"Customize", L"FollowActive", true))
      if (TQvMemo* memo = CurrentMemo(); memo && !ExtractFilePath(memo->GetFilePath()).empty())
        dialog.SetInitialDir(ExtractFileDir(memo->GetFilePath()));
    dialog.SetEncodingIndex(0);
    dialog.SetCodePage(static_cast<int>(GetACP()));
    DetachActivationCheck();
    bool accepted = false;
    try {
      accepted = dialog.ExecuteOpen(HandleAllocated() ? GetHandle() : nullptr, false, true);
    } catch (...) {
      AttachActivationCheck();
      throw;
    }
    AttachActivationCheck();
    if (accepted) {
      TOpenAs mode = oaNone;
      if (dialog.GetBinary()) {
        mode = oaBinary;
      } else {
        switch (dialog.GetEncodingIndex()) {
          case 1: mode = oaAnsi; break;
          case 2: mode = oaUTF8; break;
          case 3: mode = oaUnicode; break;
          case 4: mode = oaUnicodeBE; break;
          default: break;
        }
      }
      // Files chosen together open in the order of their names, whatever their folders.
      std::vector<std::wstring> files;
      for (int i = 0; i < dialog.GetFiles().GetCount(); ++i) files.push_back(dialog.GetFiles().Get(i));
      std::stable_sort(files.begin(), files.end(), [](const std::wstring& A, const std::wstring& B) {
        const int byName = CompareText(ExtractFileName(A), ExtractFileName(B));
        return byName != 0 ? byName < 0 : CompareText(A, B) < 0;
      });
      const int codePage = dialog.GetCodePage();
      const bool noRecent = !dialog.GetAddToMRU();
      if (TQvMemo* memo = CurrentMemo()) memo->SetMemoActive(false);
      PageControl1->BeginUpdate();
      try {
        for (const std::wstring& file : files) {
          TOpenRequest request =
              MakeOpenRequest(file, codePage, dialog.GetReadOnly(), true, false, noRecent, std::wstring(), false);
          request.Mode = mode;
          LoadFile(request);
        }
      } catch (const std::exception&) {
        PageControl1->EndUpdate();
        dialog.Init();
        FOpenAs = oaNone;
        MessageDlg(LanguageText(L"Messages", L"011", L"Could not open the file!"), TMsgDlgType::mtConfirmation, mbOK);
        PageControl1Change(PageControl1);
        return;
      }
      PageControl1->EndUpdate();
      PageControl1Change(PageControl1);
      dialog.Init();
    }
  } catch (const std::exception& E) {
    MessageDlg(ExceptionMessage(E), TMsgDlgType::mtError, mbOK);
  }
  FOpenAs = oaNone;
}

void TMainForm::RecentFileClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  if (MRU->IsClearItem(item)) {
    MRU->ClearList();
    return;
  }
  // The list knows the file of each item it made, whatever the caption shows ("&" doubled).
  std::wstring path = MRU->GetItemFileName(item);
  if (path.empty()) {
    // The caption is "<number> <path>"; an accelerator "&" may precede the number.
    const std::wstring caption = item->GetCaption();
    const size_t blank = caption.find(L' ');
    if (blank == std::wstring::npos) return;
    path = caption.substr(blank + 1);
  }
  LoadFile(path, 50001);
  PageControl1Change(PageControl1);
}

void TMainForm::mruReopenClick(TObject*) {
  if (!mruReopen) return;
  // The list fills the submenu itself: it drops the files that are gone when the settings ask
  // for it and gives its entries the access keys 0-9, then A-Z, so no two entries share one.
  MRU->SetRecentMenu(mruReopen);
  MRU->SetOnPopupMenuClick([this](TObject* Sender) { RecentFileClick(Sender); });
  MRU->SetClearMenuString(LanguageText(L"Misc", L"130", L"Clear list"));
  MRU->LoadList();
  MRU->RefreshList();
}

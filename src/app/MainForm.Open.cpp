// Opening a file into a tab: every way of opening a document (the Open command, the recent
// files, drops, the command line, sessions) ends in LoadFile. It turns a path into a tab with
// an editor holding the file's text, or activates the tab that already shows it, or offers a
// missing file as a new document. A failed open never leaves a tab behind.
#include <memory>

#include "app/Language.h"
#include "app/MainForm.h"
#include "app/OpenSaveDlg.h"
#include "app/ShellGlobals.h"
#include "common/EditCfg.h"
#include "common/QvMRUList.h"
#include "memo/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

// The editor as the EditorConfig reader sees it.
class TMemoEditorConfigTarget : public TEditorConfigTarget {
 public:
  explicit TMemoEditorConfigTarget(TQvMemo& Memo) : FMemo(Memo) {}
  std::wstring GetFilePath() const override { return FMemo.GetFilePath(); }
  void ClearEditorConfigProperties() override { FMemo.ClearEditorConfigProperties(); }
  void SetEdCfg_IndentStyle(const std::wstring& Value) override { FMemo.SetEdCfg_IndentStyle(Value); }
  void SetEdCfg_IndentSize(int Value) override { FMemo.SetEdCfg_IndentSize(Value); }
  void SetEdCfg_TabWidth(int Value) override { FMemo.SetEdCfg_TabWidth(Value); }
  void SetEdCfg_EndOfLine(const std::wstring& Value) override { FMemo.SetEdCfg_EndOfLine(Value); }
  void SetEdCfg_Charset(const std::wstring& Value) override { FMemo.SetEdCfg_Charset(Value); }
  void SetEdCfg_TrimTrailingWhitespace(const std::wstring& Value) override {
    FMemo.SetEdCfg_TrimTrailingWhitespace(Value);
  }
  void SetEdCfg_InsertFinalNewline(const std::wstring& Value) override { FMemo.SetEdCfg_InsertFinalNewline(Value); }

 private:
  TQvMemo& FMemo;
};

// A network name: "\\" and nothing a path may not hold.
bool IsNetworkName(const std::wstring& Name) {
  return Name.size() > 2 && Name.compare(0, 2, L"\\\\") == 0 && Name.find_first_of(L"\"*<>?|") == std::wstring::npos;
}

std::wstring CurrentDirectory() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
  return std::wstring(buf, n <= MAX_PATH ? n : 0);
}

// The code page a forced open mode reads with; 0 when the mode forces none.
uint32_t CodePageOfMode(TOpenAs Mode) {
  switch (Mode) {
    case oaASCII: return 437;
    case oaAnsi: return GetACP();
    case oaUTF8: return 65001;
    case oaUnicode: return 1200;
    case oaUnicodeBE: return 1201;
    default: return 0;
  }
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

bool TMainForm::LoadFile(const std::wstring& FileName, int CodePage, bool ReadOnly, bool UseDialogReadOnly, bool Reload,
                         bool NoRecentList, const std::wstring& DisplayPath, bool CreateIfMissing) {
  // Whatever way this open ends, the next one detects again unless its caller says otherwise.
  struct TResetOpenAs {
    TOpenAs& Mode;
    ~TResetOpenAs() { Mode = oaNone; }
  } resetOpenAs{FOpenAs};
  if (IsIconic(GetHandle())) ShowWindow(GetHandle(), SW_RESTORE);
  const std::wstring path = IsNetworkName(FileName) ? ExpandFileName(FileName) : AbsoluteDocumentPath(FileName);

  if (ActivateOpenDocument(path, Reload)) return true;
  if (!FileExists(path)) {
    OfferMissingFile(path, CreateIfMissing);
    return false;
  }

  TOpenScope scope(*this);
  FOpenSaveDialog->SetFileName(path);
  FOpenSaveDialog->SetInitialDir(ExtractFileDir(path));
  if (FOpenAs == oaNone) {
    std::string sniffed;
    if (IsFileType(FOpenAs, sniffed) == ftError) return false;
    // The file went away since it was looked for.
    if (FOpenSaveDialog->GetFileName().empty()) return false;
  }
  const bool binary = FOpenAs == oaBinary;
  uint32_t cp = static_cast<uint32_t>(CodePage);
  if (const uint32_t forced = CodePageOfMode(FOpenAs)) cp = forced;
  FOpenSaveDialog->SetCodePage(static_cast<int>(cp));

  TElTabSheet* sheet = NewDocumentTab(path, static_cast<TColor>(0xFFFFFF));
  TQvMemo* memo = nullptr;
  std::wstring statusText;
  try {
    memo = NewDocumentEditor(sheet);
    if (binary) {
      memo->SetBinaryMode(true);
      memo->SetIsOpenedAsBinaryFile(true);
    }
    TQvMemoStrings* lines = memo->GetLines();
    lines->SetCodePage(GetACP());
    lines->SetSysTextType(OpenLineBreaks());
    memo->SetCodePageXML(-1);
    ConnectDocument(memo);
    memo->SetProcessShortcuts(false);
    memo->SetFilePath(path);
    memo->SetProcessShortcuts(true);
    // Plain text until highlighters exist; binary files say so.
    statusText = binary ? LanguageText(L"Templates", L"0005") : LanguageText(L"Templates", L"0001");
    const std::wstring ext = LowerCase(ExtractFileExt(path));
    if (!binary && (FOpenAs == oaASCII || ext == L".nfo" || ext == L".diz"))
      statusText = LanguageText(L"Templates", L"0002");
    const bool editorConfig = SettingsIni->ReadBool(L"EditorMisc", L"CheckForEditorConfig", true);
    if (editorConfig) {
      if (!FEditorConfig) FEditorConfig = std::make_unique<TEditorConfig>();
      TMemoEditorConfigTarget target(*memo);
      FEditorConfig->ReadPropertiesFor(&target);
    }
    SetMemoOptions(memo);
    memo->SetFileTimeStamp(FileTimeUtc(path));

    memo->SetIsASCII(!binary && (FOpenAs == oaASCII || ext == L".nfo" || ext == L".diz"));
    if (memo->GetIsASCII()) lines->SetCodePage(cp);
    // An EditorConfig charset this program knows decides the encoding; any other value is
    // ignored, so that it never forces the ANSI code page onto a file of another encoding. The
    // code page 0 (which no known charset gives) tells whether the charset was known.
    bool charsetKnown = false;
    if (editorConfig && !memo->GetEdCfg_Charset().empty()) {
      lines->SetCodePage(0);
      ApplyEditorConfigCharset(memo);
      charsetKnown = lines->GetCodePage() != 0;
    }
    if (!charsetKnown) {
      memo->SetUseBOM(false);
      lines->SetCodePage(cp);
    }
    const bool charsetBom = memo->GetUseBOM();
    {
      // A large file shows its tab and the read's progress first; whatever way the read ends,
      // the editor is shown again and the bar leaves its simple mode before anything else.
      struct TProgressEnd {
        TMainForm& Form;
        TQvMemo* Memo;
        ~TProgressEnd() { Form.EndLoadProgress(Memo); }
      } progressEnd{*this, memo};
      if (FileSizeOf(FOpenSaveDialog->GetFileName()) >= kLoadProgressBytes) BeginLoadProgress(sheet, memo, path);
      lines->LoadFromFile(FOpenSaveDialog->GetFileName(), true);
    }
    // The read records the mark the file has; the project's charset says what it should have.
    if (charsetKnown) memo->SetUseBOM(charsetBom);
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
  if (!DisplayPath.empty()) memo->SetFilePath(DisplayPath);
  const std::wstring eol = memo->GetEdCfgEndOfLine();
  if (!eol.empty()) lines->SetSysTextType(eol == L"crlf" ? sttWindows : eol == L"lf" ? sttUnix : sttMac);
  const TSysTextType breaks = lines->GetSysTextType();
  statusText += L" " + LanguageText(L"Messages", LineBreakTextKey(breaks), LineBreakTextDefault(breaks));
  memo->SetAddToMRU(!NoRecentList);
  MRU->AddFile(path);
  SetCaption(L"Fenwix - " + path);
  SetPanelText(1, statusText);
  const bool readOnly = ReadOnly || (UseDialogReadOnly && FOpenSaveDialog->GetReadOnly());
  if (readOnly) {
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
    memo->SetHasLoaded(true);
    if (SettingsIni->ReadBool(L"EditorMisc", L"OpenWithWordwrap", false)) memo->SetWordWrap(true);
    memo->SetLetRefresh(true);
    memo->SuspendThread(false);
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
  if (Reload && memo) memo->ReloadFile(false);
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
    FOpenAs = oaHex;
    try {
      LoadFile(name, CodePage, ReadOnly, false, Reload);
    } catch (const Exception&) {
      MessageDlg(LanguageText(L"Messages", L"011", L"Could not open the file!"), TMsgDlgType::mtError, mbOK);
    }
    FOpenAs = oaNone;
    return;
  }
  if (Monitor) {
    // Log-file monitoring arrives with the component commands; until then the file opens as usual.
    LoadFile(name, CodePage, ReadOnly, false, Reload);
    return;
  }
  LoadFile(name, CodePage, ReadOnly, false, Reload, false, std::wstring(), true);
}

// What keeps documents from being lost between runs: the per-file memory of closed files, the
// session (the open files, reopened at the next start), the idle autosave into the recovery
// folder, the copy made when Windows ends the session, and the restore after a crash.
//
// The passes of every main window go through one TRecoveryFolder and one list: the first
// window's timer runs them over the documents of all windows.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/CrashRecovery.h"
#include "app/FileQue.h"
#include "app/Language.h"
#include "app/MainForm.h"
#include "app/OpenDecision.h"
#include "app/SaveProgress.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "app/ShellUtils.h"
#include "common/QvMRUList.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Input.h"
#include "platform/SysUtils.h"

namespace {

constexpr wchar_t kEditorMisc[] = L"EditorMisc";

int SettingInt(const wchar_t* Key, int Default, int Min) {
  const int v = SettingsIni ? SettingsIni->ReadInteger(kEditorMisc, Key, Default) : Default;
  return v < Min ? Default : v;
}

// The timing of the autosave: the first tick, the wait after input, the wait after a pass.
int FirstTempSaveInterval() { return SettingInt(L"TempSaveFirstInterval", 10000, 100); }
int BusyTempSaveInterval() { return SettingInt(L"TempSaveBusyInterval", 20000, 100); }
int IdleTempSaveInterval() { return SettingInt(L"TempSaveIdleInterval", 900000, 100); }

// Everything that makes a copy's bytes differ: the text, its code page, mark and line breaks.
uint64_t CopyVersion(TQvMemo& Memo) {
  const TQvMemoStrings& lines = *Memo.GetLines();
  uint64_t v = lines.GetChangeCount();
  v = v * 1000003u + lines.GetCodePage();
  v = v * 1000003u + (Memo.GetUseBOM() ? 1u : 0u);
  v = v * 1000003u + static_cast<unsigned>(lines.GetSysTextType());
  v = v * 1000003u + static_cast<unsigned>(lines.GetCount());
  return v;
}

TOpenAs ModeOfCodePage(int CodePage) {
  switch (CodePage) {
    case 1200: return oaUnicode;
    case 1201: return oaUnicodeBE;
    case 65001: return oaUTF8;
    default: return oaNone;
  }
}

// Writes the copy in CopyCodePage; another than the document's own goes with a mark, so that it
// reads back as what it is. The document, and its store's record of how it was read (which
// following a growing file decodes by), are as before once the copy is written.
//
// An OEM-view document's copy in UTF-8 is read back by the copy's name, as its file would be:
// under a DOS-text name in the OEM view again, so the rows go out as they are (the bytes as
// the characters 0..255) and come back the same; under any other name as ordinary text, as a
// copy in the OEM code page reads, so the rows go out decoded as the encoding command decodes
// them.
bool WriteRecoveryCopy(TQvMemo& Memo, const std::wstring& File, int CopyCodePage) {
  TQvMemoStrings& lines = *Memo.GetLines();
  if (static_cast<uint32_t>(CopyCodePage) == lines.GetCodePage())
    return Memo.SaveToFile(File, false, false, true, true, std::wstring(), true, false);
  struct TPutBack {
    TQvMemo& Memo;
    TQvMemoStrings& Lines;
    uint32_t CodePage = Lines.GetCodePage();
    bool Bom = Memo.GetUseBOM(), LinesBom = Lines.GetUseBOM();
    bool SaveUTF = Lines.GetSaveUTF(), SaveCodePage = Lines.GetSaveCodePage(), SaveBigUnicode = Lines.GetSaveBigUnicode();
    bool Decoded = false;
    std::vector<std::wstring> Rows;  // the OEM view's rows while they are decoded
    ~TPutBack() {
      if (Decoded) {
        for (int r = 0; r < Lines.GetCount() && r < static_cast<int>(Rows.size()); ++r)
          Lines.Put(r, Rows[static_cast<size_t>(r)]);
        Memo.SetIsASCII(true);
      }
      Lines.SetCodePage(CodePage);
      Memo.SetUseBOM(Bom);
      Lines.SetUseBOM(LinesBom);
      Lines.SetSaveUTF(SaveUTF);
      Lines.SetSaveCodePage(SaveCodePage);
      Lines.SetSaveBigUnicode(SaveBigUnicode);
    }
  } putBack{Memo, lines};
  if (Memo.GetIsASCII() && !IsDosTextExtension(ExtractFileExt(File))) {
    putBack.Rows.reserve(static_cast<size_t>(lines.GetCount()));
    for (int r = 0; r < lines.GetCount(); ++r) putBack.Rows.push_back(lines.GetLineString(r));
    putBack.Decoded = true;
    lines.ConvertAsciiLinesToString();
    Memo.SetIsASCII(false);
  }
  lines.SetCodePage(static_cast<uint32_t>(CopyCodePage));
  Memo.SetUseBOM(true);
  return Memo.SaveToFile(File, false, false, true, true, std::wstring(), true, false);
}

// Writes a modified document's copy in its own code page, unless the text holds characters the
// code page cannot (typed since the file was read), which the copy would lose as "?" or
// look-alikes; then in UTF-8, which holds them all. The write in the own code page finds such a
// character itself and stops before the copy is made, so the choice costs no pass of its own.
// Binary documents write each character's low byte, and the Unicode forms hold everything, as
// on a save; an OEM-view document writes its rows' low bytes, which loses only the characters
// typed above U+00FF. CodePage: the code page the copy is in. The window paints meanwhile.
bool WriteCheckedRecoveryCopy(TMainForm& Form, TQvMemo& Memo, const std::wstring& File, int& CodePage) {
  TQvMemoStrings& lines = *Memo.GetLines();
  CodePage = static_cast<int>(lines.GetCodePage());
  const bool before = lines.GetCheckEncodable();
  struct TPutBack {
    TQvMemoStrings& Lines;
    bool Before;
    ~TPutBack() { Lines.SetCheckEncodable(Before); }
  } putBack{lines, before};
  bool lost = false;
  {
    lines.SetCheckEncodable(true);
    TSaveProgress progress(Form, Form.GetStatusBar(), lines, std::wstring());
    if (WriteRecoveryCopy(Memo, File, CodePage)) return true;
    lost = lines.GetUnencodableLine() >= 0;
    lines.SetCheckEncodable(false);
  }
  if (!lost) return false;
  CodePage = 65001;
  TSaveProgress progress(Form, Form.GetStatusBar(), lines, std::wstring());
  return WriteRecoveryCopy(Memo, File, CodePage);
}

// The rows the user saw: Line (a logical line) as the first row in view, when it is still in
// the document. The caret stays where it was put, in view or not, as the user left it.
void ShowFromLine(TQvMemo& Memo, int Line) {
  if (Line < 0) return;
  int x = 0, top = Line;
  if (!Memo.GetBinaryMode()) Memo.GetWrappedPos(x, top);
  if (top < Memo.GetLines()->GetCount()) Memo.SetTopLine(top);
}

// The caret, selection and view a restored document had, placed as the per-file memory's are.
void PlaceRestoredCaret(TQvMemo& Memo, const TRecoveryEntry& Entry) {
  Memo.SetOpenCurX(std::max(Entry.CurX, 0));
  Memo.SetOpenCurY(std::max(Entry.CurY, 0));
  Memo.SetOpenSelStart(POINT{Entry.SelStartX, Entry.SelStartY});
  Memo.SetOpenSelEnd(POINT{Entry.SelEndX, Entry.SelEndY});
  Memo.UpdateFoldData(false);
  ShowFromLine(Memo, Entry.TopLine);
}

}  // namespace

// ---- Per-file memory ---------------------------------------------------------------------------

void TMainForm::RememberDocumentState(TQvMemo* Memo) {
  if (!Memo || !FFileQ) return;
  try {
    FFileQ->AddFiledata(*Memo);
  } catch (const std::exception&) {
    // The memory is a convenience: nothing about it may keep a document from closing.
  }
}

void TMainForm::RestoreDocumentState(TQvMemo* Memo) {
  // The session is written a little after the last file was read.
  if (FileStatusTimer) {
    FileStatusTimer->SetEnabled(false);
    FileStatusTimer->SetEnabled(true);
  }
  if (!Memo || !FFileQ || FCrashOpen) return;
  FFileQ->GetFileData(*Memo);
  // Folds of the highlighter wait for the worker to find the fold regions, and the rest of the
  // state with them; without such folds, the user's own folds (rows the user chose, nothing to
  // find), caret, selection, bookmarks and marks go in now: the worker may never look for folds
  // in a plain document. Closing all folds on opening stays the worker's.
  if (Memo->GetFoldLines().empty() && Memo->GetRegionLines().empty()) {
    const bool all = Memo->GetOpenAndFoldAll(), nested = Memo->GetOpenAndFoldNested();
    Memo->SetOpenAndFoldAll(false);
    Memo->SetOpenAndFoldNested(false);
    Memo->UpdateFoldData(false);
    Memo->SetOpenAndFoldAll(all);
    Memo->SetOpenAndFoldNested(nested);
  }
  // The rows the user saw: the remembered top row, when it is still in the document (the caret
  // then stays where it was put, in view or not, as the user left it). Also the first row: at a
  // start the editor has no size yet when the caret goes in, and bringing the caret into so
  // small a view scrolled it to the top.
  // It is kept as a logical line: the first row it takes now.
  if (const TFileInfo* e = FFileQ->Find(Memo->GetFilePath()); e && FFileQ->Store.Cursor) ShowFromLine(*Memo, e->TopLine);
}

TOpenRequest TMainForm::WithRememberedEncoding(const TOpenRequest& Request) {
  TOpenRequest r = Request;
  if (!FFileQ || FCrashOpen || r.Mode != oaNone) return r;
  int encXML = 0;
  bool bom = false;
  FFileQ->GetEncoding(r.Path, std::wstring(), encXML, bom, r.CodePage);
  // A remembered UTF-16 file is read as one, whatever its first bytes look like.
  if (r.CodePage != Request.CodePage) r.Mode = ModeOfCodePage(r.CodePage);
  return r;
}

// ---- Creation and the timers -------------------------------------------------------------------

void TMainForm::CreateRecoveryParts() {
  try {
    FFileQ = std::make_unique<TFileQue>(GetSettingsFolder());
  } catch (const std::exception&) {
    FFileQ.reset();
  }
  if (FFileQ) {
    TFileQueStore& s = FFileQ->Store;
    const wchar_t* c = L"Customize";
    s.Cursor = SettingsIni->ReadBool(c, L"StoreCursor", true);
    s.Encoding = SettingsIni->ReadBool(c, L"StoreEncoding", false);
    s.HexView = SettingsIni->ReadBool(c, L"StoreHexView", false);
    s.FoldState = SettingsIni->ReadBool(c, L"StoreFoldState", true);
    s.Bookmarks = SettingsIni->ReadBool(c, L"StoreBookmarks", true);
    s.ReadOnly = SettingsIni->ReadBool(c, L"StoreReadOnlyState", false);
    s.Wordwrap = SettingsIni->ReadBool(c, L"StoreWordwrap", true);
    s.RightMargin = SettingsIni->ReadBool(c, L"StoreRightMargin", false);
    s.HighlightedExpressions = SettingsIni->ReadBool(c, L"StoreHighlightedExpressions", true);
    FFileQ->SetMaxIndex(SettingsIni->ReadInteger(c, L"Max", 50));
  }
  auto timer = [this](int Interval, TNotifyEvent Handler) {
    auto* t = new TTimer(this);
    t->SetEnabled(false);
    t->SetInterval(Interval);
    t->SetOnTimer(std::move(Handler));
    return t;
  };
  TempSaveTimer = timer(FirstTempSaveInterval(), [this](TObject* S) { TempSaveTimerTimer(S); });
  CrashOpenTimer = timer(500, [this](TObject* S) { CrashOpenTimerTimer(S); });
  LastOpenTimer = timer(500, [this](TObject* S) { LastOpenTimerTimer(S); });
  FileStatusTimer = timer(5000, [this](TObject* S) { FileStatusTimerTimer(S); });
}

void TMainForm::ArmStartTimers() {
  if (!IsFirstWindow()) return;
  if (SettingsIni->ReadBool(kEditorMisc, L"ReopenLastDoc", false)) LastOpenTimer->SetEnabled(true);
  if (!TakeRecoveryFolder()) {
    // Another instance of these settings still runs, closing perhaps: its list is no crash's
    // leftover, and its last act may be to empty the folder. The restore timer looks again.
    CrashOpenTimer->SetEnabled(true);
    return;
  }
  if (RecoveryFolderFor(GetSettingsFolder()).HasList()) CrashOpenTimer->SetEnabled(true);
  // One pass covers every window: only the first one runs them.
  TempSaveTimer->SetEnabled(true);
}

bool TMainForm::TakeRecoveryFolder() {
  if (FOwnsRecovery) return true;
  if (!FRecoveryOwner) FRecoveryOwner = CreateMutexW(nullptr, FALSE, RecoveryOwnerName(GetSettingsFolder()).c_str());
  // Without a mutex nothing can be told apart: the folder is taken as before there was one.
  if (!FRecoveryOwner) return FOwnsRecovery = true;
  // An owner that ended without letting go (a crash) leaves the mutex abandoned, which is
  // taken too.
  const DWORD got = WaitForSingleObject(FRecoveryOwner, 0);
  FOwnsRecovery = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
  return FOwnsRecovery;
}

void TMainForm::FreeRecoveryParts() {
  if (TempSaveTimer) TempSaveTimer->SetEnabled(false);
  // After a normal exit nothing is left to restore.
  if (IsFirstWindow() && NormalExit) ClearTempFolder();
  // Let go only now: an instance waiting for the folder finds it emptied.
  if (FRecoveryOwner) {
    if (FOwnsRecovery) ReleaseMutex(FRecoveryOwner);
    CloseHandle(FRecoveryOwner);
    FRecoveryOwner = nullptr;
    FOwnsRecovery = false;
  }
}

// ---- The session ------------------------------------------------------------------------------

void TMainForm::SaveSession() {
  if (!SettingsIni) return;
  std::wstring files;
  // The active tab is counted among the files listed: the documents never saved are not
  // reopened, and the tabs after them come back that much further left.
  const int active = PageControl1->GetActivePageIndex();
  int listedBefore = 0;
  for (int i = 0; i < PageControl1->GetPageCount(); ++i) {
    TQvMemo* memo = GetMemoControl(i);
    if (!memo || memo->GetNewDocument()) continue;
    const std::wstring path = memo->GetFilePath();
    if (path.empty() || path[0] == L'*') continue;
    if (!files.empty()) files += L"|";
    files += path;
    if (i < active) ++listedBefore;
  }
  if (GetMemoControl(-1)) SettingsIni->WriteInteger(L"Window", L"LastPage", listedBefore);
  SettingsIni->WriteString(L"Window", L"OpenFiles", files);
}

void TMainForm::LoadSession() {
  const std::wstring names = SettingsIni->ReadString(L"Window", L"OpenFiles", L"");
  if (!names.empty()) {
    PageControl1->BeginUpdate();
    try {
      size_t from = 0;
      while (from <= names.size()) {
        const size_t at = names.find(L'|', from);
        const std::wstring name = names.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from);
        if (!name.empty() && name[0] != L'*' && FileExists(name)) LoadFile(name, 50001, false, false, false, true);
        if (at == std::wstring::npos) break;
        from = at + 1;
      }
    } catch (...) {
      PageControl1->EndUpdate();
      throw;
    }
    PageControl1->EndUpdate();
  }
  TrimWorkingSet();
  const int last = SettingsIni->ReadInteger(L"Window", L"LastPage", -1);
  if (last >= 0 && last < PageControl1->GetPageCount()) PageControl1->SetActivePageIndex(last);
  if (TQvMemo* memo = GetMemoControl(-1); memo && memo->CanFocus()) memo->SetFocus();
}

void TMainForm::LastOpenTimerTimer(TObject*) {
  if (CrashOpenTimer->GetEnabled() || FCrashOpen) return;
  LastOpenTimer->SetEnabled(false);
  LoadSession();
  PageControl1Change(PageControl1);
}

void TMainForm::FileStatusTimerTimer(TObject*) {
  FileStatusTimer->SetEnabled(false);
  if (SettingsIni && !SettingsIni->GetFileName().empty() && FileExists(SettingsIni->GetFileName()) &&
      SettingsIni->ReadBool(kEditorMisc, L"ReopenLastDoc", false))
    SaveSession();
}

// ---- Idle autosave and the session-end copy ----------------------------------------------------

void TMainForm::ClearTempFolder() {
  try {
    RecoveryFolderFor(GetSettingsFolder()).Clear();
  } catch (const std::exception&) {
  }
}

bool TMainForm::IsUserIdle() {
  const int seconds = SettingInt(L"TempSaveIdleSeconds", 10, 1);
  const DWORD elapsed = Input().GetTickCount() - Input().GetLastInputTick();
  return elapsed / 1000 > static_cast<DWORD>(seconds - 1);
}

void TMainForm::AddRecoveryDocuments(std::vector<TRecoveryDocument>& Docs) {
  for (int i = 0; i < PageControl1->GetPageCount(); ++i) {
    TRecoveryDocument d;
    TQvMemo* memo = GetMemoControl(i);
    if (!memo) {
      Docs.push_back(std::move(d));
      continue;
    }
    TRecoveryEntry& e = d.Entry;
    e.Path = memo->GetFilePath();
    e.Remote = memo->GetServerPath();
    e.Modified = memo->GetModified();
    e.DateTime = memo->GetFileTimeStamp();
    e.CodePage = static_cast<int>(memo->GetLines()->GetCodePage());
    e.Bom = memo->GetUseBOM();
    e.LineBreaks = static_cast<int>(memo->GetLines()->GetSysTextType());
    e.CurX = memo->GetCurX();
    e.CurY = memo->GetCurY();
    memo->GetSelection(e.SelStartX, e.SelStartY, e.SelEndX, e.SelEndY);
    // The restore places them as the per-file memory's: columns inside logical lines, which
    // hold whatever width the document is wrapped at then.
    if (!memo->GetBinaryMode()) {
      memo->GetUnwrappedPos(e.CurX, e.CurY);
      memo->GetUnwrappedPos(e.SelStartX, e.SelStartY);
      memo->GetUnwrappedPos(e.SelEndX, e.SelEndY);
    }
    e.TopLine = memo->GetTopLine();
    if (!memo->GetBinaryMode()) memo->GetUnwrappedLinePos(e.TopLine);
    e.NewDocument = memo->GetNewDocument();
    e.Binary = memo->GetBinaryMode();
    // Only a modified document gets a copy, whose code page its writing decides.
    e.CopyCodePage = e.CodePage;
    d.Identity = memo;
    d.Version = CopyVersion(*memo);
    auto written = std::make_shared<int>(e.CodePage);
    d.WriteCopy = [this, memo, written](const std::wstring& File) {
      return WriteCheckedRecoveryCopy(*this, *memo, File, *written);
    };
    d.WrittenCodePage = [written] { return *written; };
    Docs.push_back(std::move(d));
  }
}

bool TMainForm::TempSaveDocuments() {
  std::vector<TRecoveryDocument> docs;
  for (TMainForm* window : MainWindows()) window->AddRecoveryDocuments(docs);
  TRecoveryFolder& folder = RecoveryFolderFor(GetSettingsFolder());
  FTempSavingFiles = true;
  const bool done = folder.WritePass(docs, TRecoveryFolder::kIdleList, [this] { return IsUserIdle(); });
  if (!done) {
    TempSaveTimer->SetInterval(BusyTempSaveInterval());
    return false;
  }
  FTempSavingFiles = false;
  return true;
}

void TMainForm::TempSaveTimerTimer(TObject*) {
  if (!IsUserIdle()) {
    TempSaveTimer->SetInterval(BusyTempSaveInterval());
    return;
  }
  // A restore or a load in progress is left alone; the next tick tries again.
  if (FCrashOpen || CrashOpenTimer->GetEnabled() || GetLoadingDocument()) {
    TempSaveTimer->SetInterval(BusyTempSaveInterval());
    return;
  }
  if (!IsIconic(GetHandle())) {
    try {
      if (!TempSaveDocuments()) return;
    } catch (const std::exception&) {
      // A pass that failed leaves the last complete list; the next one tries again.
      TempSaveTimer->SetInterval(BusyTempSaveInterval());
      return;
    }
  }
  TempSaveTimer->SetInterval(IdleTempSaveInterval());
}

void TMainForm::CrashSave(bool bQueryEndSession) {
  NormalExit = false;
  TFileQueStore saved;
  if (FFileQ) {
    saved = FFileQ->Store;
    TFileQueStore& s = FFileQ->Store;
    s.Bookmarks = s.Cursor = s.Encoding = s.FoldState = s.ReadOnly = s.RightMargin = s.Wordwrap = true;
  }
  if (SettingsIni) {
    SettingsIni->WriteBool(L"Window", L"Maximized", false);
    SettingsIni->WriteBool(L"Window", L"Minimized", false);
  }
  std::vector<TRecoveryDocument> docs;
  for (TMainForm* window : MainWindows()) {
    window->AddRecoveryDocuments(docs);
    if (!window->FFileQ) continue;
    for (int i = 0; i < window->PageControl1->GetPageCount(); ++i) {
      if (TQvMemo* memo = window->GetMemoControl(i)) {
        memo->SetCanSaveFileInfo(true);
        window->RememberDocumentState(memo);
      }
    }
  }
  TRecoveryFolder& folder = RecoveryFolderFor(GetSettingsFolder());
  try {
    if (folder.WritePass(docs, TRecoveryFolder::kSessionEndList, nullptr) && bQueryEndSession)
      folder.WriteSessionEndMark();
  } catch (const std::exception&) {
  }
  for (TMainForm* window : MainWindows())
    if (window->FFileQ) window->FFileQ->SaveFile();
  if (FFileQ) FFileQ->Store = saved;
}

// ---- The restore ----------------------------------------------------------------------------

bool TMainForm::RestoreEntry(const TRecoveryEntry& Entry, const std::wstring& Copy) {
  if (!Entry.HasCopy) {
    // Nothing was copied: an unchanged file opens as it is on disk.
    if (!Entry.Path.empty() && FileExists(Entry.Path)) {
      TOpenRequest request = MakeOpenRequest(Entry.Path, 50001, false, false, false, true, std::wstring(), false);
      if (Entry.Binary) request.Mode = oaBinary;
      if (!LoadFile(request)) return false;
      if (TQvMemo* memo = GetMemoControl(-1)) {
        memo->SetServerPath(Entry.Remote);
        PlaceRestoredCaret(*memo, Entry);
      }
    }
    // A modified document whose copy is missing did not come back.
    return !Entry.Modified;
  }
  TDateTime stamp = Entry.DateTime;
  if (!Entry.Path.empty() && FileExists(Entry.Path) && !Entry.NewDocument) {
    const TDateTime disk = FileTimeUtc(Entry.Path);
    if (stamp == 0) stamp = disk;
    if (std::fabs(stamp - disk) > 8e-5) {
      std::wstring text;
      ReadWideString(L"Messages", L"151", L"The file was changed by another program after its copy was made. Open the file from the disk instead of the copy?", text);
      if (Prompt(L"Fenwix", ExtractFileName(Entry.Path) + L"\r\n\r\n" + text, mbYesNo, TMsgDlgType::mtConfirmation) ==
          mrYes)
        return LoadFile(Entry.Path, 50001, false, false, false, true);
      stamp = disk;
    }
  }
  const int copyCodePage = Entry.CopyCodePage > 0 ? Entry.CopyCodePage : Entry.CodePage;
  TOpenRequest request = MakeOpenRequest(Copy, copyCodePage > 0 ? copyCodePage : 50001, false, false, false, true,
                                         Entry.Path.empty() ? std::wstring() : Entry.Path, false);
  // The copy is read in the encoding it was written in: detection could read other characters.
  // A binary document's copy holds its bytes and opens in the hex view again, whatever they
  // look like.
  if (Entry.Binary) {
    request.Mode = oaBinary;
  } else if (copyCodePage > 0) {
    const TOpenAs mode = ModeOfCodePage(copyCodePage);
    if (mode != oaNone) request.Mode = mode;
  }
  const int before = PageControl1->GetPageCount();
  const bool loaded = LoadFile(request);
  // The copy is no file of the user's: it never joins the recent files.
  MRU->RemovePath(Copy);
  if (!loaded || PageControl1->GetPageCount() == before) return false;
  TQvMemo* memo = GetMemoControl(-1);
  if (!memo) return false;
  if (!Entry.Path.empty() || !Entry.Remote.empty()) {
    if (!FileExists(Entry.Path) && !Entry.Remote.empty()) memo->SetLoadedFromServer(true);
    memo->SetFilePath(Entry.Path);
    memo->SetServerPath(Entry.Remote);
    memo->SetFileTimeStamp(stamp);
  }
  // A copy in a code page of its own was read in that one; the document has its own back.
  if (Entry.CodePage > 0 || copyCodePage != Entry.CodePage)
    memo->GetLines()->SetCodePage(static_cast<uint32_t>(Entry.CodePage));
  memo->SetUseBOM(Entry.Bom);
  if (Entry.LineBreaks >= 0) memo->GetLines()->SetSysTextType(static_cast<TSysTextType>(Entry.LineBreaks));
  memo->SetNewDocument(Entry.NewDocument);
  if (Entry.Modified) memo->ClearAndSetModified(false, false);
  PlaceRestoredCaret(*memo, Entry);
  RenameDocumentTab(*memo);
  SetCaption(L"Fenwix - " + Entry.Path);
  return true;
}

void TMainForm::CrashOpen(bool bAsk) {
  TRecoveryFolder& folder = RecoveryFolderFor(GetSettingsFolder());
  FCrashOpen = true;
  TFileQueStore saved;
  if (FFileQ) saved = FFileQ->Store;
  bool complete = false, declined = false;
  try {
    bool restore = true;
    if (bAsk && !folder.RestoresSilently()) {
      std::wstring text;
      ReadWideString(L"Messages", L"134", L"Fenwix was not closed properly. Restore the documents it had open?", text);
      restore = Prompt(L"Fenwix", text, mbYesNo, TMsgDlgType::mtConfirmation) == mrYes;
    }
    if (!restore) {
      declined = true;
    } else {
      std::vector<TRecoveryEntry> entries;
      bool whole = false;
      if (folder.ReadList(entries, &whole)) {
        complete = whole;
        if (bAsk) PageControl1->BeginUpdate();
        try {
          for (const TRecoveryEntry& e : entries) {
            bool ok = false;
            try {
              ok = RestoreEntry(e, folder.FileOf(e.Name));
            } catch (const std::exception&) {
              ok = false;
            }
            complete = complete && ok;
          }
        } catch (...) {
          if (bAsk) PageControl1->EndUpdate();
          throw;
        }
        if (bAsk) {
          PageControl1->EndUpdate();
          PageControl1Change(PageControl1);
        }
      }
    }
  } catch (const std::exception&) {
    complete = false;
  }
  FCrashOpen = false;
  if (FFileQ) FFileQ->Store = saved;
  // Declined, the folder goes. Restored, the list and its copies stay until this run's first
  // pass has written its own: until then the restored text is nowhere but in memory, and a
  // second crash would lose it for good. What a restore could not use is also kept where no
  // later pass replaces it. The next restore of this list asks first: a crash of the restored
  // run is no end of a Windows session.
  try {
    if (declined) {
      folder.Clear();
    } else {
      if (!complete) folder.KeepAside();
      folder.RemoveSilentMarks();
    }
  } catch (const std::exception&) {
  }
}

void TMainForm::CrashOpenTimerTimer(TObject*) {
  // While another instance holds the folder the timer keeps looking.
  if (!TakeRecoveryFolder()) return;
  CrashOpenTimer->SetEnabled(false);
  TempSaveTimer->SetEnabled(true);
  if (!RecoveryFolderFor(GetSettingsFolder()).HasList()) return;
  CrashOpen(true);
  PageControl1Change(PageControl1);
}

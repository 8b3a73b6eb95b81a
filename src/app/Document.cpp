// A document's state and its file's open, save, reload and close (see Document.h).
#include "app/Document.h"

#include <unordered_map>

#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"

namespace {

// The documents by their tab sheet and by their editor; the GUI thread's only.
std::unordered_map<const TObject*, TDocument*>& Documents() {
  static std::unordered_map<const TObject*, TDocument*> documents;
  return documents;
}

TDocument* Find(const TObject* Key) {
  if (!Key) return nullptr;
  const auto it = Documents().find(Key);
  return it == Documents().end() ? nullptr : it->second;
}

// A save can wait this long for the file system before it reads the file's time.
void WaitAfterWrite() { Sleep(50); }

// The line store's check of a write on for one write.
class TCheckedWrite {
 public:
  TCheckedWrite(TQvMemoStrings& Lines, bool bCheck) : FLines(Lines), FBefore(Lines.GetCheckEncodable()) {
    Lines.SetCheckEncodable(bCheck);
  }
  ~TCheckedWrite() { FLines.SetCheckEncodable(FBefore); }
  TCheckedWrite(const TCheckedWrite&) = delete;
  TCheckedWrite& operator=(const TCheckedWrite&) = delete;

 private:
  TQvMemoStrings& FLines;
  bool FBefore;
};

}  // namespace

TDateTime FileWriteTimeUtc(const std::wstring& FileName) {
  FILETIME ft{};
  SYSTEMTIME st{};
  if (!FileAge(FileName, ft) || !FileTimeToSystemTime(&ft, &st)) return 0;
  return SystemTimeToDateTime(st);
}

TDocument::TDocument(TElTabSheet& Sheet, TQvMemo& Editor) : TComponent(&Sheet), FSheet(Sheet), FEditor(&Editor) {
  Documents()[&Sheet] = this;
  Documents()[&Editor] = this;
  // Told when the editor goes, also when its owner frees it.
  FreeNotification(&Editor);
}

TDocument::~TDocument() {
  auto& documents = Documents();
  for (auto it = documents.begin(); it != documents.end();) it = it->second == this ? documents.erase(it) : std::next(it);
}

TDocument* TDocument::OfTab(const TObject* Sheet) {
  TDocument* document = Find(Sheet);
  return document && static_cast<const TObject*>(&document->FSheet) == Sheet ? document : nullptr;
}

TDocument* TDocument::OfEditor(const TObject* Editor) {
  TDocument* document = Find(Editor);
  return document && document->FEditor && static_cast<const TObject*>(document->FEditor) == Editor ? document : nullptr;
}

TQvMemo* TDocument::EditorOfTab(const TObject* Sheet) {
  TDocument* document = OfTab(Sheet);
  return document ? document->FEditor : nullptr;
}

TQvMemo* TDocument::EditorOf(const TObject* Control) {
  TDocument* document = OfEditor(Control);
  return document ? document->FEditor : nullptr;
}

TElTabSheet* TDocument::TabOf(const TObject* Editor) {
  TDocument* document = OfEditor(Editor);
  return document ? &document->FSheet : nullptr;
}

void TDocument::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // An editor freed before its tab leaves the document without one; its address may come back.
  if (Operation == TOperation::opRemove && FEditor && AComponent == FEditor) {
    Documents().erase(FEditor);
    FEditor = nullptr;
  }
}

std::wstring TDocument::GetPath() const { return FEditor ? FEditor->GetFilePath() : std::wstring(); }

uint32_t TDocument::GetCodePage() const { return FEditor ? FEditor->GetLines()->GetCodePage() : 0; }

TSysTextType TDocument::GetLineBreaks() const { return FEditor ? FEditor->GetLines()->GetSysTextType() : sttWindows; }

bool TDocument::GetReadOnly() const { return FEditor && FEditor->GetReadOnly(); }

bool TDocument::GetModified() const { return FEditor && FEditor->GetModified(); }

void TDocument::Open(const TOpenRequest& Request, const TOpenDecision& Decision, const TDocumentOpen& How) {
  TQvMemo& memo = *FEditor;
  const std::wstring& path = Request.Path;
  const std::wstring& shown = Request.DisplayPath.empty() ? path : Request.DisplayPath;
  if (Decision.Binary) {
    memo.SetBinaryMode(true);
    memo.SetIsOpenedAsBinaryFile(true);
  }
  TQvMemoStrings* lines = memo.GetLines();
  lines->SetSysTextType(How.LineBreaks);
  memo.SetCodePageXML(How.DeclaredCodePage);
  memo.SetProcessShortcuts(false);
  memo.SetFilePath(shown);
  memo.SetProcessShortcuts(true);
  if (How.Prepare) How.Prepare(memo);
  memo.SetFileTimeStamp(FileWriteTimeUtc(path));
  memo.SetIsASCII(Decision.IsAscii);
  // The code page of the read is set once: an EditorConfig charset this program knows decides
  // the encoding and its mark; any other value is ignored, so that it never forces the ANSI
  // code page onto a file of another encoding.
  uint32_t codePage = Decision.CodePage;
  bool charsetBom = false;
  const bool charsetKnown = How.EditorConfig && EditorConfigCharsetCodePage(memo.GetEdCfg_Charset(), codePage, charsetBom);
  memo.SetUseBOM(charsetBom);
  lines->SetCodePage(codePage);
  if (How.BeforeRead) How.BeforeRead();
  lines->LoadFromFile(path, true);
  // The read records the mark the file has; the project's charset says what it should have.
  if (charsetKnown) memo.SetUseBOM(charsetBom);
  // The lines take the break a save will write, as the line-break commands give it.
  const std::wstring eol = memo.GetEdCfgEndOfLine();
  if (!eol.empty()) lines->SetNewlineType(eol == L"crlf" ? sttWindows : eol == L"lf" ? sttUnix : sttMac);
  memo.SetAddToMRU(!Request.NoRecentList);
}

bool TDocument::Write(const std::wstring& FileName, const TDocumentSave& Options) {
  return FEditor && WriteEditor(*FEditor, FileName, Options);
}

bool TDocument::Save(const std::wstring& FileName, const TDocumentSave& Options) {
  return FEditor && SaveEditor(*FEditor, FileName, Options);
}

bool TDocument::WriteEditor(TQvMemo& memo, const std::wstring& FileName, const TDocumentSave& Options) {
  TQvMemoStrings& lines = *memo.GetLines();
  bool check = true;
  for (;;) {
    bool written;
    int line;
    {
      TCheckedWrite checked(lines, check);
      const std::shared_ptr<void> watch = Options.WatchWrite ? Options.WatchWrite(lines) : nullptr;
      // The document's own file: its save with the clean-ups and backups the settings ask for.
      written = FileName == memo.GetFilePath()
                    ? memo.SaveDocument(Options.Backup, Options.BackupExt, false, false, Options.BackupFolder, false,
                                        false)
                    : memo.SaveToFile(FileName, Options.Backup, Options.BackupExt, false, false, Options.BackupFolder,
                                      false, false);
      line = lines.GetUnencodableLine();
    }
    if (written || !check || line < 0) return written;
    if (!Options.Unencodable || !Options.Unencodable(line, check)) return false;
  }
}

bool TDocument::SaveEditor(TQvMemo& memo, const std::wstring& FileName, const TDocumentSave& Options) {
  if (!WriteEditor(memo, FileName, Options)) return false;
  WaitAfterWrite();
  if (FileExists(FileName)) memo.SetFileTimeStamp(FileWriteTimeUtc(FileName));
  memo.SetFilePath(FileName);
  memo.SetModified(false);
  return true;
}

void TDocument::Reload(uint32_t CodePage) {
  if (!FEditor) return;
  if (CodePage != 0) {
    FEditor->SetIsASCII(false);
    FEditor->GetLines()->SetCodePage(CodePage);
  }
  FEditor->ReloadFile(false);
}

void TDocument::Close() {
  if (FEditor) FEditor->StopTimersAndThreads(false);
  delete &FSheet;
}

#pragma once
// A document: one tab of a main window, the editor that fills it and the state of the file it
// shows (path, encoding, line breaks, read-only and modified), with the open, save, reload and
// close of that file. The main window decides what is opened and asks its questions; the
// document reads and writes. It is owned by its tab sheet, so it goes with the tab, also when
// the tab moves to another main window; the window finds it from the tab or the editor with
// OfTab and OfEditor, without asking any control what type it is.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/OpenDecision.h"
#include "platform/Component.h"
#include "platform/SysUtils.h"

class TElTabSheet;
class TQvMemo;
class TQvMemoStrings;
enum TSysTextType : uint8_t;

// The last-write time (UTC) of a file; 0 when it cannot be read.
TDateTime FileWriteTimeUtc(const std::wstring& FileName);

// What the open of a file takes from its window beside the request and the decision.
struct TDocumentOpen {
  TSysTextType LineBreaks{};   // the breaks of a file that has none
  int DeclaredCodePage = -1;   // the code page the markup declares inside itself; -1 none
  bool EditorConfig = false;   // the project's charset and end of line apply
  // The window's part, once the document has its name and before the read: events, highlighter,
  // project settings, editor settings.
  std::function<void(TQvMemo&)> Prepare;
  // Just before the read (a large file shows its progress from here).
  std::function<void()> BeforeRead;
};

// How a save writes beside the file.
struct TDocumentSave {
  bool Backup = false;
  bool BackupExt = false;
  std::wstring BackupFolder;
  // Asked when the code page cannot hold a character of the text (first on Line): true writes
  // again (with Check cleared: as it is), false gives the save up.
  std::function<bool(int Line, bool& Check)> Unencodable;
  // Held for each write: the window's view of its progress.
  std::function<std::shared_ptr<void>(TQvMemoStrings&)> WatchWrite;
};

class TDocument : public TComponent {
 public:
  // The document of Sheet, which owns it, shown by Editor (a control on Sheet).
  TDocument(TElTabSheet& Sheet, TQvMemo& Editor);
  ~TDocument() override;

  // The document of a tab sheet, or of an editor; nullptr for anything else.
  static TDocument* OfTab(const TObject* Sheet);
  static TDocument* OfEditor(const TObject* Editor);
  // The editor of a tab sheet's document; Control itself when it is a document's editor;
  // nullptr otherwise.
  static TQvMemo* EditorOfTab(const TObject* Sheet);
  static TQvMemo* EditorOf(const TObject* Control);
  // The tab sheet of an editor's document; nullptr for anything else.
  static TElTabSheet* TabOf(const TObject* Editor);

  TElTabSheet& GetSheet() const { return FSheet; }
  // nullptr once the editor has gone before its tab.
  TQvMemo* GetEditor() const { return FEditor; }
  std::wstring GetPath() const;
  uint32_t GetCodePage() const;
  TSysTextType GetLineBreaks() const;
  bool GetReadOnly() const;
  bool GetModified() const;

  // Reads the file of Request into the editor as Decision says. Throws what the read throws;
  // the caller removes the tab then.
  void Open(const TOpenRequest& Request, const TOpenDecision& Decision, const TDocumentOpen& How);
  // Writes the text to FileName: the document's own file with the backups Options ask for, or
  // a copy. True when the file was written.
  bool Write(const std::wstring& FileName, const TDocumentSave& Options);
  // Writes the text to FileName and makes that the document's file, no longer modified.
  bool Save(const std::wstring& FileName, const TDocumentSave& Options);
  // The same two for an editor that may belong to no tab (one its caller made).
  static bool WriteEditor(TQvMemo& Editor, const std::wstring& FileName, const TDocumentSave& Options);
  static bool SaveEditor(TQvMemo& Editor, const std::wstring& FileName, const TDocumentSave& Options);
  // Reads the file again, in CodePage when not 0 (DOS characters then become what the bytes are
  // in it); caret, view, bookmarks and line marks stay, the document is no longer modified.
  // Nothing is read when the file is gone.
  void Reload(uint32_t CodePage = 0);
  // Stops the editor's work and removes the tab with everything on it; this object goes too.
  void Close();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TElTabSheet& FSheet;
  TQvMemo* FEditor;
};

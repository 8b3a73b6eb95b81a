#pragma once
// The recovery folder ("\temp" of the settings folder): copies of modified documents and one
// list of every open tab, written while the user is idle and when Windows ends the session,
// read back at the next start after a crash.
//
// A pass never puts the folder in a state that restores less than before: copies go under new
// names (each through a temporary file, flushed and renamed), only then is the list replaced
// (the same way), and only after that do the files no list names go. The list is the one
// commit point, so a pass stopped at any step leaves the old list with all of its copies, or
// the new one with all of its copies. A document unchanged since its last copy keeps that copy.
// One list covers the documents of every main window of the process.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

// One tab as the list records it.
struct TRecoveryEntry {
  std::wstring Name;     // the copy's name in the folder; the file-name part of Path when none
  std::wstring Path;     // the document's full path (a new document: its name)
  std::wstring Remote;   // its server path
  bool Modified = false;
  bool HasCopy = false;  // a copy was written for it (reading: a file Name exists)
  TDateTime DateTime = 0;
  // How the copy is written and read back: the text is never detected again.
  int CodePage = 0;
  bool Bom = false;
  int LineBreaks = 0;    // TSysTextType
  // The code page the copy's bytes are in (0: CodePage). It differs when the document holds
  // characters its own code page cannot: the copy is then UTF-8 with a mark, and CodePage,
  // Bom and LineBreaks still give the document's own form. A list without it means CodePage.
  int CopyCodePage = 0;
  int CurX = 0, CurY = 0;
  int TopLine = -1;      // the first line in view; -1 when the list does not say
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
  bool NewDocument = false;
  bool Binary = false;   // a binary file in the hex view: its copy is bytes, read back as such
};

// A document as a pass sees it.
struct TRecoveryDocument {
  TRecoveryEntry Entry;
  const void* Identity = nullptr;  // the same document from pass to pass
  uint64_t Version = 0;            // differs whenever the copy's bytes would differ
  // Writes the document's text, as a save would, to File (a new name in the folder).
  std::function<bool(const std::wstring& File)> WriteCopy;
  // When set: the code page the copy just written is in (the writer decides it while writing);
  // otherwise the entry's CopyCodePage.
  std::function<int()> WrittenCodePage;
};

// The steps of a pass, reported before each is taken (tests stop a pass there by throwing).
enum class TRecoveryStep { WriteCopy, ReplaceList, RemoveOtherList, RemoveFile, WriteMark };

class TRecoveryFolder {
 public:
  static constexpr const wchar_t* kIdleList = L"_left.ini";
  static constexpr const wchar_t* kSessionEndList = L"_left.txt";
  static constexpr const wchar_t* kSessionEndMark = L"_QueryEndSession.txt";
  static constexpr const wchar_t* kElevatedMark = L"_elevated.txt";

  explicit TRecoveryFolder(std::wstring Folder) : FFolder(std::move(Folder)) {}
  const std::wstring& Folder() const { return FFolder; }

  // One pass over Docs into the list ListName. StillIdle is asked before each document; when
  // it says no the pass ends there (False) and the list and files already in the folder stay.
  bool WritePass(const std::vector<TRecoveryDocument>& Docs, const std::wstring& ListName,
                 const std::function<bool()>& StillIdle);
  // The list ("_left.txt" before "_left.ini"): sections "0", "1", ... up to the first missing
  // one; values that cannot be read take their defaults. False when there is no list. Whole
  // is False for a list that could not be read, or that has sections beyond the first gap.
  bool ReadList(std::vector<TRecoveryEntry>& Entries, bool* Whole = nullptr) const;
  bool HasList() const;
  // The next restore asks nothing ("_QueryEndSession.txt" or "_elevated.txt").
  bool RestoresSilently() const;
  void WriteSessionEndMark();
  // Deletes every file in the folder (its sub-folders stay).
  void Clear();
  // Copies every file of the folder into a new sub-folder, so that a later pass cannot replace
  // what a restore could not use; the folder's name is returned (empty when nothing was kept).
  std::wstring KeepAside();
  // The marks of a silent restore go: the list and copies that stay after a restore are then
  // offered again only with the question.
  void RemoveSilentMarks();
  std::wstring FileOf(const std::wstring& Name) const { return FFolder + L"\\" + Name; }
  // Forgets which copies hold which documents (the folder was emptied).
  void ForgetCopies() { FCopies.clear(); }

  std::function<void(TRecoveryStep Step, const std::wstring& File)> OnStep;

  // The list's text (UTF-8 with its mark, CR LF).
  static std::string ListText(const std::vector<TRecoveryEntry>& Entries);

 private:
  struct TCopy {
    std::wstring Name;
    uint64_t Version = 0;
    std::wstring Path;
    int CodePage = 0;  // the code page its bytes are in
  };
  std::wstring NewCopyName(const std::wstring& Path);
  void Step(TRecoveryStep S, const std::wstring& File) {
    if (OnStep) OnStep(S, File);
  }
  std::wstring FFolder;
  std::map<const void*, TCopy> FCopies;  // the copy each document had at its last write
  unsigned FSerial = 0;
};

// The process's recovery folder for a settings folder (one object per folder, so every main
// window's pass shares what it knows of the copies).
TRecoveryFolder& RecoveryFolderFor(const std::wstring& SettingsFolder);

// The name of the mutex that the first window of a running instance holds for the recovery
// folder of SettingsFolder: a list whose owner still runs (it may be closing) is no crash's
// leftover, and a new instance takes the folder over only once that owner has gone.
std::wstring RecoveryOwnerName(const std::wstring& SettingsFolder);

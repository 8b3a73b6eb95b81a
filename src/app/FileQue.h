#pragma once
// Per-file memory: for the most recently closed files, where the caret and selection were,
// which rows were folded or bookmarked, the encoding, word wrap, read-only state, hex view,
// right margin and highlighted expressions, given back when the file is opened again.
//
// Each main window owns one TFileQue. The entries live in memory and in "\Data\FileInfo.xml"
// of the settings folder, which several windows and processes may write: a writer that finds
// the file changed since it read it keeps its own new entries in front and appends the ones
// the file holds (the file's last-write time is the only coordination). The file is always
// replaced whole (a temporary file beside it, flushed, renamed over it), so a crash while
// writing leaves the previous file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

class TQvMemo;
class TQvCustomMemo;
class TStringList;

// One remembered file.
struct TFileInfo {
  std::wstring LocalFile = L"New.txt";  // the full path; also the entry's key
  std::wstring RemoteFile;
  TDateTime DateTime = 0;               // the file's last-write time (UTC) when stored
  int LocalRemoteID = 0;
  bool ReadOnly = false;
  bool Wordwrap = false;
  int CurX = 0, CurY = 0, TopLine = 0;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
  std::wstring SelFoldLines, FoldLines, RegionLines, BookmarkLines, LinemarkLines;
  int Enc = 0, EncXML = 0;
  bool BOM = true;
  int HexView = 0;                      // 0 normal, 1 hex view, 2 hex view of a binary file
  int RightMargin = -10;                // -10: nothing stored
  std::wstring HighlightedExpressions;  // joined by "#|#"
  bool Modified = false;                // stored or changed in this process (memory only)
};

// What is stored and given back ([Customize] Store... switches).
struct TFileQueStore {
  bool Cursor = true;
  bool Encoding = false;
  bool HexView = false;
  bool FoldState = true;
  bool Bookmarks = true;
  bool ReadOnly = false;
  bool Wordwrap = true;
  bool RightMargin = false;
  bool HighlightedExpressions = true;
};

// The date-time text of the user's locale (short date, a blank, long time; the time left out
// at exactly midnight), and back. Reading: a text with a blank or a full stop is read in the
// locale, any other as a number of days since 30 December 1899; Default when neither works.
std::wstring LocaleDateTimeText(TDateTime Value);
TDateTime LocaleTextToDateTime(const std::wstring& Text, TDateTime Default);

class TFileQue {
 public:
  // Reads the file (or imports the legacy one); an error is shown once in an error box and
  // the queue keeps what it could read.
  explicit TFileQue(const std::wstring& DataFolder);
  ~TFileQue();
  TFileQue(const TFileQue&) = delete;
  TFileQue& operator=(const TFileQue&) = delete;

  // Remembers one editor's file (documents that may store their state and whose file exists).
  void AddFiledata(TQvMemo& Memo);
  // Writes "\Data\FileInfo.xml", merging what another writer stored meanwhile. Errors leave
  // the file as it was and the entries in memory.
  void SaveFile();
  // Gives a newly loaded editor its file's remembered state.
  void GetFileData(TQvMemo& Memo);
  // When Enc is 50001 (detect), encodings are stored and the file is known: the entry's code
  // page, declared code page and mark.
  void GetEncoding(const std::wstring& LocalPath, const std::wstring& ServerPath, int& EncXML, bool& Bom, int& Enc);
  int GetHexView(const std::wstring& Path);
  // The entry's word wrap; True when word wrap is not stored or the file is unknown.
  bool GetWordWrap(const std::wstring& Path);
  std::wstring GetServerPath(const std::wstring& Path);
  std::wstring GetLocalPath(const std::wstring& ServerPath);
  // The capacity; entries beyond it go from the end at once.
  void SetMaxIndex(int Value);
  int GetMaxIndex() const { return FMaxIndex; }

  TFileQueStore Store;

  // The entries, most recently stored first.
  int Count() const { return static_cast<int>(FInfoList.size()); }
  const TFileInfo& Item(int Index) const { return *FInfoList[static_cast<size_t>(Index)]; }
  // The entry of Path (any letter case), or nullptr.
  const TFileInfo* Find(const std::wstring& Path) const;
  // Puts an entry at the front under its LocalFile (replacing one with that key), marked as
  // stored in this process, and trims to the capacity.
  void Remember(const TFileInfo& Info);
  std::wstring XmlFileName() const;
  std::wstring LegacyFileName() const;

  // The state an editor holds, as an entry would keep it (with the store switches).
  void StoreEditorState(TFileInfo& Info, TQvMemo& Memo) const;

 private:
  int IndexOf(const std::wstring& Path) const;
  void Trim();
  // Appends the file's entries whose keys are not in the list yet. Throws for a file that
  // cannot be read or parsed.
  void LoadFromXML();
  // The legacy INI's entries; the INI is deleted only when it was read whole.
  void ImportLegacyIni();
  // The file's last-write stamp, -1 when missing.
  int64_t FileStamp() const;

  std::wstring FDataFolder;
  int64_t FFileDate = -1;
  int FMaxIndex = 100;
  std::vector<std::unique_ptr<TFileInfo>> FInfoList;
};

#pragma once
// EditorConfig support: finds the ".editorconfig" files that apply to a document, reads the
// properties their sections give to the document's name, merges them (nearer files win) and hands
// the result to the document's editor.
//
// The editor takes the merged values through `TEditorConfigTarget`, which the editor control
// implements with its `EdCfg_*` setters and `ClearEditorConfigProperties`. The reader keeps every
// file it has read in a cache and reads a file again only when its time stamp moves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// "indent_size = tab" asks for the indentation to follow tab_width. The value is kept apart from
// numbers until all files are merged, so that a nearer "tab" still overrides a farther number.
inline constexpr int EdCfgIndentSizeTab = -2;

// A property given the value "unset" removes what a farther file (or an earlier line) set. It
// is kept as this state until all files are merged, where it wins like any nearer value and
// then leaves the property unset: EdCfgSizeUnset for the sizes, EdCfgUnset for the strings.
inline constexpr int EdCfgSizeUnset = -3;
inline constexpr const wchar_t* EdCfgUnset = L"unset";

// The properties one file gives to one document. Integers are -1 and strings empty when not
// given; an explicit "unset" is EdCfgSizeUnset or EdCfgUnset.
struct TProperties {
  bool Root = false;
  std::wstring Indent_style;
  int Indent_size = -1;  // EdCfgIndentSizeTab for "tab"
  int Tab_width = -1;
  std::wstring End_of_line;
  std::wstring Charset;
  std::wstring Trim_trailing_whitespace;  // "true", "false" or empty
  std::wstring Insert_final_newline;      // "true", "false" or empty

  void Reset() { *this = TProperties(); }
  bool operator==(const TProperties&) const = default;
};

// The seven values the editor keeps as its EditorConfig overrides, after merging. The reset values
// are those of the editor's `ClearEditorConfigProperties`.
struct TEditorConfigValues {
  std::wstring IndentStyle;
  int IndentSize = -1;
  int TabWidth = -1;
  std::wstring EndOfLine;
  std::wstring Charset;
  std::wstring TrimTrailingWhitespace;
  std::wstring InsertFinalNewline;

  bool IsEmpty() const { return *this == TEditorConfigValues(); }
  bool operator==(const TEditorConfigValues&) const = default;
};

// What the editor offers the reader: its document's full name, the reset of its overrides and the
// seven setters, called in this order.
class TEditorConfigTarget {
public:
  virtual ~TEditorConfigTarget() = default;
  virtual std::wstring GetFilePath() const = 0;
  virtual void ClearEditorConfigProperties() = 0;
  virtual void SetEdCfg_IndentStyle(const std::wstring& Value) = 0;
  virtual void SetEdCfg_IndentSize(int Value) = 0;
  virtual void SetEdCfg_TabWidth(int Value) = 0;
  virtual void SetEdCfg_EndOfLine(const std::wstring& Value) = 0;
  virtual void SetEdCfg_Charset(const std::wstring& Value) = 0;
  virtual void SetEdCfg_TrimTrailingWhitespace(const std::wstring& Value) = 0;
  virtual void SetEdCfg_InsertFinalNewline(const std::wstring& Value) = 0;
};

// Hands the values to the editor's setters in the fixed order (the tab width after the indent size,
// so that a set tab_width decides the tab size).
void ApplyEditorConfigValues(const TEditorConfigValues& Values, TEditorConfigTarget& Target);

// One ".editorconfig" file as cached: its lines and the last-write time they were read at.
class TEditorConfigFile {
public:
  // Reads the file's lines and last-write time; raises the file error when it cannot be read.
  explicit TEditorConfigFile(const std::wstring& AFileName);

  // Reads the file again when its time stamp moved, then sets in AProperties what the file gives
  // to the document AFileName (a full name). A section glob without "/" matches the document's
  // name in any folder below this file; a glob with "/" matches the document's path relative to
  // this file's folder. Raises EConvertError for an indent_size or tab_width that is neither a
  // whole number, "tab" nor "unset".
  void GetProperties(const std::wstring& AFileName, TProperties& AProperties);

  const std::vector<std::wstring>& GetConfigFile() const { return FConfigFile; }

  double FileTimeStamp = 0;  // last-write time when read (days since 1899-12-30); 0 = unknown
  bool IsRoot = false;       // kept for the record; the search goes by TProperties::Root
  std::wstring szPath;       // full name, the cache key

private:
  void ReadFile();
  std::vector<std::wstring> FConfigFile;
};

// Finder and cache; one per main window, GUI thread only.
class TEditorConfig {
public:
  TEditorConfig();
  ~TEditorConfig();
  TEditorConfig(const TEditorConfig&) = delete;
  TEditorConfig& operator=(const TEditorConfig&) = delete;

  // Clears the editor's overrides, then reads, merges and hands over the properties for its
  // document. Errors (unreadable file, bad number) pass to the caller with the overrides cleared
  // and no setter called. Does nothing for a null editor. The result is always false.
  bool ReadPropertiesFor(TEditorConfigTarget* AMemo);

  // The merged values for a document's full file name, as ReadPropertiesFor hands them over.
  TEditorConfigValues GetValuesFor(const std::wstring& AFileName);

  // The properties of each file that applies, nearest folder first, as read (not merged).
  std::vector<TProperties> CollectProperties(const std::wstring& AFileName);

  int GetCacheCount() const { return static_cast<int>(FConfigFileList.size()); }

  // Merges per-file properties given nearest first: the nearest file that sets a value (or unsets
  // it) decides; sizes of 0 or less never replace another; "tab" for indent_size takes tab_width.
  static TEditorConfigValues MergeProperties(const std::vector<TProperties>& List);

private:
  TEditorConfigFile* FindOrLoad(const std::wstring& AConfigName);

  TEditorConfigFile* FConfigFile = nullptr;  // the file read last
  std::vector<std::unique_ptr<TEditorConfigFile>> FConfigFileList;
};

// What the scan of a "{" group in a glob finds. Positions are 0-based indexes into the glob.
struct TBraceInfo {
  bool isRange = false;   // a numeric or character range
  bool rngIsNum = false;  // numeric range
  int rngWidth = 0;       // width to fill with leading zeros, 0 for none
  wchar_t rngCh1 = 0, rngCh2 = 0;
  int64_t rngInt1 = 0, rngInt2 = 0;
  int commaCount = 0;     // commas at the group's top level
  int nextIdx = -1;       // position after the closing "}"; -1 when the group is not closed
  std::vector<int> ofs;   // start of each alternative
  int ofsCount = 0;
};

// Scans the group opened by the "{" at Pattern[Pos], looking no further than End.
TBraceInfo ScanBrace(const std::wstring& Pattern, int Pos, int End);

// Whether the EditorConfig glob matches the whole name (case-sensitive). Runs in time
// proportional to the glob's length times the name's length, whatever the glob holds, and in
// memory proportional to their sum.
bool GlobMatch(const std::wstring& Pattern, const std::wstring& Name);

// Whether a section glob that holds "/" matches a document's path relative to the folder of its
// ".editorconfig" (folders separated by "/"), as every EditorConfig reader matches such globs: a
// leading "/" only anchors the glob to that folder (as any "/" does), and "/**/" also matches a
// single "/", so that "**/x.txt" takes x.txt in the folder itself too. Same bounds as GlobMatch.
bool GlobMatchPath(const std::wstring& Pattern, const std::wstring& RelativePath);

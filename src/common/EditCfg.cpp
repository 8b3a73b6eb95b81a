// EditorConfig: reading one file's sections and properties, the search up the folder tree, merging
// and handing the values to the editor. Glob matching is in EditCfg.Glob.cpp.
#include "common/EditCfg.h"

#include <cmath>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// The format's limits: a section name, key or value longer than this is ignored (a section
// together with its properties). Besides following the format, this keeps a hostile section name
// of megabytes from being compiled and matched for every document opened below it.
constexpr size_t MaxSectionName = 4096;
constexpr size_t MaxKey = 1024;
constexpr size_t MaxValue = 4096;

// A cached file is read again only when its time stamp moved by more than this (in days, about
// 6.9 seconds), which also absorbs the coarse time stamps of FAT volumes.
constexpr double TimeStampTolerance = 8e-5;

TDateTime LastWriteTime(const std::wstring& FileName) {
  TDateTime t = 0;
  if (!FileAge(FileName, t)) return 0;
  return t;
}

bool IsValidUTF8(const std::vector<uint8_t>& bytes, size_t from) {
  if (from >= bytes.size()) return true;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes.data() + from),
                             static_cast<int>(bytes.size() - from), nullptr, 0) > 0;
}

// The lines of a text file. A byte-order mark chooses UTF-8 or UTF-16; without one the text is
// taken as UTF-8 when it is valid UTF-8 (the encoding EditorConfig files are written in) and in the
// ANSI code page otherwise. Lines end at CR LF, CR or LF and keep their blanks.
std::vector<std::wstring> ReadTextLines(const std::wstring& FileName) {
  TMemoryStream stream;
  stream.LoadFromFile(FileName);
  const std::vector<uint8_t>& bytes = stream.GetBytes();
  const TEncoding* encoding = nullptr;
  size_t start = TEncoding::GetBufferEncoding(bytes.data(), bytes.size(), encoding,
                                              IsValidUTF8(bytes, 0) ? TEncoding::UTF8() : TEncoding::ANSI());
  TStringList lines;
  lines.SetTextStr(encoding->GetString(bytes.data() + start, bytes.size() - start));
  std::vector<std::wstring> out;
  out.reserve(static_cast<size_t>(lines.GetCount()));
  for (int i = 0; i < lines.GetCount(); ++i) out.push_back(lines.Get(i));
  return out;
}

bool StartsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsUnset(const std::wstring& Value) { return SameText(Value, EdCfgUnset); }

// Whole numbers as the platform reads them; "tab" (any case) for indent_size asks for tab_width.
// A negative indent size counts as not given, so that it cannot be mistaken for "tab" or "unset".
int ReadSize(const std::wstring& Value, bool IsIndentSize) {
  if (IsIndentSize && SameText(Value, L"tab")) return EdCfgIndentSizeTab;
  if (IsUnset(Value)) return EdCfgSizeUnset;
  int size = StrToInt(Value);
  return size < 0 ? -1 : size;
}

std::wstring ReadBoolean(const std::wstring& Value) {
  if (Value == L"true" || Value == L"false") return Value;
  return IsUnset(Value) ? EdCfgUnset : std::wstring();
}

std::wstring ReadText(const std::wstring& Value) { return IsUnset(Value) ? EdCfgUnset : Value; }

void ApplyProperty(const std::wstring& Key, const std::wstring& Value, TProperties& P) {
  if (Key == L"indent_style") {
    P.Indent_style = ReadText(Value);
  } else if (Key == L"indent_size") {
    P.Indent_size = ReadSize(Value, true);
  } else if (Key == L"tab_width") {
    P.Tab_width = ReadSize(Value, false);
  } else if (Key == L"end_of_line") {
    P.End_of_line = ReadText(Value);
  } else if (Key == L"charset") {
    P.Charset = ReadText(Value);
  } else if (Key == L"trim_trailing_whitespace") {
    P.Trim_trailing_whitespace = ReadBoolean(Value);
  } else if (Key == L"insert_final_newline") {
    P.Insert_final_newline = ReadBoolean(Value);
  }
}

// Whether a section's glob applies to a document: a glob without "/" matches the document's name
// in any folder below the .editorconfig; one with "/" matches the path below the .editorconfig's
// folder, which RelativePath holds with "/" between folders (empty when the document does not lie
// below it).
bool SectionMatches(const std::wstring& Glob, const std::wstring& Name, const std::wstring& RelativePath) {
  if (Glob.find(L'/') == std::wstring::npos) return GlobMatch(Glob, Name);
  return !RelativePath.empty() && GlobMatchPath(Glob, RelativePath);
}

// The document's path below the folder of ConfigFile, with "/" between folders; empty when the
// document does not lie below that folder.
std::wstring RelativePathBelow(const std::wstring& ConfigFile, const std::wstring& FileName) {
  const std::wstring folder = ExtractFilePath(ConfigFile);
  if (folder.empty() || FileName.size() <= folder.size()) return std::wstring();
  // Windows names ignore case; the folders were taken from the document's own name anyway.
  if (!SameText(FileName.substr(0, folder.size()), folder)) return std::wstring();
  std::wstring rel = FileName.substr(folder.size());
  for (wchar_t& c : rel)
    if (c == L'\\') c = L'/';
  return rel;
}

// The parent of a folder given with its trailing backslash; empty at the top ("C:\", a share
// "\\server\share\", or a name without folders).
std::wstring ParentFolder(const std::wstring& Folder) {
  if (Folder.size() <= 3 && Folder.size() >= 2 && Folder[1] == L':') return std::wstring();
  if (StartsWith(Folder, L"\\\\")) {
    // \\server\share\ is the top of a network path: count the separators after the leading two.
    size_t seps = 0;
    for (size_t i = 2; i < Folder.size(); ++i)
      if (Folder[i] == L'\\') ++seps;
    if (seps <= 2) return std::wstring();
  }
  std::wstring parent = ExtractFilePath(ExcludeTrailingPathDelimiter(Folder));
  if (parent.empty() || parent == L"." || parent == L"\\" || parent == Folder) return std::wstring();
  return IncludeTrailingPathDelimiter(parent);
}

}  // namespace

void ApplyEditorConfigValues(const TEditorConfigValues& Values, TEditorConfigTarget& Target) {
  Target.SetEdCfg_IndentStyle(Values.IndentStyle);
  Target.SetEdCfg_IndentSize(Values.IndentSize);
  Target.SetEdCfg_TabWidth(Values.TabWidth);
  Target.SetEdCfg_EndOfLine(Values.EndOfLine);
  Target.SetEdCfg_Charset(Values.Charset);
  Target.SetEdCfg_TrimTrailingWhitespace(Values.TrimTrailingWhitespace);
  Target.SetEdCfg_InsertFinalNewline(Values.InsertFinalNewline);
}

// ---------------------------------------------------------------------------------------------
// TEditorConfigFile

TEditorConfigFile::TEditorConfigFile(const std::wstring& AFileName) : szPath(AFileName) {
  ReadFile();
}

void TEditorConfigFile::ReadFile() {
  // The time is taken before reading so that a change made meanwhile is seen next time, and kept
  // only once the lines are read, so that a failed read is tried again.
  TDateTime stamp = LastWriteTime(szPath);
  FConfigFile = ReadTextLines(szPath);
  FileTimeStamp = stamp;
}

void TEditorConfigFile::GetProperties(const std::wstring& AFileName, TProperties& AProperties) {
  TDateTime now = LastWriteTime(szPath);
  if (now > 0 && std::fabs(now - FileTimeStamp) > TimeStampTolerance) ReadFile();

  const std::wstring name = ExtractFileName(AFileName);
  const std::wstring relativePath = RelativePathBelow(szPath, AFileName);
  bool inPreamble = true;       // before the first section header
  bool sectionMatches = false;  // the current section's glob matches the name
  for (const std::wstring& line : FConfigFile) {
    std::wstring trimmed = TrimLeft(line);
    if (trimmed.empty() || trimmed[0] == L';' || trimmed[0] == L'#') continue;
    if (line[0] == L'[') {
      // A header starts a new section wherever it stands, also right after a property line.
      inPreamble = false;
      std::wstring glob = line.size() >= 2 ? Trim(line.substr(1, line.size() - 2)) : std::wstring();
      sectionMatches = glob.size() <= MaxSectionName && SectionMatches(glob, name, relativePath);
      continue;
    }
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) continue;
    std::wstring key = Trim(line.substr(0, eq));
    std::wstring value = Trim(line.substr(eq + 1));
    if (key.size() > MaxKey || value.size() > MaxValue) continue;
    if (inPreamble) {
      // "root" belongs to the preamble only; inside a section it is an unknown key.
      if (key == L"root") {
        AProperties.Root = value == L"true";
        IsRoot = AProperties.Root;
      }
    } else if (sectionMatches) {
      ApplyProperty(key, value, AProperties);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TEditorConfig

TEditorConfig::TEditorConfig() = default;
TEditorConfig::~TEditorConfig() = default;

TEditorConfigFile* TEditorConfig::FindOrLoad(const std::wstring& AConfigName) {
  for (const auto& f : FConfigFileList)
    if (f->szPath == AConfigName) return f.get();
  auto file = std::make_unique<TEditorConfigFile>(AConfigName);
  FConfigFileList.push_back(std::move(file));
  return FConfigFileList.back().get();
}

std::vector<TProperties> TEditorConfig::CollectProperties(const std::wstring& AFileName) {
  std::vector<TProperties> list;
  std::wstring folder = ExtractFilePath(AFileName);
  if (folder.empty()) return list;  // a bare name has no folder to search from
  folder = IncludeTrailingPathDelimiter(folder);
  while (!folder.empty()) {
    std::wstring configName = folder + L".editorconfig";
    if (FileExists(configName)) {
      FConfigFile = FindOrLoad(configName);
      TProperties props;
      FConfigFile->GetProperties(AFileName, props);
      list.push_back(props);
      if (props.Root) break;
    }
    folder = ParentFolder(folder);
  }
  return list;
}

TEditorConfigValues TEditorConfig::MergeProperties(const std::vector<TProperties>& List) {
  TProperties merged;
  for (auto it = List.rbegin(); it != List.rend(); ++it) {
    const TProperties& p = *it;
    if (!p.Indent_style.empty()) merged.Indent_style = p.Indent_style;
    if (p.Indent_size > 0 || p.Indent_size == EdCfgIndentSizeTab || p.Indent_size == EdCfgSizeUnset)
      merged.Indent_size = p.Indent_size;
    if (p.Tab_width > 0 || p.Tab_width == EdCfgSizeUnset) merged.Tab_width = p.Tab_width;
    if (!p.End_of_line.empty()) merged.End_of_line = p.End_of_line;
    if (!p.Charset.empty()) merged.Charset = p.Charset;
    if (!p.Trim_trailing_whitespace.empty()) merged.Trim_trailing_whitespace = p.Trim_trailing_whitespace;
    if (!p.Insert_final_newline.empty()) merged.Insert_final_newline = p.Insert_final_newline;
  }
  // What is unset in the end goes to the editor as not given.
  auto text = [](const std::wstring& value) { return value == EdCfgUnset ? std::wstring() : value; };
  auto size = [](int value) { return value == EdCfgSizeUnset ? -1 : value; };
  TEditorConfigValues v;
  v.IndentStyle = text(merged.Indent_style);
  v.TabWidth = size(merged.Tab_width);
  // "tab" means "as wide as a tab": the tab width when one is set, else the editor keeps its own.
  v.IndentSize = merged.Indent_size == EdCfgIndentSizeTab ? v.TabWidth : size(merged.Indent_size);
  v.EndOfLine = text(merged.End_of_line);
  v.Charset = text(merged.Charset);
  v.TrimTrailingWhitespace = text(merged.Trim_trailing_whitespace);
  v.InsertFinalNewline = text(merged.Insert_final_newline);
  return v;
}

TEditorConfigValues TEditorConfig::GetValuesFor(const std::wstring& AFileName) {
  return MergeProperties(CollectProperties(AFileName));
}

bool TEditorConfig::ReadPropertiesFor(TEditorConfigTarget* AMemo) {
  if (!AMemo) return false;
  const std::wstring fileName = AMemo->GetFilePath();
  AMemo->ClearEditorConfigProperties();
  // Everything is read and merged before the first setter runs, so an error leaves the editor
  // with its overrides cleared rather than half applied.
  TEditorConfigValues values = GetValuesFor(fileName);
  ApplyEditorConfigValues(values, *AMemo);
  return false;
}

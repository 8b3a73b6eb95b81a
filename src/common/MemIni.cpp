// TMemIniFile and TMemIniFileW: the in-memory INI files of the settings and language texts.
#include "common/MemIni.h"

#include <algorithm>

#include "platform/FileUtils.h"

using namespace IniFileSupport;

namespace {

// Names are compared by their upper case in the user's locale, so letters beyond A..Z fold too.
std::wstring NameKey(const std::wstring& Name) { return AnsiUpperCase(Name); }

}  // namespace

// A line is an entry (Name "=" Value) or a bare line (Name alone, no value).
struct TMemIniLine {
  // For a bare line this is the whole trimmed line, so Find matches it by its full text.
  std::wstring Name;
  std::wstring Value;
  // Tells "Key=" (true, empty Value) from "Key" (false); ReadString returns an empty string for
  // the first and Default for the second.
  bool HasValue = false;

  std::wstring Text() const { return HasValue ? Name + L"=" + Value : Name; }
};

// Lines keeps the order of the file, duplicates included, because BuildLines writes it back as it
// stands. Keys is only an index into it.
struct TMemIniSection {
  std::wstring Name;
  std::vector<TMemIniLine> Lines;
  // Upper-cased names to the first line that has them; rebuilt lazily after a line goes away.
  std::unordered_map<std::wstring, size_t> Keys;
  // Starts false, so LoadValues can push to Lines directly; the first Find builds the index.
  bool KeysValid = false;

  // Returns the position of the first matching line, or -1. try_emplace keeps the earliest of
  // equal names: for A=1, b=2, a=3 the index is A to 0 and B to 1, so Find("a") gives 0.
  int Find(const std::wstring& Ident) {
    if (!KeysValid) {
      Keys.clear();
      for (size_t i = 0; i < Lines.size(); ++i) Keys.try_emplace(NameKey(Lines[i].Name), i);
      KeysValid = true;
    }
    const auto it = Keys.find(NameKey(Ident));
    return it == Keys.end() ? -1 : static_cast<int>(it->second);
  }

  void Append(TMemIniLine Line) {
    // The size before the push is the new line's position. An invalid index is left alone, since
    // the next Find rebuilds it from all lines.
    if (KeysValid) Keys.try_emplace(NameKey(Line.Name), Lines.size());
    Lines.push_back(std::move(Line));
  }

  void Remove(size_t Index) {
    Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(Index));
    KeysValid = false;
  }
};

// =============================================================================================
// TMemIniFile
// =============================================================================================

TMemIniFile::TMemIniFile(const std::wstring& FileName, const TEncoding* Encoding) : TCustomIniFile(FileName) {
  // Copied, because Rename with Reload needs it long after the constructor's argument may be gone.
  if (Encoding) FRequestedEncoding = *Encoding;
  LoadValues();
}

// Defined here, where TMemIniSection is complete; the unique_ptr elements could not be destroyed
// from the header's forward declaration.
TMemIniFile::~TMemIniFile() = default;

// Returns null for an unknown section. The pointer survives the growth of FSections, as each
// section has its own allocation, but not erasing that section, Clear or a reload. Even this const
// call may rebuild the mutable index.
TMemIniSection* TMemIniFile::FindSection(const std::wstring& Section) const {
  if (!FSectionIndexValid) {
    FSectionIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.try_emplace(NameKey(FSections[i]->Name), i);
    FSectionIndexValid = true;
  }
  const auto it = FSectionIndex.find(NameKey(Section));
  return it == FSectionIndex.end() ? nullptr : FSections[it->second].get();
}

TMemIniSection& TMemIniFile::GetOrAddSection(const std::wstring& Section) {
  if (TMemIniSection* found = FindSection(Section)) return *found;
  auto section = std::make_unique<TMemIniSection>();
  section->Name = Section;
  // FindSection has just made the index valid, so adding one entry keeps it so. The size must be
  // taken before the push to be the new section's position.
  FSectionIndex.try_emplace(NameKey(Section), FSections.size());
  FSections.push_back(std::move(section));
  return *FSections.back();
}

void TMemIniFile::LoadValues() {
  std::vector<std::unique_ptr<TMemIniSection>> sections;
  const TEncoding* requested = FRequestedEncoding ? &*FRequestedEncoding : nullptr;
  TEncoding encoding = requested ? *requested : *TEncoding::ANSI();
  if (!FFileName.empty() && FileExists(FFileName)) {
    // Read and parsed aside: a file that cannot be read leaves the content as it was.
    const TDecodedText decoded = DecodeBytes(ReadFileBytes(FFileName), requested);
    // A mark overrides the encoding asked for: with UTF-8 requested, a file starting with FF FE is
    // later written as UTF-16 LE. Without a mark, the requested encoding stays.
    if (decoded.FromMark || !requested) encoding = decoded.Encoding;
    // The raw pointers stay valid while the vector grows, because it moves only the unique_ptrs,
    // not the sections.
    std::unordered_map<std::wstring, TMemIniSection*> byName;
    TMemIniSection* current = nullptr;
    for (const std::wstring& raw : SplitLines(decoded.Text)) {
      const std::wstring line = Trim(raw);
      // Comments and empty lines are not stored, so UpdateFile writes the file without them.
      if (line.empty() || line[0] == L';') continue;
      if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
        const std::wstring name = Trim(line.substr(1, line.size() - 2));
        // A header seen before continues its section: the lines under [EDITOR] after [Editor]
        // belong to the same section and are written back with it.
        auto [it, added] = byName.try_emplace(NameKey(name), nullptr);
        if (added) {
          sections.push_back(std::make_unique<TMemIniSection>());
          sections.back()->Name = name;
          it->second = sections.back().get();
        }
        current = it->second;
        continue;
      }
      if (!current) continue;
      // Only the first "=" splits: "Key = a=b" gives the name "Key" and the value "a=b". The outer
      // blanks are already trimmed.
      const size_t eq = line.find(L'=');
      if (eq == std::wstring::npos)
        current->Lines.push_back(TMemIniLine{line, L"", false});
      else
        current->Lines.push_back(TMemIniLine{TrimRight(line.substr(0, eq)), TrimLeft(line.substr(eq + 1)), true});
    }
  }
  // From here on the new content replaces the old in one go; every step that can fail on the file
  // lies above.
  FSections = std::move(sections);
  FSectionIndexValid = false;
  FEncoding = encoding;
  FModified = false;
}

std::wstring TMemIniFile::ReadString(const std::wstring& Section, const std::wstring& Ident,
                                     const std::wstring& Default) {
  TMemIniSection* section = FindSection(Section);
  if (!section) return Default;
  const int i = section->Find(Ident);
  // Only the first line of a name counts: with "Key" followed by "Key=5", the result is Default.
  if (i < 0 || !section->Lines[static_cast<size_t>(i)].HasValue) return Default;
  return section->Lines[static_cast<size_t>(i)].Value;
}

// Creates a missing section first. A bare line of that name becomes an entry in its place, and the
// modified flag is set even when the value is the same as before.
void TMemIniFile::WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) {
  TMemIniSection& section = GetOrAddSection(Section);
  const int i = section.Find(Ident);
  if (i >= 0) {
    TMemIniLine& line = section.Lines[static_cast<size_t>(i)];
    line.Value = Value;
    line.HasValue = true;
  } else {
    section.Append(TMemIniLine{Ident, Value, true});
  }
  FModified = true;
}

void TMemIniFile::ReadSection(const std::wstring& Section, TStrings& Strings) {
  std::vector<std::wstring> names;
  // A missing section passes on an empty list; a repeated key appears once for each of its lines.
  if (const TMemIniSection* section = FindSection(Section))
    for (const auto& line : section->Lines) names.push_back(line.Name);
  FillStrings(Strings, names);
}

void TMemIniFile::ReadSections(TStrings& Strings) {
  std::vector<std::wstring> names;
  for (const auto& section : FSections) names.push_back(section->Name);
  FillStrings(Strings, names);
}

void TMemIniFile::ReadSectionValues(const std::wstring& Section, TStrings& Strings) {
  std::vector<std::wstring> lines;
  if (const TMemIniSection* section = FindSection(Section))
    for (const auto& line : section->Lines) lines.push_back(line.Text());
  FillStrings(Strings, lines);
}

void TMemIniFile::EraseSection(const std::wstring& Section) {
  const TMemIniSection* section = FindSection(Section);
  if (!section) return;
  // Found by address, which surely matches since the pointer came from FSections. The erase
  // destroys the section, so the pointer must not be used afterwards.
  FSections.erase(std::find_if(FSections.begin(), FSections.end(),
                               [section](const auto& s) { return s.get() == section; }));
  // The sections behind the erased one have moved down, so the stored positions no longer fit.
  FSectionIndexValid = false;
  FModified = true;
}

void TMemIniFile::DeleteKey(const std::wstring& Section, const std::wstring& Ident) {
  TMemIniSection* section = FindSection(Section);
  if (!section) return;
  const int i = section->Find(Ident);
  if (i < 0) return;
  // Only the first line goes: after deleting A from A=1, A=2, ReadString gives 2. A section left
  // without lines stays and is still written.
  section->Remove(static_cast<size_t>(i));
  FModified = true;
}

bool TMemIniFile::SectionExists(const std::wstring& Section) { return FindSection(Section) != nullptr; }

bool TMemIniFile::ValueExists(const std::wstring& Section, const std::wstring& Ident) {
  TMemIniSection* section = FindSection(Section);
  // A bare line counts here, so this can be true while ReadString returns Default.
  return section && section->Find(Ident) >= 0;
}

void TMemIniFile::Clear() {
  // Clearing an empty INI is no change. The file name and encoding are kept for a later
  // UpdateFile.
  if (!FSections.empty()) FModified = true;
  FSections.clear();
  FSectionIndexValid = false;
}

// A section Editor with Size = 10 gives "[Editor]", "Size=10" and an empty line.
std::vector<std::wstring> TMemIniFile::BuildLines() const {
  std::vector<std::wstring> out;
  for (const auto& section : FSections) {
    out.push_back(L"[" + section->Name + L"]");
    for (const auto& line : section->Lines) out.push_back(line.Text());
    out.emplace_back();
  }
  return out;
}

void TMemIniFile::UpdateFile() {
  const std::vector<std::wstring> lines = BuildLines();
  TEncoding encoding = FEncoding;
  std::vector<uint8_t> bytes = EncodeLines(lines, encoding);
  // A file kept in the ANSI code page is written as UTF-8 with its mark when plain ANSI would not
  // read back as written: characters the code page cannot hold would be replaced, and bytes that
  // happen to form UTF-8 beyond ASCII (text garbled once, such as a quote mark read in the wrong
  // code page) would be taken for UTF-8 by every reader of unmarked files.
  if (encoding.GetCodePage() == 0 && !ReadsBackAs(bytes, lines)) {
    // Local until the write succeeds, so a failed write leaves FEncoding as it was.
    encoding = *TEncoding::UTF8();
    bytes = EncodeLines(lines, encoding);
  }
  WriteFileReplacing(FFileName, bytes);
  // After a switch to UTF-8 the code page is no longer 0, so later calls skip the check and stay
  // with UTF-8.
  FEncoding = encoding;
  FModified = false;
}

// Without Reload the content and modified flag stay, and the next UpdateFile writes them under the
// new name.
void TMemIniFile::Rename(const std::wstring& FileName, bool Reload) {
  FFileName = FileName;
  if (Reload) LoadValues();
}

// =============================================================================================
// TMemIniFileW
// =============================================================================================

std::wstring TMemIniFileW::ReadString(const std::wstring& Section, const std::wstring& Ident,
                                      const std::wstring& Default) {
  // The empty default makes missing, bare and empty look alike, so "Key=" gives Default here but
  // an empty string in TMemIniFile.
  std::wstring value = TMemIniFile::ReadString(Section, Ident, L"");
  return value.empty() ? Default : value;
}

bool TMemIniFileW::ReadWideString(const std::wstring& Key, const std::wstring& ValueName,
                                  const std::wstring& DefValue, std::wstring& Value) {
  std::wstring stored = TMemIniFile::ReadString(Key, ValueName, L"");
  // Must be taken before stored is moved from on the next line.
  const bool found = !stored.empty();
  Value = found ? std::move(stored) : DefValue;
  return found;
}

bool TMemIniFileW::ReadWideStringHint(const std::wstring& Key, const std::wstring& ValueName,
                                      const std::wstring& DefValue, std::wstring& Value) {
  const bool found = ReadWideString(Key, ValueName, DefValue, Value);
  // DefValue is stripped as well: a default of "&Open" arrives as "Open".
  Value.erase(std::remove(Value.begin(), Value.end(), L'&'), Value.end());
  return found;
}

void TMemIniFileW::WriteWideString(const std::wstring& Key, const std::wstring& ValueName,
                                   const std::wstring& Value) {
  // Changes memory only; UpdateFile must follow to reach the disk.
  WriteString(Key, ValueName, Value);
}

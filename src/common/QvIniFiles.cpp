// TIniFile and TQvIniFile (private-profile INI files) and TQvMemIniFile (INI file in memory, sections
// editable, written as UTF-16).
#include "common/QvIniFiles.h"

#include <algorithm>

#include "platform/FileUtils.h"

using namespace IniFileSupport;

// =============================================================================================
// TIniFile and TQvIniFile
// =============================================================================================

TIniFile::~TIniFile() { ProfileFlush(FFileName); }

std::wstring TIniFile::ReadString(const std::wstring& Section, const std::wstring& Ident,
                                  const std::wstring& Default) {
  // Growth 0 allows one read only, so a value longer than the buffer comes back cut instead of
  // being read again with more room.
  return ProfileReadValue(FFileName, Section, Ident, Default, FValueBufferSize, 0);
}

void TIniFile::WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) {
  if (!ProfileWrite(FFileName, Section.c_str(), Ident.c_str(), Value.c_str())) RaiseWriteError(FFileName);
}

void TIniFile::ReadSection(const std::wstring& Section, TStrings& Strings) {
  // The names are fetched before FillStrings clears the list, so a failure while reading leaves
  // Strings as it was.
  FillStrings(Strings, ProfileReadNames(FFileName, &Section, FSectionBufferSize));
}

// A null section asks for section names. The buffer is fixed here and doesn't follow
// FSectionBufferSize, so TQvIniFile gets no more room for section names than TIniFile.
void TIniFile::ReadSections(TStrings& Strings) { FillStrings(Strings, ProfileReadNames(FFileName, nullptr, 16384)); }

void TIniFile::ReadSectionValues(const std::wstring& Section, TStrings& Strings) {
  FillStrings(Strings, ProfileReadSectionLines(FFileName, Section));
}

void TIniFile::EraseSection(const std::wstring& Section) {
  // With key and value both null the call removes the whole section, header included.
  if (!ProfileWrite(FFileName, Section.c_str(), nullptr, nullptr)) RaiseWriteError(FFileName);
}

void TIniFile::DeleteKey(const std::wstring& Section, const std::wstring& Ident) {
  ProfileWrite(FFileName, Section.c_str(), Ident.c_str(), nullptr);
}

void TIniFile::UpdateFile() { ProfileFlush(FFileName); }

// =============================================================================================
// TQvMemIniFile
// =============================================================================================

TQvMemIniFile::TQvMemIniFile(const std::wstring& FileName) : TCustomIniFile(FileName) { LoadValues(); }

// Nothing is written here: edits made since the last UpdateFile are lost with the object.
TQvMemIniFile::~TQvMemIniFile() { Clear(); }

// The list returned still belongs to FSections. The pointer is dead once the section is erased or
// the content is cleared, parsed or loaded again.
THashedStringList* TQvMemIniFile::FindSection(const std::wstring& Section) const {
  const int i = FSections.IndexOf(Section);
  return i < 0 ? nullptr : static_cast<THashedStringList*>(FSections.GetObject(i));
}

// Always appends and doesn't look for an existing section of that name. A caller that wants no
// second one must look first, as WriteString does.
THashedStringList* TQvMemIniFile::AddSection(const std::wstring& Name) {
  auto lines = std::make_unique<THashedStringList>();
  // A new section must follow the current case rule, since SetCaseSensitive reaches only the
  // sections present when it is called.
  lines->SetCaseSensitive(FCaseSensitive);
  THashedStringList* raw = lines.get();
  // From here FSections, created as owner of its objects, frees the list; raw is only a borrowed
  // pointer.
  FSections.AddObject(Name, lines.release());
  return raw;
}

void TQvMemIniFile::Clear() { FSections.Clear(); }

std::wstring TQvMemIniFile::ReadString(const std::wstring& Section, const std::wstring& Ident,
                                       const std::wstring& Default) {
  const THashedStringList* lines = FindSection(Section);
  if (!lines) return Default;
  const int i = lines->IndexOfName(Ident);
  return i < 0 ? Default : lines->GetValueFromIndex(i);
}

// Creates the section at the end when it is missing. An existing key is overwritten where it
// stands, so the order of lines stays. With "a=1" and "a=2" present, writing 3 to "a" gives "a=1"
// and "a=3", the line ReadString finds.
void TQvMemIniFile::WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) {
  THashedStringList* lines = FindSection(Section);
  if (!lines) lines = AddSection(Section);
  // The whole line is built anew, so an existing key also takes on the spelling given in Ident.
  const std::wstring line = Ident + L"=" + Value;
  const int i = lines->IndexOfName(Ident);
  if (i >= 0)
    lines->Put(i, line);
  else
    lines->Add(line);
}

void TQvMemIniFile::ReadSection(const std::wstring& Section, TStrings& Strings) {
  ReadSectionNames(Section, Strings, false);
}

void TQvMemIniFile::ReadSectionNames(const std::wstring& Section, TStrings& Strings, bool bAddToList) {
  Strings.BeginUpdate();
  try {
    // Cleared before the lookup, so a missing section gives an empty list unless names are being
    // added.
    if (!bAddToList) Strings.Clear();
    if (const THashedStringList* lines = FindSection(Section))
      for (int i = 0; i < lines->GetCount(); ++i) Strings.Add(lines->GetName(i));
  } catch (...) {
    Strings.EndUpdate();
    throw;
  }
  Strings.EndUpdate();
}

void TQvMemIniFile::ReadSections(TStrings& Strings) {
  std::vector<std::wstring> names;
  names.reserve(static_cast<size_t>(FSections.GetCount()));
  for (int i = 0; i < FSections.GetCount(); ++i) names.push_back(FSections.Get(i));
  FillStrings(Strings, names);
}

void TQvMemIniFile::ReadSectionValues(const std::wstring& Section, TStrings& Strings) {
  std::vector<std::wstring> values;
  if (const THashedStringList* lines = FindSection(Section))
    for (int i = 0; i < lines->GetCount(); ++i) values.push_back(lines->Get(i));
  FillStrings(Strings, values);
}

void TQvMemIniFile::EraseSection(const std::wstring& Section) {
  // Of several sections with one name only the last goes. The one before it is then what lookups
  // find, so one call doesn't guarantee that the name is gone.
  const int i = FSections.IndexOf(Section);
  if (i >= 0) FSections.Delete(i);
}

void TQvMemIniFile::DeleteKey(const std::wstring& Section, const std::wstring& Ident) {
  if (THashedStringList* lines = FindSection(Section)) {
    // Like EraseSection, this removes only the last of repeated keys: after "a=1" and "a=2",
    // deleting "a" makes ReadString return "1".
    const int i = lines->IndexOfName(Ident);
    if (i >= 0) lines->Delete(i);
  }
}

// As the base class answers: the section exists when it holds a line (a header alone does not
// count). Of two sections with one name, the last is asked, like every other lookup.
bool TQvMemIniFile::SectionExists(const std::wstring& Section) {
  const THashedStringList* lines = FindSection(Section);
  return lines != nullptr && lines->GetCount() > 0;
}

std::vector<std::wstring> TQvMemIniFile::BuildLines() const {
  std::vector<std::wstring> out;
  for (int s = 0; s < FSections.GetCount(); ++s) {
    out.push_back(L"[" + FSections.Get(s) + L"]");
    const auto* lines = static_cast<const THashedStringList*>(FSections.GetObject(s));
    for (int i = 0; i < lines->GetCount(); ++i) out.push_back(lines->Get(i));
    // The separator is skipped by ParseLines, so blank lines don't pile up over repeated loads and
    // saves. For the same reason an empty line stored by SetSection is written but not read back.
    out.emplace_back();
  }
  return out;
}

void TQvMemIniFile::GetStrings(TStrings& List) const {
  const std::vector<std::wstring> lines = BuildLines();
  List.BeginUpdate();
  try {
    for (const auto& line : lines) List.Add(line);
  } catch (...) {
    List.EndUpdate();
    throw;
  }
  List.EndUpdate();
}

void TQvMemIniFile::ParseLines(const std::vector<std::wstring>& Lines) {
  Clear();
  THashedStringList* current = nullptr;
  for (const std::wstring& line : Lines) {
    // Comments and empty lines are not stored, so loading a file and calling UpdateFile writes it
    // without them. Only a ";" in the very first position counts; " ;x" is kept as a line.
    if (line.empty() || line[0] == L';') continue;
    // "[ Main ]" has 8 characters; the 6 between the brackets are taken and trimmed to "Main".
    // With a blank after the "]" the text is no header and is handled as an ordinary line.
    if (line[0] == L'[' && line.back() == L']' && line.size() >= 2) {
      // A repeated name gives a second section: nothing of either is lost.
      current = AddSection(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Lines ahead of the first header belong to no section and are dropped.
    if (!current) continue;
    // The first "=" divides key from value, so a value may hold more of them: "Key = a=b" splits
    // at 4 and is stored as "Key= a=b", with the value " a=b".
    const size_t eq = line.find(L'=');
    if (eq == std::wstring::npos)
      current->Add(line);
    else
      current->Add(Trim(line.substr(0, eq)) + line.substr(eq));
  }
}

void TQvMemIniFile::SetStrings(const TStrings& List) {
  std::vector<std::wstring> lines;
  lines.reserve(static_cast<size_t>(List.GetCount()));
  for (int i = 0; i < List.GetCount(); ++i) lines.push_back(List.Get(i));
  ParseLines(lines);
}

void TQvMemIniFile::LoadValues() {
  // A missing file counts as an empty one, so a Rename with Reload to a name that doesn't exist
  // yet discards the content held.
  if (FFileName.empty() || !FileExists(FFileName)) {
    Clear();
    return;
  }
  // Read and decoded before anything is removed, so a failed read keeps the content.
  const TDecodedText text = DecodeBytes(ReadFileBytes(FFileName), nullptr);
  ParseLines(SplitLines(text.Text));
}

// The byte-order mark written first is what makes DecodeBytes recognise UTF-16 at the next load.
void TQvMemIniFile::UpdateFile() { WriteFileReplacing(FFileName, EncodeLines(BuildLines(), *TEncoding::Unicode())); }

void TQvMemIniFile::Rename(const std::wstring& FileName, bool Reload) {
  // Set before loading because LoadValues reads from FFileName. Without Reload the content stays,
  // and the next UpdateFile writes it under the new name.
  FFileName = FileName;
  if (Reload) LoadValues();
}

void TQvMemIniFile::MoveSectionUp(const std::wstring& Section, int index) {
  THashedStringList* lines = FindSection(Section);
  // Index 0 has no line above it. Indexes count all lines of the section, bare ones too.
  if (lines && index > 0 && index < lines->GetCount()) lines->Exchange(index, index - 1);
}

void TQvMemIniFile::MoveSectionDown(const std::wstring& Section, int index) {
  THashedStringList* lines = FindSection(Section);
  // The last line can't move down: with 3 lines, index 1 is the highest accepted.
  if (lines && index >= 0 && index < lines->GetCount() - 1) lines->Exchange(index, index + 1);
}

void TQvMemIniFile::RenameSection(const std::wstring& OldName, const std::wstring& NewName) {
  const int i = FSections.IndexOf(OldName);
  // The section keeps its place in the file. NewName is neither trimmed nor compared with the
  // others; if it is already in use, lookups find whichever section stands later.
  if (i >= 0) FSections.Put(i, NewName);
}

void TQvMemIniFile::SetSection(const std::wstring& Section, const TStrings& List, bool bAddKey) {
  // Copied first: List may be a view of this very section.
  std::vector<std::wstring> kept;
  for (int i = 0; i < List.GetCount(); ++i) {
    const std::wstring line = List.Get(i);
    if (!line.empty() && line[0] == L';') continue;
    // With bAddKey "a=b" becomes "1=a=b". All such lines share the key "1", so ReadString reaches
    // only the last one, while ReadSectionValues gives them all.
    kept.push_back(bAddKey ? L"1=" + line : line);
  }
  EraseSection(Section);
  THashedStringList* lines = AddSection(Trim(Section));
  lines->BeginUpdate();
  for (const auto& line : kept) lines->Add(line);
  lines->EndUpdate();
}

void TQvMemIniFile::SortSection(const std::wstring& Section) {
  // Sorted in place and whole: lines that share a name and bare lines are the user's data too.
  THashedStringList* lines = FindSection(Section);
  if (!lines || lines->GetCount() < 2) return;
  // Whole lines are compared, so sorting can change which repeated key comes last: "a=2", "a=1"
  // becomes "a=1", "a=2", and ReadString then returns "2" instead of "1".
  lines->CustomSort([](TStringList* List, int Index1, int Index2) {
    return AnsiCompareText(List->Get(Index1), List->Get(Index2));
  });
}

void TQvMemIniFile::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // Each list notices the new rule at its next lookup and rebuilds its tables.
  FSections.SetCaseSensitive(Value);
  // Keys are looked up in each section's own list, so the rule has to be set there as well as on
  // the section names.
  for (int i = 0; i < FSections.GetCount(); ++i)
    static_cast<THashedStringList*>(FSections.GetObject(i))->SetCaseSensitive(Value);
}

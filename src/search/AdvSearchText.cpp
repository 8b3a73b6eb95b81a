// The search worker's work on one text and on folders; no thread and no window here.
#include "search/AdvSearchText.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <set>
#include <utility>

#include "common/QvUniUtils.h"
#include "platform/RegEx.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace advsearch {

namespace {

constexpr size_t kShownMax = 257;   // characters of a line shown in a row
constexpr int kBeforeMatch = 80;    // characters kept before a match far into a long line

const std::wstring& WordDelimiters() {
  static const std::wstring s = [] {
    std::wstring d = L"\t \u00A0()[]{},.;:\"=<>+/\\?!|&^*#$%~'`";
    d += L"\u00A8\u00A4\u00B4\u2014\u2018\u2019\u201B\u201C\u201D\u201F\u2022\u2026\u2032\u2033\u2034\u2039"
         L"\u203A\u203C\u180E";
    for (wchar_t c = 0x2000; c <= 0x200B; ++c) d += c;
    d += L"\u202F\u205F\u3000\uFEFF\r\n";
    return d;
  }();
  return s;
}

const std::wstring& TagScanDelimiters() {
  static const std::wstring s = L" ()[]{},.:;\"=<>+-/\\?!%&^*'`\u00A4\u00B4\r\n";
  return s;
}

// Each extension followed by a blank, so ".mp" never matches inside ".mp4".
const std::wstring& SkippedExtensions() {
  static const std::wstring s =
      L".264 .3g2 .3gp .asf .asx .h264 .m2t .mt2s .m4v .mod .mts .mpg .ogv .swf .vob .wmv .m4a .m4b .m4p "
      L".midi .ogg .pmc .uax .wav .wma .3ga .aac .aiff .cda .flac .emf .ico .icon .jpeg .jpg .png .gif .pdf "
      L".tif .tiff .svg .wmf .bmp .avi .mpeg .mp2 .mp4 .mp3 .mkv .fla .flv .psd .img .doc .rtf .xls ";
  return s;
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// Counts line feeds in T[From, To).
int LineFeeds(const std::wstring& T, size_t From, size_t To) {
  return static_cast<int>(std::count(T.begin() + static_cast<ptrdiff_t>(From), T.begin() + static_cast<ptrdiff_t>(To), L'\n'));
}

// The row of a match at 0-based P with length Len in T; Line is the match's line.
void FillRow(const std::wstring& T, size_t P, size_t Len, int Line, int HexBytesPerRow, TAdvSearchItem& Item,
             TRowTextArena& Texts) {
  Item.slen = Item.len = static_cast<int>(Len);
  if (HexBytesPerRow > 0) {
    const size_t b = static_cast<size_t>(HexBytesPerRow);
    const size_t rowStart = P / b * b;
    Item.sText = Texts.Put(std::wstring_view(T).substr(rowStart, b));
    Item.line = 0;
    Item.posx = static_cast<int>(P) + 1;
    Item.textoffset = static_cast<int>(rowStart) + 1;
    Item.sHexAddress = Texts.Put(HexAddress(static_cast<int64_t>(rowStart)));
    return;
  }
  const size_t prevLF = P == 0 ? std::wstring::npos : T.rfind(L'\n', P - 1);
  const size_t lineStart = prevLF == std::wstring::npos ? 0 : prevLF + 1;
  size_t lineEnd = T.find(L'\n', P);
  if (lineEnd == std::wstring::npos) lineEnd = T.size();
  // The CR of a CR LF break is no part of the line shown.
  if (lineEnd > P && lineEnd > lineStart && T[lineEnd - 1] == L'\r') --lineEnd;
  Item.line = Line;
  Item.posx = static_cast<int>(P - lineStart);
  Item.sText = Texts.Put(ShownLine(T.substr(lineStart, lineEnd - lineStart), Item.posx, Item.textoffset));
}

}  // namespace

bool IsWordDelimiter(wchar_t c) { return WordDelimiters().find(c) != std::wstring::npos; }
bool IsTagScanDelimiter(wchar_t c) { return TagScanDelimiters().find(c) != std::wstring::npos; }

bool IsSkippedExtension(const std::wstring& Ext) {
  if (Ext.size() < 2 || Ext[0] != L'.') return false;
  static const std::wstring listed = L" " + SkippedExtensions();
  return listed.find(L" " + Lower(Ext) + L" ") != std::wstring::npos;
}

bool IsWholeWord(const std::wstring& T, size_t Pos, size_t Len) {
  if (Pos > 0 && !IsWordDelimiter(T[Pos - 1])) return false;
  if (Pos + Len < T.size() && !IsWordDelimiter(T[Pos + Len])) return false;
  return true;
}

bool IsInTagName(const std::wstring& T, size_t Pos) {
  for (size_t i = std::min(Pos, T.size()); i-- > 0;)
    if (IsTagScanDelimiter(T[i])) return T[i] == L'<';
  return false;
}

std::wstring ShownLine(std::wstring Line, int PosX, int& TextOffset) {
  TextOffset = 0;
  // Taken by value: a short line (nearly every one) is handed back without another copy.
  if (Line.size() <= kShownMax) return Line;
  size_t from = 0;
  std::wstring out;
  if (PosX > kBeforeMatch) {
    from = static_cast<size_t>(PosX - kBeforeMatch);
    TextOffset = PosX - (kBeforeMatch + 3);
    out = L"...";
  }
  out.append(Line, from, kShownMax);
  if (from + kShownMax < Line.size()) out += L"...";
  return out;
}

std::wstring HexAddress(int64_t Offset) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring digits;
  for (uint64_t v = static_cast<uint64_t>(Offset); v != 0 || digits.size() < 8; v >>= 4)
    digits.insert(digits.begin(), kDigits[v & 15]);
  return L"0x" + digits;
}

std::wstring AdjustLineBreaks(const std::wstring& Find, const std::wstring& T) {
  if (Find.find(L'\r') == std::wstring::npos || T.find(L"\r\n") != std::wstring::npos) return Find;
  std::wstring out;
  out.reserve(Find.size());
  for (size_t i = 0; i < Find.size(); ++i) {
    if (Find[i] == L'\r' && i + 1 < Find.size() && Find[i + 1] == L'\n') continue;
    out += Find[i];
  }
  return out;
}

int SearchText(const std::wstring& T, const TTextSearch& Search, TPerlRegEx& Re,
               const std::function<void(TAdvSearchItem&&)>& Emit) {
  const TAdvSearchOptions& o = Search.Options;
  if (T.empty() || o.sFind.empty()) return 0;
  const std::wstring find = AdjustLineBreaks(o.sFind, T);
  const bool listing = o.bListItemsFound && !o.bCount;
  size_t from = static_cast<size_t>(std::max(Search.Start, 1) - 1);
  if (from >= T.size()) return 0;
  // Lines are counted on from the last place looked at, never from the text start again.
  size_t counted = 0;
  int line = 0;
  auto lineAt = [&](size_t p) {
    line += LineFeeds(T, counted, p);
    counted = p;
    return line;
  };
  int rows = 0;
  // Every row of the text shares one copy of its path.
  const TRowString file = TRowString::Shared(Search.File);
  std::unique_ptr<TRowTextArena> ownTexts;
  if (!Search.Texts) ownTexts = std::make_unique<TRowTextArena>();
  TRowTextArena& texts = Search.Texts ? *Search.Texts : *ownTexts;
  auto emit = [&](size_t p, size_t len) {
    TAdvSearchItem item;
    item.sFile = file;
    item.wsMatch = texts.Put(std::wstring_view(T).substr(p, len));
    if (listing)
      FillRow(T, p, len, lineAt(p), Search.HexBytesPerRow, item, texts);
    else
      item.slen = item.len = static_cast<int>(len);
    Emit(std::move(item));
    ++rows;
  };
  if (o.bRegular) {
    TPerlRegExOptions opts{preMultiLine};
    if (!o.bCase) opts.Include(preCaseLess);
    Re.SetOptions(opts);
    Re.SetRegEx(find);
    Re.SetSubject(T);
    Re.SetStart(static_cast<int>(from) + 1);
    while (Re.MatchAgain()) {
      if (Search.Stop && Search.Stop()) break;
      emit(static_cast<size_t>(Re.GetMatchedOffset() - 1), static_cast<size_t>(Re.GetMatchedLength()));
    }
    return rows;
  }
  const bool skipSyntax = (o.bSkipComments || o.bSkipStrings) && Search.InSkippedSyntax;
  const int n = static_cast<int>(find.size());
  int at = static_cast<int>(from) + 1;
  while (at <= static_cast<int>(T.size())) {
    if (Search.Stop && Search.Stop()) break;
    const int pos = WFindText(find, T, at, 0, !o.bCase);
    if (pos <= 0) break;
    const size_t p = static_cast<size_t>(pos - 1);
    bool accept = true;
    if (o.bSkipTags && IsInTagName(T, p)) accept = false;
    if (accept && o.bMatchWord && !IsWholeWord(T, p, find.size())) accept = false;
    if (accept && skipSyntax) {
      const int ln = lineAt(p);
      const size_t prevLF = p == 0 ? std::wstring::npos : T.rfind(L'\n', p - 1);
      const int col = static_cast<int>(p - (prevLF == std::wstring::npos ? 0 : prevLF + 1));
      if (Search.InSkippedSyntax(ln, col)) accept = false;
    }
    if (accept) emit(p, find.size());
    at = pos + n;
  }
  return rows;
}

// ---- Files ------------------------------------------------------------------------------------------

void SwapByteOrder(std::wstring& S) {
  for (wchar_t& c : S) c = static_cast<wchar_t>(((c & 0xFF) << 8) | ((c >> 8) & 0xFF));
}

namespace {

// Bytes decoded into Text, which keeps its room: one buffer serves a whole folder run.
void Decode(uint32_t CodePage, const unsigned char* Bytes, size_t Count, std::wstring& Text) {
  Text.clear();
  if (Count == 0) return;
  // A character never takes more code units than its bytes: one conversion into room enough.
  Text.resize(Count);
  int n = MultiByteToWideChar(CodePage, 0, reinterpret_cast<const char*>(Bytes), static_cast<int>(Count), Text.data(),
                              static_cast<int>(Count));
  if (n <= 0) {
    // The converter refused (for example a code page without that character table): the
    // platform's conversion, which raises with its own message.
    Text = (CodePage == CP_UTF8 ? TEncoding::UTF8() : TEncoding::ANSI())->GetString(Bytes, Count);
    return;
  }
  Text.resize(static_cast<size_t>(n));
}

}  // namespace

bool ReadSearchFile(const std::wstring& Path, std::wstring& Text) {
  std::string bytes;
  return ReadSearchFile(Path, Text, bytes);
}

bool ReadSearchFile(const std::wstring& Path, std::wstring& Text, std::string& Bytes) {
  Text.clear();
  if (!ReadFileBytes(Path, -1, Bytes)) return false;
  DecodeSearchBytes(Bytes, Text);
  return true;
}

bool ReadFileBytes(const std::wstring& Path, int64_t SizeHint, std::string& Bytes) {
  constexpr int64_t kMax = int64_t(1) << 31;  // texts are indexed by int
  Bytes.clear();
  HANDLE h = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  if (SizeHint < 0) {
    LARGE_INTEGER size{};
    ok = GetFileSizeEx(h, &size) != 0;
    SizeHint = size.QuadPart;
  }
  ok = ok && SizeHint >= 0 && SizeHint < kMax;
  if (ok) {
    // One read of the expected size and one byte more tells at once whether the file ended
    // there; a file that grew since it was listed is read on to its end.
    size_t got = 0;
    Bytes.resize(static_cast<size_t>(SizeHint) + 1);
    for (;;) {
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(Bytes.size() - got, 1u << 24));
      ok = ReadFile(h, Bytes.data() + got, want, &n, nullptr) != 0;
      got += n;
      if (!ok || n == 0 || got < Bytes.size()) break;
      if (static_cast<int64_t>(Bytes.size()) >= kMax) {
        ok = false;
        break;
      }
      Bytes.resize(std::min<size_t>(Bytes.size() * 2, static_cast<size_t>(kMax)));
    }
    Bytes.resize(got);
  }
  CloseHandle(h);
  if (!ok) Bytes.clear();
  return ok;
}

void DecodeSearchBytes(const std::string& Bytes, std::wstring& Text) {
  Text.clear();
  const auto* u = reinterpret_cast<const unsigned char*>(Bytes.data());
  if (Bytes.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
    const bool big = u[0] == 0xFE;
    const size_t units = (Bytes.size() - 2) / 2;
    Text.resize(units);
    for (size_t i = 0; i < units; ++i) {
      const unsigned lo = u[2 + 2 * i], hi = u[3 + 2 * i];
      Text[i] = static_cast<wchar_t>(big ? (lo << 8 | hi) : (hi << 8 | lo));
    }
    size_t lead = 0;
    while (lead < Text.size() && (Text[lead] == 0xFEFF || Text[lead] == 0xFFFE)) ++lead;
    Text.erase(0, lead);
    return;
  }
  if (Bytes.size() >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
    Decode(CP_UTF8, u + 3, Bytes.size() - 3, Text);
    return;
  }
  bool ascii = false;
  Decode(IsUTF8String(Bytes, ascii) ? CP_UTF8 : CP_ACP, u, Bytes.size(), Text);
}

// ---- Folders ------------------------------------------------------------------------------------------

std::vector<std::wstring> SplitFolders(const std::wstring& Folders) {
  std::vector<std::wstring> out;
  size_t at = 0;
  while (at <= Folders.size()) {
    size_t semi = Folders.find(L';', at);
    if (semi == std::wstring::npos) semi = Folders.size();
    std::wstring f = Folders.substr(at, semi - at);
    at = semi + 1;
    if (f.empty()) continue;
    if (f.back() != L'\\' && f.back() != L'/') f += L'\\';
    out.push_back(std::move(f));
  }
  return out;
}

std::wstring FolderMask(const std::wstring& FileTypes) {
  if (FileTypes.empty() || FileTypes.find_first_of(L";,") != std::wstring::npos) return L"*.*";
  return FileTypes;
}

namespace {
bool WildMatch(const wchar_t* n, const wchar_t* m) {
  // Iterative "*" matching with one backtrack point.
  const wchar_t *star = nullptr, *retry = nullptr;
  while (*n) {
    if (*m == L'*') {
      star = ++m;
      retry = n;
    } else if (*m == L'?' || std::towlower(*m) == std::towlower(*n)) {
      ++m;
      ++n;
    } else if (star) {
      m = star;
      n = ++retry;
    } else {
      return false;
    }
  }
  while (*m == L'*') ++m;
  return *m == 0;
}
}  // namespace

bool MatchesMask(const std::wstring& Name, const std::wstring& Mask) {
  if (Mask == L"*.*" || Mask == L"*") return true;
  return WildMatch(Name.c_str(), Mask.c_str());
}

bool TypeListAccepts(const std::wstring& Ext, const std::wstring& FileTypes, const std::wstring& Mask) {
  if (Mask != L"*.*") return true;
  const std::wstring list = Lower(FileTypes);
  if (list.empty() || list.find(L"*.*") != std::wstring::npos) return true;
  if (Ext.empty()) return false;
  const std::wstring e = Lower(Ext);
  for (size_t i = 0; i + e.size() <= list.size(); ++i) {
    size_t k = 0;
    while (k < e.size() && (list[i + k] == e[k] || list[i + k] == L'?')) ++k;
    if (k < e.size()) continue;
    const size_t after = i + e.size();
    if (after == list.size() || list[after] == L' ' || list[after] == L',' || list[after] == L';') return true;
  }
  return false;
}

namespace {

// An entry of a folder listing.
struct TFolderEntry {
  std::wstring Name;
  DWORD Attributes = 0;
  int64_t Size = 0;
};

// The entries of an open folder in the file system's order, read in large fetches (a few calls
// for a whole folder instead of one per entry), and the folder's file number from its "."
// entry (0 when it has none: a drive's top folder). Asking the folder itself for its number
// costs the system far more (under Wine, milliseconds: a query of the volume). False when the
// system cannot list the folder so.
bool ReadEntries(HANDLE H, std::vector<TFolderEntry>& Out, uint64_t& Id) {
  Id = 0;
  // 8-byte aligned room for a few thousand entries.
  static thread_local std::vector<uint64_t> buf(32 * 1024);
  const DWORD bytes = static_cast<DWORD>(buf.size() * sizeof(uint64_t));
  for (bool first = true;; first = false) {
    if (!GetFileInformationByHandleEx(H, FileIdBothDirectoryInfo, buf.data(), bytes))
      return GetLastError() == ERROR_NO_MORE_FILES || !first;
    const auto* at = reinterpret_cast<const unsigned char*>(buf.data());
    for (;;) {
      const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      TFolderEntry entry;
      entry.Name.assign(e->FileName, e->FileNameLength / sizeof(wchar_t));
      entry.Attributes = e->FileAttributes;
      entry.Size = e->EndOfFile.QuadPart;
      if (entry.Name == L".") Id = static_cast<uint64_t>(e->FileId.QuadPart);
      Out.push_back(std::move(entry));
      if (e->NextEntryOffset == 0) break;
      at += e->NextEntryOffset;
    }
  }
}

// The number of a folder without a "." entry, asked of the folder itself.
uint64_t FolderNumber(HANDLE H) {
  BY_HANDLE_FILE_INFORMATION bh{};
  if (!GetFileInformationByHandle(H, &bh)) return 0;
  return (uint64_t(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
}

// The same through the find functions, where the system lists no folder by its handle.
bool FindEntries(const std::wstring& Folder, std::vector<TFolderEntry>& Out) {
  WIN32_FIND_DATAW fd{};
  // No short names (making them costs time for every entry) and the entries fetched in large
  // batches.
  HANDLE h = FindFirstFileExW((Folder + L"*.*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return false;
  do {
    Out.push_back({fd.cFileName, fd.dwFileAttributes, (int64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return true;
}

// Seen holds the folders walked, by file number, so a folder reached twice (through a link the
// attributes did not show) is walked once. The walk never follows a reparse point, so it stays
// on the volume it starts on and the number alone tells folders apart.
void Walk(const std::wstring& Folder, const std::wstring& Mask, const std::wstring& FileTypes, bool bSub,
          const std::function<void(TListedFile&&)>& OnFile, const std::function<bool()>& Stop,
          std::set<uint64_t>& Seen) {
  // One handle serves the folder's identity and its listing.
  HANDLE h = CreateFileW(Folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::vector<TFolderEntry> entries;
  if (h != INVALID_HANDLE_VALUE) {
    uint64_t id = 0;
    const bool listed = ReadEntries(h, entries, id);
    if (id == 0) id = FolderNumber(h);
    CloseHandle(h);
    if (id != 0 && !Seen.insert(id).second) return;
    if (!listed) {
      entries.clear();
      if (!FindEntries(Folder, entries)) return;
    }
  } else if (!FindEntries(Folder, entries)) {
    return;
  }
  std::vector<std::wstring> subFolders;
  for (TFolderEntry& e : entries) {
    if (Stop && Stop()) return;
    const std::wstring& name = e.Name;
    if (name == L"." || name == L"..") continue;
    if (e.Attributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (bSub && !(e.Attributes & FILE_ATTRIBUTE_REPARSE_POINT)) subFolders.push_back(name);
      continue;
    }
    if (!MatchesMask(name, Mask)) continue;
    const size_t dot = name.rfind(L'.');
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    if (!TypeListAccepts(ext, FileTypes, Mask) || IsSkippedExtension(ext)) continue;
    OnFile({Folder + name, e.Size});
  }
  entries.clear();
  entries.shrink_to_fit();
  // Sub-folders after the folder's own files, in the order the listing gave them.
  for (const std::wstring& sub : subFolders) {
    if (Stop && Stop()) return;
    Walk(Folder + sub + L"\\", Mask, FileTypes, bSub, OnFile, Stop, Seen);
  }
}

}  // namespace

void WalkFolder(const std::wstring& Folder, const std::wstring& FileTypes, bool bSubFolders,
                const std::function<void(const std::wstring& Path)>& OnFile, const std::function<bool()>& Stop) {
  WalkFolderFiles(Folder, FileTypes, bSubFolders, [&](TListedFile&& File) { OnFile(File.Path); }, Stop);
}

void WalkFolderFiles(const std::wstring& Folder, const std::wstring& FileTypes, bool bSubFolders,
                     const std::function<void(TListedFile&& File)>& OnFile, const std::function<bool()>& Stop) {
  std::set<uint64_t> seen;
  std::wstring f = Folder;
  if (!f.empty() && f.back() != L'\\' && f.back() != L'/') f += L'\\';
  Walk(f, FolderMask(FileTypes), FileTypes, bSubFolders, OnFile, Stop, seen);
}

}  // namespace advsearch

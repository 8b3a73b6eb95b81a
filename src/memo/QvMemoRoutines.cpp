/*
 * Provides the memo's free helper functions: scanning blanks and keywords in a row, turning
 * colours, font styles and text into HTML or RTF pieces, converting code pages, and ordering
 * selections. Text positions are 1-based, so the code subtracts one wherever it indexes a string.
 * The functions work on their arguments alone, apart from the file size query and the data folder,
 * which lives in one string shared by its getter and setter.
 */
#include "memo/QvMemoRoutines.h"

#include <shlwapi.h>

#include <utility>

#include "common/QvUniUtils.h"
#include "memo/QvMemoStrings.h"
#include "platform/StringList.h"

namespace {

bool IsBlank(wchar_t c) { return c == L'\t' || c == L' ' || c == 0x00A0; }

// The string is built on the first call, so the folder can be set or read even while other statics
// are being initialized.
std::wstring& DataFolder() {
  static std::wstring folder;
  return folder;
}

}  // namespace

// A Pos beyond the end comes back unchanged, one below 1 starts at 1, and a row with only blanks
// left gives its length + 1.
int SkipBlanks(const std::wstring& S, int Pos) {
  const int n = static_cast<int>(S.size());
  if (Pos > n) return Pos;
  int i = Pos < 1 ? 1 : Pos;
  while (i <= n && IsBlank(S[static_cast<size_t>(i - 1)])) ++i;
  return i;
}

std::wstring TrimLeftBlanks(const std::wstring& S, bool IncludeTabs) {
  size_t i = 0;
  while (i < S.size() && (S[i] == L' ' || S[i] == 0x00A0 || (IncludeTabs && S[i] == L'\t'))) ++i;
  return S.substr(i);
}

// Tabs at the end are kept, and they also stop the trimming.
std::wstring TrimRightBlanks(const std::wstring& S) {
  size_t n = S.size();
  while (n > 0 && (S[n - 1] == L' ' || S[n - 1] == 0x00A0)) --n;
  return S.substr(0, n);
}

bool KeywordAtPos(const std::wstring& Keyword, const std::wstring& Line, int Pos, int LineLength,
                  bool CaseSensitive) {
  const int k = static_cast<int>(Keyword.size());
  if (k == 0 || LineLength < k || LineLength < Pos + k - 1 || Pos < 1) return false;
  // LineLength may claim more than Line holds; never read past it.
  if (Pos - 1 + k > static_cast<int>(Line.size())) return false;
  return WCompareChars(Keyword.data(), Line.data() + Pos - 1, k, CaseSensitive);
}

// Leading spaces of Keyword must match the run of spaces before Pos exactly, while Pos itself is
// at the first other character. " rem" fits "a rem b" at 3, but not "a  rem b" at 4, where two
// spaces precede it. The comparison is case-sensitive.
bool SpacedKeywordAtPos(const std::wstring& Keyword, const std::wstring& Line, int Pos, int LineLength) {
  const int k = static_cast<int>(Keyword.size());
  if (k == 0 || LineLength < Pos + k - 1 || Pos < 1) return false;
  const int lineLen = static_cast<int>(Line.size());
  auto exactAt = [&](int from, int count) {
    if (from - 1 + count > lineLen) return false;
    return Keyword.compare(static_cast<size_t>(k - count), static_cast<size_t>(count), Line,
                           static_cast<size_t>(from - 1), static_cast<size_t>(count)) == 0;
  };
  if (Keyword[0] != L' ' || LineLength <= 0) return exactAt(Pos, k);
  int i = 0;
  while (i < k && Keyword[static_cast<size_t>(i)] == L' ') ++i;
  // The run of spaces directly before Pos, counted no further than one more than needed.
  int count = 0;
  for (int p = Pos - 1; p >= 1 && p <= lineLen && count <= i; --p) {
    if (Line[static_cast<size_t>(p - 1)] != L' ') break;
    ++count;
  }
  if (count != i) return false;
  return exactAt(Pos, k - i);
}

// Runs of digits compare by value, so "file2" sorts before "file10".
int CompareNatural(TStringList* List, int Index1, int Index2) {
  if (!List) return 0;
  return StrCmpLogicalW(List->Get(Index1).c_str(), List->Get(Index2).c_str());
}

uint32_t IndentGuideColor(int Level) {
  switch (Level) {
    case 0: case 4: case 8: return 0x228B22;
    case 1: return 0xDB7093;
    case 2: case 6: case -2: return 0x008CFF;
    case 3: case 7: return 0xE16941;
    case 5: case 9: return 0xCD5A6A;
    case -1: return 0xFFBF00;
    case -3: return 0x0000FF;
    default: return 0xFF0000;
  }
}

// The lowest byte is written first, since a Windows colour keeps red there: 0x008CFF becomes
// "#FF8C00".
std::wstring ColorToHtmlHex(uint32_t C) {
  static const wchar_t hex[] = L"0123456789ABCDEF";
  std::wstring out = L"#";
  for (int shift : {0, 8, 16}) {
    const unsigned v = (C >> shift) & 0xFF;
    out += hex[v >> 4];
    out += hex[v & 0xF];
  }
  return out;
}

// Ends with a blank after the quote so that another attribute can follow. Style 3 gives the words
// "bold italic"; with none of the three bits set the result is empty.
std::wstring FontStyleToCssClass(uint8_t Style) {
  std::wstring words;
  if (Style & 1) words += L"bold ";
  if (Style & 2) words += L"italic ";
  if (Style & 4) words += L"underline";
  if (words.empty()) return words;
  while (!words.empty() && words.back() == L' ') words.pop_back();
  return L"class=\"" + words + L"\" ";
}

std::string EncodeToCodePage(const std::wstring& S, uint16_t CP) {
  if (S.empty()) return std::string();
  return TQvMemoStrings::EncodeToCodePage(S, CP);
}

// Empty data counts as a failure and leaves S untouched.
bool DecodeFromCodePage(const std::string& Data, std::wstring& S, int CP) {
  if (Data.empty()) return false;
  return TQvMemoStrings::DecodeFromCodePage(Data.data(), Data.size(), S, static_cast<uint32_t>(CP));
}

std::wstring TextToRtfUnicode(const std::wstring& S) {
  std::wstring out;
  out.reserve(S.size() * 12);
  for (wchar_t c : S) {
    const int n = static_cast<uint16_t>(c) <= 32767 ? static_cast<int>(c) : static_cast<int>(c) - 65536;
    out += L"\\uc1\\u";
    out += std::to_wstring(n);
    out += L'?';
  }
  return out;
}

// Returns -1 when the attributes cannot be read, which keeps a failure apart from an empty file.
int64_t MemoFileSize(const std::wstring& FileName) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring GetDataFolder() { return DataFolder(); }
void SetDataFolder(const std::wstring& Folder) { DataFolder() = Folder; }

// The right and bottom edges count as inside, unlike in PtInRect.
bool PointInRectIncl(const POINT& P, const RECT& R) {
  return P.x >= R.left && P.x <= R.right && P.y >= R.top && P.y <= R.bottom;
}

void SwapInt(int& A, int& B) { std::swap(A, B); }

// Puts the upper end first, or the left one on a shared row. A column selection also needs its X
// values in order: (5,2) to (3,7) becomes (3,2) to (5,7).
void OrderSelection(int& X1, int& Y1, int& X2, int& Y2, bool Column) {
  if (Y2 < Y1 || (Y2 == Y1 && X2 < X1)) {
    std::swap(X1, X2);
    std::swap(Y1, Y2);
  }
  if (Column && X2 < X1) std::swap(X1, X2);
}

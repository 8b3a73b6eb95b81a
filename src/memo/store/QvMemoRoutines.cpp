/*
 * Tests and trims text, picks and formats colours, paints frames and gradients, converts text for
 * code pages and RTF, and orders selections. The only state kept here between calls is one folder
 * string, written by SetDataFolder and read by GetDataFolder. The keyword and blank tests take
 * positions from 1 and subtract one only where they index the string. The painting routines leave
 * their last pen and brush colours on the canvas. The code page conversions answer empty input
 * themselves and pass the rest to TQvMemoStrings.
 */
#include "memo/store/QvMemoRoutines.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/QvUniUtils.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/StringList.h"

namespace {

bool IsBlank(wchar_t c) { return c == L'\t' || c == L' ' || c == 0x00A0; }

// Built on first use, so static initializers elsewhere can call it. Setting and reading take no
// lock: set the folder before other threads read it.
std::wstring& DataFolder() {
  static std::wstring folder;
  return folder;
}

}  // namespace

bool IsWhiteSpaceChar(wchar_t ch, bool bIncludeTab) {
  // The tab is decided first because both tests below would accept it whatever bIncludeTab says.
  if (ch == L'\t') return bIncludeTab;
  if ((ch >= 9 && ch <= 13) || ch == 32 || ch == 0x85 || ch == 0xA0) return true;
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &ch, 1, &type) && (type & C1_SPACE) != 0;
}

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

// A trailing tab also shields the spaces before it, since the scan stops at the first character
// that is neither kind of space.
std::wstring TrimRightBlanks(const std::wstring& S) {
  size_t n = S.size();
  while (n > 0 && (S[n - 1] == L' ' || S[n - 1] == 0x00A0)) --n;
  return S.substr(0, n);
}

bool KeywordAtPos(const std::wstring& Keyword, const std::wstring& Line, int Pos, int LineLength,
                  bool CaseSensitive) {
  const int k = static_cast<int>(Keyword.size());
  // An empty keyword never matches, and the match must end within LineLength: a keyword of 3 at
  // Pos 4 needs a row of at least 6.
  if (k == 0 || LineLength < k || LineLength < Pos + k - 1 || Pos < 1) return false;
  // LineLength may claim more than Line holds; never read past it.
  if (Pos - 1 + k > static_cast<int>(Line.size())) return false;
  return WCompareChars(Keyword.data(), Line.data() + Pos - 1, k, CaseSensitive);
}

// Pos is where the keyword's first non-space character stands, not its leading spaces. "  if"
// matches "x  if (a)" at Pos 4: two spaces are counted backwards from 3, then "if" is compared at
// 4. A third space there would make the count 3 and refuse it.
bool SpacedKeywordAtPos(const std::wstring& Keyword, const std::wstring& Line, int Pos, int LineLength) {
  const int k = static_cast<int>(Keyword.size());
  if (k == 0 || LineLength < Pos + k - 1 || Pos < 1) return false;
  const int lineLen = static_cast<int>(Line.size());
  // Compares the last count characters of Keyword, so the same helper serves the whole keyword and
  // the part after its spaces.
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

// The low byte is red, so taking the bytes upwards gives HTML's order: 0x008CFF becomes #FF8C00.
// The top byte is ignored, so a system colour must be resolved beforehand.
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

std::wstring FontStyleToCssClass(uint8_t Style) {
  std::wstring words;
  if (Style & 1) words += L"bold ";
  if (Style & 2) words += L"italic ";
  if (Style & 4) words += L"underline";
  if (words.empty()) return words;
  while (!words.empty() && words.back() == L' ') words.pop_back();
  return L"class=\"" + words + L"\" ";
}

void Draw3DFrame(TCanvas& Canvas, const RECT& Rect, uint8_t Style) {
  // The pens of a row are outer left and top, inner left and top, inner bottom and right, outer
  // bottom and right. Styles 2 and 3 use only the first and last.
  static const TColor kPens[4][4] = {{0xD0D0D0, 0xFFFFFF, 0x808080, 0x000000},
                                     {0x808080, 0x000000, 0xD0D0D0, 0xFFFFFF},
                                     {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x808080},
                                     {0x808080, 0xFFFFFF, 0xFFFFFF, 0x808080}};
  const TColor* c = kPens[Style < 4 ? Style : 0];
  const int L = Rect.left, T = Rect.top, R = Rect.right, B = Rect.bottom;
  auto line = [&](TColor pen, POINT a, POINT b, POINT e) {
    Canvas.Pen().SetColor(pen);
    Canvas.MoveTo(a.x, a.y);
    Canvas.LineTo(b.x, b.y);
    Canvas.LineTo(e.x, e.y);
  };
  line(c[0], {L, B - 1}, {L, T}, {R, T});
  if (Style <= 1) {
    line(c[1], {L + 1, B}, {L + 1, T + 1}, {R, T + 1});
    line(c[2], {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1});
  }
  line(c[3], {L, B - 1}, {R - 1, B - 1}, {R - 1, T});
}

void MemoGradientFill(TCanvas& Canvas, TColor FromColor, TColor ToColor, int Count, const RECT& Rect,
                      bool Horizontal) {
  if (Count <= 0) Count = 1;
  const TColor from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
  const int extent = Horizontal ? Rect.right - Rect.left : Rect.bottom - Rect.top;
  const double d = static_cast<double>(extent) / Count;
  auto channel = [&](int shift, int n) {
    const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
    // n stops at Count - 1, so ToColor itself is not reached: from 0 to 200 in 4 bands gives 0,
    // 50, 100, 150.
    return static_cast<TColor>(a + static_cast<int>(std::nearbyint(double(n) * (b - a) / Count))) << shift;
  };
  for (int n = 0; n < Count; ++n) {
    const TColor c = channel(0, n) | channel(8, n) | channel(16, n);
    Canvas.Pen().SetColor(c);
    Canvas.Brush().SetColor(c);
    const int offset = static_cast<int>(std::nearbyint(n * d));
    // The extra pixel covers gaps left by rounding the offsets; the next band paints over any
    // overlap. An extent of 10 in 4 bands gives 0-3, 2-5, 5-8 and 8-10, the last clipped to Rect.
    const int size = static_cast<int>(d) + 1;
    RECT band = Rect;
    if (Horizontal) {
      band.left = Rect.left + offset;
      band.right = std::min<LONG>(band.left + size, Rect.right);
    } else {
      band.top = Rect.top + offset;
      band.bottom = std::min<LONG>(band.top + size, Rect.bottom);
    }
    Canvas.FillRect(band);
  }
}

std::string EncodeToCodePage(const std::wstring& S, uint16_t CP) {
  if (S.empty()) return std::string();
  return TQvMemoStrings::EncodeToCodePage(S, CP);
}

bool DecodeFromCodePage(const std::string& Data, std::wstring& S, int CP) {
  // S keeps its old content here, so callers must look at the result.
  if (Data.empty()) return false;
  return TQvMemoStrings::DecodeFromCodePage(Data.data(), Data.size(), S, static_cast<uint32_t>(CP));
}

std::wstring TextToRtfUnicode(const std::wstring& S) {
  std::wstring out;
  out.reserve(S.size() * 12);
  for (wchar_t c : S) {
    // RTF takes a signed number, so U+FFFD (65533) is written as -3. A surrogate pair becomes two
    // escapes.
    const int n = static_cast<uint16_t>(c) <= 32767 ? static_cast<int>(c) : static_cast<int>(c) - 65536;
    out += L"\\uc1\\u";
    out += std::to_wstring(n);
    out += L'?';
  }
  return out;
}

int64_t MemoFileSize(const std::wstring& FileName) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &data)) return -1;
  // The high half is widened before the shift; in 32 bits it would be lost.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring GetDataFolder() { return DataFolder(); }
void SetDataFolder(const std::wstring& Folder) { DataFolder() = Folder; }

// Unlike PtInRect, a rectangle of zero size still contains its one point.
bool PointInRectIncl(const POINT& P, const RECT& R) {
  return P.x >= R.left && P.x <= R.right && P.y >= R.top && P.y <= R.bottom;
}

void SwapInt(int& A, int& B) { std::swap(A, B); }

void OrderSelection(int& X1, int& Y1, int& X2, int& Y2, bool Column) {
  if (Y2 < Y1 || (Y2 == Y1 && X2 < X1)) {
    std::swap(X1, X2);
    std::swap(Y1, Y2);
  }
  // Rows are in order by now, so the columns can swap alone: (8,2)-(3,5) becomes the block corners
  // (3,2)-(8,5), which need not be the original ends.
  if (Column && X2 < X1) std::swap(X1, X2);
}

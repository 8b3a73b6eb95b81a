#pragma once
// The free routines of the editor unit: small, pure or nearly pure helpers that the renderer,
// the syntax worker, the HTML and RTF writers, the line store and the main window share.
// String positions count from 1 (0: not found); colours are 0x00BBGGRR values with system
// colours resolved first. None of them raises for an out-of-range position.
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "platform/Win.h"

class TStringList;

// ---- Text tests and trimming ("blank": tab, space or no-break space U+00A0) --------------------
// The first position at or after Pos that holds no blank; Length(S) + 1 when none does, Pos
// itself when it lies beyond the string.
int SkipBlanks(const std::wstring& S, int Pos);
// The editor's rule of white space: the system's space class plus the C0 breaks, NEL and NBSP;
// a tab counts only when bIncludeTab.
bool IsWhiteSpaceChar(wchar_t ch, bool bIncludeTab);
// S without leading spaces and no-break spaces, and without leading tabs too with IncludeTabs.
std::wstring TrimLeftBlanks(const std::wstring& S, bool IncludeTabs);
// S without trailing spaces and no-break spaces; trailing tabs stay.
std::wstring TrimRightBlanks(const std::wstring& S);
// Keyword stands in Line at Pos (the row being LineLength characters long); without
// CaseSensitive both sides are compared in lower case.
bool KeywordAtPos(const std::wstring& Keyword, const std::wstring& Line, int Pos, int LineLength,
                  bool CaseSensitive);
// For keywords that begin with spaces: they count only when exactly that many spaces stand
// before Pos; the rest of the keyword is compared exactly.
bool SpacedKeywordAtPos(const std::wstring& Keyword, const std::wstring& Line, int Pos, int LineLength);
// Where a long row may be cut, by wrapping or by splitting at the margin: after blanks and
// punctuation, after closing brackets, and before opening ones (IsOpeningCutChar).
inline bool IsRowCutChar(wchar_t c) {
  switch (c) {
    case L' ': case L'\t': case L',': case L'.': case L':': case L';': case L'=': case L')':
    case L'}': case L']': case L'>': case L'(': case L'{': case L'[': case L'<':
      return true;
    default:
      return false;
  }
}
inline bool IsOpeningCutChar(wchar_t c) { return c == L'(' || c == L'{' || c == L'[' || c == L'<'; }
// The natural-order comparison of two items (digit runs compare by value); a sort routine.
int CompareNatural(TStringList* List, int Index1, int Index2);

// ---- Colours -----------------------------------------------------------------------------------
// BlendColor and BlendColorPercent are the platform's (Graphics.h).
// The colour of an indentation guide or brace level.
uint32_t IndentGuideColor(int Level);
// "#RRGGBB" in upper-case hex.
std::wstring ColorToHtmlHex(uint32_t C);
// An HTML class attribute for the font style bits 1 (bold), 2 (italic) and 4 (underline),
// followed by a blank; empty when none is set.
std::wstring FontStyleToCssClass(uint8_t Style);
// A frame of four pen colours: 0 raised, 1 sunken (the editor's border), 2 and 3 flat.
void Draw3DFrame(TCanvas& Canvas, const RECT& Rect, uint8_t Style);
// Count bands from FromColor towards ToColor, left to right (Horizontal) or top to bottom.
void MemoGradientFill(TCanvas& Canvas, TColor FromColor, TColor ToColor, int Count, const RECT& Rect,
                      bool Horizontal);

// ---- Conversions and files ---------------------------------------------------------------------
// The bytes of S in code page CP; empty for an empty S.
std::string EncodeToCodePage(const std::wstring& S, uint16_t CP);
// Data decoded from code page CP into S; false for empty Data.
bool DecodeFromCodePage(const std::string& Data, std::wstring& S, int CP);
// Every UTF-16 unit as the RTF escape \uc1\u<signed 16-bit number>?.
std::wstring TextToRtfUnicode(const std::wstring& S);
// The file's size; -1 when its attributes cannot be read.
int64_t MemoFileSize(const std::wstring& FileName);
// The data folder the editors build their macro folder from (set before an editor is made).
std::wstring GetDataFolder();
void SetDataFolder(const std::wstring& Folder);

// ---- Small routines ----------------------------------------------------------------------------
// The right and bottom edges count as inside.
bool PointInRectIncl(const POINT& P, const RECT& R);
void SwapInt(int& A, int& B);
// Puts the two ends of a selection in text order; with Column the left column comes first too.
void OrderSelection(int& X1, int& Y1, int& X2, int& Y2, bool Column);

// Gives a flag a value for the length of a scope and puts the old value back on every way out,
// also when the work in between raises.
class TFlagScope {
 public:
  explicit TFlagScope(bool& Flag, bool Value = true) : FFlag(Flag), FOld(Flag) { Flag = Value; }
  ~TFlagScope() { FFlag = FOld; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

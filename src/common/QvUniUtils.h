#pragma once
// UTF-16 string helpers shared by the whole editor: searches with and without case and "?"
// wildcards, comparisons, case copies, tab/space conversion, trimming, replacing, UTF-8 and
// one-byte tests, work-buffer helpers, edit distance and the display substitutions that make
// control characters and white space visible.
//
// Conventions of the whole unit:
// - One UTF-16 code unit is one character; surrogate pairs get no special treatment.
// - Positions count from 1; a search result of 0 means "not found". Nothing here raises: a bad
//   argument (negative offset, empty pattern, a length beyond the string) gives 0, False or an
//   unchanged copy.
// - The forms whose names end in "Buffer" or "B" work on the first len characters of a reusable
//   work buffer whose physical length may be larger. Every read stays inside the real string,
//   whatever len and offset the caller passes.
// - Routines that return a changed copy report through bChanged whether anything changed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/SysUtils.h"  // TReplaceFlags

// The regular-expression hooks. Nobody installs one today; PosRegEx and RegExReplace then give
// "not found" and the unchanged text.
using TRegExMemoFindEvent =
    std::function<void(const std::wstring& sFind, const std::wstring& sBuf, int lenBuf, int index,
                       std::wstring& sFindExpr, int& nFindPos)>;
using TRegExMemoReplaceEvent = std::function<std::wstring(
    const std::wstring& sFind, const std::wstring& sReplace, const std::wstring& S, int len)>;
extern TRegExMemoFindEvent QvRegExFindHook;
extern TRegExMemoReplaceEvent QvRegExReplaceHook;

class TQvUniUtils {
 public:
  TQvUniUtils() = delete;  // only class methods

  // ---- Forward searches -------------------------------------------------------------------
  // With bWildcards a "?" in S (the searched text) matches any character of SubStr; the
  // one-character forms accept the flag and ignore it.
  static int WPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset = 1,
                    bool bWildcards = false);
  static int WPosEx(wchar_t ch, const std::wstring& S, int Offset = 1, bool bWildcards = false);
  static int WPosExBuffer(const std::wstring& SubStr, const std::wstring& s, int len, int Offset,
                          bool bWildcards = false);
  static int WPosExBuffer(wchar_t ch, const std::wstring& s, int len, int Offset, bool bWildcards = false);
  // Ignoring case through the system's per-character case mapping.
  static int WNCPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset = 1);
  static int WNCPosEx(wchar_t ch, const std::wstring& S, int Offset = 1);
  static int WNCPosExBuffer(const std::wstring& SubStr, const std::wstring& S, int len, int Offset);
  static int WNCPosExBuffer(wchar_t ch, const std::wstring& S, int len, int Offset);
  // max is the last position a match may cover (0 or below: no limit).
  static int WTextPos(const std::wstring& sub, const std::wstring& s, int index, int max, bool bLowerCase);
  static int WTextPos(wchar_t ch, const std::wstring& s, int index, int max, bool bLowerCase);
  static int WTextPos(const std::wstring& sub, const std::wstring& s, int len, int index, int max,
                      bool bLowerCase);
  static int WTextPos(wchar_t ch, const std::wstring& s, int len, int index, int max, bool bLowerCase);
  // Ignores the case of the ASCII letters only.
  static int NCPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset = 1);
  // Plain exact search from StartIndex (below 1 counts as 1).
  static int WPosEx2(const std::wstring& SubStr, const std::wstring& S, int StartIndex);

  // ---- Backward searches over a buffer: the last match that ends at Offset or before -----
  static int WRPosExBuffer(const std::wstring& SubStr, const std::wstring& S, int len, int Offset);
  static int WNCRPosExBuffer(const std::wstring& SubStr, const std::wstring& S, int len, int Offset);

  // ---- Counting and comparing ----------------------------------------------------------------
  static int WCountStringsInString(const std::wstring& sub, const std::wstring& s);
  // The first CR or LF at or after Offset; len is 2 for CR LF, 1 for a lone break, 0 for none.
  static int WPosLFCR(const std::wstring& S, int Offset, int& len);
  static bool CompInStrings(const std::wstring& s1, const std::wstring& s2, int Index, int len, bool bCase);
  // Compares Len characters of two zero-terminated buffers; two terminators met at the same
  // place end the comparison as equal.
  static bool QvWStrLComp(const wchar_t* P1, const wchar_t* P2, int Len, bool bCase);
  static bool QvWideStrComp(const std::wstring& s1, const std::wstring& s2);
  static bool QvWideLStrComp(const std::wstring& s1, const std::wstring& s2);

  // ---- Case ----------------------------------------------------------------------------------
  static std::wstring QvWideUppercase(const std::wstring& s);
  static std::wstring QvWideLowercase(const std::wstring& s);
  static std::wstring QvWideInvertCase(const std::wstring& s);
  // Gives the letters of sReplace the case of the letters of sFind.
  static void MatchCase(const std::wstring& sFind, std::wstring& sReplace);

  // ---- Tabs and spaces -----------------------------------------------------------------------
  static std::wstring WConvertTabToSpace(const std::wstring& S, int TabSize, bool& bChanged,
                                         wchar_t SpaceChar = L' ');
  // Expands the TABs of the first len characters of S through the work buffer ST and copies
  // the result back into S (grown when needed); returns the new length.
  static int WConvertTabToSpaceB(std::wstring& S, std::wstring& ST, int len, int TabSize, bool& bChanged,
                                 wchar_t SpaceChar = L' ');
  static std::wstring WConvertSpaceToTab(const std::wstring& S, int TabSize, bool bLeading, bool& bChanged);
  static int WCalcTabs(const std::wstring& s);

  // ---- Trimming, cleaning and replacing ------------------------------------------------------
  static std::wstring WRemoveTrailing(const std::wstring& s, bool& bChanged);
  static std::wstring WRemoveZeroWidthSpaces(const std::wstring& S, bool& bChanged);
  static void WideTrimBuffer(std::wstring& S, int& len);
  static std::wstring WStringReplace(const std::wstring& S, const std::wstring& Search,
                                     const std::wstring& Replace, TReplaceFlags Flags);

  // ---- Tests ---------------------------------------------------------------------------------
  static bool FileMayBeUTF8(const std::wstring& FileName);
  static bool IsAnsi(const std::wstring& w, int len);
  static bool IsBufferAnsi(const std::wstring& w, int len);
  static bool IsStringAnsi(const std::wstring& w);
  static bool IsBufferAnsiBetween(const std::wstring& w, int len, int x1, int x2);
  static bool IsStringAnsiBetween(const std::wstring& w, int x1, int x2);
  static bool IsAlphaNumeric(const std::wstring& w);
  static int WCalcLines(const std::wstring& s);

  // ---- Work buffers and copies ---------------------------------------------------------------
  static void WMove(const wchar_t* Source, wchar_t* Dest, int Count);
  static void FillWideChar(wchar_t* Buffer, int Count, wchar_t Value);
  static std::wstring WBCopy(const std::wstring& S, int index, int len);
  static int WDelete(std::wstring& S, int len, int x, int l);
  static int WInsert(const std::wstring& Sub, int x, std::wstring& S, int len);
  static void StrRemoveRight(std::wstring& s, int len);
  static std::wstring ASCIITostring(const std::string& s);
  static std::string stringToASCII(const std::wstring& w);

  // ---- Similarity ----------------------------------------------------------------------------
  static int LevenshteinDistance(const std::wstring& s, const std::wstring& t);
  // With inList: every position of s whose character occurs in sub is added to it.
  static bool WNCFuzzyFind(const std::wstring& sub, const std::wstring& s, int& eDistance,
                           std::vector<int>* inList = nullptr);

  // ---- Regular-expression hooks --------------------------------------------------------------
  static int PosRegEx(const std::wstring& SubStr, const std::wstring& S, int start, std::wstring& sx);
  static std::wstring RegExReplace(const std::wstring& sFind, const std::wstring& sReplace,
                                   const std::wstring& S);

  // ---- Display substitutions over a work buffer ----------------------------------------------
  static void WSubstituteControlCharsB(std::wstring& s, int len, bool bViewSpaces, bool bAscii,
                                       bool bViewTab);
  static void WSubstituteWhiteSpace(std::wstring& s, int len, wchar_t cr);
  static void WSubstituteCharsB(std::wstring& s, int len, wchar_t cs, wchar_t cr);
};

// ---- Search cores ------------------------------------------------------------------------------
// Limit is the last position a match may cover; 0 or below means the end.
int WPosExCore(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit, bool Wildcards);
int WCharPosCore(wchar_t ch, const std::wstring& S, int Offset, int Limit);
int WNCPosExCore(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit);
int WNCCharPosCore(wchar_t ch, const std::wstring& S, int Offset, int Limit);
int WPosExBufferCore(const std::wstring& SubStr, const std::wstring& S, int len, int Offset, int Limit,
                     bool Wildcards);
int WNCPosExBufferCore(const std::wstring& SubStr, const std::wstring& S, int len, int Offset, int Limit);
int WCharPosBufferCore(wchar_t ch, const std::wstring& S, int len, int Offset, int Limit);
int WNCCharPosBufferCore(wchar_t ch, const std::wstring& S, int len, int Offset, int Limit);

// ---- Search shortcuts ------------------------------------------------------------------------
int WFindText(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit, bool IgnoreCase);
int WNCPos(const std::wstring& SubStr, const std::wstring& S, int Offset = 1);
int WNCCharPos(wchar_t ch, const std::wstring& S, int Offset = 1);
int WPosWild(const std::wstring& SubStr, const std::wstring& S, int Offset, bool Wildcards);
int NCPosExAscii(const std::wstring& SubStr, const std::wstring& S, int Offset = 1);
// Backward: WRPosEx finds a match that starts at Offset or before (and at MinPos or after when
// MinPos lies in the string); WNCRPosEx one that ends at Offset or before, ignoring case.
int WRPos(const std::wstring& SubStr, const std::wstring& S);
int WRPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset, int MinPos = 0);
int WNCRPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit = 0);
// Index (from 0) of the first entry equal to S by the user's locale comparison; -1 when none.
int WIndexOfStr(const std::wstring& S, const std::vector<std::wstring>& Values);
bool WCompareChars(const wchar_t* P1, const wchar_t* P2, int Count, bool CaseSensitive);
bool WCompareAt(const std::wstring& s1, const std::wstring& s2, int Start, int Len, bool CaseSensitive);

// ---- Case copies -------------------------------------------------------------------------------
std::wstring WUpperCopy(const std::wstring& S);
std::wstring WLowerCopy(const std::wstring& S);

// ---- Conversions of the unit ---------------------------------------------------------------------
std::wstring WExpandTabs(const std::wstring& S, int TabSize, bool& bChanged, wchar_t FillChar = L' ');
void WReplaceChar(std::wstring& S, wchar_t OldChar, wchar_t NewChar);
void WReplaceLeadingChar(std::wstring& S, wchar_t OldChar, wchar_t NewChar);
// S holds raw bytes. IsAscii is left alone for texts of fewer than two bytes.
bool IsUTF8String(const std::string& S, bool& IsAscii);
void MoveWideChars(const wchar_t* Source, wchar_t* Dest, int Count);
void WTruncate(std::wstring& S, int Len);

// ---- Display substitutions (in place; the length never changes) ---------------------------------
// A row shown in a one-byte code page (hex and ANSI views); CodePage 0 is the system ANSI page.
void WSubstituteCodePageChars(std::wstring& S, bool ShowSpecial, int CodePage);
// A row shown as Windows-1252.
void WSubstituteWin1252Chars(std::wstring& S, bool ShowSpecial);
// The editor's visible white space and control characters; Ascii shows the upper half as the
// IBM PC code page does.
void WSubstituteVisualChars(std::wstring& S, bool ViewSpaces, bool Ascii, bool ViewTab);

/*
 * Stands between a test and the store: a test sets public fields, the store reads them through the
 * TMemoStringsHost overrides, and what the store writes back or announces lands in other fields
 * that the test then inspects. The Lines pointer closes the circle, since caret clamping, folding
 * counts and column lookup read rows from the store, and each falls back to a plain answer while
 * it is null. TStoreWithHost makes that link on construction. The free functions at the end turn a
 * store's rows, wrap flags and line breaks into plain values that can be compared with expected
 * ones.
 */
#pragma once
// A small stand-in for the editor that owns a line store. Every setting the store reads is a
// public field; the measurements are those of a monospaced font of 8-pixel cells unless a test
// gives characters other widths; the column and break-finding services follow the editor's
// documented rules. The host logs the notifications it receives.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "memo/store/MemoStringsHost.h"
#include "memo/store/QvMemoStrings.h"

namespace memotest {

class TStringsTestHost : public TMemoStringsHost {
 public:
  TStringsTestHost() = default;

  TQvMemoStrings* Lines = nullptr;  // the store whose rows ToRealCursorPos reads

  // ---- settings ----
  bool PreserveTab = false;
  int TabSize = 4;
  bool BinaryMode = false;
  bool HexView = false;
  bool HandleCSV = true;
  bool ColumnMode = false;
  // Empty stands for a document without an EditorConfig value. A test that needs a certain
  // starting type sets that type while this is still empty.
  std::wstring EdCfgEndOfLine;
  int MaxLength = 0;
  bool HasTabs = false;
  bool WordWrap = false;
  bool ForceWrap = false;
  int ForcewrapLength = 3000;
  bool WrapAtComplexBreakpoints = false;
  bool MonospacedFont = true;
  bool WrapAtColumn = false;
  int WrapAtColumnValue = 80;
  bool WrapAtRightMargin = false;
  int RightMargin = 80;
  bool WrapAtAbsoluteMargin = false;
  bool IndentWrappedLines = false;
  bool HardWrapAtRightMargin = false;
  bool WordWrapHScroll = false;
  bool OpeningFile = false;
  int VisiblePosCount = 80;
  // Serves twice: as the cell width the store asks for and as the width of characters that have no
  // entry in Widths.
  int CharWidth = 8;
  // Widths of particular characters in pixels (proportional fonts); others are CharWidth.
  std::map<wchar_t, int> Widths;
  // The interface can only read TopLine but may also write RealTopLine, so a test that scrolls the
  // view has to set TopLine itself.
  int TopLine = 0;
  int RealTopLine = 0;
  bool Folding = false;  // GetVisibleLines skips hidden rows
  int CurX = 0, CurY = 0;
  // Handed to the store exactly as set: nothing here puts the start before the end or limits
  // either to existing rows.
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
  int HexSelectionLength = 0;
  bool HexTextAsAscii = false;
  std::wstring FontName = L"DejaVu Sans Mono";
  bool RegionNodes = false;
  bool AllowNodes = true;
  unsigned DefaultEncoding = 1252;
  bool DetectUTF8 = true;
  bool DetectAll = false;
  int CodePageXML = -1;
  bool IsASCII = false;
  std::wstring FilePath;
  bool UseBOM = false;

  // ---- what the store asked ----
  std::vector<std::wstring> Log;
  // Row numbers in the order of the calls, repeats included.
  std::vector<int> ChangedLines;
  std::vector<std::wstring> Messages;
  // Holds an entry only for indexes the store has set, so count() tells "never touched" from "set
  // to false". Reading with [] adds an entry, so count() has to be asked first.
  std::map<int, bool> BookmarkList;
  bool LinesAttached = true;
  bool FontAttached = true;

  int WidthOf(wchar_t ch) const {
    auto it = Widths.find(ch);
    return it == Widths.end() ? CharWidth : it->second;
  }

  // TMemoStringsHost
  bool GetPreserveTab() const override { return PreserveTab; }
  int GetTabSize() const override { return TabSize; }
  bool GetBinaryMode() const override { return BinaryMode; }
  bool GetHexView() const override { return HexView; }
  bool GetHandleCSV() const override { return HandleCSV; }
  bool GetColumnMode() const override { return ColumnMode; }
  std::wstring GetEdCfgEndOfLine() const override { return EdCfgEndOfLine; }
  int GetMaxLength() const override { return MaxLength; }
  // Takes any value, smaller ones too. That the length only grows from text to text is the store's
  // doing, not the host's.
  void SetMaxLength(int Value) override { MaxLength = Value; }
  void SetHasTabs(bool Value) override { HasTabs = Value; }
  bool GetWordWrap() const override { return WordWrap; }
  bool GetForceWrap() const override { return ForceWrap; }
  void SetForceWrap(bool Value) override { ForceWrap = Value; }
  int GetForcewrapLength() const override { return ForcewrapLength; }
  bool GetWrapAtComplexBreakpoints() const override { return WrapAtComplexBreakpoints; }
  bool GetMonospacedFont() const override { return MonospacedFont; }
  bool GetWrapAtColumn() const override { return WrapAtColumn; }
  int GetWrapAtColumnValue() const override { return WrapAtColumnValue; }
  bool GetWrapAtRightMargin() const override { return WrapAtRightMargin; }
  int GetRightMargin() const override { return RightMargin; }
  bool GetWrapAtAbsoluteMargin() const override { return WrapAtAbsoluteMargin; }
  bool GetIndentWrappedLines() const override { return IndentWrappedLines; }
  bool GetHardWrapAtRightMargin() const override { return HardWrapAtRightMargin; }
  void SetWordWrapHScroll(bool Value) override { WordWrapHScroll = Value; }
  bool GetOpeningFile() const override { return OpeningFile; }
  void SetOpeningFile(bool Value) override { OpeningFile = Value; }
  int GetVisiblePosCount() const override { return VisiblePosCount; }
  int GetCellWidth() const override { return CharWidth; }

  // A character that fills the width exactly still counts. With 8-pixel cells and MaxWidth 20 the
  // sums are 8, 16 and 24, so the answer is 2.
  int TextFitCount(const std::wstring& S, int MaxWidth) override {
    int w = 0, n = 0;
    for (wchar_t ch : S) {
      w += WidthOf(ch);
      if (w > MaxWidth) break;
      ++n;
    }
    return n;
  }
  int TextWidth(const std::wstring& S) override {
    int w = 0;
    for (wchar_t ch : S) w += WidthOf(ch);
    return w;
  }
  // The editor's rules: a tab advances to the next stop; a target in the left half of a tab
  // stays before it.
  static int WalkColumns(const std::wstring& W, int indx, int end, int vx, int TabSize) {
    // i counts characters from indx and v the screen columns they cover. The result is an offset
    // from indx, not an index into W.
    int i = 0, v = 0;
    while (v < vx) {
      const int at = indx + i;
      if (at >= 0 && at < end && W[static_cast<size_t>(at)] == L'\t') {
        // Moves to the next multiple of TabSize: with size 4, a tab met at column 2 ends at 4 and
        // one met at 4 ends at 8. TabSize must not be zero here.
        v = v + TabSize - v % TabSize;
        // With size 4 and a tab at column 0, target 1 is below 4 - 2 and stops before the tab,
        // while target 2 passes it. The half is that of a full tab, so a tab shortened to two
        // columns is always passed.
        if (vx < v && vx < v - TabSize / 2) break;
        ++i;
      } else {
        // Places behind the end count one column each, so a target past the text gives an offset
        // past it rather than the text's length.
        ++i;
        ++v;
      }
    }
    return i;
  }
  int ToRealStringPos(int vx, const std::wstring& W, int indx, int ALen) override {
    if (vx <= 0 || W.empty()) return vx;
    const int len = static_cast<int>(W.size());
    // ALen is used as an end index into W, not as a count from indx.
    if (ALen <= 0 || ALen > len) ALen = len;  // the whole rest of W
    return WalkColumns(W, std::max(indx, 0), ALen, vx, TabSize);
  }
  int ToRealCursorPos(int line, int vx, const std::wstring& sv) override {
    if (vx < 1) return vx;
    std::wstring s = sv;
    // An empty sv means "look the row up". Without a store, or with a row out of range, the column
    // comes back unchanged, as it does for a row that is itself empty.
    if (s.empty()) {
      if (!Lines || line < 0 || line >= Lines->GetCount()) return vx;
      s = Lines->GetLineString(line);
    }
    return WalkColumns(s, 0, static_cast<int>(s.size()), vx, TabSize);
  }
  // The four opening brackets are named again in FindLineBreakFromString. One added only here
  // would be left at the end of the upper row instead of moving down.
  static bool IsBreakChar(wchar_t ch) {
    return ch == L' ' || ch == L'\t' || ch == L',' || ch == L'.' || ch == L':' || ch == L';' || ch == L'=' ||
           ch == L')' || ch == L'}' || ch == L']' || ch == L'>' || ch == L'(' || ch == L'{' || ch == L'[' ||
           ch == L'<';
  }
  int FindLineBreakFromString(const std::wstring& W, int nMargin, int nOffset) override {
    if (W.empty()) return 0;
    const int len = static_cast<int>(W.size());
    if (len <= nMargin) return len;
    // Searches backwards from the margin through at most nOffset places and never at or below
    // place 8. With margin 20 and offset 5 it looks at places 20 down to 16.
    for (int pos = nMargin; pos > 8 && pos > nMargin - nOffset; --pos) {
      const wchar_t ch = W[static_cast<size_t>(pos - 1)];
      if (!IsBreakChar(ch)) continue;
      // An opening bracket goes to the next row, other break characters stay on this one. At place
      // 18 a "(" gives 17 and a space gives 18.
      if (ch == L'(' || ch == L'{' || ch == L'[' || ch == L'<') return pos - 1;
      return pos;
    }
    // No break character in reach: the row is cut one short of the margin, at 19 for a margin of
    // 20.
    return nMargin - 1;
  }
  int FindLineBreak(std::wstring& W, int nMargin, int nOffset) override {
    // The string arrives by a changeable reference, but this host leaves it as it is.
    return FindLineBreakFromString(W, nMargin, nOffset);
  }
  int GetTopLine() const override { return TopLine; }
  int GetRealTopLine() const override { return RealTopLine; }
  void SetRealTopLine(int Value) override { RealTopLine = Value; }
  int GetVisibleLines(int nFrom, int nTo) override {
    Log.push_back(L"GetVisibleLines");
    // The range is half-open: nTo itself is not counted. Without folding the hidden flags are
    // ignored, and the result is the bare difference.
    if (!Folding || !Lines) return nTo - nFrom;
    int n = 0;
    for (int i = nFrom; i < nTo; ++i)
      if (!Lines->GetHiddenLine(i)) ++n;
    return n;
  }
  int GetCurX() const override { return CurX; }
  int GetCurY() const override { return CurY; }
  void SetCurX(int Value) override { CurX = std::max(Value, 0); }
  void SetCurY(int Value) override {
    // Without a store there is no upper limit. An empty store gives -1 here, which the max below
    // raises to 0, because std::clamp needs its upper bound not to lie under the lower one.
    const int last = Lines ? Lines->GetCount() - 1 : Value;
    CurY = std::clamp(Value, 0, std::max(last, 0));
  }
  // Stores both values unchecked, unlike SetCurX and SetCurY, so the caret can be put outside the
  // text.
  void SetCaretFields(int X, int Y) override {
    CurX = X;
    CurY = Y;
  }
  int GetSelStartX() const override { return SelStartX; }
  int GetSelStartY() const override { return SelStartY; }
  int GetSelEndX() const override { return SelEndX; }
  int GetSelEndY() const override { return SelEndY; }
  int GetHexSelectionLength() override { return HexSelectionLength; }
  bool GetHexTextAsAscii() const override { return HexTextAsAscii; }
  std::wstring GetFontName() const override { return FontName; }
  void SetLetRefresh(bool Value) override { Log.push_back(Value ? L"LetRefresh(1)" : L"LetRefresh(0)"); }
  void LinesChanged(bool bRedraw, bool bNew, bool SetCaret) override {
    // Flags are logged as 1 or 0, giving entries such as "LinesChanged(1,0,1)". Tests compare
    // whole entries, so a changed format breaks them.
    Log.push_back(L"LinesChanged(" + std::to_wstring(bRedraw) + L"," + std::to_wstring(bNew) + L"," +
                  std::to_wstring(SetCaret) + L")");
  }
  void SetUpdating(bool Value) override { Log.push_back(Value ? L"Update(1)" : L"Update(0)"); }
  bool GetRegionNodes() override { return RegionNodes; }
  bool GetAllowNodes() const override { return AllowNodes; }
  void CheckForNodes(int nStart) override { Log.push_back(L"CheckForNodes(" + std::to_wstring(nStart) + L")"); }
  void GetUpStyle(int stopat, bool bFolding) override {
    Log.push_back(L"GetUpStyle(" + std::to_wstring(stopat) + L"," + std::to_wstring(bFolding) + L")");
  }
  void Refresh() override { Log.push_back(L"Refresh"); }
  void SetBookmarkListValue(int index, bool Value) override { BookmarkList[index] = Value; }
  void ChangeLineHistory(int line) override { ChangedLines.push_back(line); }
  unsigned GetDefaultEncoding() const override { return DefaultEncoding; }
  bool GetDetectUTF8() const override { return DetectUTF8; }
  bool GetDetectAll() const override { return DetectAll; }
  int GetCodePageXML() const override { return CodePageXML; }
  bool GetIsASCII() const override { return IsASCII; }
  std::wstring GetFilePath() const override { return FilePath; }
  bool GetUseBOM() const override { return UseBOM; }
  void SetUseBOM(bool Value) override { UseBOM = Value; }
  void ClearSelection(bool bRedraw) override { Log.push_back(L"ClearSelection"); }
  void ClearUndoList() override { Log.push_back(L"ClearUndoList"); }
  void DetachLinesOnChange() override { LinesAttached = false; }
  void AttachLinesOnChange() override { LinesAttached = true; }
  void DetachFontOnChange() override { FontAttached = false; }
  void AttachFontOnChange() override { FontAttached = true; }
  void ShowMessage(const std::wstring& text) override { Messages.push_back(text); }

  // Needs the whole entry to match, and tells neither how often nor in what order it was logged.
  bool Logged(const std::wstring& entry) const { return std::find(Log.begin(), Log.end(), entry) != Log.end(); }
};

// A store with its host, linked both ways.
struct TStoreWithHost {
  // Host is declared before Store so that it exists when the store receives its address and
  // outlives it on destruction.
  TStringsTestHost Host;
  TQvMemoStrings Store{&Host};
  TStoreWithHost() { Host.Lines = &Store; }
};

// The rows of a store, for comparisons.
inline std::vector<std::wstring> Rows(const TQvMemoStrings& s) {
  std::vector<std::wstring> out;
  // Continuation rows of a wrapped line come out as entries of their own, not joined.
  for (int i = 0; i < s.GetCount(); ++i) out.push_back(s.Get(i));
  return out;
}

// The Wrapped flags of a store's rows.
inline std::vector<bool> WrappedFlags(const TQvMemoStrings& s) {
  std::vector<bool> out;
  for (int i = 0; i < s.GetCount(); ++i) out.push_back(s.IsLineWrapped(i));
  return out;
}

// "cr", "lf", "crlf" or "none" for a row's line-break pair.
inline std::wstring BreakOf(const TQvMemoStrings& s, int row) {
  // The flags describe the break in front of the row: for "a\r\nb" row 0 gives "none" and row 1
  // "crlf".
  TAttributeRef a = s.GetLineAttribute(row);
  const bool cr = a->GetLinefeedCR(), lf = a->GetLinefeedLF();
  if (cr && lf) return L"crlf";
  if (cr) return L"cr";
  if (lf) return L"lf";
  return L"none";
}

}  // namespace memotest

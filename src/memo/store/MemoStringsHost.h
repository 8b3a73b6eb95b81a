#pragma once
// The editor services that the line store (TQvMemoStrings) calls: the settings that decide how
// text is stored (tabs, binary mode, wrapping, encodings), the measurements that word wrap
// needs, and the notifications a load or a whole-text change sends to the editor. The editor
// control derives from this class and answers each call with its own member of the same name;
// the store knows no more of the editor than this, so that it can be built and tested first.
//
// Where the undo host (UndoHost.h) asks for the same service, the name and signature are the
// same, so that one member of the editor answers both.
//
// Rows and columns are the store's own: rows index the store, columns count characters from 0
// unless a call says otherwise. Every call must tolerate rows outside the store.
#include <algorithm>
#include <string>

class TMemoStringsHost {
 public:
  TMemoStringsHost() = default;
  TMemoStringsHost(const TMemoStringsHost&) = delete;
  TMemoStringsHost& operator=(const TMemoStringsHost&) = delete;
  virtual ~TMemoStringsHost() = default;

  // ---- Text settings ---------------------------------------------------------------------------
  // Tabs stay tabs (otherwise stored text has its tabs turned into spaces up to TabSize stops).
  virtual bool GetPreserveTab() const = 0;
  virtual int GetTabSize() const = 0;
  // One character per byte, rows of 80 characters, no line breaks.
  virtual bool GetBinaryMode() const = 0;
  // The hex view is shown instead of the text.
  virtual bool GetHexView() const = 0;
  // Double-quoted fields of ".csv", ".psv" and ".tsv" files may hold line breaks.
  virtual bool GetHandleCSV() const = 0;
  virtual bool GetColumnMode() const = 0;
  // The EditorConfig "end_of_line" value for the document; empty when none applies.
  virtual std::wstring GetEdCfgEndOfLine() const = 0;
  // The estimate of the longest row (FMaxLength) for the horizontal scroll range.
  virtual int GetMaxLength() const = 0;
  virtual void SetMaxLength(int Value) = 0;
  // Whether the document holds a tab (TQvMemo.HasTabs); set after every parse.
  virtual void SetHasTabs(bool Value) = 0;

  // ---- Wrapping settings -----------------------------------------------------------------------
  virtual bool GetWordWrap() const = 0;
  virtual bool GetForceWrap() const = 0;
  // Switched on by the store when a line longer than ForcewrapLength arrives.
  virtual void SetForceWrap(bool Value) = 0;
  virtual int GetForcewrapLength() const = 0;
  virtual bool GetWrapAtComplexBreakpoints() const = 0;
  virtual bool GetMonospacedFont() const = 0;
  virtual bool GetWrapAtColumn() const = 0;
  virtual int GetWrapAtColumnValue() const = 0;
  virtual bool GetWrapAtRightMargin() const = 0;
  virtual int GetRightMargin() const = 0;
  virtual bool GetWrapAtAbsoluteMargin() const = 0;
  virtual bool GetIndentWrappedLines() const = 0;
  virtual bool GetHardWrapAtRightMargin() const = 0;
  // The text area is narrower than a row needs; the editor then scrolls wrapped rows sideways.
  virtual void SetWordWrapHScroll(bool Value) = 0;
  // True while a document is being loaded.
  virtual bool GetOpeningFile() const = 0;
  virtual void SetOpeningFile(bool Value) = 0;

  // ---- Measurements ----------------------------------------------------------------------------
  // Character columns of the text area (0 before the cell size is known).
  virtual int GetVisiblePosCount() const = 0;
  // Width of one character cell in pixels.
  virtual int GetCellWidth() const = 0;
  // How many leading characters of S fit into MaxWidth pixels on the editor's canvas.
  virtual int TextFitCount(const std::wstring& S, int MaxWidth) = 0;
  // Width of S in pixels on the editor's canvas.
  virtual int TextWidth(const std::wstring& S) = 0;
  // Characters of W from offset indx that cover visual column vx (tabs to their stops).
  virtual int ToRealStringPos(int vx, const std::wstring& W, int indx, int ALen) = 0;
  // The character index of visual column vx in row line (sv given: in sv instead).
  virtual int ToRealCursorPos(int line, int vx, const std::wstring& sv) = 0;
  // The number of characters of W that stay on a row wrapped at column nMargin (1-based
  // position of the last one); 0 for an empty W.
  virtual int FindLineBreakFromString(const std::wstring& W, int nMargin, int nOffset) = 0;
  // The same for a line held one byte a character (code points below U+0100), which a rewrap
  // cuts where it is stored: the Len characters at W (a pointer and a length, as a call a row
  // is made with them).
  virtual int FindLineBreakFromBytes(const char* W, int Len, int nMargin, int nOffset) {
    std::wstring w(static_cast<size_t>(std::max(Len, 0)), L'\0');
    for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<unsigned char>(W[i]);
    return FindLineBreakFromString(w, nMargin, nOffset);
  }
  // The same choice for complex-script text.
  virtual int FindLineBreak(std::wstring& W, int nMargin, int nOffset) = 0;

  // ---- View state --------------------------------------------------------------------------------
  virtual int GetTopLine() const = 0;
  // The logical line of the top row, kept by the row/line conversions.
  virtual int GetRealTopLine() const = 0;
  virtual void SetRealTopLine(int Value) = 0;
  // The rows from nFrom up to (not including) nTo that are not hidden in closed folds.
  virtual int GetVisibleLines(int nFrom, int nTo) = 0;
  virtual int GetCurX() const = 0;
  virtual int GetCurY() const = 0;
  // The caret setters with the view's bookkeeping (clamping, leaving the row).
  virtual void SetCurX(int Value) = 0;
  virtual void SetCurY(int Value) = 0;
  // The caret fields alone, without any bookkeeping.
  virtual void SetCaretFields(int X, int Y) = 0;
  // The selection's anchor and active end, not ordered.
  virtual int GetSelStartX() const = 0;
  virtual int GetSelStartY() const = 0;
  virtual int GetSelEndX() const = 0;
  virtual int GetSelEndY() const = 0;
  // The number of bytes selected in the hex view.
  virtual int GetHexSelectionLength() = 0;
  // The hex view shows its text column in the ANSI code page.
  virtual bool GetHexTextAsAscii() const = 0;
  virtual std::wstring GetFontName() const = 0;

  // ---- Whole-text changes ------------------------------------------------------------------------
  virtual void SetLetRefresh(bool Value) = 0;
  virtual void LinesChanged(bool bRedraw, bool bNew, bool SetCaret) = 0;
  // The editor's update flag FUpdate.
  virtual void SetUpdating(bool Value) = 0;
  // The current syntax folds (and the value is kept by the editor).
  virtual bool GetRegionNodes() = 0;
  virtual bool GetAllowNodes() const = 0;
  virtual void CheckForNodes(int nStart) = 0;
  // Brings the syntax state of the rows up to row stopat.
  virtual void GetUpStyle(int stopat, bool bFolding) = 0;
  virtual void Refresh() = 0;
  virtual void SetBookmarkListValue(int index, bool Value) = 0;
  // The editor's change-history flagging of a row.
  virtual void ChangeLineHistory(int line) = 0;

  // ---- Loading and saving ----------------------------------------------------------------------
  // The code page of new and empty documents.
  virtual unsigned GetDefaultEncoding() const = 0;
  virtual bool GetDetectUTF8() const = 0;
  virtual bool GetDetectAll() const = 0;
  // The encoding declared in the document's XML or HTML header; -1 when none.
  virtual int GetCodePageXML() const = 0;
  // Rows hold raw 8-bit characters of a one-byte code page.
  virtual bool GetIsASCII() const = 0;
  virtual std::wstring GetFilePath() const = 0;
  virtual bool GetUseBOM() const = 0;
  virtual void SetUseBOM(bool Value) = 0;
  virtual void ClearSelection(bool bRedraw) = 0;
  virtual void ClearUndoList() = 0;
  // The store's change notification (the editor's OnLinesChanged) and the font's.
  virtual void DetachLinesOnChange() = 0;
  virtual void AttachLinesOnChange() = 0;
  virtual void DetachFontOnChange() = 0;
  virtual void AttachFontOnChange() = 0;
  // A simple message box with an OK button.
  virtual void ShowMessage(const std::wstring& text) = 0;
};

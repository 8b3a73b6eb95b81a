#pragma once
// The store of one macro: its steps in memory, and the reader and writer of the macro files in
// the macro folder (one "<name>.mcr" file per macro and "_macrolist.txt", which binds macro names
// to shortcuts). Every editor owns one; the editor, the find commands and the colour picker
// append steps while the editor records, and the main window loads, saves and plays them.
//
// A step is one text line: the kind's ordinal, a blank, the number, a blank, the value. A CR LF
// inside the value is stored as character 8 so that a step stays one line. Files are read in the
// encoding their byte-order mark names (the ANSI code page without one) and always written as
// UTF-8 with a mark, so that no recorded character is lost to the code page.
#include <string>
#include <vector>

class TStrings;

// Every kind of step; the ordinals are what macro files store.
enum TMacroCmd : int {
  cmdInsertChar, cmdInsertString, cmdDeleteChar, cmdInsertTab, cmdNewLine, cmdCaretMoveX, cmdCaretMoveY,
  cmdGoHome, cmdGoEnd, cmdDuplicateLine, cmdDeleteLine, cmdInsertTag, showHtmlButtonDlg, showHtmlCSS,
  showHtmlFontDlg, showHtmlFormDlg, showHtmlFrameDlg, showHtmlInsertDlg, showHtmlListDlg, showHtmlMetaDlg,
  showHtmlAnchorDlg, showHtmlImageDlg, showHtmlTableDlg, showHtmlTextAreaDlg, cmdInsertIndentedText,
  cmdInsertTime, showColorDlg, cmdSelectUp, cmdSelectDn, cmdSelectLeft, cmdSelectRight, cmdSelectWordLeft,
  cmdSelectWordRight, cmdSelectPageUp, cmdSelectPageDn, cmdSelectHome, cmdSelectEnd, cmdSelectLineHome,
  cmdSelectLineEnd, cmdDeleteSelection, cmdGoDocHome, cmdGoDocEnd, cmdGoWordNext, cmdGoWordPrevious,
  cmdCopyToClipboard, cmdPasteFromClipboard, cmdOverwriteChar, cmdFindNext, cmdFindPrevious,
  cmdDuplicateLineNTimes, cmdMoveLinesUp, cmdMoveLinesDown, cmdSplitLines, cmdJoinLines, cmdDeleteBlankLines,
  cmdSelectSentence, cmdSelectSentenceHome, cmdSelectSentenceEnd, cmdSelectScreenLineHome,
  cmdSelectScreenLineEnd, cmdGotoNextBookmark, cmdGotoPrevBookmark, cmdGotoNumberedBookmark, cmdSelectAll,
  cmdGoLine, cmdCompressLines, cmdFindAll, cmdReplaceAll, cmdCapitalize, cmdLowerCase, cmdUpperCase,
  cmdInvertCase, cmdCopyAndAppendToClipboard, cmdDeleteDuplicateLines, cmdSortAsc, cmdSortDesc,
  cmdSortNumericAsc, cmdSortNumericDesc, cmdSelectParagraph, cmdBackspace, cmdCutToClipboard,
  cmdCutAndAppendToClipboard, cmdClearClipboard, cmdSmartPasteFromClipboard, opt_SelectionModeOn,
  opt_SelectionModeOff, cmdClearSelection, opt_ColumnModeOn, opt_ColumnModeOff, opt_InsertMode,
  opt_OverwriteMode, cmdColumnInsert, cmdColumnDelete, keyLeft, keyRight, keyUp, keyDown, keyPageUp,
  keyPageDown, keyEnd, keyHome, keyCtrlEnd, keyCtrlHome, var_int, varIncrement, varDecrement,
  varIntToClipboard, cmdStringToClipboard, loop_x, end_loop, _exitLoop, if_char_equal_to,
  if_char_greater_than, if_char_lesser_than, if_char_is_number, if_char_is_alpha, if_char_is_lowercase,
  if_char_is_uppercase, if_end_of_line, if_end_of_file, if_found_string, if_selection, if_var_equal_to,
  if_var_greater_than, if_var_lesser_than, end_if, else_do, _exitMacro, cmdFindString, cmdReplaceWith,
  showInsertAscNumbersInColumns, cmdTrimTrailingSpaces, cmdSortUniqueAsc, cmdSortUniqueDesc,
};
constexpr int kMacroCmdCount = 134;

class TMacroHolder {
 public:
  // Folder gets a trailing backslash and is created when missing (a failure to create it is no
  // error: recording works in memory, saving reports it later).
  explicit TMacroHolder(const std::wstring& Folder);
  virtual ~TMacroHolder() = default;
  TMacroHolder(const TMacroHolder&) = delete;
  TMacroHolder& operator=(const TMacroHolder&) = delete;

  // Appends the step line of kind cmd, number nr and text value.
  void AddItem(TMacroCmd cmd, int nr, const std::wstring& value);
  // Removes every step and forgets the macro's name.
  void Clear();

  // Parses step Index into cmd, nr and value. False for an index outside the list, an empty
  // or comment ("//") line, and for a step whose kind cannot be read (not a number, or a number
  // that names no kind): such a step must do nothing. An unreadable number keeps the nr the
  // caller gave. Each conversion error is reported in an information box.
  bool ReadItem(int Index, TMacroCmd& cmd, int& nr, std::wstring& value) const;

  // Reads the macro file of Name; false (and an empty holder without a name) when there is none.
  bool LoadMacro(const std::wstring& Name);
  // Writes the steps as the macro file of Name (replacing it) and takes Name; a file that cannot
  // be written raises the platform's file-creation error.
  void SaveMacro(const std::wstring& Name);
  void NewMacro(const std::wstring& Name) { SaveMacro(Name); }
  // Deletes the macro file of Name and its entry in the list file (names ignore case).
  void DeleteMacro(const std::wstring& Name);
  // DeleteMacro of the current macro, then Clear.
  void DeleteCurrentMacro();

  // The list file's lines ("name|shortcut"), sorted by name ignoring case; empty without a file.
  void GetMacroList(TStrings& List) const;
  // Sorts List and writes it as the list file.
  void SetMacroList(TStrings& List) const;

  // The member name of kind Index ("cmdInsertChar" for 0); empty outside 0..133.
  static std::wstring GetMacroCmdName(int Index);

  int GetItemCount() const { return static_cast<int>(FItems.size()); }
  bool GetLoaded() const { return !FMacroName.empty(); }
  const std::wstring& GetMacroName() const { return FMacroName; }
  const std::wstring& GetFolder() const { return FFolder; }
  // The steps, one text line each.
  const std::vector<std::wstring>& GetItems() const { return FItems; }

  std::wstring MacroFileName(const std::wstring& Name) const { return FFolder + Name + L".mcr"; }
  std::wstring ListFileName() const { return FFolder + L"_macrolist.txt"; }

 private:
  std::wstring FFolder;
  std::vector<std::wstring> FItems;
  std::wstring FMacroName;
};

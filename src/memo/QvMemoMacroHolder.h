#pragma once
// Stand-in for the macro holder of the commands subsystem, holding only what the editor needs
// today: the holder an editor creates on its macro folder, and the recording of one step. The
// commands subsystem replaces this unit with the full holder (playing, saving, the macro list).
//
// A step is stored as one text line: the command's ordinal, the number and the value separated
// by blanks; a CR LF inside the value is stored as character 8 so that a step stays one line.
#include <string>
#include <vector>

// The recordable commands; the ordinals are what macro files store, so each member keeps its
// number in the full list of commands.
enum TMacroCmd : int {
  cmdInsertChar = 0,
  cmdInsertString = 1,
  cmdDeleteChar = 2,
  cmdInsertTab = 3,
  cmdNewLine = 4,
  cmdCaretMoveX = 5,
  cmdCaretMoveY = 6,
  cmdGoHome = 7,
  cmdGoEnd = 8,
  cmdDuplicateLine = 9,
  cmdDeleteLine = 10,
  cmdInsertTag = 11,
  cmdSelectUp = 27,
  cmdSelectDn = 28,
  cmdSelectLeft = 29,
  cmdSelectRight = 30,
  cmdSelectWordLeft = 31,
  cmdSelectWordRight = 32,
  cmdSelectPageUp = 33,
  cmdSelectPageDn = 34,
  cmdSelectHome = 35,
  cmdSelectEnd = 36,
  cmdSelectLineHome = 37,
  cmdSelectLineEnd = 38,
  cmdGoDocHome = 40,
  cmdGoDocEnd = 41,
  cmdGoWordNext = 42,
  cmdGoWordPrevious = 43,
  cmdPasteFromClipboard = 45,
  cmdOverwriteChar = 46,
  cmdDuplicateLineNTimes = 49,
  cmdMoveLinesUp = 50,
  cmdMoveLinesDown = 51,
  cmdSplitLines = 52,
  cmdJoinLines = 53,
  cmdDeleteBlankLines = 54,
  cmdSelectSentence = 55,
  cmdSelectSentenceHome = 56,
  cmdSelectSentenceEnd = 57,
  cmdSelectScreenLineHome = 58,
  cmdSelectScreenLineEnd = 59,
  cmdGotoNextBookmark = 60,
  cmdGotoPrevBookmark = 61,
  cmdGotoNumberedBookmark = 62,
  cmdSelectAll = 63,
  cmdGoLine = 64,
  cmdCompressLines = 65,
  cmdCapitalize = 68,
  cmdLowerCase = 69,
  cmdUpperCase = 70,
  cmdInvertCase = 71,
  cmdDeleteDuplicateLines = 73,
  cmdSortAsc = 74,
  cmdSortDesc = 75,
  cmdSortNumericAsc = 76,
  cmdSortNumericDesc = 77,
  cmdSelectParagraph = 78,
  cmdTrimTrailingSpaces = 131,
  cmdSortUniqueAsc = 132,
  cmdSortUniqueDesc = 133,
};

class TMacroHolder {
 public:
  // Folder gets a trailing backslash and is created when missing (a failure to create it is no
  // error: recording works in memory, saving reports it later).
  explicit TMacroHolder(const std::wstring& Folder);
  TMacroHolder(const TMacroHolder&) = delete;
  TMacroHolder& operator=(const TMacroHolder&) = delete;

  void AddItem(TMacroCmd cmd, int nr, const std::wstring& value);

  const std::wstring& GetFolder() const { return FFolder; }
  // The steps recorded so far, one text line each.
  const std::vector<std::wstring>& GetItems() const { return FItems; }
  void Clear() { FItems.clear(); }

 private:
  std::wstring FFolder;
  std::vector<std::wstring> FItems;
};

/*
 * Keeps a macro as encoded text lines and moves them between memory and the files of one folder.
 * AddItem packs a kind, a number and a value into a line, and ReadItem takes a line apart only
 * when a caller asks for it, so loading and saving copy lines without checking them. The macro's
 * name is the sign that one is loaded: a completed load or save sets it, and Clear or a load that
 * finds no file empties it. Deleting a macro also takes its entries out of the list file.
 */
#include "memo/editor/QvMemoMacroHolder.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

// Indexed by the step's ordinal, so the order must match TMacroCmd entry for entry. A new kind
// goes at the end of both, with the count raised, because macro files hold the ordinals.
const wchar_t* const kCmdNames[kMacroCmdCount] = {
    L"cmdInsertChar", L"cmdInsertString", L"cmdDeleteChar", L"cmdInsertTab", L"cmdNewLine",
    L"cmdCaretMoveX", L"cmdCaretMoveY", L"cmdGoHome", L"cmdGoEnd", L"cmdDuplicateLine", L"cmdDeleteLine",
    L"cmdInsertTag", L"showHtmlButtonDlg", L"showHtmlCSS", L"showHtmlFontDlg", L"showHtmlFormDlg",
    L"showHtmlFrameDlg", L"showHtmlInsertDlg", L"showHtmlListDlg", L"showHtmlMetaDlg",
    L"showHtmlAnchorDlg", L"showHtmlImageDlg", L"showHtmlTableDlg", L"showHtmlTextAreaDlg",
    L"cmdInsertIndentedText", L"cmdInsertTime", L"showColorDlg", L"cmdSelectUp", L"cmdSelectDn",
    L"cmdSelectLeft", L"cmdSelectRight", L"cmdSelectWordLeft", L"cmdSelectWordRight", L"cmdSelectPageUp",
    L"cmdSelectPageDn", L"cmdSelectHome", L"cmdSelectEnd", L"cmdSelectLineHome", L"cmdSelectLineEnd",
    L"cmdDeleteSelection", L"cmdGoDocHome", L"cmdGoDocEnd", L"cmdGoWordNext", L"cmdGoWordPrevious",
    L"cmdCopyToClipboard", L"cmdPasteFromClipboard", L"cmdOverwriteChar", L"cmdFindNext",
    L"cmdFindPrevious", L"cmdDuplicateLineNTimes", L"cmdMoveLinesUp", L"cmdMoveLinesDown",
    L"cmdSplitLines", L"cmdJoinLines", L"cmdDeleteBlankLines", L"cmdSelectSentence",
    L"cmdSelectSentenceHome", L"cmdSelectSentenceEnd", L"cmdSelectScreenLineHome",
    L"cmdSelectScreenLineEnd", L"cmdGotoNextBookmark", L"cmdGotoPrevBookmark", L"cmdGotoNumberedBookmark",
    L"cmdSelectAll", L"cmdGoLine", L"cmdCompressLines", L"cmdFindAll", L"cmdReplaceAll", L"cmdCapitalize",
    L"cmdLowerCase", L"cmdUpperCase", L"cmdInvertCase", L"cmdCopyAndAppendToClipboard",
    L"cmdDeleteDuplicateLines", L"cmdSortAsc", L"cmdSortDesc", L"cmdSortNumericAsc",
    L"cmdSortNumericDesc", L"cmdSelectParagraph", L"cmdBackspace", L"cmdCutToClipboard",
    L"cmdCutAndAppendToClipboard", L"cmdClearClipboard", L"cmdSmartPasteFromClipboard",
    L"opt_SelectionModeOn", L"opt_SelectionModeOff", L"cmdClearSelection", L"opt_ColumnModeOn",
    L"opt_ColumnModeOff", L"opt_InsertMode", L"opt_OverwriteMode", L"cmdColumnInsert", L"cmdColumnDelete",
    L"keyLeft", L"keyRight", L"keyUp", L"keyDown", L"keyPageUp", L"keyPageDown", L"keyEnd", L"keyHome",
    L"keyCtrlEnd", L"keyCtrlHome", L"var_int", L"varIncrement", L"varDecrement", L"varIntToClipboard",
    L"cmdStringToClipboard", L"loop_x", L"end_loop", L"_exitLoop", L"if_char_equal_to",
    L"if_char_greater_than", L"if_char_lesser_than", L"if_char_is_number", L"if_char_is_alpha",
    L"if_char_is_lowercase", L"if_char_is_uppercase", L"if_end_of_line", L"if_end_of_file",
    L"if_found_string", L"if_selection", L"if_var_equal_to", L"if_var_greater_than",
    L"if_var_lesser_than", L"end_if", L"else_do", L"_exitMacro", L"cmdFindString", L"cmdReplaceWith",
    L"showInsertAscNumbersInColumns", L"cmdTrimTrailingSpaces", L"cmdSortUniqueAsc", L"cmdSortUniqueDesc"
};

// A step's value keeps its CR LF pairs as character 8, so that the step stays one file line.
constexpr wchar_t kLineBreakMark = wchar_t(8);

std::wstring EncodeValue(const std::wstring& value) {
  std::wstring v;
  v.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Only a full CR LF pair is folded; a CR or LF standing alone is copied as it is. The four
    // characters a, CR, LF, b come out as three: a, character 8, b.
    if (value[i] == L'\r' && i + 1 < value.size() && value[i + 1] == L'\n') {
      v += kLineBreakMark;
      ++i;
    } else {
      v += value[i];
    }
  }
  return v;
}

std::wstring DecodeValue(const std::wstring& line) {
  std::wstring v;
  v.reserve(line.size());
  for (wchar_t c : line) {
    if (c == kLineBreakMark)
      v += L"\r\n";
    else
      v += c;
  }
  return v;
}

// The conversion of a number in a step; an unreadable one is reported as the conversion error
// would be, and leaves Value as it was.
bool ReadNumber(const std::wstring& Text, int& Value) {
  try {
    // StrToInt raises before the assignment happens, which is what leaves Value alone on bad text.
    Value = StrToInt(Text);
    return true;
  } catch (const Exception& e) {
    MessageDlg(std::wstring(e.ClassName()) + L" : " + e.Message(), TMsgDlgType::mtInformation, mbOK);
    return false;
  }
}

// The name part of a list line "name|shortcut".
std::wstring ListName(const std::wstring& Line) {
  const size_t bar = Line.find(L'|');
  return bar == std::wstring::npos ? Line : Line.substr(0, bar);
}

// Macro and list files are written as UTF-8 with a mark: whatever the user recorded survives,
// and the mark tells the next reader so.
void WriteLines(TStrings& Lines, const std::wstring& FileName) {
  Lines.SetWriteBOM(true);
  Lines.SetLineBreak(L"\r\n");
  Lines.SaveToFile(FileName, TEncoding::UTF8());
}

}  // namespace

TMacroHolder::TMacroHolder(const std::wstring& Folder) : FFolder(Folder) {
  // The closing backslash lets file names be appended directly and makes the loop below reach the
  // last folder level too.
  if (!FFolder.empty() && FFolder.back() != L'\\') FFolder += L'\\';
  if (FFolder.empty()) return;
  // Every missing level of the folder, from the top down.
  for (size_t i = 0; i < FFolder.size(); ++i) {
    if (FFolder[i] != L'\\' || i == 0 || FFolder[i - 1] == L':') continue;
    const std::wstring part = FFolder.substr(0, i);
    if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(part.c_str(), nullptr);
  }
}

void TMacroHolder::AddItem(TMacroCmd cmd, int nr, const std::wstring& value) {
  // The value comes last so that it may hold blanks: kind 1, number 0 and the value "ab cd" give
  // "1 0 ab cd".
  FItems.push_back(std::to_wstring(static_cast<int>(cmd)) + L" " + std::to_wstring(nr) + L" " + EncodeValue(value));
}

void TMacroHolder::Clear() {
  FItems.clear();
  FMacroName.clear();
}

bool TMacroHolder::ReadItem(int Index, TMacroCmd& cmd, int& nr, std::wstring& value) const {
  if (Index < 0 || Index >= GetItemCount()) return false;
  // value doubles as the working buffer, so it is overwritten even when the result is false; cmd
  // is set only on success.
  value = DecodeValue(FItems[static_cast<size_t>(Index)]);
  if (value.empty()) return false;
  if (value.size() >= 2 && value[0] == L'/' && value[1] == L'/') return false;

  std::wstring kindText;
  const size_t blank = value.find(L' ');
  if (blank == std::wstring::npos) {
    kindText = value;
  } else {
    kindText = value.substr(0, blank);
    value.erase(0, blank + 1);
    // With "1 0 ab cd" the kind is cut off by now; the next blank ends the number 0 and leaves "ab
    // cd". Without a second blank the rest stays the value and nr is not touched.
    const size_t second = value.find(L' ');
    if (second != std::wstring::npos) {
      // A bad number does not reject the step: the value is still cut out and the kind still
      // decides the result.
      ReadNumber(value.substr(0, second), nr);
      value.erase(0, second + 1);
    }
  }
  int ordinal = 0;
  if (!ReadNumber(kindText, ordinal)) return false;
  // Only the low byte names the kind; a byte that names none is a step that does nothing.
  const int kind = ordinal & 0xFF;
  // 257 has the low byte 1 and reads as cmdInsertString, while 134 to 255 are turned away here,
  // before the cast.
  if (kind >= kMacroCmdCount) return false;
  cmd = static_cast<TMacroCmd>(kind);
  return true;
}

bool TMacroHolder::LoadMacro(const std::wstring& Name) {
  FItems.clear();
  const std::wstring fileName = MacroFileName(Name);
  if (Name.empty() || !FileExists(fileName)) {
    FMacroName.clear();
    return false;
  }
  TStringList lines;
  lines.LoadFromFile(fileName);
  FItems.reserve(static_cast<size_t>(lines.GetCount()));
  for (int i = 0; i < lines.GetCount(); ++i) FItems.push_back(lines.Get(i));
  FMacroName = Name;
  return true;
}

void TMacroHolder::SaveMacro(const std::wstring& Name) {
  TStringList lines;
  for (const std::wstring& item : FItems) lines.Add(item);
  WriteLines(lines, MacroFileName(Name));
  // Set after the write, so a save that raises leaves the old name in place.
  FMacroName = Name;
}

void TMacroHolder::DeleteMacro(const std::wstring& Name) {
  const std::wstring fileName = MacroFileName(Name);
  if (FileExists(fileName)) ::DeleteFile(fileName);
  if (!FileExists(ListFileName())) return;
  TStringList list;
  GetMacroList(list);
  bool removed = false;
  // From the end down, as Delete moves the later entries up by one; duplicate entries of the name
  // all go.
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    if (AnsiSameText(ListName(list.Get(i)), Name)) {
      list.Delete(i);
      removed = true;
    }
  }
  if (removed) WriteLines(list, ListFileName());
}

void TMacroHolder::DeleteCurrentMacro() {
  // DeleteMacro needs the name to find the file, so Clear has to come second.
  if (!FMacroName.empty()) DeleteMacro(FMacroName);
  Clear();
}

void TMacroHolder::GetMacroList(TStrings& List) const {
  List.Clear();
  if (!FileExists(ListFileName())) return;
  TStringList lines;
  lines.LoadFromFile(ListFileName());
  lines.Sort();
  List.Assign(lines);
}

void TMacroHolder::SetMacroList(TStrings& List) const {
  TStringList sorted;
  sorted.Assign(List);
  sorted.Sort();
  // The caller's list comes back sorted too, and before the write, so it is in order even if the
  // write raises.
  List.Assign(sorted);
  WriteLines(sorted, ListFileName());
}

std::wstring TMacroHolder::GetMacroCmdName(int Index) {
  if (Index < 0 || Index >= kMacroCmdCount) return std::wstring();
  return kCmdNames[Index];
}

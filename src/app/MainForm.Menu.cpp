// The menus of the main window and the actions behind them. The menu bar and the editor's
// context menu are one table each (kMainMenu, kContextMenu): an entry's name, the action it runs
// and the language key of its caption. Every time a menu opens, its entries' captions are read
// from the language file (so a new language shows at the next opening) and their enabled and
// checked states and shortcut texts come from their actions' update handlers. An entry whose
// action does not exist yet is shown disabled, as is an entry without action, handler or
// submenu. Each action's update handler decides whether it can run now; a shortcut runs an
// action only when it may.
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/EditorActions.h"
#include "app/HighlighterList.h"
#include "app/KeyboardShortcuts.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/syntax/QvSyntax.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Input.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

// Two flat tables are turned into trees of menu items, and a link record for each captioned row is
// kept in FMenuEntries. CreateMainMenu has to run before the rest, because it builds both trees,
// caches the entries that other methods use by pointer and attaches the click handlers. From then
// on, opening a bar menu or the context menu leads to RefreshMenu, which walks the links of that
// one root. The submenus for new files, syntaxes, colour profiles and themes are filled separately
// from SettingsIni, and their entries carry their meaning in caption, hint or tag. The same form
// methods also feed the save actions, the idle work and the shortcuts.
struct TMenuRow {
  // A row may lie at most one level deeper than the row before it. BuildMenuTree takes the parent
  // from the rows already read, so a jump from 0 to 2 would leave it with a null parent.
  int Level;
  // MenuEntry looks entries up by this name across both tables, so a name must occur once in the
  // two together. That is why the context menu has popSave where the bar has emfSave.
  const wchar_t* Name;     // the entry's component name; nullptr for a plain separator
  const wchar_t* Action;   // the action it runs, or nullptr
  // The section matters only together with Key. BuildMenuTree replaces nullptr by [Menu] when it
  // records the entry.
  const wchar_t* Section;  // the caption's language section; nullptr: [Menu]
  const wchar_t* Key;      // the caption's key; nullptr: the fallback is the caption
  const wchar_t* Fallback = nullptr;  // the caption when no language file has the key
};
// A separator is a row with no key and "-" as its fallback. BuildMenuTree recognises it by exactly
// these two fields, so a row with a key is an ordinary entry even if its caption reads "-".
#define SEP(Lv) TMenuRow{Lv, nullptr, nullptr, nullptr, nullptr, L"-"}

namespace {

// The menu bar. Level 0 is a bar entry, level 1 its entries, deeper levels submenus; an entry
// holds the entries that follow it at the next level. Captions: a key of [Menu] unless a section
// is named.
constexpr TMenuRow kMainMenu[] = {
    {0, L"emFile", nullptr, L"Menu", L"m00", L"&File"},
    {1, L"emfNew", L"NewAction", nullptr, L"0000", L"&New"},
    {1, L"emfNewFile", nullptr, L"Misc", L"529", L"New file type"},
    SEP(1),
    {1, L"emfOpen", L"OpenAction", nullptr, L"0001", L"&Open..."},
    {1, L"mruReopen", nullptr, nullptr, L"0002", L"Recent files"},
    {1, L"emfSave", L"SaveAction", nullptr, L"0004"},
    {1, L"emfSaveAs", L"SaveAsAction", nullptr, L"0005"},
    {1, L"emfSaveAll", L"SaveAllAction", nullptr, L"0018"},
    SEP(1),
    {1, L"emfClose", L"CloseAction", nullptr, L"0015"},
    {1, L"emfCloseAll", L"CloseAllAction", nullptr, L"0016"},
    SEP(1),
    {1, L"emfPrintPreview", L"PrintPreviewAction", nullptr, L"0008"},
    {1, L"emfPrint", L"PrintAction", nullptr, L"0009"},
    SEP(1),
    {1, L"emfExit", L"ExitAction", nullptr, L"0011"},

    {0, L"emEdit", nullptr, L"Menu", L"m01", L"&Edit"},
    {1, L"emeUndo", L"UndoAction", nullptr, L"1000"},
    {1, L"emeRedo", L"RedoAction", nullptr, L"1001"},
    SEP(1),
    {1, L"emeCut", L"CutAction", nullptr, L"1003"},
    {1, L"emeCopy", L"CopyAction", nullptr, L"1004"},
    {1, L"emePaste", L"PasteAction", nullptr, L"1005"},
    {1, L"emeSmartPaste", L"SmartPasteAction", nullptr, L"1007"},
    {1, L"emeDelete", L"DeleteAction", nullptr, L"1006"},
    SEP(1),
    {1, L"emeDuplicateLine", L"DupLineAction", nullptr, L"1019"},
    {1, L"emeRemoveLines", L"DelLineAction", nullptr, L"1020"},
    {1, L"emeMoreLineOperations", nullptr, nullptr, L"1047"},
    {2, L"emeSplitLines", L"SplitLinesAction", nullptr, L"1045"},
    {2, L"emeJoinLines", L"JoinLinesAction", nullptr, L"1046"},
    {2, L"emeCompressLines", L"CompressLinesAction", nullptr, L"1074"},
    SEP(2),
    {2, L"emeMoveLinesUp", L"MoveLineUpAction", nullptr, L"1043"},
    {2, L"emeMoveLinesDown", L"MoveLineDownAction", nullptr, L"1044"},
    SEP(2),
    {2, L"emeDeleteBlankLines", L"DeleteBlankLinesAction", nullptr, L"1049"},
    {2, L"emeDeleteDuplicateLines", L"DeleteDuplicateLinesAction", nullptr, L"1088"},
    {2, L"emeDeleteRedundantBlankLines", L"DeleteRedundantBlankLinesAction", nullptr, L"1083"},
    SEP(1),
    {1, L"emeInsert", nullptr, nullptr, L"1094"},
    {2, L"emeInsertDateTime", L"InsertDateTimeAction", nullptr, L"1018"},
    {2, L"emeInsertAscNumbers", L"InsertAscNumbersAction", nullptr, L"1075"},
    {2, L"emeInsertFile", L"InsertFileAction", nullptr, L"1040"},
    {1, L"emeRightToLeftText", L"RightToLeftTextAction", nullptr, L"1085", L"Ri&ght-to-left text..."},
    {1, L"emeSelect", nullptr, nullptr, L"1048"},
    {2, L"emeSelectAll", L"SelectAllAction", nullptr, L"1008"},
    SEP(2),
    {2, L"emeSelectWord", L"SelectWordAction", nullptr, L"1038"},
    {2, L"emeSelectBraceEnclosed", L"SelectBraceEnclosedAction", nullptr, L"1036"},
    {2, L"emeSelectBraceEnclosed2", L"SelectBraceEnclosed2Action", nullptr, L"1084"},
    {2, L"emeSelectLine", L"SelectLineAction", nullptr, L"1037"},
    {2, L"emeSelectToBeginOfLine", L"SelectToBeginOfLineAction", nullptr, L"1028"},
    {2, L"emeSelectToEndOfLine", L"SelectToEndOfLineAction", nullptr, L"1027"},
    {2, L"emeSelectToBeginOfSentence", L"SelectToBeginOfSentenceAction", nullptr, L"1059"},
    {2, L"emeSelectToEndOfSentence", L"SelectToEndOfSentenceAction", nullptr, L"1060"},
    {2, L"emeSelectSentence", L"SelectSentenceAction", nullptr, L"1058"},
    {2, L"emeSelectParagraph", L"SelectParagraphAction", nullptr, L"1090"},
    {2, L"emeSelectTag", L"SelectTagAction", nullptr, L"1039"},
    {1, L"emeMultiSelect", nullptr, nullptr, L"1089"},
    {2, L"emeAddMultiAndFindNext", L"MultiAddAndFindNextAction", nullptr, L"1091"},
    {2, L"emeSkipMultiAndFindNext", L"MultiSkipAndFindNextAction", nullptr, L"1092"},
    {2, L"emeMultiUndo", L"MultiUndoSelectionAction", nullptr, L"1093"},
    SEP(1),
    {1, L"emeSyncEditMode", L"SyncEditModeAction", L"Hints", L"032"},
    {1, L"emeReadOnly", L"ReadOnlyAction", L"Messages", L"016", L"Read only"},
    SEP(1),
    {1, L"emeColumn", nullptr, nullptr, L"1022"},
    {2, L"emeColumnsFill", L"ColumnsInsertAction", nullptr, L"1024"},
    {2, L"emeColumnClear", L"ColumnsClearAction", nullptr, L"1025"},
    {2, L"emeColumnsStatistics", L"ColumnsStatisticsAction", nullptr, L"1071"},
    {1, L"emeColumnMode", L"ColumnModeAction", nullptr, L"1017"},

    {0, L"emSearch", nullptr, L"Menu", L"m02", L"&Search"},
    {1, L"emsQuickFind", L"QuickFindAction", nullptr, L"2018"},
    SEP(1),
    {1, L"emsFind", L"FindAction", nullptr, L"2000"},
    {1, L"emsReplace", L"ReplaceAction", nullptr, L"2001"},
    {1, L"emsFindInFiles", L"FindInFilesAction", nullptr, L"2054"},
    {1, L"emsFindNext", L"FindNextAction", nullptr, L"2009"},
    {1, L"emsFindPrevious", L"FindPreviousAction", nullptr, L"2010"},
    SEP(1),
    {1, L"emsHighlight", nullptr, nullptr, L"2022"},
    {2, L"emsHighlightWord", L"HighlightWordAction", nullptr, L"2019"},
    {2, L"emsHighlightSelection", L"HighlightSelectionAction", nullptr, L"2023"},
    {2, L"emsHighlightExpression", L"HighlightExpressionAction", nullptr, L"2058"},
    SEP(2),
    {2, L"emsUnhighlightWord", L"UnhighlightWordAction", nullptr, L"2020"},
    {2, L"emsUnhighlightSelection", L"UnhighlightSelectionAction", nullptr, L"2024"},
    {2, L"emsUnhighlightSearch", L"UnhighlightSearchAction", nullptr, L"2021"},
    {2, L"emsUnhighlightAll", L"UnhighlightAllAction", nullptr, L"2025"},
    SEP(1),
    {1, L"emsGoto", L"GotoAction", L"FindReplace", L"177"},
    SEP(1),
    {1, L"emsMatchingBracket", L"MatchingBracketAction", nullptr, L"2008"},
    SEP(1),
    {1, L"emsBookmarks", nullptr, nullptr, L"2033"},
    {2, L"emsToggleBookmark", L"ToggleBookmarkAction", nullptr, L"2015"},
    {2, L"emsPreviousBookmark", L"PreviousBookmarkAction", nullptr, L"2017"},
    {2, L"emsNextBookmark", L"NextBookmarkAction", nullptr, L"2016"},
    {2, L"emsClearAllBookmarks", L"ClearAllBookmarksAction", nullptr, L"2035"},
    SEP(2),
    {2, L"emsBookmarkDuplicatedLines", L"BookmarksDuplicatedLinesAction", nullptr, L"2055"},
    {2, L"emsCutBookmarkedLines", L"CutBookmarkedLinesAction", nullptr, L"2056"},
    {2, L"emsCopyBookmarkedLines", L"CopyBookmarkedLinesAction", nullptr, L"2057"},
    {2, L"emsDeleteBookmarkedLines", L"DeleteBookmarkedLinesAction", nullptr, L"2036"},
    SEP(1),
    {1, L"emsShowSearchResult", nullptr, L"FindReplace", L"214"},
    {1, L"emsWordCount", L"WordCountAction", nullptr, L"2032"},
    {1, L"emsMore", nullptr, nullptr, L"2037"},
    {2, L"emsNextOccurence", L"NextOccurenceAction", nullptr, L"2003"},
    {2, L"emsPreviousOccurence", L"PreviousOccurenceAction", nullptr, L"2004"},
    {2, L"emsNextNode", L"NextNodeAction", nullptr, L"2011"},
    {2, L"emsPreviousNode", L"PreviousNodeAction", nullptr, L"2012"},
    {2, L"emsNextChange", L"NextChangeAction", nullptr, L"2013"},
    {2, L"emsPreviousChange", L"PreviousChangeAction", nullptr, L"2014"},

    {0, L"emView", nullptr, L"Menu", L"m03", L"&View"},
    {1, L"emvShowToolbar", nullptr, nullptr, L"3039"},
    SEP(1),
    {1, L"emvShowCursorLine", L"ShowCursorLineAction", nullptr, L"3060"},
    {1, L"emvShowIndentLines", L"ShowIndentLinesAction", nullptr, L"3032"},
    {1, L"emvShowDocumentMap", L"ShowDocumentMapAction", nullptr, L"3053"},
    {1, L"emvShowAnnotationBar", L"ShowAnnotationBarAction", nullptr, L"3055"},
    {1, L"emvShowRuler", L"ShowRulerAction", nullptr, L"3021"},
    SEP(1),
    {1, L"emvUseAltFont", L"UseAltFontAction", nullptr, L"3037"},
    {1, L"emvZoom", nullptr, nullptr, L"3062"},
    {2, L"emvZoomIn", L"ZoomInAction", nullptr, L"3063"},
    {2, L"emvZoomOut", L"ZoomOutAction", nullptr, L"3064"},
    {2, L"emvZoomReset", L"ZoomResetAction", nullptr, L"3065"},
    SEP(1),
    {1, L"emvShowLineNumbers", L"ShowLineNumbersAction", nullptr, L"3007"},
    {1, L"emvHexadecimalView", L"ToggleHexViewAction", nullptr, L"3016"},
    SEP(1),
    {1, L"emvSpecialChars", nullptr, nullptr, L"3012"},
    {2, L"emvSpaces", L"ShowWhiteSpacesAction", nullptr, L"3033"},
    {2, L"emvShowLineBreaks", L"ShowLineBreaksAction", nullptr, L"3014"},
    {1, L"emvWordwrap", L"WordwrapModeAction", nullptr, L"4005"},

    {0, L"emFormat", nullptr, L"Menu", L"m04", L"F&ormat"},
    {1, L"emfEncoding", nullptr, L"Convert", L"008", L"Encoding"},
    {2, L"emfAnsi", nullptr, nullptr, L"4039", L"ANSI"},
    {2, L"emfUTF8", nullptr, nullptr, L"4040", L"UTF-8"},
    {2, L"emfUTF8wo", nullptr, nullptr, L"4041", L"UTF-8 without BOM"},
    {2, L"emfUTF16", nullptr, nullptr, L"4042", L"UTF-16 LE"},
    {2, L"emfUTF16wo", nullptr, nullptr, L"4043", L"UTF-16 LE without BOM"},
    {2, L"emfUTF16BE", nullptr, nullptr, L"4044", L"UTF-16 BE"},
    {2, L"emfUTF16BEwo", nullptr, nullptr, L"4045", L"UTF-16 BE without BOM"},
    SEP(2),
    {2, L"emfReloadEncoding", nullptr, nullptr, L"4059", L"Reload with encoding"},
    {1, L"emfNewlineFormat", nullptr, nullptr, L"4035", L"Line breaks"},
    {2, L"emfCRLF", nullptr, L"Options EditMisc", L"089", L"Windows (CR LF)"},
    {2, L"emfLF", nullptr, L"Options EditMisc", L"090", L"Unix (LF)"},
    {2, L"emfCR", nullptr, L"Options EditMisc", L"091", L"Macintosh (CR)"},
    {2, L"emfMixed", nullptr, nullptr, nullptr, L"*Mixed"},
    SEP(1),
    {1, L"emfAbbreviations", nullptr, nullptr, L"4027", L"Abbreviations"},
    {2, L"emfExpandAbbreviation", L"ExpandAbbreviationAction", L"Html", L"688"},
    {2, L"emfWrapAbbreviation", L"WrapWithAbbreviationAction", L"Html", L"689"},
    SEP(2),
    {2, L"emfExpandAbbrevAtCursor", L"ExpandAbbrevAtCursorAction", nullptr, L"4028"},
    {2, L"emfDisplayAbbrevList", L"DisplayAbbrevListAction", nullptr, L"4055"},
    {2, L"emfDisplayAbbrevHint", L"DisplayAbbrevHintAction", nullptr, L"4054"},
    SEP(2),
    {2, L"emfTriggerKeys", nullptr, nullptr, L"4053", L"Trigger keys"},
    {3, L"emfSpaceTrigger", nullptr, nullptr, L"4052", L"Space"},
    {3, L"emfTabTrigger", nullptr, nullptr, L"4029", L"Tab"},
    SEP(1),
    {1, L"emfBlockReformatting", nullptr, nullptr, L"4013"},
    {2, L"emfReformatParagraph", L"ReformatParagraphAction", nullptr, L"4012"},
    {2, L"emfReformatParagraphFirstLine", L"ReformatParagraphIndentAction", nullptr, L"4047"},
    {2, L"emfReformatParagraphFollowingLines", L"ReformatParagraphIndent2Action", nullptr, L"4048"},
    SEP(2),
    {2, L"emfReformatBlock", L"ReformatBlockAction", nullptr, L"4014"},
    {2, L"emfReformatBlockIndent", L"ReformatBlockIndentAction", nullptr, L"4015"},
    SEP(2),
    {2, L"emfLeftAlign", L"ReformatLeftAlignAction", nullptr, L"4016"},
    {2, L"emfRightAlign", L"ReformatRightAlignAction", nullptr, L"4017"},
    {2, L"emfCenterAlign", L"ReformatCenterAlignAction", nullptr, L"4018"},
    SEP(1),
    {1, L"emfIndentBlock", L"IndentAction", nullptr, L"4000"},
    {1, L"emfUnindentBlock", L"UnindentAction", nullptr, L"4001"},
    SEP(1),
    {1, L"emfIndentByFold", L"IndentByFoldAction", L"UndoActions", L"041"},
    {1, L"emfAlignedColumns", L"AlignedColumnsAction", nullptr, L"4046"},
    SEP(1),
    {1, L"emfToggleComments", L"ToggleCommentsAction", nullptr, L"4019"},
    SEP(1),
    {1, L"emfCase", nullptr, nullptr, L"4034"},
    {2, L"emfCapitalize", L"CapitalizeAction", nullptr, L"4009"},
    {2, L"emfUppercase", L"UppercaseAction", nullptr, L"4003"},
    {2, L"emfLowercase", L"LowercaseAction", nullptr, L"4004"},
    {2, L"emfInvertCase", L"InvertCaseAction", nullptr, L"4036"},
    SEP(1),
    {1, L"emfTabsAndSpaces", nullptr, nullptr, L"4022"},
    {2, L"emfConvertTabsToSpaces", L"ConvertTabsToSpacesAction", nullptr, L"4023"},
    {2, L"emfConvertSpacesToTabs", L"ConvertSpacesToTabsAction", nullptr, L"4025"},
    {2, L"emfConvertLeadingSpacesToTabs", L"ConvertLeadingSpacesToTabsAction", nullptr, L"4026"},
    SEP(2),
    {2, L"emfRemoveTrailingSpaces", L"RemoveTrailingSpacesAction", nullptr, L"4024"},
    SEP(1),
    {1, L"emfSort", nullptr, nullptr, L"10015"},
    {2, L"emfAdvancedSort", L"SortAction", nullptr, L"4037"},
    SEP(2),
    {2, L"emfAscSort", L"SortAscAction", nullptr, L"4010"},
    {2, L"emfDescSort", L"SortDescAction", nullptr, L"4011"},
    SEP(2),
    {2, L"mSortUniqueAsc", L"SortUniqueAscAction", nullptr, L"4057"},
    {2, L"mSortUniqueDesc", L"SortUniqueDescAction", nullptr, L"4058"},
    SEP(2),
    {2, L"emfAscNumSort", L"SortAscNumAction", nullptr, L"4020"},
    {2, L"emfDescNumSort", L"SortDescNumAction", nullptr, L"4021"},
    SEP(1),
    {1, L"emfWrapLines", L"WrapLinesAtMarginAction", nullptr, L"4007"},
    {1, L"emfUnwrapLines", L"UnwrapLinesAction", nullptr, L"4008"},

    {0, L"emMacro", nullptr, L"Menu", L"m09", L"&Macro"},
    {1, L"emMacroQuickRec", L"MacroQuickRecAction", nullptr, L"9001"},
    {1, L"emMacroStop", L"MacroStopAction", nullptr, L"9002"},
    {1, L"emMacroPlay", L"MacroPlayAction", nullptr, L"9003"},

    {0, L"emEnvironment", nullptr, L"Menu", L"m05", L"E&nvironment"},
    {1, L"emiThemes", nullptr, nullptr, L"5010"},
    {2, L"emvCustomize", nullptr, nullptr, L"5011"},
    SEP(2),
    {2, L"mColorSchemes", nullptr, nullptr, L"5015"},
    SEP(2),
    {1, L"LanguagesMenu", nullptr, L"Addons", L"006"},
    {1, L"emiSpellers", nullptr, nullptr, L"10009"},
    {1, L"emiSyntax", nullptr, L"Addons", L"005"},
    SEP(1),
    {1, L"emiKeyboard", nullptr, nullptr, L"5002"},
    {1, L"emiOptions", nullptr, nullptr, L"5001"},

    {0, L"emTools", nullptr, L"Menu", L"m06", L"&Tools"},
    {1, L"emtEvaluate", nullptr, nullptr, L"6014"},
    {2, L"emtEvaluateAndPaste", L"EvaluateAndPasteAction", nullptr, L"6013"},
    {2, L"emtEvaluateAndReplace", L"EvaluateAndReplaceAction", nullptr, L"6020"},
    {2, L"emtEvaluateExpression", L"EvaluateAction", nullptr, L"6012"},
    SEP(1),
    {1, L"emtOpenColorDlg", L"OpenColorDlgAction", nullptr, L"6003"},
    SEP(1),
    {1, L"emtOpenCmdPrompt", L"OpenCmdPromptAction", nullptr, L"6005"},

    {0, L"emHelp", nullptr, L"Menu", L"m07", L"&Help"},
    {1, L"emhContent", L"OpenHelpAction", nullptr, L"7000"},
    {1, L"emhRegular", nullptr, L"Hints", L"294"},
    {1, L"emhEmmet", nullptr, nullptr, L"7006"},
    {1, L"emhKeys", nullptr, nullptr, L"7002"},
    SEP(1),
    {1, L"emhForum", nullptr, nullptr, L"7007"},
    {1, L"emhDonate", nullptr, nullptr, L"7008"},
    SEP(1),
    {1, L"emhChanges", nullptr, nullptr, L"7005"},
    {1, L"emhAbout", nullptr, nullptr, L"7001"},
};

// The editor's context menu (level 0 are its entries). The spelling suggestions go in above
// mDiv01 each time it opens. Where an entry's letter in the bar would meet another entry's
// here, the entry has a caption of its own (the same words, another letter).
constexpr TMenuRow kContextMenu[] = {
    {0, L"mDiv01", nullptr, nullptr, nullptr, L"-"},
    {0, L"popAddSpellWord", nullptr, nullptr, L"10016"},
    {0, L"mDiv02", nullptr, nullptr, nullptr, L"-"},
    {0, L"popSave", L"SaveAction", nullptr, L"0004"},
    {0, L"popSaveAs", L"SaveAsAction", nullptr, L"9101", L"Sa&ve As..."},
    SEP(0),
    {0, L"popCut", L"CutAction", nullptr, L"1003"},
    {0, L"popCopy", L"CopyAction", nullptr, L"9102", L"Cop&y"},
    {0, L"popPaste", L"PasteAction", nullptr, L"1005"},
    {0, L"popDelete", L"DeleteAction", nullptr, L"1006"},
    SEP(0),
    {0, L"popSelectAll", L"SelectAllAction", nullptr, L"9103", L"Se&lect all"},
    SEP(0),
    {0, L"popCase", nullptr, nullptr, L"9104", L"C&ase"},
    {1, L"popCapitalize", L"CapitalizeAction", nullptr, L"4009"},
    {1, L"PopUpperCase", L"UppercaseAction", nullptr, L"4003"},
    {1, L"PopLowerCase", L"LowercaseAction", nullptr, L"4004"},
    {1, L"popInvertCase", L"InvertCaseAction", nullptr, L"4036"},
    SEP(0),
    {0, L"popHighlight", nullptr, nullptr, L"2022"},
    {1, L"popHighlightWord", L"HighlightWordAction", nullptr, L"2019"},
    {1, L"popHighlightSelection", L"HighlightSelectionAction", nullptr, L"2023"},
    SEP(1),
    {1, L"popUnhighlightWord", L"UnhighlightWordAction", nullptr, L"2020"},
    {1, L"popUnhighlightSelection", L"UnhighlightSelectionAction", nullptr, L"2024"},
    {1, L"popUnhighlightSearch", L"UnhighlightSearchAction", nullptr, L"2021"},
    SEP(1),
    {1, L"popUnhighlightAll", L"UnhighlightAllAction", nullptr, L"2025"},
    SEP(0),
    {0, L"popLines", nullptr, nullptr, L"9105", L"Li&nes"},
    {1, L"popLinesUp", L"MoveLineUpAction", nullptr, L"1043"},
    {1, L"popLinesDown", L"MoveLineDownAction", nullptr, L"1044"},
    {1, L"popJoinLines", L"JoinLinesAction", nullptr, L"1046"},
    {1, L"popSplitLines", L"SplitLinesAction", nullptr, L"1045"},
    {1, L"popIndent", L"IndentAction", nullptr, L"4000"},
    {1, L"popUnindent", L"UnindentAction", nullptr, L"9110", L"U&nindent"},
    {1, L"popWrap", L"WrapLinesAtMarginAction", nullptr, L"4005"},
    {0, L"popGotoLine", L"GotoAction", nullptr, L"2007"},
    {0, L"popSync", L"SyncEditModeAction", nullptr, L"9106", L"Synchroni&zed editing"},
    {0, L"popSort", nullptr, nullptr, L"9107", L"S&ort"},
    {1, L"popSortAdv", L"SortAction", nullptr, L"4037"},
    {1, L"popSortAsc", L"SortAscAction", nullptr, L"4010"},
    {1, L"popSortDesc", L"SortDescAction", nullptr, L"4011"},
    {1, L"popSortAscNum", L"SortAscNumAction", nullptr, L"4020"},
    {1, L"popSortDescNum", L"SortDescNumAction", nullptr, L"4021"},
    SEP(0),
    {0, L"popReadOnly", L"ReadOnlyAction", nullptr, L"9108", L"&Read only"},
    SEP(0),
    {0, L"PopFold", nullptr, nullptr, L"10001"},
    {1, L"PopFoldNearest", L"FoldNearestAction", nullptr, L"10003"},
    {1, L"PopFoldNearestRegion", L"FoldNearestRegionAction", nullptr, L"10004"},
    SEP(1),
    {1, L"popFoldNested", L"FoldNestedAction", nullptr, L"10007"},
    {1, L"popFoldNestedRegion", L"FoldNestedRegionsAction", nullptr, L"10008"},
    SEP(1),
    {1, L"popFoldFromSelection", L"FoldFromSelectionAction", nullptr, L"10017"},
    {1, L"popRemoveSelFold", L"RemoveSelectionFoldAction", nullptr, L"10018"},
    SEP(1),
    {1, L"PopFoldAll", L"FoldAllAction", nullptr, L"10005"},
    {0, L"PopUnfold", nullptr, nullptr, L"10002"},
    {1, L"PopUnfoldNearest", L"UnfoldNearestAction", nullptr, L"10003"},
    {1, L"PopUnfoldNearestRegion", L"UnfoldNearestRegionAction", nullptr, L"10004"},
    SEP(1),
    {1, L"PopUnfoldAll", L"UnfoldAllAction", nullptr, L"10005"},
    SEP(0),
    {0, L"popRefresh", L"RefreshMemoAction", nullptr, L"9109", L"R&efresh"},
    SEP(0),
    {0, L"PopClose", L"CloseAction", nullptr, L"0015"},
};

#undef SEP

// Submenus that their handlers fill at run time: shown enabled when they hold entries or have a
// handler, never disabled for want of an action.
constexpr const wchar_t* kFilledMenus[] = {L"emfNewFile", L"mruReopen", L"LanguagesMenu", L"emiSpellers", L"emiSyntax",
                                           L"mColorSchemes", L"emfReloadEncoding"};

// The comparison is exact, including case, so the names in kFilledMenus must be spelt as in the
// menu table. CreateMainMenu and RefreshMenu both ask here before they settle whether an entry is
// enabled.
bool IsFilledMenu(const std::wstring& Name) {
  return std::any_of(std::begin(kFilledMenus), std::end(kFilledMenus), [&](const wchar_t* n) { return Name == n; });
}

}  // namespace

// =================================================================================================
// Actions

bool TMainForm::IsMemoEditable() { return ::IsMemoEditable(DocumentOf(nullptr)); }

// Pages without an editor are skipped, so Visit gets a real editor each time. The page count is
// read again on every turn, but a Visit that closes pages would still shift the indexes under the
// loop.
void TMainForm::ForEachDocument(const std::function<void(TQvMemo&)>& Visit) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (TQvMemo* memo = GetMemoControl(i)) Visit(*memo);
}

// Each window adds its own handler to the application's idle cycle and takes it off when it goes,
// so windows coming and going, or another owner of OnIdle, never stop another window's idle work.
void TMainForm::HookApplicationIdle() {
  // An id of 0 means that no handler is hooked. Without this test a second call would add a second
  // handler and overwrite the id of the first, which could then no longer be taken off.
  if (FIdleHandlerId || !Application) return;
  FIdleHandlerId = Application->AddOnIdle([this](TObject* Sender, bool& Done) { ApplicationEvents1Idle(Sender, Done); });
}

// The hooked lambda holds a bare pointer to this window, so it has to be removed before the window
// is destroyed. Calling this twice does no harm, because the id is back at 0 after the first call.
void TMainForm::UnhookApplicationIdle() {
  if (!FIdleHandlerId) return;
  // If the application object has already gone there is nothing to remove the handler from, and
  // forgetting the id is enough.
  if (Application) Application->RemoveOnIdle(FIdleHandlerId);
  FIdleHandlerId = 0;
}

void TMainForm::ApplicationEvents1Idle(TObject*, bool&) {
  // The idle cycle can call in while the window has no save action, hence the test.
  if (SaveAction) SaveAction->Update();
  // An edit can change the character under the caret without moving the caret and without any
  // event of the editor (Delete inside a row, Backspace, which steps left before it deletes):
  // the position panel is brought in line here, as the state panel is, and the encoding panel
  // after an undo of an encoding change.
  RefreshStatusPosition();
  RefreshEncodingStatus();
}

// This does two jobs: it sets whether Save can run, and it keeps panel 2 of the status bar in step
// with the current document. With no document only the action changes and the panel keeps its
// text.
void TMainForm::SaveActionUpdate(TObject*) {
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo) {
    SaveAction->SetEnabled(false);
    return;
  }
  // The state panel follows the document, also when it changed without an event.
  std::wstring state;
  // Read-only comes before modified, so a changed document that is also read-only shows "Read
  // only". A document that is neither leaves the text empty, which clears the panel.
  if (memo->GetReadOnly())
    ReadWideString(L"Messages", L"016", L"Read only", state);
  else if (memo->GetModified())
    ReadWideString(L"Messages", L"015", L"Modified", state);
  // Only a real difference is written. Without the comparison every update would repaint the page
  // control, even when nothing had changed.
  if (PanelText(2) != state) {
    SetPanelText(2, state);
    PageControl1->Invalidate();
  }
  // This looks at the modified flag alone, so the read-only state chosen for the panel has no say
  // in it.
  SaveAction->SetEnabled(memo->GetModified());
}

void TMainForm::SaveAllActionUpdate(TObject*) {
  // While the application closes, the pages are being taken down, so the action keeps the state it
  // had and no editor is asked.
  if (FClosingApplication) return;
  bool any = false;
  try {
    // The loop ends at the first modified document, since one is enough to enable the action. If
    // an editor throws, the scan ends with "any" still false and the action is disabled until the
    // next update.
    for (int i = 0; i < PageControl1->GetPageCount() && !any; ++i)
      if (TQvMemo* memo = dynamic_cast<TQvMemo*>(GetMemoControl(i))) any = memo->GetModified();
  } catch (const std::exception&) {
    // The state is only a display: an editor in the middle of closing counts as unmodified.
  }
  SaveAllAction->SetEnabled(any);
}

// The key message is turned into one TShortCut value and handed to the action list. Ctrl+S, for
// example, arrives as Key 0x53 with ssCtrl set and becomes ShortCut(0x53, scCtrl). A result of
// false means that the key was not used up here.
bool TMainForm::IsShortCut(WPARAM Key, LPARAM KeyData) {
  TShiftState shift = KeyDataToShiftState(KeyData);
  // The shift state and the shortcut value use different flag sets, so each modifier is carried
  // over by hand. Shift, Ctrl and Alt add up, which makes Ctrl+Shift+S a different shortcut from
  // Ctrl+S.
  TShortCut modifiers = 0;
  if (shift & ssShift) modifiers |= scShift;
  if (shift & ssCtrl) modifiers |= scCtrl;
  if (shift & ssAlt) modifiers |= scAlt;
  const TShortCut shortCut = ShortCut(static_cast<uint8_t>(Key), modifiers);
  // A text box of the window keeps the keys it edits with.
  if (FocusInTextBox() && IsTextBoxKey(shortCut)) return false;
  // The text box test has to come before this call. Otherwise a key such as the one for Paste
  // could act on the document while the user types in a text box.
  return ActionList1->ExecuteShortCut(shortCut);
}

// =================================================================================================
// Menus

void TMainForm::BuildMenuTree(TMenuItem* Root, const TMenuRow* Rows, size_t Count) {
  // The entry at position L of this list is the parent for rows of level L. Take emEdit (0),
  // emeInsert (1), emeInsertFile (2) and emeRightToLeftText (1). After the third row the list is
  // Root, emEdit, emeInsert, emeInsertFile. The fourth cuts it to Root, emEdit, and so becomes a
  // child of emEdit.
  std::vector<TMenuItem*> parents{Root};
  // The bar entry above the current row. It is the root recorded for the rows of the bar, so that
  // opening one bar menu refreshes that menu alone.
  TMenuItem* top = nullptr;
  for (size_t i = 0; i < Count; ++i) {
    const TMenuRow& row = Rows[i];
    // Cutting the list to Level + 1 drops the entries of deeper or equal levels that came before,
    // which closes their submenus.
    parents.resize(static_cast<size_t>(row.Level) + 1);
    auto* item = new TMenuItem(this);
    // The name makes the entry findable through FindComponent. Plain separators have none, while
    // mDiv01 and mDiv02 are named because CreateMainMenu hides them by name.
    if (row.Name) item->SetName(row.Name);
    parents.back()->Add(item);
    // Each item is pushed as a possible parent, even one without children. If the next row is not
    // deeper, the resize above removes it again.
    parents.push_back(item);
    if (row.Level == 0) top = item;
    // Separators leave here without a link in FMenuEntries, so no refresh ever replaces their "-".
    // A row without a key but with another fallback, such as emfMixed with "*Mixed", goes on and
    // gets a link.
    if (!row.Key && row.Fallback && std::wstring(row.Fallback) == L"-") {
      item->SetCaption(L"-");
      continue;
    }
    if (row.Action) {
      // The lambda keeps a copy of the action's name and looks the action up at the click. An
      // action created after the menu therefore works too, and a missing one makes the click do
      // nothing.
      const std::wstring name = row.Action;
      item->SetOnClick([this, name](TObject*) {
        if (auto* action = dynamic_cast<TAction*>(FindComponent(name))) {
          // The action is updated first, so Execute meets the state of this moment and not the one
          // from the last time the menu opened.
          action->Update();
          action->Execute();
        }
      });
    }
    // For the bar, the recorded root is the bar entry above the row. For the context menu it is
    // the menu's own root item, since its level 0 rows are already visible entries. The last
    // field, Nested, is false just for the bar entries themselves.
    FMenuEntries.push_back({item, Root == MainMenu->GetItems() ? top : Root, row.Section ? row.Section : L"Menu",
                            row.Key, row.Fallback ? row.Fallback : L"", row.Action ? row.Action : L"",
                            row.Level > 0 || Root != MainMenu->GetItems()});
  }
}

// The result is null when no component has this name or when the one found is not a menu item.
// Several callers use it unchecked for names that stand in the tables, so renaming a row means
// changing those calls as well.
TMenuItem* TMainForm::MenuEntry(const std::wstring& Name) const { return dynamic_cast<TMenuItem*>(FindComponent(Name)); }

void TMainForm::CreateMainMenu() {
  CreateCommands();
  // MainMenu has to exist before either tree is built. BuildMenuTree compares its root with
  // MainMenu->GetItems() to tell the bar from the context menu, also when it builds the latter.
  MainMenu = new TMainMenu(this);
  BuildMenuTree(MainMenu->GetItems(), kMainMenu, std::size(kMainMenu));
  PopupMenu = new TPopupMenu(this);
  PopupMenu->SetName(L"PopupMenu");
  BuildMenuTree(PopupMenu->GetItems(), kContextMenu, std::size(kContextMenu));

  // These pointers save the lookup by name each time a menu opens. They stay valid because the
  // entries from the tables are built once here, while the refills in this code replace only
  // children. The member emfNewFileType stands for the entry named emfNewFile.
  emFile = MenuEntry(L"emFile");
  emEdit = MenuEntry(L"emEdit");
  emFormat = MenuEntry(L"emFormat");
  emfNewFileType = MenuEntry(L"emfNewFile");
  mruReopen = MenuEntry(L"mruReopen");
  emfEncoding = MenuEntry(L"emfEncoding");
  emfReloadEncoding = MenuEntry(L"emfReloadEncoding");
  emfNewlineFormat = MenuEntry(L"emfNewlineFormat");
  emfAbbreviations = MenuEntry(L"emfAbbreviations");
  emfSpaceTrigger = MenuEntry(L"emfSpaceTrigger");
  emfTabTrigger = MenuEntry(L"emfTabTrigger");
  LanguagesMenu = MenuEntry(L"LanguagesMenu");
  emiSpellers = MenuEntry(L"emiSpellers");

  // Handlers of the entries that run no action.
  struct THandler {
    const wchar_t* Name;
    // A pointer to a member function, so one table can name methods of the form and a single
    // lambda can call any of them.
    void (TMainForm::*Click)(TObject*);
  };
  // Each name must stand in kMainMenu or kContextMenu, since the result of MenuEntry is used below
  // without a test. None of these rows names an action, so no click set by BuildMenuTree is
  // replaced. Bar menus that need nothing beyond the usual refresh share emMenuClick.
  static const THandler kHandlers[] = {
      {L"emFile", &TMainForm::emFileClick},
      {L"emEdit", &TMainForm::emEditClick},
      {L"emFormat", &TMainForm::emFormatClick},
      {L"emSearch", &TMainForm::emMenuClick},
      {L"emView", &TMainForm::emMenuClick},
      {L"emMacro", &TMainForm::emMenuClick},
      {L"emEnvironment", &TMainForm::emEnvironmentClick},
      {L"emTools", &TMainForm::emMenuClick},
      {L"emHelp", &TMainForm::emMenuClick},
      {L"mruReopen", &TMainForm::mruReopenClick},
      {L"emfAnsi", &TMainForm::emfAnsiClick},
      {L"emfUTF8", &TMainForm::emfUTF8Click},
      {L"emfUTF8wo", &TMainForm::emfUTF8woClick},
      {L"emfUTF16", &TMainForm::emfUTF16Click},
      {L"emfUTF16wo", &TMainForm::emfUTF16woClick},
      {L"emfUTF16BE", &TMainForm::emfUTF16BEClick},
      {L"emfUTF16BEwo", &TMainForm::emfUTF16BEwoClick},
      {L"emfCRLF", &TMainForm::emfCRLFClick},
      {L"emfLF", &TMainForm::emfLFClick},
      {L"emfCR", &TMainForm::emfCRClick},
      {L"emfSpaceTrigger", &TMainForm::emfSpaceTriggerClick},
      {L"emfTabTrigger", &TMainForm::emfTabTriggerClick},
      {L"LanguagesMenu", &TMainForm::LanguagesMenuClick},
      {L"popAddSpellWord", &TMainForm::popAddSpellWordClick},
      {L"mColorSchemes", &TMainForm::mColorSchemesSubMenuPopup},
  };
  for (const THandler& h : kHandlers) {
    // The member pointer is copied so that the lambda owns its value and does not depend on the
    // loop variable.
    auto click = h.Click;
    MenuEntry(h.Name)->SetOnClick([this, click](TObject* Sender) { (this->*click)(Sender); });
  }

  // The encoding and line-break entries are radio groups: checking one unchecks the others.
  const wchar_t* const encodings[] = {L"emfAnsi", L"emfUTF8", L"emfUTF8wo", L"emfUTF16", L"emfUTF16wo",
                                      L"emfUTF16BE", L"emfUTF16BEwo"};
  // The position in the array above becomes the index in emfEncodingItems: 0 is ANSI, 1 UTF-8, and
  // so on up to 6 for UTF-16 BE without BOM. Code that uses the array by index depends on this
  // order.
  for (int i = 0; i < 7; ++i) {
    emfEncodingItems[i] = MenuEntry(encodings[i]);
    emfEncodingItems[i]->SetRadioItem(true);
    emfEncodingItems[i]->SetGroupIndex(1);
  }
  const wchar_t* const newlines[] = {L"emfCRLF", L"emfLF", L"emfCR", L"emfMixed"};
  // Line breaks get group 2 and encodings group 1, so the two sets of marks stay independent.
  // Index 3, emfMixed, has neither action nor handler. The loop further down disables it, and it
  // only displays a state.
  for (int i = 0; i < 4; ++i) {
    emfNewlineItems[i] = MenuEntry(newlines[i]);
    emfNewlineItems[i]->SetRadioItem(true);
    emfNewlineItems[i]->SetGroupIndex(2);
  }

  // Entries that nothing can run stay disabled for good.
  for (const TMenuEntryLink& link : FMenuEntries) {
    // This has to come after the handlers are attached. Run earlier, it would find emfAnsi or
    // emfCRLF without a click and disable them, and RefreshMenu would not enable them again, since
    // it leaves entries without an action alone. Submenus filled later are exempt because they may
    // still be empty at this point.
    TMenuItem* item = link.Item;
    if (link.Action.empty() && !item->GetOnClick() && item->GetCount() == 0 && !IsFilledMenu(item->GetName()))
      item->SetEnabled(false);
  }
  // The spelling entries show only over a misspelt word.
  for (const wchar_t* name : {L"mDiv01", L"popAddSpellWord", L"mDiv02"}) MenuEntry(name)->SetVisible(false);
}

// RefreshMenu leaves out the bar entries, as they are visible before any menu opens. Their
// captions are set here instead, so this has to be called again when the language changes.
void TMainForm::SetMenuBarCaptions() {
  for (const TMenuEntryLink& link : FMenuEntries) {
    if (link.Nested) continue;
    std::wstring text;
    // The key is passed on without a test, so every level 0 row of kMainMenu must have one.
    ReadWideString(link.Section, link.Key, link.Fallback, text);
    link.Item->SetCaption(text);
  }
}

// One call covers a whole menu with all its nested submenus, because the links of every depth
// carry the same root. The submenus therefore need no refresh of their own when they open. Entries
// added at run time have no link and are not touched.
void TMainForm::RefreshMenu(TMenuItem* Root) {
  for (const TMenuEntryLink& link : FMenuEntries) {
    if (link.Root != Root || !link.Nested) continue;
    TMenuItem* item = link.Item;
    // An entry without a key keeps its fallback as caption in every language, as "*Mixed" does.
    std::wstring caption = link.Fallback;
    if (link.Key) ReadWideString(link.Section, link.Key, link.Fallback, caption);
    item->SetCaption(caption);
    // This comes before the test for an action because filled submenus have none. An empty submenu
    // without a handler is disabled, and it is enabled again at the next refresh once it holds
    // entries.
    if (IsFilledMenu(item->GetName())) item->SetEnabled(item->GetCount() > 0 || item->GetOnClick());
    // Entries with a handler of their own, and plain submenus, stop here. Their enabled and
    // checked states belong to the code that set them.
    if (link.Action.empty()) continue;
    // The action is looked up anew at each refresh, so one that appears later brings its entry to
    // life without rebuilding the menu.
    auto* action = dynamic_cast<TAction*>(FindComponent(link.Action));
    if (!action) {
      item->SetEnabled(false);
      continue;
    }
    // The action's update handler has to run before the three reads below, or the entry would show
    // the shortcut, enabled and checked states of an earlier moment.
    action->Update();
    item->SetShortCutText(ShortCutToTextEx(action->GetShortCut()));
    item->SetEnabled(action->GetEnabled());
    item->SetChecked(action->GetChecked());
  }
}

// The sender is the bar entry that was opened, which is the same object that BuildMenuTree
// recorded as the root of its rows.
void TMainForm::emMenuClick(TObject* Sender) {
  if (auto* item = dynamic_cast<TMenuItem*>(Sender)) RefreshMenu(item);
}

void TMainForm::emFileClick(TObject*) {
  RefreshMenu(emFile);
  // This builds the submenu the first time only. Later openings find it filled and leave it as it
  // is.
  FillNewFileMenu(false);
  // RefreshMenu ran while the submenu could still be empty, and on the first opening it has
  // therefore disabled it. Now that it is filled, it is enabled again.
  emfNewFileType->SetEnabled(true);
  // The recent files are listed as they are now.
  mruReopenClick(mruReopen);
}

namespace {

// Text cut at "|": an empty text between two bars is an empty part, a trailing bar adds none.
std::vector<std::wstring> SplitBars(const std::wstring& Text) {
  std::vector<std::wstring> parts;
  size_t from = 0;
  // For "a||b|" the parts are "a", "" and "b". After the last bar, from equals the length 5 and
  // the loop ends without adding an empty part. An empty text gives no parts at all.
  while (from < Text.size()) {
    const size_t bar = Text.find(L'|', from);
    if (bar == std::wstring::npos) {
      parts.push_back(Text.substr(from));
      break;
    }
    parts.push_back(Text.substr(from, bar - from));
    from = bar + 1;
  }
  return parts;
}

}  // namespace

// Section [FileExt] maps an extension to a highlighter, and this turns the mapping round for one
// highlighter. The keys found are joined with bars, so two matching keys .a and .b give ".a|.b".
// SettingsIni must exist, which the caller checks.
std::wstring TMainForm::GetHighlighterExtensions(const std::wstring& Name) {
  TStringList lines;
  SettingsIni->ReadSectionValues(L"FileExt", lines);
  std::wstring joined;
  bool first = true;
  for (int i = 0; i < lines.GetCount(); ++i) {
    const std::wstring line = lines.Get(i);
    const size_t at = line.find(L"=" + Name);
    if (at == std::wstring::npos) continue;
    if (!first) joined += L'|';
    joined += line.substr(0, at);
    first = false;
  }
  // The result is stored as the highlighter's own Ext value, so FillNewFileMenu finds it there
  // next time and does not scan the section again. An empty result is stored too, but counts as
  // missing and leads to a new scan.
  SettingsIni->WriteString(Name, L"Ext", joined);
  return joined;
}

void TMainForm::FillNewFileMenu(bool toToolbar) {
  // The toolbar's drop-down has no place on the window yet.
  if (toToolbar || !emfNewFileType || emfNewFileType->GetCount() > 0) return;
  // The helper lambdas below add to this entry, so the order of their calls is the order in the
  // menu.
  TMenuItem* target = emfNewFileType;
  auto submenu = [&](const std::wstring& Caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(Caption);
    target->Add(item);
    return item;
  };
  // Adds one clickable extension below a file type. NewMenuEntryClick receives the entry itself,
  // so what it can tell about the choice is what is set here: the extension as caption and the
  // tag. Entries get tag 0, apart from .bin, which gets 100.
  auto extension = [&](TMenuItem* Parent, const std::wstring& Ext, intptr_t Tag) {
    auto* item = new TMenuItem(this);
    item->SetCaption(Ext);
    item->SetTag(Tag);
    item->SetOnClick([this](TObject* Sender) { NewMenuEntryClick(Sender); });
    Parent->Add(item);
  };
  auto text = [&](const wchar_t* Section, const wchar_t* Key, const wchar_t* Default) {
    std::wstring value;
    ReadWideString(Section, Key, Default, value);
    return value;
  };
  extension(submenu(text(L"Templates", L"0001", L"Text file")), L".txt", 0);
  TMenuItem* ascii = submenu(text(L"Templates", L"0002", L"ASCII"));
  extension(ascii, L".nfo", 0);
  extension(ascii, L".diz", 0);
  extension(submenu(text(L"Templates", L"0005", L"Binary file")), L".bin", 100);
  submenu(L"-");
  // Without settings the menu still offers the fixed text, ASCII and binary types and the entry
  // for the dialog. Only the highlighters from the list are missing.
  if (SettingsIni) {
    std::vector<std::wstring> names = SplitBars(SettingsIni->ReadString(L"Syntaxlist", L"List", L""));
    // The sort has to come before the removal of duplicates, because std::unique only compares
    // neighbours. Both ignore case, and since the sort is stable the spelling listed first
    // survives: "Pascal|pascal" leaves "Pascal".
    std::stable_sort(names.begin(), names.end(),
                     [](const std::wstring& A, const std::wstring& B) { return CompareText(A, B) < 0; });
    names.erase(std::unique(names.begin(), names.end(), [](const std::wstring& A, const std::wstring& B) { return SameText(A, B); }),
                names.end());
    // These names may stand in the list but are not offered as new files. They are compared
    // exactly, including case.
    static const wchar_t* const kHidden[] = {L"FastScriptCpp", L"FastScriptJS", L"FastScriptPas", L"FastScriptVB", L"Default"};
    for (const std::wstring& name : names) {
      if (name.empty() || std::any_of(std::begin(kHidden), std::end(kHidden), [&](const wchar_t* h) { return name == h; }))
        continue;
      // The caption comes from the syntax file if it has a name for this highlighter. The internal
      // name steps in when there is no such file, no entry or an empty one, so no submenu is left
      // without a caption.
      const std::wstring caption = FSyntaxIni ? FSyntaxIni->ReadString(name, L"Name", name) : name;
      TMenuItem* menu = submenu(caption.empty() ? name : caption);
      std::wstring exts = SettingsIni->ReadString(name, L"Ext", L"");
      if (exts.empty()) exts = GetHighlighterExtensions(name);
      for (const std::wstring& ext : SplitBars(exts)) extension(menu, ext, 0);
    }
  }
  submenu(L"-");
  // Here the helper makes a plain entry and not a submenu: it gets a click and no children.
  submenu(text(L"Convert", L"007", L"Highlighters..."))->SetOnClick([this](TObject* Sender) {
    HighlightersMenuClick(Sender);
  });
}

// The menu is emptied and built again on each call, unlike the New menu. It holds the plain text
// entry first, then the sorted highlighters, a separator and the entry for the dialog.
void TMainForm::FillSyntaxMenu() {
  TMenuItem* menu = MenuEntry(L"emiSyntax");
  menu->Clear();
  bool removedPlainText = false;
  // This adds one entry per name and returns the names it kept, sorted and without duplicates. It
  // takes the list by value because it sorts it in place.
  auto entries = [&](std::vector<std::wstring> Names) {
    std::stable_sort(Names.begin(), Names.end(),
                     [](const std::wstring& A, const std::wstring& B) { return CompareText(A, B) < 0; });
    Names.erase(std::unique(Names.begin(), Names.end(), [](const std::wstring& A, const std::wstring& B) { return SameText(A, B); }),
                Names.end());
    std::vector<std::wstring> kept;
    for (std::wstring name : Names) {
      if (name.empty()) continue;
      // PlainText from the list is left out, as plain text has its own entry at the top. The flag
      // tells the code below that the stored list still contains the name.
      if (name == L"PlainText") {
        removedPlainText = true;
        continue;
      }
      // The name is kept before the next line may change it. The returned list goes back into the
      // settings and must hold "Text file" as listed, while the entry's hint and its lookup in the
      // syntax file use PlainText.
      kept.push_back(name);
      if (name == L"Text file") name = L"PlainText";
      auto* item = new TMenuItem(this);
      // The hint carries the syntax name, because the caption may be a display name from the
      // syntax file. SyntaxMenuClick and FindMenuItemBySyntax both work with the hint.
      item->SetHint(name);
      item->SetCaption(FSyntaxIni ? FSyntaxIni->ReadString(name, L"Name", name) : name);
      item->SetRadioItem(true);
      item->SetOnClick([this](TObject* Sender) { SyntaxMenuClick(Sender); });
      menu->Add(item);
    }
    return kept;
  };
  std::wstring plain;
  ReadWideString(L"Templates", L"0001", L"Text file", plain);
  // Plain text is added by a call of its own, so it stays on top and is not sorted in among the
  // highlighters.
  entries({plain});
  if (SettingsIni) {
    // The first call may have set the flag through the translated caption. Only a PlainText that
    // stands in the stored list itself may cause that list to be rewritten.
    removedPlainText = false;
    const std::vector<std::wstring> kept = entries(SplitBars(SettingsIni->ReadString(L"Syntaxlist", L"List", L"")));
    if (removedPlainText) {
      // The list is written back sorted, without duplicates and with a bar after each name. Two
      // names A and B give "A|B|" and a count of 2. SplitBars adds no part for the final bar, so
      // reading it back gives the same two names.
      std::wstring list;
      for (const std::wstring& name : kept) list += name + L"|";
      SettingsIni->WriteString(L"Syntaxlist", L"List", list);
      SettingsIni->WriteInteger(L"Syntaxlist", L"Count", static_cast<int>(kept.size()));
    }
  }
  auto* separator = new TMenuItem(this);
  separator->SetCaption(L"-");
  menu->Add(separator);
  auto* highlighters = new TMenuItem(this);
  std::wstring caption;
  ReadWideString(L"Convert", L"007", L"Highlighters...", caption);
  highlighters->SetCaption(caption);
  highlighters->SetOnClick([this](TObject* Sender) { HighlightersMenuClick(Sender); });
  menu->Add(highlighters);
}

void TMainForm::HighlightersMenuClick(TObject*) {
  if (!SettingsIni) return;
  std::wstring settings;
  GetSettingsFolder(settings);
  {
    // The dialog gets the folder of the syntax files and a function that loads one of them into
    // FSyntax and returns its standard extensions, or an empty text if FSyntax does not exist. The
    // enclosing braces destroy the dialog before the menus are built again.
    THighlightersForm form(this, *SettingsIni, settings + L"\\Syntax\\", [this](const std::wstring& Path) {
      if (!FSyntax) return std::wstring();
      FSyntax->LoadStyleFromFile(nullptr, Path, std::wstring(), 0, std::wstring());
      return FSyntax->GetStandardFileExtensions();
    });
    form.ShowModal();
  }
  // The menus offer what the dialog enabled; the New menu is built again when it is empty.
  if (emfNewFileType) emfNewFileType->Clear();
  FillSyntaxMenu();
  FillNewFileMenu(false);
}

// Finds the entry by its hint, ignoring case, and returns null when no entry carries that name.
TMenuItem* TMainForm::FindMenuItemBySyntax(const std::wstring& Name) {
  TMenuItem* menu = MenuEntry(L"emiSyntax");
  const std::wstring wanted = AnsiUpperCase(Name);
  for (int i = 0; i < menu->GetCount(); ++i)
    if (AnsiUpperCase(menu->GetItem(i)->GetHint()) == wanted) return menu->GetItem(i);
  return nullptr;
}

void TMainForm::SyntaxMenuClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  TQvMemo* memo = DocumentOf(nullptr);
  if (!item) return;
  // The entry is marked even when no document is open. As a radio item it takes the mark from the
  // entry that had it.
  item->SetChecked(true);
  if (memo) ChangeSyntax(*memo, item->GetHint());
}

namespace {

// The settings section shared by the theme and colour profile menus. It holds the list of themes,
// the active theme, the number of its active profile and one value per theme, under the theme's
// name.
constexpr wchar_t kVisualThemes[] = L"VisualThemes";

}  // namespace

void TMainForm::FillColorSchemeMenu() {
  TMenuItem* menu = MenuEntry(L"mColorSchemes");
  if (!menu || !SettingsIni) return;
  // The layout built here is relied on elsewhere: position 0 is the entry for customizing, 1 a
  // separator, and the profiles start at 2. CaptionColorSchemeMenu and mColorSchemesSubMenuPopup
  // begin their loops at 2 for this reason.
  menu->Clear();
  const std::wstring theme = SettingsIni->ReadString(kVisualThemes, L"ActiveTheme", L"Windows");
  std::wstring settings;
  GetSettingsFolder(settings);
  const std::wstring folder = settings + L"\\Syntax color themes\\";
  auto add = [&](const std::wstring& Caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(Caption);
    menu->Add(item);
    return item;
  };
  // The themes dialog is not part of the program yet: its entry shows disabled.
  add(std::wstring())->SetEnabled(false);
  add(L"-");
  auto profile = [&](int Number) {
    TMenuItem* item = add(std::wstring());
    // The hint names the theme and the tag the profile number. ColorSchemeMenuSelect stores the
    // tag as the active profile, so the number must be right even though the caption is set later.
    item->SetHint(theme);
    item->SetTag(Number);
    item->SetRadioItem(true);
    item->SetOnClick([this](TObject* Sender) { ColorSchemeMenuSelect(Sender); });
  };
  // Profile 0 is the theme's own file without a number. It is offered only if that file exists, so
  // the first profile in the menu can also be #1.
  if (FileExists(folder + theme + L".xml")) profile(0);
  // A profile exists as a file or as a settings section. For the theme Windows and number 1 these
  // are "Windows #1.xml" and [Theme_Windows #1]. Counting ends at the first number that has
  // neither, so with profiles 1, 2 and 4 the menu shows 1 and 2.
  for (int n = 1;; ++n) {
    const std::wstring name = theme + L" #" + std::to_wstring(n);
    if (!FileExists(folder + name + L".xml") && !SettingsIni->SectionExists(L"Theme_" + name)) break;
    profile(n);
  }
  // The entries were added without text. The captions are set by a separate method so that
  // emEnvironmentClick can renew them in the current language without building the menu again.
  CaptionColorSchemeMenu();
}

void TMainForm::CaptionColorSchemeMenu() {
  TMenuItem* menu = MenuEntry(L"mColorSchemes");
  // An empty menu has not been filled yet, and position 0 used below would not exist.
  if (!menu || menu->GetCount() == 0) return;
  std::wstring text;
  ReadWideString(L"Menu", L"5011", L"Customize...", text);
  menu->GetItem(0)->SetCaption(text);
  std::wstring numbered;
  ReadWideString(L"Menu", L"5014", L"Color profile", numbered);
  // The variable is used a second time, as its first text has already gone into the entry at
  // position 0. From here on it holds the caption of the default profile: tag 0 gets this text,
  // and tag 2 gets "Color profile #2".
  ReadWideString(L"Menu", L"5013", L"Color profile (default)", text);
  // Each profile by its own number: without the default profile, the first entry is #1.
  for (int i = 2; i < menu->GetCount(); ++i) {
    TMenuItem* item = menu->GetItem(i);
    item->SetCaption(item->GetTag() == 0 ? text : numbered + L" #" + std::to_wstring(item->GetTag()));
  }
}

void TMainForm::mColorSchemesSubMenuPopup(TObject*) {
  TMenuItem* menu = MenuEntry(L"mColorSchemes");
  if (!menu || !SettingsIni) return;
  // The mark is set by number and not by position, because the default profile may be missing. If
  // no entry has the active number, none is marked here.
  const int active = SettingsIni->ReadInteger(kVisualThemes, L"ActiveColorScheme", 0);
  for (int i = 2; i < menu->GetCount(); ++i)
    if (menu->GetItem(i)->GetTag() == active) menu->GetItem(i)->SetChecked(true);
}

void TMainForm::SetThemesMenu(bool bUpdate) {
  TMenuItem* menu = MenuEntry(L"emiThemes");
  if (!menu || !SettingsIni) return;
  constexpr int kFixed = 4;  // Customize..., a separator, the colours submenu, a separator
  // With bUpdate the old theme entries are removed from the end until the fixed ones remain.
  // Without it the themes are added to whatever the menu already holds, which suits the first
  // filling.
  if (bUpdate)
    while (menu->GetCount() > kFixed) menu->Delete(menu->GetCount() - 1);
  std::wstring list = SettingsIni->ReadString(kVisualThemes, L"Themes", L"");
  if (!list.empty() && list.back() == L',') list.pop_back();
  std::vector<std::wstring> names;
  // The limit includes the length itself, so that an empty last part would still be read. For
  // "A,B" the parts start at 0 and 2, and after "B" from is 4, beyond the length 3, which ends the
  // loop. Empty parts are skipped further down.
  for (size_t from = 0; !list.empty() && from <= list.size();) {
    const size_t comma = list.find(L',', from);
    const size_t end = comma == std::wstring::npos ? list.size() : comma;
    names.push_back(list.substr(from, end - from));
    from = end + 1;
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::wstring& A, const std::wstring& B) { return AnsiCompareText(A, B) < 0; });
  for (const std::wstring& name : names) {
    if (name.empty()) continue;
    auto* item = new TMenuItem(this);
    item->SetCaption(name);
    item->SetRadioItem(true);
    item->SetOnClick([this](TObject* Sender) { ThemesMenuItemClick(Sender); });
    // Windows goes in front of the themes already added, whatever its place in the sort order:
    // Blue, Dark, Windows becomes Windows, Blue, Dark. If no theme has been added yet, adding it
    // at the end puts it in the same place.
    if (name == L"Windows" && menu->GetCount() > kFixed)
      menu->Insert(kFixed, item);
    else
      menu->Add(item);
  }
  const std::wstring active = SettingsIni->ReadString(kVisualThemes, L"ActiveTheme", L"Windows");
  // Themes are recognised by their caption, which is the name from the settings and is not
  // translated. The fixed entries are passed over.
  for (int i = kFixed; i < menu->GetCount(); ++i)
    if (menu->GetItem(i)->GetCaption() == active) menu->GetItem(i)->SetChecked(true);
}

void TMainForm::ColorSchemeMenuSelect(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || !SettingsIni) return;
  item->SetChecked(true);
  // The tag that FillColorSchemeMenu gave the entry is the profile number, with 0 for the theme's
  // default.
  SettingsIni->WriteInteger(kVisualThemes, L"ActiveColorScheme", static_cast<int>(item->GetTag()));
  // Applying fills this menu again, which frees the entry whose click is running: it comes
  // after the click.
  QueueCall([this] { SetCustomize(true, false, false); });
  // The file is written before the queued call runs, so applying the profile finds the new number
  // already saved.
  SettingsIni->UpdateFile();
}

void TMainForm::ThemesMenuItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || !SettingsIni) return;
  item->SetChecked(true);
  const std::wstring theme = item->GetCaption();
  // "style,panel style[,...]"; the style is named without blanks. No style files are read:
  // the name is kept as it stands.
  const std::wstring value = SettingsIni->ReadString(kVisualThemes, theme, L"Windows,VCLStyle,Standard");
  // From "Windows,VCLStyle,Standard" the style is "Windows" and the panel style "VCLStyle";
  // whatever follows the second comma is ignored. A value without a comma is taken as the style as
  // a whole, and the panel style stays empty.
  const size_t comma = value.find(L',');
  std::wstring style = value.substr(0, comma);
  std::wstring panel;
  if (comma != std::wstring::npos) {
    const size_t next = value.find(L',', comma + 1);
    panel = value.substr(comma + 1, next == std::wstring::npos ? std::wstring::npos : next - comma - 1);
  }
  // This moves the remaining characters together and cuts off the rest, so "Sky Blue" would become
  // "SkyBlue". The panel style keeps its blanks.
  style.erase(std::remove(style.begin(), style.end(), L' '), style.end());
  // Another theme starts from its own colours: a profile number of the theme before would name a
  // profile the new theme may not have (its colours never shown, no menu entry to leave it).
  if (!SameText(theme, SettingsIni->ReadString(kVisualThemes, L"ActiveTheme", L"Windows")))
    SettingsIni->WriteInteger(kVisualThemes, L"ActiveColorScheme", 0);
  // The new theme may be written only after the comparison above, which needs to read the theme
  // that was active before. In the other order the two would be equal and the profile number would
  // never be reset.
  SettingsIni->WriteString(kVisualThemes, L"ActiveTheme", theme);
  SettingsIni->WriteString(kVisualThemes, L"ActiveVCLStyle", style);
  SettingsIni->WriteString(kVisualThemes, L"ActiveDockPanelStyle", panel);
  QueueCall([this] { SetCustomize(true, false, false); });
  SettingsIni->UpdateFile();
}

void TMainForm::emEditClick(TObject*) { RefreshMenu(emEdit); }

// Falls back to the entry found by name when the sender is not a menu item, so it can also be
// called from code.
void TMainForm::emEnvironmentClick(TObject* Sender) {
  RefreshMenu(dynamic_cast<TMenuItem*>(Sender) ? dynamic_cast<TMenuItem*>(Sender) : MenuEntry(L"emEnvironment"));
  // The profile entries were made at run time and have no link in FMenuEntries, so RefreshMenu
  // does not renew their captions. This call does.
  CaptionColorSchemeMenu();
  LanguagesMenuClick(LanguagesMenu);
}

void TMainForm::emFormatClick(TObject*) {
  RefreshMenu(emFormat);
  // The two trigger entries run no action, so RefreshMenu leaves their marks alone and they are
  // read from the settings at each opening. When nothing is stored, Space counts as off and Tab as
  // on.
  emfSpaceTrigger->SetChecked(SettingsIni->ReadBool(L"EditorMisc", L"ExpandAbbreviationWithSpace", false));
  emfTabTrigger->SetChecked(SettingsIni->ReadBool(L"EditorMisc", L"ExpandAbbreviationWithTab", true));
  // The checks show the current document's encoding and line breaks.
  TQvMemo* memo = DocumentOf(nullptr);
  const bool enabled = memo != nullptr;
  // Encoding and line breaks belong to a document. Without one both submenus are disabled, so
  // marks left over from the last document cannot be reached after the early return below.
  emfEncoding->SetEnabled(enabled);
  emfNewlineFormat->SetEnabled(enabled);
  FillReloadEncodingMenu();
  if (!memo) return;
  SetEncodingStatus(0);
  CheckNewlineItem(memo->GetLines()->GetSysTextType());
}

// =================================================================================================
// The editor's context menu

TMenuItem* TMainForm::GetContextMenuEntry(const std::wstring& Name) const { return MenuEntry(Name); }

// The refresh works on the same root item that BuildMenuTree recorded for the context menu. The
// suggestions come second, when the fixed entries already have their captions and states.
void TMainForm::PopupMenuPopup(TObject*) {
  RefreshMenu(PopupMenu->GetItems());
  ShowSpellSuggestions();
}

// Answers a context menu request for the window Wnd. Pos holds screen coordinates, or -1 when the
// request came from the keyboard. False means that no editor was found and no menu was shown, so
// the caller can deal with the request itself.
bool TMainForm::ShowEditorContextMenu(HWND Wnd, LPARAM Pos) {
  TQvMemo* memo = MemoOfWindow(Wnd);
  if (!memo) {
    // An editor's unhandled request climbs its parents, each passing itself on as the window;
    // the editor is then the one under the pointer (or with the focus, from the keyboard)
    // inside the window that passed it on.
    HWND from = ::GetFocus();
    if (Pos != -1 && Wnd) {
      // Down the windows under the point, as they lie inside Wnd (others' windows above it
      // do not count: the request came from inside).
      from = Wnd;
      for (;;) {
        // The casts to short keep the sign. On a screen to the left of the main one, x can be
        // -100, which arrives as 65436 in the low word and becomes -100 again only through the
        // cast.
        POINT at{static_cast<short>(LOWORD(Pos)), static_cast<short>(HIWORD(Pos))};
        ::ScreenToClient(from, &at);
        // The function looks at direct children only, so the loop goes down one level per turn. It
        // returns the window itself when no child lies under the point, and null when the point is
        // outside. Both end the search at the window reached so far.
        const HWND child = ::ChildWindowFromPointEx(from, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == from) break;
        from = child;
      }
    }
    // The window found must lie inside the one that passed the request on. This keeps a focus
    // elsewhere from opening the menu for the wrong editor, and it also rules out Wnd itself,
    // which has already been tried.
    if (Wnd && from && ::IsChild(Wnd, from)) memo = MemoOfWindow(from);
    if (!memo) return false;
    // From here on Wnd is the editor's window, which the keyboard case below needs to place the
    // menu.
    Wnd = from;
  }
  POINT pt{static_cast<short>(LOWORD(Pos)), static_cast<short>(HIWORD(Pos))};
  if (Pos == -1) {
    // From the keyboard: at the editor's top left corner.
    pt = POINT{0, 0};
    ::ClientToScreen(Wnd, &pt);
  }
  // The entries are brought up to date before the menu is shown, because captions, states and
  // spelling suggestions have to be in place when it appears.
  PopupMenuPopup(PopupMenu);
  PopupMenu->Popup(pt.x, pt.y, GetHandle());
  return true;
}

// Every editor setting that the main window copies into a document's editor, read back from the
// editor of a file opened in a started window: once with a settings file that names none of
// them (the built-in defaults), once with one that sets each to something else. A setting that
// never reaches the editor, reaches another property or loses its default shows as one row.
// Also the fold-on-open switches, which an open hands to the editor of the new document.
#include <functional>
#include <string>
#include <vector>

#include "DocumentWindow.h"
#include "memo/editor/QvMemo.h"
#include "platform/WindowTestSupport.h"
#include "platform/SysUtils.h"

namespace {

// One row ties a settings key to the editor property it must end up in. A row can tell an applied
// setting from an ignored one only when Default and Set differ, so pick a Value that moves the
// property away from its default.
struct TEditorSetting {
  const wchar_t* Section;
  const wchar_t* Key;
  const wchar_t* Value;        // written to the settings file
  // Default and Set hold what Read returns, which need not be the number written in Value. "250.7"
  // is read back as 250, "65280" as 0x00FF00, the delimiters "#@" as their count 2, and Disdrag=1
  // as 0 because the property it reaches has the opposite sense.
  long long Default;           // the editor's value without the key
  long long Set;               // the editor's value with it
  // The reader may combine several properties into one number: ShowWhiteSpaces gives 1 only if
  // both spaces and tabs are shown, and the completion delay gives -1 while completion is
  // inactive, so a wrong switch fails the row too.
  std::function<long long(TQvMemo&)> Read;
  // Checked with no other setting given: a later setting of the table switches it off.
  bool Alone = false;
};

// The editor properties are read as numbers; a flag is 0 or 1.
template <typename T>
long long N(T Value) {
  // Casting flags, sizes, colours and enumerations to one type lets a single comparison serve all
  // rows and prints plain numbers when one fails.
  return static_cast<long long>(Value);
}

// The same rows produce the settings text in AllSet and the expected values in the test, so a new
// setting needs just one new row here, and the two cannot drift apart.
const std::vector<TEditorSetting>& Table() {
  // Built once, at the first call, and then shared by reference. GetACP() is therefore evaluated
  // at that moment, which makes the expected default encoding follow the machine the test runs on.
  static const std::vector<TEditorSetting> table = {
      {L"Hex General", L"TextBytesPerRow", L"32", 16, 32, [](TQvMemo& m) { return N(m.GetHexBytesPerRow()); }},
      {L"Hex General", L"TextBytesPerColumn", L"4", 1, 4, [](TQvMemo& m) { return N(m.GetHexBytesPerColumn()); }},
      {L"Hex General", L"TextAscii", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetHexTextAsAscii()); }},
      {L"EditorMisc", L"HighlightStructure", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetHighlightCurrentNode()); }},
      {L"EditorMisc", L"HighlightStructVertHorz", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetHighlightCurrentNodeAll()); }},
      {L"EditorMisc", L"HighlightMinNumLines", L"7", 3, 7, [](TQvMemo& m) { return N(m.GetHighlightCurrentNodeMin()); }},
      // Pixel widths are scaled by the monitor's pixels per inch: 96 on the test display.
      {L"EditorMisc", L"IndentGuideWidth", L"3", 2, 3, [](TQvMemo& m) { return N(m.GetIndentGuideWidth()); }},
      {L"EditorMisc", L"TripleClickSelectLine", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetTripleClickToSelectLine()); }},
      {L"EditorMisc", L"EditDelimiters", L"#@", 23, 2, [](TQvMemo& m) { return N(m.GetUserDelimiters().size()); }},
      {L"EditorMisc", L"OverwritePasteMode", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetOverwritePasteMode()); }},
      {L"Options EditMisc", L"DocumentmapWidth", L"250.7", 180, 250, [](TQvMemo& m) { return N(m.GetDocumentMapWidth()); }},
      {L"EditorMisc", L"DocumentMapHintWithCtrl", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetMapHintCtrl()); }},
      {L"EditorMisc", L"URLAware", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetAllowURLClick()); }},
      {L"EditorMisc", L"EncloseSelectionWithBraces", L"0", 1, 0,
       [](TQvMemo& m) { return N(m.GetEncloseSelectionWithParenthesis()); }},
      {L"EditorMisc", L"EncloseSelectionWithQuotes", L"1", 0, 1,
       [](TQvMemo& m) { return N(m.GetEncloseSelectionWithQuotes()); }},
      {L"EditorMisc", L"NavigationHistoryOffset", L"4", 0, 4, [](TQvMemo& m) { return N(m.GetNavigationHistoryOffset()); }},
      {L"Customize", L"MemoFontQuality", L"3", 0, 3, [](TQvMemo& m) { return N(m.GetFontQuality()); }},
      {L"EditorMisc", L"SpellLineColor", L"65280", 0x0000FF, 0x00FF00, [](TQvMemo& m) { return N(m.GetSpellLineColor()); }},
      {L"EditorMisc", L"SpellLineWidth", L"3", 1, 3, [](TQvMemo& m) { return N(m.GetSpellLineWidth()); }},
      {L"EditorMisc", L"IndentLineWidth", L"2", 1, 2, [](TQvMemo& m) { return N(m.GetIndentLineWidth()); }},
      {L"EditorMisc", L"HandleCSV", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetHandleCSV()); }},
      {L"EditorMisc", L"GreedyVerticalScroll", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetGreedyVerticalScroll()); }},
      {L"EditorMisc", L"HomeEndKeysIgnoreSoftBreaks", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetHomeEndKeysIgnoreSoftBreaks()); }},
      {L"EditorMisc", L"HomeKeyToLineStart", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetHomeKeyToLineStart()); }},
      {L"EditorMisc", L"WordCompletion", L"1", 0, 1,
       [](TQvMemo& m) { return N(m.GetWordCompleteActive() && m.GetAutoCompletion().WordComplete); }},
      {L"EditorMisc", L"EndTagsAtCompletion", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetEndTagsAtCompletion()); }},
      {L"EditorMisc", L"Syscolors", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetSystemSelectionColors()); }},
      {L"EditorMisc", L"Disdrag", L"1", 1, 0, [](TQvMemo& m) { return N(m.GetAllowDragText()); }},
      {L"EditorMisc", L"AllowMultipleEditing", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetAllowMultiEditMode()); }},
      {L"EditorMisc", L"CopyLineToClipboard", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetCopyLineToClipboard()); }},
      {L"EditorMisc", L"Distance", L"4", 10, 4, [](TQvMemo& m) { return N(m.GetCaretScrollDistance()); }},
      {L"EditorMisc", L"VDistance", L"3", 1, 3, [](TQvMemo& m) { return N(m.GetCaretScrollVDistance()); }},
      {L"EditorMisc", L"CaretWidth", L"2", 1, 2, [](TQvMemo& m) { return N(m.GetCaretWidth()); }},
      {L"EditorMisc", L"AllowFolding", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetAllowNodes()); }},
      {L"EditorMisc", L"AlwaysShowFoldIcons", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetAlwaysShowFoldNodes()); }},
      {L"EditorMisc", L"FoldComments", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetFoldComments()); }},
      {L"EditorMisc", L"DisplayFoldHint", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetAllowFoldHint()); }},
      {L"EditorMisc", L"OnlyDisplayNamedFolds", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetOnlyDisplayNamedFolds()); }},
      {L"EditorMisc", L"IgnoreFolds", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetIgnoreSmallFolds()); }},
      {L"EditorMisc", L"IgnoreFoldsNr", L"9", 5, 9, [](TQvMemo& m) { return N(m.GetIgnoreSmallFoldsNr()); }},
      {L"Customize", L"FoldBorderColor", L"255", 0x808080, 0x0000FF, [](TQvMemo& m) { return N(m.GetNodeColor()); }},
      {L"EditorMisc", L"PasteNotMoveCursor", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetPasteDoNotMoveCursor()); }},
      {L"EditorMisc", L"Indent", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetAutoIndent()); }},
      {L"EditorMisc", L"ShowCursorLine", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowCursorLine()); }},
      {L"EditorMisc", L"IndentLines", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowIndentLines()); }},
      {L"EditorMisc", L"ShowIndentLineOnActiveNode", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowIndentLineOnActiveNode()); }},
      {L"EditorMisc", L"IndentLinesDotted", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetShowIndentLinesDotted()); }},
      {L"EditorMisc", L"IndentLinesDashed", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowIndentLinesDashed()); }},
      {L"EditorMisc", L"AutoCloseBraces", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetAutoCloseBraces()); }},
      {L"EditorMisc", L"AutoCloseBracesText", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetAutoCloseBracesText()); }},
      {L"EditorMisc", L"AutoCloseBlock", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetAutoCloseBlocks()); }},
      {L"Customize", L"IndentColor1", L"255", 0x30DA30, 0x0000FF, [](TQvMemo& m) { return N(m.GetIndentLineColor1()); }},
      {L"Customize", L"IndentColor2", L"256", 0xFF99CC, 0x000100, [](TQvMemo& m) { return N(m.GetIndentLineColor2()); }},
      {L"Customize", L"IndentColor3", L"257", 0xFFAA7F, 0x000101, [](TQvMemo& m) { return N(m.GetIndentLineColor3()); }},
      {L"EditorMisc", L"SmartHighlightEnable", L"0", 1, 0,
       [](TQvMemo& m) { return N(m.GetSmartHighlightOptions().Enabled); }},
      {L"EditorMisc", L"SmartHighlightCase", L"1", 0, 1,
       [](TQvMemo& m) { return N(m.GetSmartHighlightOptions().CaseSensitive); }},
      {L"EditorMisc", L"SmartHighlightWholeWords", L"0", 1, 0,
       [](TQvMemo& m) { return N(m.GetSmartHighlightOptions().OnlyWholeWords); }},
      {L"EditorMisc", L"HighlightColorWords", L"1", 0x0000FF, 1, [](TQvMemo& m) { return N(m.GetHighlightWordsColor()); }},
      {L"EditorMisc", L"HighlightColorWordsText", L"2", 0x00FFFF, 2, [](TQvMemo& m) { return N(m.GetHighlightWordsColorText()); }},
      {L"EditorMisc", L"AutoHighlightColorWords", L"3", 0xFFCC00, 3, [](TQvMemo& m) { return N(m.GetAutoHighlightWordsColor()); }},
      {L"EditorMisc", L"AutoHighlightColorWordsText", L"4", 0xFFFFFF, 4, [](TQvMemo& m) { return N(m.GetAutoHighlightWordsColorText()); }},
      {L"EditorMisc", L"HighlightColorSelection", L"5", 0x50B450, 5, [](TQvMemo& m) { return N(m.GetHighlightSelectionColor()); }},
      {L"EditorMisc", L"HighlightColorFind", L"6", 0x0078FF, 6, [](TQvMemo& m) { return N(m.GetHighlightFindColor()); }},
      {L"EditorMisc", L"HighlightColorSelectionText", L"7", 0xFFFFFF, 7, [](TQvMemo& m) { return N(m.GetHighlightSelectionColorText()); }},
      {L"EditorMisc", L"HighlightColorFindText", L"8", 0xFFFFFF, 8, [](TQvMemo& m) { return N(m.GetHighlightFindColorText()); }},
      {L"EditorMisc", L"SmartBackspace", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetSmartBackspace()); }},
      {L"EditorMisc", L"SmartPaste", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetSmartPaste()); }},
      {L"EditorMisc", L"ShowRuler", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowRuler()); }},
      {L"EditorMisc", L"ShowDocumentMap", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowDocumentMap()); }},
      {L"EditorMisc", L"ShowLineNumbers", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetLineNumbers()); }},
      {L"EditorMisc", L"WrapAtRightMargin", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetWrapAtRightMargin()); },
       true},
      {L"EditorMisc", L"WrapAtColumn", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetWrapAtColumn()); }},
      {L"EditorMisc", L"WrapAtColumnValue", L"100", 80, 100, [](TQvMemo& m) { return N(m.GetWrapAtColumnValue()); }},
      {L"EditorMisc", L"WrapAtAbsoluteMargin", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetWrapAtAbsoluteMargin()); }},
      {L"EditorMisc", L"HardWrapAtRightMargin", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetHardWrapAtRightMargin()); }},
      {L"EditorMisc", L"NotepadCursor", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetNotepadCursor()); }},
      {L"EditorMisc", L"ResetUndo", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetResetUndoBuffer()); }},
      {L"EditorMisc", L"KeepTrailing", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetKeepTrailing()); }},
      {L"EditorMisc", L"SelectionMoveCaret", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetSelectionMoveCaret()); }},
      {L"EditorMisc", L"IndentWrappedLines", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetIndentWrappedLines()); }},
      {L"EditorMisc", L"MaxColumnWidth", L"10000", 8192, 10000, [](TQvMemo& m) { return N(m.GetForcewrapLength()); }},
      {L"EditorMisc", L"AutoHideVertScrollbar", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetAutoHideVertScrollBar()); }},
      {L"EditorMisc", L"AutoHideHorzScrollbar", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetAutoHideHorzScrollBar()); }},
      {L"EditorMisc", L"ShowWhiteSpaces", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowSpaces() && m.GetShowTabs()); }},
      {L"EditorMisc", L"CtrlFollowSyntax", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetCtrlColorFollowSyntax()); }},
      {L"EditorMisc", L"ShowLineBreaks", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetShowCRLF()); }},
      {L"EditorMisc", L"AlwaysHighlightBraces", L"0", 1, 0,
       [](TQvMemo& m) { return N(m.GetHighlightBracesWhenInside()); }},
      // A plain text has no highlighter styles: colour values are never shown as colours there.
      {L"EditorMisc", L"HighlightColors", L"1", 0, 0, [](TQvMemo& m) { return N(m.GetHighlightColorValues()); }},
      {L"EditorMisc", L"HtmlMultiSyntax", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetHtmlMultiSyntax()); }},
      {L"EditorMisc", L"AllowSyntaxInStrings", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetAllowSyntaxInStrings()); }},
      {L"EditorMisc", L"DetectUTF8", L"0", 1, 0, [](TQvMemo& m) { return N(m.GetDetectUTF8()); }},
      {L"EditorMisc", L"DetectAll", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetDetectAll()); }},
      {L"EditorMisc", L"DefaultOpenEncoding", L"65001", GetACP(), 65001, [](TQvMemo& m) { return N(m.GetDefaultEncoding()); }},
      {L"EditorMisc", L"AutoCompleteDelayValue", L"250", 500, 250,
       [](TQvMemo& m) { return N(m.GetAutoCompletion().Active ? m.GetAutoCompletion().Delay : -1); }},
      {L"Save", L"RemoveTrailing", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetSaveWithoutTrailingSpaces()); }},
      {L"Save", L"SaveWithOneTrailingBlankLine", L"1", 0, 1,
       [](TQvMemo& m) { return N(m.GetAllowTrailingBlankLineAtSave()); }},
      {L"EditorMisc", L"WrapAtComplexBreakpoints", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetWrapAtComplexBreakpoints()); }},
      {L"EditorMisc", L"UndoRedoSize", L"250", 100, 250, [](TQvMemo& m) { return N(m.GetUndoSize()); }},
      {L"EditorMisc", L"DocumentMapHideScrollbar", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetDocumentmapHideScrollbar()); }},
      {L"EditorMisc", L"Fold3", L"1", 0, 1, [](TQvMemo& m) { return N(m.GetAllwaysCloseNestedNodes()); }},
      {L"Customize", L"GUIFontSize", L"11", 8, 11, [](TQvMemo& m) { return N(m.GetListFontSize()); }},
  };
  // Returning a reference to the static is sound because it lives until the program ends; callers
  // loop over it without copying the readers.
  return table;
}

// The fixture starts a real window from a settings text. Tests that need more than one settings
// file call TearDown and SetUp themselves between the starts; the calls must stay paired, since
// the test framework adds its own SetUp before the test body and its own TearDown after it.
class EditorSettings : public DocumentWindow {
 protected:
  // A started window with this settings file, and a file opened in it; its editor.
  TQvMemo& Open(const std::wstring& Settings) {
    // The settings file has to be there before the window is made, and the window before the file
    // is loaded. Written later, the settings would miss the start that is meant to read them.
    WriteSettings(Settings);
    Create().Show();
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function that returns a reference. A failed load is recorded here, and the check for a null
    // editor below stops the test if there is nothing to go on with.
    EXPECT_TRUE(Form->LoadFile(MakeFile(L"a.txt", "one\r\ntwo\r\n"), 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    // A reference cannot stand for "no editor", so the missing case leaves by exception.
    // GoogleTest reports it as a failure of the running test instead of letting the callers use a
    // null pointer.
    if (!memo) throw std::runtime_error("no document");
    return *memo;
  }
  // The settings file text that gives each setting of the table its value.
  static std::wstring AllSet() {
    // Each row writes its own section header, so the first gives "[Hex General]", then
    // "TextBytesPerRow=32". The same header comes up many times in the result, and the test counts
    // on the reader finding the keys under all the repeats.
    std::wstring text;
    for (const TEditorSetting& s : Table())
      if (!s.Alone) text += std::wstring(L"[") + s.Section + L"]\r\n" + s.Key + L"=" + s.Value + L"\r\n";
    return text;
  }
};

// Runs in three stages, each with a freshly started window: no settings, all settings that can
// stand together, and then each row marked Alone by itself. The first stage also shows that the
// second did not pass merely because a value was the default anyway.
TEST_F(EditorSettings, EachSettingReachesTheEditorOfAnOpenedFile) {
  {
    SCOPED_TRACE("no settings: the defaults");
    TQvMemo& memo = Open(L"");
    // Rows marked Alone are checked here as well: with an empty settings file there is no other
    // setting that could switch them off. The section and key in the message identify the failing
    // row, as the loop goes on after a mismatch.
    for (const TEditorSetting& s : Table()) EXPECT_EQ(s.Read(memo), s.Default) << "[" << s.Section << "] " << s.Key;
    // The font name of the list is text and does not fit the numeric table, so its default is
    // checked apart.
    EXPECT_EQ(memo.GetListFontName(), L"Tahoma");
  }
  // Starts over, so that the second settings file meets a new window rather than the one already
  // set up with defaults. The braces around each stage end the life of its editor reference before
  // this point, as that editor belongs to the window being given up.
  TearDown();
  SetUp();
  {
    SCOPED_TRACE("every setting given");
    TQvMemo& memo = Open(AllSet());
    for (const TEditorSetting& s : Table()) {
      // AllSet left this row out of the file, so here it would still show its default and not its
      // Set value.
      if (s.Alone) continue;
      EXPECT_EQ(s.Read(memo), s.Set) << "[" << s.Section << "] " << s.Key;
    }
    // The table compares just the number of delimiters, and two wrong characters would also give
    // 2. This line checks the characters themselves.
    EXPECT_EQ(memo.GetUserDelimiters(), L"#@");
  }
  // One restart for each Alone row, so that the settings file holds that key and nothing else. A
  // row added later with the mark is picked up here without further changes.
  for (const TEditorSetting& s : Table()) {
    if (!s.Alone) continue;
    SCOPED_TRACE("alone");
    TearDown();
    SetUp();
    TQvMemo& memo = Open(std::wstring(L"[") + s.Section + L"]\r\n" + s.Key + L"=" + s.Value + L"\r\n");
    EXPECT_EQ(s.Read(memo), s.Set) << "[" << s.Section << "] " << s.Key;
  }
}

// The table cannot show this dependency: AllSet turns IndentLines on together with
// ShowIndentLineOnActiveNode, so the row passes there. Here the second key is given first without
// and then with the guides it needs.
TEST_F(EditorSettings, TheActiveNodeGuideNeedsTheIndentationGuides) {
  const struct {
    const char* Name;
    const wchar_t* Settings;
    bool ActiveNode;
  } cases[] = {
      {"guides off", L"[EditorMisc]\r\nShowIndentLineOnActiveNode=1\r\n", false},
      {"guides on", L"[EditorMisc]\r\nIndentLines=1\r\nShowIndentLineOnActiveNode=1\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Restarting at the top of the loop also throws away the set-up made by the framework before
    // the first case. All cases thus begin alike, and the last one is left standing for the
    // framework's own TearDown.
    TearDown();
    SetUp();
    EXPECT_EQ(Open(c.Settings).GetShowIndentLineOnActiveNode(), c.ActiveNode);
  }
}

// A delimited file keeps a quoted field's line break inside its row unless the setting is off.
TEST_F(EditorSettings, HandleCSVDecidesWhetherAQuotedBreakEndsARow) {
  const struct {
    const char* Name;
    const wchar_t* Settings;
    // The file text has two line breaks and none at its end, which makes three plain lines. When
    // the break inside the quoted field "two\r\nlines" belongs to its row, two rows are left: the
    // one starting with 1 and the one starting with 4.
    int Rows;
  } cases[] = {
      {"default", L"", 2},
      {"off", L"[EditorMisc]\r\nHandleCSV=0\r\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    // The steps of Open are written out here because Open loads a file named a.txt, while this
    // test needs a .csv file with its own content.
    WriteSettings(c.Settings);
    Create().Show();
    ASSERT_TRUE(Form->LoadFile(MakeFile(L"d.csv", "1,\"two\r\nlines\",3\r\n4,5,6"), 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->GetLines()->GetCount(), c.Rows);
  }
}

// Changes three properties directly on the editor, away from what the settings file says, and
// expects SetMemoOptions to put back the file's values.
TEST_F(EditorSettings, TheSettingsComeBackOverWhatACommandChangedForOneDocument) {
  TQvMemo& memo = Open(AllSet());
  // The three new values are the reverse of, or differ from, those in AllSet: ruler 1, multiple
  // editing 0, delay 250. Were one of them equal to the file's value, its check below would pass
  // without anything having been restored.
  memo.SetShowRuler(false);
  memo.SetAllowMultiEditMode(true);
  memo.GetAutoCompletion().Delay = 1;
  Form->SetMemoOptions(&memo);
  EXPECT_TRUE(memo.GetShowRuler());
  EXPECT_FALSE(memo.GetAllowMultiEditMode());
  EXPECT_EQ(memo.GetAutoCompletion().Delay, 250);
}

// TextBytesPerRow=32 stands beside the binary keys as a decoy: an editor given the text layout by
// mistake would report 32 bytes per row and not 8.
TEST_F(EditorSettings, ABinaryDocumentTakesTheBinaryHexLayout) {
  WriteSettings(
      L"[Hex General]\r\nBinaryBytesPerRow=8\r\nBinaryBytesPerColumn=2\r\nBinaryAscii=1\r\nTextBytesPerRow=32\r\n");
  Create().Show();
  // The length 3 must be passed along. Built from the literal alone, the string would end at the
  // zero in second place and the file would hold a single byte.
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"b.bin", std::string("\x01\x00\x02", 3)), 50001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  // Stops here if the file was not taken as binary, since the layout values below would then say
  // nothing about the binary keys.
  ASSERT_TRUE(memo->GetBinaryMode());
  EXPECT_EQ(memo->GetHexBytesPerRow(), 8);
  EXPECT_EQ(memo->GetHexBytesPerColumn(), 2);
  EXPECT_TRUE(memo->GetHexTextAsAscii());
}

// Checks the two switches handed to the editor, not folded text: the file that Open loads is just
// two short lines. With Fold1 and Fold2 both on, only the fold-all switch may be set.
TEST_F(EditorSettings, FoldOnOpenFoldsEverythingOrElseTheNestedFolds) {
  const struct {
    const char* Name;
    const wchar_t* Settings;
    bool All, Nested;
  } cases[] = {
      {"neither", L"", false, false},
      {"all", L"[EditorMisc]\r\nFold1=1\r\n", true, false},
      {"nested", L"[EditorMisc]\r\nFold2=1\r\n", false, true},
      {"all wins over nested", L"[EditorMisc]\r\nFold1=1\r\nFold2=1\r\n", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TQvMemo& memo = Open(c.Settings);
    EXPECT_EQ(memo.GetOpenAndFoldAll(), c.All);
    EXPECT_EQ(memo.GetOpenAndFoldNested(), c.Nested);
  }
}

// Calls SetFoldOnOpen directly on an editor that no file was loaded into. Fold1 is on, so a false
// result comes from the window having no document and not from the setting being off.
TEST_F(EditorSettings, FoldOnOpenWaitsForACurrentDocument) {
  WriteSettings(L"[EditorMisc]\r\nFold1=1\r\n");
  Create();
  TQvMemo* loose = TQvMemo::Create(Form);
  Form->SetFoldOnOpen(loose);
  EXPECT_FALSE(loose->GetOpenAndFoldAll()) << "the window has no document yet";
  // There is no result to compare; the test passes this step if the call returns normally.
  Form->SetFoldOnOpen(nullptr);  // no editor at all: nothing to do
}

}  // namespace

// The highlighters whose colour values show as swatches: the list is read when the window is
// made, any letter case, and an empty name is never on it.
TEST_F(EditorSettings, ColourValuesShowInTheListedHighlightersOnly) {
  // Cpp is missing from the default list and present in the own list, and css the other way round.
  // Together the rows show that the key replaces the list instead of adding to it. The names are
  // separated by "|", and "rust" finds "Rust".
  const struct {
    const char* Name;
    const wchar_t* Settings;
    const wchar_t* Syntax;
    bool Listed;
  } cases[] = {
      {"default list", L"", L"css", true},
      {"default list, other case", L"", L"HTML", true},
      {"default list, not listed", L"", L"Cpp", false},
      {"own list", L"[EditorMisc]\r\nHighlightColorsInFileTypes=Cpp|Rust\r\n", L"rust", true},
      {"own list replaces the default", L"[EditorMisc]\r\nHighlightColorsInFileTypes=Cpp|Rust\r\n", L"css", false},
      {"no name", L"", L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    WriteSettings(c.Settings);
    // No document is opened: the answer depends on the window's list alone. That list is fixed
    // when the window is made, hence a new window for each case.
    EXPECT_EQ(Create().IsColorHighlighterType(c.Syntax), c.Listed);
  }
}

// Zooming out goes down to a font of one point and no further. Past it the size would be read as
// a height in pixels and the text grew again with every step out.
TEST_F(EditorSettings, ZoomingOutStopsAtTheSmallestFontAndNeverMakesTheTextLarger) {
  // Works on the default font size, whatever it is on the machine, and derives all expected values
  // from it.
  TQvMemo& memo = Open(L"");
  TAction* out = nullptr;
  TActionList* list = Form->GetActionList();
  // The action is looked up by its name, so that the test runs the same command as the user
  // interface does instead of setting the zoom value itself.
  for (int i = 0; i < list->GetActionCount(); ++i)
    if (list->GetAction(i)->GetName() == L"ZoomOutAction") out = list->GetAction(i);
  ASSERT_NE(out, nullptr);
  const int size = memo.GetFont().GetSize();
  // At one point there would be no step left to take, and the expected value 1 - size would be 0,
  // the same as no zoom at all.
  ASSERT_GT(size, 1);
  int height = memo.GetCellSize().H;
  // It takes size - 1 steps to get down to one point; the other six must change nothing. With a
  // size of 10 that is 15 steps, of which 9 count, and the value ends at 1 - 10 = -9.
  for (int i = 0; i < size + 5; ++i) {
    out->Execute();
    // Equal heights are allowed because neighbouring point sizes can round to the same pixel
    // height, and because the steps past the floor leave the cell as it is. Growing is the failure
    // looked for.
    EXPECT_LE(memo.GetCellSize().H, height) << "step " << i + 1;
    height = memo.GetCellSize().H;
  }
  EXPECT_EQ(memo.GetFontIncreaseValue(), 1 - size);
  // The settings must hold the limited value too, not the number of steps taken. A missing key
  // would read as 0, which differs from 1 - size as size is above 1.
  EXPECT_EQ(SettingsIni->ReadInteger(L"EditorMisc", L"EditorFontIncrease", 0), 1 - size);
  // A step set from elsewhere (an old settings file) is held at the same floor.
  memo.SetFontIncreaseValue(-size - 10);
  // Unlimited, this value would ask for a size of -10. The cell height is compared with the one
  // reached by stepping, so the check is on what is drawn and not on the stored number.
  EXPECT_EQ(memo.GetCellSize().H, height);
}

// Ctrl+wheel over an editor's text zooms every editor a step, as View > Zoom does, through the
// editor's own window procedure; a plain wheel scrolls and zooms nothing, and with
// AllowWheelZoom off Ctrl+wheel does neither. The editor left Ctrl+wheel to the window, which
// did nothing with it.
TEST_F(EditorSettings, CtrlWheelOverTheTextZoomsEveryEditorUnlessTurnedOff) {
  // Sends one wheel message to the editor. Ctrl is given in both places a handler may look, the
  // scripted key state and the message's key flags, so that they agree as they do with a real
  // keyboard.
  const auto wheel = [](TQvMemo& Memo, int Notches, bool bCtrl) {
    testsupport::TScriptedInput input;
    if (bCtrl) input.Down.insert(VK_CONTROL);
    SetFocus(Memo.GetHandle());
    RECT r{};
    GetClientRect(Memo.GetHandle(), &r);
    // A point a third of the way into the client area lies over the text, away from the edges. It
    // is turned into screen coordinates because that is what WM_MOUSEWHEEL carries, unlike most
    // mouse messages.
    POINT at{r.right / 3, r.bottom / 3};
    ClientToScreen(Memo.GetHandle(), &at);
    // SendMessageW returns after the message has been handled, so the callers can read the zoom at
    // once. The distance is signed: one notch back is -120, and the casts through short and WORD
    // keep its sign bits within the upper half of the parameter.
    SendMessageW(Memo.GetHandle(), WM_MOUSEWHEEL,
                 MAKEWPARAM(bCtrl ? MK_CONTROL : 0, static_cast<WORD>(static_cast<short>(Notches * WHEEL_DELTA))),
                 MAKELPARAM(at.x, at.y));
  };
  {
    SCOPED_TRACE("by default");
    TQvMemo& memo = Open(L"");
    // The later counts are absolute, so the zoom has to start from 0; two notches forward then
    // give 2, and one back gives 1.
    ASSERT_EQ(0, memo.GetFontIncreaseValue());
    wheel(memo, 1, true);
    wheel(memo, 1, true);
    EXPECT_EQ(2, memo.GetFontIncreaseValue());
    EXPECT_EQ(2, SettingsIni->ReadInteger(L"EditorMisc", L"EditorFontIncrease", 0));
    wheel(memo, -1, true);
    EXPECT_EQ(1, memo.GetFontIncreaseValue());
    // The same notch without Ctrl has to leave the zoom at 1; had it zoomed, the value would be 0.
    wheel(memo, -1, false);
    EXPECT_EQ(1, memo.GetFontIncreaseValue());
  }
  // AllowWheelZoom is given to a newly started window, which also drops the zoom step that the
  // first part stored in its settings.
  TearDown();
  SetUp();
  {
    SCOPED_TRACE("AllowWheelZoom off");
    TQvMemo& memo = Open(L"[EditorMisc]\r\nAllowWheelZoom=0\r\n");
    wheel(memo, 1, true);
    // A single notch is enough here, as it made a full step in the first part.
    EXPECT_EQ(0, memo.GetFontIncreaseValue());
  }
}

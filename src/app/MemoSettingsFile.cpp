// The editor's options as the settings file keeps them, read in one place.
#include "app/MemoSettingsFile.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ShellUtils.h"
#include "common/QvIniFiles.h"

namespace {

// Section names shared by the reads below. Spell a section the same way everywhere, because a key
// looked up under another section counts as missing and quietly yields its default.
constexpr wchar_t kEditorMisc[] = L"EditorMisc";
constexpr wchar_t kCustomize[] = L"Customize";
constexpr wchar_t kSave[] = L"Save";
constexpr wchar_t kHexGeneral[] = L"Hex General";

// Thin typed wrapper over the settings file, so that each option below fits on one line with its
// section, key and default. It holds only a reference, so it must not outlive the Ini it was built
// from.
struct TReader {
  TCustomIniFile& Ini;
  bool Flag(const wchar_t* Section, const wchar_t* Key, bool Default) const {
    return Ini.ReadBool(Section, Key, Default);
  }
  int Number(const wchar_t* Section, const wchar_t* Key, int Default) const {
    return Ini.ReadInteger(Section, Key, Default);
  }
  // Keys the settings dialog stores as text: a text that is no whole number gives the default.
  int NumberText(const wchar_t* Section, const wchar_t* Key, int Default) const {
    // The default goes in as text and comes back through the same parse, so a missing key and an
    // unreadable text end at the same number: with Default 500, a missing key reads "500" and
    // gives 500, and "abc" fails to parse and also gives 500.
    return StrToIntDefault(Ini.ReadString(Section, Key, std::to_wstring(Default)), Default);
  }
  TColor Colour(const wchar_t* Section, const wchar_t* Key, TColor Default) const {
    // Colours are kept as plain integers, so the default is cast to int for the read and the
    // result is cast back.
    return static_cast<TColor>(Number(Section, Key, static_cast<int>(Default)));
  }
  // One section holds the layouts of both hex views and the prefix keeps their keys apart: "Text"
  // reads "TextBytesPerRow", "Binary" reads "BinaryBytesPerRow".
  TMemoHexLayout Hex(const wchar_t* Prefix) const {
    const std::wstring p = Prefix;
    // The values are matched to the layout by position, so their order here must follow
    // TMemoHexLayout. Each joined key is a temporary that lives until the whole expression ends,
    // which keeps its c_str() valid during the read.
    return {Number(kHexGeneral, (p + L"BytesPerRow").c_str(), 16),
            Number(kHexGeneral, (p + L"BytesPerColumn").c_str(), 1),
            Flag(kHexGeneral, (p + L"Ascii").c_str(), false)};
  }
};

}  // namespace

// Fills the record in one pass, each option from its own key and default. The widths in the file
// are unscaled and the results are rounded for this PPI, so a monitor with another PPI needs a
// fresh read; rescaling an earlier result would add up rounding errors.
TMemoSettings ReadMemoSettings(TCustomIniFile& Ini, int PPI) {
  const TReader r{Ini};
  // 96 PPI is scale 1.0 and 144 is 1.5. The divisor must stay a floating-point number, since
  // integer division would turn 144 / 96 into 1. Only IndentGuideWidth and IndentLineWidth use the
  // scale; the other sizes are taken as stored.
  const double scale = PPI / 96.0;
  TMemoSettings s;
  s.TextHex = r.Hex(L"Text");
  s.BinaryHex = r.Hex(L"Binary");

  s.HighlightCurrentNode = r.Flag(kEditorMisc, L"HighlightStructure", true);
  s.HighlightCurrentNodeAll = r.Flag(kEditorMisc, L"HighlightStructVertHorz", true);
  s.HighlightCurrentNodeMin = r.Number(kEditorMisc, L"HighlightMinNumLines", 3);
  // Rounds to the nearest whole number, and in the default rounding mode a half goes to the even
  // neighbour: a stored 2 gives 3 at 144 PPI, but 2 at 120 PPI (2.5).
  s.IndentGuideWidth = static_cast<int>(std::nearbyint(r.Number(kEditorMisc, L"IndentGuideWidth", 2) * scale));
  s.TripleClickToSelectLine = r.Flag(kEditorMisc, L"TripleClickSelectLine", true);
  s.UserDelimiters = Ini.ReadString(kEditorMisc, L"EditDelimiters", kMemoDefaultUserDelimiters);
  s.OverwritePasteMode = r.Flag(kEditorMisc, L"OverwritePasteMode", false);
  s.DocumentmapHideScrollbar = r.Flag(kEditorMisc, L"DocumentMapHideScrollbar", false);
  // Read as a floating-point number from a section of its own, then cut down to a whole one: 180.7
  // gives 180. PPI does not change it.
  s.DocumentMapWidth = static_cast<int>(std::floor(Ini.ReadFloat(L"Options EditMisc", L"DocumentmapWidth", 180.0)));
  s.MapHintCtrl = r.Flag(kEditorMisc, L"DocumentMapHintWithCtrl", false);
  s.AllowURLClick = r.Flag(kEditorMisc, L"URLAware", false);
  s.EncloseSelectionWithParenthesis = r.Flag(kEditorMisc, L"EncloseSelectionWithBraces", true);
  s.EncloseSelectionWithQuotes = r.Flag(kEditorMisc, L"EncloseSelectionWithQuotes", false);
  s.NavigationHistoryOffset = r.NumberText(kEditorMisc, L"NavigationHistoryOffset", 0);
  const int quality = r.Number(kCustomize, L"MemoFontQuality", 0);
  // The number is checked before the cast so that no value outside the enum gets into the record:
  // -1, or anything above fqClearTypeNatural, becomes fqDefault. The check relies on
  // fqClearTypeNatural being the highest enumerator, so one added after it would be refused here.
  s.FontQuality = quality >= 0 && quality <= static_cast<int>(TFontQuality::fqClearTypeNatural)
                      ? static_cast<TFontQuality>(quality)
                      : TFontQuality::fqDefault;
  s.SpellLineColor = r.Colour(kEditorMisc, L"SpellLineColor", 0x0000FF);
  s.SpellLineWidth = r.Number(kEditorMisc, L"SpellLineWidth", 1);
  // Rounds down, unlike IndentGuideWidth: a stored 1 stays 1 at 144 PPI (1.5) and becomes 2 only
  // at 192 PPI.
  s.IndentLineWidth = static_cast<int>(std::floor(r.Number(kEditorMisc, L"IndentLineWidth", 1) * scale));
  s.HandleCSV = r.Flag(kEditorMisc, L"HandleCSV", true);
  s.GreedyVerticalScroll = r.Flag(kEditorMisc, L"GreedyVerticalScroll", true);
  s.HomeEndKeysIgnoreSoftBreaks = r.Flag(kEditorMisc, L"HomeEndKeysIgnoreSoftBreaks", false);
  s.HomeKeyToLineStart = r.Flag(kEditorMisc, L"HomeKeyToLineStart", false);
  s.WordCompleteActive = r.Flag(kEditorMisc, L"WordCompletion", false);
  s.EndTagsAtCompletion = r.Flag(kEditorMisc, L"EndTagsAtCompletion", false);
  s.SystemSelectionColors = r.Flag(kEditorMisc, L"Syscolors", false);
  // The key is stored the other way round: "Disdrag" true turns dragging off, and a missing key
  // leaves it on.
  s.AllowDragText = !r.Flag(kEditorMisc, L"Disdrag", false);
  s.AllowMultiEditMode = r.Flag(kEditorMisc, L"AllowMultipleEditing", true);
  s.CopyLineToClipboard = r.Flag(kEditorMisc, L"CopyLineToClipboard", false);
  s.CaretScrollDistance = r.Number(kEditorMisc, L"Distance", 10);
  s.CaretScrollVDistance = r.Number(kEditorMisc, L"VDistance", 1);
  s.CaretWidth = r.Number(kEditorMisc, L"CaretWidth", 1);
  s.AllowNodes = r.Flag(kEditorMisc, L"AllowFolding", true);
  s.AlwaysShowFoldNodes = r.Flag(kEditorMisc, L"AlwaysShowFoldIcons", false);
  s.FoldComments = r.Flag(kEditorMisc, L"FoldComments", false);
  s.AllowFoldHint = r.Flag(kEditorMisc, L"DisplayFoldHint", true);
  s.OnlyDisplayNamedFolds = r.Flag(kEditorMisc, L"OnlyDisplayNamedFolds", false);
  s.IgnoreSmallFolds = r.Flag(kEditorMisc, L"IgnoreFolds", false);
  s.IgnoreSmallFoldsNr = r.Number(kEditorMisc, L"IgnoreFoldsNr", 5);
  s.NodeColor = r.Colour(kCustomize, L"FoldBorderColor", 0x808080);
  s.PasteDoNotMoveCursor = r.Flag(kEditorMisc, L"PasteNotMoveCursor", false);
  s.AutoIndent = r.Flag(kEditorMisc, L"Indent", true);
  s.ShowCursorLine = r.Flag(kEditorMisc, L"ShowCursorLine", false);
  s.ShowIndentLines = r.Flag(kEditorMisc, L"IndentLines", false);
  // Needs ShowIndentLines from the line above, so the two must keep their order. With indent lines
  // off this is false whatever the file says, and its key is not even read.
  s.ShowIndentLineOnActiveNode = s.ShowIndentLines && r.Flag(kEditorMisc, L"ShowIndentLineOnActiveNode", false);
  // Dotted and dashed are separate keys and neither read clears the other, so the record can carry
  // both as true.
  s.ShowIndentLinesDotted = r.Flag(kEditorMisc, L"IndentLinesDotted", true);
  s.ShowIndentLinesDashed = r.Flag(kEditorMisc, L"IndentLinesDashed", false);
  s.AutoCloseBraces = r.Flag(kEditorMisc, L"AutoCloseBraces", true);
  s.AutoCloseBracesText = r.Flag(kEditorMisc, L"AutoCloseBracesText", false);
  s.AutoCloseBlocks = r.Flag(kEditorMisc, L"AutoCloseBlock", true);
  s.IndentLineColor1 = r.Colour(kCustomize, L"IndentColor1", 0x30DA30);
  s.IndentLineColor2 = r.Colour(kCustomize, L"IndentColor2", 0xFF99CC);
  s.IndentLineColor3 = r.Colour(kCustomize, L"IndentColor3", 0xFFAA7F);
  s.SmartHighlightEnabled = r.Flag(kEditorMisc, L"SmartHighlightEnable", true);
  s.SmartHighlightCaseSensitive = r.Flag(kEditorMisc, L"SmartHighlightCase", false);
  s.SmartHighlightWholeWords = r.Flag(kEditorMisc, L"SmartHighlightWholeWords", true);
  s.HighlightWordsColor = r.Colour(kEditorMisc, L"HighlightColorWords", 0x0000FF);
  s.HighlightWordsColorText = r.Colour(kEditorMisc, L"HighlightColorWordsText", 0x00FFFF);
  s.AutoHighlightWordsColor = r.Colour(kEditorMisc, L"AutoHighlightColorWords", 0xFFCC00);
  s.AutoHighlightWordsColorText = r.Colour(kEditorMisc, L"AutoHighlightColorWordsText", 0xFFFFFF);
  s.HighlightSelectionColor = r.Colour(kEditorMisc, L"HighlightColorSelection", 0x50B450);
  s.HighlightFindColor = r.Colour(kEditorMisc, L"HighlightColorFind", 0x0078FF);
  s.HighlightSelectionColorText = r.Colour(kEditorMisc, L"HighlightColorSelectionText", 0xFFFFFF);
  s.HighlightFindColorText = r.Colour(kEditorMisc, L"HighlightColorFindText", 0xFFFFFF);
  s.SmartBackspace = r.Flag(kEditorMisc, L"SmartBackspace", false);
  s.SmartPaste = r.Flag(kEditorMisc, L"SmartPaste", false);
  s.ShowRuler = r.Flag(kEditorMisc, L"ShowRuler", false);
  s.LineNumbers = r.Flag(kEditorMisc, L"ShowLineNumbers", true);
  s.ShowDocumentMap = r.Flag(kEditorMisc, L"ShowDocumentMap", false);
  // The wrap switches are read independently of one another, and WrapAtColumnValue is filled even
  // when WrapAtColumn is off.
  s.WrapAtRightMargin = r.Flag(kEditorMisc, L"WrapAtRightMargin", false);
  s.WrapAtColumn = r.Flag(kEditorMisc, L"WrapAtColumn", false);
  s.WrapAtColumnValue = r.Number(kEditorMisc, L"WrapAtColumnValue", 80);
  s.WrapAtAbsoluteMargin = r.Flag(kEditorMisc, L"WrapAtAbsoluteMargin", false);
  s.HardWrapAtRightMargin = r.Flag(kEditorMisc, L"HardWrapAtRightMargin", false);
  s.NotepadCursor = r.Flag(kEditorMisc, L"NotepadCursor", true);
  s.ResetUndoBuffer = r.Flag(kEditorMisc, L"ResetUndo", false);
  s.KeepTrailing = r.Flag(kEditorMisc, L"KeepTrailing", false);
  s.SelectionMoveCaret = r.Flag(kEditorMisc, L"SelectionMoveCaret", false);
  s.IndentWrappedLines = r.Flag(kEditorMisc, L"IndentWrappedLines", true);
  // 512 is the lower limit: a stored 100, 0 or negative number gives 512, while a missing key
  // gives 8192. There is no upper limit here.
  s.ForcewrapLength = std::max(r.Number(kEditorMisc, L"MaxColumnWidth", 8192), 512);
  s.AutoHideVertScrollBar = r.Flag(kEditorMisc, L"AutoHideVertScrollbar", false);
  s.AutoHideHorzScrollBar = r.Flag(kEditorMisc, L"AutoHideHorzScrollbar", false);

  // One key drives both fields, so spaces and tabs leave this reader either both shown or both
  // hidden.
  s.ShowSpaces = s.ShowTabs = r.Flag(kEditorMisc, L"ShowWhiteSpaces", false);
  s.CtrlColorFollowSyntax = r.Flag(kEditorMisc, L"CtrlFollowSyntax", false);
  s.ShowCRLF = r.Flag(kEditorMisc, L"ShowLineBreaks", false);
  s.HighlightBracesWhenInside = r.Flag(kEditorMisc, L"AlwaysHighlightBraces", true);
  s.HtmlMultiSyntax = r.Flag(kEditorMisc, L"HtmlMultiSyntax", true);
  s.AllowSyntaxInStrings = r.Flag(kEditorMisc, L"AllowSyntaxInStrings", false);
  // ReadOpenSettings reads this key and "DetectAll" with the same defaults to decide on UTF-16
  // detection. A default changed in one place must be changed in the other, or the two disagree
  // when the key is missing.
  s.DetectUTF8 = r.Flag(kEditorMisc, L"DetectUTF8", true);
  s.DetectAll = r.Flag(kEditorMisc, L"DetectAll", false);
  s.DefaultEncoding = r.Number(kEditorMisc, L"DefaultOpenEncoding", 0);
  s.AutoCompleteDelay = r.NumberText(kEditorMisc, L"AutoCompleteDelayValue", 500);
  s.SaveWithoutTrailingSpaces = r.Flag(kSave, L"RemoveTrailing", false);
  s.AllowTrailingBlankLineAtSave = r.Flag(kSave, L"SaveWithOneTrailingBlankLine", false);
  s.SaveTabsAsSpaces = r.Flag(kSave, L"TabsToSpaces", false);
  s.SaveWithoutTrailingBlankLines = r.Flag(kSave, L"RemoveTrailingBlankLines", false);
  s.SaveAndRemoveCharacters = r.Flag(kSave, L"RemoveCharacters", false);
  s.RemoveCharsString = Ini.ReadString(kSave, L"RemoveCharactersString", L"");
  s.MaxBackupFiles = r.NumberText(kSave, L"BackupMax", 3);
  s.WrapAtComplexBreakpoints = r.Flag(kEditorMisc, L"WrapAtComplexBreakpoints", false);
  // "∞" (and anything after it) means no limit; an empty text keeps the editor's size.
  const std::wstring undo = Ini.ValueExists(kEditorMisc, L"UndoRedoSize")
                                ? Ini.ReadString(kEditorMisc, L"UndoRedoSize", L"")
                                : std::wstring(L"100");
  // Three cases are kept apart: a missing key has become "100" above, a key that is present but
  // empty leaves UndoSize without a value, and any other text sets one. The empty test has to come
  // first, since the parse below would turn an empty text into 100. So "250" gives 250 and "abc"
  // gives 100.
  if (undo.empty())
    s.UndoSize.reset();
  else
    s.UndoSize = undo[0] == L'\u221E' ? INT_MAX : StrToIntDefault(undo, 100);
  s.ListFontSize = r.Number(kCustomize, L"GUIFontSize", 8);
  return s;
}

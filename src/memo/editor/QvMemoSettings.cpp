// The editor takes the options of the settings file as one record, and sets only those whose
// property holds another value: the main window hands every editor the record again whenever
// something may have changed (a new DPI, the settings dialog closed, a Save as), and most of
// those times nothing did. Comparing with the properties rather than with the record given last
// also puts back what a command, binary mode or the highlighter changed for one document.
#include "memo/editor/QvMemoSettings.h"

#include <algorithm>
#include <cmath>

#include "memo/editor/QvMemo.h"

namespace {

// Sets Value through Set when Get reads another value.
template <typename TValue, typename TGetter, typename TSetter>
void Put(TQvMemo& Memo, const TValue& Value, TGetter Get, TSetter Set) {
  if (!((Memo.*Get)() == Value)) (Memo.*Set)(Value);
}

// The caret's width in pixels that the editor makes of a width as set, at DPI: the setting is
// read back through it, as the editor keeps only the scaled width.
int CaretPixels(int Setting, int DPI) {
  if (Setting == 0) return -1;
  const int w = static_cast<int>(std::nearbyint(DPI / 96.0 * 15));
  return static_cast<int>(std::ceil(w / 15.0 * Setting));
}

}  // namespace

void ApplyMemoSettings(TQvMemo& Memo, const TMemoSettings& S) {
  const auto put = [&Memo](const auto& Value, auto Get, auto Set) { Put(Memo, Value, Get, Set); };
  const bool binary = Memo.GetBinaryMode();

  const TMemoHexLayout& hex = binary ? S.BinaryHex : S.TextHex;
  put(hex.BytesPerRow, &TQvMemo::GetHexBytesPerRow, &TQvMemo::SetHexBytesPerRow);
  put(hex.BytesPerColumn, &TQvMemo::GetHexBytesPerColumn, &TQvMemo::SetHexBytesPerColumn);
  put(hex.TextAsAscii, &TQvMemo::GetHexTextAsAscii, &TQvMemo::SetHexTextAsAscii);

  put(S.HighlightCurrentNode, &TQvMemo::GetHighlightCurrentNode, &TQvMemo::SetHighlightCurrentNode);
  put(S.HighlightCurrentNodeAll, &TQvMemo::GetHighlightCurrentNodeAll, &TQvMemo::SetHighlightCurrentNodeAll);
  put(S.HighlightCurrentNodeMin, &TQvMemo::GetHighlightCurrentNodeMin, &TQvMemo::SetHighlightCurrentNodeMin);
  put(S.IndentGuideWidth, &TQvMemo::GetIndentGuideWidth, &TQvMemo::SetIndentGuideWidth);
  put(S.TripleClickToSelectLine, &TQvMemo::GetTripleClickToSelectLine, &TQvMemo::SetTripleClickToSelectLine);
  put(S.UserDelimiters, &TQvMemo::GetUserDelimiters, &TQvMemo::SetUserDelimiters);
  put(S.OverwritePasteMode, &TQvMemo::GetOverwritePasteMode, &TQvMemo::SetOverwritePasteMode);
  put(S.DocumentmapHideScrollbar, &TQvMemo::GetDocumentmapHideScrollbar, &TQvMemo::SetDocumentmapHideScrollbar);
  put(S.DocumentMapWidth, &TQvMemo::GetDocumentMapWidth, &TQvMemo::SetDocumentMapWidth);
  put(S.MapHintCtrl, &TQvMemo::GetMapHintCtrl, &TQvMemo::SetMapHintCtrl);
  // The highlighter makes plain text aware of URLs before the settings come; the setting decides.
  if (Memo.GetAllowURLClick() != S.AllowURLClick || Memo.GetUrlAware() != S.AllowURLClick)
    Memo.SetAllowURLClick(S.AllowURLClick);
  put(S.EncloseSelectionWithParenthesis, &TQvMemo::GetEncloseSelectionWithParenthesis,
      &TQvMemo::SetEncloseSelectionWithParenthesis);
  put(S.EncloseSelectionWithQuotes, &TQvMemo::GetEncloseSelectionWithQuotes, &TQvMemo::SetEncloseSelectionWithQuotes);
  put(S.NavigationHistoryOffset, &TQvMemo::GetNavigationHistoryOffset, &TQvMemo::SetNavigationHistoryOffset);
  put(S.FontQuality, &TQvMemo::GetFontQuality, &TQvMemo::SetFontQuality);
  put(S.SpellLineColor, &TQvMemo::GetSpellLineColor, &TQvMemo::SetSpellLineColor);
  put(S.SpellLineWidth, &TQvMemo::GetSpellLineWidth, &TQvMemo::SetSpellLineWidth);
  put(S.IndentLineWidth, &TQvMemo::GetIndentLineWidth, &TQvMemo::SetIndentLineWidth);
  put(S.HandleCSV, &TQvMemo::GetHandleCSV, &TQvMemo::SetHandleCSV);
  put(S.GreedyVerticalScroll, &TQvMemo::GetGreedyVerticalScroll, &TQvMemo::SetGreedyVerticalScroll);
  put(S.HomeEndKeysIgnoreSoftBreaks, &TQvMemo::GetHomeEndKeysIgnoreSoftBreaks,
      &TQvMemo::SetHomeEndKeysIgnoreSoftBreaks);
  put(S.HomeKeyToLineStart, &TQvMemo::GetHomeKeyToLineStart, &TQvMemo::SetHomeKeyToLineStart);
  put(S.WordCompleteActive, &TQvMemo::GetWordCompleteActive, &TQvMemo::SetWordCompleteActive);
  put(S.EndTagsAtCompletion, &TQvMemo::GetEndTagsAtCompletion, &TQvMemo::SetEndTagsAtCompletion);
  put(S.SystemSelectionColors, &TQvMemo::GetSystemSelectionColors, &TQvMemo::SetSystemSelectionColors);
  put(S.AllowDragText, &TQvMemo::GetAllowDragText, &TQvMemo::SetAllowDragText);
  put(S.AllowMultiEditMode, &TQvMemo::GetAllowMultiEditMode, &TQvMemo::SetAllowMultiEditMode);
  put(S.CopyLineToClipboard, &TQvMemo::GetCopyLineToClipboard, &TQvMemo::SetCopyLineToClipboard);
  put(S.CaretScrollDistance, &TQvMemo::GetCaretScrollDistance, &TQvMemo::SetCaretScrollDistance);
  put(S.CaretScrollVDistance, &TQvMemo::GetCaretScrollVDistance, &TQvMemo::SetCaretScrollVDistance);
  if (Memo.GetCaretWidth() != CaretPixels(S.CaretWidth, Memo.GetCurrentDPI())) Memo.SetCaretWidth(S.CaretWidth);
  put(S.AllowNodes, &TQvMemo::GetAllowNodes, &TQvMemo::SetAllowNodes);
  put(S.AlwaysShowFoldNodes, &TQvMemo::GetAlwaysShowFoldNodes, &TQvMemo::SetAlwaysShowFoldNodes);
  put(S.FoldComments, &TQvMemo::GetFoldComments, &TQvMemo::SetFoldComments);
  put(S.AllowFoldHint, &TQvMemo::GetAllowFoldHint, &TQvMemo::SetAllowFoldHint);
  put(S.OnlyDisplayNamedFolds, &TQvMemo::GetOnlyDisplayNamedFolds, &TQvMemo::SetOnlyDisplayNamedFolds);
  put(S.IgnoreSmallFolds, &TQvMemo::GetIgnoreSmallFolds, &TQvMemo::SetIgnoreSmallFolds);
  put(S.IgnoreSmallFoldsNr, &TQvMemo::GetIgnoreSmallFoldsNr, &TQvMemo::SetIgnoreSmallFoldsNr);
  put(S.NodeColor, &TQvMemo::GetNodeColor, &TQvMemo::SetNodeColor);
  put(S.PasteDoNotMoveCursor, &TQvMemo::GetPasteDoNotMoveCursor, &TQvMemo::SetPasteDoNotMoveCursor);
  put(S.AutoIndent, &TQvMemo::GetAutoIndent, &TQvMemo::SetAutoIndent);
  put(S.ShowCursorLine, &TQvMemo::GetShowCursorLine, &TQvMemo::SetShowCursorLine);
  put(S.ShowIndentLines, &TQvMemo::GetShowIndentLines, &TQvMemo::SetShowIndentLines);
  put(S.ShowIndentLineOnActiveNode, &TQvMemo::GetShowIndentLineOnActiveNode, &TQvMemo::SetShowIndentLineOnActiveNode);
  put(S.ShowIndentLinesDotted, &TQvMemo::GetShowIndentLinesDotted, &TQvMemo::SetShowIndentLinesDotted);
  put(S.ShowIndentLinesDashed, &TQvMemo::GetShowIndentLinesDashed, &TQvMemo::SetShowIndentLinesDashed);
  put(S.AutoCloseBraces, &TQvMemo::GetAutoCloseBraces, &TQvMemo::SetAutoCloseBraces);
  put(S.AutoCloseBracesText, &TQvMemo::GetAutoCloseBracesText, &TQvMemo::SetAutoCloseBracesText);
  put(S.AutoCloseBlocks, &TQvMemo::GetAutoCloseBlocks, &TQvMemo::SetAutoCloseBlocks);
  put(S.IndentLineColor1, &TQvMemo::GetIndentLineColor1, &TQvMemo::SetIndentLineColor1);
  put(S.IndentLineColor2, &TQvMemo::GetIndentLineColor2, &TQvMemo::SetIndentLineColor2);
  put(S.IndentLineColor3, &TQvMemo::GetIndentLineColor3, &TQvMemo::SetIndentLineColor3);
  const TSmartHighlightOptions smart = Memo.GetSmartHighlightOptions();
  if (smart.Enabled != S.SmartHighlightEnabled || smart.CaseSensitive != S.SmartHighlightCaseSensitive ||
      smart.OnlyWholeWords != S.SmartHighlightWholeWords)
    Memo.SetSmartHighlightOptions({S.SmartHighlightEnabled, S.SmartHighlightCaseSensitive, S.SmartHighlightWholeWords});
  put(S.HighlightWordsColor, &TQvMemo::GetHighlightWordsColor, &TQvMemo::SetHighlightWordsColor);
  put(S.HighlightWordsColorText, &TQvMemo::GetHighlightWordsColorText, &TQvMemo::SetHighlightWordsColorText);
  put(S.AutoHighlightWordsColor, &TQvMemo::GetAutoHighlightWordsColor, &TQvMemo::SetAutoHighlightWordsColor);
  put(S.AutoHighlightWordsColorText, &TQvMemo::GetAutoHighlightWordsColorText,
      &TQvMemo::SetAutoHighlightWordsColorText);
  put(S.HighlightSelectionColor, &TQvMemo::GetHighlightSelectionColor, &TQvMemo::SetHighlightSelectionColor);
  put(S.HighlightFindColor, &TQvMemo::GetHighlightFindColor, &TQvMemo::SetHighlightFindColor);
  put(S.HighlightSelectionColorText, &TQvMemo::GetHighlightSelectionColorText,
      &TQvMemo::SetHighlightSelectionColorText);
  put(S.HighlightFindColorText, &TQvMemo::GetHighlightFindColorText, &TQvMemo::SetHighlightFindColorText);
  put(S.SmartBackspace, &TQvMemo::GetSmartBackspace, &TQvMemo::SetSmartBackspace);
  put(S.SmartPaste, &TQvMemo::GetSmartPaste, &TQvMemo::SetSmartPaste);
  put(S.ShowRuler, &TQvMemo::GetShowRuler, &TQvMemo::SetShowRuler);
  put(S.LineNumbers, &TQvMemo::GetLineNumbers, &TQvMemo::SetLineNumbers);
  // A binary document has no map: there the switch is left as it is.
  if (!binary) put(S.ShowDocumentMap, &TQvMemo::GetShowDocumentMap, &TQvMemo::SetShowDocumentMap);
  // Each wrap switch limits the others as it is set: the five go in together, in this order,
  // whenever the editor holds other switches than the whole record gives.
  const bool column = S.WrapAtColumn, rightMargin = S.WrapAtRightMargin && !column;
  const bool hardWrap = S.HardWrapAtRightMargin && !binary && (rightMargin || column);
  if (Memo.GetWrapAtRightMargin() != rightMargin || Memo.GetWrapAtColumn() != column ||
      Memo.GetWrapAtColumnValue() != S.WrapAtColumnValue || Memo.GetWrapAtAbsoluteMargin() != S.WrapAtAbsoluteMargin ||
      Memo.GetHardWrapAtRightMargin() != hardWrap) {
    Memo.SetWrapAtRightMargin(S.WrapAtRightMargin);
    Memo.SetWrapAtColumn(S.WrapAtColumn);
    Memo.SetWrapAtColumnValue(S.WrapAtColumnValue);
    Memo.SetWrapAtAbsoluteMargin(S.WrapAtAbsoluteMargin);
    Memo.SetHardWrapAtRightMargin(S.HardWrapAtRightMargin);
  }
  put(S.NotepadCursor, &TQvMemo::GetNotepadCursor, &TQvMemo::SetNotepadCursor);
  put(S.ResetUndoBuffer, &TQvMemo::GetResetUndoBuffer, &TQvMemo::SetResetUndoBuffer);
  put(S.KeepTrailing, &TQvMemo::GetKeepTrailing, &TQvMemo::SetKeepTrailing);
  put(S.SelectionMoveCaret, &TQvMemo::GetSelectionMoveCaret, &TQvMemo::SetSelectionMoveCaret);
  put(S.IndentWrappedLines, &TQvMemo::GetIndentWrappedLines, &TQvMemo::SetIndentWrappedLines);
  // The editor caps the width at which it breaks a line.
  if (Memo.GetForcewrapLength() != std::min(S.ForcewrapLength, 16384)) Memo.SetForcewrapLength(S.ForcewrapLength);
  put(S.AutoHideVertScrollBar, &TQvMemo::GetAutoHideVertScrollBar, &TQvMemo::SetAutoHideVertScrollBar);
  put(S.AutoHideHorzScrollBar, &TQvMemo::GetAutoHideHorzScrollBar, &TQvMemo::SetAutoHideHorzScrollBar);

  put(S.ShowSpaces, &TQvMemo::GetShowSpaces, &TQvMemo::SetShowSpaces);
  put(S.ShowTabs, &TQvMemo::GetShowTabs, &TQvMemo::SetShowTabs);
  put(S.CtrlColorFollowSyntax, &TQvMemo::GetCtrlColorFollowSyntax, &TQvMemo::SetCtrlColorFollowSyntax);
  put(S.ShowCRLF, &TQvMemo::GetShowCRLF, &TQvMemo::SetShowCRLF);
  if (Memo.GetHighlightBracesWhenInside() != S.HighlightBracesWhenInside) {
    // The pair lit by the mode left behind must not stay lit: it is cleared while the adjacent
    // mode still rules it, and the adjacent mode looks beside the caret at once, while the
    // worker looks around the caret at its next turn.
    if (S.HighlightBracesWhenInside) {
      Memo.ClearLineAndBraces(true);
      Memo.SetHighlightBracesWhenInside(true);
      Memo.SetHasCursorMoved(true);
    } else {
      Memo.SetHighlightBracesWhenInside(false);
      Memo.ClearLineAndBraces(true);
      Memo.CheckBraces(-1, -1);
    }
    // The worker reads the mode with the document's other options before a pass: one is asked
    // for, so that it stops or starts looking around the caret.
    Memo.SetUpdateFolding(true);
  }
  put(S.HtmlMultiSyntax, &TQvMemo::GetHtmlMultiSyntax, &TQvMemo::SetHtmlMultiSyntax);
  put(S.AllowSyntaxInStrings, &TQvMemo::GetAllowSyntaxInStrings, &TQvMemo::SetAllowSyntaxInStrings);
  put(S.DetectUTF8, &TQvMemo::GetDetectUTF8, &TQvMemo::SetDetectUTF8);
  put(S.DetectAll, &TQvMemo::GetDetectAll, &TQvMemo::SetDetectAll);
  // 0 and 50001 (detect) both mean the system ANSI code page for new text.
  const int encoding = S.DefaultEncoding == 0 || S.DefaultEncoding == 50001 ? static_cast<int>(GetACP())
                                                                            : S.DefaultEncoding;
  if (static_cast<int>(Memo.GetDefaultEncoding()) != encoding) Memo.SetDefaultEncoding(encoding);
  // A negative delay turns automatic lists off.
  Memo.GetAutoCompletion().Active = true;
  Memo.SetAutoCompletionDelay(S.AutoCompleteDelay);
  // EditorConfig may claim the switch for the document; the setter knows whether it does.
  Memo.SetSaveWithoutTrailingSpaces(S.SaveWithoutTrailingSpaces);
  put(S.AllowTrailingBlankLineAtSave, &TQvMemo::GetAllowTrailingBlankLineAtSave,
      &TQvMemo::SetAllowTrailingBlankLineAtSave);
  put(S.SaveTabsAsSpaces, &TQvMemo::GetSaveTabsAsSpaces, &TQvMemo::SetSaveTabsAsSpaces);
  put(S.SaveWithoutTrailingBlankLines, &TQvMemo::GetSaveWithoutTrailingBlankLines,
      &TQvMemo::SetSaveWithoutTrailingBlankLines);
  put(S.SaveAndRemoveCharacters, &TQvMemo::GetSaveAndRemoveCharacters, &TQvMemo::SetSaveAndRemoveCharacters);
  put(S.RemoveCharsString, &TQvMemo::GetRemoveCharsString, &TQvMemo::SetRemoveCharsString);
  put(S.MaxBackupFiles, &TQvMemo::GetMaxBackupFiles, &TQvMemo::SetMaxBackupFiles);
  put(S.WrapAtComplexBreakpoints, &TQvMemo::GetWrapAtComplexBreakpoints, &TQvMemo::SetWrapAtComplexBreakpoints);
  // A new undo size drops the undo steps (the list's own rule), so only a new one is set.
  if (S.UndoSize) Memo.SetUndoSize(*S.UndoSize);
  put(S.ListFontSize, &TQvMemo::GetListFontSize, &TQvMemo::SetListFontSize);
  put(S.ListFontName, &TQvMemo::GetListFontName, &TQvMemo::SetListFontName);

}

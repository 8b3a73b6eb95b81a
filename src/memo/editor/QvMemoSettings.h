#pragma once
// The editor's options from the settings file as one value: what the main window reads once and
// hands to every document's editor through ApplyMemoSettings. A default record is what a
// settings file without any of the keys gives at 96 DPI.
//
// The record holds what the editor is given, not the text of the keys: widths that follow the
// monitor are already scaled, a damaged number is already its default, and a switch that only
// counts together with another (the indent line on the active node) is already combined. The
// two exceptions are the hex layouts, of which the editor takes the one of its own mode, and the
// default encoding, whose "system code page" the editor resolves.
//
// A plain value: copied, compared and made on any thread; only ApplyMemoSettings touches an
// editor, on the GUI thread.
#include <optional>
#include <string>

#include "platform/Graphics.h"

class TQvMemo;

// How the hex view lays out its bytes.
struct TMemoHexLayout {
  int BytesPerRow = 16;
  int BytesPerColumn = 1;
  bool TextAsAscii = false;
  bool operator==(const TMemoHexLayout&) const = default;
};

// The characters that end a word besides the built-in ones, unless the user chose others.
inline constexpr wchar_t kMemoDefaultUserDelimiters[] =
    L"~\u2013\u2014\u2022\u203C\u2026\u2018\u2019\u201C\u201D\u201B\u201F\u00BF\u201A\u201E\u2032\u2033"
    L"\u2034\u00AB\u00BB\u2039\u203A\u00A1";

struct TMemoSettings {
  // The hex layout of a text document and of a file opened as binary.
  TMemoHexLayout TextHex;
  TMemoHexLayout BinaryHex;

  // Structure, guides and folding.
  bool HighlightCurrentNode = true;
  bool HighlightCurrentNodeAll = true;
  int HighlightCurrentNodeMin = 3;
  int IndentGuideWidth = 2;  // pixels at the monitor's DPI
  bool AllowNodes = true;
  bool AlwaysShowFoldNodes = false;
  bool FoldComments = false;
  bool AllowFoldHint = true;
  bool OnlyDisplayNamedFolds = false;
  bool IgnoreSmallFolds = false;
  int IgnoreSmallFoldsNr = 5;
  TColor NodeColor = 0x808080;
  bool ShowIndentLines = false;
  bool ShowIndentLineOnActiveNode = false;
  bool ShowIndentLinesDotted = true;
  bool ShowIndentLinesDashed = false;
  int IndentLineWidth = 1;  // pixels at the monitor's DPI
  TColor IndentLineColor1 = 0x30DA30;
  TColor IndentLineColor2 = 0xFF99CC;
  TColor IndentLineColor3 = 0xFFAA7F;

  // Mouse, keys and caret.
  bool TripleClickToSelectLine = true;
  std::wstring UserDelimiters = kMemoDefaultUserDelimiters;
  bool OverwritePasteMode = false;
  bool AllowURLClick = false;
  bool EncloseSelectionWithParenthesis = true;
  bool EncloseSelectionWithQuotes = false;
  int NavigationHistoryOffset = 0;
  bool GreedyVerticalScroll = true;
  bool HomeEndKeysIgnoreSoftBreaks = false;
  bool HomeKeyToLineStart = false;
  bool AllowDragText = true;
  bool AllowMultiEditMode = true;
  bool CopyLineToClipboard = false;
  int CaretScrollDistance = 10;
  int CaretScrollVDistance = 1;
  int CaretWidth = 1;
  bool PasteDoNotMoveCursor = false;
  bool AutoIndent = true;
  bool AutoCloseBraces = true;
  bool AutoCloseBracesText = false;
  bool AutoCloseBlocks = true;
  bool SmartBackspace = false;
  bool SmartPaste = false;
  bool NotepadCursor = true;
  bool ResetUndoBuffer = false;
  bool KeepTrailing = false;
  bool SelectionMoveCaret = false;

  // The document map and the scroll bars.
  bool ShowDocumentMap = false;
  bool DocumentmapHideScrollbar = false;
  int DocumentMapWidth = 180;
  bool MapHintCtrl = false;
  bool AutoHideVertScrollBar = false;
  bool AutoHideHorzScrollBar = false;

  // What is drawn and in which colours.
  TFontQuality FontQuality = TFontQuality::fqDefault;
  TColor SpellLineColor = 0x0000FF;
  int SpellLineWidth = 1;
  bool SystemSelectionColors = false;
  bool ShowCursorLine = false;
  bool ShowRuler = false;
  bool LineNumbers = true;
  bool ShowSpaces = false;
  bool ShowTabs = false;
  bool CtrlColorFollowSyntax = false;
  bool ShowCRLF = false;
  // The pair of brackets around the caret is lit (the worker finds it); off, only a bracket
  // beside the caret and its partner.
  bool HighlightBracesWhenInside = true;
  bool SmartHighlightEnabled = true;
  bool SmartHighlightCaseSensitive = false;
  bool SmartHighlightWholeWords = true;
  TColor HighlightWordsColor = 0x0000FF;
  TColor HighlightWordsColorText = 0x00FFFF;
  TColor AutoHighlightWordsColor = 0xFFCC00;
  TColor AutoHighlightWordsColorText = 0xFFFFFF;
  TColor HighlightSelectionColor = 0x50B450;
  TColor HighlightFindColor = 0x0078FF;
  TColor HighlightSelectionColorText = 0xFFFFFF;
  TColor HighlightFindColorText = 0xFFFFFF;

  // Wrapping: the five switches go to the editor together, as each one limits the others.
  bool WrapAtRightMargin = false;
  bool WrapAtColumn = false;
  int WrapAtColumnValue = 80;
  bool WrapAtAbsoluteMargin = false;
  bool HardWrapAtRightMargin = false;
  bool IndentWrappedLines = true;
  int ForcewrapLength = 8192;
  bool WrapAtComplexBreakpoints = false;

  // Syntax, completion and the text's encoding.
  bool HandleCSV = true;
  bool HtmlMultiSyntax = true;
  bool AllowSyntaxInStrings = false;
  bool WordCompleteActive = false;
  bool EndTagsAtCompletion = false;
  int AutoCompleteDelay = 500;  // milliseconds
  int ListFontSize = 8;
  std::wstring ListFontName = L"Tahoma";
  bool DetectUTF8 = true;
  bool DetectAll = false;
  // A code page; 0 and 50001 (detect) mean the system's ANSI code page.
  int DefaultEncoding = 0;

  // Saving and undo.
  bool SaveWithoutTrailingSpaces = false;
  bool AllowTrailingBlankLineAtSave = false;
  bool SaveTabsAsSpaces = false;
  bool SaveWithoutTrailingBlankLines = false;
  bool SaveAndRemoveCharacters = false;
  std::wstring RemoveCharsString;
  int MaxBackupFiles = 3;
  // Steps the undo list keeps (INT_MAX: no limit); none leaves the editor's size as it is.
  std::optional<int> UndoSize = 100;

  bool operator==(const TMemoSettings&) const = default;
};

// Makes the editor's options those of the record, setting only the ones whose property holds
// another value: an unchanged record repaints, re-wraps and re-measures nothing, and a record
// given again puts back what a command, binary mode or the highlighter changed for one document.
void ApplyMemoSettings(TQvMemo& Memo, const TMemoSettings& Settings);

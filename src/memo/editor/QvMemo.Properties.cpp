// The property setters that do more than store their value. Defaults are the constructor's.
#include <algorithm>
#include <cmath>

#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMapHandle.h"
#include "platform/ExtCtrls.h"
#include "platform/Timer.h"

namespace {
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

void TQvCustomMemo::SetAllowURLClick(bool Value) {
  FAllowURLClick = Value;
  FUrlAware = Value;
}

void TQvCustomMemo::SetBinaryMode(bool Value) {
  FBinaryMode = Value;
  if (!Value) return;
  SuspendThread(true);
  if (FBkThread) FBkThread->Stop();
  SetOverwrite(false);
  FIndentWrappedLines = false;
  SetRightMargin(80);
  SetWrapAtRightMargin(true);
  SetHardWrapAtRightMargin(false);
  SetWordWrap(true);
  if (FLines) FLines->SetCodePage(GetACP());
}

void TQvCustomMemo::SetBkColor(TColor Value) {
  FBackgroundColor = Value;
  if (Value == FBkColor) return;
  FBkColor = Value;
  Invalidate();
}

void TQvCustomMemo::SetSelColor(TColor Value) {
  if (Value == FSelColor) return;
  FSelColor = Value;
  Invalidate();
}

void TQvCustomMemo::SetSelBkColor(TColor Value) {
  if (Value == FSelBkColor) return;
  FSelBkColor = Value;
  Invalidate();
}

void TQvCustomMemo::SetCaretWidth(int Value) {
  FCaretWidthSetting = Value;
  const int w = RoundHalfEven(FCurrentDPI / 96.0 * 15);
  FCaretWidth = Value == 0 ? -1 : static_cast<int>(std::ceil(w / 15.0 * Value));
  if (FHasCaret) {
    DestroyCaret();
    FHasCaret = false;
    MakeCaret();
  }
}

void TQvCustomMemo::SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

void TQvCustomMemo::SetTagsCaseSensitive(bool Value) {
  if (Value == FTagsCaseSensitive) return;
  FTagsCaseSensitive = Value;
  Invalidate();
}

void TQvCustomMemo::SetUrlAware(bool Value) {
  if (Value == FUrlAware) return;
  FUrlAware = Value;
  Invalidate();
}

void TQvCustomMemo::SetNodeIndex(int Value) {
  if (Value == FNodeIndex) return;
  FNodeIndex = Value;
  Invalidate();
}

void TQvCustomMemo::SetCharSpaceEx(int Value) {
  FCharSpaceExTemp = Value;
  FCharSpaceEx = RoundHalfEven(Value * FCurrentDPI / 96.0);
  FontChanged();
}

void TQvCustomMemo::SetDocumentMapWidth(int Value) {
  FDocumentMapWidth = Value;
  ResizeEditor();
}

void TQvCustomMemo::SetDocumentmapHideScrollbar(bool Value) {
  FDocumentmapHideScrollbar = Value;
  ResizeEditor();
}

void TQvCustomMemo::SetEdCfg_IndentSize(int Value) {
  FEdCfg_IndentSize = Value;
  if (Value >= 0) FTabSize = Value;
}

void TQvCustomMemo::SetEdCfg_TabWidth(int Value) {
  FEdCfg_TabWidth = Value;
  if (Value >= 0) FTabSize = Value;
}

void TQvCustomMemo::SetEdCfg_IndentStyle(const std::wstring& Value) {
  FEdCfg_IndentStyle = Value;
  if (Value.empty()) return;
  FTabAsSpaces = Value != L"tab";
  if (!FTabAsSpaces) FPreserveTab = true;
}

void TQvCustomMemo::SetEdCfg_InsertFinalNewline(const std::wstring& Value) {
  FEdCfg_InsertFinalNewline = Value;
  if (!Value.empty()) FInsertFinalNewline = Value == L"true";
}

void TQvCustomMemo::SetEdCfg_TrimTrailingWhitespace(const std::wstring& Value) {
  FEdCfg_TrimTrailingWhitespace = Value;
  if (!Value.empty()) FSaveWithoutTrailingSpaces = Value == L"true";
}

void TQvCustomMemo::ClearEditorConfigProperties() {
  FEdCfg_Charset.clear();
  FEdCfg_EndOfLine.clear();
  FEdCfg_IndentStyle.clear();
  FEdCfg_InsertFinalNewline.clear();
  FEdCfg_TrimTrailingWhitespace.clear();
  // No setting but EditorConfig asks for a final line break: where none applies, none is added.
  FInsertFinalNewline = false;
  FEdCfg_IndentSize = -1;
  FEdCfg_TabWidth = -1;
}

void TQvCustomMemo::SetFilePath(const std::wstring& Value) {
  FFilePath = Value;
  if (FLines) FLines->SetFileName(Value);
}

void TQvCustomMemo::SetFontIncreaseValue(int Value) {
  const bool changed = Value != FFontIncreaseValue;
  FFontIncreaseValue = Value;
  if (changed) FontChanged();
}

void TQvCustomMemo::SetForcewrapLength(int Value) {
  FForcewrapLength = std::min(Value, 16384);
  if (FWB.size() < static_cast<size_t>(std::max(FForcewrapLength, 0) + 100))
    FWB.resize(static_cast<size_t>(FForcewrapLength + 100));
}

void TQvCustomMemo::SetHardWrapAtRightMargin(bool Value) {
  FHardWrapAtRightMargin = Value && !FBinaryMode && (FWrapAtRightMargin || FWrapAtColumn);
}

void TQvCustomMemo::SetHighlightBraces(bool Value) {
  FHighlightBraces = Value;
  if (!Value) FLeftBrace = FRightBrace = TBracePoint{};
}

void TQvCustomMemo::SetHighlightWordInsideMethod(bool Value) {
  FHighlightWordInsideMethod = Value;
  if (Value) return;
  FHighlightMatchingWord.clear();
  FHighlightMatchingWordStart = FHighlightMatchingWordEnd = -1;
  Invalidate();
}

void TQvCustomMemo::SetLineNumbers(bool Value) {
  FLineNumbers = Value;
  Invalidate();
}

void TQvCustomMemo::SetNoUpdate(bool Value) {
  if (Value == FNoUpdate) return;
  FNoUpdate = Value;
  if (Value)
    LockDrawing();
  else
    UnlockDrawing();
}

void TQvCustomMemo::SetOverwrite(bool Value) {
  FOverwrite = Value;
  if (FHasCaret) {
    DestroyCaret();
    FHasCaret = false;
    MakeCaret();
  }
}

void TQvCustomMemo::SetReadOnly(bool Value) {
  if (FMonitorLogFileMode) {
    FReadOnly = true;
    return;
  }
  const bool changed = Value != FReadOnly;
  FReadOnly = Value;
  if (changed && GetVisible() && !FHasCaret) {
    MakeCaret();
    ShowCaret(true);
  }
}

void TQvCustomMemo::SetRegionNodes(bool Value) {
  // Only a syntax that defines folds may switch folding by nodes on; without styles the
  // selection folds decide.
  if (!FStylesLoaded)
    FRegionNodes = FHaveSelNodes;
  else
    FRegionNodes = Value && GetRegionNodes();
}

void TQvCustomMemo::SetRightMargin(int Value) {
  if (FInvalidatingWrap || Value == FRightMargin) return;
  FRightMargin = Value;
  Invalidate();
}

void TQvCustomMemo::SetRightMarginColor(TColor Value) {
  if (Value == FRightMarginColor) return;
  FRightMarginColor = Value;
  Invalidate();
}

void TQvCustomMemo::SetSaveWithoutTrailingSpaces(bool Value) {
  if (FEdCfg_TrimTrailingWhitespace == L"true")
    FSaveWithoutTrailingSpaces = true;
  else if (FEdCfg_TrimTrailingWhitespace == L"false")
    FSaveWithoutTrailingSpaces = false;
  else
    FSaveWithoutTrailingSpaces = Value;
}

void TQvCustomMemo::SetSelectDelimiters(const std::wstring& Value) { FSelectDelimiters = Value + L" \t"; }

void TQvCustomMemo::SetSelectDelimitersAlt(const std::wstring& Value) { FSelectDelimitersAlt = Value + L" \t"; }

void TQvCustomMemo::SetShowDocumentMap(bool Value) {
  if (FBinaryMode) return;
  FShowDocumentMap = Value;
  if (!Value) {
    if (FDocMapHandle) FDocMapHandle->SetVisible(false);
    HideDocumentMapPreview();
  } else if (FMemoActive && !FHexView) {
    // The active document's map marks the rows on screen from its first paint on. The focus
    // that asks for the page handle otherwise came before the map was there (or stayed in the
    // editor while the map was off and on), so it will not ask again.
    FLetShowDocumentMapHandle = true;
  }
  if (!FOpeningFile) {
    FLetRefresh = true;
    ResizeEditor();
  }
}

void TQvCustomMemo::SetTabSize(int Value) {
  // The settings are applied again after EditorConfig's values (on open, on every change of the
  // settings): the document's own values stay. The tab size is the width a tab shows, so a given
  // tab width wins over the indent size.
  if (FEdCfg_TabWidth > 0)
    FTabSize = FEdCfg_TabWidth;
  else if (FEdCfg_IndentSize > 0)
    FTabSize = FEdCfg_IndentSize;
  else
    FTabSize = Value;
  FTabInt = FTabSize * FViewport.GetCell().W;
}

void TQvCustomMemo::SetTabOptions(bool bTabAsSpaces, bool bPreserveTab) {
  // EditorConfig's indent style outlasts the settings applied after it: "tab" keeps tabs (also
  // in pasted text), any other value indents with spaces.
  FTabAsSpaces = FEdCfg_IndentStyle.empty() ? bTabAsSpaces : FEdCfg_IndentStyle != L"tab";
  FPreserveTab = bPreserveTab || FEdCfg_IndentStyle == L"tab";
}

void TQvCustomMemo::SetUndoSize(int Value) {
  if (FUndoList) FUndoList->SetLimit(Value);
}

int TQvCustomMemo::GetUndoSize() const { return FUndoList ? FUndoList->GetLimit() : 0; }

void TQvCustomMemo::SetUpdateCodeExplorer(bool Value) {
  Lock();
  FUpdateCodeExplorer = Value;
  FWorkerState->Counters[wcCode] = 0;
  FWorkerState->Counters[wcTodo] = 0;
  Unlock();
}

void TQvCustomMemo::SetUpdateCodeExplorerTags(bool Value) {
  if (FClosing) return;
  FUpdateCodeExplorerTags = Value;
  FWorkerState->Counters[wcTag] = 0;
}

void TQvCustomMemo::SetUpdateFolding(bool Value) {
  FUpdateFolding = Value;
  FWorkerState->Counters[wcFold] = 0;
}

void TQvCustomMemo::SetUpdateSpelling(bool Value) {
  FUpdateSpelling = Value;
  FWorkerState->Counters[wcSpell] = 0;
}

void TQvCustomMemo::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  if (FBinaryMode) Value = true;
  if (Value == FWordWrap) return;
  // Rewrapping moves rows under extra cursors: multi-cursor editing ends first, as on a resize.
  if (FMultiEditMode) ExitMultiEditMode();
  FWordWrap = Value;
  // Wrapping rearranges rows but is no modification of the text.
  const bool modified = GetModified();
  const bool wasModifiedFlag = FModified;
  FColumnMode = false;
  if (Value && !FForceWrap) {
    DoWrap(true);
  } else if (Value) {
    // Rows a load cut at the forced length are cut again by the whole rewrap, which reads
    // each line over all its rows: joining them first would write every long line twice.
    FForceWrap = false;
    FWordWrapHScroll = false;
    FLines->InitSetText();
    DoWrap(true);
  } else {
    UnWrap(true);
  }
  if (Value && FLines && FLines->GetCount() > 0) {
    // A wrapped row is no place for a caret past its end (virtual space before): the caret
    // and the selection stop at the rows' ends.
    FCaretSet.ClampToRowEnds(CaretText());
  }
  if (modified != GetModified()) FModified = wasModifiedFlag;
}

void TQvCustomMemo::SetWrapAtColumn(bool Value) {
  FWrapAtColumn = Value;
  if (Value) FWrapAtRightMargin = false;
}

void TQvCustomMemo::SetWrapAtRightMargin(bool Value) {
  FWrapAtRightMargin = Value;
  if (Value) FWrapAtColumn = false;
}

void TQvCustomMemo::SetMemoActive(bool Value) {
  if (FClosing) return;
  FMemoActive = Value;
  FLetShowDocumentMapHandle = FShowDocumentMap && Value;
  if (FLetShowDocumentMapHandle) Invalidate();
  else if (FDocMapHandle && FDocMapHandle->GetVisible()) FDocMapHandle->SetVisible(false);
  // The tab's page hides with no message to the editor itself: the fold preview goes here.
  if (!Value) HideFoldHint();
}


void TQvCustomMemo::SetFoldNodesVisible(bool Value) {
  if (FAlwaysShowFoldNodes) {
    if (FoldNodeFadeTimer) FoldNodeFadeTimer->SetEnabled(false);
    FFoldNodesVisible = true;
    return;
  }
  FoldNodesVisibilityRec.FadeIn = Value;
  FoldNodesVisibilityRec.Inc = 3;
  if (FoldNodeFadeTimer) {
    FoldNodeFadeTimer->SetInterval(10);
    FoldNodeFadeTimer->SetEnabled(true);
  }
}

void TQvCustomMemo::SetFontHeight(int Value) {
  FOldFontHeight = Value;
  FFontHeight = Value;
}

void TQvCustomMemo::SetShowRuler(bool Value) {
  FShowRuler = Value;
  if (FOpeningFile || FHexView) return;
  FLetRefresh = true;
  ResizeEditor();
}

void TQvCustomMemo::SetShowCursorLine(bool Value) {
  FShowCursorLine = Value;
  if (!FCursorLine) return;
  if (!Value || !FMonospacedFont) {
    FCursorLine->SetVisible(false);
    return;
  }
  PlaceCursorLine();
}

// The caret-column guide's pen; the guide stays where it is and repaints.
void TQvCustomMemo::SetCursorLineColor(TColor Value) {
  FCursorLineColor = Value;
  if (FCursorLine) {
    FCursorLine->Pen().SetColor(Value);
    FCursorLine->Invalidate();
  }
}

void TQvCustomMemo::SetCursorLineType(TMarginLineType Value) {
  FCursorLineType = Value;
  if (FCursorLine) {
    FCursorLine->Pen().SetStyle(Value == TMarginLineType::mDotted ? TPenStyle::psDot : TPenStyle::psSolid);
    FCursorLine->Pen().SetMode(TPenMode::pmCopy);
    FCursorLine->Invalidate();
  }
}

// The gutter keeps its own colours; the editor's properties read and write them there. Its width
// is measured on every frame, so a repaint also places the text after a colour change.
void TQvCustomMemo::SetGutterColor(TColor Value) {
  if (Value == FGutter->GetColor()) return;
  FGutter->SetColor(Value);
  Invalidate();
}

TColor TQvCustomMemo::GetGutterColor() const { return FGutter->GetColor(); }

void TQvCustomMemo::SetGutterColorTo(TColor Value) {
  FGutter->SetColorTo(Value);
  Invalidate();
}

TColor TQvCustomMemo::GetGutterColorTo() const { return FGutter->GetColorTo(); }

void TQvCustomMemo::SetGutterTextColor(TColor Value) { FGutter->SetTextColor(Value); }

TColor TQvCustomMemo::GetGutterTextColor() const { return FGutter->GetTextColor(); }

// Word completion offers the document's words in the completion list.
void TQvCustomMemo::SetWordCompleteActive(bool Value) {
  FWordCompleteActive = Value;
  FAutoCompletion.WordComplete = Value;
}

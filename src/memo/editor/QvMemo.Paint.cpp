// Frame painting and invalidation on the editor's side. The frame itself is the renderer's
// (TMemoRenderer, QvMemoRenderer.cpp): the paint members here forward to it, and TRenderSource
// answers what it reads of the editor, mostly as one snapshot of the view a frame. The gutter,
// the ruler, the scroll bars and the caret stay the editor's: the renderer asks for them at
// the frame's start and end (BeginFrame, PrepareFrame, PaintChrome, EndFrame).
//
// Later layers have their places here: the hex view paints the whole frame instead (Paint), the
// document map is composed into the back bitmap after the rows, and the ruler is painted before
// the back bitmap is copied.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemo.h"
#include "memo/render/QvMemoRenderer.Options.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/store/QvMemoRowStates.h"
#include "platform/StdCtrls.h"

namespace {

bool IsEmptyRect(const RECT& R) { return R.right <= R.left || R.bottom <= R.top; }

}  // namespace

// ---- Invalidation -------------------------------------------------------------------------------

void TQvCustomMemo::Invalidate() {
  if (FNoUpdate || FClosing) return;
  TCustomControl::Invalidate();
}

void TQvCustomMemo::DoInvalidate() {
  FRepositionCaret = true;
  if (!GetVisible()) SetVisible(true);
  Invalidate();
}

void TQvCustomMemo::InvalidateLine(int LineNo) {
  if (FClosing || !FLines || FLines->GetLockCount() > 0 || LineNo < GetTopLine()) return;
  auto endStateHolds = [this, LineNo] {
    // The row is tokenized again from the state it starts with; the rows below depend only on
    // the parts of its end state compared here (comment, tag, doc comment, string, block and
    // embedded language), so while those agree with the stored end state they stay as drawn.
    // Only rows whose states are known are compared: asking for the state of a row in a part
    // never tokenized would tokenize from an approximate start there (and keep the result).
    {
      TMonitorGuard guard(FLines->GetLock());
      if (!FRowStates || !FRowStates->IsValid(LineNo) || (LineNo > 0 && !FRowStates->IsValid(LineNo - 1)))
        return false;
    }
    TStyle start, stored;
    FLetRefresh = false;
    GetUpStyle(LineNo - 1, false, start);
    GetUpStyle(LineNo, false, stored);
    FLetRefresh = true;
    GetUpLineStyle(LineNo, 0, -1, start, false);
    const TStyleProperties &a = start.Properties, &b = stored.Properties;
    for (int flag : {rowflag::InComment, rowflag::InTag, rowflag::InDocComment})
      if (a.GetValue(flag) != b.GetValue(flag)) return false;
    if (a.BracketId != b.BracketId || start.Block.Id != stored.Block.Id || a.ScriptType != b.ScriptType) return false;
    // The row's own state (its changes inside the row) is the new one.
    SetLineStyle(LineNo, start);
    return true;
  };
  if (FStyles && !FStyles->GetSyntaxName().empty() && LineNo < FLines->GetCount() && !endStateHolds()) {
    // The edit changed what the rows below start from: they are tokenized and drawn again.
    FUpdate = true;
    {
      // An edit of this row alone: the restyle that follows stops at the first row from here
      // down whose end state comes out as it was, and the rows below keep their states.
      const int from = std::max(LineNo - 1, 0);
      TMonitorGuard guard(FLines->GetLock());
      if (FRowStates) {
        FRowStates->Follow(FLines->GetCount());
        FRowStates->ClearedRow(from, LineNo, FLines->GetCount());
      }
      FLines->MarkStylesStale(from);
    }
    InvalidateLines(std::max(LineNo - 1, 0), -1);
    Invalidate();
    FUpdate = false;
    return;
  }
  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  const int visibleWidth = (GetVisibleInfo(0) + FViewport.GetLeftCol()) * W;
  if (visibleWidth > TextLength(LineNo, FLines->GetLineLength(LineNo) + 1, false, false) - H) {
    InvalidateLines(LineNo, LineNo);
  } else {
    // The row grew past the window's right edge.
    ResizeScrollBars(false, 0);
    Invalidate();
  }
}

void TQvCustomMemo::RedrawLine(int line) {
  if (FClosing || !FLines || FLines->GetLockCount() > 0 || line < GetTopLine()) return;
  InvalidateLines(line, line);
}

void TQvCustomMemo::InvalidateLines(int ay, int by) {
  if (FClosing || !HandleAllocated()) return;
  if (ay == -1 && by == -1) {
    InvalidateRect(EditorRect(true, -1));
    return;
  }
  const int H = FViewport.GetCell().H;
  if (H <= 0) return;
  const int lastVisible = GetVisibleInfo(3);
  // "To the end" reaches the bottom of the text area: rows that were just deleted there (and
  // their numbers in the gutter) are painted away too.
  const bool toEnd = by == -1;
  if (ay == -1) ay = GetTopLine();
  if (by == -1) by = lastVisible;
  int first = std::max(std::min(ay, by), GetTopLine());
  int last = std::min(std::max(ay, by), lastVisible + 1);
  if (FWordWrap)
    while (GetWrapped(last + 1)) ++last;
  const int top = GetRowFromLine(first) * H;
  const int height = GetRowFromLine(last + 1) * H - top;
  RECT r = EditorRect(true, -1);
  r.left = 1;
  r.top += top;
  if (!toEnd) r.bottom = std::min<LONG>(r.bottom, r.top + height);
  if (FShowDocumentMap) {
    if (FDocMapDrawType == dmrAllow) FDocMapDrawType = dmrNone;
    r.right = FGutterWidth + r.right - FDocumentMapInfo.Width + 3;
    if (FViewport.GetVScrollVisible() && sbVert) r.right += sbVert->GetWidth();
  }
  if (!IsEmptyRect(r)) InvalidateRect(r);
}

void TQvCustomMemo::InvalidateNodes(bool /*bFullPaint*/, int /*ay*/, int /*by*/) {}

// ---- Gutter and margins -----------------------------------------------------------------------------

void TQvCustomMemo::PaintGutter(TCanvas* Canvas) {
  if (FClosing || !FGutter) return;
  FGutter->SetTop(FShowRuler ? FRulerHeight + 1 : 1);
  const RECT r = EditorRect(true, -1);
  FGutter->SetHeight(r.bottom - r.top);
  FGutter->Paint(Canvas ? *Canvas : this->Canvas());
}

void TQvCustomMemo::ResetLeftMargin(TCanvas* Canvas) {
  if (FClosing) return;
  FMargin = 0;
  TCanvas& c = Canvas ? *Canvas : this->Canvas();
  c.Pen().SetColor(FBkColor);
  c.Pen().SetWidth(1);
}


void TQvCustomMemo::DrawRightMarginLine(TBitmap& Bitmap, int X0, int Top, int X1, int Bottom) {
  if (!FClosing && FRenderer) FRenderer->DrawRightMarginLine(Bitmap, X0, Top, X1, Bottom);
}

// ---- What the renderer reads ------------------------------------------------------------------------

class TQvCustomMemo::TRenderSource final : public IMemoRenderSource, public IMemoRenderOptions {
 public:
  explicit TRenderSource(TQvCustomMemo& Memo) : M(Memo) {}

  bool AllowSyntaxInStrings() const override { return M.FAllowSyntaxInStrings; }

  bool BeginFrame(TCanvas& Canvas, TMemoFrame& F) override {
    if (!M.GetVisible() || M.FClosing || M.FSuspendPainting) return false;
    if (M.FHexView) return false;  // the hex viewer paints the whole frame with its own code
    if (M.FViewport.GetCell().H <= 0) return false;
    M.FUpdateDraw = false;
    // A gutter that changes its width (folding switched on, a digit more in the row count)
    // moves the text of every row, not only of those this frame paints: the next frame paints
    // the whole window.
    const int gutter = M.FGutterWidth;
    if (M.FGutter) M.FGutter->CalcSetGutterWidth();
    if (M.FGutterWidth != gutter && M.HandleAllocated()) ::InvalidateRect(M.GetHandle(), nullptr, FALSE);
    F.Clip = Canvas.GetClipRect();
    F.TextArea = M.EditorRect(false, -1);
    if (IsEmptyRect(F.TextArea)) return false;
    F.Client = M.GetClientRect();
    return true;
  }

  void PrepareFrame(TMemoFrame& F, TMemoPaintView& View) override {
    // A bar that no longer reaches the control's edge (the control grew) is laid out again.
    if ((M.FViewport.GetHScrollVisible() && M.sbHorz &&
         M.sbHorz->GetTop() + M.sbHorz->GetHeight() < M.GetHeight() - 1) ||
        (M.FViewport.GetVScrollVisible() && M.sbVert &&
         M.sbVert->GetLeft() + M.sbVert->GetWidth() < M.GetWidth() - 1))
      M.ResizeScrollBars(false, 0);
    // The last frame is shifted for a vertical scroll alone that nothing since has forbidden.
    F.ScrollRows = 0;
    if (!(M.FShowDocumentMap && M.FDocMapDrawType == dmrDocMapOnly) && M.FOffsetScrollMode == osmAllow &&
        (M.FScrollBars == ssVertical || M.FScrollBars == ssBoth) &&
        M.FViewport.FrameShiftRows() != 0) {
      if (M.FKeyIsDown && M.FKeyScroll < 2) ++M.FKeyScroll;
      F.ScrollRows = M.FViewport.FrameShiftRows();
    }
    F.MapOnly = M.FShowDocumentMap && M.FDocMapDrawType == dmrDocMapOnly;
    F.ScrollExtraRows = M.FCaretScrollVDistance > 1 ? 2 : 1;
    F.CaretScrollDistance = M.FCaretScrollVDistance;
    F.VisibleRowMax = M.GetVisibleRowMax();
    M.BeginViewFrame();
    M.FOffsetScrollMode = osmNone;
    F.GutterWidth = M.FGutterWidth;  // measured when the frame began
    GetPaintView(View);
  }

  void GetPaintView(TMemoPaintView& V) override {
    V.TopLine = M.GetTopLine();
    V.LeftCol = M.FViewport.GetLeftCol();
    V.CellW = M.FViewport.GetCell().W;
    V.CellH = M.FViewport.GetCell().H;
    V.TextLead = M.FTextLead;
    V.VisibleColumns = M.GetVisibleInfo(0);
    V.LineCount = M.FLines ? M.FLines->GetCount() : 0;
    V.ShowDocumentMap = M.FShowDocumentMap;
    V.DocumentMapWidth = M.FDocumentMapInfo.Width;
    V.DocumentMapCharWidth = std::max(M.FDocumentMapInfo.CharWidth, 1);
    V.DocumentMapLineHeight = std::max(M.FDocumentMapInfo.LineHeight, 1);
    V.CurrentDPI = M.FCurrentDPI;
    V.TabInt = M.FTabInt;
    V.TabSize = M.FTabSize;
    M.GetSelection(V.SelStartX, V.SelStartY, V.SelEndX, V.SelEndY);
    // The caret set keeps the anchor first; the rows are drawn from the selection in text order
    // (a command may leave the anchor after the caret: the lines it moved, selected upwards).
    OrderSelection(V.SelStartX, V.SelStartY, V.SelEndX, V.SelEndY, false);
    V.HasSelection = M.HasSelection();
    V.ColumnMode = M.FColumnMode;
    V.ExtendedSelection = M.FExtendedSelection;
    V.TransparentSelection = M.FTransparentSelection;
    V.CaretLine = M.FCaretSet.CurY;
    V.MonospacedFont = M.FMonospacedFont;
    V.BinaryMode = M.FBinaryMode;
    V.FoldingActive = M.FoldingActive();
    V.FontColor = M.FFont->GetColor();
    V.FontStyle = M.FFont->GetStyle();
    V.BkColor = M.FBkColor;
    V.SelBkColor = M.FSelBkColor;
    V.SelColor = M.FSelColor;
    V.HighlightLine = M.FHighlightLine;
    V.LineHighlightColor = M.FLineHighlightColor;
    V.HighlightLineBorder = M.FHighlightLineBorder;
    V.LineHighlightBorderColor = M.FLineHighlightBorderColor;
    V.BorderLine = M.FBorderStyle != TFormBorderStyle::bsNone;
    if (V.ColumnMode && V.HasSelection) {
      // Each end in visual columns on its own row: the column block is the same on every row.
      V.VisualSelStartX = M.FromRealCursorPos(V.SelStartY, V.SelStartX);
      V.VisualSelEndX = M.FromRealCursorPos(V.SelEndY, V.SelEndX);
    }
    V.SyncEdit = M.FSyncEdit;
    V.SyncEditBkColor = M.FSyncEditBkColor;
    V.RightMargin = M.FRightMargin;
    V.RightMarginLine = M.FRightMarginLine;
    V.RightMarginColor = M.FRightMarginColor;
    V.ShowTabs = M.FShowTabs;
    V.ShowCRLF = M.FShowCRLF;
    V.ShowSpaces = M.FShowSpaces;
    V.CtrlColorFollowSyntax = M.FCtrlColorFollowSyntax;
    V.CtrlColor = M.FCtrlColor;
    V.CtrlColorBk = M.FCtrlColorBk;
    V.AllowURLClick = M.FAllowURLClick;
    V.UrlColor = M.FUrlColor;
    V.HighlightMatchingWord = M.FHighlightMatchingWord;
    V.HighlightMatchingWordStart = M.FHighlightMatchingWordStart;
    V.HighlightMatchingWordEnd = M.FHighlightMatchingWordEnd;
    // A page's rows start in its own set: the set in force (FStyles) is whichever one the
    // tokenizer switched to last.
    const TQvCustomMemoStyles* st = M.FStyles.get();
    if (M.FHtml && M.FHtmlMultiSyntax && M.FHtmlStyle) st = M.FHtmlStyle.get();
    V.SyntaxColours = st && !st->GetSyntaxName().empty();
    V.Styles = V.SyntaxColours ? st : nullptr;
    V.CaseSensitive = M.FCaseSensitive;
    V.HighlightColorValues = M.FHighlightColorValues;
    V.Html = M.FHtml;
    V.HtmlMultiSyntax = M.FHtmlMultiSyntax;
    V.TagsCaseSensitive = M.FTagsCaseSensitive;
    V.IsDefault = M.FisDefault;
    V.XML = M.FXML;
    V.ASPXLanguage = M.FASPXLanguage;
    V.LeftBraceX = M.FLeftBrace.x;
    V.LeftBraceY = M.FLeftBrace.Y;
    V.RightBraceX = M.FRightBrace.x;
    V.RightBraceY = M.FRightBrace.Y;
    V.MultiColorBraces = M.FMultiColorBraces;
    V.BraceHighlightBold = M.FBraceHighlightBold;
    V.BraceHighlightRectangle = M.FBraceHighlightRectangle;
    V.BraceHighlightUnderline = M.FBraceHighlightUnderline;
    // A document without a syntax lights its pair in the colours a theme gives by default.
    V.BraceHighlightColor = 0xCC6734;
    V.BraceHighlightTextColor = 0xFFFFFF;
    V.BraceHighlightColorE = 0x0000FF;
    V.BraceHighlightTextColorE = 0x000000;
    const TTagPosData& t = M.FTagPosData;
    V.TagStartY = t.StartY, V.TagStartX = t.StartX, V.TagStartLen = t.StartLen;
    V.TagStartEndY = t.StartEndY, V.TagStartEndX = t.StartEndX;
    V.TagEndY = t.EndY, V.TagEndX = t.EndX, V.TagEndLen = t.EndLen;
    // A syntax's own tag colours win over the editor's, those of the document's kind.
    V.InTagHighlightColor = M.FInTagHighlightColor;
    V.InTagHighlightColor2 = M.FInTagHighlightColor2;
    // (A set the theme never coloured holds 0 there.)
    if (const TQvCustomMemoStyles* s = M.FStyles.get(); s && (M.FHtml || M.FXML)) {
      const TColor c1 = M.FHtml ? s->GetHTMLTagHighlightColor1() : s->GetXMLTagHighlightColor1();
      const TColor c2 = M.FHtml ? s->GetHTMLTagHighlightColor2() : s->GetXMLTagHighlightColor2();
      if (c1 != 0 && c1 != clNone && c1 != static_cast<TColor>(0x1FFFFFFF)) V.InTagHighlightColor = c1;
      if (c2 != 0 && c2 != clNone && c2 != static_cast<TColor>(0x1FFFFFFF)) V.InTagHighlightColor2 = c2;
    }
    V.RgnColor = M.FRgnColor;
  }

  const TQvCustomMemoStyles* ScriptStyles(TScriptType Type) override {
    if (!M.FHtml || !M.FHtmlMultiSyntax) return nullptr;
    const std::shared_ptr<TQvCustomMemoStyles>* slot = nullptr;
    switch (Type) {
      case scHtml: slot = &M.FHtmlStyle; break;
      case scASP: slot = &M.FHtmlStyleASP; break;
      case scPHP: slot = &M.FHtmlStylePHP; break;
      case scJS: slot = &M.FHtmlStyleJS; break;
      case scVB: slot = &M.FHtmlStyleVB; break;
      case scCSS: slot = &M.FHtmlStyleCSS; break;
      case scCF: slot = &M.FHtmlStyleCF; break;
      case scSVG: slot = &M.FHtmlStyleSVG; break;
      case scHyperscript: slot = &M.FHtmlStyleHyperscript; break;
      default: break;
    }
    return slot && *slot && !(*slot)->GetSyntaxName().empty() ? slot->get() : nullptr;
  }

  // The state a row starts with is the cached end state of the row above.
  void RowStyle(int Line, TStyle& Style) override { M.GetUpStyle(Line - 1, false, Style); }
  // Colour names are the host's: the editor knows them only through its event.
  bool HasColourNames() override { return static_cast<bool>(M.FOnGetHTMLColor); }
  std::wstring ColourName(const std::wstring& Name) override {
    std::wstring value;
    if (M.FOnGetHTMLColor) M.FOnGetHTMLColor(nullptr, Name, value);
    return value;
  }
  void DebugWrite(const std::wstring& Text) override {
    if (M.FOnDebugWrite) M.FOnDebugWrite(nullptr, Text, true);
  }
  // What the tokenizer stored for the row (the row is not tokenized here).
  void RowSyntaxStates(int Line, std::vector<TLineStyle>& States) const override {
    States.clear();
    if (!M.FStylesLoaded || !M.FLines || Line < 0 || Line >= M.FLines->GetCount()) return;
    bool cached = false;
    const TStyle style = M.GetLineStyle(Line, cached);
    States.assign(style.LineStyleList.begin(), style.LineStyleList.end());
  }

  bool PaintChrome(TCanvas& Canvas, TCanvas& Back, const TMemoFrame& F, int ClipRight, POINT& TextOrigin) override {
    // The document map is composed into the back bitmap first (QvMemo.DocumentMap.cpp); a
    // small scroll that shifted the frame shifts the map too.
    if (M.FShowDocumentMap && !M.FHexView && M.FGutterWidth + F.TextArea.left <= ClipRight)
      M.PaintDocumentMapInFrame(F.ScrollRows != 0 && std::abs(F.ScrollRows) < M.FViewport.GetVScrollMax() - 1);
    M.FDocMapDrawType = dmrAllow;
    if (F.MapOnly) {
      // Gutter and ruler keep the last frame, as the rows do.
      M.ResetLeftMargin(&Back);
      TextOrigin = POINT{M.FGutterWidth + M.FMargin, F.TextArea.top + (M.FShowRuler ? M.FRulerHeight + 1 : 0)};
      return true;
    }
    // The square where the two bars meet belongs to neither: it takes the bars' face colour.
    if (M.FViewport.GetVScrollVisible() && M.FViewport.GetHScrollVisible() && M.sbVert && M.sbHorz &&
        M.sbVert->GetVisible() && M.sbHorz->GetVisible()) {
      Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      Canvas.Brush().SetColor(clBtnFace);
      Canvas.FillRect(RECT{M.sbVert->GetLeft(), M.sbHorz->GetTop(), F.Client.right, F.Client.bottom});
    }
    M.PaintGutter(&Canvas);
    if (M.FGutterWidth + F.TextArea.left > ClipRight) return false;
    M.DrawRuler(Canvas);
    M.ResetLeftMargin(&Back);
    TextOrigin = POINT{M.FGutterWidth + M.FMargin, F.TextArea.top + (M.FShowRuler ? M.FRulerHeight + 1 : 0)};
    return true;
  }

  void EndFrame(const TMemoFrame& F) override {
    const RECT& R = F.TextArea;
    // The rows just drawn may be wider than the horizontal bar knows.
    if (!M.FWordWrap && (M.FScrollBars == ssHorizontal || M.FScrollBars == ssBoth)) {
      const int W = std::max(M.FViewport.GetCell().W, 1);
      if (!M.FViewport.GetHScrollVisible() &&
          (R.right - R.left) - 3 * W < M.FMaxTextWidth + M.FGutterWidth + M.FMargin)
        M.ResizeScrollBars(false, 0);
      else if (M.FViewport.GetHScrollVisible() && (M.FMaxTextWidth + 3 * W) / W > M.FViewport.GetHScrollMax())
        M.ResizeScrollBars(false, 0);
    }
    if (M.FRepositionCaret) {
      M.ShowCaret(false);
      M.ShowCaret(true);
      M.FRepositionCaret = false;
      M.FHideCaret = false;
    }
    M.FUpdate = false;
    M.EndViewFrame();
    if (!M.FStylesLoaded) M.FCanSaveFileInfo = true;
  }

  int LastVisibleLine() override { return M.GetVisibleInfo(3); }
  int LineFromRow(int Row) override { return M.GetLineFromRow(Row, true); }
  int NextShownLine(int Line) override {
    const int count = M.FLines ? M.FLines->GetCount() : 0;
    int next = Line + 1;
    while (next < count && M.FLines->GetHiddenLine(next)) ++next;
    return next;
  }
  int ShownRowsBetween(int From, int To) override { return M.GetVisibleLines(From, To); }
  void PrepareStyleAt(int Line) override {
    M.FLetRefresh = false;
    M.GetUpStyle(Line, false);
    M.FLetRefresh = true;
  }

  TMemoRowPlace RowPlace(int Line) override {
    TMemoRowPlace place;
    place.TextRect = M.EditorRect(false, Line);
    place.WrapIndent = M.FLineWrapIndent;
    place.ScreenRow = M.GetRowFromLine(Line);
    return place;
  }

  int RowText(int Line, std::wstring& Buf, TMemoRowText& Row) override {
    TQvMemoStrings& lines = *M.FLines;
    const int n = lines.GetVisualBuffer(Buf, Line, M.FShowTabs, M.FShowCRLF,
                                        M.FShowSpaces && M.FCtrlColorFollowSyntax, false, true);
    Row.Length = lines.GetLineLength(Line);
    Row.UrlContinues = lines.GetLineAttribute(Line)->GetURL();
    Row.Hidden = M.FoldingActive() && lines.GetHiddenLine(Line);
    Row.InSyncBlock = M.InSyncRows(Line);
    Row.ClosedRegionHead = M.IsClosedRegion(Line);
    return n;
  }

  void PlainRowText(int Line, std::wstring& Buf) override {
    int rows = 0;
    Buf = M.FLines->GetUnwrappedLine(Line, rows);
  }

  bool NoteRowLength(int Length) override {
    if (M.FMaxLength - 40 >= Length) return false;
    M.FMaxLength = Length + 100;
    M.ResizeScrollBars(false, 0);
    return true;
  }

  void NoteTextWidth(int Width) override {
    if (Width > M.FMaxTextWidth) M.FMaxTextWidth = Width;
  }

  bool SyncOccurrences(int Line, std::vector<int>& Starts, int& Length) override {
    if (!M.FSyncEdit || !M.InSyncRows(Line)) return false;
    const auto& rows = M.FSyncData.aPos;
    const auto it = std::find_if(rows.begin(), rows.end(), [Line](const TSyncRow& r) { return r.line == Line; });
    if (it == rows.end()) return false;
    const int n = std::clamp(it->LinePosCount, 0, static_cast<int>(it->LinePositions.size()));
    Starts.assign(it->LinePositions.begin(), it->LinePositions.begin() + n);
    Length = static_cast<int>(M.FSyncData.WordAtCaret.size());
    return n > 0;
  }

  void DecorateRow(TCanvas& Canvas, int Line, int TextOrigin, const RECT& RowRect, bool InSyncBlock,
                   bool DocumentMap) override {
    // Indent guides, then spelling marks: underlines measured from the row text's column 0
    // (QvMemo.Spell.cpp).
    if (!DocumentMap) M.DrawIndentLines(Canvas, Line, RowRect);
    if (!DocumentMap && (M.IsClosedNode(Line) || M.IsClosedRegion(Line))) M.DrawFoldPlaceholder(Canvas, Line, RowRect);
    if (!DocumentMap)
      M.DrawSpellErrors(Canvas, Line,
                        RECT{TextOrigin + M.FViewport.GetLeftCol() * M.FViewport.GetCell().W, RowRect.top,
                             RowRect.right, RowRect.bottom});
    // Find and word highlights, a later kind over an earlier one.
    const TSmartHighlightOptions& smart = M.FSmartHighlightOptions;
    if (smart.Enabled && !M.FAutoHighlightWordString.empty())
      M.PaintRowHighlights(Canvas, Line, RowRect, TextOrigin, false, smart.CaseSensitive, !smart.OnlyWholeWords, true,
                           DocumentMap);
    M.PaintRowHighlights(Canvas, Line, RowRect, TextOrigin, false, true, false, false, DocumentMap);
    M.PaintRowHighlights(Canvas, Line, RowRect, TextOrigin, true, M.FFindAllSettings.bCase, false, false, DocumentMap);
    M.PaintRowHighlights(Canvas, Line, RowRect, TextOrigin, false, false, true, false, DocumentMap);
    M.PaintRowHighlights(Canvas, Line, RowRect, TextOrigin, false, false, false, false, DocumentMap, true);
    if (InSyncBlock) M.DrawSyncEditFrames(Canvas, Line, TextOrigin, RowRect.top);  // the edited word's occurrences
    if (!DocumentMap) M.DrawLineOverlay(Line);
    if (M.FMultiEditMode) M.DrawMultiCursors(Canvas, Line, DocumentMap, RowRect, TextOrigin);
  }

 private:
  TQvCustomMemo& M;
};

void TQvCustomMemo::CreateRenderer() {
  FRenderSource = std::make_unique<TRenderSource>(*this);
  FRenderer = std::make_unique<TMemoRenderer>(*FRenderSource);
}

// ---- The frame (the renderer's) ---------------------------------------------------------------------

void TQvCustomMemo::Paint() {
  if (FRenderer) FRenderer->Paint(Canvas());
}

void TQvCustomMemo::PaintRows(const RECT& R, RECT& Clip, bool bScrolledDown) {
  FRenderer->PaintRows(R, Clip, bScrolledDown);
}

void TQvCustomMemo::ClearBelowRows(const RECT& R, const RECT& Clip) { FRenderer->ClearBelowRows(R, Clip); }

// ---- Ruler and indent guides ----------------------------------------------------------------------

void TQvCustomMemo::DrawRuler(TCanvas& Canvas) {
  if (FShowRuler) PaintRuler(Canvas);
}

void TQvCustomMemo::DrawIndentLines(TCanvas& Canvas, int Line, const RECT& Rect) {
  DrawIndentGuides(Canvas, Line, TStyle(), Rect);
}

void TQvCustomMemo::DrawIndentGuides(TCanvas& Canvas, int Line, const TStyle& /*Style*/, const RECT& Rect) {
  if (FClosing || (!FShowIndentLines && !FHighlightCurrentNode) || !FStyles || !FMonospacedFont || !FLines) return;
  if (FShowIndentLineOnActiveNode && FKeyScroll >= 2 && FKeyIsDown) return;
  if (Line < 0 || Line >= FLines->GetCount() || FLines->GetHiddenLine(Line) || GetWrapped(Line)) return;
  const int W = std::max(FViewport.GetCell().W, 1);
  const int step = std::max(FTabSize, 1) * W;
  auto indentOf = [&](int row) { return FLines->GetVisualIndent(row, FTabSize, true, true); };
  // The fold around the caret; its rows are known once folding fills CurFoldStart/CurFoldEnd.
  const bool foldKnown = FCurFoldStart >= 0 && FCurFoldEnd > FCurFoldStart;
  int minX = 0, foldX = -1;
  if (FShowIndentLines && FShowIndentLineOnActiveNode && foldKnown) {
    if (Line < FCurFoldStart || Line > FCurFoldEnd) return;
    minX = std::max(indentOf(FCurFoldStart), 0);
  }
  // A fold too short to be emphasised keeps its ordinary guide.
  if (FHighlightCurrentNode && foldKnown && Line >= FCurFoldStart && Line <= FCurFoldEnd &&
      FCurFoldEnd - FCurFoldStart + 1 >= FHighlightCurrentNodeMin)
    foldX = std::max(indentOf(FCurFoldStart), 0);

  int indentX = indentOf(Line);
  if (indentX < 0) {
    // A blank row carries on the guides of the rows around it.
    int above = Line - 1;
    while (above >= 0 && indentOf(above) < 0) --above;
    indentX = above >= 0 ? indentOf(above) + 1 : -1;
    int below = Line + 1;
    const int count = FLines->GetCount();
    while (below < count && indentOf(below) < 0) ++below;
    if (below < count) {
      const int c = indentOf(below);
      if (c < indentX - 1)
        indentX = c + 1;
      else if (c + 1 == indentX)
        indentX = c - step + 1;
    }
  }

  if (FHighlightCurrentNode && foldX >= 0) {
    const int level = foldX / step - 1;
    const int d = indentOf(Line);
    if (FHighlightCurrentNodeAll) {
      if (d >= foldX || d < 0) DrawIndentGuide(Canvas, foldX, Line, Rect, level, true, d == foldX);
    } else if (foldX < d || d < 0) {
      DrawIndentGuide(Canvas, foldX, Line, Rect, level, true, false);
    }
  }
  if (!FShowIndentLines) return;
  int level = 0;
  for (int X = step; X < indentX; X += step, ++level)
    if (X != foldX && X >= minX) DrawIndentGuide(Canvas, X, Line, Rect, level, false, false);
}

bool TQvCustomMemo::DrawIndentGuide(TCanvas& Canvas, int X, int Line, const RECT& Rect, int Level, bool bCurrent,
                                    bool bAtIndent) {
  if (FClosing || !FLines || Line < 0 || Line >= FLines->GetCount() || !FMonospacedFont) return false;
  const int W = FViewport.GetCell().W;
  TColor colour = RGB(128, 128, 128);
  if (Level >= 0) colour = Level % 3 == 1 ? FIndentLineColor1 : Level % 3 == 2 ? FIndentLineColor2 : FIndentLineColor3;
  TPen& pen = Canvas.Pen();
  pen.SetWidth(FIndentLineWidth);
  pen.SetStyle(FShowIndentLinesDashed && !bCurrent && !FShowIndentLinesDotted ? TPenStyle::psDot : TPenStyle::psSolid);
  if (bCurrent) {
    colour = static_cast<TColor>(IndentGuideColor(Level));
    pen.SetWidth(FIndentGuideWidth);
    FIndentGuideColor = colour;
  }
  pen.SetColor(colour);
  const int scrolled = FViewport.GetLeftCol() * W;
  if (FShowIndentLinesDotted && !bCurrent) {
    pen.SetWidth(1);
    const int x = X + Rect.left - scrolled - FIndentLineWidth / 2 - 2;
    for (int y = Rect.top + (Rect.top & 1); y < Rect.bottom; y += 2) {
      Canvas.MoveTo(x, y);
      Canvas.LineTo(x + FIndentLineWidth, y);
    }
    return true;
  }
  const int half = std::max(1, FIndentGuideWidth / 2);
  const int gx = X + Rect.left - scrolled;
  const int x = FHighlightCurrentNode && Level < 0 ? gx + 1 : gx - half + 1;
  if (FHighlightCurrentNode && bCurrent) {
    const int yb = Rect.bottom - half;
    const bool longFold = FCurFoldEnd > FCurFoldStart;
    if (Line == FCurFoldStart && longFold) {
      // The fold's first row: a connector from the guide to the end of the row's text.
      if (FHighlightCurrentNodeAll) {
        Canvas.MoveTo(x, yb);
        Canvas.LineTo(Rect.left + TextLength(Line, WLineLength(Line), false, false) - scrolled - FIndentGuideWidth / 2,
                      yb);
      }
      return true;
    }
    if (FHighlightCurrentNodeAll && bAtIndent && Line >= FCurFoldEnd && longFold) {
      Canvas.MoveTo(x, yb);
      Canvas.LineTo(x + W - FIndentGuideWidth / 2, yb);
    }
  }
  Canvas.MoveTo(x, Rect.top);
  Canvas.LineTo(x, Rect.bottom);
  return true;
}

// The line renderer's screen mode: one row of the line store drawn into the back bitmap. The row
// background (the caret line's own colour), the text cut into runs at shown tabs and links,
// every run segmented and every segment drawn in up to three pieces around the selection, the
// selected line break, the line-end sign and the right-margin line. Plain segments of a
// monospaced font go through tabbed text output; everything else is shaped by Uniscribe.
//
// Later layers have their places: the syntax segmenter replaces the one-segment path of
// DrawSegments, syntax colours extend SetSegmentColours, and the per-row decorations (fold
// placeholder, indent guides, find highlights, colour swatches) join after the margin line and
// the spelling marks in DrawScreenRow. Printing and the HTML/RTF export are further modes of
// DrawLine.
#include <usp10.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "common/QvUniUtils.h"
#include "memo/MemoScript.h"
#include "memo/QvMemo.h"

// What one DrawLine call shares with its parts. Columns are character columns of the row.
struct TQvCustomMemo::TRowPaint {
  TCanvas* Canvas = nullptr;
  TBitmap* Bitmap = nullptr;  // the canvas's bitmap when it is the back bitmap
  int Line = 0;
  bool DocumentMap = false;
  RECT TextRect{}, RowRect{}, SegmentRect{};
  int X = 0;          // where the next segment starts
  int TabOrigin = 0;  // x of the row text's column 0: tab stops are counted from it
  int Column = 0;     // characters of the row already emitted
  int LastIndex = 0;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;  // in text order
  bool CurrentLineHighlighted = false;
  bool ControlSign = false;  // the segment is the row's line-end sign
  bool IsUrl = false;        // the segment is a link (cleared after every segment)
  const wchar_t* Buf = nullptr;  // the segment being drawn
  int BufLen = 0;
  int Before = 0, Selected = 0, After = 0;
};

// Analysing a complex segment (itemising, shaping with fallback fonts, placing) costs far more
// than drawing it, and a frame mostly draws the rows of the frame before. The analyses are
// kept by (row, first column, map or text area) and reused while the text, its place against the tab stops, the
// width limit, the surface and its font are unchanged. Each owns the text it was made from.
struct TQvCustomMemo::TSegmentAnalyses {
  struct TEntry {
    std::wstring Text;
    int TabOrigin = 0, TabInt = 0, ReqWidth = 0;
    DWORD Flags = 0;
    HDC DC = nullptr;
    HGDIOBJ Font = nullptr;
    LOGFONTW LogFont{};  // a font handle may be reused for another font once freed
    SCRIPT_STRING_ANALYSIS SSA = nullptr;
    // What is drawn when it differs from the text: its composed form (see ComposedAnalysis).
    std::wstring Composed;
    SCRIPT_STRING_ANALYSIS DrawSSA = nullptr;
    unsigned Frame = 0;  // the frame that used it last
    // The script engine may shape a text differently the first time it meets a font and script
    // (its own caches fill as it goes), so an analysis is made once more at its second use and
    // only that one is kept.
    bool Confirmed = false;
    TEntry() = default;
    TEntry(const TEntry&) = delete;
    TEntry& operator=(const TEntry&) = delete;
    ~TEntry() {
      if (SSA) ScriptStringFree(&SSA);
      if (DrawSSA) ScriptStringFree(&DrawSSA);
    }
  };
  std::map<std::tuple<int, int, bool>, std::unique_ptr<TEntry>> Entries;  // row, column, map
  unsigned Frame = 1;

  // An analysis holds font handles of its own (one for each run in a fallback font), so the
  // editors of a process share one budget of kept analyses (GUI thread only).
  static constexpr size_t kBudget = 512;
  static std::vector<TSegmentAnalyses*>& All() {
    static std::vector<TSegmentAnalyses*> all;
    return all;
  }
  TSegmentAnalyses() { All().push_back(this); }
  ~TSegmentAnalyses() { All().erase(std::remove(All().begin(), All().end(), this), All().end()); }
  TSegmentAnalyses(const TSegmentAnalyses&) = delete;
  TSegmentAnalyses& operator=(const TSegmentAnalyses&) = delete;
};

namespace {

constexpr int kSegmentPiece = 1024;  // tabbed output reports widths in 16 bits
const wchar_t* const kUrlStarts[] = {L"http://", L"mailto:", L"ftp://", L"https://", L"file://"};
const wchar_t kUrlEnds[] = L"\u00B7'\t\" <>(){}[]";

// A monospaced font draws a combining mark as a glyph of a whole cell, and the script engine,
// which gives the mark no width of its own, leaves that glyph where its base ends: over the next
// character instead of its base. The composed form (e and U+0301 as U+00E9) stacks the mark;
// it is drawn in place of the text when it takes exactly the text's width, so that every pixel
// position measured on the text stays true. Null when there is nothing to compose.
SCRIPT_STRING_ANALYSIS ComposedAnalysis(HDC DC, const wchar_t* S, int n, DWORD Flags, int ReqWidth,
                                        SCRIPT_TABDEF* TabDef, int Width, std::wstring& Composed) {
  if (!std::any_of(S, S + n, memoscript::IsCombining)) return nullptr;
  int len = NormalizeString(NormalizationC, S, n, nullptr, 0);
  if (len <= 0) return nullptr;
  Composed.resize(static_cast<size_t>(len));
  len = NormalizeString(NormalizationC, S, n, Composed.data(), len);
  if (len <= 0 || len >= n) return nullptr;
  Composed.resize(static_cast<size_t>(len));
  SCRIPT_STRING_ANALYSIS ssa = nullptr;
  if (FAILED(ScriptStringAnalyse(DC, Composed.data(), len, len * 3 / 2 + 16, -1, Flags, ReqWidth, nullptr, nullptr,
                                 nullptr, TabDef, nullptr, &ssa)))
    return nullptr;
  const SIZE* size = ScriptString_pSize(ssa);
  if (!size || size->cx != Width) {
    ScriptStringFree(&ssa);
    return nullptr;
  }
  return ssa;
}

bool IsLineEndSign(wchar_t c) { return c == 0x00A4 || c == 0x00AC || c == 0x00B6; }

// The earliest link start in S[From, To), or -1.
int FindUrlStart(const wchar_t* S, int From, int To) {
  for (int i = From; i < To; ++i)
    for (const wchar_t* start : kUrlStarts) {
      const int n = static_cast<int>(wcslen(start));
      if (i + n > To) continue;
      int k = 0;
      while (k < n && std::towlower(S[i + k]) == start[k]) ++k;
      if (k == n) return i;
    }
  return -1;
}

int FindUrlEnd(const wchar_t* S, int From, int To) {
  for (int i = From; i < To; ++i)
    if (wcschr(kUrlEnds, S[i])) return i;
  return -1;
}

}  // namespace

bool TQvCustomMemo::DrawLine(TCanvas& Canvas, int Line, TStyle& Style, TDrawMode Mode, const RECT& Rect,
                             bool /*MeasureOnly*/, bool DocumentMap) {
  if (FClosing) return true;
  // Printing and the HTML/RTF export draw through their own modes here once they exist.
  if (Mode != dmScreen) return true;
  TRowPaint P;
  P.Canvas = &Canvas;
  P.Bitmap = (FBmpOut && &Canvas == &FBmpOut->Canvas()) ? FBmpOut.get() : nullptr;
  P.Line = Line;
  P.DocumentMap = DocumentMap;
  if (DocumentMap) P.RowRect = Rect;
  DrawScreenRow(P, Style);
  return true;
}

void TQvCustomMemo::DrawScreenRow(TRowPaint& P, TStyle& Style) {
  const int W = FCellSize.W, H = FCellSize.H;
  TCanvas& C = *P.Canvas;
  P.TextRect = EditorRect(false, std::max(P.Line, 0));
  const int wrapIndent = FLineWrapIndent;
  if (P.DocumentMap) {
    P.TextRect.left = P.RowRect.left;
    P.TextRect.right = P.RowRect.right;
  } else {
    if (P.TextRect.left < 2) P.TextRect.left = 0;
    const int row = GetRowFromLine(std::max(P.Line, 0));
    P.RowRect = RECT{P.TextRect.left, P.TextRect.top + H * row, P.TextRect.right, P.TextRect.top + H * (row + 1)};
  }

  const TColor savedBk = FBkColor;
  // Synchronised editing: the block's rows take its colour, also the caret's row.
  const bool syncRow = FSyncEdit && !P.DocumentMap && InSyncRows(P.Line);
  if (syncRow) {
    FBkColor = FSyncEditBkColor;
  } else if (FHighlightLine && P.Line == FCurY && !P.DocumentMap) {
    if (FLineHighlightColor != FBkColor) FBkColor = FLineHighlightColor;
    P.CurrentLineHighlighted = true;
  }
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(FBkColor);
  if (FMonospacedFont) C.FillRect(P.RowRect);

  const int count = FLines ? FLines->GetCount() : 0;
  if (P.Line < 0 || P.Line >= count) {
    C.FillRect(P.RowRect);
    FBkColor = savedBk;
    return;
  }

  const int n = FLines->GetVisualBuffer(FS, P.Line, FShowTabs, FShowCRLF, FShowSpaces && FCtrlColorFollowSyntax,
                                        false, true);
  P.LastIndex = n;
  if (static_cast<int>(FST.size()) < n) FST.resize(static_cast<size_t>(n) + 100);
  if (FMaxLength - 40 < n) {
    FMaxLength = n + 100;
    ResizeScrollBars(false, 0);
  }
  GetSelection(P.SelStartX, P.SelStartY, P.SelEndX, P.SelEndY);
  P.SegmentRect = P.RowRect;
  const bool inSelectionFromAbove =
      HasSelection() && P.SelStartY < P.Line && P.Line <= P.SelEndY;

  // Text start, wrap indent and horizontal scroll.
  C.Brush().SetColor(savedBk);
  if (P.DocumentMap) {
    P.X = P.SegmentRect.left;
  } else if (wrapIndent > 0 && FLeftCol * W <= P.SegmentRect.left) {
    C.Brush().SetColor(inSelectionFromAbove ? FSelBkColor : savedBk);
    C.FillRect(RECT{0, P.RowRect.top, P.SegmentRect.left, P.RowRect.bottom});
    C.Brush().SetColor(savedBk);
    P.SegmentRect.left -= FLeftCol * W;
    P.X = P.SegmentRect.left;
  } else {
    if (wrapIndent > 0) P.SegmentRect.left -= wrapIndent + 1;
    P.X = P.SegmentRect.left - FLeftCol * W + wrapIndent + 1;
  }
  P.TabOrigin = P.X;
  // A proportional row is not cleared as a whole: the pixel strip before its text is.
  if (!FMonospacedFont && P.X > P.RowRect.left)
    C.FillRect(RECT{P.RowRect.left, P.RowRect.top, std::min<LONG>(P.X, P.RowRect.right), P.RowRect.bottom});

  DrawRowRuns(P, FS.data(), n, Style);
  // The tokenizer's cached end state of the row is the next row's state once syntaxes exist.

  C.Brush().SetColor(FBkColor);
  // A selected line break: one cell, or to the row's end with extended selection.
  if (!FColumnMode && P.Line < count - 1 && P.SelStartY != P.SelEndY && P.SelStartY <= P.Line &&
      P.Line < P.SelEndY) {
    RECT r{P.X, P.RowRect.top, FExtendedSelection ? static_cast<int>(P.RowRect.right) : P.X + W, P.RowRect.bottom};
    if (P.X <= 2) r.left = FMonospacedFont ? 0 : 1;
    if (r.right > P.TextRect.left) {
      C.Brush().SetColor(FSelBkColor);
      C.FillRect(r);
      C.Brush().SetColor(FBkColor);
      P.SegmentRect.left = r.right;
    }
  }
  if (!FMonospacedFont && P.SegmentRect.left < P.RowRect.right)
    C.FillRect(RECT{P.SegmentRect.left, P.RowRect.top, P.RowRect.right, P.RowRect.bottom});

  if (!P.DocumentMap && FRightMargin > 0 && P.Bitmap) {
    const int pw = std::max(static_cast<int>(std::nearbyint(FCurrentDPI / 96.0)), 1);
    const int x0 = P.TextRect.left + (FRightMargin - FLeftCol) * W - 1;
    C.Brush().SetColor(savedBk);  // the test pixel compares with the plain background
    DrawRightMarginLine(*P.Bitmap, x0, P.RowRect.top, x0 + pw - 1, P.RowRect.bottom);
  }
  // Spelling marks: underlines measured from the row text's column 0 (QvMemo.Spell.cpp).
  if (!P.DocumentMap)
    DrawSpellErrors(C, P.Line, RECT{P.TabOrigin + FLeftCol * W, P.RowRect.top, P.RowRect.right, P.RowRect.bottom});
  // Fold placeholder, indent guides, find highlights and colour swatches are drawn here over
  // the row band as their subsystems arrive.
  if (syncRow) DrawSyncEditFrames(C, P.Line, P.TabOrigin, P.RowRect.top);  // the edited word's occurrences
  if (!P.DocumentMap) DrawLineOverlay(P.Line);
  FBkColor = savedBk;
  C.Brush().SetColor(savedBk);
}

void TQvCustomMemo::DrawRowRuns(TRowPaint& P, const wchar_t* S, int Len, TStyle& Style) {
  if (FClosing) return;
  // With line ends shown the row's last character is its line-end placeholder, not text.
  const bool placeholder = FShowCRLF && Len > FLines->GetLineLength(P.Line) && Len > 0 && IsLineEndSign(S[Len - 1]);
  const int last = placeholder ? Len - 1 : Len;
  bool urlContinues = FLines->GetLineAttribute(P.Line)->GetURL();
  auto emitRun = [&](int From, int To) {
    if (To > From) DrawSegments(P, S + From, To - From, Style);
  };
  int i = 0;
  while (i < last) {
    int runEnd = last;
    bool tabFound = false;
    if (FShowTabs) {
      for (int k = i; k < last; ++k)
        if (S[k] == L'\t') {
          runEnd = k;
          tabFound = true;
          break;
        }
    }
    P.ControlSign = false;
    // A link runs from i to its first delimiter or to the run's end.
    auto emitUrl = [&] {
      const int e = FindUrlEnd(S, i, runEnd);
      const int urlEnd = e < 0 ? runEnd : e;
      P.IsUrl = true;
      emitRun(i, urlEnd);
      P.IsUrl = false;
      i = urlEnd;
    };
    if (FAllowURLClick && urlContinues) {
      emitUrl();
      urlContinues = false;
    }
    while (FAllowURLClick && i < runEnd) {
      const int start = FindUrlStart(S, i, runEnd);
      if (start < 0) break;
      emitRun(i, start);
      i = start;
      emitUrl();
    }
    emitRun(i, runEnd);
    i = runEnd;
    if (tabFound) {
      EmitSegment(P, S, i, 1, Style);
      ++i;
    }
  }
  if (placeholder && i == Len - 1) {
    P.ControlSign = true;
    EmitSegment(P, S, i, 1, Style);
    P.ControlSign = false;
  }
  const int w = FLeftCol * FCellSize.W + P.SegmentRect.left;
  if (w > FMaxTextWidth) FMaxTextWidth = w;
}

void TQvCustomMemo::DrawSegments(TRowPaint& P, const wchar_t* S, int Len, TStyle& Style) {
  if (FClosing) return;
  // Without a syntax the whole piece is one segment; the syntax segmenter cuts it here.
  EmitSegment(P, S, 0, Len, Style);
}

void TQvCustomMemo::EmitSegment(TRowPaint& P, const wchar_t* S, int Start, int Len, TStyle& Style) {
  if (FClosing || Len <= 0) return;
  if (FoldingActive() && FLines->GetHiddenLine(P.Line)) return;
  // Long segments go out in pieces, cut after a blank near the piece's end when there is one
  // and never inside a surrogate pair or before a combining mark.
  int b = Start;
  const int end = Start + Len;
  while (b < end) {
    int cut = end;
    if (end - b > kSegmentPiece) {
      cut = b + kSegmentPiece;
      for (int k = cut; k > cut - 20; --k)
        if (S[k - 1] == L' ' || S[k - 1] == L'\t') {
          cut = k;
          break;
        }
      while (cut > b + 1 && memoscript::InsideCluster(S, end, cut)) --cut;
    }
    if (static_cast<int>(FBuffer.size()) < cut - b + 1) FBuffer.resize(static_cast<size_t>(cut - b) + 10);
    std::copy(S + b, S + cut, FBuffer.begin());
    P.Buf = FBuffer.data();
    P.BufLen = cut - b;
    DrawSegment(P, Style);
    b = cut;
  }
  P.IsUrl = false;
}

void TQvCustomMemo::SetSegmentColours(TRowPaint& P, const TStyle& /*Style*/) {
  TCanvas& C = *P.Canvas;
  TFontStyles style = FFont->GetStyle();
  TColor text = FFont->GetColor();
  TColor back = FBkColor;  // the row's colour: the caret line's when it is highlighted
  // Syntax colours (comments, strings, keywords, numbers, symbols, tags, blocks) choose text
  // and background here once a syntax is assigned; without one only links differ.
  if (P.IsUrl) {
    text = FUrlColor;
    style |= static_cast<TFontStyles>(TFontStyle::fsUnderline);
  }
  if (P.ControlSign) style = 0;
  if (!FHighlightMatchingWord.empty() && P.Line >= FHighlightMatchingWordStart &&
      P.Line <= FHighlightMatchingWordEnd && static_cast<int>(FHighlightMatchingWord.size()) == P.BufLen &&
      std::equal(P.Buf, P.Buf + P.BufLen, FHighlightMatchingWord.begin()))
    back = FHighlightMatchingWordColor;
  if (C.Font().GetColor() != text) C.Font().SetColor(text);
  if (C.Font().GetStyle() != style) C.Font().SetStyle(style);
  C.Brush().SetColor(back);
}

void TQvCustomMemo::SplitSelection(TRowPaint& P) {
  const int n = P.BufLen;
  P.Before = P.Selected = P.After = 0;
  const int sx = P.SelStartX, sy = P.SelStartY, ex = P.SelEndX, ey = P.SelEndY;
  if (sx == ex && sy == ey) {
    P.Before = n;
    return;
  }
  int f = 0, g = n;
  if (FColumnMode) {
    if (P.Line < sy || P.Line > ey || sx == ex) {
      P.Before = n;
      return;
    }
    f = std::min(sx, ex) - P.Column;
    g = std::max(sx, ex) - P.Column;
  } else if (P.Line < sy || P.Line > ey) {
    P.Before = n;
    return;
  } else if (sy < P.Line && P.Line < ey) {
    P.Selected = n;
    return;
  } else if (sy == ey) {
    f = sx - P.Column;
    g = ex - P.Column;
  } else if (P.Line == sy) {
    f = sx - P.Column;
  } else {
    f = 0;
    g = ex - P.Column;
  }
  f = std::clamp(f, 0, n);
  g = std::clamp(g, 0, n);
  if (g < f) g = f;
  P.Before = f;
  P.Selected = g - f;
  P.After = n - g;
}

int TQvCustomMemo::TabbedOut(TRowPaint& P, int X, const wchar_t* S, int Count, bool bDraw) {
  if (Count <= 0) return 0;
  HDC dc = P.Canvas->Lock();
  int tab = FTabInt > 0 ? FTabInt : std::max(FTabSize, 1) * std::max(FCellSize.W, 1);
  if (!bDraw) return LOWORD(GetTabbedTextExtentW(dc, S, Count, 1, &tab));
  return LOWORD(TabbedTextOutW(dc, X, P.RowRect.top + FTextLead, S, Count, 1, &tab, P.TabOrigin));
}

void TQvCustomMemo::DrawSegment(TRowPaint& P, TStyle& Style) {
  if (FClosing || P.BufLen <= 0) return;
  SetSegmentColours(P, Style);
  SplitSelection(P);
  TCanvas& C = *P.Canvas;
  const int n = P.BufLen;
  // Past the row's right edge nothing is drawn; the cursor still advances.
  if (P.X >= P.SegmentRect.right && !P.DocumentMap) {
    const int w = FMonospacedFont ? n * FCellSize.W : TabbedOut(P, P.X, P.Buf, n, false);
    P.Column += n;
    P.X += w;
    P.SegmentRect.left = P.X;
    return;
  }
  // A combining mark goes through Uniscribe even where the script engine calls the text simple:
  // plain output gives the mark a cell of its own instead of stacking it on its base.
  const bool plain = FBinaryMode ||
                     (FMonospacedFont && (std::all_of(P.Buf, P.Buf + n, [](wchar_t c) { return c < 256; }) ||
                                          (ScriptIsComplex(P.Buf, n, SIC_COMPLEX) == S_FALSE &&
                                           std::none_of(P.Buf, P.Buf + n, memoscript::IsCombining))));
  if (!plain) {
    DrawComplexSegment(P);
    return;
  }
  int left = P.SegmentRect.left, x = P.X, total = 0;
  auto piece = [&](int Index, int Count, bool bSelected) {
    if (Count <= 0) return;
    const TColor brush = C.Brush().GetColor(), font = C.Font().GetColor();
    if (bSelected) {
      C.Brush().SetColor(FSelBkColor);
      if (!FTransparentSelection) C.Font().SetColor(FSelColor);
    }
    const int w = DrawSegmentText(P, Index, Count, left, x, bSelected && !FTransparentSelection, bSelected);
    C.Brush().SetColor(brush);
    C.Font().SetColor(font);
    left = x + w;
    x += w;
    total += w;
  };
  piece(0, P.Before, false);
  piece(P.Before, P.Selected, true);
  piece(P.Before + P.Selected, P.After, false);
  P.SegmentRect.left = P.X + total;
  if ((C.Font().GetStyle() & static_cast<TFontStyles>(TFontStyle::fsItalic)) && P.Buf[n - 1] != L' ' &&
      P.Buf[n - 1] != L'\t')
    ++P.SegmentRect.left;
  P.Column += n;
  P.X += total;
}

int TQvCustomMemo::DrawSegmentText(TRowPaint& P, int Index, int Count, int Left, int X, bool Fill, bool Selected) {
  TCanvas& C = *P.Canvas;
  const TColor brush = C.Brush().GetColor(), font = C.Font().GetColor();
  const wchar_t* s = P.Buf + Index;
  const bool italic = (C.Font().GetStyle() & static_cast<TFontStyles>(TFontStyle::fsItalic)) != 0;
  if (FBinaryMode) {
    const int w = FCellSize.W * Count;
    C.FillRect(RECT{Left, P.RowRect.top, X + w, P.RowRect.bottom});
    C.Brush().SetStyle(TBrushStyle::bsClear);
    HDC dc = C.Lock();
    for (int i = 0; i < Count; ++i) TextOutW(dc, X + i * FCellSize.W, P.RowRect.top + FTextLead, s + i, 1);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    return w;
  }
  if (Fill || Selected || brush != FBkColor || brush == FHighlightMatchingWordColor) {
    const int w = TabbedOut(P, X, s, Count, false);
    C.FillRect(RECT{italic ? Left : Left - 1, P.RowRect.top, X + w + 1, P.RowRect.bottom});
  }
  C.Brush().SetStyle(TBrushStyle::bsClear);
  const bool showSigns = FShowSpaces || FShowTabs || FShowCRLF;
  auto controlColours = [&] {
    C.Font().SetColor(FCtrlColor);
    if (FCtrlColorBk != clNone && brush != FSelBkColor) {
      C.Brush().SetStyle(TBrushStyle::bsSolid);
      C.Brush().SetColor(FCtrlColorBk);
    }
  };
  auto segmentColours = [&] {
    C.Font().SetColor(font);
    C.Brush().SetStyle(TBrushStyle::bsClear);
    C.Brush().SetColor(brush);
  };
  int width = 0;
  if (Count == 1 && *s == L'\t' && FShowTabs) {
    width = TabbedOut(P, X, s, 1, false);
    if (!FCtrlColorFollowSyntax) controlColours();
    C.TextRect(RECT{X, P.RowRect.top, X + width, P.RowRect.bottom}, X, P.RowRect.top + FTextLead, L"\u00BB");
    segmentColours();
  } else if (P.ControlSign && Count == 1 && IsLineEndSign(*s) && FShowCRLF) {
    if (!FCtrlColorFollowSyntax) controlColours();
    width = TabbedOut(P, X, s, 1, true);
    segmentColours();
  } else if (FShowSpaces && !FCtrlColorFollowSyntax && showSigns) {
    // Words in the segment's colours, blanks as middle dots in the control colours.
    int i = 0;
    while (i < Count) {
      int j = i;
      const bool blank = CharIsWhiteSpace(s[i], false);
      while (j < Count && CharIsWhiteSpace(s[j], false) == blank) ++j;
      if (blank) {
        std::fill(FBuffer.begin() + Index + i, FBuffer.begin() + Index + j, wchar_t(0x00B7));
        controlColours();
      }
      width += TabbedOut(P, X + width, s + i, j - i, true);
      if (blank) segmentColours();
      i = j;
    }
  } else {
    width = TabbedOut(P, X, s, Count, true);
  }
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(brush);
  C.Font().SetColor(font);
  return width;
}

int TQvCustomMemo::DrawComplexSegment(TRowPaint& P) {
  TCanvas& C = *P.Canvas;
  const int n = P.BufLen;
  wchar_t* buf = FBuffer.data();
  if (FShowSpaces) std::replace_if(buf, buf + n, [](wchar_t c) { return c == L' ' || c == 0x00A0; }, wchar_t(0x00B7));
  int tab = FTabInt > 0 ? FTabInt : std::max(FTabSize, 1) * std::max(FCellSize.W, 1);
  DWORD flags = SSA_GLYPHS | SSA_FALLBACK | SSA_TAB | SSA_LINK;
  const bool simple = ScriptIsComplex(buf, n, SIC_COMPLEX) == S_FALSE;
  if (simple) flags |= SSA_CLIP;
  const int reqWidth = simple ? (GetVisibleInfo(0) + FLeftCol + 4) * std::max(FCellSize.W, 1) : 0;
  const TColor brush = C.Brush().GetColor(), font = C.Font().GetColor();
  HDC dc = C.Lock();

  if (!FSegmentAnalyses) FSegmentAnalyses = std::make_shared<TSegmentAnalyses>();
  std::unique_ptr<TSegmentAnalyses::TEntry>& slot = FSegmentAnalyses->Entries[{P.Line, P.Column, P.DocumentMap}];
  const HGDIOBJ dcFont = GetCurrentObject(dc, OBJ_FONT);
  LOGFONTW logFont{};
  GetObjectW(dcFont, sizeof logFont, &logFont);
  const int origin = P.X - P.TabOrigin;
  const bool same = slot && slot->DC == dc && slot->Font == dcFont &&
                    memcmp(&slot->LogFont, &logFont, sizeof logFont) == 0 && slot->TabOrigin == origin &&
                    slot->TabInt == tab && slot->Flags == flags && slot->ReqWidth == reqWidth &&
                    slot->Text.compare(0, std::wstring::npos, buf, n) == 0;
  if (!same || !slot->Confirmed) {
    slot = std::make_unique<TSegmentAnalyses::TEntry>();
    slot->Confirmed = same;
    slot->Text.assign(buf, static_cast<size_t>(n));
    slot->TabOrigin = origin;
    slot->TabInt = tab;
    slot->Flags = flags;
    slot->ReqWidth = reqWidth;
    slot->DC = dc;
    slot->Font = dcFont;
    slot->LogFont = logFont;
    SCRIPT_TABDEF tabDef{1, 4, &tab, origin};
    if (FAILED(ScriptStringAnalyse(dc, slot->Text.data(), n, n * 3 / 2 + 16, -1, flags, reqWidth, nullptr, nullptr,
                                   nullptr, &tabDef, nullptr, &slot->SSA)))
      slot->SSA = nullptr;
    if (slot->SSA) {
      const SIZE* size = ScriptString_pSize(slot->SSA);
      slot->DrawSSA = ComposedAnalysis(dc, slot->Text.data(), n, flags, reqWidth, &tabDef, size ? size->cx : -1,
                                       slot->Composed);
    }
  }
  slot->Frame = FSegmentAnalyses->Frame;
  const SCRIPT_STRING_ANALYSIS ssa = slot->SSA;
  const SCRIPT_STRING_ANALYSIS drawn = slot->DrawSSA ? slot->DrawSSA : ssa;
  int w = 0;
  if (ssa) {
    const SIZE* size = ScriptString_pSize(ssa);
    w = size ? size->cx : 0;
    RECT clip = P.SegmentRect;
    if (P.SegmentRect.left < P.X + w && P.SegmentRect.left < P.SegmentRect.right) {
      // The selected characters' extent (right-to-left runs inside it are covered by their
      // smallest and largest edge). The text is drawn twice through the device context's clip:
      // around the selection in the segment's colours, inside it in the selection's.
      RECT sel{0, 0, 0, 0};
      if (P.Selected > 0) {
        int lo = INT_MAX, hi = INT_MIN;
        for (int cp = P.Before; cp < P.Before + P.Selected; ++cp)
          for (BOOL trailing : {FALSE, TRUE}) {
            int x = 0;
            if (SUCCEEDED(ScriptStringCPtoX(ssa, cp, trailing, &x))) {
              lo = std::min(lo, x);
              hi = std::max(hi, x);
            }
          }
        if (lo < hi)
          sel = RECT{std::max<LONG>(P.X + lo, clip.left), P.RowRect.top, std::min<LONG>(P.X + hi, clip.right),
                     P.RowRect.bottom};
      }
      const bool hasSel = sel.right > sel.left;
      // Opaque: a proportional row is not cleared before its text.
      dc = C.Lock();
      int saved = SaveDC(dc);
      if (hasSel) ExcludeClipRect(dc, sel.left, sel.top, sel.right, sel.bottom);
      ScriptStringOut(drawn, P.X, P.RowRect.top + FTextLead, ETO_CLIPPED | ETO_OPAQUE, &clip, 0, 0, FALSE);
      RestoreDC(dc, saved);
      if (hasSel) {
        C.Brush().SetColor(FSelBkColor);
        if (!FTransparentSelection) C.Font().SetColor(FSelColor);
        if (FTransparentSelection) C.Brush().SetStyle(TBrushStyle::bsClear);
        dc = C.Lock();
        saved = SaveDC(dc);
        IntersectClipRect(dc, sel.left, sel.top, sel.right, sel.bottom);
        ScriptStringOut(drawn, P.X, P.RowRect.top + FTextLead,
                        ETO_CLIPPED | (FTransparentSelection ? 0 : ETO_OPAQUE), &sel, 0, 0, FALSE);
        RestoreDC(dc, saved);
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.Brush().SetColor(brush);
        C.Font().SetColor(font);
      }
    }
  }
  P.SegmentRect.left = P.X + w;
  P.Column += n;
  P.X += w;
  return w;
}

void TQvCustomMemo::TrimSegmentAnalyses(int KeepRows) {
  if (!FSegmentAnalyses) return;
  TSegmentAnalyses& a = *FSegmentAnalyses;
  if (static_cast<int>(a.Entries.size()) > 4 * std::max(KeepRows, 16)) {
    for (auto it = a.Entries.begin(); it != a.Entries.end();)
      it = it->second->Frame == a.Frame ? std::next(it) : a.Entries.erase(it);
  }
  ++a.Frame;
  // Over the shared budget the editors not painting now give theirs up.
  size_t total = 0;
  for (const TSegmentAnalyses* other : TSegmentAnalyses::All()) total += other->Entries.size();
  if (total > TSegmentAnalyses::kBudget)
    for (TSegmentAnalyses* other : TSegmentAnalyses::All())
      if (other != &a) other->Entries.clear();
}

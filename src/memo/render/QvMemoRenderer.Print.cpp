// The printer mode of the line renderer: one printed row of a document line on a printer or
// metafile canvas. A line wider than its printed row goes on over several calls: the print
// offset counts the characters earlier rows of the line took, and each call prints what fits of
// the rest, cut after a word when print wrap is on. Every call takes at least one character (a
// whole surrogate pair or cluster), so a caller that prints until the offset returns to 0 always
// gets there.
//
// Paper has no row cache: the syntax state goes on from one printed row to the next as the
// segmenter leaves it, and the line-end rules (a line comment, a line block or a one-line string
// end with the line) apply once the line is complete.
//
// Tabs are expanded to blanks from the printed row's start before the row is measured, and the
// expanded text is what is segmented and drawn, so that what was measured is what is drawn.
// Segments are shaped by Uniscribe with the metafile flag (text records, not glyph indexes, in a
// recorded page), in the colours of the print style set; paper gets no backgrounds.
#include <usp10.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memo/render/MemoScript.h"
#include "memo/render/QvMemoRenderer.Print.h"
#include "memo/render/QvMemoRenderer.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/syntax/QvMemoStyles.h"

using namespace rowflag;

namespace {

constexpr int kWrapLookBack = 20;  // print wrap looks this many characters back for a break

const StylesRecord& BlackPrint() {
  static const StylesRecord styles;
  return styles;
}

// The width of the first Count characters of S on DC.
int Extent(HDC DC, const wchar_t* S, int Count) {
  SIZE size{};
  if (Count <= 0 || !GetTextExtentPoint32W(DC, S, Count, &size)) return 0;
  return size.cx;
}

// The state a row printed without syntax colours starts from: no class of the syntax.
void ClearSyntaxState(TStyle& Style) {
  TStyleProperties& pr = Style.Properties;
  for (int flag : {InComment, InLineComment, IsNumber, IsKeyword, IsTagName, IsSymbol, IsUrl, InTag, InScript})
    pr.SetValue(flag, false);
  pr.BracketId = -1;
  pr.Index = 0;
  pr.CommentStyle = -1;
  Style.Block.Id = -1;
  Style.Block.Force = false;
}

// A line comment, a line block and a string that may not pass the line end stop with the line,
// unless the line ends in escape characters that carry them on as the tokenizer does (an odd run
// for a string, any run for a line comment).
void EndOfLine(TStyle& Style, const std::wstring& Line, const TQvCustomMemoStyles* St) {
  TStyleProperties& pr = Style.Properties;
  const wchar_t esc = St && !St->GetEscape().empty() ? St->GetEscape()[0] : 0;
  size_t escapes = 0;
  while (esc && escapes < Line.size() && Line[Line.size() - 1 - escapes] == esc) ++escapes;
  const bool commentGoesOn = St && St->GetLineCommentContinues() && escapes > 0;
  const bool stringGoesOn = St && St->GetStringLineContinues() && (escapes & 1) != 0 && pr.BracketId >= 0 &&
                            !pr.GetValue(VerbatimString) && !(pr.BracketId == 2 && St->GetString2NoEscape());
  if (pr.GetValue(InLineComment) && !commentGoesOn) {
    pr.SetValue(InComment, false);
    pr.SetValue(InLineComment, false);
  }
  if (Style.Block.IsLine) {
    Style.Block.IsLine = false;
    Style.Block.Id = -1;
  }
  if (pr.GetValue(StringOnLine) && !stringGoesOn) {
    pr.SetValue(StringOnLine, false);
    pr.BracketId = -1;
  }
}

}  // namespace

bool TMemoRenderer::PrintRow(TCanvas& Canvas, int Line, TStyle& Style, const RECT& Rect, bool MeasureOnly) {
  RefreshView();
  TCanvas& C = Canvas;
  if (Line < 0 || Line >= FView.LineCount) {
    // Past the document: an empty row.
    if (!MeasureOnly) {
      C.Brush().SetStyle(TBrushStyle::bsSolid);
      C.Brush().SetColor(clWhite);
      C.FillRect(Rect);
    }
    FOffset = 0;
    return true;
  }
  std::wstring line;
  FSource.PlainRowText(Line, line);
  const int total = static_cast<int>(line.size());
  const int off = std::min(FOffset, total);
  if (off >= total) {
    FOffset = 0;
    return true;
  }
  const wchar_t* rest = line.data() + off;
  const int restLen = total - off;

  // The rest with its tabs expanded from the row's start; At[i] is where character i went.
  const int tab = std::max(FView.TabSize, 1);
  std::wstring text;
  text.reserve(static_cast<size_t>(restLen) + 16);
  std::vector<int> at(static_cast<size_t>(restLen) + 1);
  for (int i = 0; i < restLen; ++i) {
    at[static_cast<size_t>(i)] = static_cast<int>(text.size());
    if (rest[i] == L'\t') text.append(static_cast<size_t>(tab - static_cast<int>(text.size()) % tab), L' ');
    else text += rest[i];
  }
  at[static_cast<size_t>(restLen)] = static_cast<int>(text.size());

  // What fits: no more characters than pixels fit a row (and a margin for zero-width ones) are
  // measured, so a very long line is not measured whole for each of its printed rows.
  HDC dc = C.Lock();
  const int width = std::max<int>(Rect.right - Rect.left, 0);
  const int measured = std::min<int>(static_cast<int>(text.size()), 2 * width + 64);
  int fit = 0;
  SIZE size{};
  if (measured <= 0 || !GetTextExtentExPointW(dc, text.data(), measured, width, &fit, nullptr, &size)) fit = 0;
  int count = 0;
  while (count < restLen && at[static_cast<size_t>(count) + 1] <= fit) ++count;
  const bool complete = count >= restLen;
  if (!complete) {
    if (FPrint.Wrap) {
      // The last break within the look-back: after a blank or punctuation, before an opening
      // bracket; none keeps the cut where the row is full.
      for (int i = count; i >= 1 && i > count - kWrapLookBack; --i) {
        const wchar_t c = rest[i - 1];
        if (!IsRowCutChar(c)) continue;
        const int b = IsOpeningCutChar(c) ? i - 1 : i;
        if (b >= 1) count = b;
        break;
      }
    }
    while (count > 0 && memoscript::InsideCluster(rest, restLen, count)) --count;
    if (count == 0) {
      // Not even one character fits: it goes out alone (clipped), or the line would never end.
      count = 1;
      while (count < restLen && memoscript::InsideCluster(rest, restLen, count)) ++count;
    }
  }
  FOffset = count >= restLen ? 0 : off + count;
  if (MeasureOnly) return true;

  TMemoRowPaint P;
  P.Mode = dmPrinter;
  P.Canvas = &C;
  P.Line = Line;
  P.TextRect = P.RowRect = P.SegmentRect = Rect;
  P.X = P.TabOrigin = Rect.left;
  const int n = at[static_cast<size_t>(count)];
  P.RowS = text.data();
  P.LastIndex = n;
  if (!FPrint.Syntax) {
    ClearSyntaxState(Style);
    EmitSegment(P, text.data(), 0, n, Style);
  } else {
    SegmentWithLinks(P, text.data(), n, Style, false);
  }
  if (FOffset == 0) EndOfLine(Style, line, FView.Styles);

  // The edited word's occurrences of a synchronised block, outlined on the part printed here.
  std::vector<int> starts;
  int wordLength = 0;
  if (FView.SyncEdit && FSource.SyncOccurrences(Line, starts, wordLength) && wordLength > 0) {
    const TColor penColour = C.Pen().GetColor(), brushColour = C.Brush().GetColor();
    const int penWidth = C.Pen().GetWidth();
    C.Pen().SetColor(clNavy);
    C.Pen().SetWidth(2);
    const int y0 = Rect.top, y1 = y0 + C.TextHeight(L"Tg");
    for (int p : starts) {
      const int a = std::max(p - 1 - off, 0), b = std::min(p - 1 + wordLength - off, count);
      if (b <= a) continue;
      dc = C.Lock();
      const int x0 = Rect.left + Extent(dc, text.data(), at[static_cast<size_t>(a)]);
      const int x1 = Rect.left + Extent(dc, text.data(), at[static_cast<size_t>(b)]);
      C.MoveTo(x0, y0 + 1);
      C.LineTo(x1, y0 + 1);
      C.LineTo(x1, y1 - 4);
      C.LineTo(x0, y1 - 4);
      C.LineTo(x0, y0);
    }
    C.Pen().SetColor(penColour);
    C.Pen().SetWidth(penWidth);
    C.Brush().SetColor(brushColour);
  }
  return true;
}

void TMemoRenderer::PrintColours(const TMemoRowPaint& P, const TStyle& Style, TColor& Text,
                                 TFontStyles& FontStyle) const {
  const StylesRecord& ps = FPrint.Styles ? *FPrint.Styles : BlackPrint();
  const TStyleProperties& pr = Style.Properties;
  const auto underline = static_cast<TFontStyles>(TFontStyle::fsUnderline);
  Text = P.ControlSign ? ps.ControlCharStyle.Color : ps.TextStyle.Color;
  FontStyle = 0;
  const bool url = P.IsUrl || pr.GetValue(IsUrl);
  const TQvCustomMemoStyles* st = FView.SyntaxColours ? (P.Styles ? P.Styles : FView.Styles) : nullptr;
  auto entry = [&](const StyleRecord& E) { Text = E.Color; };
  // A group without an entry in the print set keeps the colour it has.
  auto listed = [&](const std::vector<StyleRecord>& List, int Index) {
    if (Index >= 0 && Index < static_cast<int>(List.size())) entry(List[static_cast<size_t>(Index)]);
  };
  auto symbols = [&] {
    switch (pr.Index) {
      case 0: entry(ps.CharStyle); break;
      case 1: entry(ps.StringStyle); break;
      case 2: entry(Style.Block.Id == -2 ? ps.StringStyle : ps.SymbolStyle); break;
      case 3: entry(ps.PHPTagStyle); break;
      case 10: entry(ps.SymbolStyleA); break;
      case 11: entry(ps.SymbolStyleB); break;
      case 12: entry(ps.SymbolStyleC); break;
      default: entry(Style.Block.Id == -2 ? ps.StringStyle : ps.TextStyle);
    }
  };
  if (st && !st->GetSyntaxName().empty()) {
    const int blocks = static_cast<int>(st->GetBlocks().size());
    const bool block = Style.Block.Id > 0 && Style.Block.Id <= blocks;
    const bool markup =
        P.Styles ? P.Markup : (st->GetScriptType() == scHtml || st->GetScriptType() == scSVG);
    const bool attributes = FView.Html && markup && pr.GetValue(InTag) && !pr.GetValue(IsKeyword);
    if (pr.GetValue(InComment) && !url) {
      if (Style.Block.Id == -2) {
        entry(ps.StringStyle);
        FontStyle = static_cast<TFontStyles>(TFontStyle::fsItalic);
      } else {
        entry(pr.GetValue(InLineComment) ? ps.LineCommentStyle : ps.CommentStyle);
      }
    } else if (block && Style.Block.Force) {
      listed(ps.BlockStyles, Style.Block.Id - 1);
    } else if (pr.BracketId < 0 || url) {
      // The rules apply in turn, a later one over an earlier.
      if (block) listed(ps.BlockStyles, Style.Block.Id - 1);
      else if (Style.Block.Id == -2) entry(ps.StringStyle);
      if (pr.GetValue(IsNumber)) entry(ps.NumberStyle);
      if (pr.GetValue(IsHexNumber)) entry(ps.HexNumberStyle);
      if (attributes && !pr.GetValue(InScript)) entry(ps.AttributeStyle);
      if (pr.GetValue(IsSymbol)) symbols();
      if (pr.GetValue(IsTagName) && markup) listed(ps.TagStyles, pr.Index);
      if (pr.GetValue(IsKeyword)) listed(ps.KeywordStyles, pr.Index);
      if (url) {
        entry(ps.URLStyle);
        FontStyle = underline;
      }
    } else if (attributes) {
      entry(ps.AttributeValueStyle);
    } else {
      symbols();
    }
  } else if (url) {
    entry(ps.URLStyle);
  }
  if (P.ControlSign) Text = clGray;
}

void TMemoRenderer::PrintSegment(TMemoRowPaint& P, TStyle& Style) {
  const int n = P.BufLen;
  // Right of the printed row's edge nothing is drawn; the column still advances.
  if (n <= 0 || P.SegmentRect.left >= P.SegmentRect.right) {
    P.Column += std::max(n, 0);
    return;
  }
  TCanvas& C = *P.Canvas;
  TColor text = clBlack;
  TFontStyles style = 0;
  PrintColours(P, Style, text, style);
  // White text would not show on paper.
  if (ColorToRGB(text) == ColorToRGB(clWhite)) text = clBlack;
  C.Font().SetColor(text);
  C.Font().SetStyle(style);
  C.Brush().SetColor(clWhite);
  C.Brush().SetStyle(TBrushStyle::bsClear);
  if (FOnSegment) FOnSegment(TSegmentTrace{P.Line, P.Column, std::wstring(P.Buf, P.Buf + n), text, clWhite, style});
  HDC dc = C.Lock();
  SCRIPT_STRING_ANALYSIS ssa = nullptr;
  constexpr DWORD kFlags = SSA_GLYPHS | SSA_FALLBACK | SSA_TAB | SSA_LINK | SSA_METAFILE;
  int w = 0;
  if (SUCCEEDED(ScriptStringAnalyse(dc, P.Buf, n, n * 3 / 2 + 16, -1, kFlags, 0, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, &ssa)) &&
      ssa) {
    const SIZE* size = ScriptString_pSize(ssa);
    w = size ? size->cx : 0;
    ScriptStringOut(ssa, P.X, P.SegmentRect.top, ETO_CLIPPED, &P.SegmentRect, 0, 0, FALSE);
    ScriptStringFree(&ssa);
  }
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  P.SegmentRect.left = P.X + w;
  P.Column += n;
  P.X += w;
}

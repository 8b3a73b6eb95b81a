// The export modes of the renderer: a row segmented like on the screen (the whole row, or the
// selected part of it, with tabs expanded to blanks and links cut out) and every segment written
// as HTML or RTF into the export line instead of being drawn. The document writers frame these
// lines (a <pre> block, or the RTF font and colour tables and one paragraph per line).
//
// HTML text is escaped for XHTML: "&" first, then "<" and ">" as entities, so the row reads back
// unchanged once tags and entities are undone.
//
// RTF colour words number the entries of the document's colour table: entry 1 is the default
// colour, then every syntax set of the document has a range of its own (RtfColourTable's
// order). A page with embedded languages lists the page's set first and then each language's;
// a segment takes the range of the set that classed it, so a script's keyword names the
// script's keyword colour, never the page's entry of the same number.
#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "memo/render/QvMemoRenderer.Segments.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/syntax/QvMemoStyles.h"

using namespace rowflag;

namespace {

uint8_t StyleBits(TFontStyles S) {
  uint8_t bits = 0;
  if (S & static_cast<TFontStyles>(TFontStyle::fsBold)) bits |= 1;
  if (S & static_cast<TFontStyles>(TFontStyle::fsItalic)) bits |= 2;
  if (S & static_cast<TFontStyles>(TFontStyle::fsUnderline)) bits |= 4;
  return bits;
}

bool IsBlankText(const wchar_t* S, int N) {
  return std::all_of(S, S + N, [](wchar_t c) { return c == L'\t' || c == L' ' || c == 0x00A0; });
}

std::wstring EscapeHtml(const wchar_t* S, int N) {
  std::wstring out;
  out.reserve(static_cast<size_t>(N) + 16);
  for (int i = 0; i < N; ++i) {
    switch (S[i]) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      default: out += S[i];
    }
  }
  return out;
}

std::wstring RtfOn(uint8_t Bits) {
  std::wstring s;
  if (Bits & 1) s += L"\\b";
  if (Bits & 2) s += L"\\i";
  if (Bits & 4) s += L"\\ul";
  if (!s.empty()) s += L' ';
  return s;
}

std::wstring RtfOff(uint8_t Bits) {
  std::wstring s;
  if (Bits & 1) s += L"\\b0";
  if (Bits & 2) s += L"\\i0";
  if (Bits & 4) s += L"\\ul0";
  if (!s.empty()) s += L' ';
  return s;
}

// The class of a segment as both writers see it: an entry of the colour table (from 2) and the
// look of that entry.
struct TExportClass {
  int Entry = 2;  // 2 text, 3 char, 4 string, 5 symbol, 6 number, 7 hex, 8 comment, 9/10 attribute name/value,
                  // 11 link, 11 + k block k, 12 + B + t tag group t, 12 + B + T + w keyword group w; 1 default
  TColor Fg = 0, Bg = clNone;  // clNone: the editor's background
  TFontStyles Style = 0;
};

// Markup: the set is the page's own (or the SVG set), whose tags and attributes have colours.
TExportClass ClassOf(const TQvCustomMemoStyles* St, const TStyle& Style, bool Url, bool Html, bool Markup,
                     TColor FontColour, TFontStyles FontStyle, TColor UrlColour) {
  TExportClass c;
  const TStyleProperties& pr = Style.Properties;
  if (!St) {
    c.Entry = 1;
    c.Fg = FontColour;
    c.Style = FontStyle;
    if (Url) c.Fg = UrlColour, c.Style = static_cast<TFontStyles>(TFontStyle::fsUnderline);
    return c;
  }
  c.Fg = St->GetTextColor();
  c.Style = St->GetTextStyle();
  auto entry = [&](int Entry, const TCharStyle& E, bool Back = true) {
    c.Entry = Entry;
    c.Fg = E.GetTextColor();
    c.Style = E.GetStyle();
    c.Bg = Back ? E.GetBkColor() : clNone;
  };
  auto group = [&](int Entry, TColor Colour, TFontStyles S) {
    c.Entry = Entry;
    c.Fg = Colour;
    c.Style = S;
    c.Bg = clNone;
  };
  const int blocks = static_cast<int>(St->GetBlocks().size());
  const int tags = static_cast<int>(St->GetTags().size());
  const TBlock* block = Style.Block.Id > 0 && Style.Block.Id <= blocks
                            ? St->GetBlocks()[static_cast<size_t>(Style.Block.Id - 1)].get()
                            : nullptr;
  auto symbols = [&] {
    switch (pr.Index) {
      case 0: entry(3, St->GetCharStyle()); break;
      case 1: entry(4, St->GetStringStyle()); break;
      case 2: entry(5, St->GetSymbolsStyle()); break;
      case 3:
        c.Entry = 1;
        c.Fg = clGray;
        c.Style = 0;
        c.Bg = clNone;
        break;
      default: group(2, St->GetTextColor(), St->GetTextStyle());
    }
  };
  const bool attributes = Html && Markup && pr.GetValue(InTag) && !pr.GetValue(IsKeyword);
  if (pr.GetValue(InComment) && !Url) {
    entry(8, St->GetCommentStyle());
  } else if (block && Style.Block.Force) {
    group(11 + Style.Block.Id, block->Color, block->Style);
  } else if (pr.BracketId < 0 || Url) {
    if (block) group(11 + Style.Block.Id, block->Color, block->Style);
    if (pr.GetValue(IsNumber)) entry(6, St->GetNumberStyle());
    if (pr.GetValue(IsHexNumber)) entry(7, St->GetHexNumberStyle());
    if (attributes) entry(9, St->GetAttributeName());
    if (pr.GetValue(IsSymbol)) symbols();
    if (pr.GetValue(IsTagName) && Markup && pr.Index >= 0 && pr.Index < tags) {
      const TKeyWord& t = *St->GetTags()[static_cast<size_t>(pr.Index)];
      group(12 + blocks + pr.Index, t.Color, t.Style);
    }
    if (pr.GetValue(IsKeyword) && pr.Index >= 0 && pr.Index < static_cast<int>(St->GetKeyWords().size())) {
      const TKeyWord& k = *St->GetKeyWords()[static_cast<size_t>(pr.Index)];
      group(12 + blocks + tags + pr.Index, k.Color, k.Style);
    }
    if (Url) group(11, UrlColour, static_cast<TFontStyles>(TFontStyle::fsUnderline));
  } else if (attributes) {
    entry(10, St->GetAttributeValue());
  } else {
    symbols();
  }
  return c;
}

// Entries a set takes in the colour table (after the default entry).
int TableEntries(const TQvCustomMemoStyles& St) {
  return 10 + static_cast<int>(St.GetBlocks().size() + St.GetTags().size() + St.GetKeyWords().size());
}

// The languages of a page in the order of the colour table.
constexpr TScriptType kTableOrder[8] = {scHtml, scASP, scPHP, scJS, scVB, scCSS, scCF, scSVG};

// Fills Ranges from the sets in table order; Base[k] is where set k starts (after entry 1).
void TableRanges(const TQvCustomMemoStyles* const (&Sets)[8], TRTFTableRanges& Ranges, int (&Base)[8]) {
  int count = 0;
  int* const counters[8] = {nullptr,      &Ranges.nASP, &Ranges.nPHP, &Ranges.nJS,
                            &Ranges.nVB,  &Ranges.nCSS, &Ranges.nCF,  &Ranges.nSVG};
  for (int k = 0; k < 8; ++k) {
    if (counters[k]) *counters[k] = count;
    Base[k] = count;
    if (Sets[k]) count += TableEntries(*Sets[k]);
  }
}


// The delimiter that ends a link starting at From (its first character is part of it), or To.
int FindLinkEnd(const wchar_t* S, int From, int To, bool NbspEnds) {
  static const wchar_t kEnds[] = L"'\" ,<>(){}[]";
  for (int i = From + 1; i < To; ++i)
    if ((S[i] != 0 && wcschr(kEnds, S[i])) || (NbspEnds && S[i] == 0x00A0)) return i;
  return To;
}

bool MarkupOf(const TMemoRowPaint& P, const TQvCustomMemoStyles* St) {
  if (!St) return false;
  if (P.Styles) return P.Markup && P.Styles == St;
  return St->GetScriptType() == scHtml || St->GetScriptType() == scSVG;
}

}  // namespace

std::vector<TColor> TMemoRenderer::RtfColourTable(const TQvCustomMemoStyles& St, TColor UrlColour) {
  std::vector<TColor> t = {St.GetTextColor(),          St.GetCharStyle().GetTextColor(),
                           St.GetStringStyle().GetTextColor(), St.GetSymbolsStyle().GetTextColor(),
                           St.GetNumberStyle().GetTextColor(), St.GetHexNumberStyle().GetTextColor(),
                           St.GetCommentStyle().GetTextColor(), St.GetAttributeName().GetTextColor(),
                           St.GetAttributeValue().GetTextColor(), UrlColour};
  for (const auto& b : St.GetBlocks()) t.push_back(b->Color);
  for (const auto& g : St.GetTags()) t.push_back(g->Color);
  for (const auto& g : St.GetKeyWords()) t.push_back(g->Color);
  for (TColor& c : t) c = ColorToRGB(c);
  return t;
}

std::vector<TColor> TMemoRenderer::RtfDocumentColourTable(const TQvCustomMemoStyles* const (&Sets)[8],
                                                         TColor Default, TColor UrlColour, TRTFTableRanges& Ranges) {
  int base[8];
  TableRanges(Sets, Ranges, base);
  std::vector<TColor> table = {ColorToRGB(Default)};
  for (const TQvCustomMemoStyles* set : Sets)
    if (set) {
      const std::vector<TColor> part = RtfColourTable(*set, UrlColour);
      table.insert(table.end(), part.begin(), part.end());
    }
  return table;
}

int TMemoRenderer::RtfBase(const TQvCustomMemoStyles* St) {
  if (!St || !FView.Html || !FView.HtmlMultiSyntax) return 0;
  const TQvCustomMemoStyles* sets[8];
  for (int k = 0; k < 8; ++k) sets[k] = FSource.ScriptStyles(kTableOrder[k]);
  if (!sets[0]) sets[0] = FView.Styles;
  TRTFTableRanges ranges;
  int base[8];
  TableRanges(sets, ranges, base);
  for (int k = 0; k < 8; ++k)
    if (sets[k] == St) return base[k];
  return 0;
}

void TMemoRenderer::SegmentWithLinks(TMemoRowPaint& P, const wchar_t* S, int Len, TStyle& Style, bool NbspEnds) {
  Style.Properties.SetValue(IsUrl, false);
  int i = 0;
  while (FView.AllowURLClick && i < Len) {
    const int start = FindUrlStart(S, i, Len);
    if (start < 0) break;
    DrawSegments(P, S + i, start - i, Style);
    const int end = FindLinkEnd(S, start, Len, NbspEnds);
    P.IsUrl = true;  // the link goes out as one segment; the emitter clears the mark after it
    DrawSegments(P, S + start, end - start, Style);
    P.IsUrl = false;
    i = end;
  }
  DrawSegments(P, S + i, Len - i, Style);
}

bool TMemoRenderer::ExportRow(int Line, TStyle& Style, TDrawMode Mode) {
  RefreshView();
  FExport.clear();
  FOffset = 0;
  if (Line < 0 || Line >= FView.LineCount) return true;
  TMemoRowPaint P;
  P.Mode = Mode;
  P.Line = Line;
  P.SegmentRect = RECT{0, 0, 0x3FFFFFFF, 0};
  if (FView.SyntaxColours) FSource.RowStyle(Line, Style);
  std::wstring raw;
  FSource.PlainRowText(Line, raw);
  // Tabs become the blanks up to the next stop; At[i] is where raw character i went.
  const int tab = std::max(FView.TabSize, 1);
  FS.clear();
  std::vector<int> at(raw.size() + 1);
  for (size_t i = 0; i < raw.size(); ++i) {
    at[i] = static_cast<int>(FS.size());
    if (raw[i] == L'\t') FS.append(static_cast<size_t>(tab - static_cast<int>(FS.size()) % tab), L' ');
    else FS += raw[i];
  }
  at[raw.size()] = static_cast<int>(FS.size());
  // With a selection only its part of the row goes out (the selection's columns count the row's
  // characters; its ends are in text order).
  int from = 0, to = static_cast<int>(FS.size());
  const int sx = FView.SelStartX, sy = FView.SelStartY, ex = FView.SelEndX, ey = FView.SelEndY;
  if (FView.HasSelection && Line >= sy && Line <= ey) {
    auto col = [&](int X) { return at[static_cast<size_t>(std::clamp(X, 0, static_cast<int>(raw.size())))]; };
    if (FView.ColumnMode || sy == ey) {
      from = col(std::min(sx, ex));
      to = col(std::max(sx, ex));
    } else if (Line == sy) {
      from = col(sx);
    } else if (Line == ey) {
      to = col(ex);
    }
  }
  const int n = std::max(to - from, 0);
  P.RowS = FS.data() + from;
  P.LastIndex = n;
  if (n > 0) SegmentWithLinks(P, FS.data() + from, n, Style, true);
  // The next row starts from the tokenizer's end state of this one, whatever the segmenter did.
  if (FView.SyntaxColours) FSource.RowStyle(Line + 1, Style);
  return true;
}

void TMemoRenderer::EmitHtmlSegment(const TMemoRowPaint& P, const TStyle& Style) {
  if (P.BufLen <= 0) return;
  // An embedded language's segments take its set's colours.
  const TQvCustomMemoStyles* st = FView.SyntaxColours ? (P.Styles ? P.Styles : FView.Styles) : nullptr;
  const bool url = P.IsUrl || Style.Properties.GetValue(IsUrl);
  const TExportClass c =
      ClassOf(st, Style, url, FView.Html, MarkupOf(P, st), FView.FontColor, FView.FontStyle, FView.UrlColor);
  const TColor bk = ColorToRGB(FView.BkColor);
  const TColor bg = c.Bg == clNone ? bk : ColorToRGB(c.Bg);
  std::wstring text = EscapeHtml(P.Buf, P.BufLen);
  if (url) text = L"<a href=\"" + text + L"\">" + text + L"</a>";
  if (IsBlankText(P.Buf, P.BufLen)) {
    FExport += text;
    return;
  }
  FExport += L"<span " + FontStyleToCssClass(StyleBits(c.Style));
  if (bg == bk) {
    FExport += L"style=\"color: " + ColorToHtmlHex(ColorToRGB(c.Fg)) + L";\">";
  } else {
    FExport += L"style=\"background-color: " + ColorToHtmlHex(bg) + L";color: " + ColorToHtmlHex(ColorToRGB(c.Fg)) +
               L";\">";
  }
  FExport += text;
  FExport += L"</span>";
}

void TMemoRenderer::EmitRtfSegment(const TMemoRowPaint& P, const TStyle& Style) {
  // An embedded language's segments are classed by its own set, in its range of the table.
  const TQvCustomMemoStyles* st = FView.SyntaxColours ? (P.Styles ? P.Styles : FView.Styles) : nullptr;
  const bool url = P.IsUrl || Style.Properties.GetValue(IsUrl);
  const std::wstring t = TextToRtfUnicode(std::wstring(P.Buf, P.Buf + std::max(P.BufLen, 0)));
  if (!st) {
    FExport += L"\\cf1 " + t;
    return;
  }
  TExportClass c = ClassOf(st, Style, url, FView.Html, MarkupOf(P, st), FView.FontColor, FView.FontStyle, FView.UrlColor);
  if (t.empty()) c = TExportClass{2, 0, clNone, st->GetTextStyle()};
  // Script delimiters take the default entry without style words: the entry before a
  // language's range belongs to the language before it.
  if (c.Entry == 1 && c.Fg == clGray) {
    FExport += L"\\cf1 " + t;
    return;
  }
  const uint8_t bits = StyleBits(c.Style);
  FExport += L"\\cf" + std::to_wstring(RtfBase(st) + c.Entry) + L" " + RtfOn(bits) + t + RtfOff(bits);
}

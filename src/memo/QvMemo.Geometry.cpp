// Text geometry: between character columns, visual columns (tabs to their stops) and pixels.
// Plain text in a monospaced font (no tab, nothing from U+0100 up, left to right) and binary
// mode are cell arithmetic; anything else is measured by Uniscribe on the renderer's surface,
// with the row copied into the reusable work buffer FWB (grown to what a call needs before it
// is written) and its control characters shown as the renderer draws them.
#include <usp10.h>

#include <algorithm>
#include <cmath>

#include "common/QvUniUtils.h"
#include "memo/QvMemo.h"
#include "platform/StdCtrls.h"

namespace {

// Shared by the calls that need pixel widths. SSA_GLYPHS makes Uniscribe shape the text, which
// takes a device context; the cursor-stop searches below leave it out and can pass a null one.
constexpr DWORD kScreenFlags = SSA_GLYPHS | SSA_FALLBACK | SSA_TAB | SSA_LINK;

// One Uniscribe analysis of a buffer; freed when it goes.
class TScriptAnalysis {
 public:
  // TabInt is the distance between tab stops in pixels: a single stop is repeated along the row,
  // and a scale of 4 tells Uniscribe that the value is already in device units.
  TScriptAnalysis(HDC DC, const wchar_t* Text, int Len, DWORD Flags, int TabInt) {
    int tab = TabInt;
    SCRIPT_TABDEF tabDef{1, 4, &tab, 0};
    // Uniscribe rejects an empty string, so FSSA stays null and Ok() is false. Callers must test
    // Ok() before any of the other accessors.
    if (Len <= 0) return;
    // The glyph buffer gets the usual allowance of one and a half glyphs per character plus 16, so
    // 100 characters ask for 166. The charset of -1 marks the text as Unicode.
    const HRESULT hr = ScriptStringAnalyse(DC, Text, Len, Len * 3 / 2 + 16, -1, Flags, -1, nullptr, nullptr,
                                           nullptr, &tabDef, nullptr, &FSSA);
    if (FAILED(hr)) FSSA = nullptr;
  }
  ~TScriptAnalysis() {
    if (FSSA) ScriptStringFree(&FSSA);
  }
  // The object owns FSSA; a copy would free the same analysis twice.
  TScriptAnalysis(const TScriptAnalysis&) = delete;
  TScriptAnalysis& operator=(const TScriptAnalysis&) = delete;

  bool Ok() const { return FSSA != nullptr; }
  int CPtoX(int cp, bool bTrailing) const {
    int x = 0;
    return SUCCEEDED(ScriptStringCPtoX(FSSA, cp, bTrailing, &x)) ? x : 0;
  }
  // Adding the trailing flag rounds to the nearer edge: a hit on the right half of character 4
  // gives caret position 5.
  int XtoCP(int x) const {
    int cp = 0, trailing = 0;
    if (FAILED(ScriptStringXtoCP(FSSA, x, &cp, &trailing))) return 0;
    return cp + trailing;
  }
  // The size, like the attributes from LogAttr(), belongs to the analysis and must not be used
  // after it is destroyed.
  int Width() const {
    const SIZE* size = ScriptString_pSize(FSSA);
    return size ? size->cx : 0;
  }
  const SCRIPT_LOGATTR* LogAttr() const { return ScriptString_pLogAttr(FSSA); }

 private:
  SCRIPT_STRING_ANALYSIS FSSA = nullptr;
};

// Position i lies between the two halves of a surrogate pair (some Uniscribe versions call it a
// stop all the same).
bool InsidePair(const std::wstring& S, int i) {
  return i > 0 && i < static_cast<int>(S.size()) && IS_HIGH_SURROGATE(S[static_cast<size_t>(i - 1)]) &&
         IS_LOW_SURROGATE(S[static_cast<size_t>(i)]);
}

}  // namespace

// Tabs do not make a row non-plain, so callers that work in cells must still convert through
// FromRealCursorPos or ToRealCursorPos. A missing item counts as plain, and right-to-left mode
// rules out every row. The scan covers the whole row on each call.
bool TQvCustomMemo::RowIsPlain(int ALine) const {
  if (FUseRTL || !FLines) return false;
  const TMemoRowItem* item = FLines->GetPointerToListItem(ALine);
  if (!item) return true;
  for (wchar_t c : item->FString)
    if (c >= 0x0100) return false;
  return true;
}

// Overwrites the shared FWB, so a caller must finish with an earlier row first. Only the returned
// count of characters belongs to this row; the buffer may be longer.
int TQvCustomMemo::RowDisplayBuffer(int ALine) {
  const int n = FLines ? FLines->GetBuffer(ALine, FWB) : 0;
  if (n > 0 && !(FIsASCII && FFontName == L"Terminal"))
    TQvUniUtils::WSubstituteControlCharsB(FWB, n, FShowSpaces, FIsASCII, FBinaryMode);
  return n;
}

// Without a device context, or if GDI fails, the width falls back to whole cells.
int TQvCustomMemo::MeasureText(const wchar_t* P, int Len, bool bDocumentMap) {
  if (Len <= 0) return 0;
  HDC dc = MeasureDC(bDocumentMap);
  SIZE size{};
  if (!dc || !GetTextExtentPoint32W(dc, P, Len, &size)) return Len * FCellSize.W;
  return size.cx;
}

// Gives the pixel x of the caret at column CharX, trying the cheap cell rules first and shaping
// the text only when they do not apply.
int TQvCustomMemo::TextLength(int ALine, int CharX, bool bPrinter, bool bDocumentMap) {
  if (!FLines || ALine < 0 || ALine >= FLines->GetCount() || CharX <= 0) return 0;
  const int cell = bDocumentMap ? FDocumentMapInfo.CharWidth : FCellSize.W;
  // Columns past the end of an empty row still have a position, one cell each.
  if (FLines->GetLineLength(ALine) == 0 || FBinaryMode) return CharX * cell;
  // One-byte text in a monospaced font is cell arithmetic, tabs going to their stops; the
  // pixel-to-column conversions use the same rule, so the two agree.
  if (FMonospacedFont && !bPrinter && !bDocumentMap && RowIsPlain(ALine)) return FromRealCursorPos(ALine, CharX) * cell;
  const bool plain = !FUseRTL && FLines->IsAnsiBetween(ALine, 0, 0);

  int n = RowDisplayBuffer(ALine);
  // A caret beyond the row's end measures the missing characters as blanks; the buffer grows
  // to the column first.
  if (n < CharX) {
    // The extra 100 characters spare a resize on each further column. With a row of 3 and CharX of
    // 5, positions 3 and 4 become blanks and n becomes 5.
    if (static_cast<int>(FWB.size()) < CharX) FWB.resize(static_cast<size_t>(CharX) + 100);
    std::fill(FWB.begin() + n, FWB.begin() + CharX, L' ');
    n = CharX;
  }
  if ((bPrinter || FMonospacedFont) && plain) return MeasureText(FWB.data(), CharX, bDocumentMap);

  TScriptAnalysis ssa(MeasureDC(bDocumentMap), FWB.data(), n, kScreenFlags | (FUseRTL ? SSA_RTL : 0),
                      bDocumentMap ? FDocMapTabInt : FTabInt);
  if (!ssa.Ok()) return 0;
  // The caret at column CharX stands on the trailing edge of the character before it. The padding
  // above guarantees that index CharX - 1 exists.
  return CharX > n ? ssa.Width() : ssa.CPtoX(CharX - 1, true);
}

// Converts three columns to pixels in place with one analysis of the row, instead of one per
// point.
void TQvCustomMemo::TextPoints(int ALine, int& x1, int& x2, int& x3, bool bDocumentMap) {
  const int n = (FLines && ALine >= 0 && ALine < FLines->GetCount())
                    ? FLines->GetVisualBuffer(FWB, ALine, true, false, false, false, false)
                    : 0;
  const int cell = bDocumentMap ? FDocumentMapInfo.CharWidth : FCellSize.W;
  if (x1 <= 0 && x2 <= 0 && x3 <= 0) return;
  if (n < 1) {
    x1 *= cell;
    x2 *= cell;
    x3 *= cell;
    return;
  }
  TScriptAnalysis ssa(MeasureDC(bDocumentMap), FWB.data(), n, kScreenFlags | (FUseRTL ? SSA_RTL : 0),
                      bDocumentMap ? FDocMapTabInt : FTabInt);
  if (!ssa.Ok()) return;
  const int width = ssa.Width();
  for (int* x : {&x1, &x2, &x3}) {
    const int entry = *x;
    *x = (entry >= 0 && entry < n) ? ssa.CPtoX(entry, false) : width;
    // Columns beyond the text continue in whole cells: with 10 characters, column 12 lies two
    // cells after the measured width.
    if (entry > n) *x += cell * (entry - n);
  }
}

// A non-empty sv replaces the row's own text. With neither text nor row there are no tabs to allow
// for, and the column comes back unchanged.
int TQvCustomMemo::ToRealCursorPos(int line, int vx, const std::wstring& sv) {
  if (vx < 1) return vx;
  const bool hasRow = FLines && line >= 0 && line < FLines->GetCount();
  if (sv.empty() && !hasRow) return vx;
  const std::wstring row = sv.empty() ? FLines->Get(line) : std::wstring();
  return ToRealStringPos(vx, sv.empty() ? row : sv, 0, -1);
}

// Walks the text until the visual column is reached. With tabs of 8 and "a", tab, "b", the tab
// spans columns 1 to 8: vx 3 is below 4 and gives 1, before the tab, while vx 4 gives 2, after it.
// Past the end each column counts as one character, so vx 10 gives 4.
int TQvCustomMemo::ToRealStringPos(int vx, const std::wstring& W, int indx, int ALen) {
  if (vx <= 0 || W.empty()) return vx;
  const int len = static_cast<int>(W.size());
  // ALen is an end index into W, not a length from indx, while the result and the tab stops are
  // counted from indx.
  if (ALen < 0 || ALen > len) ALen = len;
  if (ALen <= 0 || ALen < indx + 1) return vx;
  // A tab size of 0 would divide by zero in the modulo below.
  const int tab = std::max(FTabSize, 1);
  int i = 0, v = 0;
  while (v < vx) {
    const int at = indx + i;
    if (at < ALen && W[static_cast<size_t>(at)] == L'\t') {
      v += tab - v % tab;
      // A target in the left part of the tab stays before it.
      if (vx < v && vx < v - tab / 2) break;
      ++i;
    } else {
      ++i;
      ++v;
    }
  }
  return i;
}

// The reverse of ToRealCursorPos: with tabs of 8 and "a", tab, "b", column 2 gives 8. Columns
// beyond the row add one each.
int TQvCustomMemo::FromRealCursorPos(int line, int x) {
  if (x <= 0 || FClosing || !FLines) return x;
  const int tab = std::max(FTabSize, 1);
  const int len = FLines->GetLineLength(line);
  const std::wstring row = len > 0 ? FLines->Get(line) : std::wstring();
  int v = 0;
  for (int i = 0; i < x; ++i) {
    if (i < len && row[static_cast<size_t>(i)] == L'\t')
      v += tab - v % tab;
    else
      ++v;
  }
  return v;
}

// Expands only the leading blanks; from the first other character on, the text, later tabs
// included, is copied as it is. With tabs of 4, a space and a tab become four spaces, since the
// tab fills up to the next stop.
std::wstring TQvCustomMemo::StringToVisual(const std::wstring& W) const {
  const int tab = std::max(FTabSize, 1);
  std::wstring out;
  out.reserve(W.size() + 16);
  size_t i = 0;
  for (; i < W.size(); ++i) {
    const wchar_t c = W[i];
    if (c == L' ' || c == 0x00A0) {
      out += c;
    } else if (c == L'\t') {
      out.append(static_cast<size_t>(tab - static_cast<int>(out.size()) % tab), L' ');
    } else {
      break;
    }
  }
  out.append(W, i, std::wstring::npos);
  return out;
}

// Counts characters from the start of startRow, with 2 for the line break of each row that does
// not wrap into the next. Rows of 5 and 3 characters with a break between them put x 2, y 1 at 5 +
// 2 + 2 = 9.
void TQvCustomMemo::TextPosFromXY(int x, int y, int startRow, int& pos) {
  int sum = 0;
  const int count = FLines ? FLines->GetCount() : 0;
  for (int r = std::max(startRow, 0); r < y && r < count; ++r) {
    sum += FLines->GetLineLength(r);
    if (!FBinaryMode && !GetWrapped(r + 1)) sum += 2;
  }
  if (y >= 0 && y < count) sum += std::min(x, FLines->GetLineLength(y));
  pos = sum;
}

void TQvCustomMemo::TextFromPos(int x, int y, int64_t& TextPos, int LineBreakLength) const {
  TextPos = 0;
  if (FLines) FLines->GetCharPosFromXY(x, y, TextPos, LineBreakLength);
}

// Takes pixels measured from the start of the text, without scrolling or margins; CharXYFromXY is
// the one that takes window coordinates.
TFullPos TQvCustomMemo::CharXYFromPos(int x, int Y, bool bPrinter, const std::wstring& ws) {
  TFullPos result;
  const int W = FCellSize.W, H = FCellSize.H;
  if (W <= 0 || H <= 0) return result;
  const int row = Y / H;
  result.Y = bPrinter ? row : GetLineFromRow(row, true);
  // One blank per cell up to x is appended to the text, so that a point right of the row's end can
  // still resolve to a column there.
  const int blanks = std::max(x, 0) / W;
  std::wstring text;
  const bool hasRow = FLines && result.Y >= 0 && result.Y < FLines->GetCount();
  if (hasRow) text = ws.empty() ? FLines->Get(result.Y) : ws + L"     ";
  text.append(static_cast<size_t>(blanks), L' ');
  if (!text.empty() && !(FIsASCII && FFontName == L"Terminal"))
    TQvUniUtils::WSubstituteControlCharsB(text, static_cast<int>(text.size()), FShowSpaces, FIsASCII, FBinaryMode);
  if (text.empty() || x <= 0) return result;
  const int n = static_cast<int>(text.size());
  if (!bPrinter && (FBinaryMode || (FMonospacedFont && (!hasRow || RowIsPlain(result.Y))))) {
    // Rounds to the nearer cell edge: with cells of 10, x 26 gives 3 and x 25 still gives 2.
    const int v = x / W + ((x % W > W / 2) ? 1 : 0);
    // Text passed in ws is taken as one column per character, without tab conversion.
    result.x = hasRow && ws.empty() ? ToRealCursorPos(result.Y, v, std::wstring()) : v;
    return result;
  }
  TScriptAnalysis ssa(MeasureDC(false), text.data(), n, kScreenFlags, FTabInt);
  if (ssa.Ok()) result.x = ssa.XtoCP(x);
  return result;
}

int TQvCustomMemo::CharXFromPos(int Line, int X, const std::wstring& ws) {
  return CharXYFromPos(X, GetRowFromLine(Line) * FCellSize.H, false, ws).x;
}

TFullPos TQvCustomMemo::CharXYFromXY(int X, int Y, bool bPrinter, bool clamp) {
  TFullPos result;
  const int W = FCellSize.W, H = FCellSize.H;
  if (W <= 0 || H <= 0) return result;
  RECT r = EditorRect(true, -1);
  // The row must be found before its left edge is known, because a wrapped row may be indented.
  // That is why EditorRect is called again with the row.
  result.Y = std::max(GetLineFromRow((Y - r.top) / H, clamp), 0);
  int n = 0;
  if (FLines && result.Y < FLines->GetCount()) n = RowDisplayBuffer(result.Y);
  r = EditorRect(true, result.Y);
  // The distance from the start of the row's text, with the columns scrolled off to the left added
  // back.
  const int e = FLeftCol * W + X - r.left;
  if (e <= 0) return result;
  if (n == 0 || FBinaryMode || (FMonospacedFont && RowIsPlain(result.Y))) {
    const int v = e / W + ((e % W > W / 2) ? 1 : 0);
    result.x = n == 0 || FBinaryMode ? v : ToRealCursorPos(result.Y, v, std::wstring());
    return result;
  }
  TScriptAnalysis ssa(MeasureDC(false), FWB.data(), n, kScreenFlags | (bPrinter ? SSA_METAFILE : 0), FTabInt);
  if (!ssa.Ok()) return result;
  const int w = ssa.Width();
  if (e < w) {
    result.x = ssa.XtoCP(e);
  } else {
    const int blank = std::max(MeasureText(L" ", 1, false), 1);
    // Beyond the text each full blank adds a column: 5 characters 40 wide, blanks of 8 and e at 60
    // give 5 + 20 / 8 = 7.
    result.x = n + (e - w) / blank;
  }
  return result;
}

// Besides returning the text area, this refreshes FDocumentMapInfo.Width and FLineWrapIndent. The
// latter then belongs to the line last asked for, so a call for another line replaces it.
RECT TQvCustomMemo::EditorRect(bool bMemoWindow, int line) {
  const SIZE client = ClientSize();
  RECT r{0, 0, client.cx, client.cy};
  if (FClosing) return r;
  const double scale = FCurrentDPI / 96.0;
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  // The limits scale with the DPI: at 144 the factor is 1.5 and the map stays between 150 and 750
  // pixels.
  FDocumentMapInfo.Width =
      std::clamp(round(scale * FDocumentMapWidth), round(scale * 100), round(scale * 500));
  if (FShowDocumentMap) r.right -= FDocumentMapInfo.Width;
  int gutter = 0;
  if (bMemoWindow) {
    r.right = client.cx;
    if (FShowDocumentMap) r.right -= FDocumentMapInfo.Width;
    r.bottom = client.cy;
    if (FShowRuler) r.top = FRulerHeight + 1;
    if (FGutterWidth >= 3) gutter = FGutterWidth;
  } else {
    r.top = 0;
  }
  FLineWrapIndent = 0;
  if (!FBinaryMode && FIndentWrappedLines && GetWrapped(line)) {
    try {
      // The indent is capped at eight cells, so deeply indented code keeps room for its wrapped
      // rows. An exception while finding it means no indent.
      FLineWrapIndent = std::clamp(FLines->GetMainLineIndent(line) - 1, 0, 8 * FCellSize.W);
    } catch (...) {
      FLineWrapIndent = 0;
    }
  }
  // The bar children cover the text area's right and bottom edges while they show; the map's
  // width already holds the vertical one.
  if ((FScrollBars == ssVertical || FScrollBars == ssBoth) && FVScrollVisible && sbVert &&
      !(!bMemoWindow && FShowDocumentMap))
    r.right -= sbVert->GetWidth();
  if ((FScrollBars == ssHorizontal || FScrollBars == ssBoth) && FHScrollVisible && sbHorz)
    r.bottom -= sbHorz->GetHeight();
  r.left = gutter + FLineWrapIndent + FMargin;
  return r;
}

// Index 0 asks for the columns that fit, 1 for the rows, 2 for the last visible column and 3 for
// the last visible line. The divisions drop a partly visible row.
int TQvCustomMemo::GetVisibleInfo(int index) {
  const int W = FCellSize.W, H = FCellSize.H;
  if (W <= 0 || H <= 0) return 0;
  const RECT r = EditorRect(true, -1);
  switch (index) {
    case 0:
      if (FShowDocumentMap && !FHexView) return (r.right + FGutterWidth - r.left - FDocumentMapInfo.Width) / W;
      return (r.right - r.left) / W - 1;
    case 1: return (r.bottom - r.top) / H;
    case 2: return CharXYFromXY(r.right - 1, r.bottom - 1, false, true).x - 1;
    case 3: return GetLineFromRow((r.bottom - r.top) / H - 1, true);
    default: return 0;
  }
}

// The cast is needed because GetVisibleInfo goes through EditorRect, which writes to fields.
int TQvCustomMemo::GetVisiblePosCount() const { return const_cast<TQvCustomMemo*>(this)->GetVisibleInfo(0); }

// The search includes X itself, so a caller that wants to move on must pass a position past the
// current one. A negative Line means the caret's row; with no stop left, the row's length is
// returned.
int TQvCustomMemo::NextCursorStop(int X, bool bWord, int Line) {
  if (Line < 0) Line = FCurY;
  const int len = WLineLength(Line);
  if (X < 0 || len == 0) return std::min(X, len);
  const int i0 = std::min(X, len);
  const int n = RowDisplayBuffer(Line);
  TScriptAnalysis ssa(nullptr, FWB.data(), n, SSA_BREAK | SSA_TAB, FTabInt);
  const SCRIPT_LOGATTR* attrs = ssa.Ok() ? ssa.LogAttr() : nullptr;
  if (!attrs) return i0;
  for (int i = i0; i < n; ++i)
    if ((bWord ? attrs[i].fWordStop : attrs[i].fCharStop) && !InsidePair(FWB, i)) return i;
  return len;
}

// Searches the caret's row downwards from X, again including X, and ends at 0. An X at or beyond
// the row's end gives the end without a search.
int TQvCustomMemo::PrevCursorStop(int X, bool bWord) {
  const int len = WLineLength(FCurY);
  const int n0 = std::min(X, len);
  if (X <= 0 || len == 0 || n0 >= len) return n0;
  const int n = RowDisplayBuffer(FCurY);
  TScriptAnalysis ssa(nullptr, FWB.data(), n, SSA_BREAK | SSA_TAB, FTabInt);
  const SCRIPT_LOGATTR* attrs = ssa.Ok() ? ssa.LogAttr() : nullptr;
  if (!attrs) return n0;
  for (int i = n0; i > 0; --i)
    if ((bWord ? attrs[i].fWordStop : attrs[i].fCharStop) && !InsidePair(FWB, i)) return i;
  return 0;
}

// Cutting logical lines into wrapped rows: the choice of the way (one row, fixed widths, by
// columns or by pixels), the cutting itself, and the storing of the rows for appending,
// inserting and replacing a line; the setters for rows the editor's rewrapping prepared.
//
// Every cut computes the pieces of the line first and stores them afterwards, so that the
// measurements never see a half-stored line. Every row takes at least one character, whatever
// a break finder answers, so that no cut can stall.
#include <algorithm>
#include <atomic>
#include <deque>
#include <emmintrin.h>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>

#include "memo/store/QvMemoStrings.h"
#include "memo/store/RowBlocksAhead.h"

namespace {

bool IsScanBreak(wchar_t ch) {
  switch (ch) {
    case L' ': case L'\t': case L',': case L'.': case L':': case L';': case L'=': case L')':
    case L'}': case L']': case L'>': case L'(': case L'{': case L'[': case L'<':
      return true;
    default:
      return false;
  }
}

bool IsOpeningBracket(wchar_t ch) { return ch == L'(' || ch == L'{' || ch == L'[' || ch == L'<'; }

// Nothing below the combining marks (U+0300) needs shaping: most lines are decided here without
// a copy of their text, and a line of one byte a character never needs it.
bool MayBeComplex(std::wstring_view ws) {
  return std::any_of(ws.begin(), ws.end(), [](wchar_t c) { return c >= 0x0300; });
}
bool MayBeComplex(std::string_view) { return false; }

// The first tab among the N characters at P (N: none). The runtime's search looks at one
// character at a time, and a rewrap asks once a row.
size_t FindTab(const char* P, size_t N) {
  const __m128i tab = _mm_set1_epi8('\t');
  size_t i = 0;
  for (; i + 16 <= N; i += 16)
    if (const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i)), tab)))
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  while (i < N && P[i] != '\t') ++i;
  return i;
}
size_t FindTab(const wchar_t* P, size_t N) {
  const __m128i tab = _mm_set1_epi16(L'\t');
  size_t i = 0;
  for (; i + 8 <= N; i += 8)
    if (const int m = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i)), tab)))
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m))) / 2;
  while (i < N && P[i] != L'\t') ++i;
  return i;
}

// A line's text in UTF-16: a piece of one held one byte a character widened.
std::wstring Widened(std::wstring_view ws) { return std::wstring(ws); }
std::wstring Widened(std::string_view ws) {
  std::wstring w(ws.size(), L'\0');
  WidenBytes(ws.data(), ws.size(), w.data());
  return w;
}

int FindBreak(TMemoStringsHost& Memo, const std::wstring& ws, int nMargin, int nOffset) {
  return Memo.FindLineBreakFromString(ws, nMargin, nOffset);
}
int FindBreak(TMemoStringsHost& Memo, std::string_view ws, int nMargin, int nOffset) {
  return Memo.FindLineBreakFromBytes(ws.data(), static_cast<int>(ws.size()), nMargin, nOffset);
}

bool IsHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(wchar_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

}  // namespace

// =================================================================================================
// Choosing and cutting

template <typename TView>
TQvMemoStrings::TCutWay TQvMemoStrings::ChooseWayOf(TView ws, TQuickKind Kind, int& FixedWidth) {
  if (!FMemo) return TCutWay::cwOneRow;
  const int len = static_cast<int>(ws.size());
  const bool binaryAdd = (Kind == TQuickKind::qkAdd || Kind == TQuickKind::qkWrap) && FMemo->GetBinaryMode();
  bool forceWrap = FMemo->GetForceWrap();
  const bool wordWrap = FMemo->GetWordWrap();
  const int forceLen = FMemo->GetForcewrapLength();
  if (!wordWrap && !forceWrap) {
    if (len <= forceLen) {
      // Binary text is always held in rows of 80 bytes, whatever the wrap settings.
      if (binaryAdd && len > 80) {
        FixedWidth = 80;
        return TCutWay::cwFixed;
      }
      return TCutWay::cwOneRow;
    }
    FMemo->SetForceWrap(true);
    forceWrap = true;
  }
  if (len < 9) return TCutWay::cwOneRow;
  if (binaryAdd) {
    FixedWidth = 80;
    return TCutWay::cwFixed;
  }
  if (forceWrap && !wordWrap) {
    FixedWidth = std::max(forceLen, 1);
    return TCutWay::cwFixed;
  }
  if (FMemo->GetWrapAtComplexBreakpoints() || !FMemo->GetMonospacedFont() ||
      (Kind != TQuickKind::qkPut && MayBeComplex(ws) && IsTextComplex(Widened(ws))))
    return TCutWay::cwPixels;
  return TCutWay::cwColumns;
}

void TQvMemoStrings::CutFixed(int Length, int Width, TPieces& Pieces) {
  const int len = Length;
  for (int p = 1; p <= len; p += Width) Pieces.emplace_back(p, std::min(len, p + Width - 1));
}

int TQvMemoStrings::IndentOfText(const std::wstring& S) const {
  if (!FMemo) return 0;
  const int cw = FMemo->GetCellWidth();
  const int stop = std::max(FMemo->GetTabSize(), 1) * cw;
  const bool mono = FMemo->GetMonospacedFont();
  int px = 0;
  int space = -1;
  for (wchar_t ch : S) {
    if (ch == L' ') {
      if (mono) {
        px += cw;
      } else {
        if (space < 0) space = FMemo->TextWidth(L" ");
        px += space;
      }
    } else if (ch == L'\t' || ch == 0x00A0) {
      if (stop > 0) px = (px / stop + 1) * stop;
    } else {
      break;
    }
  }
  return px;
}

int TQvMemoStrings::GetMainLineIndent(int line) {
  if (!InRange(line)) return 0;
  while (line > 0 && Attr(line)->GetWrapped()) --line;
  return IndentOfText(RowString(line));
}

template <typename TText>
void TQvMemoStrings::CutColumns(const TText& ws, TQuickKind Kind, TPieces& Pieces) {
  using TChar = typename TText::value_type;
  const std::basic_string_view<TChar> v(ws);
  const int len = static_cast<int>(ws.size());
  int n = FRunColumns > 0 ? FRunColumns : FMemo->GetVisiblePosCount();
  if (Kind == TQuickKind::qkAdd && FMemo->GetOpeningFile()) n -= 2;
  const bool atColumn = FMemo->GetWrapAtColumn();
  const int columnValue = FMemo->GetWrapAtColumnValue();
  const bool absolute = FMemo->GetWrapAtAbsoluteMargin();
  int d = atColumn ? 0 : (FMemo->GetWrapAtRightMargin() ? FMemo->GetRightMargin() : n - 1);
  const bool wrapping = Kind == TQuickKind::qkWrap;
  // A rewrap never cuts rows narrower than 12 characters (the window is at least 16 wide).
  if (wrapping && !atColumn && d >= 1 && d < 12) d = 12;
  // Without a known width (the text area is not measured yet) the line stays whole; the
  // editor rewraps once it knows its size.
  if ((atColumn && columnValue < 1) || (!atColumn && d < 1)) {
    Pieces.emplace_back(1, len);
    return;
  }
  const bool indentOn = FMemo->GetIndentWrappedLines() && !FMemo->GetBinaryMode();
  int room = d;
  int c = 0;
  bool first = true;
  int p = 1;
  std::wstring seg;  // one buffer for every row's part of the line
  while (p <= len) {
    // Every character takes at least one column, so room characters are all the walk needs;
    // handing over the whole rest of a very long line would make cutting it quadratic. Without
    // a tab among them every character takes one column: room characters fit, and nothing
    // needs copying.
    int e = room;
    if (atColumn) {
      e = columnValue - 1;
    } else if (const size_t r = static_cast<size_t>(std::clamp(room, 0, len - p + 1));
               FindTab(v.data() + p - 1, r) < r) {
      // The characters of the row's part that fill its columns, each tab to its stop.
      seg = Widened(v.substr(static_cast<size_t>(p - 1), static_cast<size_t>(room)));
      e = FMemo->ToRealStringPos(room, seg, 0, -1);
    }
    if (e < 0) e = 0;
    // A continuation row gives up its indent's cells once more where its break is looked for;
    // the line's last row too, which otherwise ran past the window's edge by those cells.
    const int margin = p + e - (first || absolute ? 0 : c);
    int last;
    if (margin >= len) {
      last = len;
    } else if (absolute) {
      last = p + e;
    } else {
      const int br = FindBreak(*FMemo, ws, margin, e >= 20 ? 20 : e - 1);
      last = br == 0 ? len : br;
    }
    if (last < p) last = p + e;
    last = std::min(last, len);
    Pieces.emplace_back(p, last);
    p = last + 1;
    if (first && indentOn && p <= len) {
      const int cw = std::max(FMemo->GetCellWidth(), 1);
      // Only the leading blanks count, and tabs among them expand alike without what follows.
      size_t blanks = 0;
      while (blanks < static_cast<size_t>(last) && (v[blanks] == TChar(' ') || v[blanks] == TChar('\t') ||
                                                    static_cast<std::make_unsigned_t<TChar>>(v[blanks]) == 0x00A0))
        ++blanks;
      c = std::max(IndentOfText(ConvertTabs(Widened(v.substr(0, blanks)))) / cw - 1, 0);
      // Continuation rows are indented by 4 cells at most, so deep code keeps its room; a load
      // cuts as a rewrap does, so that a line's rows do not depend on how it came in.
      c = std::min(c, 4);
      if (c > 0) {
        room = d - c;
        if ((Kind == TQuickKind::qkAdd || wrapping) && room < 12) {
          room = 12;
          FMemo->SetWordWrapHScroll(true);
        }
      }
    }
    first = false;
  }
}

void TQvMemoStrings::CutPixels(const std::wstring& ws, TQuickKind Kind, TPieces& Pieces) {
  const int len = static_cast<int>(ws.size());
  const int cw = std::max(FMemo->GetCellWidth(), 1);
  const int vpc = FRunColumns > 0 ? FRunColumns : FMemo->GetVisiblePosCount();
  const bool atColumn = FMemo->GetWrapAtColumn();
  const bool atMargin = FMemo->GetWrapAtRightMargin();
  const bool absolute = FMemo->GetWrapAtAbsoluteMargin();
  const bool complexBreaks = FMemo->GetWrapAtComplexBreakpoints();
  const int margin = FMemo->GetRightMargin();
  const int tabSize = FMemo->GetTabSize();
  int w, c, segLen;
  if (Kind == TQuickKind::qkAdd) {
    w = atMargin ? (margin - 1) * cw : (FMemo->GetOpeningFile() ? (vpc - 4) * cw : (vpc - 1) * cw);
    c = atMargin ? margin - 1 : (atColumn ? FMemo->GetWrapAtColumnValue() : vpc - 4);
    segLen = atColumn ? 2 * c : 3 * c;
  } else if (Kind == TQuickKind::qkWrap) {
    w = std::max(atMargin ? (margin - 1) * cw : (vpc - 1) * cw, 12 * cw);
    c = FMemo->GetWrapAtColumnValue();
    segLen = atColumn ? 2 * c : 3 * (w / cw);
  } else {
    w = atMargin ? margin * cw : (vpc - 1) * cw;
    c = FMemo->GetWrapAtColumnValue();
    segLen = atColumn ? 2 * c : 3 * (w / cw);
  }
  if (segLen < 1 || (atColumn ? c < 1 : w < 1)) {
    Pieces.emplace_back(1, len);  // no width known yet: the line stays whole
    return;
  }
  const int w0 = w;
  const bool indentOn = FMemo->GetIndentWrappedLines() && !FMemo->GetBinaryMode();
  int indentCols = 0;
  bool first = true;
  int p = 1;
  while (p <= len) {
    std::wstring seg = ws.substr(static_cast<size_t>(p - 1), static_cast<size_t>(segLen));
    const int segSize = static_cast<int>(seg.size());
    int f;
    if (atColumn) {
      f = std::min(c, segSize) - (first ? 0 : indentCols);
    } else {
      bool expanded = false;
      const std::wstring shown = WExpandTabs(seg, tabSize, expanded, L'h');
      f = FMemo->TextFitCount(shown, w);
      if (expanded) f = FMemo->ToRealCursorPos(0, f, seg);
    }
    f = std::max(f, 1);
    int last;
    if (Kind == TQuickKind::qkAdd) {
      if (p + f > len) {
        last = len;
      } else if (absolute) {
        last = p + f - 1;
      } else if (complexBreaks && IsTextComplex(seg)) {
        last = p - 1 + FMemo->FindLineBreak(seg, f, f >= 20 ? 15 : 4);
      } else {
        const int br = FMemo->FindLineBreakFromString(ws, p + f - 1, f >= 20 ? 15 : f - 1);
        last = br == 0 ? len : br;
      }
    } else {
      if (f < segSize && !absolute) {
        if (complexBreaks && IsTextComplex(seg)) {
          f = FMemo->FindLineBreak(seg, f, vpc < 16 ? 4 : 15);
        } else {
          const int f0 = f;
          while (f > 8 && f > f0 - 15 && !IsScanBreak(seg[static_cast<size_t>(f - 1)])) --f;
          if (IsScanBreak(seg[static_cast<size_t>(f - 1)])) {
            if (IsOpeningBracket(seg[static_cast<size_t>(f - 1)])) --f;
          } else {
            f = f0;
          }
        }
      }
      last = p + f - 1;
    }
    if (last < p) last = p;
    last = std::min(last, len);
    Pieces.emplace_back(p, last);
    p = last + 1;
    if (first && indentOn && p <= len) {
      int indent = IndentOfText(ConvertTabs(ws.substr(0, static_cast<size_t>(last))));
      indent = std::min(indent, 4 * cw);
      if (indent > 0) {
        w = w0 - indent;
        indentCols = indent / cw;
        if (Kind == TQuickKind::qkAdd && w < 12) {
          w = 12;
          FMemo->SetWordWrapHScroll(true);
        } else if (Kind == TQuickKind::qkWrap && w < 12 * cw) {
          w = 12 * cw;
          FMemo->SetWordWrapHScroll(true);
        }
      }
    }
    first = false;
  }
}

bool TQvMemoStrings::KeepsTabs(TQuickKind Kind, TCutWay Way) const {
  if (!WantTabConversion()) return true;
  if (!FMemo->GetBinaryMode()) return false;
  // Binary text holds bytes: a tab byte must come back as a tab byte when saved.
  return Kind == TQuickKind::qkAdd || Way == TCutWay::cwFixed || Way == TCutWay::cwColumns;
}

template <typename TText>
void TQvMemoStrings::CutLineOf(const TText& ws, TQuickKind Kind, TPieces& Pieces, bool& bKeepTabs) {
  constexpr bool wide = std::is_same_v<TText, std::wstring>;
  Pieces.clear();
  int fixedWidth = 0;
  const TCutWay way = ChooseWayOf(std::basic_string_view<typename TText::value_type>(ws), Kind, fixedWidth);
  bKeepTabs = KeepsTabs(Kind, way);
  switch (way) {
    case TCutWay::cwOneRow:
      Pieces.emplace_back(1, static_cast<int>(ws.size()));
      break;
    case TCutWay::cwFixed:
      CutFixed(static_cast<int>(ws.size()), fixedWidth, Pieces);
      break;
    case TCutWay::cwColumns:
      CutColumns(ws, Kind, Pieces);
      break;
    case TCutWay::cwPixels:
      if constexpr (wide)
        CutPixels(ws, Kind, Pieces);
      else
        CutPixels(Widened(ws), Kind, Pieces);
      break;
  }
  if (Pieces.empty()) Pieces.emplace_back(1, 0);  // an empty line is one empty row
  // One byte a character holds no surrogate halves.
  if constexpr (wide) KeepPairsWhole(ws, Pieces);
}

void TQvMemoStrings::KeepPairsWhole(const std::wstring& ws, TPieces& Pieces) {
  // A row that ended between the two halves of a surrogate pair would hold half a character:
  // each half alone is no text, and any conversion of the row alone loses it. The cut moves
  // before the pair, or after it when the pair is all the row would hold. The pieces are
  // consecutive, so each one starts where the one before it ended.
  const int len = static_cast<int>(ws.size());
  auto splitsPair = [&](int last) {
    return last >= 1 && last < len && IsHighSurrogate(ws[static_cast<size_t>(last - 1)]) &&
           IsLowSurrogate(ws[static_cast<size_t>(last)]);
  };
  bool any = false;
  for (size_t k = 0; k + 1 < Pieces.size(); ++k) any = any || splitsPair(Pieces[k].second);
  if (!any) return;
  TPieces out;
  out.reserve(Pieces.size());
  int first = 1;
  for (size_t k = 0; k < Pieces.size(); ++k) {
    const bool final = k + 1 == Pieces.size();
    int last = final ? std::max(Pieces[k].second, first - 1) : Pieces[k].second;
    if (!final && last >= first && splitsPair(last)) last = last > first ? last - 1 : last + 1;
    if (last < first && (!final || !out.empty())) continue;  // nothing left for this row
    out.emplace_back(first, last);
    first = last + 1;
  }
  Pieces = std::move(out);
}

std::wstring TQvMemoStrings::PieceText(const std::wstring& ws, const std::pair<int, int>& Piece, bool bKeepTabs) const {
  std::wstring s = ws.substr(static_cast<size_t>(Piece.first - 1), static_cast<size_t>(Piece.second - Piece.first + 1));
  return bKeepTabs ? s : ConvertTabs(s);
}

// =================================================================================================
// Storing

int TQvMemoStrings::AddQuickLineView(std::wstring_view ws, bool bSetFirstLineAsWrapped) {
  int fixedWidth = 0;
  const TCutWay way = ChooseWay(ws, TQuickKind::qkAdd, fixedWidth);
  if (way != TCutWay::cwOneRow) return AddQuickLineRaw(std::wstring(ws), bSetFirstLineAsWrapped);
  // The common case: the line goes straight into the rows, without a string of its own.
  if (!KeepsTabs(TQuickKind::qkAdd, way) && ws.find(L'\t') != std::wstring_view::npos) {
    RawInsertSlot(RowCount(), ConvertTabs(std::wstring(ws)), NewRowSlot(bSetFirstLineAsWrapped));
  } else {
    RawInsertSlot(RowCount(), ws, NewRowSlot(bSetFirstLineAsWrapped));
  }
  return RowCount();
}

int TQvMemoStrings::AddQuickLineRaw(std::wstring ws, bool bSetFirstLineAsWrapped) {
  int fixedWidth = 0;
  const TCutWay way = ChooseWay(ws, TQuickKind::qkAdd, fixedWidth);
  if (way == TCutWay::cwOneRow) return AddQuickLineView(ws, bSetFirstLineAsWrapped);
  TPieces pieces;
  bool keepTabs;
  CutLine(ws, TQuickKind::qkAdd, pieces, keepTabs);
  for (size_t k = 0; k < pieces.size(); ++k)
    RawInsertSlot(RowCount(), PieceText(ws, pieces[k], keepTabs), NewRowSlot(k > 0 || bSetFirstLineAsWrapped));
  return RowCount();
}

int TQvMemoStrings::AddQuickLine(std::wstring ws, bool bSetFirstLineAsWrapped) {
  TMonitorGuard guard(FLock);
  return AddQuickLineRaw(std::move(ws), bSetFirstLineAsWrapped);
}

void TQvMemoStrings::InsertContinuation(int Index, std::wstring S) {
  auto a = CreateAttribute();
  a->SetWrapped(true);
  a->SetSpellCheck(true);
  Changing();
  {
    TMonitorGuard guard(FLock);
    RawInsert(Index, std::move(S), std::move(a));
  }
  Changed();
}

void TQvMemoStrings::InsertQuickLine(int Index, const std::wstring& ws) {
  if (Index < 0) Index = 0;
  TPieces pieces;
  bool keepTabs;
  CutLine(ws, TQuickKind::qkInsert, pieces, keepTabs);
  {
    TMonitorGuard guard(FLock);
    while (RowCount() < Index) RawInsert(RowCount(), std::wstring_view(), nullptr);
    RawInsert(Index, PieceText(ws, pieces[0], !WantTabConversion()), nullptr);
  }
  for (size_t k = 1; k < pieces.size(); ++k)
    InsertContinuation(Index + static_cast<int>(k), PieceText(ws, pieces[k], !WantTabConversion()));
}

int TQvMemoStrings::PutQuickLine(int Index, const std::wstring& ws) {
  if (Index < 0) return 0;
  if (Index >= RowCount()) {
    const int before = RowCount();
    InsertQuickLine(Index, ws);
    return Index + RowCount() - before - std::max(Index - before, 0);
  }
  TPieces pieces;
  bool keepTabs;
  CutLine(ws, TQuickKind::qkPut, pieces, keepTabs);
  {
    TMonitorGuard guard(FLock);
    SetRowText(Index, std::wstring_view(ws).substr(0, static_cast<size_t>(pieces[0].second)));
    SetRowWrapped(Index, false);
  }
  int r = Index + 1;
  for (size_t k = 1; k < pieces.size(); ++k, ++r) {
    std::wstring text = PieceText(ws, pieces[k], !WantTabConversion());
    if (InRange(r) && Attr(r)->GetWrapped()) {
      TMonitorGuard guard(FLock);
      SetRowText(r, text);
    } else {
      InsertContinuation(r, std::move(text));
    }
  }
  // The old line's continuation rows that the new one did not reuse go, whatever the new
  // line's length: they would otherwise join the new line's text.
  while (InRange(r) && Attr(r)->GetWrapped()) DeleteNotify(r);
  return r;
}

// =================================================================================================
// Prepared rows

void TQvMemoStrings::PutWrapped(int Index, const std::wstring& S, bool bCopy) {
  if (!InRange(Index)) return;
  TMonitorGuard guard(FLock);
  TAttribute* a = AttrW(Index);
  a->SetWrapped(true);
  a->SpellList.clear();
  a->SetSpellCheck(true);
  SetRowText(Index, S);  // the rows hold their own copy of every text
  (void)bCopy;
}

void TQvMemoStrings::PutWrappedFirst(int Index, const std::wstring& S, const TAttribute* A) {
  if (!InRange(Index)) return;
  if (A) SetLineAttribute(Index, *A);
  TMonitorGuard guard(FLock);
  SetRowText(Index, S);
  AttrW(Index)->SetSpellCheck(true);
}

void TQvMemoStrings::PutWrappedBuffer(int Index, const std::wstring& S, int x, int len) {
  if (!InRange(Index)) return;
  TMonitorGuard guard(FLock);
  std::wstring text;
  if (x >= 1 && len > 0 && static_cast<size_t>(x) <= S.size())
    text = S.substr(static_cast<size_t>(x - 1), static_cast<size_t>(len));
  SetRowText(Index, text);
  TAttribute* a = AttrW(Index);
  a->SetWrapped(true);
  a->SpellList.clear();
  a->SetSpellCheck(true);
  a->Enabled = true;
}

void TQvMemoStrings::PutWrappedFirstBuffer(int Index, const std::wstring& S, int x, int len) {
  if (!InRange(Index)) return;
  TMonitorGuard guard(FLock);
  std::wstring text;
  if (!S.empty() && len >= 1 && x >= 1 && static_cast<size_t>(x) <= S.size())
    text = S.substr(static_cast<size_t>(x - 1), static_cast<size_t>(len));
  SetRowText(Index, text);
  TAttribute* a = AttrW(Index);
  a->SpellList.clear();
  a->SetSpellCheck(true);
  a->Enabled = true;
}

// =================================================================================================
// Rewrapping a stored line

std::vector<std::pair<int, int>> TQvMemoStrings::WrapPieces(const std::wstring& ws) {
  TPieces pieces;
  bool keepTabs;
  CutLine(ws, TQuickKind::qkWrap, pieces, keepTabs);
  return pieces;
}

std::unique_ptr<TFillAhead> TQvMemoStrings::FillAheadForRewrap() {
  return std::make_unique<TFillAhead>(FRows.Memory(), FRows.Memory().HeldBytes());
}

namespace {

// Texts of lines joined for a batch of a rewrap, kept until the batch is stored, in chunks whose
// characters never move once written. The chunks are kept from one batch to the next: fresh
// memory for each would cost a page fault a page, more than the copying.
template <typename TChar>
class TJoinedTexts {
 public:
  void Reset() {
    // A chunk made for one very long line is not kept.
    FChunks.erase(std::remove_if(FChunks.begin(), FChunks.end(), [](const auto& c) { return c.capacity() > 4 * kChunk; }),
                  FChunks.end());
    for (auto& c : FChunks) c.clear();
    FAt = 0;
  }
  // The chunk with room for Size more characters at its end.
  std::basic_string<TChar>& Room(size_t Size) {
    while (FAt < FChunks.size() && FChunks[FAt].capacity() - FChunks[FAt].size() < Size) ++FAt;
    if (FAt == FChunks.size()) {
      FChunks.emplace_back();
      FChunks.back().reserve(std::max(Size, kChunk));
    }
    return FChunks[FAt];
  }

 private:
  static constexpr size_t kChunk = size_t(1) << 20;
  std::deque<std::basic_string<TChar>> FChunks;
  size_t FAt = 0;
};

// A store's text-area columns held for a run of cuts, which measure the text area once; asked
// of the editor again after it.
class TRunColumns {
 public:
  TRunColumns(int& Columns, int Value) : FColumns(Columns) { FColumns = Value; }
  ~TRunColumns() { FColumns = 0; }
  TRunColumns(const TRunColumns&) = delete;
  TRunColumns& operator=(const TRunColumns&) = delete;

 private:
  int& FColumns;
};

constexpr int kCutAheadPartRows = 1024;
// Below this the threads cost more than they save.
constexpr int kCutAheadMinRows = 8192;
}  // namespace

struct TQvMemoStrings::TCutAhead::TScratch {
  struct TRow {
    TRowChars Chars;
    bool Wrapped;
  };
  std::vector<TRow> Rows;
  std::string Joined;
  TPieces Pieces;
};

TQvMemoStrings::TCutAhead::TCutAhead(TQvMemoStrings& Store) : FStore(Store) {
  TMemoStringsHost* memo = Store.FMemo;
  const int rows = Store.RowCount();
  const unsigned threads = std::min(std::thread::hardware_concurrency(), 8u);
  if (!memo || rows < kCutAheadMinRows || threads < 2) return;
  // Only a cut by columns of a word-wrapping editor reads nothing but the rows and settings:
  // the other ways measure text on the window's device context or change editor settings, and
  // a row room below 12 columns (a right edge under 16 less an indent of 4) sets the editor's
  // horizontal scrolling.
  if (!memo->GetWordWrap() || memo->GetBinaryMode() || !memo->GetMonospacedFont() ||
      memo->GetWrapAtComplexBreakpoints() || memo->GetWrapAtColumn())
    return;
  const int columns = memo->GetVisiblePosCount();
  if ((memo->GetWrapAtRightMargin() ? memo->GetRightMargin() : columns - 1) < 16) return;
  const TRunColumns runColumns(Store.FRunColumns, columns);
  const int parts = (rows + kCutAheadPartRows - 1) / kCutAheadPartRows;
  const int workers = static_cast<int>(std::min<unsigned>(threads, static_cast<unsigned>(parts)));
  FParts.resize(static_cast<size_t>(parts));
  FOutputs.resize(static_cast<size_t>(workers));
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr fault;
  std::mutex faultLock;
  auto work = [&](int Thread) {
    TScratch scratch;
    for (int p; !failed && (p = next++) < parts;) {
      try {
        CutPart(p, rows, Thread, scratch);
      } catch (...) {
        const std::lock_guard<std::mutex> guard(faultLock);
        if (!fault) fault = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int k = 1; k < workers; ++k) {
    try {
      helpers.emplace_back(work, k);
    } catch (const std::system_error&) {
      break;  // no more threads: those there are (this one at least) do the rest
    }
  }
  work(0);
  for (std::thread& t : helpers) t.join();
  if (fault) {
    FParts.clear();
    FOutputs.clear();
    std::rethrow_exception(fault);
  }
  Store.FCutAhead = this;
}

TQvMemoStrings::TCutAhead::~TCutAhead() {
  if (FStore.FCutAhead == this) FStore.FCutAhead = nullptr;
}

void TQvMemoStrings::TCutAhead::CutPart(int Part, int Rows, int Thread, TScratch& Scratch) {
  const TRowBlocks& store = FStore.FRows;
  const int from = Part * kCutAheadPartRows;
  const size_t count = static_cast<size_t>(std::min(kCutAheadPartRows, Rows - from));
  std::vector<TScratch::TRow>& rows = Scratch.Rows;
  rows.clear();
  store.ForEachChars(from, static_cast<int>(count),
                     [&](const TRowChars& c, uintptr_t slot) { rows.push_back({c, SlotWrapped(slot)}); });
  // The part's last line may go on in the rows after it.
  for (int r = from + static_cast<int>(count); r < Rows; ++r) {
    const uintptr_t slot = store.Slot(r);
    if (!SlotWrapped(slot)) break;
    rows.push_back({store.Chars(r), true});
  }
  TOutput& out = FOutputs[static_cast<size_t>(Thread)];
  TPart& part = FParts[static_cast<size_t>(Part)];
  part.Thread = Thread;
  part.FirstLine = out.Lines.size();
  std::string& joined = Scratch.Joined;
  TPieces& pieces = Scratch.Pieces;
  bool keepTabs;
  size_t k = 0;
  while (k < count && rows[k].Wrapped) ++k;  // the end of a line the part before holds
  while (k < count) {
    size_t n = 1;
    bool narrow = rows[k].Chars.Narrow;
    for (; k + n < rows.size() && rows[k + n].Wrapped; ++n) narrow = narrow && rows[k + n].Chars.Narrow;
    std::string_view line = rows[k].Chars.Bytes();
    if (narrow && n > 1) {
      joined.clear();
      for (size_t j = 0; j < n; ++j) joined += rows[k + j].Chars.Bytes();
      line = joined;
    }
    // The rewrap cuts wider lines itself, and leaves empty ones as they are.
    if (narrow && !line.empty()) {
      FStore.CutLineOf(line, TQuickKind::qkWrap, pieces, keepTabs);
      out.Lines.push_back({from + static_cast<int>(k), line.size(), static_cast<int>(out.Pieces.size()),
                           static_cast<int>(pieces.size())});
      out.Pieces.insert(out.Pieces.end(), pieces.begin(), pieces.end());
    }
    k += n;
  }
  part.Lines = out.Lines.size() - part.FirstLine;
}

bool TQvMemoStrings::TCutAhead::Take(int Row, size_t Size, TPieces& Pieces) {
  while (FPart < FParts.size()) {
    const TPart& part = FParts[FPart];
    if (FLine >= part.Lines) {
      ++FPart;
      FLine = 0;
      continue;
    }
    const TOutput& out = FOutputs[static_cast<size_t>(part.Thread)];
    const TLine& line = out.Lines[part.FirstLine + FLine];
    if (line.Row > Row) return false;
    ++FLine;
    if (line.Row < Row) continue;
    if (line.Size != Size) return false;
    Pieces.assign(out.Pieces.begin() + line.First, out.Pieces.begin() + line.First + line.Count);
    ++FTaken;
    return true;
  }
  return false;
}

int TQvMemoStrings::TCutAhead::Lines() const {
  size_t n = 0;
  for (const TOutput& o : FOutputs) n += o.Lines.size();
  return static_cast<int>(n);
}

std::unique_ptr<TQvMemoStrings::TCutAhead> TQvMemoStrings::CutAheadForRewrap() {
  return std::make_unique<TCutAhead>(*this);
}

int TQvMemoStrings::RewrapLine(int Index) {
  if (!InRange(Index)) return 0;
  std::vector<TLineRewrap> changed;
  std::vector<int> offsets;
  int next = Index, lines = 0;
  return RewrapRun(Index, Index, 1, {}, offsets, changed, next, lines);
}

int TQvMemoStrings::RewrapRun(int Index, int Last, int MaxLines, const std::vector<int>& Watch,
                              std::vector<int>& WatchOffsets, std::vector<TLineRewrap>& Changed, int& Next,
                              int& Lines, bool bJoin) {
  // A batch ends after the line that brings it past these: the new rows' descriptions and the
  // texts they point into stay small beside the document.
  constexpr size_t kBatchChars = size_t(1) << 20;
  constexpr size_t kBatchRows = 16384;
  Changed.clear();
  WatchOffsets.assign(Watch.size(), -1);
  Lines = 0;
  Next = Index;
  if (!InRange(Index)) return 0;
  const int count = RowCount();
  // The new rows' descriptions are kept from one batch to the next (a whole rewrap stores a
  // hundred batches): a list of their size taken from the heap anew each time is fresh memory
  // each time, whose first touch costs more than filling it.
  static thread_local std::vector<TRowBlocks::TNewRow> rows;
  rows.clear();
  // Lines of several rows: their pieces are cut from their texts joined here (one byte a
  // character when every row of the line is held so, which the new rows then keep), kept until
  // the batch is stored and then written over by the next.
  static thread_local TJoinedTexts<char> byteTexts;
  static thread_local TJoinedTexts<wchar_t> texts;
  byteTexts.Reset();
  texts.Reset();
  static thread_local std::vector<TRowBlocks::TNewRow> lineRows;  // the rows of the line at hand
  std::vector<TAttribute*> recheck;
  struct TShift {
    int Row, Delta;
  };
  std::vector<TShift> shifts;  // the wrap mark's moves, as inserting and deleting would make them
  std::wstring ws;
  TPieces pieces;
  // Every line of the run is cut at one width: the editor measures its text area once.
  const TRunColumns runColumns(FRunColumns, FMemo ? FMemo->GetVisiblePosCount() : 0);
  int spliceFrom = -1, spliceEnd = -1;
  size_t keep = 0, chars = 0;
  int delta = 0, visible = 0;
  int r = Index;
  while (r <= Last && r < count && (MaxLines <= 0 || Lines < MaxLines) && chars < kBatchChars &&
         rows.size() < kBatchRows) {
    // The line's rows, each read once.
    lineRows.clear();
    lineRows.push_back({FRows.Chars(r), FRows.Slot(r)});
    bool bytes = lineRows[0].Chars.Narrow;
    size_t size = lineRows[0].Chars.Len;
    for (int k = r + 1; k < count; ++k) {
      const uintptr_t slot = FRows.Slot(k);
      if (!SlotWrapped(slot)) break;
      lineRows.push_back({FRows.Chars(k), slot});
      bytes = bytes && lineRows.back().Chars.Narrow;
      size += lineRows.back().Chars.Len;
    }
    const int n = static_cast<int>(lineRows.size());
    ++Lines;
    // A line of one row held one byte a character is cut where it is stored; a longer one from
    // its rows joined.
    const TRowChars& stored = lineRows[0].Chars;
    std::string_view line = stored.Bytes();
    std::string* joinedBytes = nullptr;
    size_t joinedAt = 0;
    if (bytes && n > 1) {
      joinedBytes = &byteTexts.Room(size);
      joinedAt = joinedBytes->size();
      for (const TRowBlocks::TNewRow& row : lineRows) joinedBytes->append(row.Chars.Bytes());
      line = std::string_view(joinedBytes->data() + joinedAt, size);
    }
    ws.clear();
    if (!bytes)
      for (int k = 0; k < n; ++k) AppendRowText(r + k, ws);
    // An empty line is one empty row: rows an edit emptied after its first go.
    bool same = (size == 0 || bJoin) && n == 1;
    if ((bJoin || size == 0) && !same) {
      pieces.assign(1, {1, static_cast<int>(size)});
    } else if (!same) {
      bool keepTabs;
      // Rows are numbered here as before this run; the runs before it moved them by the cut
      // ahead's shift.
      if (bytes && !(FCutAhead && FCutAhead->Take(r - FCutAhead->FShift, size, pieces)))
        CutLineOf(line, TQuickKind::qkWrap, pieces, keepTabs);
      else if (!bytes)
        CutLine(ws, TQuickKind::qkWrap, pieces, keepTabs);
      // The rows already hold the line's text as stored: the pieces are cut from it unchanged.
      // Rows of the same lengths hold the same texts, and a line cut as before is left alone.
      same = static_cast<int>(pieces.size()) == n;
      for (int k = 0; k < n && same; ++k)
        same = lineRows[static_cast<size_t>(k)].Chars.Len ==
               static_cast<size_t>(pieces[static_cast<size_t>(k)].second - pieces[static_cast<size_t>(k)].first + 1);
    }
    if (same) {
      if (joinedBytes) joinedBytes->resize(joinedAt);
      // Between two changed lines an unchanged one goes into the new rows as it is.
      if (spliceFrom >= 0) rows.insert(rows.end(), lineRows.begin(), lineRows.end());
      r += n;
      continue;
    }
    if (spliceFrom < 0) spliceFrom = r;
    const int m = static_cast<int>(pieces.size());
    for (size_t w = 0; w < Watch.size(); ++w) {
      if (Watch[w] < r || Watch[w] >= r + n) continue;
      int offset = 0;
      for (int row = r; row < Watch[w]; ++row) offset += static_cast<int>(FRows.Length(row));
      WatchOffsets[w] = offset;
    }
    // A line of one row is cut from its stored characters (one byte each stays so); a longer
    // one from its joined text.
    TRowChars joined{};
    if (joinedBytes) {
      joined = {line.data(), size, true};
    } else if (n > 1) {
      std::wstring& room = texts.Room(ws.size());
      const size_t at = room.size();
      room += ws;
      joined = {room.data() + at, ws.size(), false};
    }
    const TRowChars& source = n > 1 ? joined : stored;
    // Rows the line gains inside a closed fold are hidden with it: they follow a hidden row, or
    // the head of a closed fold, whose own row stays shown.
    const TAttribute* lastOld = TRowBlocks::AttributeOf(lineRows[static_cast<size_t>(n - 1)].Slot);
    const bool hideNew = lastOld && (lastOld->GetHidden() || lastOld->ClosesFollowing());
    int oldStart = 1;  // where row r + k began in the line before the cut
    // Room for the line's rows at once: a growth check a row costs a rewrap of a million rows
    // more than the copy of their texts.
    const size_t base = rows.size();
    rows.resize(base + static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
      const auto& piece = pieces[static_cast<size_t>(k)];
      const size_t from = static_cast<size_t>(piece.first - 1);
      const size_t len = static_cast<size_t>(piece.second - piece.first + 1);
      const TRowChars text{static_cast<const char*>(source.Data) + (source.Narrow ? from : 2 * from), len,
                           source.Narrow};
      chars += len;
      if (k >= n) {
        uintptr_t slot = NewRowSlot(true);
        if (hideNew) {
          auto a = std::make_unique<TAttribute>();
          SlotReset(*a, slot);
          a->SetValue(2, true);  // Hidden; the visible count is kept below
          slot = SlotOf(std::move(a));
        }
        rows[base + static_cast<size_t>(k)] = {text, slot};
        continue;
      }
      const uintptr_t slot = lineRows[static_cast<size_t>(k)].Slot;
      const int oldLength = static_cast<int>(lineRows[static_cast<size_t>(k)].Chars.Len);
      // A row with marks of its own whose text changes is checked again; one without any
      // reads as the line reset.
      if (TAttribute* a = TRowBlocks::AttributeOf(slot); a && !(oldStart == piece.first && oldLength == static_cast<int>(len)))
        recheck.push_back(a);
      oldStart += oldLength;
      rows[base + static_cast<size_t>(k)] = {text, slot};
    }
    for (int k = m; k < n; ++k)
      if (!Attr(r + k)->GetHidden()) --visible;
    if (m > n && !hideNew) visible += m - n;
    shifts.push_back({r + delta + std::min(m, n), m - n});
    Changed.push_back({r, r + delta, n, m});
    delta += m - n;
    keep = rows.size();
    spliceEnd = r + n;
    r += n;
  }
  Next = r + delta;
  if (FCutAhead) FCutAhead->FShift += delta;
  if (spliceFrom < 0) return 0;
  // Unchanged lines after the last changed one stay where they are, and so do their rows.
  rows.resize(keep);
  {
    TMonitorGuard guard(FLock);
    NoteRowsChanged(spliceFrom, RowCount() - spliceEnd);
    FRows.Splice(spliceFrom, spliceEnd - spliceFrom, rows);
    FVisibleCount += visible;
  }
  for (const TShift& s : shifts) {
    if (s.Delta > 0)
      for (int k = 0; k < s.Delta; ++k) ShiftWrapMark(s.Row + k, 1);
    else
      ShiftWrapMark(s.Row, s.Delta);
  }
  for (TAttribute* a : recheck) {
    a->SpellList.clear();
    a->SetSpellCheck(true);
    a->Enabled = true;
  }
  CheckVisibleCount();
  return delta;
}

// =================================================================================================
// Complex scripts

namespace {
using TScriptIsComplex = HRESULT(WINAPI*)(const wchar_t*, int, DWORD);

TScriptIsComplex ScriptIsComplexProc() {
  static const TScriptIsComplex proc = [] {
    HMODULE usp = LoadLibraryW(L"usp10.dll");
    return usp ? reinterpret_cast<TScriptIsComplex>(GetProcAddress(usp, "ScriptIsComplex")) : nullptr;
  }();
  return proc;
}
}  // namespace

bool TQvMemoStrings::IsTextComplex(const std::wstring& s) {
  // Nothing below the combining marks (U+0300) needs shaping; most rows are decided here
  // without a call into the shaping engine.
  if (std::all_of(s.begin(), s.end(), [](wchar_t c) { return c < 0x0300; })) return false;
  TScriptIsComplex proc = ScriptIsComplexProc();
  return proc && proc(s.c_str(), static_cast<int>(s.size()), 1 /* SIC_COMPLEX */) == S_OK;
}

bool TQvMemoStrings::IsTextComplex(int Line) const {
  return InRange(Line) && IsTextComplex(RowString(Line));
}

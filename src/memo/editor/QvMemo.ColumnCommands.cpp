// Commands over a column block: filling, clearing and prefixing it, numbering it, and the
// statistics of the numbers in the selection.
#include <algorithm>
#include <cwctype>

#include "memo/editor/QvMemo.h"
#include "platform/SysUtils.h"

namespace {

// s once per row of rows first..last, joined by CR LF.
std::wstring RowsOf(const std::wstring& s, int first, int last) {
  std::wstring text;
  // The ends may come in either order, because acnColumnFill passes the selection's rows unsorted.
  for (int r = std::min(first, last); r <= std::max(first, last); ++r) {
    // Testing the row too keeps the breaks when s is empty: rows 3 to 5 then give two CR LF, still
    // three rows.
    if (!text.empty() || r != std::min(first, last)) text += L"\r\n";
    text += s;
  }
  return text;
}

}  // namespace

void TQvMemo::acnColumnFill(const std::wstring& s) {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex) || !FColumnMode) return;
  SetColSelText(RowsOf(s, FCaretSet.SelStartY, FCaretSet.SelEndY), true, true, false, false, false);
}

void TQvMemo::acnColumnClear() {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex) || !FColumnMode) return;
  const int width = std::abs(FCaretSet.SelEndX - FCaretSet.SelStartX);
  // A block from column 12 back to column 4 is filled with 8 spaces per row; a zero-width block is
  // left alone.
  if (width >= 1) acnColumnFill(std::wstring(static_cast<size_t>(width), L' '));
}

void TQvMemo::acnColumnInsertBefore(const std::wstring& s) {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
  // Puts a backwards selection into text order, comparing columns only within one row.
  if (sy > ey || (sy == ey && sx > ex)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  const std::wstring text = RowsOf(s, sy, ey);
  // A zero-width block at the start column over the selected rows: the text goes in front.
  FCaretSet.SetSelection(sx, sy, sx, ey);
  FCaretSet.PlaceCaret(sx, ey);
  FCaretSet.SetDrawnCaret(sx, ey);
  const bool wasColumn = FColumnMode;
  FColumnMode = true;
  // The destructor puts the former mode back even if SetColSelText throws.
  struct TRestore {
    TQvMemo& M;
    bool Was;
    ~TRestore() { M.FColumnMode = Was; }
  } restore{*this, wasColumn};
  SetColSelText(text, true, true, false, false, false);
}

void TQvMemo::acnColumnStatistics(TColumnStat& AColStat) {
  // Cleared first, so that without a selection the caller does not keep earlier figures.
  AColStat = TColumnStat{};
  if (!HasSelection()) return;
  const std::wstring text = FColumnMode ? GetColumnSelText() : GetSelText();
  const wchar_t dec = GetDecimalSeparator();
  bool first = true;
  for (std::wstring line : SplitColumnRows(text)) {
    size_t a = 0, b = line.size();
    while (a < b && std::iswspace(line[a])) ++a;
    while (b > a && std::iswspace(line[b - 1])) --b;
    line = line.substr(a, b - a);
    // A row that already holds the separator stays as it is; with a comma as separator, "3.5"
    // becomes "3,5".
    if (line.find(dec) == std::wstring::npos)
      for (wchar_t& c : line)
        if (c == L'.' || c == L',') c = dec;
    auto numeric = [&](wchar_t c) { return (c >= L'0' && c <= L'9') || c == dec; };
    // Cuts away what surrounds the number, so "$12 USD" leaves "12".
    size_t s = 0;
    while (s < line.size() && !numeric(line[s])) ++s;
    size_t e = line.size();
    while (e > s && !numeric(line[e - 1])) --e;
    double value = 0;
    // Skipped rows are not counted, so they do not lower the average.
    if (e <= s || !TryStrToFloat(line.substr(s, e - s), value)) continue;
    // The first number seeds both limits; starting from 0 would give positive numbers a minimum of
    // 0.
    if (first) {
      AColStat.nMin = AColStat.nMax = value;
      first = false;
    }
    AColStat.nSum += value;
    AColStat.nMin = std::min(AColStat.nMin, value);
    AColStat.nMax = std::max(AColStat.nMax, value);
    ++AColStat.nNr;
  }
  // The count test avoids dividing by zero when no row held a number.
  AColStat.nAverage = AColStat.nSum > 0 && AColStat.nNr >= 1 ? AColStat.nSum / AColStat.nNr : 0;
}

// Re-laying out text: aligning the selected rows left, centred or right, re-wrapping a block or
// paragraphs between margins measured in the editor's font, and re-indenting rows by the fold
// structure the background analysis stored in them. Each is one undo step.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/TextRows.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndoBlocks.h"

namespace {

bool IsBlank(wchar_t c) { return c == L'\t' || c == L' ' || c == 0x00A0; }

// Where a re-wrapped line may end: after one of these.
bool IsBreakChar(wchar_t c) {
  switch (c) {
    case 0x00A0:
    case L' ':
    case L'\t':
    case L',':
    case L'.':
    case L':':
    case L';':
    case L'=':
    case L'-':
    case L')':
    case L'}':
    case L'>': return true;
    default: return false;
  }
}

std::wstring JoinCRLF(const std::vector<std::wstring>& Rows) {
  std::wstring out;
  for (size_t i = 0; i < Rows.size(); ++i) {
    if (i) out += L"\r\n";
    out += Rows[i];
  }
  return out;
}

// Tabs become blanks, leading blanks go, and a run of blanks becomes one blank (a lone no-break
// space stays what it is).
std::wstring CollapseBlanks(const std::wstring& s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (!IsBlank(s[i])) {
      out += s[i++];
      continue;
    }
    size_t e = i;
    while (e < s.size() && IsBlank(s[e])) ++e;
    if (!out.empty()) out += (e - i == 1 && s[i] == 0x00A0) ? s[i] : L' ';
    i = e;
  }
  return out;
}

// The right edge in columns: the editor's right margin for none, and 80 without one either.
int RightEdge(int mRight, int EditorMargin) {
  if (mRight > 0) return mRight;
  return EditorMargin >= 1 ? EditorMargin : 80;
}

}  // namespace

// ---- Block alignment -------------------------------------------------------------------------------

void TQvMemo::BlockAlign(int Kind, int mLeft, int mRight) {
  if (!CommandAllowed(cgRDHM)) return;
  TQvMemoStrings* lines = GetLines();
  if (!lines || lines->GetCount() == 0) return;
  if (!HasSelection()) SelectAll(true);
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  OrderSelection(sx, sy, ex, ey, false);
  sy = std::clamp(sy, 0, lines->GetCount() - 1);
  ey = std::clamp(ey, 0, lines->GetCount() - 1);
  // A selection ending at the start of a row leaves that row alone.
  if (ey > sy && ex == 0) --ey;
  SetSelection2(0, sy, lines->GetLineLength(ey), ey, false, false);
  const std::wstring old = GetSelText();
  std::vector<std::wstring> rows = SplitTextRows(old, TTrailingBreak::EmptyRow);
  for (std::wstring& row : rows) {
    // A row of nothing but blanks has no text to place: it is left as it stands, not padded to
    // the margin with blanks that would only trail.
    if (std::all_of(row.begin(), row.end(), [](wchar_t c) { return c <= L' ' || c == 0x00A0; })) continue;
    if (Kind == 0) {
      size_t a = 0;
      while (a < row.size() && (row[a] == L' ' || row[a] == 0x00A0)) ++a;
      row = std::wstring(static_cast<size_t>(std::max(mLeft, 0)), L' ') + row.substr(a);
      continue;
    }
    size_t a = 0, b = row.size();
    while (a < b && row[a] <= L' ') ++a;
    while (b > a && row[b - 1] <= L' ') --b;
    const std::wstring t = row.substr(a, b - a);
    const int room = mRight - static_cast<int>(t.size());
    const int pad = Kind == 1 ? room / 2 : room;
    row = std::wstring(static_cast<size_t>(std::max(pad, 0)), L' ') + t;
  }
  const std::wstring result = JoinCRLF(rows);
  if (result != old) SetSelText(result);
}

void TQvMemo::acnBlockAlignLeft(int mLeft, int mRight) { BlockAlign(0, mLeft, mRight); }
void TQvMemo::acnBlockAlignCenter(int mLeft, int mRight) { BlockAlign(1, mLeft, mRight); }
void TQvMemo::acnBlockAlignRight(int mLeft, int mRight) { BlockAlign(2, mLeft, mRight); }

// ---- Re-wrapping -------------------------------------------------------------------------------------

int TQvMemo::FitLine(const std::wstring& S, size_t From, int W) {
  const size_t rest = S.size() - std::min(From, S.size());
  if (rest == 0) return 0;
  // Every character that shows takes a pixel at least: no more than W + 1 of them can fit, so
  // only that much of a long paragraph is measured.
  const size_t window = std::min(rest, static_cast<size_t>(std::max(W, 0)) + 1);
  const size_t tab = static_cast<size_t>(std::max(GetTabSize(), 1));
  std::wstring shown;
  std::vector<size_t> ends;  // the shown length after each real character
  ends.reserve(window);
  for (size_t i = 0; i < window; ++i) {
    const wchar_t c = S[From + i];
    if (c == L'\t')
      shown.append(tab - shown.size() % tab, L' ');
    else
      shown += c;
    ends.push_back(shown.size());
  }
  const size_t fitShown = static_cast<size_t>(std::max(TextFitCount(shown, std::max(W, 0)), 0));
  size_t fit = 0;
  while (fit < window && ends[fit] <= fitShown) ++fit;
  // n: the first character that does not fit, from 1.
  const long long n = static_cast<long long>(fit) + 1;
  if (n > static_cast<long long>(rest)) return static_cast<int>(rest);
  long long end = 0;
  for (long long p = n; p >= 1 && p > n - 15; --p)
    if (IsBreakChar(S[From + static_cast<size_t>(p - 1)])) {
      end = p;
      break;
    }
  if (end == 0) end = n - 15;
  if (end <= 0) return static_cast<int>(rest);
  // Blanks after the end stay on this line rather than starting the next.
  while (static_cast<size_t>(end) < rest && IsBlank(S[From + static_cast<size_t>(end)])) ++end;
  return static_cast<int>(end);
}

void TQvMemo::ReformatLines(int mLeft, int mRight, int StartLine, int EndLine, bool bParagraph, bool bIndentFirst,
                            bool bIndentFollowing) {
  (void)StartLine;
  (void)EndLine;
  const int cell = std::max(GetCellSize().W, 1);
  const int right = RightEdge(mRight, GetRightMargin());
  const int left = std::max(mLeft, 0);
  const std::wstring margin(static_cast<size_t>(left), L' ');
  const std::wstring old = GetSelText();
  std::vector<std::wstring> out;
  // Cuts Text into lines of width W (Follow: the width and prefix of every line after the first).
  auto cut = [&](const std::wstring& Text, int W, int FollowW, const std::wstring& FollowPrefix) {
    size_t at = 0;
    bool first = true;
    while (at < Text.size()) {
      const int take = std::max(FitLine(Text, at, first ? W : FollowW), 1);
      out.push_back((first ? std::wstring() : FollowPrefix) + margin + Text.substr(at, static_cast<size_t>(take)));
      at += static_cast<size_t>(take);
      first = false;
    }
  };
  if (bParagraph) {
    const int W = std::max(right * cell, 8 * cell) - left;
    const int followW = bIndentFollowing ? W - std::max(GetTabSize(), 1) * cell : W;
    const std::wstring followPrefix = bIndentFollowing ? L"\t" : L"";
    std::vector<std::wstring> para;
    auto flush = [&] {
      if (para.empty()) return;
      std::wstring joined;
      for (size_t i = 0; i < para.size(); ++i) {
        if (i) joined += L' ';
        joined += para[i];
      }
      std::wstring text = CollapseBlanks(joined);
      if (bIndentFirst) text.insert(text.begin(), L'\t');
      cut(text, W, followW, followPrefix);
      para.clear();
    };
    for (const std::wstring& row : SplitTextRows(old, TTrailingBreak::EmptyRow)) {
      size_t b = row.size();
      while (b > 0 && (row[b - 1] == L' ' || row[b - 1] == 0x00A0)) --b;
      if (b == 0) {
        // An empty row ends the paragraph above it and stays an empty line.
        flush();
        out.emplace_back();
      } else {
        para.push_back(row.substr(0, b));
      }
    }
    flush();
  } else {
    const int columns = right - 2 * left > 29 ? right - left : left + 30;
    const int W = std::max(columns * cell, 8 * cell) - left;
    std::wstring text = old;
    std::replace(text.begin(), text.end(), L'\r', L' ');
    std::replace(text.begin(), text.end(), L'\n', L' ');
    cut(CollapseBlanks(text), W, W, std::wstring());
  }
  const std::wstring result = JoinCRLF(out);
  if (result != old) SetSelText(result);
}

void TQvMemo::acnReformatBlock(int mLeft, int mRight, bool bIndent) {
  if (!CommandAllowed(cgRDHM) || !HasSelection()) return;
  TQvMemoStrings* lines = GetLines();
  if (!lines || lines->GetCount() == 0) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  OrderSelection(sx, sy, ex, ey, false);
  sy = std::clamp(sy, 0, lines->GetCount() - 1);
  ey = std::clamp(ey, 0, lines->GetCount() - 1);
  if (ey > sy && ex == 0) --ey;
  if (bIndent) {
    const std::wstring first = lines->Get(sy);
    mLeft = 0;
    while (mLeft < static_cast<int>(first.size()) && (first[static_cast<size_t>(mLeft)] == L' ' ||
                                                      first[static_cast<size_t>(mLeft)] == L'\t'))
      ++mLeft;
  }
  SetSelection2(0, sy, lines->GetLineLength(ey), ey, false, false);
  ReformatLines(mLeft, mRight, sy, ey, false, false, false);
}

void TQvMemo::acnReformatParagraph(int mLeft, int mRight, bool bIndentFirst, bool bIndentFollowing) {
  if (!CommandAllowed(cgRDHM)) return;
  TQvMemoStrings* lines = GetLines();
  if (!lines || lines->GetCount() == 0) return;
  const bool hadSelection = HasSelection();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  if (!hadSelection) {
    sy = ey = GetCurY();
  }
  OrderSelection(sx, sy, ex, ey, false);
  const int last = lines->GetCount() - 1;
  sy = std::clamp(sy, 0, last);
  ey = std::clamp(ey, 0, last);
  ClearSelection(false);
  while (sy < ey && lines->IsLineBlank(sy)) ++sy;
  if (lines->IsLineBlank(sy)) return;
  auto emptyTrimmed = [&](int row) {
    const std::wstring s = lines->Get(row);
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c <= L' '; });
  };
  if (!hadSelection) {
    while (sy > 0 && !emptyTrimmed(sy - 1)) --sy;
    ey = sy;
    while (ey < last && !emptyTrimmed(ey + 1)) ++ey;
  }
  SetSelection2(0, sy, lines->GetLineLength(ey), ey, false, false);
  ReformatLines(mLeft, mRight, sy, ey, true, bIndentFirst, bIndentFollowing);
}

// ---- Indentation by folds ----------------------------------------------------------------------------

void TQvMemo::IndentByFold() {
  TQvMemoStrings* lines = GetLines();
  if (!lines || lines->GetCount() == 0) return;
  TMemoHaltWorker halt(*this);
  const int count = lines->GetCount();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  // The undo step names its rows by the selection's two rows, equal ones standing for the whole
  // document; a selection inside one row therefore takes the whole document too.
  const bool whole = !HasSelection() || sy == ey;
  int first = 0, lastRow = count - 1;
  std::unique_ptr<TIndentByFoldUndo> undo;
  if (whole) {
    ClearSelection(false);
    undo = std::make_unique<TIndentByFoldUndo>(this, GetCurX(), GetCurY(), GetCurX(), GetCurY());
  } else {
    undo = std::make_unique<TIndentByFoldUndo>(this, sx, sy, ex, ey);
    first = std::clamp(std::min(sy, ey), 0, count - 1);
    lastRow = std::clamp(std::max(sy, ey), 0, count - 1);
  }
  const bool spaces = GetTabAsSpaces();
  const int tab = std::max(GetTabSize(), 1);
  auto indent = [&](long long k) {
    if (k <= 0) return std::wstring();
    return spaces ? std::wstring(static_cast<size_t>(k * tab), L' ') : std::wstring(static_cast<size_t>(k), L'\t');
  };
  std::vector<std::wstring>& entries = undo->IndentList();
  bool changed = false;
  long long level = 0;
  {
    TMemoLinesDetached detached(*this);
    for (int r = first; r <= lastRow; ++r) {
      const TAttribute& a = lines->ReadLineAttribute(r);
      if (a.GetWrapped()) continue;
      const std::wstring s = lines->Get(r);
      size_t b = 0;
      while (b < s.size() && (IsBlank(s[b]) || s[b] == 0x00B7)) ++b;
      const std::wstring oldIndent = s.substr(0, b);
      std::wstring row;
      if (b == s.size()) {
        // Nothing but blanks: the row is emptied, and undo puts the blanks back.
        entries.push_back(L"0=" + oldIndent);
      } else {
        const bool head = a.GetNodeHead(), begin = a.GetNodeBegin(), end = a.GetNodeEnd();
        const bool comment = a.GetNodeComment(), before = a.GetNodeEndBefore();
        std::wstring ind;
        if (before) {
          ind = indent(level);
          --level;
        } else if (head && !end && !comment) {
          ind = indent(level);
          ++level;
        } else if (begin && !end && !comment) {
          ind = indent(level - 1);
        } else if (end && !head && !comment) {
          ind = indent(level - 1);
          --level;
        } else {
          ind = indent(level);
        }
        entries.push_back(std::to_wstring(ind.size()) + L"=" + oldIndent);
        row = ind + s.substr(b);
      }
      if (row != s) {
        lines->SetAt(r, row);
        ChangeLineHistory(r);
        changed = true;
      }
    }
  }
  if (!changed) return;
  GetUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(first);
  if (GetLSPSyncronized()) LSPMemoChangeSet(first, lastRow, true);
  LinesChanged(true, false, true);
  Invalidate();
}

void TQvMemo::acnIndentByFold() {
  if (!CommandAllowed(cgRDHM)) return;
  IndentByFold();
}

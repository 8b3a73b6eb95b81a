// The editor component's commands that change many lines at once: the whole-document clean-ups
// (tabs and spaces, trailing blanks, zero-width and chosen characters, text inserted at line
// starts and ends, the final line break a save adds), the removal of blank, trailing, marked and
// duplicate lines, and sorting.
// Each records one undo step whose redo runs the command again. Each first ends multi-cursor
// editing: it acts on the caret and the selection, and extra cursors would stand on text it moved.
#include <algorithm>
#include <array>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <numeric>
#include <unordered_set>

#include "common/QvUniUtils.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "memo/editor/SuperSort.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {

// The last row of the logical line that starts at row.
int LastRowOfLine(const TQvMemoStrings& lines, int row) {
  while (row + 1 < lines.GetCount() && lines.GetLineAttribute(row + 1)->GetWrapped()) ++row;
  return row;
}

// The first row of the logical line that holds row.
int FirstRowOfLine(const TQvMemoStrings& lines, int row) {
  while (row > 0 && row < lines.GetCount() && lines.GetLineAttribute(row)->GetWrapped()) --row;
  return row;
}

// Every row of the logical line that starts at row is blank: under word wrap a line of spaces
// and text can break into a row of spaces alone, and that line is not blank.
bool LineIsBlank(const TQvMemoStrings& lines, int row) {
  const int last = LastRowOfLine(lines, row);
  for (int r = row; r <= last; ++r)
    if (!lines.IsLineBlank(r)) return false;
  return true;
}

int LogicalLineOf(TQvCustomMemo& m, int row) {
  int x = 0, y = row;
  m.GetUnwrappedPos(x, y);
  return y;
}

// The frame of a command that rewrites lines one by one: the bulk command's frame, the store's
// wrap cursor reset; the caret returned to its visual column (or the row's end) at the end,
// also after a failure.
// A column between the two halves of a surrogate pair is no place for the caret or a
// selection's end: such a column, left by rows that changed under it, goes before the pair.
int OutsidePair(const TQvMemoStrings& Lines, int y, int x) {
  if (y < 0 || y >= Lines.GetCount() || x <= 0 || x >= Lines.GetLineLength(y)) return x;
  const std::wstring row = Lines.Get(y);
  const size_t i = static_cast<size_t>(x);
  return IS_HIGH_SURROGATE(row[i - 1]) && IS_LOW_SURROGATE(row[i]) ? x - 1 : x;
}

class TRewriteFrame {
 public:
  TRewriteFrame(TQvMemo& Memo, bool bClearSelection)
      : FMemo(Memo),
        FClearSelection(bClearSelection),
        FRow(Memo.GetCurY()),
        FVisualX(Memo.FromRealCursorPos(Memo.GetCurY(), Memo.GetCurX())),
        FBulk(Memo) {
    if (bClearSelection) FMemo.ClearSelection(false);
    FMemo.GetInternalLines()->InitSetText();
  }
  ~TRewriteFrame() {
    TQvMemoStrings& lines = *FMemo.GetInternalLines();
    // Under word wrap the lines above the view may now take more or fewer rows: the top row's
    // logical line, which turns rows into lines, is worked out again.
    if (FMemo.GetWordWrap() || FMemo.GetForceWrap()) FMemo.ResetTopLine();
    const int y = std::clamp(FRow, 0, std::max(lines.GetCount() - 1, 0));
    const int x = std::min(FMemo.ToRealCursorPos(y, FVisualX, std::wstring()), lines.GetLineLength(y));
    FMemo.SetCaretFields(OutsidePair(lines, y, std::max(x, 0)), y);
    // Rows changed their lengths (and, wrapped, their number): a cleared selection stands on
    // the caret again, a kept one stays inside the rows.
    if (FClearSelection) {
      FMemo.ClearSelection(false);
    } else {
      int sx = FMemo.GetSelStartX(), sy = FMemo.GetSelStartY(), ex = FMemo.GetSelEndX(),
          ey = FMemo.GetSelEndY();
      const int last = std::max(lines.GetCount() - 1, 0);
      sy = std::clamp(sy, 0, last);
      ey = std::clamp(ey, 0, last);
      FMemo.SetSelectionSilent(OutsidePair(lines, sy, std::clamp(sx, 0, lines.GetLineLength(sy))), sy,
                               OutsidePair(lines, ey, std::clamp(ex, 0, lines.GetLineLength(ey))), ey);
    }
  }
  TRewriteFrame(const TRewriteFrame&) = delete;
  TRewriteFrame& operator=(const TRewriteFrame&) = delete;

 private:
  TQvMemo& FMemo;
  bool FClearSelection;
  int FRow, FVisualX;
  TMemoBulkCommand FBulk;
};

// Rewrites the logical lines that start in rows from..to with Transform (old text -> new text;
// false or an equal text: unchanged). Every changed line is flagged, reported as a change
// record, and its number and old text go to the step's list. Placeholder rows of comparison
// mode are left alone.
template <class Transform>
void RewriteLines(TQvMemo& m, int from, int to, TReplaceAllUndo& step, Transform&& transform) {
  TQvMemoStrings& lines = *m.GetInternalLines();
  int r = FirstRowOfLine(lines, std::max(from, 0));
  int n = LogicalLineOf(m, r);
  for (; r <= to && r < lines.GetCount(); ++n) {
    int rows = 1;
    std::wstring old = lines.GetUnwrappedLine(r, rows);
    std::wstring neu;
    if (!lines.GetLineAttribute(r)->Enabled || !transform(old, neu) || neu == old) {
      r += std::max(rows, 1);
      continue;
    }
    m.ChangeLineHistory(r);
    const int next = lines.PutQuickLine(r, neu);
    step.AddOldLine(n, std::move(old));
    m.LSPMemoChangeSet(r, next - 1, false);
    to += (next - r) - rows;
    r = next;
  }
}

// Runs a rewrite into a new whole-document step of the given kind and adds the step when any
// line changed, also when the rewrite fails part way: the lines it changed can be undone.
template <class Rewrite>
void RunOldLinesStep(TQvMemo& m, const std::wstring& undoText, Rewrite&& rewrite,
                     const std::function<void(TReplaceAllUndo&)>& fill = nullptr) {
  auto undo = std::make_unique<TReplaceAllUndo>();
  auto add = [&] {
    if (undo->GetOldLines().empty()) return;
    undo->SetUndoData(&m, m.GetCurX(), m.GetCurY(), m.GetCurX(), m.GetCurY(), undoText, false);
    if (fill) fill(*undo);
    m.GetInternalUndoList()->Add(std::move(undo));
  };
  try {
    rewrite(*undo);
  } catch (...) {
    add();
    throw;
  }
  add();
}

// The leading blanks (spaces and no-break spaces) or trailing ones removed; tabs stay.
bool IsTrimBlank(wchar_t c) {
  return c == L' ' || c == 0xA0;
}

std::wstring CharacterOfCode(int code) {
  if (code < 0 || code > 0x10FFFF) return std::wstring();
  if (code < 0x10000) return std::wstring(1, static_cast<wchar_t>(code));
  const int v = code - 0x10000;
  return std::wstring{static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
}

}  // namespace

// =================================================================================================
// Whole-document clean-ups

void TQvMemo::acnConvertTabsToSpaces(bool bSave) {
  // Comparison mode is no refusal: its placeholder rows are skipped.
  if (!CommandAllowed(cgReadOnly | cgHex | cgMultiEdit)) return;
  {
    TRewriteFrame frame(*this, !bSave);
    const int tab = GetTabSize();
    RunOldLinesStep(*this, std::wstring(1, replaceall::kTabsToSpaces), [&](TReplaceAllUndo& step) {
      RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, step,
                   [tab](const std::wstring& s, std::wstring& out) {
                     bool changed = false;
                     out = TQvUniUtils::WConvertTabToSpace(s, tab, changed);
                     return changed;
                   });
    });
  }
  Invalidate();
}

void TQvMemo::acnConvertSpacesToTabs(bool bLeadingOnly) {
  if (!CommandAllowed(cgRDHM)) return;
  {
    TRewriteFrame frame(*this, true);
    const int tab = GetTabSize();
    RunOldLinesStep(
        *this, std::wstring(1, bLeadingOnly ? replaceall::kLeadingSpacesToTabs : replaceall::kSpacesToTabs),
        [&](TReplaceAllUndo& step) {
          RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, step,
                       [tab, bLeadingOnly](const std::wstring& s, std::wstring& out) {
                         bool changed = false;
                         out = TQvUniUtils::WConvertSpaceToTab(s, tab, bLeadingOnly, changed);
                         return changed;
                       });
        });
  }
  Invalidate();
}

void TQvMemo::acnRemoveZeroWidthSpaces() {
  if (!CommandAllowed(cgRDHM)) return;
  {
    TRewriteFrame frame(*this, true);
    RunOldLinesStep(*this, std::wstring(1, replaceall::kZeroWidth), [&](TReplaceAllUndo& step) {
      RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, step,
                   [](const std::wstring& s, std::wstring& out) {
                     bool changed = false;
                     out = TQvUniUtils::WRemoveZeroWidthSpaces(s, changed);
                     return changed;
                   });
    });
  }
  Invalidate();
}

void TQvMemo::acnRemoveTrailingWhiteSpaces(bool bSave) {
  // The hex view refuses too: its rows are bytes, not lines.
  if (!CommandAllowed(cgReadOnly | cgHex) || GetInternalLines()->GetCount() == 0) return;
  ExitMultiEditMode();
  {
    TRewriteFrame frame(*this, !bSave);
    std::wstring entries;
    auto add = [&] {
      if (entries.empty()) return;
      auto undo = std::make_unique<TReplaceAllUndo>();
      undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(),
                        replaceall::kTrailingBlanks + entries + replaceall::kTrailingBlanks, false);
      GetInternalUndoList()->Add(std::move(undo));
    };
    try {
      // A line's blanks end its last row and, under word wrap, may fill it and end the rows
      // before it; the tail goes back at the line's end on undo. A tail holds blanks only, so
      // the entries cannot be mistaken.
      TQvMemoStrings& lines = *GetInternalLines();
      const bool wrapped = GetWordWrap() || GetForceWrap();
      int n = 0;
      for (int r = 0; r < lines.GetCount(); ++n) {
        if (lines.GetLineAttribute(r)->Enabled) {
          const std::wstring tail = lines.RemoveLineTrailingBlanks(r);
          if (!tail.empty()) {
            ChangeLineHistory(r);
            entries += std::to_wstring(n) + L":" + tail + L"|";
            if (wrapped) RewrapRows(r, LastRowOfLine(lines, r));
            LSPMemoChangeSet(r, LastRowOfLine(lines, r), false);
          }
        }
        r = LastRowOfLine(lines, r) + 1;
      }
    } catch (...) {
      add();
      throw;
    }
    add();
  }
  Invalidate();
  RecordMacroStep(cmdTrimTrailingSpaces);
}

void TQvMemo::acnRemoveCharacterFromText(const std::wstring& wc) {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgMultiEdit)) return;
  int code = 0;
  try {
    code = StrToInt(wc);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  const std::wstring ch = CharacterOfCode(code);
  if (ch.empty()) return;
  {
    TRewriteFrame frame(*this, true);
    RunOldLinesStep(*this, replaceall::kRemoveCharacters + wc, [&](TReplaceAllUndo& step) {
      RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, step,
                   [&ch](const std::wstring& s, std::wstring& out) {
                     if (s.find(ch) == std::wstring::npos) return false;
                     out.clear();
                     for (size_t at = 0; at < s.size();) {
                       if (s.compare(at, ch.size(), ch) == 0) {
                         at += ch.size();
                       } else {
                         out += s[at++];
                       }
                     }
                     return true;
                   });
    });
  }
  Invalidate();
}

void TQvMemo::acnRemoveCharactersFromText(const std::wstring& ws) {
  ExitMultiEditMode();
  if (ws.empty()) return;
  size_t at = 0;
  while (at <= ws.size()) {
    const size_t semi = ws.find(L';', at);
    if (semi == std::wstring::npos) {
      if (at < ws.size()) acnRemoveCharacterFromText(ws.substr(at));
      break;
    }
    acnRemoveCharacterFromText(ws.substr(at, semi - at));
    at = semi + 1;
  }
}

void TQvMemo::acnInsertText(const std::wstring& wStart, const std::wstring& wEnd, bool bNonBlankStart,
                            bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines, int nInc) {
  if (!CommandAllowed(cgRDHM)) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  if (sy > ey || (sy == ey && sx > ex)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  if (!HasSelection()) {
    // Without a selection the line of the caret.
    sy = ey = GetCurY();
  } else if (ey > sy && ex == 0) {
    --ey;
  }
  InsertTextInLines(sy, ey, wStart, wEnd, bNonBlankStart, bTrimStart, bTrimEnd, bSkipBlankLines, nInc);
}

void TQvMemo::InsertTextInLines(int F, int L, const std::wstring& wStart, const std::wstring& wEnd,
                                bool bNonBlankStart, bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines,
                                int nInc) {
  if (!CommandAllowed(cgRDHM)) return;
  F = std::clamp(F, 0, GetInternalLines()->GetCount() - 1);
  L = std::clamp(L, F, GetInternalLines()->GetCount() - 1);
  // Numbering: the first run of digits in wStart is the start number.
  std::wstring prefix = wStart, suffix;
  long long number = 0;
  if (nInc > 0) {
    const size_t d0 = wStart.find_first_of(L"0123456789");
    if (d0 != std::wstring::npos) {
      size_t d1 = d0;
      while (d1 < wStart.size() && wStart[d1] >= L'0' && wStart[d1] <= L'9') ++d1;
      prefix = wStart.substr(0, d0);
      suffix = wStart.substr(d1);
      number = std::stoll(wStart.substr(d0, std::min<size_t>(d1 - d0, 15)));
    } else {
      prefix = wStart;
    }
  }
  // Logical lines, read before the edit: word wrap may be switched before the redo runs the
  // command again, and the lines the edit lengthens take other rows.
  const int firstLine = LogicalLineOf(*this, F), lastLine = LogicalLineOf(*this, L);
  {
    TRewriteFrame frame(*this, false);
    int k = 0;
    auto rewrite = [&](TReplaceAllUndo& step) {
      RewriteLines(*this, F, L, step, [&](const std::wstring& s, std::wstring& out) {
        if (bSkipBlankLines && s.empty()) return false;
        out = s;
        if (bTrimStart) {
          size_t i = 0;
          while (i < out.size() && IsTrimBlank(out[i])) ++i;
          out.erase(0, i);
        }
        if (bTrimEnd) {
          size_t i = out.size();
          while (i > 0 && IsTrimBlank(out[i - 1])) --i;
          out.erase(i);
        }
        const std::wstring front =
            nInc > 0 ? prefix + std::to_wstring(number + static_cast<long long>(k) * nInc) + suffix : wStart;
        ++k;
        if (!front.empty()) {
          size_t at = 0;
          if (bNonBlankStart) {
            at = out.find_first_not_of(L" \t");
            // A row of blanks only takes the text in front of its last character.
            if (at == std::wstring::npos) at = out.empty() ? 0 : out.size() - 1;
          }
          out.insert(at, front);
        }
        if (nInc <= 0) out += wEnd;
        return true;
      });
    };
    RunOldLinesStep(*this, std::wstring(1, replaceall::kInsertText), rewrite, [&](TReplaceAllUndo& undo_) {
      TReplaceAllUndo* undo = &undo_;
      undo->SetStartString(wStart);
      undo->SetEndString(wEnd);
      undo->SetNonBlankStart(bNonBlankStart);
      undo->SetTrimStart(bTrimStart);
      undo->SetTrimEnd(bTrimEnd);
      undo->SetSkipBlankLines(bSkipBlankLines);
      undo->SetIncrement(nInc);
      undo->SetStartLine(firstLine);
      undo->SetEndLine(lastLine);
    });
  }
  Invalidate();
}

// =================================================================================================
// Removing lines

namespace {
// The selected rows in text order widened to whole logical lines; false when the selection
// lies on one row.
bool SelectedRows(TQvMemo& m, int& first, int& last) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  m.GetSelection(sx, sy, ex, ey);
  first = std::min(sy, ey);
  last = std::max(sy, ey);
  return first != last;
}

// No row of first..last (nor the row after) continues a wrapped line: each row is a line.
bool RowsAreLines(const TQvMemoStrings& lines, int first, int last) {
  for (int r = first; r <= last + 1 && r < lines.GetCount(); ++r)
    if (lines.ReadLineAttribute(r).GetWrapped()) return false;
  return true;
}

// The rows of first..last that equal an earlier non-empty row of the range, ascending. Each row
// is read once in place and only its hash is kept, in a table that holds row numbers; texts are
// compared only where hashes agree. No copy of the texts is made: for a million rows it would
// be the largest piece of fresh memory the command takes, and a heap left with many freed
// pieces serves what comes after slowly. The rows are hashed a few at a time and their places
// in the table fetched into the cache before they are looked at.
std::vector<int> RepeatedRows(const TQvMemoStrings& lines, int first, int last) {
  std::vector<int> out;
  last = std::min(last, lines.GetCount() - 1);
  if (last <= first) return out;
  const size_t n = static_cast<size_t>(last - first + 1);
  // A row's text as the store lends it: valid until the next row is read.
  auto text = [&](size_t i) { return lines.GetPointerToListItem(first + static_cast<int>(i))->FString; };
  std::vector<uint32_t> hashes(n);
  size_t size = 16;
  while (size < 2 * n) size *= 2;
  const size_t mask = size - 1;
  std::vector<int> table(size, -1);
  const std::hash<std::wstring_view> hash;
  constexpr size_t kBatch = 16;
  size_t full[kBatch];
  bool empty[kBatch];
  std::wstring held;
  for (size_t from = 0; from < n; from += kBatch) {
    const size_t count = std::min(kBatch, n - from);
    for (size_t k = 0; k < count; ++k) {
      const std::wstring_view t = text(from + k);
      empty[k] = t.empty();  // an empty row is never a repeat
      if (empty[k]) continue;
      full[k] = hash(t);
      hashes[from + k] = static_cast<uint32_t>(full[k] ^ (full[k] >> 32));
      __builtin_prefetch(&table[full[k] & mask]);
    }
    for (size_t k = 0; k < count; ++k) {
      if (empty[k]) continue;
      const size_t i = from + k;
      bool isHeld = false;
      for (size_t at = full[k] & mask;; at = (at + 1) & mask) {
        const int j = table[at];
        if (j < 0) {
          table[at] = static_cast<int>(i);
          break;
        }
        if (hashes[static_cast<size_t>(j)] != hashes[i]) continue;
        // Row i is held, as reading row j takes the store's loan of the row read before back.
        if (!isHeld) {
          held.assign(text(i));
          isHeld = true;
        }
        if (text(static_cast<size_t>(j)) == held) {
          out.push_back(first + static_cast<int>(i));
          break;
        }
      }
    }
  }
  return out;
}

// Removes the rows Rows (ascending; each a line of its own) as a removal one at a time from
// the top would, but each run of neighbouring rows in one step: each removal is reported at the
// row it has at its turn, and with bMarkAbove the row above it gets a change mark (once per
// removal). Done counts the rows removed so far, which are always the first ones of Rows: after
// a failure the caller keeps the record of those only.
void DeleteRowRuns(TQvMemo& m, const std::vector<int>& Rows, bool bMarkAbove, size_t& Done) {
  TQvMemoStrings& lines = *m.GetInternalLines();
  Done = 0;
  while (Done < Rows.size()) {
    size_t end = Done + 1;
    while (end < Rows.size() && Rows[end] == Rows[end - 1] + 1) ++end;
    const int at = Rows[Done] - static_cast<int>(Done);
    lines.DeleteLinesSilent(at, at + static_cast<int>(end - Done) - 1, false);
    const size_t from = Done;
    Done = end;
    for (size_t k = from; k < end; ++k) {
      m.LSPMemoChangeDelete(at, false);
      if (bMarkAbove && at > 0) m.ChangeLineHistory(at - 1);
    }
  }
}

void Widen(const TQvMemoStrings& lines, int& first, int& last) {
  first = FirstRowOfLine(lines, std::clamp(first, 0, lines.GetCount() - 1));
  last = LastRowOfLine(lines, std::clamp(last, first, lines.GetCount() - 1));
}
}  // namespace

void TQvMemo::DeleteBlankLines(int nFrom, int nTo) {
  if (!CommandAllowed(cgRDHM) || GetInternalLines()->GetCount() < 2) return;
  int first = nFrom, last = nTo;
  bool restore = false;
  if (nFrom < 0) {
    restore = SelectedRows(*this, first, last);
    if (!restore) {
      first = 0;
      last = GetInternalLines()->GetCount() - 1;
    }
  }
  Widen(*GetInternalLines(), first, last);
  const int x0 = GetCurX(), y0 = GetCurY();
  auto undo = std::make_unique<TDeleteBlankLinesUndo>();
  undo->SetSelection(this, 0, first, GetInternalLines()->GetLineLength(last), last);
  std::wstring numbers;
  {
    TMemoBulkCommand bulk(*this);
    try {
      // Whole lines are tested and removed: the record puts back each line's whole text.
      int r = first;
      while (r <= last && r < GetInternalLines()->GetCount()) {
        const int end = LastRowOfLine(*GetInternalLines(), r);
        if (!LineIsBlank(*GetInternalLines(), r)) {
          r = end + 1;
          continue;
        }
        if (GetInternalLines()->GetCount() <= end - r + 1) break;  // the one line left stays
        // Recorded before the row goes: a failure after it still leaves the row undoable.
        numbers += std::to_wstring(LogicalLineOf(*this, r)) + L"|";
        undo->AddBlankLine(*GetInternalLines(), r);
        if (r > 0) ChangeLineHistory(r - 1);
        const int before = GetInternalLines()->GetCount();
        GetInternalLines()->DeleteSilent(r, true);
        last -= before - GetInternalLines()->GetCount();
        LSPMemoChangeDelete(r, false);
      }
    } catch (...) {
      if (!numbers.empty()) {
        undo->SetUndoData(this, x0, y0, GetCurX(), GetCurY(), numbers, false);
        GetInternalUndoList()->Add(std::move(undo));
      }
      throw;
    }
  }
  if (numbers.empty()) return;
  last = std::clamp(last, 0, GetInternalLines()->GetCount() - 1);
  const int endX = GetInternalLines()->GetLineLength(last);
  // The caret first: a cleared selection stands on it.
  SetCaretFields(endX, last);
  if (restore)
    SetSelectionSilent(0, std::min(first, last), endX, last);
  else
    ClearSelection(false);
  undo->SetUndoData(this, x0, y0, endX, last, numbers, false);
  GetInternalUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(std::max(first, 0));
  LinesChanged(true, false, true);
}

void TQvMemo::CompressLines(bool bPreserveOneBlankLine) {
  if (!CommandAllowed(cgRDHM)) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  int first = 0, last = GetInternalLines()->GetCount() - 1;
  if (HasSelection()) {
    first = std::min(sy, ey);
    last = std::max(sy, ey);
  }
  Widen(*GetInternalLines(), first, last);
  auto undo = std::make_unique<TCompressLinesUndo>();
  // The selection as it stood: a caret alone means the whole document, also for redo.
  undo->SetSelection(this, FromRealCursorPos(sy, sx), sy, FromRealCursorPos(ey, ex), ey);
  undo->SetPreserveOneBlankLine(bPreserveOneBlankLine);
  const int x0 = GetCurX(), y0 = GetCurY();
  std::wstring numbers;
  {
    TMemoBulkCommand bulk(*this);
    // The row is reported once it is gone: a failure in the report leaves the record and the
    // rows in agreement.
    auto remove = [&](int r) {
      numbers += std::to_wstring(LogicalLineOf(*this, r)) + L"|";
      undo->AddBlankLine(*GetInternalLines(), r);
      const int before = GetInternalLines()->GetCount();
      GetInternalLines()->DeleteSilent(r, true);
      last -= before - GetInternalLines()->GetCount();
      LSPMemoChangeDelete(r, false);
    };
    try {
      int r = first;
      // Whole lines are tested and removed: the record puts back each line's whole text.
      while (r <= last && r < GetInternalLines()->GetCount()) {
        const int end = LastRowOfLine(*GetInternalLines(), r);
        if (!LineIsBlank(*GetInternalLines(), r)) {
          ChangeLineHistory(r);
          r = end + 1;
          continue;
        }
        int run = 1;
        for (int q = end + 1; q <= last && q < GetInternalLines()->GetCount() && LineIsBlank(*GetInternalLines(), q);
             q = LastRowOfLine(*GetInternalLines(), q) + 1)
          ++run;
        if (run > 1) {
          // A run keeps its last line.
          for (int k = 1; k < run; ++k) remove(r);
          r = LastRowOfLine(*GetInternalLines(), r) + 1;
        } else if (!bPreserveOneBlankLine && GetInternalLines()->GetCount() > end - r + 1) {
          remove(r);
        } else {
          r = end + 1;
        }
      }
    } catch (...) {
      // The rows removed so far stay undoable.
      if (!numbers.empty()) {
        const int y = std::clamp(GetCurY(), 0, std::max(GetInternalLines()->GetCount() - 1, 0));
        SetCaretFields(std::min(GetCurX(), GetInternalLines()->GetLineLength(y)), y);
        undo->SetUndoData(this, x0, y0, GetCurX(), GetCurY(), numbers, false);
        GetInternalUndoList()->Add(std::move(undo));
      }
      throw;
    }
  }
  last = std::clamp(last, 0, GetInternalLines()->GetCount() - 1);
  first = std::min(first, last);
  const int endX = GetInternalLines()->GetLineLength(last);
  SetSelectionSilent(0, first, endX, last);
  SetCaretFields(endX, last);
  undo->SetUndoData(this, x0, y0, endX, last, numbers, false);
  GetInternalUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(first);
  LinesChanged(true, false, true);
}

void TQvMemo::DeleteTrailingBlankLines(bool bSave) {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  // A save that ends the text with a line break keeps the empty row that stands for it: taking
  // it away only for the final line break to put it back would change the text at every save.
  const bool keepOne = bSave && (FAllowTrailingBlankLineAtSave || GetInsertFinalNewline());
  int removed = 0;
  auto undo = std::make_unique<TDeleteTrailingBlankLinesUndo>();
  {
    TMemoBulkCommand bulk(*this);
    for (int r = GetInternalLines()->GetCount() - 1; r > 0; --r) {
      if (GetInternalLines()->GetLineLength(r) != 0 || !GetInternalLines()->GetLineAttribute(r)->Enabled) break;
      if (keepOne && GetInternalLines()->GetLineLength(r - 1) != 0) break;
      LSPMemoChangeDelete(r, false);
      undo->AddRow(*GetInternalLines(), r);
      GetInternalLines()->DeleteSilent(r, false);
      ++removed;
    }
  }
  if (removed == 0) return;
  const int last = GetInternalLines()->GetCount() - 1;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  sy = std::min(sy, last);
  ey = std::min(ey, last);
  undo->SetSelection(this, sx, sy, ex, ey);
  if (GetCurY() > last) SetCaretFields(GetInternalLines()->GetLineLength(last), last);
  // A selection's end in the removed rows goes where the caret went: to the last row's end.
  if (GetSelStartY() > last || GetSelEndY() > last) {
    auto inside = [&](int& x, int& y) {
      if (y > last) {
        y = last;
        x = GetInternalLines()->GetLineLength(last);
      }
    };
    int ax = GetSelStartX(), ay = GetSelStartY(), bx = GetSelEndX(), by = GetSelEndY();
    inside(ax, ay);
    inside(bx, by);
    SetSelectionSilent(ax, ay, bx, by);
  }
  undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(), std::to_wstring(removed), false);
  GetInternalUndoList()->Add(std::move(undo));
  LinesChanged(true, false, true);
}

void TQvMemo::AddFinalLineBreak() {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  TQvMemoStrings& lines = *GetInternalLines();
  const int last = lines.GetCount() - 1;
  if (last < 0 || lines.GetLineLength(last) == 0) return;
  {
    TMemoBulkCommand bulk(*this);
    // A new row takes the document's line break, which the save writes after the row before it.
    lines.InsertSilent(last + 1, std::wstring());
    ChangeLineHistory(last + 1);
    LSPMemoChangeSet(last, last, false);
  }
  // Recorded as Enter at the end of the text: undone, the caret goes to the end of the former
  // last line. Until then the caret and the selection stay where they are.
  auto undo = std::make_unique<TInsertLineUndo>();
  undo->SetUndoData(this, lines.GetLineLength(last), last, 0, last + 1, std::wstring(), false);
  GetInternalUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(last + 1);
  LinesChanged(true, false, true);
}

void TQvMemo::DeleteBookmarkedLines() {
  if (!CommandAllowed(cgRDHM)) return;
  std::wstring pairs;
  std::vector<TDelBookmarkedLinesUndo::TMarks> marks;
  int firstDeleted = -1;
  // The step of the rows removed; also after a failure part way, for those removed so far.
  auto record = [&] {
    auto undo = std::make_unique<TDelBookmarkedLinesUndo>();
    undo->Marks = std::move(marks);
    const int y = std::clamp(GetCurY(), 0, std::max(GetInternalLines()->GetCount() - 1, 0));
    SetCaretFields(std::min(GetCurX(), GetInternalLines()->GetLineLength(y)), y);
    undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(), pairs, false);
    GetInternalUndoList()->Add(std::move(undo));
  };
  {
    TMemoBulkCommand bulk(*this);
    try {
      for (int r = 0; r < GetInternalLines()->GetCount();) {
        TAttributeRef a = GetInternalLines()->GetLineAttribute(r);
        if (a->GetWrapped() || !(a->GetLinemark() || a->Bookmark >= 0)) {
          ++r;
          continue;
        }
        const TDelBookmarkedLinesUndo::TMarks mark{
            a->Bookmark, a->GetLinemark(), {a->ChangeHistory, a->ChangeLastSavedAt, a->GetChanged(), a->GetChangeSaved()}};
        int rows = 1;
        const std::wstring pair =
            std::to_wstring(LogicalLineOf(*this, r)) + L"\r\n" + GetInternalLines()->GetUnwrappedLine(r, rows);
        GetInternalLines()->DeleteSilent(r, true);
        // Recorded once the row is gone, reported after: a failure in the report leaves the
        // record and the rows in agreement.
        marks.push_back(mark);
        if (mark.Bookmark >= 0 && mark.Bookmark < static_cast<int>(FBookmarkList.size()))
          FBookmarkList[static_cast<size_t>(mark.Bookmark)] = false;
        if (!pairs.empty()) pairs += L"\r\n";
        pairs += pair;
        if (firstDeleted < 0) firstDeleted = r;
        if (GetInternalLines()->GetCount() == 0) GetInternalLines()->InsertSilent(0, std::wstring());
        ChangeLineHistory(std::min(r, GetInternalLines()->GetCount() - 1));
        LSPMemoChangeDelete(r, false);
      }
    } catch (...) {
      if (!marks.empty()) record();
      throw;
    }
  }
  record();
  if (firstDeleted >= 0) ClearLineStylesFrom(firstDeleted);
  LinesChanged(true, false, true);
}

namespace {
// DeleteDuplicateLines; Known, when given, holds the repeated rows of nFrom..nTo already found
// (ascending), used when the range is those rows as they stand. True when rows were removed.
bool DeleteRepeats(TQvMemo& m, int nFrom, int nTo, bool bUnique, const std::vector<int>* Known) {
  if (!m.CommandAllowed(TQvMemo::cgRDHM) || m.GetInternalLines()->GetCount() < 2) return false;
  int first = nFrom, last = nTo;
  if (nFrom < 0 && !SelectedRows(m, first, last)) {
    first = 0;
    last = m.GetInternalLines()->GetCount() - 1;
  }
  const int asked = first, askedLast = last;
  Widen(*m.GetInternalLines(), first, last);
  auto undo = std::make_unique<TDeleteLinesUndo>();
  undo->Unique = bUnique;
  undo->SetSelection(&m, 0, first, m.GetInternalLines()->GetLineLength(last), last);
  {
    TMemoBulkCommand bulk(m);
    TQvMemoStrings& lines = *m.GetInternalLines();
    if (RowsAreLines(lines, first, last)) {
      // Found first, then recorded as the one-by-one removal would number them, then removed
      // a run at a time from the bottom: a million rows cost no million deletions.
      const bool known = Known && first == asked && last == askedLast;
      const std::vector<int> gone = known ? *Known : RepeatedRows(lines, first, last);
      const int base = LogicalLineOf(m, first) - first;
      for (size_t k = 0; k < gone.size(); ++k) {
        const int r = gone[k], now = r - static_cast<int>(k);
        undo->AddRow(lines, r, std::to_wstring(base + now) + L"=" + lines.Get(r));
      }
      size_t done = 0;
      try {
        DeleteRowRuns(m, gone, true, done);
      } catch (...) {
        // The rows removed so far stay undoable.
        undo->wStrings.resize(done);
        undo->Breaks.resize(done);
        undo->Marks.Truncate(done);
        if (!undo->wStrings.empty()) {
          const int y = std::min(m.GetCurY(), lines.GetCount() - 1);
          m.SetCaretFields(std::min(m.GetCurX(), lines.GetLineLength(y)), y);
          undo->SetUndoData(&m, m.GetCurX(), m.GetCurY(), m.GetCurX(), m.GetCurY(), std::wstring(), false);
          m.GetInternalUndoList()->Add(std::move(undo));
        }
        throw;
      }
    } else {
      // Under word wrap whole lines are compared and removed: rows of two different lines can
      // read alike, and the record puts back each line's whole text.
      std::unordered_set<std::wstring> seen;
      for (int r = first; r <= last && r < lines.GetCount();) {
        int rows = 0;
        const std::wstring text = lines.GetUnwrappedLine(r, rows);
        // Empty lines are never duplicates.
        if (text.empty() || seen.insert(text).second) {
          r = LastRowOfLine(lines, r) + 1;
          continue;
        }
        if (lines.GetCount() <= LastRowOfLine(lines, r) - r + 1) break;  // the one line left stays
        undo->AddRow(lines, r, std::to_wstring(LogicalLineOf(m, r)) + L"=" + text);
        if (r > 0) m.ChangeLineHistory(r - 1);
        const int before = lines.GetCount();
        m.LSPMemoChangeDelete(r, false);
        lines.DeleteSilent(r, true);
        last -= before - lines.GetCount();
      }
    }
  }
  if (undo->wStrings.empty()) return false;
  const int y = std::min(m.GetCurY(), m.GetInternalLines()->GetCount() - 1);
  m.SetCaretFields(std::min(m.GetCurX(), m.GetInternalLines()->GetLineLength(y)), y);
  m.ClearSelection(false);
  undo->SetUndoData(&m, m.GetCurX(), m.GetCurY(), m.GetCurX(), m.GetCurY(), std::wstring(), false);
  m.GetInternalUndoList()->Add(std::move(undo));
  m.ClearLineStylesFrom(std::max(nFrom, 0));
  m.LinesChanged(true, false, true);
  return true;
}
}  // namespace

void TQvMemo::DeleteDuplicateLines(int nFrom, int nTo, bool bUnique) {
  DeleteRepeats(*this, nFrom, nTo, bUnique, nullptr);
}

void TQvMemo::acnDeleteBlankLines() {
  if (!CommandAllowed(cgRDHM)) return;
  DeleteBlankLines(-1, 0);
  RecordMacroStep(cmdDeleteBlankLines);
}

void TQvMemo::acnCompressLines(bool bPreserveOneBlankLine) {
  if (!CommandAllowed(cgRDHM)) return;
  CompressLines(bPreserveOneBlankLine);
  RecordMacroStep(cmdCompressLines, bPreserveOneBlankLine ? 1 : 0);
}

void TQvMemo::acnDeleteDuplicateLines() {
  if (!CommandAllowed(cgRDHM)) return;
  DeleteDuplicateLines(-1, 0, false);
  RecordMacroStep(cmdDeleteDuplicateLines);
}

// =================================================================================================
// Sorting

namespace {

// Numbers every row of first..last with its index (UndoNr), so that where each row went can be
// read back after the rows moved.
void NumberRows(TQvMemoStrings& lines, int first, int last) {
  TMonitorGuard guard(lines.GetLock());
  for (int r = first; r <= last; ++r) lines.GetLineAttribute(r)->UndoNr = r;
}

// For each row of first..last, the index it had when the rows were numbered.
std::vector<int> RowNumbers(const TQvMemoStrings& lines, int first, int last) {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(std::max(last - first + 1, 0)));
  for (int r = first; r <= last; ++r) out.push_back(lines.GetLineAttribute(r)->UndoNr);
  return out;
}

// The rows' indexes before a sort of first..last that gave Order (offsets in the range; no
// order: nothing moved).
std::vector<int> PlacedRows(std::vector<int> Order, int first, int last) {
  // The order itself becomes the record (a million rows make no second array).
  const size_t n = static_cast<size_t>(std::max(last - first + 1, 0));
  if (Order.size() != n) {
    Order.assign(n, 0);
    std::iota(Order.begin(), Order.end(), 0);
  }
  for (int& r : Order) r += first;
  return Order;
}

TSuperSortOptionSet QuickSortOptions(bool bDescending, bool bNumeric) {
  TSuperSortOptionSet o = SortOption(srtIgnoreBlank);
  if (bDescending) o |= SortOption(srtDescending);
  if (bNumeric) o |= SortOption(srtEvalNumeric);
  return o;
}

TSuperSortOptionSet KeyOptions(bool bAscending, bool bIgnoreCase, bool bNumeric) {
  TSuperSortOptionSet o = SortOption(srtIgnoreBlank);
  if (!bAscending) o |= SortOption(srtDescending);
  if (bIgnoreCase) o |= SortOption(srtIgnoreCase);
  if (bNumeric) o |= SortOption(srtEvalNumeric);
  return o;
}

std::wstring KeySwitch(const std::wstring& start, const std::wstring& end) {
  return L"-k" + start + L"," + end;
}

// The rows a sort works on: the selection's ends in text order; a selection within one row
// stands for the whole document; one that ends at column 0 of a row leaves that row out unless
// bKeepEndRow. Outside column mode the range starts at column 0; it ends at its last row's end.
struct TSortRange {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  bool WholeDocument = false;
};

TSortRange SortRangeOf(TQvMemo& m, bool bColumns, bool bKeepEndRow) {
  TSortRange r;
  m.GetSelection(r.sx, r.sy, r.ex, r.ey);
  if (r.sy > r.ey || (r.sy == r.ey && r.sx > r.ex)) {
    std::swap(r.sx, r.ex);
    std::swap(r.sy, r.ey);
  }
  r.WholeDocument = r.sy == r.ey;
  if (r.WholeDocument) {
    r.sy = 0;
    r.ey = m.GetInternalLines()->GetCount() - 1;
    // The empty row after a final line break is where the text ends, no line to sort: sorted
    // first, it would move the final break to the top of the file.
    if (r.ey > 0 && m.GetInternalLines()->GetLineLength(r.ey) == 0) --r.ey;
  } else if (!bColumns && !bKeepEndRow && r.ex == 0) {
    --r.ey;
  }
  if (!bColumns) r.sx = 0;
  r.ex = m.GetInternalLines()->GetLineLength(r.ey);
  return r;
}

// The text unwrapped for the guard's life when word wrap is on, wrapped again at its end. The
// caret and the selection go along with the rows; the extra cursors of a sort at every cursor
// are taken to their logical places first and back to rows of the new wrapping at the end.
class TUnwrapForSort {
 public:
  explicit TUnwrapForSort(TQvMemo& m) : FMemo(m), FWrap(m.GetWordWrap()) {
    if (!FWrap) return;
    MoveCursors(false);
    FMemo.UnWrap(false);
  }
  ~TUnwrapForSort() {
    if (!FWrap) return;
    try {
      FMemo.WrapAll(true);
      MoveCursors(true);
    } catch (...) {
      // The rows stay unwrapped; the text is whole.
    }
  }
  TUnwrapForSort(const TUnwrapForSort&) = delete;
  TUnwrapForSort& operator=(const TUnwrapForSort&) = delete;

 private:
  void MoveCursors(bool bToRows) {
    auto move = [&](int& x, int& y) { bToRows ? FMemo.GetWrappedPos(x, y) : FMemo.GetUnwrappedPos(x, y); };
    for (TMultiCursorPos& c : FMemo.GetMultiCursorList()) {
      move(c.aCurX, c.aCurY);
      move(c.aSelStartX, c.aSelStartY);
      move(c.aSelEndX, c.aSelEndY);
    }
  }

  TQvMemo& FMemo;
  bool FWrap;
};

}  // namespace

void TQvMemo::acnSort(const std::wstring& c1, const std::wstring& c2, bool bAsc, bool bIgnoreCase,
                      bool bNumeric, bool bNoDuplicates) {
  if (!CommandAllowed(cgRDHM)) return;
  TSuperSort sorter;
  sorter.SetTabSize(std::max(GetTabSize(), 1));
  // An empty start is the first column, an empty end the row's end.
  const std::vector<std::wstring> switches{
      KeySwitch(Trim(c1).empty() ? std::wstring(L"1") : c1, Trim(c2).empty() ? std::wstring(L"2147483647") : c2)};
  const TSuperSortOptionSet options = KeyOptions(bAsc, bIgnoreCase, bNumeric);
  // A bad column raises here, before anything changed.
  sorter.Prepare(switches, options);
  TUnwrapForSort unwrap(*this);
  const TSortRange range = SortRangeOf(*this, false, false);
  const int sx = range.sx, sy = range.sy, ex = range.ex;
  int ey = range.ey;
  auto undo = std::make_unique<TSortUndo>();
  undo->SetSelection(this, sx, sy, ex, ey);
  {
    TMemoBulkCommand bulk(*this);
    undo->wStrings = std::make_unique<std::vector<TSortDroppedRow>>();
    try {
      sorter.SetStartAtLine(sy);
      sorter.SetEndAtLine(ey);
      undo->nLines = PlacedRows(sorter.SortStrings(*GetInternalLines(), switches, options), sy, ey);
      ChangeRowsHistory(sy, ey);
      LSPMemoChangeSet(sy, ey, false);
      if (bNoDuplicates) {
        // Only a row equal to the one before it goes, compared exactly, case included; the
        // rows found first, then removed a run at a time.
        std::vector<int> gone;
        std::wstring previous = GetInternalLines()->Get(sy);
        for (int r = sy + 1; r <= ey; ++r) {
          std::wstring text = GetInternalLines()->Get(r);
          if (text == previous) {
            gone.push_back(r);
            undo->wStrings->push_back({std::move(text), *GetInternalLines()->GetLineAttribute(r)});
            // The dropped row is known by its place before the sort.
            undo->wStrings->back().Attr.UndoNr = undo->nLines[static_cast<size_t>(r - sy)];
          } else {
            previous = std::move(text);
          }
        }
        size_t done = 0;
        try {
          DeleteRowRuns(*this, gone, false, done);
        } catch (...) {
          undo->wStrings->resize(done);
          ey -= static_cast<int>(done);
          throw;
        }
        ey -= static_cast<int>(gone.size());
      }
    } catch (...) {
      // What moved so far stays undoable (a sort that failed moved nothing).
      if (undo->nLines.empty()) undo->nLines = PlacedRows({}, sy, ey);
      if (undo->wStrings->empty()) undo->wStrings.reset();
      undo->SetUndoData(this, sx, sy, GetInternalLines()->GetLineLength(ey), ey, std::wstring(), false);
      GetInternalUndoList()->Add(std::move(undo));
      throw;
    }
    if (undo->wStrings->empty()) undo->wStrings.reset();
  }
  ClearSelection(false);
  SetCaretFields(0, sy);
  undo->SetUndoData(this, sx, sy, GetInternalLines()->GetLineLength(ey), ey, std::wstring(), false);
  GetInternalUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(sy);
  LinesChanged(true, false, true);
}

namespace {

// After a sort the rows under the selection's ends and the caret hold other text. An end that
// stood at or past the end of the last sorted row goes to that row's new end; every end stays
// inside its row outside column mode and none stands between the two halves of a pair.
void KeepEndsInSortedRows(TQvMemo& m, int ey, int oldEndX) {
  TQvMemoStrings& lines = *m.GetInternalLines();
  const int count = lines.GetCount();
  if (count < 1) return;
  auto place = [&](int& x, int& y) {
    y = std::clamp(y, 0, count - 1);
    const int len = lines.GetLineLength(y);
    if (!m.GetColumnMode()) {
      if (y == ey && x >= oldEndX) x = len;
      x = std::min(x, len);
    }
    x = OutsidePair(lines, y, std::max(x, 0));
  };
  int sx = 0, sy = 0, ex = 0, ey2 = 0;
  m.GetSelection(sx, sy, ex, ey2);
  int cx = m.GetCurX(), cy = m.GetCurY();
  const bool selected = m.HasSelection();
  place(cx, cy);
  if (selected) {
    place(sx, sy);
    place(ex, ey2);
    m.SetSelectionSilent(sx, sy, ex, ey2);
  }
  m.SetCaretFields(cx, cy);
  if (!selected) m.ClearSelection(false);
}

}  // namespace

void TQvMemo::SortLines(bool bDescending, bool bUnique, bool bNumeric) {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  if (GetColumnMode() && HasSelection()) {
    // A column block within one row has no rows to sort.
    int sx = 0, sy = 0, ex = 0, ey = 0;
    GetSelection(sx, sy, ex, ey);
    if (sy == ey) return;
  }
  const TSortRange range = SortRangeOf(*this, GetColumnMode(), false);
  const int sx = range.sx, sy = range.sy, ex = range.ex, ey = range.ey;
  const bool wholeDocument = range.WholeDocument;
  auto undo = std::make_unique<TSortUndo>();
  undo->SetSelection(this, sx, sy, ex, ey);
  TSuperSort sorter;
  {
    TMemoBulkCommand bulk(*this);
    sorter.SetTabSize(std::max(GetTabSize(), 1));
    sorter.SetStartAtLine(sy);
    sorter.SetEndAtLine(ey);
    // The sort finds the rows the unique sort removes, from what it learnt of the keys: no
    // second pass over a million rows to look for them.
    sorter.SetFindRepeats(bUnique);
    undo->nLines = PlacedRows(sorter.SortStrings(*GetInternalLines(), {}, QuickSortOptions(bDescending, bNumeric)), sy, ey);
    ChangeRowsHistory(sy, ey);
    try {
      LSPMemoChangeSet(sy, ey, false);
    } catch (...) {
      // The rows moved: the step is kept.
      undo->SetUndoData(this, sx, sy, ex, ey, std::wstring(), false);
      GetInternalUndoList()->Add(std::move(undo));
      throw;
    }
  }
  // The selection ends at the end of the sorted rows as they are now.
  undo->SetUndoData(this, sx, sy, GetInternalLines()->GetLineLength(ey), ey, std::wstring(), false);
  GetInternalUndoList()->Add(std::move(undo));
  if (bUnique) {
    // With nothing to remove the deletion changes nothing, refreshes nothing and adds no
    // step: the moved rows still need their styles cleared and the change reported.
    if (!DeleteRepeats(*this, sy, ey, true, sorter.RepeatsFound() ? &sorter.Repeats() : nullptr)) {
      ClearLineStylesFrom(sy);
      LinesChanged(true, false, true);
    }
    // The sort is tied to the deletion that follows it only when there was one (the list's
    // newest step then is that deletion, marked as the second half of a unique sort, and the
    // sort the one before it): a tied sort redoes the next step with it.
    const TQvUndoList& list = *GetInternalUndoList();
    if (list.GetCount() >= 2 && list.GetPos() == 0 && list.Get(0)->GetUnique())
      if (auto* sort = dynamic_cast<TSortUndo*>(list.Get(1))) sort->Unique = true;
  } else {
    ClearLineStylesFrom(sy);
    LinesChanged(true, false, true);
  }
  if (wholeDocument) ClearSelection(false);
  KeepEndsInSortedRows(*this, ey, ex);
  if (bNumeric)
    RecordMacroStep(bDescending ? cmdSortNumericDesc : cmdSortNumericAsc);
  else if (bUnique)
    RecordMacroStep(bDescending ? cmdSortUniqueDesc : cmdSortUniqueAsc);
  else
    RecordMacroStep(bDescending ? cmdSortDesc : cmdSortAsc);
}

void TQvMemo::SortSelectedLines(bool bUnique) {
  SortLines(false, bUnique, false);
}
void TQvMemo::SortSelectedLinesDesc(bool bUnique) {
  SortLines(true, bUnique, false);
}
void TQvMemo::SortSelectedLinesNumeric() {
  SortLines(false, false, true);
}
void TQvMemo::SortSelectedLinesNumericDesc() {
  SortLines(true, false, true);
}

namespace {
// In multi-edit mode the sort runs once per cursor (Multi); otherwise on the selection.
template <class Sort, class Multi>
void QuickSortCommand(TQvMemo& m, Sort&& sort, Multi&& multi) {
  const bool cursors = m.MultiCursorActive();
  if (!cursors) m.ExitMultiEditMode();
  TUnwrapForSort unwrap(m);
  if (cursors)
    multi();
  else
    sort();
}
}  // namespace

void TQvMemo::acnSortSelectedLines(bool bUnique) {
  QuickSortCommand(
      *this, [&] { SortSelectedLines(bUnique); }, [&] { MultiEditSortSelectedLines(bUnique); });
}
void TQvMemo::acnSortSelectedLinesDesc(bool bUnique) {
  QuickSortCommand(
      *this, [&] { SortSelectedLinesDesc(bUnique); }, [&] { MultiEditSortSelectedLinesDesc(bUnique); });
}
void TQvMemo::acnSortSelectedLinesNumeric() {
  QuickSortCommand(
      *this, [&] { SortSelectedLinesNumeric(); }, [&] { MultiEditSortSelectedLinesNumeric(); });
}
void TQvMemo::acnSortSelectedLinesNumericDesc() {
  QuickSortCommand(
      *this, [&] { SortSelectedLinesNumericDesc(); }, [&] { MultiEditSortSelectedLinesNumericDesc(); });
}

// ---- Sorting by up to four keys ------------------------------------------------------------------

namespace {

struct TSortKey {
  bool Use = false;
  std::wstring Start, End;
  bool Ascending = true, Numeric = false, IgnoreCase = false, RemoveKeyDuplicates = false,
       OnlyKeepKeyDuplicates = false;
  std::vector<std::wstring> Switches() const { return {KeySwitch(Start, End)}; }
  TSuperSortOptionSet Options() const { return KeyOptions(Ascending, IgnoreCase, Numeric); }
};

// The columns Start..End of a row (1-based; a start below 1 counts as 1), as the duplicate
// filters compare them.
std::wstring KeyText(const std::wstring& row, int start, int end) {
  start = std::max(start, 1);
  if (end < start || start > static_cast<int>(row.size())) return std::wstring();
  return row.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
}

std::wstring UpperAscii(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return s;
}

class TAdvancedSorter {
 public:
  TAdvancedSorter(TQvMemo& m, const std::array<TSortKey, 4>& keys, int first, int& last,
                  std::vector<TSortDroppedRow>& dropped)
      : FMemo(m), FLines(*m.GetInternalLines()), FKeys(keys), FFirst(first), FLast(last), FDropped(dropped) {
    FSorter.SetTabSize(std::max(m.GetTabSize(), 1));
    for (size_t k = 0; k < 4; ++k) {
      FStart[k] = StrToIntDef(keys[k].Start, 1);
      FEnd[k] = StrToIntDef(keys[k].End, 0);
    }
  }

  void Run() {
    SortRange(0, FFirst, FLast);
    if (FKeys[0].OnlyKeepKeyDuplicates) KeepKeyDuplicates(0);
    Refine(0, FFirst, FLast);
  }

 private:
  std::wstring Key(size_t k, int row) const { return KeyText(FLines.Get(row), FStart[k], FEnd[k]); }
  bool SameKey(size_t k, int a, int b, bool bIgnoreCase) const {
    const std::wstring x = Key(k, a), y = Key(k, b);
    return bIgnoreCase ? UpperAscii(x) == UpperAscii(y) : x == y;
  }

  void SortRange(size_t k, int first, int last) {
    if (last <= first) return;
    FSorter.SetStartAtLine(first);
    FSorter.SetEndAtLine(last);
    FSorter.SortStrings(FLines, FKeys[k].Switches(), FKeys[k].Options());
  }

  void Drop(int row) {
    FDropped.push_back({FLines.Get(row), *FLines.GetLineAttribute(row)});
    FMemo.LSPMemoChangeDelete(row, false);
    FLines.DeleteSilent(row, true);
    --FLast;
  }

  // Rows first..last are sorted by key k: rows removed as key-k duplicates, and groups of equal
  // key k sorted by key k + 1 and refined in their turn. Returns how many rows went.
  int Refine(size_t k, int first, int last) {
    const int before = FLast;
    const bool next = k + 1 < 4 && FKeys[k + 1].Use;
    if (k + 1 >= 4) {
      // The last key: only its duplicate removal is left.
      if (FKeys[k].RemoveKeyDuplicates) {
        for (int l = first; l < last && l < FLast;) {
          if (SameKey(k, l, l + 1, FKeys[k].IgnoreCase)) {
            Drop(l);
            --last;
          } else {
            ++l;
          }
        }
      }
      return before - FLast;
    }
    for (int i = first; (next || FKeys[k].RemoveKeyDuplicates) && i < std::min(last, FLast);) {
      if (FKeys[k].RemoveKeyDuplicates && SameKey(k, i, i + 1, false)) {
        // Of a run of equal keys the last row stays.
        Drop(i);
        --last;
        continue;
      }
      if (!next) {
        ++i;
        continue;
      }
      if (!SameKey(k, i, i + 1, FKeys[k].IgnoreCase)) {
        ++i;
        continue;
      }
      int g = i + 1;
      while (g + 1 <= std::min(last, FLast) && SameKey(k, i, g + 1, FKeys[k].IgnoreCase)) ++g;
      SortRange(k + 1, i, g);
      if (FKeys[k + 1].OnlyKeepKeyDuplicates) {
        const int had = FLast;
        KeepKeyDuplicates(k + 1);
        last -= had - FLast;
        g -= had - FLast;
      }
      const int gone = Refine(k + 1, i, std::min(g, FLast));
      last -= gone;
      // The group is done whole: starting again at its next row would sort and refine the
      // rest of it once per row, which is quadratic in the group's size.
      i = g - gone + 1;
    }
    return before - FLast;
  }

  // Of the whole range only rows whose key k equals a neighbour's stay.
  void KeepKeyDuplicates(size_t k) {
    const int start = FStart[k], end = FEnd[k];
    const bool ic = FKeys[k].IgnoreCase;
    auto agree = [&](int a, int b) {
      const std::wstring ra = FLines.Get(a), rb = FLines.Get(b);
      if (static_cast<int>(ra.size()) < end || static_cast<int>(rb.size()) < end) return false;
      const std::wstring x = KeyText(ra, start, end), y = KeyText(rb, start, end);
      return ic ? UpperAscii(x) == UpperAscii(y) : x == y;
    };
    int r = FFirst, i = FFirst + 1;
    while (i <= FLast) {
      if (agree(i, r)) {
        while (i <= FLast && agree(i, r)) ++i;
        if (i < FLast) {
          r = i;
          ++i;
        } else {
          break;
        }
      } else {
        Drop(r);
        // Row i is now at r.
        if (r == FLast) {
          Drop(r);
          break;
        }
        i = r + 1;
      }
    }
  }

  TQvMemo& FMemo;
  TQvMemoStrings& FLines;
  const std::array<TSortKey, 4>& FKeys;
  int FFirst;
  int& FLast;
  std::vector<TSortDroppedRow>& FDropped;
  TSuperSort FSorter;
  int FStart[4] = {1, 1, 1, 1}, FEnd[4] = {0, 0, 0, 0};
};

// The order the sort's step records: the rows that stay, in their new order, then the dropped
// ones (the step's redo puts every row in this order and deletes the dropped ones again).
std::vector<int> SortedAndDropped(const TQvMemoStrings& lines, int first, int last,
                                  const std::vector<TSortDroppedRow>& dropped) {
  std::vector<int> order = RowNumbers(lines, first, last);
  for (const TSortDroppedRow& d : dropped) order.push_back(d.Attr.UndoNr);
  return order;
}

std::array<TSortKey, 4> KeysOf(const TAdvancedSortOptions& o) {
  std::array<TSortKey, 4> k;
  k[0] = {o.bUseKeyA,  o.sColumnStartA, o.sColumnEndA,           o.bAscendingA,
          o.bNumericA, o.bIgnoreCaseA,  o.bRemoveKeyDuplicatesA, o.bOnlyKeepKeyDuplicatesA};
  k[1] = {o.bUseKeyB,  o.sColumnStartB, o.sColumnEndB,           o.bAscendingB,
          o.bNumericB, o.bIgnoreCaseB,  o.bRemoveKeyDuplicatesB, o.bOnlyKeepKeyDuplicatesB};
  k[2] = {o.bUseKeyC,  o.sColumnStartC, o.sColumnEndC,           o.bAscendingC,
          o.bNumericC, o.bIgnoreCaseC,  o.bRemoveKeyDuplicatesC, o.bOnlyKeepKeyDuplicatesC};
  k[3] = {o.bUseKeyD,  o.sColumnStartD, o.sColumnEndD,           o.bAscendingD,
          o.bNumericD, o.bIgnoreCaseD,  o.bRemoveKeyDuplicatesD, o.bOnlyKeepKeyDuplicatesD};
  // A key takes part only below a key that does.
  for (size_t i = 1; i < 4; ++i) k[i].Use = k[i].Use && k[i - 1].Use;
  return k;
}

}  // namespace

void TQvMemo::acnAdvancedSort(const TAdvancedSortOptions& SortOpt) {
  if (!CommandAllowed(cgRDHM)) return;
  const std::array<TSortKey, 4> keys = KeysOf(SortOpt);
  if (!keys[0].Use) return;
  // Every key's columns are checked before any row moves: a bad later key must not leave the
  // rows sorted by the earlier ones without an undo step.
  {
    TSuperSort check;
    for (const TSortKey& k : keys)
      if (k.Use) check.Prepare(k.Switches(), k.Options());
  }
  // A selection that ends at column 0 keeps its last row here.
  const TSortRange range = SortRangeOf(*this, false, true);
  const int sx = range.sx, sy = range.sy, ex = range.ex, ey = range.ey;
  const bool wholeDocument = range.WholeDocument;
  auto undo = std::make_unique<TSortUndo>();
  undo->SetSelection(this, sx, sy, ex, ey);
  undo->wStrings = std::make_unique<std::vector<TSortDroppedRow>>();
  int last = ey;
  {
    TMemoBulkCommand bulk(*this);
    NumberRows(*GetInternalLines(), sy, ey);
    ChangeRowsHistory(sy, ey);
    try {
      TAdvancedSorter sorter(*this, keys, sy, last, *undo->wStrings);
      sorter.Run();
      if (SortOpt.bRemoveDuplicates) {
        // Every row equal to an earlier one goes (empty rows too), wherever it stands: one
        // pass that remembers the texts met, not a comparison of every pair.
        std::unordered_set<std::wstring> seen;
        for (int r = sy; r <= last;) {
          std::wstring text = GetInternalLines()->Get(r);
          if (seen.insert(text).second) {
            ++r;
            continue;
          }
          undo->wStrings->push_back({std::move(text), *GetInternalLines()->GetLineAttribute(r)});
          LSPMemoChangeDelete(r, false);
          GetInternalLines()->DeleteSilent(r, true);
          --last;
        }
      }
    } catch (...) {
      // What moved so far stays undoable.
      undo->nLines = SortedAndDropped(*GetInternalLines(), sy, last, *undo->wStrings);
      if (undo->wStrings->empty()) undo->wStrings.reset();
      undo->SetUndoData(this, sx, sy, GetInternalLines()->GetLineLength(last), last, std::wstring(), false);
      GetInternalUndoList()->Add(std::move(undo));
      throw;
    }
    undo->nLines = SortedAndDropped(*GetInternalLines(), sy, last, *undo->wStrings);
    LSPMemoChangeSet(sy, last, false);
  }
  if (undo->wStrings->empty()) undo->wStrings.reset();
  SetCaretFields(0, sy);
  if (wholeDocument)
    ClearSelection(false);
  else
    SetSelectionSilent(0, sy, GetInternalLines()->GetLineLength(last), last);
  undo->SetUndoData(this, sx, sy, GetInternalLines()->GetLineLength(last), last, std::wstring(), false);
  GetInternalUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(sy);
  LinesChanged(true, false, true);
}

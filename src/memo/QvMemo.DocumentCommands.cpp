// The editor component's commands that change many lines at once: the whole-document clean-ups
// (tabs and spaces, trailing blanks, zero-width and chosen characters, text inserted at line
// starts and ends), the removal of blank, trailing, marked and duplicate lines, and sorting.
// Each records one undo step whose redo runs the command again. Each first ends multi-cursor
// editing: it acts on the caret and the selection, and extra cursors would stand on text it moved.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <numeric>
#include <unordered_set>

#include "common/QvUniUtils.h"
#include "memo/QvMemo.Guards.h"
#include "memo/QvMemo.h"
#include "memo/QvMemoUndoDocument.h"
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

// Maps a screen row to its logical line number. Without wrapping the two agree; with it, the
// continuation rows above make the line number smaller than the row.
int LogicalLineOf(TQvCustomMemo& m, int row) {
  int x = 0, y = row;
  m.GetUnwrappedPos(x, y);
  return y;
}

// The frame of a command that rewrites lines one by one: the bulk flag set, repainting held
// back, the store's notification detached and its wrap cursor reset; all put back at the end,
// also after a failure, and the caret returned to its visual column (or the row's end).
class TRewriteFrame {
 public:
  // The caret's row and visual column are captured in the initialiser list, before the selection
  // is cleared or a row is rewritten. The order of the members matters: the refresh guard is built
  // before the store is detached.
  TRewriteFrame(TQvMemo& Memo, bool bClearSelection)
      : FMemo(Memo),
        FClearSelection(bClearSelection),
        FRow(Memo.GetCurY()),
        FVisualX(Memo.FromRealCursorPos(Memo.GetCurY(), Memo.GetCurX())),
        FRefresh(Memo, false),
        FDetached(Memo) {
    if (bClearSelection) FMemo.ClearSelection(false);
    FMemo.SetReplaceAll(true);
    FMemo.GetInternalLines()->InitSetText();
  }
  // The body runs while the store is still detached and repainting is held back; the two guard
  // members are released after it, in reverse order. Callers therefore invalidate after the
  // frame's block has closed.
  ~TRewriteFrame() {
    FMemo.SetReplaceAll(false);
    TQvMemoStrings& lines = *FMemo.GetInternalLines();
    const int y = std::clamp(FRow, 0, std::max(lines.GetCount() - 1, 0));
    // The visual column is looked up again in the rewritten row. With a tab size of 4, a caret
    // behind one leading tab is at index 1 and visual column 4; once the tab has become four
    // spaces it is at index 4. A shorter row puts it at its end.
    const int x = std::min(FMemo.ToRealCursorPos(y, FVisualX, std::wstring()), lines.GetLineLength(y));
    FMemo.SetCaretFields(std::max(x, 0), y);
    // Rows changed their lengths (and, wrapped, their number): a cleared selection stands on
    // the caret again, a kept one stays inside the rows.
    if (FClearSelection) {
      FMemo.ClearSelection(false);
    } else {
      // Rows are clamped before columns, because the column limit is the length of the row finally
      // chosen.
      int sx = FMemo.GetSelStartX(), sy = FMemo.GetSelStartY(), ex = FMemo.GetSelEndX(), ey = FMemo.GetSelEndY();
      const int last = std::max(lines.GetCount() - 1, 0);
      sy = std::clamp(sy, 0, last);
      ey = std::clamp(ey, 0, last);
      FMemo.SetSelectionSilent(std::clamp(sx, 0, lines.GetLineLength(sy)), sy, std::clamp(ex, 0, lines.GetLineLength(ey)), ey);
    }
  }
  TRewriteFrame(const TRewriteFrame&) = delete;
  TRewriteFrame& operator=(const TRewriteFrame&) = delete;

 private:
  TQvMemo& FMemo;
  bool FClearSelection;
  int FRow, FVisualX;
  TMemoRefreshFlag FRefresh;
  TMemoLinesDetached FDetached;
};

// Rewrites the logical lines that start in rows from..to with Transform (old text -> new text;
// false or an equal text: unchanged). Every changed line is flagged and gets the entry
// "n:old text|" (n its logical line number) in the result. Placeholder rows of comparison mode
// are left alone.
template <class Transform>
std::wstring RewriteLines(TQvMemo& m, int from, int to, Transform&& transform) {
  TQvMemoStrings& lines = *m.GetInternalLines();
  std::wstring entries;
  // A range that starts on a continuation row is moved up to the start of its line, since text is
  // read and replaced by whole logical lines.
  int r = FirstRowOfLine(lines, std::max(from, 0));
  int n = LogicalLineOf(m, r);
  // The line number is advanced in the loop header so that skipped lines count as well; otherwise
  // the numbers in the entries would drift from the document.
  for (; r <= to && r < lines.GetCount(); ++n) {
    int rows = 1;
    const std::wstring old = lines.GetUnwrappedLine(r, rows);
    std::wstring neu;
    // The tests stop at the first that applies, so a transform that counts its calls is not run
    // for placeholder rows.
    if (!lines.GetLineAttribute(r)->Enabled || !transform(old, neu) || neu == old) {
      // Advances by at least one row, so the loop ends even if a row count of 0 comes back.
      r += std::max(rows, 1);
      continue;
    }
    m.ChangeLineHistory(r);
    const int next = lines.PutQuickLine(r, neu);
    // A rewritten line may wrap into more or fewer rows, so the end of the range moves with it. A
    // line at row 4 that had 3 rows and now has 2 gives next = 6, and the end drops by (6 - 4) - 3
    // = -1.
    to += (next - r) - rows;
    r = next;
    entries += std::to_wstring(n) + L":" + old + L"|";
  }
  return entries;
}

// Adds a whole-document step of the given kind when any line changed.
void AddOldLinesStep(TQvMemo& m, const std::wstring& undoText, const std::wstring& entries) {
  // No entries means that no line changed, and then no empty step is put in the user's undo
  // history.
  if (entries.empty()) return;
  auto undo = std::make_unique<TReplaceAllUndo>();
  undo->SetUndoData(&m, m.GetCurX(), m.GetCurY(), m.GetCurX(), m.GetCurY(), undoText, false);
  undo->SetZipText(entries + replaceall::kReplace);
  m.GetInternalUndoList()->Add(std::move(undo));
}

// The common gate of most commands here: not in a read-only or otherwise locked editor, not in the
// hex view, and not without a store.
bool Refused(TQvMemo& m) { return m.GetReadOnly() || !m.Editable() || m.GetHexView() || !m.GetInternalLines(); }

// The leading blanks (spaces and no-break spaces) or trailing ones removed; tabs stay.
bool IsTrimBlank(wchar_t c) { return c == L' ' || c == 0xA0; }

// Gives the UTF-16 form of a code point, or an empty string outside 0 to 0x10FFFF. 0x1F600 is
// above 0xFFFF: v is 0xF600, its upper bits give 0xD83D and its lower ten 0xDE00.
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
  ExitMultiEditMode();
  if (Refused(*this)) return;
  std::wstring entries;
  {
    // With bSave the selection is kept and merely clamped to the new row lengths; otherwise it is
    // cleared.
    TRewriteFrame frame(*this, !bSave);
    const int tab = GetTabSize();
    entries = RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, [tab](const std::wstring& s, std::wstring& out) {
      bool changed = false;
      out = TQvUniUtils::WConvertTabToSpace(s, tab, changed);
      return changed;
    });
    AddOldLinesStep(*this, std::wstring(1, replaceall::kTabsToSpaces), entries);
  }
  // Stands outside the block on purpose: the frame has released its hold on repainting by now.
  Invalidate();
}

// Turns runs of spaces into tabs, either at the line starts or throughout. The two variants record
// different step kinds, so that redo repeats the one that was run.
void TQvMemo::acnConvertSpacesToTabs(bool bLeadingOnly) {
  ExitMultiEditMode();
  if (Refused(*this)) return;
  {
    TRewriteFrame frame(*this, true);
    const int tab = GetTabSize();
    const std::wstring entries =
        RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, [tab, bLeadingOnly](const std::wstring& s, std::wstring& out) {
          bool changed = false;
          out = TQvUniUtils::WConvertSpaceToTab(s, tab, bLeadingOnly, changed);
          return changed;
        });
    AddOldLinesStep(*this,
                    std::wstring(1, bLeadingOnly ? replaceall::kLeadingSpacesToTabs : replaceall::kSpacesToTabs),
                    entries);
  }
  Invalidate();
}

void TQvMemo::acnRemoveZeroWidthSpaces() {
  ExitMultiEditMode();
  if (Refused(*this)) return;
  {
    TRewriteFrame frame(*this, true);
    // The flag returned by the helper is the transform's answer, so untouched lines stay out of
    // the undo entries.
    const std::wstring entries = RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, [](const std::wstring& s, std::wstring& out) {
      bool changed = false;
      out = TQvUniUtils::WRemoveZeroWidthSpaces(s, changed);
      return changed;
    });
    AddOldLinesStep(*this, std::wstring(1, replaceall::kZeroWidth), entries);
  }
  Invalidate();
}

void TQvMemo::acnRemoveTrailingWhiteSpaces(bool bSave) {
  ExitMultiEditMode();
  if (GetReadOnly() || !Editable() || !GetInternalLines() || GetInternalLines()->GetCount() == 0) return;
  std::wstring entries;
  {
    TRewriteFrame frame(*this, !bSave);
    // Only the last row of a logical line can end the line with blanks; the tail goes back
    // there on undo.
    int n = 0;
    for (int r = 0; r < GetInternalLines()->GetCount(); ++r) {
      // A row ends its logical line when it is the last row or when the row after it is not a
      // continuation. Blanks at the end of an earlier row are blanks inside the line and must
      // stay.
      const bool last = r + 1 >= GetInternalLines()->GetCount() || !GetInternalLines()->GetLineAttribute(r + 1)->GetWrapped();
      if (GetInternalLines()->GetLineAttribute(r)->Enabled && last) {
        const std::wstring tail = GetInternalLines()->RemoveTrailingBlanks(r, false);
        if (!tail.empty()) {
          ChangeLineHistory(r);
          entries += std::to_wstring(n) + L":" + tail + L"|";
        }
      }
      // Counted for placeholder lines too, so n stays the logical line number.
      if (last) ++n;
    }
    if (!entries.empty()) {
      auto undo = std::make_unique<TReplaceAllUndo>();
      undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(),
                        replaceall::kTrailingBlanks + entries + replaceall::kTrailingBlanks, false);
      GetInternalUndoList()->Add(std::move(undo));
    }
  }
  Invalidate();
}

void TQvMemo::acnRemoveCharacterFromText(const std::wstring& wc) {
  ExitMultiEditMode();
  if (GetReadOnly() || !Editable() || !GetInternalLines()) return;
  int code = 0;
  try {
    // The character comes as the text of its code number. Text that is no number is reported to
    // the user, and the document is left alone.
    code = StrToInt(wc);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  const std::wstring ch = CharacterOfCode(code);
  // A number outside the Unicode range ends here, without a message or an undo step.
  if (ch.empty()) return;
  {
    TRewriteFrame frame(*this, true);
    const std::wstring entries = RewriteLines(*this, 0, GetInternalLines()->GetCount() - 1, [&ch](const std::wstring& s, std::wstring& out) {
      if (s.find(ch) == std::wstring::npos) return false;
      out.clear();
      // Scans the old text and builds a new one, so characters that become neighbours through a
      // removal are not matched again. A character above 0xFFFF is two units long and is removed
      // as a pair.
      for (size_t at = 0; at < s.size();) {
        if (s.compare(at, ch.size(), ch) == 0) {
          at += ch.size();
        } else {
          out += s[at++];
        }
      }
      return true;
    });
    // The code's text goes into the step with its kind, because redo needs to know which character
    // to remove.
    AddOldLinesStep(*this, replaceall::kRemoveCharacters + wc, entries);
  }
  Invalidate();
}

// Takes a list of codes separated by semicolons and runs the single command for each, so each code
// that changes something is an undo step of its own. "65;66;" removes A, then B; the empty part
// after the last semicolon is ignored.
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

// Works out the rows from the selection or the caret and leaves the insertion to
// InsertTextInLines.
void TQvMemo::acnInsertText(const std::wstring& wStart, const std::wstring& wEnd, bool bNonBlankStart,
                            bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines, int nInc) {
  ExitMultiEditMode();
  if (GetReadOnly() || !Editable() || !GetInternalLines()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  // A selection drawn backwards is put in text order first; the test for an end at column 0 below
  // relies on it.
  if (sy > ey || (sy == ey && sx > ex)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  if (!HasSelection()) {
    // Without a selection the line of the caret.
    sy = ey = GetCurY();
  } else if (ey > sy && ex == 0) {
    // An end at column 0 covers nothing of its row. A selection from row 2 to the start of row 5
    // means rows 2 to 4.
    --ey;
  }
  InsertTextInLines(sy, ey, wStart, wEnd, bNonBlankStart, bTrimStart, bTrimEnd, bSkipBlankLines, nInc);
}

// Adds text at the starts and ends of the lines from F to L. With a positive nInc the start text
// is numbered instead, and the end text is left out.
void TQvMemo::InsertTextInLines(int F, int L, const std::wstring& wStart, const std::wstring& wEnd, bool bNonBlankStart,
                                bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines, int nInc) {
  ExitMultiEditMode();
  if (GetReadOnly() || !Editable() || !GetInternalLines()) return;
  F = std::clamp(F, 0, GetInternalLines()->GetCount() - 1);
  // L is clamped against the F that has just been clamped, so the range holds at least one row.
  L = std::clamp(L, F, GetInternalLines()->GetCount() - 1);
  // Numbering: the first run of digits in wStart is the start number.
  std::wstring prefix = wStart, suffix;
  long long number = 0;
  // "Item 07:" with a step of 2 splits into "Item ", 7 and ":", which gives "Item 7:", then "Item
  // 9:"; leading zeros are lost. Without a digit the number follows the whole text and starts at
  // 0, so "x" with a step of 1 gives "x0", then "x1".
  if (nInc > 0) {
    const size_t d0 = wStart.find_first_of(L"0123456789");
    if (d0 != std::wstring::npos) {
      size_t d1 = d0;
      while (d1 < wStart.size() && wStart[d1] >= L'0' && wStart[d1] <= L'9') ++d1;
      prefix = wStart.substr(0, d0);
      suffix = wStart.substr(d1);
      // At most 15 digits are converted, which keeps std::stoll in range; it throws on a number
      // too large for its type. Further digits of the run are dropped, since the suffix begins
      // after the whole run.
      number = std::stoll(wStart.substr(d0, std::min<size_t>(d1 - d0, 15)));
    } else {
      prefix = wStart;
    }
  }
  {
    TRewriteFrame frame(*this, false);
    int k = 0;
    const std::wstring entries = RewriteLines(*this, F, L, [&](const std::wstring& s, std::wstring& out) {
      // Leaves before k is advanced, so skipped lines make no gaps in the numbering. Only a line
      // without characters is skipped, not one that holds blanks.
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
      // Computed from the count of lines handled so far, not from the row, because wrapped lines
      // take several rows.
      const std::wstring front = nInc > 0 ? prefix + std::to_wstring(number + static_cast<long long>(k) * nInc) + suffix : wStart;
      ++k;
      if (!front.empty()) {
        size_t at = 0;
        // Trimming has been done by now, so the position is found in the trimmed text. With four
        // spaces before "foo" the text goes in at 4, behind the indentation.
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
    auto undo = std::make_unique<TReplaceAllUndo>();
    undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(), std::wstring(1, replaceall::kInsertText), false);
    undo->SetZipText(entries);
    // The step carries the arguments and the clamped row range, so redo does not depend on the
    // selection at that time.
    undo->SetStartString(wStart);
    undo->SetEndString(wEnd);
    undo->SetNonBlankStart(bNonBlankStart);
    undo->SetTrimStart(bTrimStart);
    undo->SetTrimEnd(bTrimEnd);
    undo->SetSkipBlankLines(bSkipBlankLines);
    undo->SetIncrement(nInc);
    undo->SetStartLine(F);
    undo->SetEndLine(L);
    GetInternalUndoList()->Add(std::move(undo));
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
  // Both values are overwritten even when the result is false, so callers that then want the whole
  // document have to set them again.
  first = std::min(sy, ey);
  last = std::max(sy, ey);
  return first != last;
}

// Extends the range to whole logical lines, so that a wrapped line is not taken in part. The
// second clamp uses the new first row, which keeps the range in order; the store must hold at
// least one row.
void Widen(const TQvMemoStrings& lines, int& first, int& last) {
  first = FirstRowOfLine(lines, std::clamp(first, 0, lines.GetCount() - 1));
  last = LastRowOfLine(lines, std::clamp(last, first, lines.GetCount() - 1));
}
}  // namespace

// Deletes the blank lines in rows nFrom to nTo. A negative nFrom means the rows of the selection
// or, when it lies on one row, the whole document. The remaining rows are selected again only if
// the selection supplied the range.
void TQvMemo::DeleteBlankLines(int nFrom, int nTo) {
  ExitMultiEditMode();
  if (Refused(*this) || GetInternalLines()->GetCount() < 2) return;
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
  // Recorded before anything is deleted, while the row numbers and the last row's length still
  // describe the old text.
  undo->SetSelection(this, 0, first, GetInternalLines()->GetLineLength(last), last);
  std::wstring numbers;
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    int r = first;
    // The limits are tested anew each time round because both shrink with the deletions. The last
    // test leaves one row standing when the whole document is blank.
    while (r <= last && r < GetInternalLines()->GetCount() && GetInternalLines()->GetCount() > 1) {
      if (!GetInternalLines()->IsLineBlank(r)) {
        ++r;
        continue;
      }
      numbers += std::to_wstring(LogicalLineOf(*this, r)) + L"|";
      undo->AddBlankLine(*GetInternalLines(), r);
      if (r > 0) ChangeLineHistory(r - 1);
      const int before = GetInternalLines()->GetCount();
      GetInternalLines()->DeleteSilent(r, true);
      // Deleting may take several rows at once, so the end drops by the real difference. r stays,
      // since the next row has moved into its place.
      last -= before - GetInternalLines()->GetCount();
    }
  }
  // Nothing was blank: leaves before the caret, the selection and the undo history are touched.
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
  // Called after the detached block has closed and the step is stored, so listeners hear of the
  // change once, in its final state.
  LinesChanged(true, false, true);
}

// Shrinks each run of blank lines to one. A blank line standing alone is deleted too unless
// bPreserveOneBlankLine is set, so A, blank, B, blank, blank, C becomes A, B, blank, C without it.
void TQvMemo::CompressLines(bool bPreserveOneBlankLine) {
  ExitMultiEditMode();
  if (Refused(*this)) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  int first = 0, last = GetInternalLines()->GetCount() - 1;
  // Unlike the other removals, a selection within one row counts here and limits the work to that
  // line.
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
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    // Removes one blank row and notes it for undo. The following row moves up to r, so callers
    // repeat the same index instead of advancing.
    auto remove = [&](int r) {
      numbers += std::to_wstring(LogicalLineOf(*this, r)) + L"|";
      undo->AddBlankLine(*GetInternalLines(), r);
      const int before = GetInternalLines()->GetCount();
      GetInternalLines()->DeleteSilent(r, true);
      last -= before - GetInternalLines()->GetCount();
    };
    int r = first;
    while (r <= last && r < GetInternalLines()->GetCount()) {
      if (!GetInternalLines()->IsLineBlank(r)) {
        ChangeLineHistory(r);
        // Goes past all rows of a wrapped line at once; its continuation rows need no test of
        // their own.
        r = LastRowOfLine(*GetInternalLines(), r) + 1;
        continue;
      }
      int q = r;
      while (q + 1 <= last && q + 1 < GetInternalLines()->GetCount() && GetInternalLines()->IsLineBlank(q + 1)) ++q;
      if (q > r) {
        // A run keeps its last row.
        for (int k = r; k < q; ++k) remove(r);
        ++r;
      } else if (!bPreserveOneBlankLine && GetInternalLines()->GetCount() > 1) {
        remove(r);
      } else {
        ++r;
      }
    }
  }
  last = std::clamp(last, 0, GetInternalLines()->GetCount() - 1);
  // The deletions can pull the end of the range above its start, so the start follows it before
  // the result is selected.
  first = std::min(first, last);
  const int endX = GetInternalLines()->GetLineLength(last);
  SetSelectionSilent(0, first, endX, last);
  SetCaretFields(endX, last);
  undo->SetUndoData(this, x0, y0, endX, last, numbers, false);
  GetInternalUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(first);
  LinesChanged(true, false, true);
}

// Deletes the empty rows at the document's end, working upwards. Row 0 is kept, and a row that
// holds blanks or is a placeholder ends the search.
void TQvMemo::DeleteTrailingBlankLines(bool bSave) {
  ExitMultiEditMode();
  if (GetReadOnly() || !Editable() || !GetInternalLines()) return;
  int removed = 0;
  {
    TMemoLinesDetached detached(*this);
    for (int r = GetInternalLines()->GetCount() - 1; r > 0; --r) {
      if (GetInternalLines()->GetLineLength(r) != 0 || !GetInternalLines()->GetLineAttribute(r)->Enabled) break;
      // When saving with this option on, one empty row survives. After "text" and two empty rows,
      // the last goes because the row above it is empty too; the next stays because "text" is
      // above it.
      if (bSave && FAllowTrailingBlankLineAtSave && GetInternalLines()->GetLineLength(r - 1) != 0) break;
      GetInternalLines()->DeleteSilent(r, false);
      ++removed;
    }
  }
  if (removed == 0) return;
  const int last = GetInternalLines()->GetCount() - 1;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  // The rows are brought inside the shortened document before the step records them.
  sy = std::min(sy, last);
  ey = std::min(ey, last);
  auto undo = std::make_unique<TDeleteTrailingBlankLinesUndo>();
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
  // The count is enough for undo, since the rows were empty and stood at the end.
  undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(), std::to_wstring(removed), false);
  GetInternalUndoList()->Add(std::move(undo));
  LinesChanged(true, false, true);
}

void TQvMemo::DeleteBookmarkedLines() {
  ExitMultiEditMode();
  if (Refused(*this)) return;
  std::wstring pairs;
  int firstDeleted = -1;
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    for (int r = 0; r < GetInternalLines()->GetCount();) {
      TAttributeRef a = GetInternalLines()->GetLineAttribute(r);
      // Marks are read on a line's first row; continuation rows are passed over, because deleting
      // the first row takes the line with it.
      if (a->GetWrapped() || !(a->GetLinemark() || a->Bookmark >= 0)) {
        ++r;
        continue;
      }
      // Frees the bookmark's slot so that its number can be set again; the range test covers
      // numbers beyond the list.
      if (a->Bookmark >= 0 && a->Bookmark < static_cast<int>(FBookmarkList.size())) FBookmarkList[static_cast<size_t>(a->Bookmark)] = false;
      if (!pairs.empty()) pairs += L"\r\n";
      int rows = 1;
      pairs += std::to_wstring(LogicalLineOf(*this, r)) + L"\r\n" + GetInternalLines()->GetUnwrappedLine(r, rows);
      if (firstDeleted < 0) firstDeleted = r;
      GetInternalLines()->DeleteSilent(r, true);
      // The document keeps at least one row. The new one is empty, and the caret and length code
      // below can rely on it.
      if (GetInternalLines()->GetCount() == 0) GetInternalLines()->InsertSilent(0, std::wstring());
      ChangeLineHistory(std::min(r, GetInternalLines()->GetCount() - 1));
    }
  }
  auto undo = std::make_unique<TDelBookmarkedLinesUndo>();
  // The row is limited first, then the column to that row's length, since the caret's old row may
  // be gone.
  const int y = std::min(GetCurY(), GetInternalLines()->GetCount() - 1);
  SetCaretFields(std::min(GetCurX(), GetInternalLines()->GetLineLength(y)), y);
  undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(), pairs, false);
  GetInternalUndoList()->Add(std::move(undo));
  if (firstDeleted >= 0) ClearLineStylesFrom(firstDeleted);
  LinesChanged(true, false, true);
}

// Deletes rows whose text has occurred before in the range and keeps the first of them. Rows need
// not be adjacent: a, b, a becomes a, b. The comparison is exact, case included.
void TQvMemo::DeleteDuplicateLines(int nFrom, int nTo, bool bUnique) {
  ExitMultiEditMode();
  if (Refused(*this) || GetInternalLines()->GetCount() < 2) return;
  int first = nFrom, last = nTo;
  if (nFrom < 0 && !SelectedRows(*this, first, last)) {
    first = 0;
    last = GetInternalLines()->GetCount() - 1;
  }
  Widen(*GetInternalLines(), first, last);
  auto undo = std::make_unique<TDeleteLinesUndo>();
  undo->Unique = bUnique;
  undo->SetSelection(this, 0, first, GetInternalLines()->GetLineLength(last), last);
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    std::unordered_set<std::wstring> seen;
    for (int r = first; r <= last && r < GetInternalLines()->GetCount();) {
      const std::wstring text = GetInternalLines()->Get(r);
      // Empty rows are never duplicates.
      if (text.empty() || seen.insert(text).second) {
        ++r;
        continue;
      }
      // Saved before the deletion, with number and text in the form "4=text".
      undo->AddRow(*GetInternalLines(), r, std::to_wstring(LogicalLineOf(*this, r)) + L"=" + text);
      if (r > 0) ChangeLineHistory(r - 1);
      const int before = GetInternalLines()->GetCount();
      GetInternalLines()->DeleteSilent(r, true);
      last -= before - GetInternalLines()->GetCount();
    }
  }
  if (undo->wStrings.empty()) return;
  const int y = std::min(GetCurY(), GetInternalLines()->GetCount() - 1);
  SetCaretFields(std::min(GetCurX(), GetInternalLines()->GetLineLength(y)), y);
  ClearSelection(false);
  undo->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(), std::wstring(), false);
  GetInternalUndoList()->Add(std::move(undo));
  ClearLineStylesFrom(std::max(nFrom, 0));
  LinesChanged(true, false, true);
}

// =================================================================================================
// Sorting

namespace {

// What the comparison depends on. The defaults sort whole rows upwards as text with leading blanks
// ignored; acnSort and SortLines both leave IgnoreBlank on.
struct TSortOptions {
  bool Descending = false, IgnoreCase = false, IgnoreBlank = true, Numeric = false;
  int Column1 = 1, Column2 = 0;  // 1-based key columns; Column2 0: to the row's end
};

// Cuts the part of a row that is compared. With columns 3 to 5, "ab  Cd" gives two blanks and "C";
// dropping the blanks leaves "C", and ignoring case makes it "c". A row that ends before the first
// column has an empty key, as has a second column before the first.
std::wstring SortKey(const std::wstring& row, const TSortOptions& o) {
  const size_t from = static_cast<size_t>(std::max(o.Column1, 1) - 1);
  if (from >= row.size()) return std::wstring();
  std::wstring key = o.Column2 > 0 ? row.substr(from, static_cast<size_t>(std::max(o.Column2 - o.Column1 + 1, 0)))
                                   : row.substr(from);
  // A key of blanks makes the search return npos; the minimum turns that into the key's length, so
  // the key becomes empty.
  if (o.IgnoreBlank) key.erase(0, std::min(key.find_first_not_of(L" \t"), key.size()));
  if (o.IgnoreCase)
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
  return key;
}

// The number a key starts with; rows without one sort before the numbers.
bool LeadingNumber(const std::wstring& key, double& value) {
  wchar_t* end = nullptr;
  // wcstod stops at the first character that does not fit, so "12abc" gives 12. If it has not
  // moved from the start, there was no number, which sets "abc" apart from a real 0.
  value = std::wcstod(key.c_str(), &end);
  return end != key.c_str();
}

// The order of rows first..last (offsets from first) by their keys; rows with equal keys keep
// their order.
std::vector<int> SortOrder(const TQvMemoStrings& lines, int first, int last, const TSortOptions& o) {
  const int n = last - first + 1;
  // Keys and numbers are computed once per row before sorting, since a sort compares the same row
  // many times.
  std::vector<std::wstring> keys(static_cast<size_t>(n));
  std::vector<double> numbers(static_cast<size_t>(n), 0);
  std::vector<bool> hasNumber(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    keys[static_cast<size_t>(i)] = SortKey(lines.Get(first + i), o);
    if (o.Numeric) {
      double v = 0;
      hasNumber[static_cast<size_t>(i)] = LeadingNumber(keys[static_cast<size_t>(i)], v);
      numbers[static_cast<size_t>(i)] = v;
    }
  }
  auto less = [&](int a, int b) {
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    // As numbers 2 comes before 10, as text "10" comes before "2". Equal numbers fall through to
    // the text, so "7" comes before "7a"; two rows without numbers are compared as text as well.
    if (o.Numeric && (hasNumber[ua] || hasNumber[ub])) {
      if (hasNumber[ua] != hasNumber[ub]) return !hasNumber[ua];
      if (numbers[ua] != numbers[ub]) return numbers[ua] < numbers[ub];
    }
    return keys[ua] < keys[ub];
  };
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Descending order swaps the arguments instead of reversing the result. Reversing would also
  // turn round rows with equal keys, which are to keep their order.
  if (o.Descending)
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
  else
    std::stable_sort(order.begin(), order.end(), less);
  return order;
}

// Sorts rows first..last; each row's attribute goes with it and its UndoNr tells the index the
// row had before. Returns nLines: for each new position, that index.
std::vector<int> SortRows(TQvMemoStrings& lines, int first, int last, const TSortOptions& o) {
  {
    TMonitorGuard guard(lines.GetLock());
    // UndoNr serves as a tag that travels with the row's attribute; it is read back below once the
    // rows have moved.
    for (int r = first; r <= last; ++r) lines.GetLineAttribute(r)->UndoNr = r;
  }
  const std::vector<int> order = SortOrder(lines, first, last, o);
  std::vector<int> label(order.size());
  // Inverts the order: order tells which old offset comes to a position, label tells where an old
  // row goes. With first = 10 and order 2, 0, 1 the labels of the old rows are 11, 12 and 10, and
  // the returned indices are 12, 10 and 11.
  for (size_t i = 0; i < order.size(); ++i) label[static_cast<size_t>(order[i])] = first + static_cast<int>(i);
  PlaceRowsByLabels(lines, first, std::move(label));
  std::vector<int> nLines;
  for (int r = first; r <= last; ++r) nLines.push_back(lines.GetLineAttribute(r)->UndoNr);
  return nLines;
}

// Some non-empty row of first..last equals an earlier one.
bool HasDuplicateRows(const TQvMemoStrings& lines, int first, int last) {
  std::unordered_set<std::wstring> seen;
  for (int r = first; r <= last && r < lines.GetCount(); ++r) {
    const std::wstring text = lines.Get(r);
    if (!text.empty() && !seen.insert(text).second) return true;
  }
  return false;
}

}  // namespace

// Sorts by key columns given as text and can drop repeated rows in the same undo step. A selection
// within one row, or none, means the whole document.
void TQvMemo::acnSort(const std::wstring& c1, const std::wstring& c2, bool bAsc, bool bIgnoreCase, bool bNumeric,
                      bool bNoDuplicates) {
  ExitMultiEditMode();
  if (Refused(*this)) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  if (sy > ey || (sy == ey && sx > ex)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  if (sy == ey) {
    sy = 0;
    ey = GetInternalLines()->GetCount() - 1;
  } else if (ex == 0) {
    // A selection that ends at column 0 does not take in that row.
    --ey;
  }
  // Whole rows move, so the recorded selection is widened to full rows; the columns in c1 and c2
  // limit the key alone.
  sx = 0;
  ex = GetInternalLines()->GetLineLength(ey);
  TSortOptions o;
  o.Descending = !bAsc;
  o.IgnoreCase = bIgnoreCase;
  o.Numeric = bNumeric;
  // Text that is no number falls back to the first column and to "up to the row's end".
  o.Column1 = StrToIntDef(c1, 1);
  o.Column2 = StrToIntDef(c2, 0);
  auto undo = std::make_unique<TSortUndo>();
  undo->SetSelection(this, sx, sy, ex, ey);
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    undo->nLines = SortRows(*GetInternalLines(), sy, ey, o);
    for (int r = sy; r <= ey; ++r) ChangeLineHistory(r);
    undo->wStrings = std::make_unique<std::vector<TSortDroppedRow>>();
    if (bNoDuplicates) {
      // Only a row equal to the one before it goes, compared exactly, case included.
      for (int r = sy; r < ey;) {
        // Compares the rows' full text, not their keys: rows with equal keys but different text
        // both stay. Unlike in DeleteDuplicateLines, a repeated empty row is dropped too.
        if (GetInternalLines()->Get(r) != GetInternalLines()->Get(r + 1)) {
          ++r;
          continue;
        }
        // Text and attribute are copied before the row is deleted, in the order of removal.
        undo->wStrings->push_back({GetInternalLines()->Get(r + 1), *GetInternalLines()->GetLineAttribute(r + 1)});
        GetInternalLines()->DoDelete(r + 1);
        // r stays on the kept row and meets the next candidate, so "a", "a", "a" shrinks to one
        // "a" in two passes.
        --ey;
      }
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

// Sorts the selected rows, or the whole document when the selection lies on one row, by their full
// text. With bUnique the duplicates are then deleted as a second undo step, tied to the sort
// through its Unique flag.
void TQvMemo::SortLines(bool bDescending, bool bUnique) {
  ExitMultiEditMode();
  if (Refused(*this)) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  // A block within a single row has nothing to sort, and must not be taken for a request to sort
  // the whole document.
  if (GetColumnMode() && sy == ey && HasSelection()) return;
  if (sy > ey || (sy == ey && sx > ex)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  const bool wholeDocument = sy == ey;
  if (wholeDocument) {
    sy = 0;
    ey = GetInternalLines()->GetCount() - 1;
  } else if (!GetColumnMode() && ex == 0) {
    // In column mode an end at column 0 is an edge of the block, so its row still belongs to the
    // selection.
    --ey;
  }
  if (!GetColumnMode()) sx = 0;
  ex = GetInternalLines()->GetLineLength(ey);
  TSortOptions o;
  o.Descending = bDescending;
  auto undo = std::make_unique<TSortUndo>();
  // The sort is tied to the deletion that follows it only when there is one: a tied sort redoes
  // the next step with it.
  undo->Unique = bUnique && HasDuplicateRows(*GetInternalLines(), sy, ey);
  undo->SetSelection(this, sx, sy, ex, ey);
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    undo->nLines = SortRows(*GetInternalLines(), sy, ey, o);
    for (int r = sy; r <= ey; ++r) ChangeLineHistory(r);
  }
  undo->SetUndoData(this, sx, sy, ex, ey, std::wstring(), false);
  // Added before the duplicates are deleted, so the history holds the two steps in the order in
  // which they happened.
  GetInternalUndoList()->Add(std::move(undo));
  if (bUnique) {
    // The rows are passed explicitly; being 0 or above, they keep DeleteDuplicateLines from
    // working out a range of its own from the selection.
    DeleteDuplicateLines(sy, ey, true);
  } else {
    ClearLineStylesFrom(sy);
    LinesChanged(true, false, true);
  }
  if (wholeDocument) ClearSelection(false);
}

void TQvMemo::SortSelectedLines(bool bUnique) { SortLines(false, bUnique); }
void TQvMemo::SortSelectedLinesDesc(bool bUnique) { SortLines(true, bUnique); }

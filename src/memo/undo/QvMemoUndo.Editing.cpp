// Undo and redo of the basic editing steps: typed and deleted characters, inserted and deleted
// rows, pasted, replaced and deleted stream texts. Each works through the editor's own editing
// operations with the change-history flag of its direction set; nothing they do is recorded,
// because the undo list is performing.
//
// Positions are in rows of the current wrapping here: the frame (TUndo::Undo, TUndo::Redo) has
// converted them before the class's work runs.
#include "memo/undo/QvMemoUndoEditing.h"

#include <algorithm>
#include <utility>

#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoEditor.h"
#include "memo/undo/QvMemoUndoRowEdits.h"
#include "platform/Exception.h"

namespace {


// A keystroke text stores a joined CR LF as a lone CR, a lone LF as itself and a lone CR as
// kLoneCR (a noncharacter, which no text holds); the document's text has the breaks themselves.
std::wstring KeystrokeText(const std::wstring& s) {
  std::wstring out;
  out.reserve(s.size() + 8);
  for (wchar_t c : s) {
    if (c == TDeleteCharUndo::kLoneCR) {
      out += L'\r';
      continue;
    }
    out += c;
    if (c == L'\r') out += L'\n';
  }
  return out;
}

// The position reached from (x, y) by passing over text (rows joined with CR, CR LF or LF).
void PositionAfter(const std::wstring& text, int& x, int& y) {
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      ++y;
      x = 0;
    } else {
      ++x;
    }
  }
}

// Extends a row with spaces up to column x, also under word wrap (the caller rewraps through
// the edit that follows); the number of spaces added.
int PadRowAlways(TUndoEditor& m, int row, int x) {
  TQvMemoStrings* lines = m.UndoLines();
  if (!lines || row < 0 || row >= lines->GetCount()) return 0;
  const int len = lines->GetLineLength(row);
  if (len >= x) return 0;
  lines->SetAt(row, lines->Get(row) + std::wstring(static_cast<size_t>(x - len), L' '));
  return x - len;
}

// Extends a row with spaces up to column x; the number of spaces added.
int PadRow(TUndoEditor& m, int row, int x) {
  TQvMemoStrings* lines = m.UndoLines();
  if (!lines || row < 0 || row >= lines->GetCount() || m.GetWordWrap() || m.GetForceWrap()) return 0;
  const int len = lines->GetLineLength(row);
  if (len >= x) return 0;
  lines->SetAt(row, lines->Get(row) + std::wstring(static_cast<size_t>(x - len), L' '));
  return x - len;
}

// The last row of the logical line that starts at row first.
int LineEndRow(const TQvMemoStrings& lines, int first) {
  int last = first;
  while (last + 1 < lines.GetCount() && lines.IsLineWrapped(last + 1)) ++last;
  return last;
}

// Takes Tail off the end of the logical line that starts at row first when the line ends with
// it. Under word wrap Tail may reach back over the start of the line's last row into the rows
// before, and the line is wrapped again afterwards. False when the line does not end with Tail.
bool CutLineEnd(TUndoEditor& m, int first, const std::wstring& Tail) {
  TQvMemoStrings* lines = m.UndoLines();
  if (!lines || Tail.empty() || first < 0 || first >= lines->GetCount()) return false;
  const int last = LineEndRow(*lines, first);
  int rows = 0;
  const std::wstring line = lines->GetUnwrappedLine(first, rows);
  if (line.size() < Tail.size() || line.compare(line.size() - Tail.size(), Tail.size(), Tail) != 0) return false;
  size_t left = Tail.size();
  for (int r = last; left > 0 && r >= first; --r) {
    const std::wstring row = lines->Get(r);
    const size_t take = std::min(left, row.size());
    lines->SetAt(r, row.substr(0, row.size() - take));
    left -= take;
  }
  if (last > first && m.GetWordWrap()) m.RewrapRows(first, last);
  return true;
}

// Takes back the spaces PadRow added to the logical line that starts at row first, when they
// still end it.
void UnpadLine(TUndoEditor& m, int first, int added) {
  if (added > 0) CutLineEnd(m, first, std::wstring(static_cast<size_t>(added), L' '));
}

// Puts text in at (x, y) verbatim, without recording.
void PutBack(TUndoEditor& m, int x, int y, const std::wstring& text, bool bInsertAtBOL = false) {
  m.SelectRange(x, y, x, y, false);
  m.InsertAtSelection(text, bInsertAtBOL);
}

// Removes the text from (x0, y0) to (x1, y1) without recording.
void TakeOut(TUndoEditor& m, int x0, int y0, int x1, int y1) {
  m.SelectRange(x0, y0, x1, y1, false);
  m.DeleteSelected();
}

// Runs a step's work on its editor with the change direction of an undo (bUndo) or a redo set,
// the selection cleared first with bClear; on a host that is no editor nothing happens.
template <class Work>
void OnEditor(const TUndo& op, bool bUndo, bool bClear, Work&& work) {
  TUndoEditor* m = EditorOf(op);
  if (!m) return;
  TUndoChangeDirection dir(*m, bUndo);
  if (bClear) m->ClearSelection(false);
  work(*m);
}

// Typing, Backspace and Delete step the change history of the row they change once a character
// (a line break once more), while a run of them is undone or redone here in one edit, which
// steps the row where the run starts once: the other steps are taken here, so that a run typed
// and undone leaves its row as it was, neither changed nor saved, as a single character does.
void StepRunHistory(TUndoEditor& m, int row, const std::wstring& keystrokes) {
  const size_t br = keystrokes.find_first_of(L"\r\n" + std::wstring(1, TDeleteCharUndo::kLoneCR));
  const size_t steps = br == std::wstring::npos ? keystrokes.size() : br + 1;
  for (size_t k = 1; k < steps; ++k) m.ChangeLineHistory(row);
}

// The number of line breaks in a keystroke text, and in a text of the document.
bool IsKeystrokeBreak(wchar_t c) { return c == L'\r' || c == L'\n' || c == TDeleteCharUndo::kLoneCR; }
size_t KeystrokeBreaks(const std::wstring& s) { return static_cast<size_t>(std::count_if(s.begin(), s.end(), IsKeystrokeBreak)); }
int TextBreaks(const std::wstring& s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == L'\n' || (s[i] == L'\r' && (i + 1 == s.size() || s[i + 1] != L'\n'))) ++n;
  return n;
}

// The lines a run of Delete or Backspace keystrokes went over, line i its text up to its i-th
// line break: how often a keystroke flagged each (a keystroke flags the line the row it changes
// then stands for), the line whose mark the row that stays carries at the end, and for each
// break the line that lost its own mark there.
struct TRunLines {
  std::vector<int> Steps;
  size_t Stays = 0;
  std::vector<size_t> LostAt;
};

TRunLines RunLines(const std::wstring& text, bool bBackspace, const std::vector<bool>& tookOver) {
  const size_t breaks = KeystrokeBreaks(text);
  TRunLines r;
  r.Steps.assign(breaks + 1, 0);
  r.LostAt.assign(breaks, 0);
  auto took = [&](size_t b) { return b < tookOver.size() && tookOver[b]; };
  if (!bBackspace) {
    // Delete: every keystroke at the run's first row, the lines after it joined one by one.
    size_t line = 0, b = 0;
    for (wchar_t c : text) {
      if (IsKeystrokeBreak(c)) {
        r.LostAt[b] = took(b) ? line : b + 1;
        if (took(b)) line = b + 1;
        ++b;
      }
      ++r.Steps[line];
    }
    r.Stays = line;
  } else {
    // Backspace: from the run's end back to its start, each break joining the row below it to
    // the line above.
    size_t line = breaks, b = breaks;
    for (size_t i = text.size(); i-- > 0;) {
      if (IsKeystrokeBreak(text[i])) {
        --b;
        r.LostAt[b] = took(b) ? b : line;
        if (!took(b)) line = b;
      }
      ++r.Steps[line];
    }
    r.Stays = line;
  }
  return r;
}

// An operation with nothing to undo only moves the caret to the start of the selection.
void CaretToSelectionStart(TUndoEditor& m) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  m.GetSelectionRange(sx, sy, ex, ey);
  m.SetTextCursor(sx, sy, true);
}

}  // namespace

// ---- Typed characters ------------------------------------------------------------------------------

bool TInsertCharUndo::Append(TUndo& NewUndo) {
  const TInsertCharUndo* n = SameStep(NewUndo);
  if (!n || !GetMemo() || n->FUndoCurX0 != FUndoCurX || n->FUndoCurY0 != FUndoCurY) return false;
  FUndoText += n->FUndoText;
  SetActionText(FUndoText);
  FUndoCurX = FOldUndoCurX = n->FUndoCurX;
  FUndoCurY = FOldUndoCurY = n->FUndoCurY;
  return true;
}

void TInsertCharUndo::PerformUndo() {
  if (FUndoText.empty()) return;
  OnEditor(*this, true, true, [&](TUndoEditor& m) {
    m.SelectRange(FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY, false);
    // Text that is not where it was typed means the history no longer fits the document.
    if (m.SelectedText() != KeystrokeText(FUndoText)) throw Exception(L"The typed text is not where it was typed.");
    m.DeleteSelected();
    StepRunHistory(m, FUndoCurY0, FUndoText);
  });
}

void TInsertCharUndo::PerformRedo() {
  if (FUndoText.empty()) return;
  OnEditor(*this, false, false, [&](TUndoEditor& m) {
    PutBack(m, FUndoCurX0, FUndoCurY0, KeystrokeText(FUndoText));
    StepRunHistory(m, FUndoCurY0, FUndoText);
  });
}

// ---- Overtyped characters ------------------------------------------------------------------------

void TOverwriteCharUndo::Exchange(bool bForward) {
  OnEditor(*this, !bForward, true, [&](TUndoEditor& m) {
    TQvMemoStrings* lines = m.UndoLines();
    if (!lines) return;
    // The frame leaves a place at a row's end on that row; under word wrap the character there
    // opens the next row of the line.
    int x = FUndoCurX0, y = FUndoCurY0;
    while (y >= 0 && y + 1 < lines->GetCount() && x >= lines->GetLineLength(y) && lines->IsLineWrapped(y + 1)) {
      x -= lines->GetLineLength(y);
      ++y;
    }
    // The typed character stands where the replaced one stood: the one edit either way.
    const std::vector<TRowEdit> edit{{y, x, FUndoText, FUnicodeText}};
    if (ApplyRowEdits(*lines, edit, bForward).empty()) return;
    // A space exchanged for a letter or back moves the places where the line breaks.
    const int first = m.WrapStartRow(y);
    if (m.GetWordWrap()) m.RewrapRows(first, LineEndRow(*lines, first));
    m.ChangeLineHistory(first);
    m.ResetStylesFrom(first);
    m.RepaintRows(first, LineEndRow(*lines, first));
  });
}

void TOverwriteCharUndo::PerformUndo() { Exchange(false); }

void TOverwriteCharUndo::PerformRedo() { Exchange(true); }

// ---- Trailing blanks ------------------------------------------------------------------------------

namespace {

// The blanks taken off the end of the line that holds row (forward) or put back there
// (backward). The end is where they go, whatever the line holds now. Under word wrap the line's
// end is the end of its last row, and the line is wrapped again afterwards.
void TrailingEdit(const TUndo& op, const std::wstring& blanks, int row, bool bForward) {
  OnEditor(op, !bForward, false, [&](TUndoEditor& m) {
    TQvMemoStrings* lines = m.UndoLines();
    if (!lines || blanks.empty() || row < 0 || row >= lines->GetCount()) return;
    const int first = m.WrapStartRow(row);
    if (bForward) {
      if (!CutLineEnd(m, first, blanks)) return;  // the history no longer fits the line
    } else {
      const int last = LineEndRow(*lines, first);
      const std::vector<TRowEdit> edit{{last, lines->GetLineLength(last), blanks, std::wstring()}};
      if (ApplyRowEdits(*lines, edit, false).empty()) return;
      if (m.GetWordWrap()) m.RewrapRows(first, last);
    }
    m.ChangeLineHistory(first);
    m.RepaintRows(first, LineEndRow(*lines, first));
  });
}

}  // namespace

void TRemoveTrailingUndo::PerformUndo() { TrailingEdit(*this, FUndoText, FUndoCurY0, false); }

void TRemoveTrailingUndo::PerformRedo() { TrailingEdit(*this, FUndoText, FUndoCurY0, true); }

// ---- Deleted characters --------------------------------------------------------------------------

bool TDeleteCharUndo::Append(TUndo& NewUndo) {
  const TDeleteCharUndo* n = SameStep(NewUndo);
  if (!n || !GetMemo() || n->FIsBackspace != FIsBackspace || n->FFilled > 0 || n->FUndoCurX0 != FUndoCurX ||
      n->FUndoCurY0 != FUndoCurY)
    return false;
  // A Backspace removes the character before the ones removed so far.
  FUndoText = FIsBackspace ? n->FUndoText + FUndoText : FUndoText + n->FUndoText;
  if (FIsBackspace) {
    FKeptMarks.insert(FKeptMarks.begin(), n->FKeptMarks.begin(), n->FKeptMarks.end());
    FTookOver.insert(FTookOver.begin(), n->FTookOver.begin(), n->FTookOver.end());
  } else {
    FKeptMarks.insert(FKeptMarks.end(), n->FKeptMarks.begin(), n->FKeptMarks.end());
    FTookOver.insert(FTookOver.end(), n->FTookOver.begin(), n->FTookOver.end());
  }
  SetActionText(FUndoText);
  FUndoCurX = FOldUndoCurX = n->FUndoCurX;
  FUndoCurY = FOldUndoCurY = n->FUndoCurY;
  return true;
}

void TDeleteCharUndo::KeepJoinedLine(const TQvMemoStrings& Lines, int row, bool bBlank) {
  KeepRowMark(Lines, bBlank ? row : row + 1);
  FTookOver.push_back(bBlank);
}

std::vector<int> TDeleteCharUndo::JoinedLineRows(TUndoEditor& m) const {
  const size_t breaks = KeystrokeBreaks(FUndoText);
  if (!m.UndoLines() || breaks == 0 || FKeptMarks.size() != breaks) return {};
  std::vector<int> rows = LineRows(*m.UndoLines(), m.WrapStartRow(FUndoCurY), breaks + 1);
  if (rows.size() != breaks + 1) rows.clear();
  return rows;
}

// The deleted characters always run from (UndoCurX, UndoCurY) onwards: Delete keeps that place,
// Backspace ends there.
void TDeleteCharUndo::PerformUndo() {
  if (FUndoText.empty()) return;
  OnEditor(*this, true, true, [&](TUndoEditor& m) {
    const int first = m.WrapStartRow(FUndoCurY);
    const TUndoRowMark stays = m.UndoLines() ? RowMarkOf(*m.UndoLines(), first) : TUndoRowMark();
    PutBack(m, FUndoCurX, FUndoCurY, KeystrokeText(FUndoText));
    UnpadLine(m, first, FFilled);
    const std::vector<int> rows = JoinedLineRows(m);
    if (rows.empty()) {
      StepRunHistory(m, FUndoCurY, FUndoText);
      return;
    }
    // Every line back with the mark it had before the run: the one that stayed from the mark
    // its row carries, the others from the marks kept, each stepped back as often as the
    // keystrokes flagged it.
    const TRunLines run = RunLines(FUndoText, FIsBackspace, FTookOver);
    std::vector<TUndoRowMark> from(rows.size(), stays);
    for (size_t b = 0; b < run.LostAt.size(); ++b) from[run.LostAt[b]] = FKeptMarks[b];
    for (size_t i = 0; i < rows.size(); ++i) {
      StepRowFrom(m, rows[i], from[i], run.Steps[i]);
      if (FKeptSavedSince && i != run.Stays)
        PutRowMark(*m.UndoLines(), rows[i], BroughtBack(RowMarkOf(*m.UndoLines(), rows[i])));
    }
  });
}

void TDeleteCharUndo::PerformRedo() {
  if (FUndoText.empty()) return;
  OnEditor(*this, false, true, [&](TUndoEditor& m) {
    int x = FUndoCurX, y = FUndoCurY;
    PositionAfter(KeystrokeText(FUndoText), x, y);
    // The spaces that filled the gap to a caret past the row's end come again, also under word
    // wrap: the row joined to the next is rewrapped when the break goes.
    if (FFilled > 0) PadRowAlways(m, FUndoCurY, FUndoCurX);
    const std::vector<int> rows = JoinedLineRows(m);
    if (rows.empty()) {
      TakeOut(m, FUndoCurX, FUndoCurY, x, y);
      StepRunHistory(m, FUndoCurY, FUndoText);
      return;
    }
    // Before the text goes, each line is flagged as often as its keystrokes flagged it; the
    // lines that go keep their marks, and the one that stays gives its mark to the row left.
    TQvMemoStrings& lines = *m.UndoLines();
    const TRunLines run = RunLines(FUndoText, FIsBackspace, FTookOver);
    for (size_t i = 0; i < rows.size(); ++i)
      for (int k = 0; k < run.Steps[i]; ++k) m.ChangeLineHistory(rows[i]);
    ForgetLineMarks();
    for (size_t line : run.LostAt) FKeptMarks.push_back(RowMarkOf(lines, rows[line]));
    const TUndoRowMark stays = RowMarkOf(lines, rows[run.Stays]);
    TakeOut(m, FUndoCurX, FUndoCurY, x, y);
    PutRowMark(lines, rows.front(), stays);
  });
}

// ---- Rows --------------------------------------------------------------------------------------------

void TInsertLineUndo::PerformUndo() {
  OnEditor(*this, true, true, [&](TUndoEditor& m) {
    TQvMemoStrings* lines = m.UndoLines();
    if (!lines || FUndoCurY < 0 || FUndoCurY >= lines->GetCount()) {
      m.DeleteRow(FUndoCurY);
      return;
    }
    // Deleting a row flags the row that takes its place (or the one above the last): here only
    // the inserted row goes, and its neighbours keep their marks.
    const int first = m.WrapStartRow(FUndoCurY);
    const int above = first > 0 ? m.WrapStartRow(first - 1) : -1, below = NthLineRow(*lines, first, 1);
    const TUndoRowMark aboveMark = RowMarkOf(*lines, above), belowMark = RowMarkOf(*lines, below);
    m.DeleteRow(FUndoCurY);
    if (above >= 0) PutRowMark(*lines, above, aboveMark);
    if (below >= 0) PutRowMark(*lines, first, belowMark);
  });
}

void TInsertLineUndo::PerformRedo() {
  OnEditor(*this, false, true, [&](TUndoEditor& m) {
    // The row goes in before the first row of the line that took its place. The caret's column
    // is no guide to that row: under word wrap it may lie in a later row of that line.
    int x = 0, row = FOldUndoCurY;
    m.GetWrappedPos(x, row);
    m.InsertRow(row, FUndoText);
  });
}

void TDeleteLineUndo::PerformUndo() {
  OnEditor(*this, true, true, [&](TUndoEditor& m) {
    if (!m.UndoLines()) return;
    TQvMemoStrings& lines = *m.UndoLines();
    const std::wstring before = FBreakBefore.empty() ? std::wstring(L"\r\n") : FBreakBefore;
    const std::wstring after = FBreakAfter.empty() ? std::wstring(L"\r\n") : FBreakAfter;
    const int restored = TextBreaks(FUndoText) + 1;
    // The rows go back before the first part of the line that took their place. The caret's
    // column is no guide to that part: under word wrap it may lie in a later part of that line.
    int x = 0, row = FOldUndoCurY0;
    m.GetWrappedPos(x, row);
    if (GetAllLines()) {
      // Every row had gone and the one row left was emptied: it takes the text again, and
      // its mark the count the deletion left it stepped back, the lines after it theirs.
      const TUndoRowMark stays = RowMarkOf(lines, 0);
      PutBack(m, 0, 0, FUndoText);
      if (!FKeptMarks.empty()) {
        StepRowFrom(m, 0, stays, std::max(stays.History - FKeptMarks.front().History, 0));
        PutBackLineMarks(lines, NthLineRow(lines, 0, 1), 1, static_cast<size_t>(restored - 1));
      }
    } else if (row < lines.GetCount()) {
      // The line that took the rows' place, flagged once by the deletion, moves down below them
      // with its mark; the lines come back in front of it with theirs.
      const TUndoRowMark stays = RowMarkOf(lines, row);
      PutBack(m, 0, row, FUndoText + after);
      // The first restored row carries the break before it, which the row it was put into had
      // (on the top row too, where a later sort may show it).
      if (!FBreakBefore.empty()) {
        TAttributeRef a = lines.GetLineAttribute(row);
        a->SetLinefeedCR(before != L"\n");
        a->SetLinefeedLF(before != L"\r");
      }
      if (!FKeptMarks.empty()) {
        StepRowFrom(m, NthLineRow(lines, row, restored), stays, 1);
        PutBackLineMarks(lines, row, 0, static_cast<size_t>(restored));
      }
    } else {
      const int last = lines.GetCount() - 1;
      PutBack(m, lines.GetLineLength(last), last, before + FUndoText);
      PutBackLineMarks(lines, NthLineRow(lines, m.WrapStartRow(last), 1), 0, static_cast<size_t>(restored));
    }
  });
}

void TDeleteLineUndo::PerformRedo() {
  OnEditor(*this, false, false, [&](TUndoEditor& m) {
    TQvMemoStrings* lines = m.UndoLines();
    int first = -1;
    if (FUndoSelStartY >= 0 && FUndoSelEndY > FUndoSelStartY && lines && FUndoSelEndY + 1 < lines->GetCount()) {
      // The recorded rows end at their last row's end, which for an empty row is column 0: the
      // very place a selection stopping short of that row ends. Selecting up to the start of the
      // next row takes exactly the recorded rows.
      m.SelectRange(0, FUndoSelStartY, 0, FUndoSelEndY + 1, false);
      first = FUndoSelStartY;
    } else if (FUndoSelStartY >= 0 && (FUndoSelStartX != FUndoSelEndX || FUndoSelStartY != FUndoSelEndY)) {
      m.SelectRange(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY, false);
      first = std::min(FUndoSelStartY, FUndoSelEndY);
    } else {
      m.ClearSelection(false);
      first = m.GetCurY();
    }
    // The lines that go keep their marks as they stand, as the deletion did.
    if (lines && lines->GetCount() > 0) {
      ForgetLineMarks();
      first = m.WrapStartRow(std::clamp(first, 0, lines->GetCount() - 1));
      const int next = NthLineRow(*lines, first, TextBreaks(FUndoText) + 1);
      KeepLineMarks(*lines, first, next < 0 ? lines->GetCount() - 1 : next - 1);
    }
    m.DeleteRow(-1);
  });
}

// ---- Pasted text -----------------------------------------------------------------------------------

void TPasteUndo::SetInsertAtBOL(bool Value) {
  FInsertAtBOL = Value;
  if (Value) FUndoSelStartX = FOldUndoSelStartX = 0;
}

void TPasteUndo::PerformUndo() {
  OnEditor(*this, true, false, [&](TUndoEditor& m) {
    if (FUndoText.empty()) {
      CaretToSelectionStart(m);
      return;
    }
    const int x0 = FInsertAtBOL ? 0 : FUndoCurX0;
    // A row trimmed since the paste is padded so that the text comes out where it went in; the
    // padding goes again afterwards, and nothing the row had before.
    const int added = PadRow(m, FUndoCurY0, x0);
    // The spaces end the line the text went into, which under word wrap may end further down.
    const int first = m.WrapStartRow(FUndoCurY0);
    TakeOut(m, x0, FUndoCurY0, FUndoCurX, FUndoCurY);
    if (GetExpandAbbreviation()) m.ExitExpandClip();
    UnpadLine(m, first, std::max(added, FFilled));
  });
}

void TPasteUndo::PerformRedo() {
  OnEditor(*this, false, true, [&](TUndoEditor& m) {
    if (FFilled > 0 && !FInsertAtBOL && FUndoCurX0 >= FFilled) {
      // Text that went in past the row's end came with the spaces up to it. They go in with the
      // text again rather than by placing the caret past the end, which word wrap does not allow.
      PutBack(m, FUndoCurX0 - FFilled, FUndoCurY0, std::wstring(static_cast<size_t>(FFilled), L' ') + FUnicodeText);
      return;
    }
    PutBack(m, FInsertAtBOL ? 0 : FUndoCurX0, FUndoCurY0, FUnicodeText, FInsertAtBOL);
  });
}

// ---- Replaced text -----------------------------------------------------------------------------------

void TReplaceUndo::SetSlot(const std::wstring& Value) {
  // Both slots hold the text, so that an empty text still reads back as empty.
  FUnicodeText = Value;
  FZipText = Value;
}

void TReplaceUndo::PerformUndo() {
  OnEditor(*this, true, false, [&](TUndoEditor& m) {
    if (FUndoText.empty()) {
      CaretToSelectionStart(m);
      return;
    }
    const std::wstring putBack = Slot();
    m.SelectRange(FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY, false);
    const std::wstring keep = m.SelectedText();
    m.InsertAtSelection(putBack, false);
    // The lines the replacement had taken in come back after the first with their marks.
    if (TQvMemoStrings* lines = m.UndoLines())
      PutBackLineMarks(*lines, NthLineRow(*lines, m.WrapStartRow(FUndoCurY0), 1), 0,
                       static_cast<size_t>(TextBreaks(putBack)));
    if (GetExpandAbbreviation()) m.ExitExpandClip();
    SetSlot(keep);
    // The selection was converted in the rows of the replacement, which may wrap otherwise.
    RewrapSelection(&m);
    if (FOverwriteReplace) {
      m.SetTextCursor(FUndoSelStartX, FUndoSelStartY, true);
    } else {
      m.SelectRange(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY, true);
    }
  });
}

void TReplaceUndo::PerformRedo() {
  OnEditor(*this, false, true, [&](TUndoEditor& m) {
    const std::wstring insert = Slot();
    m.SelectRange(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY, false);
    const std::wstring keep = m.SelectedText();
    if (TQvMemoStrings* lines = m.UndoLines()) {
      ForgetLineMarks();
      KeepLineMarks(*lines, std::min(FUndoSelStartY, FUndoSelEndY) + 1, std::max(FUndoSelStartY, FUndoSelEndY));
    }
    m.InsertAtSelection(insert, false);
    SetSlot(keep);
  });
}

// ---- Deleted selection ---------------------------------------------------------------------------

void TDeleteBufUndo::PerformUndo() {
  OnEditor(*this, true, true, [&](TUndoEditor& m) {
    PadRow(m, FUndoSelStartY, FUndoSelStartX);
    PutBack(m, FUndoCurX, FUndoCurY, FUnicodeText);
    // The lines the deletion had joined to the first come back after it with their marks.
    if (TQvMemoStrings* lines = m.UndoLines())
      PutBackLineMarks(*lines, NthLineRow(*lines, m.WrapStartRow(FUndoCurY), 1), 0,
                       static_cast<size_t>(TextBreaks(FUnicodeText)));
    // The restored text is left selected, the caret at its end, in the rows it wraps to now.
    RewrapSelection(&m);
    m.SelectRange(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY, true);
  });
}

void TDeleteBufUndo::PerformRedo() {
  OnEditor(*this, false, false, [&](TUndoEditor& m) {
    if (TQvMemoStrings* lines = m.UndoLines()) {
      ForgetLineMarks();
      KeepLineMarks(*lines, std::min(FUndoSelStartY, FUndoSelEndY) + 1, std::max(FUndoSelStartY, FUndoSelEndY));
    }
    TakeOut(m, FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY);
  });
}

namespace {

// Column blocks live on unwrapped rows, and their steps were recorded there: under word wrap a
// column step is undone and redone with the rows unwrapped for the time of the step.
class TUnwrappedForColumns {
 public:
  explicit TUnwrappedForColumns(TUndoEditor& m) : FMemo(m), FWrapped(m.GetWordWrap()) {
    if (FWrapped) FMemo.SetWordWrapping(false);
  }
  ~TUnwrappedForColumns() {
    if (!FWrapped) return;
    try {
      FMemo.SetWordWrapping(true);
    } catch (...) {
      // The text is whole; only its wrapping is not restored.
    }
  }
  TUnwrappedForColumns(const TUnwrappedForColumns&) = delete;
  TUnwrappedForColumns& operator=(const TUnwrappedForColumns&) = delete;

 private:
  TUndoEditor& FMemo;
  bool FWrapped;
};

// OnEditor for a column step: the rows unwrapped around the work, which then goes by the
// step's logical rows (a row of a wrapped line above the block is no row of its own then).
template <class Work>
void OnColumns(TUndo& op, bool bUndo, bool bClear, Work&& work) {
  TUndoEditor* m = EditorOf(op);
  if (!m) return;
  TUnwrappedForColumns unwrapped(*m);
  op.UseLogicalPositions();
  OnEditor(op, bUndo, bClear, std::forward<Work>(work));
}

// The stored selection, its columns visual ones, selected without telling anyone.
void SelectVisualBlock(TUndoEditor& m, int sx, int sy, int ex, int ey) {
  m.SelectRangeSilent(m.ToRealCursorPos(sy, sx, std::wstring()), sy, m.ToRealCursorPos(ey, ex, std::wstring()), ey);
}

}  // namespace

// ---- Column blocks -------------------------------------------------------------------------------

void TColDeleteBufUndo::PerformUndo() {
  OnColumns(*this, true, true, [&](TUndoEditor& m) {
    m.RestoreColumnText(FUndoText, FUndoSelStartY, FUndoSelStartX);
    m.RepaintRows(FUndoSelStartY, FUndoSelEndY);
  });
}

void TColDeleteBufUndo::PerformRedo() {
  OnColumns(*this, false, false, [&](TUndoEditor& m) {
    SelectVisualBlock(m, FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY);
    m.SetColumnBlock(FUndoSelStartX, FUndoSelEndX);
    m.DeleteColumnBlock(FUndoDelChar, FUndoBackspace);
  });
}

void TColWriteUndo::TakeOutPieces() {
  TUndoEditor* m = EditorOf(*this);
  TQvMemoStrings* lines = m ? m->UndoLines() : nullptr;
  if (!lines) return;
  std::vector<std::wstring> pieces = m->ColumnRows(FUnicodeText);
  // Every piece is followed by a break, so the last row of the split is empty.
  if (!FUnicodeText.empty() && FUnicodeText.back() == L'\n') pieces.pop_back();
  const int rows = std::min(static_cast<int>(pieces.size()), lines->GetCount() - FUndoCurY0);
  std::vector<size_t> at(static_cast<size_t>(std::max(rows, 0)));
  // Every piece is checked before any row changes: a piece that is not where it was written
  // means the history no longer fits the document, and nothing may be cut then.
  for (int k = 0; k < rows; ++k) {
    const size_t i = static_cast<size_t>(k);
    const std::wstring s = lines->Get(FUndoCurY0 + k);
    const int recorded = i < FAt.size() ? FAt[i] : -1;
    at[i] = static_cast<size_t>(
        std::max(recorded >= 0 ? recorded : m->ToRealCursorPos(FUndoCurY0 + k, FUndoCurX0, std::wstring()), 0));
    if (!pieces[i].empty() && (at[i] > s.size() || s.compare(at[i], pieces[i].size(), pieces[i]) != 0))
      throw Exception(L"The block's text is not where it was written.");
  }
  for (int k = 0; k < rows; ++k) {
    const size_t i = static_cast<size_t>(k);
    const int row = FUndoCurY0 + k;
    std::wstring s = lines->Get(row);
    if (!pieces[i].empty()) s.erase(at[i], pieces[i].size());
    // Only the spaces the write added go again, never blanks the row had of its own.
    const size_t fill = i < FFilled.size() ? static_cast<size_t>(std::max(FFilled[i], 0)) : 0;
    if (fill > 0 && s.size() >= fill && s.find_first_not_of(L' ', s.size() - fill) == std::wstring::npos)
      s.erase(s.size() - fill);
    lines->Put(row, s);
    m->ChangeLineHistory(row);
  }
  const int count = lines->GetCount();
  if (FAddedLines > 0 && count > FAddedLines) {
    lines->DeleteLinesSilent(count - FAddedLines, count - 1, false);
    m->LinesDeleted(FAddedLines);
  }
  m->Invalidate();
}

void TColPasteUndo::PerformUndo() {
  OnColumns(*this, true, true, [&](TUndoEditor& m) {
    TakeOutPieces();
  });
}

void TColPasteUndo::PerformRedo() {
  OnColumns(*this, false, true, [&](TUndoEditor& m) {
    const int endY = FAllColumns ? FUndoSelEndY : FUndoCurY0;
    SelectVisualBlock(m, FUndoCurX0, FUndoCurY0, FUndoCurX0, endY);
    m.SetColumnBlock(FUndoCurX0, FUndoCurX0);
    m.WriteColumnText(FUndoText, FAllColumns, FDragDrop);
  });
}

void TColReplaceUndo::PerformUndo() {
  OnColumns(*this, true, true, [&](TUndoEditor& m) {
    TakeOutPieces();
    // The write flagged each row once, and taking its pieces out has flagged it back: putting
    // the block back is part of the same step.
    TQvMemoStrings* lines = m.UndoLines();
    std::vector<TUndoRowMark> marks;
    const int first = FUndoCurY0, last = lines ? std::min(FUndoSelEndY, lines->GetCount() - 1) : -1;
    for (int r = first; r <= last; ++r) marks.push_back(RowMarkOf(*lines, r));
    m.RestoreColumnText(FDeletedBlock, FUndoCurY0, FUndoSelStartX);
    for (int r = first; r <= last; ++r) PutRowMark(*lines, r, marks[static_cast<size_t>(r - first)]);
  });
}

void TColReplaceUndo::PerformRedo() {
  OnColumns(*this, false, true, [&](TUndoEditor& m) {
    SelectVisualBlock(m, FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY);
    m.SetColumnBlock(FUndoSelStartX, FUndoSelEndX);
    m.WriteColumnText(FCString, FColAllColumns, false);
  });
}

// Column-selection text: reading the block, writing a text into it and deleting it, with the
// undo steps of those writes. Blocks are measured in visual columns (tabs expanded), rows are
// changed through their character indexes, so a tab inside a row is kept as it is.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/TextRows.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndoEditing.h"

namespace {

// The caret after a block written into several rows stands at the block's right edge on its
// first row, a column taken from the widest row: on the first row that column may fall between
// the two halves of a pair, which is no caret position; the caret goes before the pair.
int OutsidePair(const TQvMemoStrings& Lines, int y, int x) {
  if (y < 0 || y >= Lines.GetCount() || x <= 0 || x >= Lines.GetLineLength(y)) return x;
  const std::wstring row = Lines.Get(y);
  const size_t i = static_cast<size_t>(x);
  return IS_HIGH_SURROGATE(row[i - 1]) && IS_LOW_SURROGATE(row[i]) ? x - 1 : x;
}

// Removes [i, l) from every row sy..ey (the block, or one character per row) and gives the
// removed pieces in the block-text format. vx grows to the visual column the Backspace pieces
// began at.
std::wstring RemoveColumnBlock(TQvCustomMemo& m, int sy, int ey, int vsx, int vex, bool bDelChar, bool bBackSpace,
                               bool bHistory, int& vx) {
  TQvMemoStrings& lines = *m.GetInternalLines();
  std::wstring text;
  for (int row = sy; row <= ey; ++row) {
    std::wstring s = lines.Get(row);
    const int len = static_cast<int>(s.size());
    int i = 0, l = 0;
    if (bBackSpace) {
      l = m.ToRealCursorPos(row, vsx, std::wstring());
      i = l - 1;
    } else {
      i = m.ToRealCursorPos(row, vsx, std::wstring());
      l = bDelChar ? i + 1 : m.ToRealCursorPos(row, vex, std::wstring());
    }
    // The one character Backspace or Delete takes is a pair of surrogates whole.
    const auto pairAt = [&](int k) {
      return k >= 0 && k + 1 < len && IS_HIGH_SURROGATE(s[static_cast<size_t>(k)]) &&
             IS_LOW_SURROGATE(s[static_cast<size_t>(k) + 1]);
    };
    if (bBackSpace && pairAt(i - 1)) --i;
    if (bDelChar && !bBackSpace && pairAt(i)) ++l;
    if (i < 0 || i >= len) {
      text += L"\n\n";
      continue;
    }
    l = std::min(l, len);
    if (bBackSpace) vx = std::max(vx, m.FromRealCursorPos(row, i));
    text += std::to_wstring(i) + L'\x3' + s.substr(static_cast<size_t>(i), static_cast<size_t>(l - i)) + L"\n\n";
    s.erase(static_cast<size_t>(i), static_cast<size_t>(l - i));
    lines.Put(row, s);
    if (bHistory) m.ChangeLineHistory(row);
  }
  return text;
}

}  // namespace

void TQvCustomMemo::SetColumnMode(bool Value) {
  if (FColumnMode == Value) return;
  FColumnMode = Value;
  FColumnModeRelease = false;
  if (!Value && FLines && FLines->GetCount() > 0 && (FNotepadCursor || FWordWrap || FForceWrap)) {
    // A block may reach past the ends of its rows; where the caret cannot stand past a row's
    // end, the stream selection left behind ends at the rows' ends.
    // A Ctrl+click keeps the caret of the block as its first cursor before the mode ends, so
    // the extra cursors are clamped too.
    ClampPlacesToRowEnds();
    FCaretSet.ClampCaretColumn(CaretText());
  }
  if (FOnColumnModeChange) FOnColumnModeChange(nullptr, Value);
  // Blocks need equal cells: a proportional face is measured on a fixed-pitch stand-in while the
  // mode is on, and measured as itself again when it ends. A fixed-pitch face keeps its cell.
  if (Value ? !FMonospacedFont : FColumnFontStandIn) {
    FontChanged();
    FColumnFontStandIn = Value && HandleAllocated();
  }
  ResizeScrollBars(false, 0);
  Invalidate();
  MakeCursorVisible(true, false);
  ShowCaret(true);
}

std::vector<std::wstring> TQvCustomMemo::SplitColumnRows(const std::wstring& Text) {
  return SplitTextRows(Text, TTrailingBreak::EmptyRow);
}

std::wstring TQvCustomMemo::GetColumnSelText() {
  if (FClosing || !FLines || FLines->GetCount() == 0 || !HasSelection()) return std::wstring();
  int sy = FCaretSet.SelStartY, ey = FCaretSet.SelEndY;
  int vsx = FromRealCursorPos(sy, FCaretSet.SelStartX), vex = FromRealCursorPos(ey, FCaretSet.SelEndX);
  OrderSelection(vsx, sy, vex, ey, false);
  if (sy != ey && vex < vsx) std::swap(vsx, vex);
  std::wstring out;
  for (int row = sy; row <= ey; ++row) {
    const std::wstring s = FLines->Get(row);
    const int a = ToRealCursorPos(row, vsx, std::wstring()), b = ToRealCursorPos(row, vex, std::wstring());
    const int len = static_cast<int>(s.size());
    std::wstring piece = a < len ? s.substr(static_cast<size_t>(a), static_cast<size_t>(std::min(b, len) - a)) : std::wstring();
    // Several rows read as a rectangle: a row ending inside the block is filled with spaces.
    if (sy != ey && static_cast<int>(piece.size()) < b - a) piece.append(static_cast<size_t>(b - a) - piece.size(), L' ');
    if (row > sy) out += L"\r\n";
    out += piece;
  }
  return out;
}

std::wstring TQvCustomMemo::GetColLineText(int AStartX, int AStartY, int AEndY, int AStringLen) {
  std::wstring out;
  if (!FLines) return out;
  const size_t start = static_cast<size_t>(std::max(AStartX - 1, 0));
  const size_t len = static_cast<size_t>(std::max(AStringLen, 0));
  for (int row = AStartY; row <= AEndY; ++row) {
    const std::wstring t = FLines->GetTabExpanded(row);
    if (t.size() > start) out += t.substr(start, len);
    out += L'\r';
  }
  return out;
}

void TQvCustomMemo::MoveColumnSelection(int vx, int sy, int ey) {
  const int sx = ToRealCursorPos(sy, vx, std::wstring()), ex = ToRealCursorPos(ey, vx, std::wstring());
  SetSelectionSilent(sx, sy, ex, ey);
  FCaretSet.PlaceCaret(ex, ey);
  // The caret is set without being shown: the next frame puts the system caret there.
  FRepositionCaret = true;
}

void TQvCustomMemo::RestoreColumnBlock(const std::wstring& Text, int sy, int vx) {
  if (!FLines) return;
  size_t at = 0;
  for (int row = sy; at < Text.size(); ++row) {
    size_t end = Text.find(L"\n\n", at);
    if (end == std::wstring::npos) end = Text.size();
    const std::wstring piece = Text.substr(at, end - at);
    at = end + 2;
    if (piece.empty() || row < 0 || row >= FLines->GetCount()) continue;
    const size_t mark = piece.find(L'\x3');
    int index = 0;
    bool digits = mark != std::wstring::npos && mark > 0 && mark < 10;
    for (size_t k = 0; digits && k < mark; ++k) {
      if (piece[k] < L'0' || piece[k] > L'9') digits = false;
      else index = index * 10 + (piece[k] - L'0');
    }
    if (!digits) index = ToRealCursorPos(row, vx, std::wstring());
    const std::wstring body = digits ? piece.substr(mark + 1) : piece;
    std::wstring s = FLines->Get(row);
    if (static_cast<int>(s.size()) < index) s.append(static_cast<size_t>(index) - s.size(), L' ');
    s.insert(static_cast<size_t>(index), body);
    FLines->Put(row, s);
    ChangeLineHistory(row);
  }
}

bool TQvCustomMemo::TakeColumnBlockOverride(int& vsx, int& vex) {
  const bool set = FColBlockVsx >= 0 && FColBlockVex >= 0;
  if (set) {
    vsx = FColBlockVsx;
    vex = FColBlockVex;
  }
  FColBlockVsx = FColBlockVex = -1;
  return set;
}

void TQvCustomMemo::DeleteColSelection(const TColumnDeleteOptions& Options) {
  int overVsx = 0, overVex = 0;
  const bool over = TakeColumnBlockOverride(overVsx, overVex);
  if (FReadOnly || !Editable() || FWordWrap || FSyncEdit || !FLines) return;
  int sy = FCaretSet.SelStartY, ey = FCaretSet.SelEndY;
  int vsx = FromRealCursorPos(sy, FCaretSet.SelStartX), vex = FromRealCursorPos(ey, FCaretSet.SelEndX);
  if (over) {
    vsx = overVsx;
    vex = overVex;
  }
  OrderSelection(vsx, sy, vex, ey, true);
  if (vsx == vex && !Options.DelChar) return;
  if (Options.BackSpace && vsx == 0) return;
  const int count = FLines->GetCount();
  if (count == 0) {
    SetSelectionSilent(0, 0, 0, 0);
    return;
  }
  ey = std::min(ey, count - 1);
  sy = std::max(sy, 0);
  if (sy > ey) return;

  TMemoHaltWorker halt(*this);
  const int caretVx = FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX), caretY = FCaretSet.CurY;
  int vx = Options.BackSpace ? 0 : vsx;
  ClearSelection(Options.Repaint);
  std::wstring text;
  {
    TMemoLinesDetached detached(*this);
    text = RemoveColumnBlock(*this, sy, ey, vsx, vex, Options.DelChar, Options.BackSpace, Options.Undo, vx);
  }
  // A Backspace where no row had a character before the column leaves the column where it was.
  if (Options.BackSpace && text.find(L'\x3') == std::wstring::npos) vx = vsx;
  MoveColumnSelection(vx, sy, ey);
  SelectionChanged();
  if (Options.Repaint && FLetRefresh) Invalidate();
  FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
  if (Options.Undo) {
    auto undo = std::make_unique<TColDeleteBufUndo>();
    undo->SetUndoData(this, caretVx, caretY, vx, FCaretSet.CurY, text, true);
    undo->SetSelection(this, vsx, sy, vex, ey);
    undo->SetDragDrop(FSetDropUndo);
    undo->SetUndoDelChar(Options.DelChar);
    undo->SetUndoBackspace(Options.BackSpace);
    FUndoList->Add(std::move(undo));
  }
}

void TQvCustomMemo::SetColSelText(const std::wstring& AValue, const TColumnWriteOptions& Options) {
  int overVsx = 0, overVex = 0;
  const bool over = TakeColumnBlockOverride(overVsx, overVex);
  if (FReadOnly || !Editable() || FSyncEdit || FWordWrap || !FLines) return;
  FOffsetScrollMode = osmNotAllow;
  std::wstring text = AValue;
  if (FTabAsSpaces && !Options.Paste && !text.empty() && text[0] == L'\t') {
    // One width for every tab, taken from the caret's column.
    const int tab = std::max(FTabSize, 1);
    const std::wstring spaces(
        static_cast<size_t>(tab - FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX) % tab), L' ');
    std::wstring converted;
    for (wchar_t c : text) converted += c == L'\t' ? spaces : std::wstring(1, c);
    text = converted;
  }

  int sy = FCaretSet.SelStartY, ey = FCaretSet.SelEndY;
  int vsx = FromRealCursorPos(sy, FCaretSet.SelStartX), vex = FromRealCursorPos(ey, FCaretSet.SelEndX);
  OrderSelection(vsx, sy, vex, ey, true);
  if (!HasSelection()) {
    vsx = vex = FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX);
    sy = ey = FCaretSet.CurY;
  }
  if (over) {
    vsx = std::min(overVsx, overVex);
    vex = std::max(overVsx, overVex);
  }
  std::vector<std::wstring> rows = SplitColumnRows(text);
  const int h = static_cast<int>(rows.size());
  // The block takes the height of the text, except that one row with AllColumns fills it.
  if (ey > sy && !(h == 1 && Options.AllColumns)) ey = sy + h - 1;

  TMemoHaltWorker halt(*this);
  const bool replace = vsx != vex;
  // Redo writes the text again as it went in (tabs already converted).
  const std::wstring oldText = replace ? GetColLineText(vsx + 1, sy, ey, vex - vsx) : text;
  std::wstring removed;
  if (replace) {
    TMemoLinesDetached detached(*this);
    int unused = vsx;
    const int last = std::min(ey, FLines->GetCount() - 1);
    if (sy <= last) removed = RemoveColumnBlock(*this, sy, last, vsx, vex, false, false, false, unused);
  }
  ClearLineStylesFrom(sy);

  std::vector<std::wstring> entries;
  if (Options.AllColumns)
    entries.assign(static_cast<size_t>(ey - sy + 1), rows.front());
  else
    entries = std::move(rows);
  size_t w = 0;
  for (const std::wstring& e : entries) w = std::max(w, e.size());

  int added = 0, c = 0;
  std::vector<int> filled, at;
  bool addedSpaces = false;
  {
    TMemoLinesDetached detached(*this);
    for (size_t k = 0; k < entries.size(); ++k) {
      const int row = sy + static_cast<int>(k);
      while (row >= FLines->GetCount()) {
        FLines->DoAdd(std::wstring());
        ++added;
      }
      c = ToRealCursorPos(row, vsx, std::wstring());
      std::wstring s = FLines->Get(row);
      int fill = 0;
      if (c > 0 && static_cast<int>(s.size()) < c) {
        fill = c - static_cast<int>(s.size());
        s.append(static_cast<size_t>(fill), L' ');
        addedSpaces = true;
      }
      filled.push_back(fill);
      at.push_back(c);
      s.insert(static_cast<size_t>(c), entries[k]);
      FLines->Put(row, s);
      ChangeLineHistory(row);
    }
  }
  if (added > 0) LinesInserted(added);
  const int endRow = sy + static_cast<int>(entries.size()) - 1;
  int endCol = 0;
  if (entries.size() > 1) {
    endCol = FromRealCursorPos(endRow, c + static_cast<int>(w));
    if (!FPasteDoNotMoveCursor) {
      FCaretSet.SetCaretRow(sy);
      FCaretSet.SetCaretColumn(OutsidePair(*FLines, sy, ToRealCursorPos(sy, endCol, std::wstring())));
    }
  } else {
    endCol = vsx + static_cast<int>(entries.front().size());
    if (!FPasteDoNotMoveCursor) {
      FCaretSet.PlaceCaret(c + static_cast<int>(entries.front().size()), sy);
    }
  }
  if (!FSelectionDrag) ClearSelection(false);
  FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));

  if (Options.Select) {
    SetSelectionSilent(ToRealCursorPos(sy, vsx, std::wstring()), sy, ToRealCursorPos(endRow, endCol, std::wstring()),
                       endRow);
    FCaretSet.PlaceCaret(FCaretSet.SelEndX, endRow);
  } else if (!FSelectionDrag && Options.AllColumns) {
    MoveColumnSelection(endCol == vsx ? endCol + 1 : endCol, sy, ey);
  }
  if (Options.Undo) {
    std::wstring pieces;
    for (const std::wstring& e : entries) pieces += e + L"\r\n";
    std::unique_ptr<TColWriteUndo> undo;
    if (replace) {
      auto r = std::make_unique<TColReplaceUndo>();
      r->SetCString(text);
      r->SetColAllColumns(Options.AllColumns);
      r->SetDeletedBlock(removed);
      undo = std::move(r);
    } else {
      auto p = std::make_unique<TColPasteUndo>();
      p->SetDragDrop(Options.DropMoveText);
      undo = std::move(p);
    }
    undo->SetSelection(this, vsx, sy, vex, ey);
    // The caret is stored where the write left it, so that redo leaves it there again.
    undo->SetUndoData(this, vsx, sy, FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX), FCaretSet.CurY,
                      oldText, true);
    undo->SetUnicodeText(pieces);
    undo->SetAddedLines(added);
    undo->SetAllColumns(Options.AllColumns);
    undo->SetAddedTrailingSpaces(addedSpaces);
    undo->SetFilled(std::move(filled));
    undo->SetAt(std::move(at));
    FUndoList->Add(std::move(undo));
  }

  if (FLetRefresh) Invalidate();
}

// Multi-cursor editing: the list of extra cursors, the edits that run at every cursor as one
// undoable group, the moves of every cursor, and the blinking bars that stand for them while the
// system caret is hidden. Also the two commands whose undo steps sit beside the group brackets:
// the code-page switch and the switch to and from hex editing.
//
// Each edit loads one cursor at a time into the editor's own caret and selection, runs the
// ordinary single-cursor operation (which records its own undo step), and stores the result
// back. Edits at earlier cursors move the text under later ones, so a later cursor is corrected
// by the rows the earlier edits added or removed and, on the row the previous cursor left its
// caret in, by the characters that row grew or shrank by. Under wrapping those rows are logical
// lines, since an edit moves characters between the rows of its line. The correction relies on
// the list being in text order, which adding and moving cursors keep.
#include <algorithm>

#include "common/QvUniUtils.h"
#include "common/TextRows.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoGroups.h"
#include "platform/Timer.h"

namespace {

std::wstring WithoutLeadingBlanks(const std::wstring& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L'\t' || s[i] == L' ' || s[i] == 0x00A0)) ++i;
  return s.substr(i);
}

// A place of a cursor while a batch runs under wrapping: a logical line and the offset inside
// it. RowStart keeps which of the two rows the place was on where a wrapped line's row ends and
// the next begins, so that a cursor nothing moved comes back to the row it stood on.
struct TLinePlace {
  int X = 0, Y = 0;
  bool RowStart = false;
};

TLinePlace ToLinePlace(TQvMemoStrings& lines, int x, int y) {
  TLinePlace p;
  if (y >= 0 && y < lines.GetCount()) {
    p.RowStart = x <= 0 && lines.IsLineWrapped(y);
    // A column past the end of a row that the line goes on from names no character of it.
    if (lines.IsLineWrapped(y + 1)) x = std::min(x, lines.GetLineLength(y));
  }
  lines.GetUnwrappedPos(x, y);
  p.X = x;
  p.Y = y;
  return p;
}

void ToRow(TQvMemoStrings& lines, const TLinePlace& p, int& x, int& y) {
  x = p.X;
  y = p.Y;
  lines.GetWrappedPos(x, y);
  if (p.RowStart && lines.IsLineWrapped(y + 1) && x == lines.GetLineLength(y)) {
    x = 0;
    ++y;
  }
}

// The length of the logical line row belongs to, all its rows together.
int LogicalLineLength(const TQvMemoStrings& lines, int row) {
  if (row < 0 || row >= lines.GetCount()) return 0;
  int r = lines.GetWrappedMainLineNumber(row), n = lines.GetLineLength(r);
  while (lines.IsLineWrapped(r + 1)) n += lines.GetLineLength(++r);
  return n;
}

int LogicalLineCount(TQvMemoStrings& lines) {
  int x = 0, y = lines.GetCount() - 1;
  if (y < 0) return 0;
  lines.GetUnwrappedPos(x, y);
  return y + 1;
}

// A cursor's three places: anchor, active end, caret.
struct TCursorPlaces {
  TLinePlace Start, End, Caret;
};

// A move can carry a cursor past another (Down onto the last row, behind a cursor that stays
// there). Cursors that are carets alone go back into text order, as cursors are added: the
// edits at every cursor correct only the cursors after each edit. Cursors with selections keep
// their order, since selections that overlap have no order in the text.
void PutCaretsInTextOrder(TMemoCaretSet& set) {
  const std::vector<TMultiCursorPos>& list = set.Cursors();
  const auto before = [](const TMultiCursorPos& a, const TMultiCursorPos& b) {
    return a.aCurY < b.aCurY || (a.aCurY == b.aCurY && a.aCurX < b.aCurX);
  };
  const auto selects = [](const TMultiCursorPos& c) {
    return c.aSelStartX != c.aSelEndX || c.aSelStartY != c.aSelEndY;
  };
  if (std::is_sorted(list.begin(), list.end(), before) || std::any_of(list.begin(), list.end(), selects)) return;
  std::vector<TMultiCursorPos> sorted = list;
  std::stable_sort(sorted.begin(), sorted.end(), before);
  set.SetCursors(sorted);
}

}  // namespace

// ---- The cursor list ------------------------------------------------------------------------------

void TQvCustomMemo::SetMultiEditMode(bool Value) {
  if (FOnSelectionChange) FOnSelectionChange(this, Value != FMultiEditMode);
  FMultiEditMode = FAllowMultiEditMode ? Value : false;
}

void TQvCustomMemo::AddMultiCursorPos(int aStartX, int aStartY, int aEndX, int aEndY, int aCurX, int aCurY) {
  const TCursorAdd added = FCaretSet.AddCursor(CaretText(), aStartX, aStartY, aEndX, aEndY, aCurX, aCurY);
  if (added == TCursorAdd::Appended && FOnSelectionChange) FOnSelectionChange(this, true);
}

void TQvCustomMemo::AddSelectionAsMultiSelection(bool bRedraw) {
  if (FAllowMultiEditMode && FLines) {
    if (GetSelLength() < 1) {
      AddMultiCursorPos(FCaretSet.CurX, FCaretSet.CurY, FCaretSet.CurX, FCaretSet.CurY, FCaretSet.CurX,
                        FCaretSet.CurY);
    } else {
      int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
      OrderSelection(sx, sy, ex, ey, false);
      const int count = FLines->GetCount();
      if (ey >= count) {
        ey = count - 1;
        ex = WLineLength(ey);
      }
      if (sx == 0 && ex == 0 && sy != ey) {
        // Whole rows selected again: the cursor that starts on (or spans) the first row goes.
        auto it = std::find_if(FCaretSet.MultiCursors.begin(), FCaretSet.MultiCursors.end(),
                               [&](const TMultiCursorPos& c) {
                                 return c.aSelStartY == sy || (c.aSelStartY <= sy && sy < c.aSelEndY);
                               });
        if (it != FCaretSet.MultiCursors.end()) {
          FCaretSet.RemoveCursor(static_cast<size_t>(it - FCaretSet.MultiCursors.begin()));
        } else {
          AddMultiCursorPos(sx, sy, ex, ey, ex, ey);
        }
      } else {
        AddMultiCursorPos(sx, sy, ex, ey, ex, ey);
      }
    }
    SetSelectionSilent(FCaretSet.CurX, FCaretSet.CurY, FCaretSet.CurX, FCaretSet.CurY);
    if (!FCaretSet.MultiCursors.empty()) FMultiEditMode = true;
    if (bRedraw) Invalidate();
  }
  if (FOnSelectionChange) FOnSelectionChange(this, true);
}

void TQvCustomMemo::ExitMultiEditMode() {
  if (!FMultiEditMode) return;
  if (FWordWrap && !FCaretSet.MultiCursors.empty()) {
    const TMultiCursorPos& first = FCaretSet.MultiCursors.front();
    InvalidateWrap(std::min(first.aSelStartY, first.aSelEndY), FCaretSet.MultiCursors.back().aCurY, true,
                   true, false);
  }
  FCaretSet.ClearCursors();
  FMultiEditMode = false;
  if (FMultiCursorTimer) FMultiCursorTimer->SetEnabled(false);
  if (FSmartHighlightOptions.Enabled) FAutoHighlightWordString.clear();
  ShowCaret(true);
  Invalidate();
  if (FOnSelectionChange) FOnSelectionChange(this, true);
}

// ---- Loading and storing a cursor ------------------------------------------------------------------

void TQvCustomMemo::LoadMultiCursor(const TMultiCursorPos& c) {
  FCaretSet.LoadWorkingCursor(c, TextLength(c.aCurY, c.aCurX, false, false));
}

void TQvCustomMemo::StoreMultiCursor(TMultiCursorPos& c) const {
  c.aSelStartX = FCaretSet.SelStartX;
  c.aSelStartY = FCaretSet.SelStartY;
  c.aSelEndX = FCaretSet.SelEndX;
  c.aSelEndY = FCaretSet.SelEndY;
  c.aCurX = FCaretSet.CurX;
  c.aCurY = FCaretSet.CurY;
}

void TQvCustomMemo::ClampWorkingCursor() { FCaretSet.ClampToText(CaretText(), FColumnMode); }

// Each edit corrects only the cursors after it: where a later cursor's edit removed the rows or
// the text under an earlier cursor (their selections overlapped), the earlier cursor is brought
// back inside the text, and cursors that then coincide become one.
void TQvCustomMemo::KeepCursorsInTheText() {
  FCaretSet.KeepCursorsInText(CaretText(), !FColumnMode && (FNotepadCursor || FWordWrap || FForceWrap));
}

// ---- Editing batches ---------------------------------------------------------------------------------

void TQvCustomMemo::AddMultiEditBracket(bool bStart) {
  std::unique_ptr<TMultiEditBracketUndo> op;
  if (bStart)
    op = std::make_unique<TMultiEditStartUndo>();
  else
    op = std::make_unique<TMultiEditEndUndo>();
  op->SetUndoData(this, FCaretSet.CurX, FCaretSet.CurY, FCaretSet.CurX, FCaretSet.CurY, std::wstring(),
                  false);
  op->SetCursorList(FCaretSet.MultiCursors);
  FUndoList->Add(std::move(op));
}

void TQvCustomMemo::RunMultiEditBatch(TMultiEditCorrection Correction, bool bStoreBack,
                                      const std::function<void(size_t)>& Step) {
  if (FCaretSet.MultiCursors.empty() || !FLines || !FUndoList) return;
  if (Correction != TMultiEditCorrection::None) PutCaretsInTextOrder(FCaretSet);
  AddMultiEditBracket(true);
  TMemoLinesDetached detached(*this);
  // Under wrapping an edit rewraps its line: characters move between the line's rows though no
  // row is added or removed, and a later cursor's row and column would name other characters.
  // The corrections then work on logical lines and offsets inside them, and every cursor is
  // turned back into a row and a column in the rows the last edit left.
  TQvMemoStrings& lines = *FLines;
  const bool byLines = Correction != TMultiEditCorrection::None && (FWordWrap || FForceWrap);
  std::vector<TCursorPlaces> places;
  if (byLines) {
    places.reserve(FCaretSet.MultiCursors.size());
    for (const TMultiCursorPos& c : FCaretSet.MultiCursors)
      places.push_back({ToLinePlace(lines, c.aSelStartX, c.aSelStartY), ToLinePlace(lines, c.aSelEndX, c.aSelEndY),
                        ToLinePlace(lines, c.aCurX, c.aCurY)});
  }
  const auto lineLength = [&](int row) { return byLines ? LogicalLineLength(lines, row) : WLineLength(row); };
  const auto lineCount = [&] { return byLines ? LogicalLineCount(lines) : lines.GetCount(); };
  try {
    int R = 0, C = 0, K = 1;
    int Ps = -1, Pe = -1, Pc = -1;
    for (size_t i = 0; i < FCaretSet.MultiCursors.size(); ++i) {
      TMultiCursorPos c = FCaretSet.MultiCursors[i];
      TCursorPlaces at;
      if (byLines && i < places.size()) at = places[i];
      if (Correction != TMultiEditCorrection::None) {
        // In logical lines while wrapping, else in rows (which are then the lines).
        TLinePlace s = at.Start, e = at.End, k = at.Caret;
        if (!byLines) {
          s = {c.aSelStartX, c.aSelStartY};
          e = {c.aSelEndX, c.aSelEndY};
          k = {c.aCurX, c.aCurY};
        }
        s.Y += R;
        e.Y += R;
        k.Y += R;
        const int shift = Correction == TMultiEditCorrection::OnePerCursor ? -K : C;
        const bool sameS = s.Y == Ps, sameE = e.Y == Pe, sameC = k.Y == Pc;
        if (sameS) s.X += shift;
        if (sameE) e.X += shift;
        if (sameC) k.X += shift;
        if (Correction == TMultiEditCorrection::RowsAndColumns && (s.Y != e.Y || !(sameS || sameE || sameC))) C = 0;
        if (byLines) {
          ToRow(lines, s, c.aSelStartX, c.aSelStartY);
          ToRow(lines, e, c.aSelEndX, c.aSelEndY);
          ToRow(lines, k, c.aCurX, c.aCurY);
        } else {
          c.aSelStartX = s.X;
          c.aSelStartY = s.Y;
          c.aSelEndX = e.X;
          c.aSelEndY = e.Y;
          c.aCurX = k.X;
          c.aCurY = k.Y;
        }
      }
      LoadMultiCursor(c);
      // A cursor whose selection overlapped the one before it lost part of its text to that
      // edit: what is left of it stays inside the text.
      ClampWorkingCursor();
      const int L0 = lineLength(FCaretSet.CurY);
      const int N0 = lineCount();
      Step(i);
      if (bStoreBack) FCaretSet.StoreCursor(i, false);
      if (Correction == TMultiEditCorrection::None) continue;
      TCursorPlaces done{{FCaretSet.SelStartX, FCaretSet.SelStartY},
                         {FCaretSet.SelEndX, FCaretSet.SelEndY},
                         {FCaretSet.CurX, FCaretSet.CurY}};
      if (byLines) {
        done = {ToLinePlace(lines, FCaretSet.SelStartX, FCaretSet.SelStartY),
                ToLinePlace(lines, FCaretSet.SelEndX, FCaretSet.SelEndY),
                ToLinePlace(lines, FCaretSet.CurX, FCaretSet.CurY)};
        if (bStoreBack && i < places.size()) places[i] = done;
      }
      R += lineCount() - N0;
      if (Correction == TMultiEditCorrection::RowsAndColumns) {
        const int L1 = lineLength(FCaretSet.CurY);
        C = L1 == L0 ? 0 : C + (L1 - L0);
      } else {
        K = (done.Start.Y == Ps || done.End.Y == Pe || done.Caret.Y == Pc) ? K + 1 : 1;
      }
      Ps = done.Start.Y;
      Pe = done.End.Y;
      Pc = done.Caret.Y;
    }
    // Edits at later cursors rewrapped the rows of the earlier ones too.
    if (byLines && bStoreBack) {
      std::vector<TMultiCursorPos> list = FCaretSet.MultiCursors;
      for (size_t i = 0; i < places.size() && i < list.size(); ++i) {
        TMultiCursorPos& c = list[i];
        ToRow(lines, places[i].Start, c.aSelStartX, c.aSelStartY);
        ToRow(lines, places[i].End, c.aSelEndX, c.aSelEndY);
        ToRow(lines, places[i].Caret, c.aCurX, c.aCurY);
      }
      FCaretSet.SetCursors(list);
    }
    if (Correction != TMultiEditCorrection::None) KeepCursorsInTheText();
  } catch (...) {
    // The steps done so far stay recorded; the group is closed so that one undo takes them
    // back together and later steps do not join it.
    try {
      AddMultiEditBracket(false);
    } catch (...) {
      // The original failure is the one to report.
    }
    throw;
  }
  AddMultiEditBracket(false);
}

void TQvCustomMemo::MultiEditInsertChar(wchar_t wc) {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::RowsAndColumns, true, [&](size_t) { InsertChar(wc); });
  Invalidate();
}

void TQvCustomMemo::MultiEditOverwriteChar(wchar_t wc) {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::RowsAndColumns, true, [&](size_t) { OverwriteChar(wc); });
  Invalidate();
}

void TQvCustomMemo::MultiEditBackspace() {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::RowsAndColumns, true, [&](size_t) { Backspace(); });
  Invalidate();
}

void TQvCustomMemo::MultiEditDelete() {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::RowsAndColumns, true,
                    [&](size_t) { DeleteSelection({.Undo = true, .KeepCaret = true, .MultiDelete = true}); });
  if (FWordWrap || FForceWrap) InvalidateWrap(0, FLines->GetCount() - 1, true, true, false);
  FUpdate = true;
  FUpdateFolding = true;
  ClearLineStylesFrom(0);
  FLetRefresh = true;
  LinesChanged(true, false, true);
  FUpdate = false;
  if (FOnSelectionChange) FOnSelectionChange(this, true);
}

void TQvCustomMemo::MultiEditDeleteChar(int OldX, int OldY) {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::OnePerCursor, true, [&](size_t) { DeleteChar(OldX, OldY); });
  Invalidate();
}

void TQvCustomMemo::MultiEditEnterPress() {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::RowsAndColumns, true, [&](size_t) { EnterPress(); });
  Invalidate();
  if (FOnSelectionChange) FOnSelectionChange(this, true);
}

void TQvCustomMemo::MultiEditPaste(const std::wstring& wc) {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::RowsAndColumns, true, [&](size_t) { InsertText(wc, false); });
  Invalidate();
}

void TQvCustomMemo::MultiEditSmartPasteText(const std::wstring& str, bool bInsertAtBOL, bool bForce, int nCurPos,
                                            bool bReplaceSelVariable) {
  if (FCaretSet.MultiCursors.empty()) return;
  // A text with as many lines as there are cursors gives each cursor its own line.
  std::vector<std::wstring> rows;
  if (TQvUniUtils::WCalcLines(str) == static_cast<int>(FCaretSet.MultiCursors.size()))
    rows = SplitTextRows(str, TTrailingBreak::NoRow);
  RunMultiEditBatch(TMultiEditCorrection::RowsAndColumns, true, [&](size_t i) {
    const std::wstring text = i < rows.size() ? WithoutLeadingBlanks(rows[i]) : str;
    SmartPasteText(text, bInsertAtBOL, bForce, nCurPos, bReplaceSelVariable);
  });
  Invalidate();
}

// ---- Moving every cursor ---------------------------------------------------------------------------

void TQvCustomMemo::MoveEveryCursor(const std::function<void()>& Move, const std::function<bool()>& SelectMode) {
  for (size_t i = 0; i < FCaretSet.MultiCursors.size(); ++i) {
    LoadMultiCursor(FCaretSet.MultiCursors[i]);
    ClampWorkingCursor();
    FCaretSet.NoteSelectionDrawn();
    Move();
    FCaretSet.StoreCursor(i, SelectMode());
  }
  PutCaretsInTextOrder(FCaretSet);
  Invalidate();
}

void TQvCustomMemo::MultiEditChangeCase(TCaseType ctype) {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::None, false, [&](size_t) { SelToCase(ctype); });
  Invalidate();
}

// The block steps keep each cursor's selection mode: the cursor still carries its block.
void TQvCustomMemo::RunMultiEditBlockStep(const std::function<void()>& Step) {
  if (FCaretSet.MultiCursors.empty()) return;
  RunMultiEditBatch(TMultiEditCorrection::None, false, [&](size_t i) {
    Step();
    FCaretSet.StoreCursorKeepingMode(i);
  });
  Invalidate();
}

void TQvCustomMemo::MultiEditIndent() {
  RunMultiEditBlockStep([this] { IndentSelectedBlock(false); });
}

void TQvCustomMemo::MultiEditUnIndent() {
  RunMultiEditBlockStep([this] { UnIndentSelectedBlock(false); });
}

void TQvCustomMemo::MultiEditToggleComment() {
  RunMultiEditBlockStep([this] { ToggleCommentBlock(); });
}

void TQvCustomMemo::MultiEditMoveCursors(int ax, int ay, TShiftState shift, bool bSkipWordSymbols,
                                         bool bOnlyBeginningOfWord) {
  if (FCaretSet.MultiCursors.empty()) return;
  if (FMultiCursorTimer) FMultiCursorTimer->SetEnabled(false);
  MoveEveryCursor(
      [&] {
        MoveCursor(ax, ay, shift, bSkipWordSymbols, bOnlyBeginningOfWord, false);
        FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
      },
      [&] { return CanCopy() || HasSelection(); });
  if (FMultiCursorTimer) FMultiCursorTimer->SetEnabled(true);
}

void TQvCustomMemo::MultiEditSelectHomeEnd(bool bHome) {
  if (FCaretSet.MultiCursors.empty()) return;
  MoveEveryCursor(
      [&] {
        if (bHome)
          GoHome(ssShift, true);
        else
          GoEnd(ssShift, true);
      },
      [] { return true; });
}

void TQvCustomMemo::MultiEditSelectLine() {
  if (FCaretSet.MultiCursors.empty()) return;
  MoveEveryCursor(
      [&] {
        FCaretSet.SetAnchor(0, FCaretSet.CurY);
        FCaretSet.SetCaretColumn(WLineLength(FCaretSet.CurY));
        FCaretSet.SetActiveEnd(FCaretSet.CurX, FCaretSet.CurY);
        ExpandSelection(false, true, false, true);
      },
      [] { return true; });
}

void TQvCustomMemo::MultiEditSelectWord(bool bForward, bool bSkipWordSymbols, bool bOnlyBeginningOfWord,
                                        bool bDeleteWord) {
  if (FCaretSet.MultiCursors.empty()) return;
  MoveEveryCursor(
      [&] {
        MoveCursor(bForward ? 1 : -1, 0, ssShift | ssCtrl, bSkipWordSymbols, bOnlyBeginningOfWord, bDeleteWord);
      },
      [] { return true; });
}

// ---- Drawing -----------------------------------------------------------------------------------------

void TQvCustomMemo::DrawMultiCursorBars(TCanvas& Canvas) {
  if (FCaretSet.MultiCursors.empty() || FViewport.GetCell().H <= 0) return;
  TPen& pen = Canvas.Pen();
  const TColor oldColor = pen.GetColor();
  const int oldWidth = pen.GetWidth();
  pen.SetWidth(1);
  const TColor solid = FFont ? FFont->GetColor() : TColor(0);
  const RECT E = EditorRect(true, -1);
  for (const TMultiCursorPos& c : FCaretSet.MultiCursors) {
    TColor colour = solid;
    if (!FMultiCursorSolid)
      colour = (c.aCurY == FCaretSet.CurY && FHighlightLine) ? FLineHighlightColor : FBkColor;
    pen.SetColor(colour);
    const int left =
        E.left + TextLength(c.aCurY, c.aCurX, false, false) - FViewport.GetCell().W * FViewport.GetLeftCol();
    const int top = E.top + FViewport.GetCell().H * GetRowFromLine(c.aCurY) + 1;
    if (left >= E.left) Canvas.Rectangle(left, top, left + 1, top + FViewport.GetCell().H - 2);
  }
  pen.SetColor(oldColor);
  pen.SetWidth(oldWidth);
}

void TQvCustomMemo::OnMultiCursorTimer(TObject* /*Sender*/) {
  if (FCaretSet.MultiCursors.empty()) return;
  FMultiCursorSolid = !FMultiCursorSolid;
  if (HandleAllocated()) DrawMultiCursorBars(Canvas());
}

// ---- The Selection property --------------------------------------------------------------------------

void TQvCustomMemo::SetSelText(const std::wstring& Value) {
  // Text put in place of the selection by a command is that command's step: recorded as a
  // deletion of its own, a playback would delete whatever is selected then.
  TFlagScope notRecorded(FRecordMacro, false);
  if (FColumnMode)
    SetColSelText(Value, {.Undo = true});
  else if (MultiCursorActive())
    MultiEditPaste(Value);
  else
    InsertSelection(Value);
}

// ---- Code page and hex editing ----------------------------------------------------------------------

void TQvMemo::UpdateForCodePage(uint32_t cp) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines) return;
  {
    TMemoRefreshFlag noRefresh(*this, false);
    TMemoLinesDetached detached(*this);
    auto op = std::make_unique<TConvertCodepageUndo>();
    op->SetUndoData(this, GetCurX(), GetCurY(), GetCurX(), GetCurY(), std::wstring(), false);
    op->cpFrom = static_cast<int>(lines->GetCodePage());
    op->cpTo = static_cast<int>(cp);
    op->asciiFrom = GetIsASCII();
    std::vector<std::wstring> rows;
    rows.reserve(static_cast<size_t>(lines->GetCount()));
    for (int i = 0; i < lines->GetCount(); ++i) rows.push_back(lines->Get(i));
    op->wList = std::move(rows);
    // Code pages up to 869 are OEM code pages: their documents hold the raw 8-bit characters.
    // The plain-text highlighter has an OEM-view twin ("Terminal", shown with the OEM glyphs):
    // the document's syntax follows the view.
    if (!GetIsASCII()) {
      if (cp <= 869) {
        lines->ConvertStringLinesToAscii(cp);
        SetIsASCII(true);
        if (GetSyntaxType() == L"PlainText") SetSyntaxType(L"Terminal");
      } else {
        if (!GetBinaryMode()) lines->ConvertAnsiLinesToAnsi(cp);
        if (GetSyntaxType() == L"Terminal") SetSyntaxType(L"PlainText");
      }
    } else if (cp > 869) {
      lines->ConvertAsciiLinesToString();
      lines->ConvertStringLinesToAnsi(cp);
      SetIsASCII(false);
      if (GetSyntaxType() == L"Terminal") SetSyntaxType(L"PlainText");
    }
    op->asciiTo = GetIsASCII();
    lines->SetCodePage(cp);
    GetInternalUndoList()->Add(std::move(op));
  }
  lines->SetCodePage(cp);
  LinesChanged(false, true, true);
  Refresh();
}

namespace {

void AddHexEditStep(TQvMemo& m) {
  if (!m.GetModified() || !m.GetInternalUndoList()) return;
  m.GetInternalUndoList()->Add(std::make_unique<TEnterHexEditUndo>());
}

}  // namespace

void TQvMemo::HexEditBegin() {
  if (TQvMemoStrings* lines = GetInternalLines()) FTextModeEncoding = lines->GetCodePage();
  FTextModeEncodingBOM = GetUseBOM();
  FTextModeWordWrap = GetWordWrap();
  FTextModeFileTimeStamp = GetFileTimeStamp();
  AddHexEditStep(*this);
}

void TQvMemo::HexEditEnd() { AddHexEditStep(*this); }

// Block operations: indenting and unindenting the selected rows, unindenting from the caret,
// commenting, uncommenting and toggling comments with the syntax's comment strings, enclosing
// the selection in brackets or quotes, case changes, and a few small operations at the caret.
//
// The row operations change rows through the line store with its change notification detached,
// record one block undo step and repaint once. Their undo steps redo by calling them again on
// the recorded block (the undo list records nothing meanwhile).
#include <algorithm>
#include <string>

#include "common/QvUniUtils.h"
#include "memo/editor/MemoBrackets.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndoBlocks.h"

namespace {

constexpr wchar_t kNoBreakSpace = 0x00A0;

// Leading characters of s that satisfy pred. The last character is never counted, so that a
// row made only of k blanks counts k - 1.
template <class Pred>
int LeadingRun(const std::wstring& s, Pred pred) {
  int n = 0;
  while (n + 1 < static_cast<int>(s.size()) && pred(s[static_cast<size_t>(n)])) ++n;
  return n;
}

// The column of the first character that is neither a blank nor a tab (the length when none).
int FirstTextColumn(const std::wstring& s) {
  const size_t i = s.find_first_not_of(L" \t");
  return i == std::wstring::npos ? static_cast<int>(s.size()) : static_cast<int>(i);
}

// Commenting inserts only the part of a line-comment string before its first "|".
std::wstring BeforeBar(const std::wstring& s) { return s.substr(0, s.find(L'|')); }

// The selection ends in text order, rows inside the store.
struct TOrdered {
  int sx = 0, sy = 0, ex = 0, ey = 0;
};

TOrdered Ordered(const TQvCustomMemo& m) {
  TOrdered b;
  m.GetSelection(b.sx, b.sy, b.ex, b.ey);
  OrderSelection(b.sx, b.sy, b.ex, b.ey, false);
  const int last = std::max(m.GetLines()->GetCount() - 1, 0);
  b.sy = std::clamp(b.sy, 0, last);
  b.ey = std::clamp(b.ey, 0, last);
  b.sx = std::max(b.sx, 0);
  b.ex = std::max(b.ex, 0);
  return b;
}

// Rows a row walk passes over: soft-wrapped continuation rows and placeholder rows.
bool SkippedRow(const TQvMemoStrings& lines, int row) {
  const TAttributeRef a = lines.GetLineAttribute(row);
  return a->GetWrapped() || !a->Enabled;
}

bool Enabled(const TQvMemoStrings& lines, int row) { return lines.GetLineAttribute(row)->Enabled; }

// The walk over a block starts at the first row of the start's logical line: a block starting
// in a continuation row covers its whole line, as its undo does.
int WalkStart(const TQvMemoStrings& lines, int sy) {
  while (sy > 0 && lines.GetLineAttribute(sy)->GetWrapped()) --sy;
  return sy;
}

// The last row is only selected up to its column 0: it is not part of the block.
bool StopRow(const TOrdered& b, int row) { return row == b.ey && b.ex == 0 && b.ey > b.sy; }

}  // namespace

// ---- Shared frame -------------------------------------------------------------------------------

bool TQvCustomMemo::BlockEditable() {
  return FLines && FLines->GetCount() > 0 && !FReadOnly && !FSyncEdit && Editable();
}

void TQvCustomMemo::PlaceBlockCaret(int x, int y) {
  // Scrolling stays where it is; the flag is down again also when placing raises.
  struct THold {
    bool& Flag;
    explicit THold(bool& f) : Flag(f) { Flag = true; }
    ~THold() { Flag = false; }
  } hold(FDoNotScroll);
  TMemoKeepTrailing keep(*this);
  SetCurY(y);
  SetCurX(x);
}

void TQvCustomMemo::FinishBlockEdit() {
  for (int i = 0; i < FLines->GetCount(); ++i) FMaxLength = std::max(FMaxLength, FLines->GetLineLength(i));
  FUpdateSyntax = true;
  LinesChanged(false, false, false);
  Invalidate();
}

// ---- Indenting ----------------------------------------------------------------------------------

void TQvCustomMemo::IndentSelectedBlock(bool bFullLines) {
  if (!BlockEditable()) return;
  const TOrdered b = Ordered(*this);
  TMemoHaltWorker halt(*this);
  ClearSelection(true);
  const int first = WalkStart(*FLines, b.sy);

  std::wstring unit(1, L'\t');
  if (FTabAsSpaces) {
    const int tab = std::max(FTabSize, 1);
    const int blanks = LeadingRun(FLines->Get(first), [](wchar_t c) { return c == L' '; });
    unit.assign(static_cast<size_t>(tab - blanks % tab), L' ');
  }
  const int width = static_cast<int>(unit.size());

  int sx = b.sx, ex = b.ex;
  bool stopped = false;
  {
    TMemoLinesDetached detached(*this);
    for (int row = first; row <= b.ey; ++row) {
      if (SkippedRow(*FLines, row)) continue;
      if (StopRow(b, row)) {
        stopped = true;
        break;
      }
      // Empty rows stay empty: an indent there would only be trailing blanks.
      if (FLines->GetLineLength(row) > 0) {
        FLines->InsertAt(row, unit, 1);
        if (row == b.sy) sx += width;
        if (row == b.ey) ex += width;
      }
      ChangeLineHistory(row);
    }
    PlaceBlockCaret(stopped ? 0 : ex, b.ey);
    SetSelection2(bFullLines ? 0 : sx, b.sy, FCaretSet.CurX, FCaretSet.CurY, false, false);
    FUndoList->Add(std::make_unique<TBlockIndentUndo>(this, b.sx, b.sy, FCaretSet.CurX, FCaretSet.CurY,
                                                      FTabAsSpaces ? std::to_wstring(width) : L"$"));
  }
  FinishBlockEdit();
}

void TQvCustomMemo::UnIndentSelectedBlock(bool bFullLines) {
  if (!BlockEditable()) return;
  const TOrdered b = Ordered(*this);
  TMemoHaltWorker halt(*this);
  ClearSelection(true);
  const int first = WalkStart(*FLines, b.sy);

  // The first row goes back to its previous tab stop; one aligned on a stop loses a whole tab.
  const int tab = std::max(FTabSize, 1);
  const int lead = LeadingRun(FLines->Get(first), [](wchar_t c) { return c == L' ' || c == kNoBreakSpace; });
  const int amount = lead % tab == 0 ? tab : lead % tab;

  int sx = b.sx, ex = b.ex;
  bool stopped = false;
  std::wstring record;
  {
    TMemoLinesDetached detached(*this);
    for (int row = first; row <= b.ey; ++row) {
      if (SkippedRow(*FLines, row)) continue;
      if (StopRow(b, row)) {
        stopped = true;
        break;
      }
      const std::wstring s = FLines->Get(row);
      const int limit = std::min(amount, static_cast<int>(s.size()));
      int n = 0;
      while (n < limit && s[static_cast<size_t>(n)] == L' ') ++n;
      int removed = 0;
      if (n > 0) {
        FLines->DeleteAt(row, 1, n);
        record += std::to_wstring(n) + L";";
        removed = n;
      } else if (!s.empty() && s[0] == L'\t') {
        FLines->DeleteAt(row, 1, 1);
        record += L"$;";
        removed = 1;
      } else {
        record += L"0;";
      }
      if (row == b.sy) sx -= removed;
      if (row == b.ey) ex -= removed;
      ChangeLineHistory(row);
    }
    PlaceBlockCaret(stopped ? 0 : std::max(ex, 0), b.ey);
    SetSelection2(bFullLines ? 0 : std::max(sx, 0), b.sy, FCaretSet.CurX, FCaretSet.CurY, false, false);
    FUndoList->Add(std::make_unique<TBlockUnIndentUndo>(this, b.sx, b.sy, b.ex, b.ey, record));
  }
  FinishBlockEdit();
}

void TQvCustomMemo::UnIndentFromCursor() {
  if (FMultiEditMode && !FCaretSet.MultiCursors.empty()) {
    MultiEditUnIndent();
    return;
  }
  if (!BlockEditable() || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return;
  const std::wstring s = FLines->Get(FCaretSet.CurY);
  const int col = std::min(FCaretSet.CurX, static_cast<int>(s.size()));
  const int target = TextLength(FCaretSet.CurY, col, false, false) - FTabSize * FViewport.GetCell().W;
  int x = col;
  while (x > 0 && (s[static_cast<size_t>(x - 1)] == L' ' || s[static_cast<size_t>(x - 1)] == L'\t')) {
    const int px = TextLength(FCaretSet.CurY, x - 1, false, false);
    if (px < target) break;
    --x;
    if (px == target) break;
  }
  if (x == col) return;
  SetSelection2(x, FCaretSet.CurY, col, FCaretSet.CurY, false, false);
  DeleteSelection({.Repaint = true, .Undo = true});
}

// ---- Comments -----------------------------------------------------------------------------------

bool TQvCustomMemo::SyntaxCommentStrings(TCommentUse Use, std::wstring& Start, std::wstring& End) {
  TQvCustomMemoStyles* st = GetStyleAtCursor();
  if (!st) return false;
  Start.clear();
  End.clear();
  const bool css = st->GetScriptType() == scCSS || st->GetSyntaxName() == L"css";
  const bool lineCommentsAllowed = Use != TCommentUse::Toggle || !css;
  const auto lineComment = [&](const std::wstring& s) { return Use == TCommentUse::UnComment ? s : BeforeBar(s); };

  if (st->GetScriptType() == scHtml || FXML) {
    // Markup comments whole lines: from the start row's text to the end row's end.
    Start = st->GetCommentStartA();
    End = st->GetCommentEndA();
    if (Use != TCommentUse::Toggle || !HasSelection()) {
      TOrdered b = Ordered(*this);
      if (FWordWrap || FForceWrap) {
        b.sy = WalkStart(*FLines, b.sy);
        while (b.ey + 1 < FLines->GetCount() && FLines->GetLineAttribute(b.ey + 1)->GetWrapped()) ++b.ey;
      }
      SetSelection2(FirstTextColumn(FLines->Get(b.sy)), b.sy, FLines->GetLineLength(b.ey), b.ey, false, false);
    }
  } else if (lineCommentsAllowed && !st->GetLineCommentA().empty()) {
    Start = lineComment(st->GetLineCommentA());
  } else if (lineCommentsAllowed && !st->GetLineCommentB().empty()) {
    Start = lineComment(st->GetLineCommentB());
  } else if (HasSelection()) {
    Start = st->GetCommentStartA();
    End = st->GetCommentEndA();
  } else {
    if (st->GetCommentStartA().empty()) return false;
    Start = st->GetCommentStartA();
    End = st->GetCommentEndA();
    const std::wstring row = FLines->Get(FCaretSet.CurY);
    SetSelection2(FirstTextColumn(row), FCaretSet.CurY, static_cast<int>(row.size()), FCaretSet.CurY, false,
                  false);
  }
  return !Start.empty();
}

// After a single row was commented or uncommented: the caret goes one row down, keeping its
// column, so that repeated presses work down the rows.
void TQvCustomMemo::CaretBelowRow(int Row, int Col) {
  TMemoKeepTrailing keep(*this);
  FMoveCaretXY = true;
  SetCurY(Row + 1);
  SetCurX(Col);
  FMoveCaretXY = false;
  ClearSelection(true);
  ShowCaret(true);
}

void TQvCustomMemo::CommentBlock(const std::wstring& Value, const std::wstring& value2) {
  if (!BlockEditable()) return;
  std::wstring cs = Value, ce = value2;
  if (cs.empty() && !SyntaxCommentStrings(TCommentUse::Comment, cs, ce)) return;
  if (cs.empty()) return;

  if (!HasSelection()) {
    // The caret's line is commented and the caret goes one row down, keeping its column.
    const int row = WalkStart(*FLines, std::clamp(FCaretSet.CurY, 0, FLines->GetCount() - 1));
    if (!Enabled(*FLines, row)) return;
    const int col = FCaretSet.CurX;
    SetSelection2(0, row, 0, row, false, false);
    InsertSelection(cs);
    CaretBelowRow(row, col);
    return;
  }

  TOrdered b = Ordered(*this);
  b.sx = std::min(b.sx, FLines->GetLineLength(b.sy));
  b.ex = std::min(b.ex, FLines->GetLineLength(b.ey));
  TMemoHaltWorker halt(*this);
  ClearSelection(true);
  {
    TMemoLinesDetached detached(*this);
    const int ls = static_cast<int>(cs.size()), le = static_cast<int>(ce.size());
    int startCol = 0;
    if (!ce.empty()) {
      // The end first: on one row the start's insertion then does not move it.
      if (Enabled(*FLines, b.ey)) {
        FLines->InsertAt(b.ey, ce, b.ex + 1);
        ChangeLineHistory(b.ey);
      }
      if (Enabled(*FLines, b.sy)) {
        FLines->InsertAt(b.sy, cs, b.sx + 1);
        ChangeLineHistory(b.sy);
        ClearLineStylesFrom(b.sy);
      }
      SetCurY(b.ey);
      SetCurX(b.sy == b.ey ? b.ex + ls + le : b.ex + le);
      startCol = b.sx;
    } else {
      bool stopped = false;
      for (int row = WalkStart(*FLines, b.sy); row <= b.ey; ++row) {
        if (FLines->GetLineAttribute(row)->GetWrapped()) continue;
        if (StopRow(b, row)) {
          stopped = true;
          break;
        }
        if (!Enabled(*FLines, row)) continue;
        FLines->InsertAt(row, cs, 1);
        ChangeLineHistory(row);
      }
      ClearLineStylesFrom(b.sy);
      SetCurY(b.ey);
      SetCurX(stopped ? 0 : FLines->GetLineLength(b.ey));
    }
    SetSelection2(startCol, b.sy, FCaretSet.CurX, FCaretSet.CurY, false, false);
    auto undo = std::make_unique<TBlockCommentUndo>(this, b.sx, b.sy, FCaretSet.CurX, FCaretSet.CurY);
    undo->SetStartString(cs);
    undo->SetEndString(ce);
    FUndoList->Add(std::move(undo));
  }
  FinishBlockEdit();
}

void TQvCustomMemo::UnCommentBlock(const std::wstring& Value, const std::wstring& value2) {
  if (!BlockEditable()) return;
  std::wstring cs = Value, ce = value2;
  if (cs.empty() && !SyntaxCommentStrings(TCommentUse::UnComment, cs, ce)) return;
  if (cs.empty()) return;
  const int ls = static_cast<int>(cs.size()), le = static_cast<int>(ce.size());

  if (!HasSelection()) {
    const int row = WalkStart(*FLines, std::clamp(FCaretSet.CurY, 0, FLines->GetCount() - 1));
    const int at = FindCommentAtLineStart(cs, FLines->Get(row), true) - 1;
    if (at < 0 || !Enabled(*FLines, row)) return;
    const int col = FCaretSet.CurX;
    SetSelection2(at, row, at + ls, row, false, false);
    DeleteSelection({.Undo = true});
    CaretBelowRow(row, col);
    return;
  }

  TOrdered b = Ordered(*this);
  b.sx = std::min(b.sx, FLines->GetLineLength(b.sy));
  b.ex = std::min(b.ex, FLines->GetLineLength(b.ey));
  ClearSelection(true);

  if (!ce.empty()) {
    const int endPos = FLines->WPosAt(b.ey, ce, std::max(b.ex - le, 1), false);
    const int startPos = FLines->WPosAt(b.sy, cs, std::max(b.sx, 1), false);
    // Both strings must be there, and on one row the start before the end.
    if (endPos == 0 || startPos == 0 || (b.sy == b.ey && startPos + ls > endPos)) return;
    TMemoHaltWorker halt(*this);
    {
      TMemoLinesDetached detached(*this);
      if (Enabled(*FLines, b.ey)) FLines->DeleteAt(b.ey, endPos, le);
      if (Enabled(*FLines, b.sy)) FLines->DeleteAt(b.sy, startPos, ls);
      ChangeLineHistory(b.ey);
      if (b.sy != b.ey) ChangeLineHistory(b.sy);
      ClearLineStylesFrom(b.sy);
      SetCurY(b.ey);
      SetCurX(std::max(b.sy == b.ey ? b.ex - ls - le : b.ex - le, 0));
      SetSelection2(startPos - 1, b.sy, FCaretSet.CurX, FCaretSet.CurY, false, false);
      auto undo =
          std::make_unique<TBlockUnCommentUndo>(this, startPos - 1, b.sy, FCaretSet.CurX, FCaretSet.CurY);
      undo->SetStartString(cs);
      undo->SetEndString(ce);
      undo->SetPositions(startPos, b.sy, endPos, b.ey);
      FUndoList->Add(std::move(undo));
    }
    FinishBlockEdit();
    return;
  }

  TMemoHaltWorker halt(*this);
  std::wstring lines;
  {
    TMemoLinesDetached detached(*this);
    bool stopped = false;
    for (int row = WalkStart(*FLines, b.sy); row <= b.ey; ++row) {
      if (FLines->GetLineAttribute(row)->GetWrapped()) continue;
      if (StopRow(b, row)) {
        stopped = true;
        break;
      }
      if (!Enabled(*FLines, row) || FLines->Get(row).compare(0, cs.size(), cs) != 0) continue;
      FLines->DeleteAt(row, 1, ls);
      ChangeLineHistory(row);
      lines += std::to_wstring(row) + L".1|";
    }
    ClearLineStylesFrom(b.sy);
    SetCurY(b.ey);
    SetCurX(stopped ? 0 : FLines->GetLineLength(b.ey));
    SetSelection2(0, b.sy, FCaretSet.CurX, FCaretSet.CurY, false, false);
    // Nothing removed, nothing to undo: an empty list would read as a block comment.
    if (!lines.empty()) {
      auto undo = std::make_unique<TBlockUnCommentUndo>(this, b.sx, b.sy, FCaretSet.CurX, FCaretSet.CurY);
      undo->SetStartString(cs);
      undo->SetPositions(1, b.sy, 1, b.ey);
      undo->SetLines(lines);
      FUndoList->Add(std::move(undo));
    }
  }
  FinishBlockEdit();
}

void TQvCustomMemo::ToggleCommentBlock() {
  if (!BlockEditable()) return;
  TQvCustomMemoStyles* st = GetStyleAtCursor();
  if (!st) return;
  if (!HasSelection()) {
    const std::wstring row =
        FLines->Get(WalkStart(*FLines, std::clamp(FCaretSet.CurY, 0, FLines->GetCount() - 1)));
    for (const std::wstring& lc : {st->GetLineCommentA(), st->GetLineCommentB()}) {
      if (FindCommentAtLineStart(lc, row, true) > 0) {
        UnCommentBlock(lc, std::wstring());
        return;
      }
    }
  }
  std::wstring cs, ce;
  if (!SyntaxCommentStrings(TCommentUse::Toggle, cs, ce)) return;
  const TOrdered b = Ordered(*this);
  const std::wstring first = FLines->Get(b.sy);
  const bool commented = first.compare(0, cs.size(), cs) == 0 ||
                         (!ce.empty() && first.find(cs, static_cast<size_t>(b.sx)) != std::wstring::npos);
  if (commented)
    UnCommentBlock(cs, ce);
  else
    CommentBlock(cs, ce);
}

// ---- Enclosing and case -------------------------------------------------------------------------

bool TQvCustomMemo::EncloseSelection(wchar_t AStartChar) {
  if (FColumnMode || !BlockEditable()) return false;
  const TBracketDecision d = DecideBracket(AStartChar, {.Selection = HasSelection(),
                                                        .EncloseParens = FEncloseSelectionWithParenthesis,
                                                        .EncloseQuotes = FEncloseSelectionWithQuotes});
  if (d.Action != TBracketAction::Enclose) return false;
  // A selection wholly in virtual space holds no text to enclose.
  const std::wstring text = GetSelText();
  if (text.empty()) return false;
  InsertSelection(AStartChar + text + d.Closer);
  return true;
}

bool TQvCustomMemo::EncloseSelection(const std::wstring& AStartString) {
  return AStartString.size() == 1 && EncloseSelection(AStartString[0]);
}

namespace {

// The character at the caret becomes the selection, a pair or a letter with its combining marks
// as a whole: converted alone, a half of a pair would be left behind with the caret after it.
// False when the caret stands at or past the row's end.
bool SelectCharacterAtCaret(TQvCustomMemo& m) {
  const int y = m.GetCurY(), x = m.GetCurX();
  if (y < 0 || y >= m.GetLines()->GetCount() || x < 0) return false;
  const int len = m.GetLines()->GetLineLength(y);
  if (x >= len) return false;
  const int next = std::clamp(m.NextCursorStop(x + 1, false, y), x + 1, len);
  m.SetSelection2(x, y, next, y, false, false);
  return true;
}

}  // namespace

void TQvCustomMemo::SelToCase(TCaseType ctype) {
  if (!BlockEditable()) return;
  if (!HasSelection()) {
    if (!SelectCharacterAtCaret(*this)) return;
  }
  std::wstring text = GetSelText();
  if (text.empty()) return;
  switch (ctype) {
    case ctUpper: text = TQvUniUtils::QvWideUppercase(text); break;
    case ctLower: text = TQvUniUtils::QvWideLowercase(text); break;
    case ctInvert: text = TQvUniUtils::QvWideInvertCase(text); break;
    case ctCapitalize: Capitalize(text); break;
  }
  if (FColumnMode)
    SetColSelText(text, {.Undo = true});
  else
    InsertSelection(text);
}

void TQvCustomMemo::Capitalize(std::wstring& S) {
  if (S.empty()) {
    if (!BlockEditable()) return;
    if (!HasSelection() && !SelectCharacterAtCaret(*this)) return;
    std::wstring text = GetSelText();
    if (text.empty()) return;
    Capitalize(text);
    InsertSelection(text);
    return;
  }
  bool upper = true;
  for (wchar_t& c : S) {
    const std::wstring one(1, c);
    c = (upper ? TQvUniUtils::QvWideUppercase(one) : TQvUniUtils::QvWideLowercase(one))[0];
    upper = c == L'\r' || c == L'\n' || IsWordDelimiter(c);
  }
}

// ---- Small operations at the caret --------------------------------------------------------------

std::wstring TQvCustomMemo::NumberAtCursor(bool bHex) {
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount() || FCaretSet.CurX < 0)
    return std::wstring();
  const std::wstring s = FLines->Get(FCaretSet.CurY);
  const int len = static_cast<int>(s.size());
  const auto digit = [&](int pos) {  // 1-based
    const wchar_t c = s[static_cast<size_t>(pos - 1)];
    return (c >= L'0' && c <= L'9') || (bHex && ((c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f')));
  };
  int left = FCaretSet.CurX + 1;
  if (FCaretSet.SelEndX > FCaretSet.SelStartX)
    left = FCaretSet.CurX;
  else if (FCaretSet.SelStartX > FCaretSet.SelEndX)
    left = FCaretSet.CurX + 2;
  if (left > len) return std::wstring();
  while (left > 0 && digit(left)) --left;
  int right = FCaretSet.CurX + 1;
  while (right <= len && digit(right)) ++right;
  if (right - 1 <= left) return std::wstring();
  return s.substr(static_cast<size_t>(left), static_cast<size_t>(right - 1 - left));
}

void TQvCustomMemo::ConvertColorUnderCursor(const std::wstring& s) {
  if (!BlockEditable()) return;
  const TColorHintInfo& c = FColorHintInfo;
  if (c.PosY < 0 || c.PosY >= FLines->GetCount() || c.PosX < 1) return;
  SetSelection2(c.PosX - 1, c.PosY, c.PosX + c.PosLen - 1, c.PosY, false, false);
  InsertSelection(s);
}

void TQvCustomMemo::ConvertAsciiLinesToString() {
  if (!FLines) return;
  FLines->ConvertAsciiLinesToString();
  Invalidate();
}

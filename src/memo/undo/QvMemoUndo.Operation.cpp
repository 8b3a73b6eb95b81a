// TUndo and TSelUndo: what every recorded step stores, and the frame its undo and redo run in.
//
// The frame turns the stored logical positions into rows of the current wrapping, runs the
// class's own work in the column mode the step was recorded in, places the caret, and always
// puts the stored values and the line store's change notification back, also after a failure:
// a failing step must not leave the operation or the editor half-converted.
#include "memo/undo/QvMemoUndo.h"

namespace {

void ReplaceAll(std::wstring& s, const std::wstring& what, const std::wstring& with) {
  size_t at = 0;
  while ((at = s.find(what, at)) != std::wstring::npos) {
    s.replace(at, what.size(), with);
    at += with.size();
  }
}

// Runs body, then finish; finish runs also when body raises, and the exception goes on.
template <class Body, class Finish>
void WithFinish(Body&& body, Finish&& finish) {
  try {
    body();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and stored data
// ---------------------------------------------------------------------------------------------

TUndo::TUndo(TUndoKind Kind) : FKind(Kind), FAction(UndoClassInfo(Kind).Code) {}

TUndo::TUndo(TUndoKind Kind, TUndoHost* aMemo, int curx0, int cury0, int curx, int cury,
             const std::wstring& AText, bool bColumn)
    : TUndo(Kind) {
  FMasterMemo = aMemo;
  FExpandAbbreviation = false;
  FInsideAbbreviation = false;
  FUndoText = AText;
  StoreCaret(aMemo, curx0, cury0, curx, cury);
  FAddedLines = 0;
  FColumn = bColumn;
  // Selection "none" and the text-diff defaults are the members' initial values.
}

TUndo::~TUndo() = default;

void TUndo::SetUndoData(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury,
                        const std::wstring& AText, bool bColumn) {
  FMasterMemo = aMemo;
  FUndoText = AText;
  StoreCaret(aMemo, curx0, cury0, curx, cury);
  FAddedLines = 0;
  FColumn = bColumn;
}

void TUndo::StoreCaret(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury) {
  FUndoCurX0 = curx0;
  FUndoCurY0 = cury0;
  FUndoCurX = curx;
  FUndoCurY = cury;
  if (aMemo) {
    aMemo->GetUnwrappedPos(FUndoCurX0, FUndoCurY0);
    aMemo->GetUnwrappedPos(FUndoCurX, FUndoCurY);
  }
  FOldUndoCurX0 = FUndoCurX0;
  FOldUndoCurY0 = FUndoCurY0;
  FOldUndoCurX = FUndoCurX;
  FOldUndoCurY = FUndoCurY;
}

void TUndo::SetActionText(const std::wstring& Value) {
  std::wstring text = Value.size() > 16 ? Value.substr(0, 16) + L"..." : Value;
  ReplaceAll(text, L"\r\n", L"[CRLF]");
  ReplaceAll(text, L"\r", L"[CRLF]");
  FActionText = std::move(text);
}

bool TUndo::Append(TUndo& /*NewUndo*/) { return false; }

void TUndo::Assign(const TUndo& AItem, TUndoHost* AMemo) {
  if (&AItem != this) {
    // Every stored value (the action text as the source's setter left it, the kept marks), but
    // not this operation's kind nor the host event it was given.
    const TUndoKind kind = FKind;
    TGetMemoEvent event = std::move(FOnGetMemoEvent);
    TUndo::operator=(AItem);
    FKind = kind;
    FOnGetMemoEvent = std::move(event);
  }
  FMasterMemo = AMemo;
}

std::unique_ptr<TUndo> TUndo::Copy() const {
  std::unique_ptr<TUndo> copy = NewInstance();
  copy->Assign(*this, FMasterMemo);
  copy->FOnGetMemoEvent = FOnGetMemoEvent;
  return copy;
}

std::unique_ptr<TUndo> TUndo::Clone(TUndoHost* AMemo) const {
  // Filled for AMemo: a class's own Assign may take what it needs from the editor it is for.
  std::unique_ptr<TUndo> copy = NewInstance();
  copy->Assign(*this, AMemo);
  return copy;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void TUndo::RestoreFromCopies() {
  FUndoCurX0 = FOldUndoCurX0;
  FUndoCurY0 = FOldUndoCurY0;
  FUndoCurX = FOldUndoCurX;
  FUndoCurY = FOldUndoCurY;
  FUndoSelStartX = FOldUndoSelStartX;
  FUndoSelStartY = FOldUndoSelStartY;
  FUndoSelEndX = FOldUndoSelEndX;
  FUndoSelEndY = FOldUndoSelEndY;
}

void TUndo::WrapSelection(TUndoHost* memo) {
  if (FUndoSelStartY >= 0) memo->GetWrappedPos(FUndoSelStartX, FUndoSelStartY);
  if (FUndoSelEndY >= 0) memo->GetWrappedPos(FUndoSelEndX, FUndoSelEndY);
}

void TUndo::RewrapSelection(TUndoHost* memo) {
  FUndoSelStartX = FOldUndoSelStartX;
  FUndoSelStartY = FOldUndoSelStartY;
  FUndoSelEndX = FOldUndoSelEndX;
  FUndoSelEndY = FOldUndoSelEndY;
  WrapSelection(memo);
}

int TUndo::CaretColumn(TUndoHost* memo, int x, int y) const {
  return FColumn ? memo->ToRealCursorPos(y, x, std::wstring()) : x;
}

void TUndo::Undo() { Play(TUndoDirection::Back); }

void TUndo::Redo() { Play(TUndoDirection::Forward); }

void TUndo::Perform(TUndoDirection Direction) {
  if (Direction == TUndoDirection::Back)
    PerformUndo();
  else
    PerformRedo();
}

void TUndo::Play(TUndoDirection Direction) {
  TUndoHost* memo = GetMemo();
  if (!memo) return;
  const bool back = Direction == TUndoDirection::Back;
  // The caret stands at the step's far end while the work runs and goes to its near end
  // afterwards: an undo goes from the end of the change to its start, a redo the other way.
  int& fromX = back ? FUndoCurX : FUndoCurX0;
  int& fromY = back ? FUndoCurY : FUndoCurY0;
  int& toX = back ? FUndoCurX0 : FUndoCurX;
  int& toY = back ? FUndoCurY0 : FUndoCurY;
  // Classes that place the caret themselves after their undo keep it and their selection.
  const bool ownCaret = back && PlacesOwnCaret();
  memo->DetachLinesOnChange();
  WithFinish(
      [&] {
        const int x = toX, y = toY;
        memo->GetWrappedPos(FUndoCurX0, FUndoCurY0);
        memo->GetWrappedPos(FUndoCurX, FUndoCurY);
        WrapSelection(memo);
        // A step made on a row that has since been folded away opens the fold, except for a
        // lone line break, whose row the fold may legitimately keep hidden.
        if (memo->IsLineHidden(FUndoCurY0) && FUndoText != L"\r")
          memo->OpenNodesOnHiddenLine(FUndoCurY0);
        memo->SetTextCursor(CaretColumn(memo, fromX, fromY), fromY, false);

        const bool columnMode = memo->GetColumnMode();
        memo->SetColumnModeValue(FColumn);
        WithFinish([&] { Perform(Direction); }, [&] { memo->SetColumnMode(columnMode); });

        // The work may have rewrapped rows: convert the caret's place after the step again.
        toX = x;
        toY = y;
        memo->GetWrappedPos(toX, toY);
        if (ownCaret) return;
        if (back && memo->IsLineHidden(toY)) {
          // Undone, the caret stays visible: at the end of the row shown above a folded one.
          const int row = memo->GetPrevVisibleLine(toY, toY - 1);
          memo->SetTextCursor(memo->GetLineLength(row), row, false);
        } else {
          memo->SetTextCursor(CaretColumn(memo, toX, toY), toY, false);
        }
      },
      [&] {
        RestoreFromCopies();
        memo->AttachLinesOnChange();
        if (!ownCaret) memo->ClearSelection(true);
      });
}

// ---------------------------------------------------------------------------------------------
// TSelUndo
// ---------------------------------------------------------------------------------------------

void TSelUndo::SetSelection(TUndoHost* aMemo, int StartX, int StartY, int EndX, int EndY) {
  FUndoSelStartX = StartX;
  FUndoSelStartY = StartY;
  FUndoSelEndX = EndX;
  FUndoSelEndY = EndY;
  if (aMemo) {
    // A row below 0 means "no selection" and stays as it is.
    if (FUndoSelStartY >= 0) aMemo->GetUnwrappedPos(FUndoSelStartX, FUndoSelStartY);
    if (FUndoSelEndY >= 0) aMemo->GetUnwrappedPos(FUndoSelEndX, FUndoSelEndY);
  }
  FOldUndoSelStartX = FUndoSelStartX;
  FOldUndoSelStartY = FUndoSelStartY;
  FOldUndoSelEndX = FUndoSelEndX;
  FOldUndoSelEndY = FUndoSelEndY;
}

void TSelUndo::Assign(const TUndo& AItem, TUndoHost* AMemo) {
  TUndo::Assign(AItem, AMemo);
  if (const auto* sel = dynamic_cast<const TSelUndo*>(&AItem)) {
    FUndoBackspace = sel->FUndoBackspace;
    FUndoDelChar = sel->FUndoDelChar;
  }
}

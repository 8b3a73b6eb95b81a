// TQvUndoList: adding with merging, dropping redo steps and trimming; undo and redo of single
// steps, of groups (macro playback, multi-cursor edit) and of partner pairs (drag-and-drop
// move, unique sort); the saved state; and what happens when a step fails.
//
// The saved state is a position in the history (FSaveIndex: the Pos at which the text is the
// saved text). Counting steps instead goes wrong as soon as one operation stands for several
// keystrokes or the history is cut: here every change of the history moves or drops the
// position, so "modified" can only be wrong in the safe direction (a text that came back to the
// saved one by other edits still counts as modified).
#include <algorithm>
#include <exception>
#include <string>

#include "memo/undo/QvMemoUndo.h"
#include "platform/Exception.h"
#include "platform/Win.h"

namespace {

const wchar_t kUndoErrorText[] = L"We have encountered an undo error. The undo buffer has been cleared.";

std::wstring FromUtf8(const char* s) {
  std::wstring out;
  if (!s || !*s) return out;
  const int len = static_cast<int>(std::char_traits<char>::length(s));
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, len, nullptr, 0);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, s, len, out.data(), n);
  return out;
}

// The message of the exception being handled; fallback when it has none of its own.
// Call only inside a catch block.
std::wstring CurrentExceptionMessage(const std::wstring& fallback) {
  std::wstring msg;
  try {
    throw;
  } catch (const Exception& e) {
    msg = e.Message();
  } catch (const std::exception& e) {
    msg = FromUtf8(e.what());
  } catch (...) {
  }
  return msg.empty() ? fallback : msg;
}

bool UndoesPrevious(const TUndo& op) {
  const TUndoKind k = op.GetKind();
  return ((k == ukPaste || k == ukColPaste) && op.GetDragDrop()) || (k == ukDeleteLines && op.GetUnique());
}

bool RedoesNext(const TUndo& op) {
  const TUndoKind k = op.GetKind();
  return ((k == ukDeleteBuf || k == ukColDeleteBuf) && op.GetDragDrop()) || (k == ukSort && op.GetUnique());
}

bool IsDragDropPaste(const TUndo& op) {
  return (op.GetKind() == ukPaste || op.GetKind() == ukColPaste) && op.GetDragDrop();
}

bool IsDragDropDeletion(const TUndo& op) {
  return (op.GetKind() == ukDeleteBuf || op.GetKind() == ukColDeleteBuf) && op.GetDragDrop();
}

std::wstring TraceLine(const wchar_t* what, const std::wstring& action, int x, int y,
                       const std::wstring& actionText) {
  return std::wstring(L">TUndo.") + what + L" " + action + L" {x=" + std::to_wstring(x) + L", y=" +
         std::to_wstring(y) + L"} : " + actionText;
}

}  // namespace

TQvUndoList::TQvUndoList() = default;

// Frees every operation and tells no editor: the editor may be going away with the list.
TQvUndoList::~TQvUndoList() {
  FMemo = nullptr;
  FMasterMemo = nullptr;
  FItems.clear();
}

TUndo* TQvUndoList::Get(int Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
  return FItems[static_cast<size_t>(Index)].get();
}

TUndoHost* TQvUndoList::GetMemo() {
  FMemo = FMasterMemo;
  return FMemo;
}

void TQvUndoList::MarkSaved() {
  FSaveIndex = FPos;
  // The lines a done step took out are not in the saved text; an undone step's lines are, and
  // its redo keeps their marks anew.
  for (const std::unique_ptr<TUndo>& op : FItems) op->NoteSaved();
}

int TQvUndoList::GetSavePosIndex() const {
  return FSaveIndex < 0 ? kSaveLost : FSaveIndex - FPos;
}

// ---------------------------------------------------------------------------------------------
// Adding, clearing, deleting, the limit
// ---------------------------------------------------------------------------------------------

int TQvUndoList::Add(std::unique_ptr<TUndo> Item) {
  // The editing calls an undo or redo makes must not record themselves.
  if (!Item || FIsPerforming) return -1;

  if (!Item->GetMasterMemo()) Item->SetMasterMemo(FMasterMemo);
  Item->SetOnGetMemoEvent(FOnGetMemoEvent);

  if (TUndoHost* m = Item->GetMasterMemo(); m && m->GetClipTabs() > 0) {
    if (m->GetClipTabIndex() <= m->GetClipTabs())
      Item->SetInsideAbbreviation(true);
    else
      m->ExitExpandClip();  // past the last tab stop: the snippet navigation ends here
  }

  // Typing continues the newest operation, except when that operation's text is the saved
  // text: merging would change the text the save point stands for.
  if (!FItems.empty() && FPos == 0 && FSaveIndex != 0 && FItems[0]->Append(*Item)) return -1;

  DropRedo();

  if (!Item->GetUnicodeText().empty())
    Item->SetActionText(Item->GetUnicodeText());
  else if (!Item->GetEndString().empty())
    Item->SetActionText(Item->GetStartString() + L" ... " + Item->GetEndString());
  else if (!Item->GetStartString().empty())
    Item->SetActionText(Item->GetStartString());
  else if (!Item->GetUndoText().empty())
    Item->SetActionText(Item->GetUndoText());

  TUndo* added = Item.get();
  FItems.insert(FItems.begin(), std::move(Item));
  if (FSaveIndex >= 0) ++FSaveIndex;
  TrimOldest();

  if (TUndoHost* m = added->GetMasterMemo()) m->UndoChange();
  return 0;
}

void TQvUndoList::DropRedo() {
  if (FPos <= 0) return;
  // The texts that had any of the dropped steps done are gone for good.
  if (FSaveIndex >= 0) FSaveIndex = FSaveIndex < FPos ? -1 : FSaveIndex - FPos;
  FItems.erase(FItems.begin(), FItems.begin() + std::min(FPos, GetCount()));
  FPos = 0;
}

void TQvUndoList::TrimOldest() {
  if (FLimit <= 0 || GetCount() <= FLimit) return;
  // The text before the oldest step can no longer be reached by undoing.
  if (FSaveIndex == GetCount()) FSaveIndex = -1;
  FItems.pop_back();
  FPos = std::min(FPos, GetCount());
}

void TQvUndoList::Clear() {
  // Emptying the history does not change the text: a modified document stays modified.
  const bool atSavePoint = !GetModified();
  FItems.clear();
  FPos = 0;
  FSaveIndex = atSavePoint ? 0 : -1;
  if (FMemo) {
    try {
      if (!FMemo->IsDestroying()) FMemo->UndoChange();
    } catch (...) {
      FMemo = nullptr;  // an editor that cannot be told is forgotten
    }
  }
}

void TQvUndoList::Delete(int Index) {
  if (Index < 0 || Index >= GetCount())
    throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
  if (Index < FPos) {
    // An undone step: the texts that had it done cannot come back.
    if (FSaveIndex >= 0) FSaveIndex = FSaveIndex <= Index ? -1 : FSaveIndex - 1;
    --FPos;
  } else if (FSaveIndex > Index) {
    // A done step whose effect stays in the text: the texts before it cannot come back.
    FSaveIndex = -1;
  }
  FItems.erase(FItems.begin() + Index);
}

void TQvUndoList::SetLimit(int Value) {
  // A limit under the least is the least: asked for again, it is no change that drops the steps.
  const int limit = std::max(Value, 10);
  if (limit == FLimit) return;
  FLimit = limit;
  Clear();
}

void TQvUndoList::Assign(const TQvUndoList& Source, TUndoHost* AMemo) {
  if (&Source == this) return;
  FItems.clear();
  FLimit = Source.FLimit;
  FItems.reserve(Source.FItems.size());
  for (const auto& op : Source.FItems) FItems.push_back(op->Clone(AMemo));
  FPos = Source.FPos;
  FSaveIndex = Source.FSaveIndex;
}

// ---------------------------------------------------------------------------------------------
// Failure
// ---------------------------------------------------------------------------------------------

std::wstring TQvUndoList::UndoErrorText(TUndoHost* memo) {
  std::wstring text = kUndoErrorText;
  try {
    memo->ReadLanguageValue(L"Messages", L"172", text);
  } catch (...) {
    text = kUndoErrorText;
  }
  return text.empty() ? std::wstring(kUndoErrorText) : text;
}

void TQvUndoList::Fail(TUndoHost* memo, bool autoIndent, const std::wstring& message) {
  // The text is in an unknown state: nothing recorded fits it any more, and it cannot be
  // trusted to be the saved text. The list is emptied before the message so that nothing
  // that runs while the message box is up meets a half-performed history.
  FIsPerforming = false;
  try {
    memo->SetAutoIndent(autoIndent);
  } catch (...) {
  }
  Clear();
  MarkModified();
  try {
    memo->ShowMessage(message);
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------
// Undo
// ---------------------------------------------------------------------------------------------

void TQvUndoList::Undo() {
  if (FPos < 0 || FPos >= GetCount()) return;
  TUndoHost* memo = GetMemo();
  if (!memo) return;
  bool autoIndent = false;
  try {
    autoIndent = memo->GetAutoIndent();
    DoUndo(memo, autoIndent);
  } catch (...) {
    Fail(memo, autoIndent, UndoErrorText(memo));
  }
}

void TQvUndoList::DoUndo(TUndoHost* memo, bool autoIndent) {
  memo->SetAutoIndent(false);
  FIsPerforming = true;
  TUndo* op = FItems[static_cast<size_t>(FPos)].get();
  op->SetMasterMemo(memo);
  const TUndoKind kind = op->GetKind();
  if (kind != ukMacroEnd && kind != ukMultiEditEnd) op->Undo();
  ++FPos;
  FIsPerforming = false;
  memo->SetAutoIndent(autoIndent);

  if (kind == ukMacroEnd) {
    UndoGroup(memo, autoIndent, ukMacroStart);
    return;
  }
  if (kind == ukMultiEditEnd) {
    memo->SetMultiEditMode(true);
    op->RestoreCursorList();
    UndoGroup(memo, autoIndent, ukMultiEditStart);
    return;
  }

  // Read everything needed from the operation first: what follows may empty the list.
  const std::wstring action = op->GetAction();
  const std::wstring actionText = op->GetActionText();
  const bool partner = UndoesPrevious(*op);
  memo->UndoChange();
  if (partner) Undo();
  memo->DebugWrite(TraceLine(L"Undo", action, memo->GetCurX(), memo->GetCurY(), actionText), false);
}

void TQvUndoList::UndoGroup(TUndoHost* memo, bool autoIndent, TUndoKind startKind) {
  try {
    bool closed = false;
    while (FPos < GetCount()) {
      memo->SetAutoIndent(false);
      FIsPerforming = true;
      TUndo* op = FItems[static_cast<size_t>(FPos)].get();
      op->SetMasterMemo(memo);
      const TUndoKind kind = op->GetKind();
      if (kind != startKind) op->Undo();
      ++FPos;
      FIsPerforming = false;
      memo->SetAutoIndent(autoIndent);
      if (kind == startKind) {
        op->RestoreCursorList();
        memo->UndoChange();
        closed = true;
        break;
      }
      const bool partner = IsDragDropPaste(*op);
      memo->UndoChange();
      if (partner) Undo();
    }
    // The group's start was trimmed away: the walk stopped at the oldest step.
    if (!closed && startKind == ukMultiEditStart) memo->Invalidate();
  } catch (...) {
    Fail(memo, autoIndent, CurrentExceptionMessage(UndoErrorText(memo)));
  }
}

// ---------------------------------------------------------------------------------------------
// Redo
// ---------------------------------------------------------------------------------------------

void TQvUndoList::Redo() {
  if (FPos <= 0 || FPos > GetCount()) return;
  TUndoHost* memo = GetMemo();
  if (!memo) return;
  bool autoIndent = false;
  try {
    autoIndent = memo->GetAutoIndent();
    DoRedo(memo, autoIndent);
  } catch (...) {
    Fail(memo, autoIndent, CurrentExceptionMessage(UndoErrorText(memo)));
  }
}

void TQvUndoList::DoRedo(TUndoHost* memo, bool autoIndent) {
  memo->SetAutoIndent(false);
  FIsPerforming = true;
  --FPos;
  TUndo* op = FItems[static_cast<size_t>(FPos)].get();
  op->SetMasterMemo(memo);
  const TUndoKind kind = op->GetKind();

  if (kind == ukMacroStart) {
    RedoGroup(memo, autoIndent, ukMacroEnd);
    return;
  }
  if (kind == ukMultiEditStart) {
    op->RestoreCursorList();
    RedoGroup(memo, autoIndent, ukMultiEditEnd);
    return;
  }

  memo->DebugWrite(TraceLine(L"Redo", op->GetAction(), memo->GetCurX(), memo->GetCurY(), op->GetActionText()),
                   false);
  op->Redo();
  FIsPerforming = false;
  memo->SetAutoIndent(autoIndent);
  const bool partner = RedoesNext(*op);
  memo->UndoChange();
  if (partner) Redo();
}

void TQvUndoList::RedoGroup(TUndoHost* memo, bool autoIndent, TUndoKind endKind) {
  try {
    bool closed = false;
    while (FPos > 0) {
      // Set again on every step: a partner's redo inside the group clears both when it ends,
      // and the steps after it must still record nothing.
      memo->SetAutoIndent(false);
      FIsPerforming = true;
      --FPos;
      TUndo* op = FItems[static_cast<size_t>(FPos)].get();
      op->SetMasterMemo(memo);
      const TUndoKind kind = op->GetKind();
      if (kind == endKind) {
        op->RestoreCursorList();
        closed = true;
        break;
      }
      op->Redo();
      const bool partner = IsDragDropDeletion(*op);
      memo->UndoChange();
      if (partner) Redo();
    }
    FIsPerforming = false;
    memo->SetAutoIndent(autoIndent);
    if (!closed && endKind == ukMultiEditEnd) memo->Invalidate();
    memo->UndoChange();
  } catch (...) {
    Fail(memo, autoIndent, CurrentExceptionMessage(UndoErrorText(memo)));
  }
}

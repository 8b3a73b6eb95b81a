// Document state: whether the document counts as modified, saving, emptying and reloading, the
// common work after every change of the line store, and the availability tests of the menus.
//
// "Modified" is the undo list's own state: the list knows where in its history the text was
// last saved, so merging, clearing, trimming and dropping redo steps never make a changed
// document read unmodified. Forcing the state (a clone, a restored temporary copy) marks the
// saved text unreachable until the next save.
#include <string>
#include <vector>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"

bool TQvCustomMemo::GetModified() {
  try {
    FModified = FUndoList ? FUndoList->GetModified() : false;
    // Synchronised edits become an undo step only when the mode ends; until then they count.
    if (FSyncModified && !FSyncSavedPending) FModified = true;
  } catch (...) {
    // The cached value stands.
  }
  return FModified;
}

void TQvCustomMemo::SetModified(bool Value) {
  if (Value) {
    FModified = true;
  } else {
    if (FResetUndoBuffer) ClearUndoList();
    FModified = false;
    if (FUndoList) FUndoList->MarkSaved();
    if (FSyncModified) FSyncSavedPending = true;
  }
  if (FNewAtStartup && FModified) FNewAtStartup = false;
}

void TQvCustomMemo::ClearAndSetModified(bool bClear, bool bOnlyIfModified) {
  const bool m = FModified;
  if (bClear) ClearUndoList();
  if (bOnlyIfModified) {
    FModified = m;
    if (!m) return;
  }
  FModified = true;
  // Modified until the next save, however many steps are undone.
  if (FUndoList) FUndoList->MarkModified();
}

void TQvCustomMemo::Saved(bool bSilent) {
  if (FLines) {
    try {
      // A changed row keeps its mark in its attribute or, without one, in its slot; asking
      // every row for a writable attribute would give each row of a huge document one just to
      // be saved.
      FLines->ForEachOwnAttribute([](int, TAttribute& a) {
        if (!a.GetChanged()) return;
        a.SetChangeSaved(true);
        a.ChangeLastSavedAt = a.ChangeHistory;
      });
      FLines->ForEachSlotChangeMark([](TRowBlocks::TChangeMark& m) {
        if (!m.Changed) return;
        m.Saved = true;
        m.SavedAt = m.History;
      });
    } catch (...) {
      // The rows' marks are cosmetic; the saved state below still counts.
    }
  }
  FNewDocument = false;
  FModifiedAndSaved = true;
  FModified = false;
  if (FUndoList) FUndoList->MarkSaved();
  if (FSyncModified) FSyncSavedPending = true;  // the step the mode records later is saved too
  if (!bSilent) Invalidate();
}

bool TQvCustomMemo::SaveToFile(const std::wstring& filename, bool /*bBackup*/, bool /*bBackupExt*/, bool bSilent,
                               bool bSaveTempFile, const std::wstring& /*sBackupFolder*/, bool /*bAutoSave*/,
                               bool /*bAlwaysRunSaveFunctions*/) {
  TMemoHaltWorker halt(*this, false);
  const bool ok = FLines->SaveToFile(filename);
  // A temporary copy is not the document's file: the saved state stays as it was.
  if (ok && !bSaveTempFile) Saved(bSilent);
  return ok;
}

void TQvCustomMemo::ReloadFile(bool bTempFile) {
  const std::wstring path = bTempFile ? FTempFilePath : FFilePath;
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;

  struct TCleanUp {
    TQvCustomMemo& Memo;
    ~TCleanUp() { Memo.FTempFilePath.clear(); }
  } cleanUp{*this};
  TMemoHaltWorker halt(*this);
  OpenAllNodes(true, false);

  std::vector<std::pair<int, int>> bookmarks;  // row, number
  std::vector<int> linemarks;
  // Bookmarks and line marks live only on rows that have an attribute of their own.
  FLines->ForEachOwnAttribute([&](int i, TAttribute& a) {
    if (a.Bookmark >= 0) bookmarks.emplace_back(i, a.Bookmark);
    if (a.GetLinemark()) linemarks.push_back(i);
  });
  const bool wasWrapped = FWordWrap;
  const int curX = FCaretSet.CurX, curY = FCaretSet.CurY, top = FViewport.GetTopLine();

  FLines->LoadFromFile(path, true);

  SetTopLine(top);
  SetCursor(curX, curY, false);
  if (FViewport.GetTopLine() >= FLines->GetCount()) SetTopLine(0);
  if (FCaretSet.CurY >= FLines->GetCount()) SetCursor(0, 0, false);

  if (bTempFile) {
    FModified = true;
    FUndoList->MarkModified();  // the copy is not the file on disk
  } else {
    SetModified(false);
    FModifiedAndSaved = false;
  }
  if (wasWrapped && !FBinaryMode) {
    FWordWrap = false;
    SetWordWrap(true);
  }
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) SetReadOnly((attrs & FILE_ATTRIBUTE_READONLY) != 0);

  // Only the bookmarks whose rows still exist are set again.
  ClearBookmarks(true);
  for (const auto& [row, number] : bookmarks) {
    if (row >= FLines->GetCount()) continue;
    FLines->GetLineAttribute(row)->Bookmark = static_cast<int8_t>(number);
    SetBookmarkListValue(number, true);
  }
  for (int row : linemarks)
    if (row < FLines->GetCount()) FLines->GetLineAttribute(row)->SetLinemark(true);
  FLetRefresh = true;
  RefreshNodes();
  Invalidate();
}

void TQvCustomMemo::Clear(bool /*bAddFirstLine*/, bool bInvalidate) {
  auto caretHome = [&] {
    if (bInvalidate) {
      SetCurX(0);
      SetCurY(0);
    } else {
      FCaretSet.PlaceCaret(0, 0);
    }
  };
  caretHome();
  ResetLeftCol();
  PlaceTopLineIndex(0);
  FLetRefresh = false;
  FWordWrap = false;
  ClearLineStyles();
  ClearBookmarks(false);
  caretHome();
  FCaretSet.SetSelection(0, 0, 0, 0);
  // Rows come back only through LinesChanged: without bInvalidate the store stays empty.
  FLines->ClearQuick();
  if (bInvalidate) {
    FLetRefresh = true;
    LinesChanged(false, false, true);
  }
}

void TQvCustomMemo::LinesChanged(bool bRedraw, bool bNew, bool SetCaret) {
  if (!FLetRefresh || !FLines) return;
  if (FDocMapDrawType != dmrForce) FDocMapDrawType = dmrUpdate;
  FOffsetScrollMode = osmNotAllow;
  if (FOnChange) FOnChange(this);
  FUpdate = true;
  TMemoHaltWorker halt(*this);
  if (FLines->GetCount() == 0) FLines->DoAdd(std::wstring());

  // Forced wrap follows the longest row, counted in characters on both sides of the test, so
  // that it does not switch off again at the next change.
  if (!FWordWrap) {
    if (!FForceWrap && FMaxLength > FForcewrapLength) {
      FForceWrap = true;
      FMaxLength = FForcewrapLength + 100;
      DoWrap(false);
    } else if (FForceWrap && FMaxLength < FForcewrapLength) {
      FForceWrap = false;
      UnWrap(false);
    }
  }
  FLetRefresh = true;
  ResizeScrollBars(bRedraw, 0);
  if (bNew) {
    FUpdate = true;
    FDoThreadInvalidate = true;
    CheckForNodes(0);
    SetUpdateCodeExplorerTags(true);
    DoInvalidate();
  } else if (SetCaret && !FHexView) {
    SetCurX(FCaretSet.CurX);
    SetCurY(FCaretSet.CurY);
    FUpdate = false;
  }
}

void TQvCustomMemo::OnLinesChanged(TObject* /*Sender*/) { LinesChanged(false, false, true); }

bool TQvCustomMemo::CanCopy() {
  if (FClosing) return false;
  if (FColumnMode)
    return FromRealCursorPos(FCaretSet.SelStartY, FCaretSet.SelStartX) !=
           FromRealCursorPos(FCaretSet.SelEndY, FCaretSet.SelEndX);
  if (HasSelection()) return true;
  if (FMultiEditMode)
    for (const TMultiCursorPos& c : FCaretSet.MultiCursors)
      if (c.aSelectMode || c.aSelStartX != c.aSelEndX || c.aSelStartY != c.aSelEndY) return true;
  return false;
}

bool TQvCustomMemo::CanPaste() { return !FClosing && Editable(); }

bool TQvCustomMemo::CanUndo() const {
  return !FClosing && !FReadOnly && FUndoList && FUndoList->GetPos() < FUndoList->GetCount();
}

bool TQvCustomMemo::CanRedo() const { return !FClosing && !FReadOnly && FUndoList && FUndoList->GetPos() > 0; }

void TQvCustomMemo::ClearUndoList() {
  if (FUndoList) FUndoList->Clear();
}

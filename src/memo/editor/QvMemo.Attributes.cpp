// Row attribute access: the one door through which the editor reaches a row's attribute, the
// change history behind the gutter's changed and saved marks, the cached tokenizer state of each
// row (kept in the compact TRowStates table, so that tokenizing gives no row an attribute), and
// the moving of the worker's fold results (the Temp twins) to the live fields.
//
// Attribute writes of the GUI thread take the store's lock, so the worker, which copies
// attributes under that lock, never sees one half written.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRowStates.h"

TAttribute* TQvCustomMemo::ScratchAttribute() {
  *FScratchAttribute = TAttribute();
  return FScratchAttribute.get();
}

TAttribute* TQvCustomMemo::GetLineAttributes(int index) {
  if (FClosing || !FLines) return ScratchAttribute();
  try {
    TAttributeRef ref = FLines->GetLineAttribute(index);
    if (!ref.IsOwned()) {
      // The brackets and indent a scan kept aside while the row had no attribute of its own
      // move into it now that it has one.
      if (FRowStates) {
        TMonitorGuard guard(FLines->GetLock());
        FRowStates->Follow(FLines->GetCount());
        std::wstring braces[3];
        int indent = 0;
        if (FRowStates->TakeFields(index, braces, indent)) {
          ref->Braces1 = TCompactString(braces[0]);
          ref->Braces2 = TCompactString(braces[1]);
          ref->Braces3 = TCompactString(braces[2]);
          ref->Indent = indent;
        }
      }
      return ref.get();
    }
    // A row outside the store: the store's stand-alone answer, kept in the scratch object so
    // that nothing handed out needs freeing.
    *FScratchAttribute = *ref;
    return FScratchAttribute.get();
  } catch (...) {
    return ScratchAttribute();
  }
}

bool TQvCustomMemo::GetLineAttributesFromThread(int index, TAttribute& Out) {
  // Read without the GUI thread's cooperation: the flags are plain values, the store is only
  // touched under its lock, and the copy is the worker's own.
  if (FClosing || FHaltBkThread || !FLines) {
    Out = TAttribute();
    return false;
  }
  try {
    TMonitorGuard guard(FLines->GetLock());
    if (index < 0 || index >= FLines->GetCount()) {
      Out = *FLines->GetLineAttribute(index);
      return false;
    }
    Out = *FLines->GetLineAttribute(index);
    ReadRowState(index, Out.Style, true);
    return true;
  } catch (...) {
    Out = TAttribute();
    return false;
  }
}

void TQvCustomMemo::SetLineAttributes(int index, const TAttribute& Value) {
  if (FLines) FLines->SetLineAttribute(index, Value);
}

TRowStates& TQvCustomMemo::RowStates() {
  if (!FRowStates) FRowStates = std::make_shared<TRowStates>();
  FRowStates->Follow(FLines->GetCount());
  return *FRowStates;
}

void TQvCustomMemo::ReadRowState(int row, TStyle& Out, bool WithList) {
  if (FRowStates) FRowStates->Follow(FLines->GetCount());
  if (FRowStates && FRowStates->Get(row, Out, WithList)) return;
  // No state stored for the row: what its attribute holds (a new row's is the line reset).
  if (const TAttribute* a = FLines->PeekLineAttribute(row)) {
    Out = a->Style;
    if (FLines->StyleStale(row)) Out.SetValue(0, false);
    return;
  }
  static const TStyle reset = [] {
    TStyle s;
    s.Clear(true);
    return s;
  }();
  Out = reset;
}

TStyle TQvCustomMemo::GetLineStyleLocked(int index) {
  TStyle result;
  if (!FLines || index < 0 || index >= FLines->GetCount()) {
    result.Clear(true);
    return result;
  }
  ReadRowState(index, result, true);
  return result;
}

void TQvCustomMemo::GetRowBracesLocked(int index, std::wstring (&Braces)[3]) {
  for (std::wstring& b : Braces) b.clear();
  if (!FLines || index < 0 || index >= FLines->GetCount()) return;
  // Fields still in the row table come from the row's last scan: a scan of a row with an
  // attribute writes them into it and drops these. The row may have been given its attribute
  // since by a reader of the store that only wanted a flag (the painter does), which does not
  // move them over, so they are asked first.
  int indent = 0;
  if (FRowStates) {
    FRowStates->Follow(FLines->GetCount());
    if (FRowStates->PeekFields(index, Braces, indent)) return;
  }
  if (const TAttribute* a = FLines->PeekLineAttribute(index)) {
    Braces[0] = a->Braces1.str();
    Braces[1] = a->Braces2.str();
    Braces[2] = a->Braces3.str();
  }
}

TStyle TQvCustomMemo::GetLineStyle(int index, bool& bCashed) {
  bCashed = false;
  TStyle result;
  if (FClosing || !FLines) return result;
  if (index < 0 || FLines->GetCount() == 0) {
    result.Clear(true);
    return result;
  }
  // The worker writes row states too: read them under the same lock it writes them with.
  TMonitorGuard guard(FLines->GetLock());
  int row = std::min(index, FLines->GetCount() - 1);
  // Placeholder rows carry no state of their own.
  for (; row > 0; --row) {
    const TAttribute* a = FLines->PeekLineAttribute(row);
    if (!a || a->Enabled) break;
  }
  ReadRowState(row, result, true);
  bCashed = result.GetValue(0);
  return result;
}

void TQvCustomMemo::SetLineStyle(int index, const TStyle& LineStyle) {
  if (FClosing || !FLines || index < 0 || index >= FLines->GetCount()) return;
  TMonitorGuard guard(FLines->GetLock());
  RowStates().Set(index, LineStyle);
}

void TQvCustomMemo::SetLineStyleFromThread(int index, const TStyle& LineStyle) {
  if (FClosing || !FLines) return;
  // The GUI thread reads and writes the same states under the store's lock.
  TMonitorGuard guard(FLines->GetLock());
  if (index < 0 || index >= FLines->GetCount()) return;
  RowStates().Set(index, LineStyle);
}

void TQvCustomMemo::ClearLineStyles() { ClearLineStylesFrom(0); }

void TQvCustomMemo::ClearLineStylesFrom(int index) {
  if (FClosing || !FLines) return;
  if (index < 0) index = 0;
  try {
    TMonitorGuard guard(FLines->GetLock());
    // Rows past the end are gone; the others keep their stale states as starting points.
    if (FRowStates) FRowStates->Cleared(index, FLines->GetCount());
    // The states in the rows' attributes are marked, not visited: after a replacement of the
    // text every row below has an attribute.
    FLines->MarkStylesStale(index);
  } catch (...) {
    // A row walk that fails leaves the rest to the next rescan.
  }
  // With a syntax an edit may change the state every row below starts from: the shown rows
  // from here down are drawn again, and painting tokenizes them anew.
  if (FStyles && !FStyles->GetSyntaxName().empty()) InvalidateLines(index, -1);
}

void TQvCustomMemo::ClearLineAttribute(int index, bool bCheckNode) {
  if (!FLines || index < 0 || index >= FLines->GetCount()) return;
  TAttribute* a = GetLineAttributes(index);
  if (bCheckNode) {
    if ((a->GetNodeClosed() && a->GetNodeHead()) || (a->GetSelNodeClosed() && a->GetSelNodeHead()))
      OpenNode(index, true);
    if (a->GetRgn_Closed() && a->GetRgn_Begin()) OpenRegion(index, true);
  }
  TMonitorGuard guard(FLines->GetLock());
  a->SetTag(false);
  a->SelNodeTopIdNr = -1;
  a->SetNodeHead(false);
  a->SetSelNodeHead(false);
  a->SetNodeBegin(false);
  a->SetNodeEnd(false);
  a->SetSelNodeEnd(false);
  a->SetNodeClosed(false);
  a->SetSelNodeClosed(false);
  a->SetRgn_Begin(false);
  a->SetRgn_End(false);
  a->SetRgn_Closed(false);
  FLines->SetHiddenLine(index, false);
  a->Rgn_Level = -1;
  a->NodeLevel = -1;
  a->NodeTopIdNr = -1;
  a->NodeTopIdNrList.clear();
}

namespace {

void ClearTemps(TAttribute& a) {
  a.SetTempTag(false);
  a.SetTempNodeHead(false);
  a.SetTempNodeBegin(false);
  a.SetTempNodeEnd(false);
  a.SetTempNodeEndBefore(false);
  a.SetTempNodeClosed(false);
  a.SetTempRgn_Begin(false);
  a.SetTempRgn_End(false);
  a.SetTempRgn_Closed(false);
  a.TempNodeTopIdNr = -1;
  a.TempNodeLevel = -1;
  a.TempRgn_Level = -1;
  a.ceTempListItem = ceNone;
  a.TempNodeTopIdNrList.clear();
}

}  // namespace

void TQvCustomMemo::ClearTempLineAttribute(int index, TAttribute* lineAttribute) {
  if (!FLines) return;
  TMonitorGuard guard(FLines->GetLock());
  if (lineAttribute) {
    ClearTemps(*lineAttribute);
  } else if (index >= 0 && index < FLines->GetCount()) {
    ClearTemps(*FLines->GetLineAttribute(index));
  }
}

void TQvCustomMemo::ClearTempLineAttributes(int nStart, int nEnd) {
  if (!FLines || FLines->GetCount() == 0) return;
  const int last = FLines->GetCount() - 1;
  if (nStart < 0) nStart = 0;
  if (nEnd < 0 || nEnd > last) nEnd = last;
  if (nEnd < nStart) return;
  TMonitorGuard guard(FLines->GetLock());
  for (int i = nStart; i <= nEnd; ++i) {
    const TMemoRowItem* item = FLines->GetPointerToListItem(i);
    if (!item) break;
    if (!item->FObject) continue;
    ClearTemps(*FLines->GetLineAttribute(i));
  }
}

void TQvCustomMemo::CopyTempToLineAttribute(int index) {
  if (!FLines || index < 0 || index >= FLines->GetCount()) return;
  TMonitorGuard guard(FLines->GetLock());
  TAttribute& a = *FLines->GetLineAttribute(index);
  // The closed flags stay as the user left them, so folding survives a rescan.
  a.SetTag(a.GetTempTag());
  a.SetNodeHead(a.GetTempNodeHead());
  a.SetNodeBegin(a.GetTempNodeBegin());
  a.SetNodeComment(a.GetTempNodeComment());
  a.SetNodeEnd(a.GetTempNodeEnd());
  a.SetNodeEndBefore(a.GetTempNodeEndBefore());
  a.SetRgn_Begin(a.GetTempRgn_Begin());
  a.SetRgn_End(a.GetTempRgn_End());
  a.NodeLevel = a.TempNodeLevel;
  a.Rgn_Level = a.TempRgn_Level;
  a.ceListItem = a.ceTempListItem;
  a.NodeTopIdNr = a.TempNodeTopIdNr;
  a.NodeTopIdNrList = a.TempNodeTopIdNrList;
}

namespace {
// One more change of a row, or one undone or redone: the row's counter, and the change bar's two
// flags against the counter the row had when the document was last saved.
void StepChangeMark(TRowBlocks::TChangeMark& m, bool undoing, bool redoing) {
  const int n = undoing ? m.History - 1 : m.History + 1;
  if (n > 0) {
    m.Saved = (undoing || redoing) && n == m.SavedAt;
    m.Changed = true;
    m.History = n;
    if (!undoing && !redoing && m.SavedAt >= n) m.SavedAt = 0;
  } else {
    m.Changed = n < m.SavedAt;
    m.Saved = n == m.SavedAt;
    m.History = m.SavedAt < n ? 0 : n;
  }
}
}  // namespace

void TQvCustomMemo::ChangeLineHistory(int line) {
  if (!FLines || line < 0 || line >= FLines->GetCount()) return;
  SetModified(true);
  TMonitorGuard guard(FLines->GetLock());
  int row = line;
  if (FWordWrap)
    while (row > 0 && FLines->ReadLineAttribute(row).GetWrapped()) --row;
  const bool undoing = FChangeHistoryUndo, redoing = FChangeHistoryRedo;
  // A row without an attribute of its own keeps the mark in its slot: a command that changes
  // every row of a huge document makes no object per row.
  if (row == line && FLines->EditSlotChangeMark(row, [&](TRowBlocks::TChangeMark& m) {
        StepChangeMark(m, undoing, redoing);
        m.Spell = true;
      })) {
    SetUpdateSpelling(true);
    return;
  }
  {
    TAttribute& a = *FLines->GetLineAttribute(line);
    a.SpellList.clear();
    a.SetSpellCheck(true);
  }
  TAttribute& a = *FLines->GetLineAttribute(row);
  TRowBlocks::TChangeMark m;
  m.History = a.ChangeHistory;
  m.SavedAt = a.ChangeLastSavedAt;
  m.Changed = a.GetChanged();
  m.Saved = a.GetChangeSaved();
  StepChangeMark(m, undoing, redoing);
  a.ChangeHistory = m.History;
  a.ChangeLastSavedAt = m.SavedAt;
  a.SetChanged(m.Changed);
  a.SetChangeSaved(m.Saved);
  SetUpdateSpelling(true);
}

void TQvCustomMemo::ChangeRowsHistory(int first, int last) {
  if (!FLines) return;
  first = std::max(first, 0);
  last = std::min(last, FLines->GetCount() - 1);
  if (last < first) return;
  // Every row of the document, none a continuation: each row's mark steps on its own, so the
  // marks kept in slots step a block at a time and only rows with an attribute one by one. A
  // mark that would outgrow its slot takes the row-by-row path for all.
  if (first == 0 && last == FLines->GetCount() - 1 && !FWordWrap) {
    const bool undoing = FChangeHistoryUndo, redoing = FChangeHistoryRedo;
    bool done = false;
    {
      TMonitorGuard guard(FLines->GetLock());
      done = FLines->EditAllSlotChangeMarks([&](TRowBlocks::TChangeMark& m) {
        StepChangeMark(m, undoing, redoing);
        m.Spell = true;
      });
    }
    if (done) {
      SetModified(true);
      SetUpdateSpelling(true);
      std::vector<int> own;
      FLines->ForEachOwnAttribute([&](int row, TAttribute&) { own.push_back(row); });
      for (int row : own) ChangeLineHistory(row);
      return;
    }
  }
  for (int r = first; r <= last; ++r) ChangeLineHistory(r);
}

void TQvCustomMemo::SetHiddenLine(int index, bool value) {
  if (!FLines) return;
  TMonitorGuard guard(FLines->GetLock());
  FLines->SetHiddenLine(index, value);
}

void TQvCustomMemo::SetWrapped(int index, bool Value) {
  if (!FLines || index < 0 || index >= FLines->GetCount()) return;
  TMonitorGuard guard(FLines->GetLock());
  FLines->GetLineAttribute(index)->SetWrapped(Value);
}

void TQvCustomMemo::RemoveHighlightFindsFromList() {
  if (!FHighlightFinds || FHighlightFinds->GetCount() == 0) return;
  if (FLines) {
    TMonitorGuard guard(FLines->GetLock());
    // Rows without an attribute of their own carry no find marker.
    FLines->ForEachOwnAttribute([](int, TAttribute& A) { A.FindId = A.FindWrapPos = A.FindWrapLen = 0; });
  }
  FHighlightFinds->Clear();
}

// Inserting text: the insert core every multi-character insert ends in (Enter, paste, drop,
// snippets, the Selection setter), the short road of one typed character, whole rows, the Tab
// key, indented and silent inserts and tag shortcuts.
//
// The insert core splits the text at its line breaks (CR LF, lone CR and lone LF alike), fills
// the gap to a caret standing in virtual space, converts tabs, records one undo step and places
// the caret. Text put back by an undo or redo goes in verbatim: it is the text exactly as it
// stood in the document, so converting its tabs again would change it.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/QvUniUtils.h"
#include "common/TextRows.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndoEditing.h"

namespace {

// Leading blanks of a row in characters; -1 for a row without text.
int LeadingBlanks(const std::wstring& row) {
  const size_t i = row.find_first_not_of(L" \t");
  return i == std::wstring::npos ? -1 : static_cast<int>(i);
}

}  // namespace

// ---- The insert core ---------------------------------------------------------------------------

void TQvCustomMemo::InsertSelection(const std::wstring& Text, const TInsertOptions& Options) {
  if (FReadOnly || FSyncEdit || !FLines) return;
  FOffsetScrollMode = osmNotAllow;
  if (FLines->GetCount() == 0) FLines->DoAdd(std::wstring());
  const bool verbatim = FPreserveTab || FBinaryMode || FChangeHistoryUndo || FChangeHistoryRedo;

  int sx = std::max(FCaretSet.SelStartX, 0), sy = std::max(FCaretSet.SelStartY, 0);
  int ex = std::max(FCaretSet.SelEndX, 0), ey = std::max(FCaretSet.SelEndY, 0);
  OrderSelection(sx, sy, ex, ey, false);
  const int lastRow = FLines->GetCount() - 1;
  sy = std::min(sy, lastRow);
  ey = std::min(ey, lastRow);

  TMemoHaltWorker halt(*this);
  const std::wstring replaced = GetSelText();
  const bool replaces = !replaced.empty();
  if (replaces) {
    // As deleting does: a selection end in virtual space stands at its row's end.
    sx = std::min(sx, FLines->GetLineLength(sy));
    ex = std::min(ex, FLines->GetLineLength(ey));
  }

  std::unique_ptr<TReplaceUndo> replaceUndo;
  std::unique_ptr<TPasteUndo> pasteUndo;
  if (!Options.NoUndo) {
    if (replaces) {
      replaceUndo = std::make_unique<TReplaceUndo>();
      replaceUndo->SetSelection(this, sx, sy, ex, ey);
      replaceUndo->KeepLineMarks(*FLines, sy + 1, ey);
    } else {
      pasteUndo = std::make_unique<TPasteUndo>();
    }
  }

  int x = sx, y = sy;
  if (!replaces && !Options.DragDrop) {
    x = std::max(FCaretSet.CurX, 0);
    y = std::clamp(FCaretSet.CurY, 0, lastRow);
  }

  // Enter at or past the end of a closed fold's head: the break goes after the folded block.
  if (Options.Enter && (IsClosedNode(y) || IsClosedRegion(y)) && x >= WLineLength(y)) {
    int row = GetNextVisibleLine(y, y + 1) - 1;
    while (row + 1 < FLines->GetCount() && FLines->GetHiddenLine(row + 1)) ++row;
    row = std::min(row, lastRow);
    if (row >= y) {
      y = row;
      x = WLineLength(y);
    }
  } else if (!Options.Enter && x < WLineLength(y)) {
    // Typing into the head of a closed fold opens it.
    if (IsClosedNode(y))
      OpenNode(y, true);
    else if (IsClosedRegion(y))
      OpenRegion(y, true);
  }
  if (FWordWrap || FForceWrap) x = std::min(x, WLineLength(y));
  const int recordX = x;  // the step keeps the caret's column also for an insert at column 0
  const bool keepStyle = Options.Enter && !replaces && x == 0;

  if (replaces) {
    TMemoRefreshFlag quiet(*this, false);
    DeleteSelection(TDeleteOptions{});
  }
  if (Options.InsertAtBOL && !replaces) x = 0;
  if (!FBinaryMode) ClearLineStylesFrom(keepStyle ? y + 1 : y);

  std::vector<std::wstring> pieces;
  std::vector<std::wstring> breaks;  // the text's own breaks: a document of mixed breaks keeps them
  if (FBinaryMode)
    pieces.push_back(Text);
  else
    pieces = SplitTextRows(Text, TTrailingBreak::EmptyRow, &breaks);
  if (!verbatim) {
    for (std::wstring& p : pieces) {
      bool changed = false;
      if (p.find(L'\t') != std::wstring::npos) p = TQvUniUtils::WConvertTabToSpace(p, FTabSize, changed);
    }
  }

  // The gap to a caret in virtual space is filled with spaces. The undo step keeps the caret's
  // column, not the spaces: redoing at that column fills the gap again by itself.
  const std::wstring row = FLines->Get(y);
  const int len = static_cast<int>(row.size());
  std::wstring fill;
  const int startX = (x > len && (Options.Enter || FWordWrap || FForceWrap || FNotepadCursor)) ? len : x;
  if (startX > len) fill.assign(static_cast<size_t>(startX - len), L' ');
  const int at = std::min(startX, len);

  std::wstring undoText;
  int endX = 0, endY = y;
  {
    TMemoLinesDetached detached(*this);
    if (pieces.size() == 1) {
      const int newLen = FLines->InsertAt(y, fill + pieces[0], at + 1);
      FMaxLength = std::max(FMaxLength, newLen);
      ChangeLineHistory(y);
      endX = startX + static_cast<int>(pieces[0].size());
      undoText = pieces[0];
    } else {
      const int k = static_cast<int>(pieces.size()) - 1;
      const std::wstring head = row.substr(0, static_cast<size_t>(at)) + fill + pieces[0];
      const std::wstring tail = row.substr(static_cast<size_t>(at));
      FLines->SetAt(y, head);
      FLines->DoInsert(y + 1, std::wstring());
      FLines->SetAt(y + 1, tail);
      // Split at the indentation: the row's marks go down with its text.
      const int indent = LeadingBlanks(row);
      if (indent >= 0 && at <= indent) {
        MoveLineAttributes(y, y + 1);
        ClearLineStylesFrom(y);
        FLines->GetLineAttribute(y + 1)->SetWrapped(false);
        TAttributeRef a = FLines->GetLineAttribute(y);
        a->Bookmark = -1;
        a->SetLinemark(false);
      }
      if (k > 1) FLines->PrepareLines(y + 1, k);
      for (int i = 1; i < k; ++i) FLines->SetAt(y + i, pieces[static_cast<size_t>(i)]);
      FLines->SetAt(y + k, pieces[static_cast<size_t>(k)] + tail);
      // The break before a row is recorded on the row: each new row gets the break of the text
      // that ends the row before it, so a CR or LF alone is written back as it was.
      for (int i = 1; i <= k; ++i) {
        const std::wstring& b = breaks[static_cast<size_t>(i - 1)];
        TAttributeRef a = FLines->GetLineAttribute(y + i);
        a->SetLinefeedCR(b != L"\n");
        a->SetLinefeedLF(b != L"\r");
      }
      size_t total = 0;
      for (const std::wstring& p : pieces) total += p.size() + 2;
      undoText.reserve(total);
      for (int i = 0; i <= k; ++i) {
        if (i > 0) undoText += breaks[static_cast<size_t>(i - 1)];
        undoText += pieces[static_cast<size_t>(i)];
        FMaxLength = std::max(FMaxLength, FLines->GetLineLength(y + i));
        ChangeLineHistory(y + i);
      }
      endY = y + k;
      endX = static_cast<int>(pieces[static_cast<size_t>(k)].size());
    }
  }

  if (Options.Enter || !FPasteDoNotMoveCursor || Options.MoveCursor) SetTextCursor(endX, endY, false);

  if (replaceUndo) {
    replaceUndo->SetUndoData(this, startX, y, endX, endY, L"#", false);
    replaceUndo->SetUnicodeText(replaced);
    replaceUndo->SetInsertAtBOL(Options.InsertAtBOL);
    replaceUndo->SetOverwriteReplace(FOverwrite && FOverwritePasteMode);
    FUndoList->Add(std::move(replaceUndo));
  } else if (pasteUndo) {
    pasteUndo->SetUndoData(this, Options.InsertAtBOL ? recordX : startX, y, endX, endY, L"#", false);
    pasteUndo->SetFilled(static_cast<int>(fill.size()));
    pasteUndo->SetDragDrop(Options.DragDrop);
    pasteUndo->SetInsertAtBOL(Options.InsertAtBOL);
    pasteUndo->SetUnicodeText(undoText);
    FUndoList->Add(std::move(pasteUndo));
  }

  if (Options.Select) SetSelectionSilent(Options.InsertAtBOL && !replaces ? 0 : startX, y, endX, endY);
  LinesInserted(endY - y);
  if ((FWordWrap || FForceWrap) && FLetRefresh) {
    if (endY > y) SetWrapped(endY, false);
    InvalidateWrap(y, FCaretSet.CurY, false, true, true);
  }
  if (!FSelectionDrag && !Options.Select) ClearSelection(false);
  FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
  if (!keepStyle && !FBinaryMode && !FHexView) {
    FUpdateSyntax = true;
    SetUpdateFolding(true);
  } else if (FHtml || FXML) {
    SetUpdateCodeExplorerTags(true);
  }
  LinesChanged(false, false, !Options.Select);
  if (FLetRefresh) {
    if (Options.Enter)
      InvalidateLines(y, GetLastVisibleLine());
    else
      Invalidate();
  }
}

void TQvCustomMemo::MoveLineAttributes(int From, int To) {
  if (!FLines || From < 0 || To < 0 || From >= FLines->GetCount() || To >= FLines->GetCount()) return;
  {
    TMonitorGuard guard(FLines->GetLock());
    TAttribute& from = *FLines->GetLineAttribute(From);
    TAttribute& to = *FLines->GetLineAttribute(To);
    // The row's own history, line break, style and comparison state stay with the target row.
    const TAttribute kept = to;
    to = from;
    to.SetChanged(kept.GetChanged());
    to.SetChangeSaved(kept.GetChangeSaved());
    to.SetTodoItem(kept.GetTodoItem());
    to.SetLinefeedCR(kept.GetLinefeedCR());
    to.SetLinefeedLF(kept.GetLinefeedLF());
    to.SetValue(2, kept.GetHidden());  // Hidden: see below
    to.Style = kept.Style;
    to.Indent = kept.Indent;
    to.Enabled = kept.Enabled;
    to.TextDiffKind = kept.TextDiffKind;
    to.ChangeHistory = kept.ChangeHistory;
    to.ChangeLastSavedAt = kept.ChangeLastSavedAt;
    to.UndoNr = kept.UndoNr;
    to.TodoId = kept.TodoId;
  }
  // Hidden goes through the store, which counts the visible rows.
  SetHiddenLine(To, FLines->GetLineAttribute(From)->GetHidden());
  ClearLineAttribute(From, false);
}

// ---- Entry points --------------------------------------------------------------------------------

int TQvCustomMemo::InsertChar(wchar_t C) {
  if (FReadOnly || !FLines) return 0;
  if (FSyncEdit) {  // synchronised editing: typed into every occurrence
    SyncInsertChar(C == 26 ? L'\t' : C);
    return 0;
  }
  const bool realTab = C == L'\t';
  if (C == 26) C = L'\t';
  if (FLines->GetCount() == 0) FLines->DoAdd(std::wstring());
  const std::wstring ch(1, C);

  if (!FColumnMode && !FWordWrap && !FForceWrap && WLineLength(FCaretSet.CurY) < FCaretSet.CurX) {
    InsertSelection(ch, {.MoveCursor = true});
    return 0;
  }
  if (FColumnMode && FCaretSet.SelStartY != FCaretSet.SelEndY) {
    // A block over several rows: the character goes into every row of it.
    std::wstring text;
    for (int i = std::abs(FCaretSet.SelEndY - FCaretSet.SelStartY); i >= 0; --i)
      text += i > 0 ? ch + L"\r\n" : ch;
    SetColSelText(text, {.AllColumns = true, .Undo = true});
    return 1;
  }

  TMemoHaltWorker halt(*this);
  std::unique_ptr<TReplaceUndo> replaceUndo;
  std::wstring replaced;
  int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
  std::wstring text;
  int row = 0;
  {
    TMemoRefreshFlag quiet(*this, false);
    SetCurY(FCaretSet.CurY);
    replaced = GetSelText();
    if (!replaced.empty()) {
      OrderSelection(sx, sy, ex, ey, false);
      replaceUndo = std::make_unique<TReplaceUndo>();
      replaceUndo->SetSelection(this, sx, sy, ex, ey);
      replaceUndo->KeepLineMarks(*FLines, sy + 1, ey);
    }
    DeleteSelection({.Undo = replaced.empty()});

    row = FCaretSet.CurY;
    int x = FCaretSet.CurX;
    const int len = WLineLength(row);
    if (FWordWrap || FForceWrap) x = std::min(x, len);
    int at = x;
    if (FTabAsSpaces && realTab && !FBinaryMode) {
      const int tab = std::max(FTabSize, 1);
      text.assign(static_cast<size_t>(tab - x % tab), L' ');
    } else {
      text = ch;
    }
    // A caret in the blanks after the row's end (column mode) fills the gap first, so that the
    // step records where its text really went.
    if (len < x) {
      at = len;
      text.insert(0, static_cast<size_t>(x - len), L' ');
    }
    const int newLen = FLines->InsertAt(row, text, at + 1);
    FMaxLength = std::max(FMaxLength, newLen);
    const int newX = at + static_cast<int>(text.size());
    if (FHexView) {
      FCaretSet.SetCaretColumn(newX);
    } else {
      FLetRefresh = true;
      SetCurX(newX);
      FCaretSet.SetCaretColumn(newX);  // a lone half of a pair typed so far is still a caret position
    }
    FCaretSet.KeepColumn(TextLength(row, FCaretSet.CurX, false, false));
    ClearSelection(false);
    ChangeLineHistory(row);

    // The step starts where the typed text begins, so that undo and redo need no gap filling:
    // at the row's end when the selection began past it, not at the selection's start.
    if (replaceUndo) {
      replaceUndo->SetUndoData(this, at, row, FCaretSet.CurX, row, L"#", false);
      replaceUndo->SetUnicodeText(replaced);
      replaceUndo->SetOverwriteReplace(FOverwrite && FOverwritePasteMode);
      FUndoList->Add(std::move(replaceUndo));
    } else if (realTab) {
      auto undo = std::make_unique<TPasteUndo>();
      undo->SetUndoData(this, at, row, FCaretSet.CurX, row, L"#", false);
      undo->SetUnicodeText(text);
      FUndoList->Add(std::move(undo));
    } else {
      FUndoList->Add(std::make_unique<TInsertCharUndo>(this, at, row, FCaretSet.CurX, row, text));
    }
  }

  if (!replaced.empty()) {
    ClearLineStylesFrom(sy - 1);
    LinesChanged(true, false, true);
    SetUpdateFolding(true);
  } else if (!FHexView) {
    if (FWordWrap || (FForceWrap && WLineLength(row) >= FForcewrapLength))
      InvalidateWrap(row, row, false, true, true);
    else
      InvalidateLine(row);
  }
  const bool quiet = C == L'\t' || C == L' ' || C == 160 || (C >= L'0' && C <= L'9') || (C >= L'A' && C <= L'Z') ||
                     (C >= L'a' && C <= L'z');
  if (!quiet && C <= 191) {
    UpdateInvalidate = true;
    InvalidateCounter = 0;
  }
  return static_cast<int>(text.size());
}

void TQvCustomMemo::InsertText(const std::wstring& AValue, bool bInsertAtBOL) {
  if (FColumnMode)
    SetColSelText(AValue, {.Undo = true});
  else
    InsertSelection(AValue, {.InsertAtBOL = bInsertAtBOL});
}

void TQvCustomMemo::InsertLine(int line, const std::wstring& Text) {
  if (FReadOnly || !FLines) return;
  line = std::clamp(line, 0, FLines->GetCount());
  TMemoHaltWorker halt(*this);
  {
    TMemoLinesDetached detached(*this);
    FLines->DoInsert(line, std::wstring());
    FLines->SetAt(line, Text);
    FMaxLength = std::max(FMaxLength, static_cast<int>(Text.size()));
  }
  SetCurY(line);
  ClearSelection(true);
  FUndoList->Add(std::make_unique<TInsertLineUndo>(this, FCaretSet.CurX, line, Text));
  ChangeLineHistory(line);
  ClearLineStylesFrom(line);
  if (FWordWrap) InvalidateWrap(line, line, false, true, false);
  FLetRefresh = true;
  LinesChanged(true, false, true);
}

void TQvCustomMemo::InsertTab() {
  if (FReadOnly) return;
  if (!MultiCursorActive())
    InsertChar(L'\t');
  else if (FOverwrite)
    MultiEditOverwriteChar(L'\t');
  else
    MultiEditInsertChar(L'\t');
}

void TQvCustomMemo::InsertIndentedText(const std::wstring& s) {
  if (s.find(L"\r\n") == std::wstring::npos) {
    InsertSelection(s);
    return;
  }
  const std::wstring indent(static_cast<size_t>(std::max(FCaretSet.CurX, 0)), L' ');
  std::wstring out;
  size_t start = 0;
  bool first = true;
  while (true) {
    const size_t br = s.find(L"\r\n", start);
    if (!first) out += indent;
    first = false;
    if (br == std::wstring::npos) {
      out += s.substr(start);
      break;
    }
    out += s.substr(start, br - start + 2);
    start = br + 2;
  }
  InsertSelection(out);
}

void TQvCustomMemo::InsertSelectionSilent(const std::wstring& AValue) {
  if (FReadOnly || FSyncEdit || !FLines) return;
  int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
  OrderSelection(sx, sy, ex, ey, false);
  TMemoHaltWorker halt(*this);
  TMemoLinesDetached detached(*this);
  DeleteSelectionSilent();
  if (sy < 0 || sy >= FLines->GetCount()) return;
  const std::wstring row = FLines->Get(sy);
  const size_t at = std::min(static_cast<size_t>(std::max(sx, 0)), row.size());
  const std::vector<std::wstring> pieces = AValue.find(L"\r\n") == std::wstring::npos
                                               ? std::vector<std::wstring>{AValue}
                                               : SplitTextRows(AValue, TTrailingBreak::EmptyRow);
  if (pieces.size() == 1) {
    FLines->SetAt(sy, row.substr(0, at) + AValue + row.substr(at));
    ChangeLineHistory(sy);
    return;
  }
  FLines->SetAt(sy, row.substr(0, at) + pieces[0]);
  FLines->DoInsert(sy + 1, std::wstring());
  FLines->SetAt(sy + 1, row.substr(at));
  const int indent = LeadingBlanks(row);
  if (indent >= 0 && static_cast<int>(at) <= indent) {
    MoveLineAttributes(sy, sy + 1);
    FLines->GetLineAttribute(sy + 1)->SetWrapped(false);
    FLines->GetLineAttribute(sy)->Bookmark = -1;
  }
  const int k = static_cast<int>(pieces.size()) - 1;
  if (k > 1) FLines->PrepareLines(sy + 1, k);
  for (int i = 1; i < k; ++i) FLines->SetAt(sy + i, pieces[static_cast<size_t>(i)]);
  FLines->SetAt(sy + k, pieces[static_cast<size_t>(k)] + FLines->Get(sy + k));
  for (int i = 0; i <= k; ++i) ChangeLineHistory(sy + i);
}

void TQvCustomMemo::InsertTagShortcut(const std::wstring& W, int dx, TMacroCmd MacroCmd) {
  if (FReadOnly || !FLines) return;
  const bool sel = HasSelection();
  int bx = sel ? FCaretSet.SelStartX : FCaretSet.CurX, by = sel ? FCaretSet.SelStartY : FCaretSet.CurY;
  if (sel) {
    int ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
    OrderSelection(bx, by, ex, ey, FColumnMode);
  }
  if (MacroCmd == cmdInsertTag)
    RecordStep(cmdInsertTag, dx, W);
  else
    RecordStep(MacroCmd, 0, std::wstring());
  int d = dx;
  for (int i = 0; i < dx && i < static_cast<int>(W.size()); ++i)
    if (W[static_cast<size_t>(i)] == L'\t') d += FTabSize - 1;
  if (FColumnMode)
    SetColSelText(W, {.AllColumns = true, .Undo = true});
  else
    InsertSelection(W);
  int row = by;
  while (row < FCaretSet.CurY && WLineLength(row) < bx + d) {
    d -= WLineLength(row) + (GetWrapped(row + 1) ? 0 : 2);
    ++row;
  }
  SetCurY(row);
  SetCurX(bx + d);
  if (FColumnMode) {
    // Typing goes on in every row of the block, at the offset the tag asked for.
    FCaretSet.SetAnchor(FCaretSet.CurX, FCaretSet.SelStartY);
    FCaretSet.SetActiveEnd(FCaretSet.CurX, FCaretSet.SelEndY);
  } else {
    ClearSelection(true);
  }
}

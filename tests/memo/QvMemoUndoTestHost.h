/*
 * Keeps a one-line text next to a real undo list, with step classes simple enough that a test can
 * predict each result. An edit changes the text first, moves the caret, and then gives the list a
 * step describing the finished change. When the list undoes or redoes that step, the step finds
 * its host through GetMemo and edits the text directly, so replaying records nothing unless a test
 * asks for it. Steps that put back or take out text check its place first and throw when it does
 * not fit. Steps and host write to one shared log, which shows the order of their calls.
 */
#pragma once
// A small stand-in for the editor that the undo list and frame work on, and small operations
// that change its one-line text. The host can simulate word wrap (fixed-width rows of the one
// logical line), folded rows, column mode and a visual-column mapping, and it logs what the
// undo code asked of it.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "memo/undo/QvMemoUndo.h"
#include "platform/Exception.h"

namespace undotest {

class TTestHost : public TUndoHost {
public:
  // Runs after all members are initialised, so a call back from the list would find the fields
  // set. The list is given this object's address, so the host must stay where it was built.
  TTestHost() { List.SetMasterMemo(this); }

  // --- the document ---
  std::wstring Text;
  TQvUndoList List;

  // --- state the undo code reads and writes ---
  int CurX = 0, CurY = 0;
  bool HasSelection = false;
  bool AutoIndent = true;
  bool MultiEditMode = false;
  bool ColumnMode = false;
  bool Destroying = false;
  int ClipTabs = 0, ClipTabIndex = 0;
  int WrapWidth = 0;             // 0: no word wrap
  std::set<int> Hidden;          // rows hidden in folds
  bool OpenFolds = true;         // OpenNodesOnHiddenLine unhides the row
  std::function<int(int line, int vx)> VisualToReal;  // default: identity
  std::wstring LanguageText;     // non-empty: the user-interface text for Messages/172
  // Makes UndoChange throw, but only after it has counted the call and stored both answers.
  bool ThrowOnUndoChange = false;

  // --- what was asked ---
  int UndoChangeCount = 0;
  bool LastCanUndo = false, LastCanRedo = false;
  int InvalidateCount = 0;
  int ExitExpandClipCount = 0;
  int ClearSelectionCount = 0;
  int ColumnModeSetterCount = 0;
  // False between a detach and the next attach, so a test can see whether an undo left the lines
  // detached.
  bool LinesAttached = true;
  std::vector<std::wstring> Messages;
  std::vector<std::wstring> Trace;
  std::vector<std::wstring> Log;   // ordered record of notable calls

  // Typing: inserts s at at and records one operation that may merge with the previous one.
  int Type(int at, const std::wstring& s);
  // An insertion that never merges (paste-like), optionally the drag-and-drop half.
  int Insert(int at, const std::wstring& s, TUndoKind kind = ukPaste, bool flag = false);
  // Deletes n characters at at and records it.
  int Erase(int at, int n, TUndoKind kind = ukDeleteBuf, bool flag = false);

  // TUndoHost
  void UndoChange() override {
    ++UndoChangeCount;
    // The position counts the undone items, starting from the newest. With 3 items, position 0
    // means only undo is possible, 1 means both are, and 3 means only redo is.
    LastCanUndo = List.GetPos() < List.GetCount();
    LastCanRedo = List.GetPos() > 0;
    if (ThrowOnUndoChange) throw Exception(L"cannot tell");
  }
  bool GetAutoIndent() const override { return AutoIndent; }
  void SetAutoIndent(bool Value) override { AutoIndent = Value; }
  void SetMultiEditMode(bool Value) override {
    MultiEditMode = Value;
    Log.push_back(Value ? L"multiedit:on" : L"multiedit:off");
  }
  int GetClipTabs() const override { return ClipTabs; }
  int GetClipTabIndex() const override { return ClipTabIndex; }
  void ExitExpandClip() override { ++ExitExpandClipCount; }
  int GetCurX() const override { return CurX; }
  int GetCurY() const override { return CurY; }
  void Invalidate() override { ++InvalidateCount; }
  bool IsDestroying() const override { return Destroying; }
  void DebugWrite(const std::wstring& ws, bool bHeading) override { Trace.push_back(ws); }
  void ReadLanguageValue(const std::wstring& section, const std::wstring& key,
                         std::wstring& value) override {
    // Without a language text the value stays as the caller passed it, so the caller's own default
    // survives.
    if (section == L"Messages" && key == L"172" && !LanguageText.empty()) value = LanguageText;
  }
  void ShowMessage(const std::wstring& text) override { Messages.push_back(text); }
  void DetachLinesOnChange() override { LinesAttached = false; }
  void AttachLinesOnChange() override { LinesAttached = true; }
  void GetWrappedPos(int& cx, int& cy) override {
    // Splits a column of logical row 0 into a wrapped row and column: at width 4, column 10
    // becomes row 2, column 2, and column 8 starts row 2 rather than ending row 1. The row has to
    // be computed first, because the next line overwrites cx.
    if (WrapWidth > 0 && cy == 0 && cx >= 0) {
      cy = cx / WrapWidth;
      cx = cx % WrapWidth;
    }
  }
  void GetUnwrappedPos(int& cx, int& cy) override {
    // The inverse of GetWrappedPos: at width 4, row 2, column 2 gives 2 * 4 + 2 = 10. Here cx
    // comes first, because it needs the row before that is set to 0.
    if (WrapWidth > 0 && cy >= 0) {
      cx = cy * WrapWidth + cx;
      cy = 0;
    }
  }
  bool IsLineHidden(int line) override { return Hidden.count(line) != 0; }
  void OpenNodesOnHiddenLine(int line) override {
    // Logged even when OpenFolds is false; the row then stays hidden, which imitates a fold that
    // cannot be opened.
    Log.push_back(L"open:" + std::to_wstring(line));
    if (OpenFolds) Hidden.erase(line);
  }
  int GetPrevVisibleLine(int from, int line) override {
    // A line at or below the starting row needs no walk and is returned as it is, with negatives
    // raised to 0.
    if (line >= from) return line < 0 ? 0 : line;
    // Walks up as many visible rows as the two lines are apart; hidden rows are passed without
    // counting. From 5 to 3 with row 4 hidden: row 4 is skipped, row 3 counts, row 2 counts, so
    // the result is 2. The walk ends at row 0 even if the count is not used up.
    int count = from - line;
    int row = from;
    while (count > 0 && row > 0) {
      --row;
      if (!Hidden.count(row)) --count;
    }
    return row < 0 ? 0 : row;
  }
  int GetLineLength(int line) override {
    const int len = static_cast<int>(Text.size());
    if (WrapWidth <= 0) return line == 0 ? len : 0;
    // Ten characters at width 4 give rows of 4, 4 and 2, and 0 for each row after them.
    const int rest = len - line * WrapWidth;
    return rest <= 0 ? 0 : (rest < WrapWidth ? rest : WrapWidth);
  }
  int ToRealCursorPos(int line, int vx, const std::wstring& sv) override {
    return VisualToReal ? VisualToReal(line, vx) : vx;
  }
  void SetTextCursor(int cx, int cy, bool bClearSelection) override {
    CurX = cx;
    CurY = cy;
    // Drops the selection without touching ClearSelectionCount, which counts only direct
    // ClearSelection calls.
    if (bClearSelection) HasSelection = false;
  }
  void ClearSelection(bool bRedraw) override {
    ++ClearSelectionCount;
    HasSelection = false;
  }
  bool GetColumnMode() const override { return ColumnMode; }
  void SetColumnMode(bool Value) override {
    ++ColumnModeSetterCount;
    ColumnMode = Value;
  }
  // Leaves the setter count alone, so a test can tell this call from SetColumnMode.
  void SetColumnModeValue(bool Value) override { ColumnMode = Value; }
};

// The cast is unchecked: a step used here must belong to a TTestHost. A null memo stays null.
inline TTestHost* HostOf(TUndo& op) { return static_cast<TTestHost*>(op.GetMemo()); }

// Inserted text: the logical index and the characters. Undo checks that the text it removes is
// really there, so a history replayed out of order fails loudly instead of passing by luck.
class TTestInsert : public TUndo {
public:
  explicit TTestInsert(TUndoKind kind = ukInsertChar) : TUndo(kind) {}
  TTestInsert(TTestHost* host, int at, const std::wstring& s, TUndoKind kind, bool mergeable, bool flag)
      : TUndo(kind, host, at, 0, at + static_cast<int>(s.size()), 0, s, false),
        FAt(at), FText(s), FMergeable(mergeable), FFlag(flag) {}

  // Merges only when the new text starts exactly where this one ends: "ab" at 3 takes in a step at
  // 5, but not one at 4. Both steps must be mergeable, and this one must have a host.
  bool Append(TUndo& NewUndo) override {
    auto* n = dynamic_cast<TTestInsert*>(&NewUndo);
    if (!FMergeable || !n || !n->FMergeable || !GetMemo() || n->FAt != FAt + static_cast<int>(FText.size()))
      return false;
    FText += n->FText;
    // The base class holds the text as well, so its copy and the action text must follow the
    // longer FText.
    FUndoText = FText;
    SetActionText(FUndoText);
    // The merged step takes its caret fields from the newer step, while FAt still marks where the
    // whole run begins.
    FUndoCurX = n->FUndoCurX;
    FUndoCurY = n->FUndoCurY;
    FOldUndoCurX = n->FOldUndoCurX;
    FOldUndoCurY = n->FOldUndoCurY;
    return true;
  }
  void PerformUndo() override {
    TTestHost* h = HostOf(*this);
    h->Log.push_back(L"undo:" + FText);
    // compare looks at no more characters than remain after FAt, so a text that is too short also
    // counts as a mismatch, and nothing is erased.
    if (h->Text.compare(static_cast<size_t>(FAt), FText.size(), FText) != 0)
      throw Exception(L"text out of step with the history");
    h->Text.erase(static_cast<size_t>(FAt), FText.size());
    // Makes an edit from inside the running undo and keeps the list's answer. The "#" goes into
    // the text whatever the list answers.
    if (RecordWhilePerforming) LastAddResult = h->Type(0, L"#");
  }
  void PerformRedo() override {
    TTestHost* h = HostOf(*this);
    h->Log.push_back(L"redo:" + FText);
    // Checked here because insert itself would throw std::out_of_range rather than the Exception
    // used by these steps.
    if (static_cast<size_t>(FAt) > h->Text.size()) throw Exception(L"text out of step with the history");
    h->Text.insert(static_cast<size_t>(FAt), FText);
    if (RecordWhilePerforming) LastAddResult = h->Type(0, L"#");
  }
  // Gives an empty step of the same class and kind, which Assign can then fill.
  std::unique_ptr<TUndo> NewInstance() const override { return std::make_unique<TTestInsert>(GetKind()); }
  void Assign(const TUndo& AItem, TUndoHost* AMemo) override {
    TUndo::Assign(AItem, AMemo);
    // The source must be a TTestInsert, as the cast does not check. The two recording members
    // below are not copied.
    const auto& src = static_cast<const TTestInsert&>(AItem);
    FAt = src.FAt;
    FText = src.FText;
    FMergeable = src.FMergeable;
    FFlag = src.FFlag;
  }
  bool GetDragDrop() const override { return FFlag; }
  bool GetUnique() const override { return FFlag; }

  bool RecordWhilePerforming = false;
  // Stays 99 until an edit is recorded during an undo or redo, so an untouched value differs from
  // the answers 0 and -1.
  int LastAddResult = 99;

private:
  int FAt = 0;
  std::wstring FText;
  bool FMergeable = false;
  bool FFlag = false;
};

// Deleted text, kept for undo.
class TTestErase : public TSelUndo {
public:
  explicit TTestErase(TUndoKind kind = ukDeleteBuf) : TSelUndo(kind) {}
  // The carets run opposite to an insertion: erasing 2 characters at 3 passes column 5 first and
  // then 3.
  TTestErase(TTestHost* host, int at, const std::wstring& gone, TUndoKind kind, bool flag)
      : TSelUndo(kind, host, at + static_cast<int>(gone.size()), 0, at, 0, gone, false),
        FAt(at), FGone(gone), FFlag(flag) {}

  void PerformUndo() override {
    TTestHost* h = HostOf(*this);
    h->Log.push_back(L"undo-erase:" + FGone);
    if (static_cast<size_t>(FAt) > h->Text.size()) throw Exception(L"text out of step with the history");
    h->Text.insert(static_cast<size_t>(FAt), FGone);
  }
  void PerformRedo() override {
    TTestHost* h = HostOf(*this);
    h->Log.push_back(L"redo-erase:" + FGone);
    if (h->Text.compare(static_cast<size_t>(FAt), FGone.size(), FGone) != 0)
      throw Exception(L"text out of step with the history");
    h->Text.erase(static_cast<size_t>(FAt), FGone.size());
  }
  std::unique_ptr<TUndo> NewInstance() const override { return std::make_unique<TTestErase>(GetKind()); }
  void Assign(const TUndo& AItem, TUndoHost* AMemo) override {
    TSelUndo::Assign(AItem, AMemo);
    const auto& src = static_cast<const TTestErase&>(AItem);
    FAt = src.FAt;
    FGone = src.FGone;
    FFlag = src.FFlag;
  }
  bool GetDragDrop() const override { return FFlag; }
  bool GetUnique() const override { return FFlag; }

private:
  int FAt = 0;
  std::wstring FGone;
  bool FFlag = false;
};

// A group bracket (macro or multi-cursor start/end): performs nothing, logs cursor restores.
class TTestBracket : public TUndo {
public:
  explicit TTestBracket(TUndoKind kind) : TUndo(kind) {}
  void PerformUndo() override { HostOf(*this)->Log.push_back(L"perform-bracket"); }
  void PerformRedo() override { HostOf(*this)->Log.push_back(L"perform-bracket"); }
  void RestoreCursorList() override {
    // The class name of the kind goes into the log, so a test can tell which bracket was restored
    // and when.
    if (TTestHost* h = HostOf(*this)) h->Log.push_back(std::wstring(L"restore:") + UndoClassInfo(GetKind()).ClassName);
  }
  std::unique_ptr<TUndo> NewInstance() const override { return std::make_unique<TTestBracket>(GetKind()); }
};

// A step whose undo or redo raises.
class TTestFailing : public TUndo {
public:
  // Each direction can fail on its own, so a step may undo normally and then throw on redo.
  explicit TTestFailing(bool failUndo = true, bool failRedo = true, std::wstring message = L"disk on fire")
      : TUndo(ukInsertChar), FFailUndo(failUndo), FFailRedo(failRedo), FMessage(std::move(message)) {}
  void PerformUndo() override {
    if (FFailUndo) throw Exception(FMessage);
  }
  void PerformRedo() override {
    if (FFailRedo) throw Exception(FMessage);
  }
  std::unique_ptr<TUndo> NewInstance() const override { return std::make_unique<TTestFailing>(); }

private:
  bool FFailUndo, FFailRedo;
  std::wstring FMessage;
};

inline int TTestHost::Type(int at, const std::wstring& s) {
  Text.insert(static_cast<size_t>(at), s);
  CurX = at + static_cast<int>(s.size());
  // Typing is the one edit recorded as mergeable, so consecutive calls can become a single step.
  // The result is the list's answer, which the property test reads as 0 for a new item and -1 for
  // a merge.
  return List.Add(std::make_unique<TTestInsert>(this, at, s, ukInsertChar, true, false));
}

inline int TTestHost::Insert(int at, const std::wstring& s, TUndoKind kind, bool flag) {
  Text.insert(static_cast<size_t>(at), s);
  CurX = at + static_cast<int>(s.size());
  return List.Add(std::make_unique<TTestInsert>(this, at, s, kind, false, flag));
}

inline int TTestHost::Erase(int at, int n, TUndoKind kind, bool flag) {
  // Copied before the erase, since the step needs the lost characters. If n reaches past the end,
  // substr and erase both stop there, so the step holds just what was removed.
  std::wstring gone = Text.substr(static_cast<size_t>(at), static_cast<size_t>(n));
  Text.erase(static_cast<size_t>(at), static_cast<size_t>(n));
  CurX = at;
  return List.Add(std::make_unique<TTestErase>(this, at, gone, kind, flag));
}

inline int AddBracket(TTestHost& h, TUndoKind kind) {
  // A bracket is a list item of its own: a group around two unmerged edits takes four items.
  return h.List.Add(std::make_unique<TTestBracket>(kind));
}

}  // namespace undotest

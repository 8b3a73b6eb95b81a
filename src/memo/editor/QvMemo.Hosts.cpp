// The editor's answers to the line store, the undo list, the undo steps and the syntax loader
// (MemoStringsHost.h, UndoHost.h, QvMemoUndoEditor.h, QvSyntaxTarget.h) that no other concern
// file gives: measurements for wrapping, notifications, messages, traces, and the forwarders
// that name what an undo step or a syntax load may do.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "platform/Dialogs.h"

bool TQvCustomMemo::GetHandleCSV() const { return FHandleCSV; }

// The value is dropped: whatever the caller reports about tabs changes nothing in the editor.
void TQvCustomMemo::SetHasTabs(bool /*Value*/) {}

int TQvCustomMemo::TextWidth(const std::wstring& S) {
  return MeasureText(S.data(), static_cast<int>(S.size()), false);
}

// Counts how many leading characters of S fit into MaxWidth, at most the whole string. Windows
// measures the text when there is a device context; otherwise the count is estimated from the cell
// width.
int TQvCustomMemo::TextFitCount(const std::wstring& S, int MaxWidth) {
  const int n = static_cast<int>(S.size());
  HDC dc = MeasureDC(false);
  // Without a device context every character is taken to be one cell wide: with cells of 8 and a
  // MaxWidth of 100, 100 / 8 gives 12 characters, or n if the text is shorter. A negative width
  // counts as 0, and a cell width that is not yet positive would make the division impossible, so
  // the whole text is reported as fitting.
  if (!dc) return FViewport.GetCell().W > 0 ? std::min(n, std::max(MaxWidth, 0) / FViewport.GetCell().W) : n;
  int fit = 0;
  SIZE size{};
  // A failed measurement reports the whole text as fitting; returning fit here would hand back the
  // 0 it was initialised with.
  if (!GetTextExtentExPointW(dc, S.data(), n, MaxWidth, &fit, nullptr, &size)) return n;
  return fit;
}

int TQvCustomMemo::GetHexSelectionLength() { return 0; }

void TQvCustomMemo::Refresh() { Invalidate(); }

// Until AttachLinesOnChange is called, changes in the line store no longer reach OnLinesChanged.
// The calls are not counted: after two detaches, a single attach brings the handler back.
void TQvCustomMemo::DetachLinesOnChange() {
  if (FLines) FLines->SetOnChange(nullptr);
}

// The handler holds a bare pointer to this editor, so it must not be called after the editor is
// gone. Attaching again just sets the same handler anew.
void TQvCustomMemo::AttachLinesOnChange() {
  if (FLines) FLines->SetOnChange([this](TObject* Sender) { OnLinesChanged(Sender); });
}

void TQvCustomMemo::DetachFontOnChange() {}
void TQvCustomMemo::AttachFontOnChange() {}

// Through the one prompt path, so a host or a test that answers questions also answers this
// (an undo failure must not leave a test waiting on a box nobody closes).
void TQvCustomMemo::ShowMessage(const std::wstring& text) {
  ::MessageDlg(text, TMsgDlgType::mtError, mbOK, L"Fenwix");
}

void TQvCustomMemo::UndoChange() {
  if (FOnUndoChange) FOnUndoChange(this);
}

// Either sign is enough: the editor's own FClosing flag or the state of the component base.
bool TQvCustomMemo::IsDestroying() const { return FClosing || TComponent::IsDestroying(); }

// The sender passed on is null, not this editor, so a handler cannot tell from it which editor
// wrote the trace.
void TQvCustomMemo::DebugWrite(const std::wstring& ws, bool bHeading) {
  if (FOnDebugWrite) FOnDebugWrite(nullptr, ws, bHeading);
}

// The handler answers through value. With no handler value is left as it came in, so a caller can
// put its default text there first.
void TQvCustomMemo::ReadLanguageValue(const std::wstring& section, const std::wstring& key, std::wstring& value) {
  if (FOnMemoReadLanguageValue) FOnMemoReadLanguageValue(this, section, key, value);
}

// ---- What the undo steps ask of the editor ----

namespace {
// The commands a redo runs again that only the full editor has; on another editor they do
// nothing, as the steps did nothing there.
TQvMemo* FullEditor(TQvCustomMemo* m) { return dynamic_cast<TQvMemo*>(m); }
}  // namespace

int TQvCustomMemo::WrapStartRow(int row) const { return GetWrapStartLine(row); }

int TQvCustomMemo::VisualColumn(int row, int x) { return FromRealCursorPos(row, x); }

void TQvCustomMemo::SetWordWrapping(bool Value) { SetWordWrap(Value); }

void TQvCustomMemo::RewrapRows(int from, int last) { InvalidateWrap(from, last, false, true, true); }

void TQvCustomMemo::SelectRange(int sx, int sy, int ex, int ey, bool bRedraw) {
  SetSelection2(sx, sy, ex, ey, bRedraw, false);
}

void TQvCustomMemo::SelectRangeSilent(int sx, int sy, int ex, int ey) { SetSelectionSilent(sx, sy, ex, ey); }

void TQvCustomMemo::GetSelectionRange(int& sx, int& sy, int& ex, int& ey) const { GetSelection(sx, sy, ex, ey); }

std::wstring TQvCustomMemo::SelectedText() const { return GetSelText(); }

// The insert core looks at the undo and the redo flag and, while either is on, puts text in
// without converting its tabs. A step therefore has to set its flag before it puts text back and
// clear it afterwards, or later typing and pasting would keep their tabs as well.
void TQvCustomMemo::SetChangeHistoryFlag(bool bUndo, bool Value) {
  if (bUndo)
    SetChangeHistoryUndo(Value);
  else
    SetChangeHistoryRedo(Value);
}

void TQvCustomMemo::ResetStylesFrom(int row) { ClearLineStylesFrom(row); }

void TQvCustomMemo::RepaintRows(int first, int last) { InvalidateLines(first, last); }

void TQvCustomMemo::SetViewTop(int Value) { SetTopLine(Value); }

// Either kind of wrapping can be on without the other, so both flags are tested; in an unwrapped
// view the call does nothing.
void TQvCustomMemo::RecountViewTop() {
  if (FWordWrap || FForceWrap) ResetTopLine();
}

void TQvCustomMemo::SetBulkChange(bool Value) { SetReplaceAll(Value); }

void TQvCustomMemo::SetDocumentModified() { SetModified(true); }

void TQvCustomMemo::LoseSavedState() { ClearAndSetModified(false, false); }

void TQvCustomMemo::InsertAtSelection(const std::wstring& Text, bool bInsertAtBOL) {
  InsertSelection(Text, false, false, bInsertAtBOL, false, true, true);
}

void TQvCustomMemo::DeleteSelected() { DeleteSelection(true, false, false, false); }

bool TQvCustomMemo::DeleteRow(int index) { return DeleteLine(index); }

// InsertLine does more than store the row: it limits index to 0 up to the row count, so a larger
// one appends, moves the caret to the new row, clears the selection and adds a step of its own to
// the undo list. A read-only editor is left unchanged.
void TQvCustomMemo::InsertRow(int index, const std::wstring& Text) { InsertLine(index, Text); }

std::wstring TQvCustomMemo::WholeTextLF() const { return GetMemoTextLF(); }

void TQvCustomMemo::SetWholeTextLF(const std::wstring& Text) { SetMemoTextLF(Text); }

void TQvCustomMemo::SetColumnBlock(int vsx, int vex) { SetColumnBlockOverride(vsx, vex); }

void TQvCustomMemo::DeleteColumnBlock(bool bDelChar, bool bBackSpace) {
  DeleteColSelection(true, true, bDelChar, bBackSpace);
}

void TQvCustomMemo::WriteColumnText(const std::wstring& Text, bool bAllColumns, bool bDropMoveText) {
  SetColSelText(Text, bAllColumns, true, false, true, bDropMoveText);
}

void TQvCustomMemo::RestoreColumnText(const std::wstring& Text, int sy, int vx) { RestoreColumnBlock(Text, sy, vx); }

std::vector<std::wstring> TQvCustomMemo::ColumnRows(const std::wstring& Text) const { return SplitColumnRows(Text); }

// Fills cs and ce from the syntax at the caret. Both are written only when a fitting comment form
// is found, so the caller must set them beforehand and can tell from unchanged values that there
// is none. A line comment never touches ce.
void TQvCustomMemo::CurrentCommentStrings(bool bBlock, std::wstring& cs, std::wstring& ce) {
  const TQvCustomMemoStyles* st = GetStyleAtCursor();
  if (!st) return;
  if (bBlock) {
    // A block comment needs both its ends; with just one of them defined neither string is set,
    // since half a pair could not enclose the rows.
    if (!st->GetCommentStartA().empty() && !st->GetCommentEndA().empty()) {
      cs = st->GetCommentStartA();
      ce = st->GetCommentEndA();
    }
    return;
  }
  // A line comment of the form "a|b" holds its alternatives; one starting with "|" is none.
  const std::wstring& lc = !st->GetLineCommentA().empty() ? st->GetLineCommentA() : st->GetLineCommentB();
  // Takes the first alternative: for "//|#" the bar is found at 2 and cs becomes "//". Without a
  // bar find returns npos and substr takes the whole string. The second line comment is consulted
  // only when the first is empty, not when the first starts with a bar.
  if (!lc.empty() && lc[0] != L'|') cs = lc.substr(0, lc.find(L'|'));
}

void TQvCustomMemo::CommentRows(const std::wstring& cs, const std::wstring& ce) { CommentBlock(cs, ce); }

void TQvCustomMemo::UnCommentRows(const std::wstring& cs, const std::wstring& ce) { UnCommentBlock(cs, ce); }

void TQvCustomMemo::IndentRows() { IndentSelectedBlock(false); }

void TQvCustomMemo::UnIndentRows() { UnIndentSelectedBlock(false); }

void TQvCustomMemo::MoveRowsUp() {
  if (TQvMemo* m = FullEditor(this)) m->MoveLinesUp();
}

void TQvCustomMemo::MoveRowsDown() {
  if (TQvMemo* m = FullEditor(this)) m->MoveLinesDown();
}

// The last argument of JoinLines is fixed at false, so a step cannot ask for anything else through
// this call.
void TQvCustomMemo::JoinRows(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces) {
  if (TQvMemo* m = FullEditor(this)) m->JoinLines(bAll, bNoSpace, bSkipBlankLines, bRemoveLeadingSpaces, false);
}

void TQvCustomMemo::AlignColumns(const std::wstring& del, bool bTabs, bool bRemoveString, int aSize) {
  if (TQvMemo* m = FullEditor(this)) m->acnColumnAlignText(del, bTabs, bRemoveString, aSize);
}

void TQvCustomMemo::IndentRowsByFold() {
  if (TQvMemo* m = FullEditor(this)) m->IndentByFold();
}

// The range is handed on as given, with no check against the row count here.
void TQvCustomMemo::DeleteBlankRows(int from, int to) {
  if (TQvMemo* m = FullEditor(this)) m->DeleteBlankLines(from, to);
}

void TQvCustomMemo::CompressRows(bool bPreserveOneBlankLine) {
  if (TQvMemo* m = FullEditor(this)) m->CompressLines(bPreserveOneBlankLine);
}

void TQvCustomMemo::RemoveTrailingBlankRows() {
  if (TQvMemo* m = FullEditor(this)) m->acnRemoveTrailingBlankLines();
}

void TQvCustomMemo::ConvertTabsToSpaces() {
  if (TQvMemo* m = FullEditor(this)) m->acnConvertTabsToSpaces(false);
}

void TQvCustomMemo::ConvertSpacesToTabs(bool bLeadingOnly) {
  if (TQvMemo* m = FullEditor(this)) m->acnConvertSpacesToTabs(bLeadingOnly);
}

void TQvCustomMemo::RemoveCharacters(const std::wstring& ws) {
  if (TQvMemo* m = FullEditor(this)) m->acnRemoveCharactersFromText(ws);
}

void TQvCustomMemo::RemoveZeroWidthSpaces() {
  if (TQvMemo* m = FullEditor(this)) m->acnRemoveZeroWidthSpaces();
}

void TQvCustomMemo::InsertTextInRows(int from, int to, const std::wstring& wStart, const std::wstring& wEnd,
                                     bool bNonBlankStart, bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines,
                                     int nInc) {
  if (TQvMemo* m = FullEditor(this))
    m->InsertTextInLines(from, to, wStart, wEnd, bNonBlankStart, bTrimStart, bTrimEnd, bSkipBlankLines, nInc);
}

void TQvCustomMemo::ConvertCodePage(uint32_t cp) {
  if (TQvMemo* m = FullEditor(this)) m->UpdateForCodePage(cp);
}

void TQvCustomMemo::BeginHexEdit() { OnBeginHexEdit(); }

void TQvCustomMemo::EndHexEdit() { OnEndHexEdit(); }

// Hands the syntax set to the one setter that belongs to Slot. Styles is this function's own
// reference and is moved on, so it must not be used after the switch. There is no default case: a
// new slot value needs its own line here, or its set is silently dropped.
void TQvCustomMemo::PutEmbeddedSyntaxSet(TScriptType Slot, std::shared_ptr<TQvCustomMemoStyles> Styles) {
  switch (Slot) {
    case scHtml: SetHtmlStyle(std::move(Styles)); break;
    case scASP: SetHtmlStyleASP(std::move(Styles)); break;
    case scPHP: SetHtmlStylePHP(std::move(Styles)); break;
    case scJS: SetHtmlStyleJS(std::move(Styles)); break;
    case scVB: SetHtmlStyleVB(std::move(Styles)); break;
    case scCSS: SetHtmlStyleCSS(std::move(Styles)); break;
    case scCF: SetHtmlStyleCF(std::move(Styles)); break;
    case scSVG: SetHtmlStyleSVG(std::move(Styles)); break;
    case scHyperscript: SetHtmlStyleHyperscriptField(std::move(Styles)); break;
    // No slot is meant, so the set is not stored and this reference to it is released on return.
    case scNone: break;
  }
}

// Only switches things on: loading another syntax later does not reset the HTML flag or the
// completion list's images through this call.
void TQvCustomMemo::MarkSyntaxHtml() {
  SetIsHtml(true);
  GetAutoCompletion().ShowImages = true;
}

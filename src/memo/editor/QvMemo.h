#pragma once
// The editor control. TQvCustomMemo is one window control that shows and edits one document:
// it owns the document's line store (TQvMemoStrings) and undo list (TQvUndoList), the caret and
// the selection, the view state (top row, left column, cell size), the wrapping and folding
// switches, the timers and one background worker. TQvMemo is the editor every document tab and
// every test creates; it fills the operations TQvCustomMemo leaves abstract.
//
// This header is the table of contents of the class: fields are grouped by concern with a line
// on each, and the operations are grouped by the file that implements them. Every "=====" section
// names that file (QvMemo.<Concern>.cpp); a "----" part may name a file of its own for the
// members below it, up to the next part or section. scripts/check-memo-map.py (the test entry
// memo_map) fails when a member is defined elsewhere, so a moved member takes its declaration
// along. The services of subsystems that are not built yet (rewrapping, the hint popups, the
// syntax tokenizer, folding that hides rows) have empty stand-ins in QvMemo.StandIns.cpp, each
// labelled with the work that replaces it; the real version defines the same member functions,
// so a stand-in left beside it fails the link.
//
// Positions are (column, row) pairs from 0: the column is the character index in the row (a
// tab counts one), the row indexes the line store. Rows and logical lines differ under word
// wrap; folds hide rows. Character offsets in the whole text count each line break as the
// characters it occupies.
//
// Threads: everything runs on the GUI thread except GetLineAttributesFromThread and
// SetLineStyleFromThread, which the worker calls under the line store's lock. The worker reaches
// the editor only through its link (QvMemoWorker.h), which goes dead before the editor does.
//
// Construction has two phases: the constructor sets fields and owned objects; Create (or
// CreateAndSetDataFolder) then runs AfterConstruction, which starts the worker, so a worker can
// never call into an editor whose derived part does not exist yet.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "memo/store/MemoStringsHost.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/editor/ColorHintValues.h"
#include "memo/editor/QvMemoFindOptions.h"
#include "memo/render/QvMemoRenderer.h"  // the renderer, TMarginLineType and TDrawMode
#include "memo/syntax/QvMemoStyles.h"
#include "memo/store/QvMemoTypes.h"
#include "memo/undo/QvMemoUndo.h"
#include "memo/undo/QvMemoUndoEditor.h"
#include "memo/syntax/QvSyntaxTarget.h"
#include "memo/syntax/QvMemoWorker.h"
#include "memo/undo/UndoHost.h"
#include "platform/Events.h"
#include "platform/SyncObjs.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "memo/syntax/QvMemoCompletion.h"
#include "memo/editor/QvMemoLsp.h"
#include "memo/undo/QvMemoCaretSet.h"
#include "memo/editor/QvMemoViewport.h"

class TMacroHolder;
enum TMacroCmd : int;
class TQvGutter;
class TGdiGraphics;
class TQvFoldHintWindow;
class TQvHintWindow;
class TPopupWindow;
class TQvRuler;
class TScrollBar;
class TStringList;
class TTimer;
class TWheelPanning;
class TQvMemoTestPeer;
class TAutoForm;
class TImageList;
class TQvDocumentMapPreviewWindow;
class TPanel;

// ---- Records of the editor ---------------------------------------------------------------------
// A highlighted brace: column, row, length; x -1 means none.
struct TBracePoint {
  int x = -1;
  int Y = -1;
  int len = 0;
};
// A (column, row) text position.
struct TFullPos {
  int x = 0;
  int Y = 0;
};
// The highlighted tag pair: opening tag's name, the opening tag's end, the closing tag's name.
struct TTagPosData {
  int StartY = -1, StartX = -1, StartLen = 0;
  int StartEndY = -1, StartEndX = -1, StartEndLen = 0;
  int EndY = -1, EndX = -1, EndLen = 0;
};
struct TSmartHighlightOptions {
  bool Enabled = false;
  bool CaseSensitive = false;
  bool OnlyWholeWords = false;
};
// How one highlight expression is found and shown: the object of its entry in
// HighlightExpressionList (the list owns it). An entry without one takes the highlight words'
// look and is found without case.
class THighlightExpressionOption : public TObject {
 public:
  TColor BackgroundColor = clYellow;
  TColor TextColor = clBlack;
  bool MatchCase = false, MatchWholeWord = false, MatchRegEx = false;
};
// The fade-in or fade-out of the fold glyphs.
struct TFoldNodeVisibilityRec {
  int Inc = 0;
  bool FadeIn = false;
};
struct TFindAllSettings {
  bool bFindReplace = false, bCase = false, bWord = false, bSkipTags = false, bSkipStrings = false;
  bool bSkipComments = false, bColumn = false, bRegEx = false, bSelection = false, bCursor = false;
  int StartX = 0, StartY = 0, EndX = 0, EndY = 0;
};
struct DocumentMapRecord {
  int CharWidth = 0, LineHeight = 0, PageDragLine = 0, PageStartLine = 0, PageStartTop = 0;
  int PageEndLine = 0, TopLine = 0, Width = 0, Y = 0;
};
// TRTFTableRanges (the colour-table positions of embedded languages in RTF output): QvMemoRenderer.h.

// ---- Synchronised editing: the occurrences of the edited word (TSyncRow: QvSyntaxTypes.h) ----
// The block (ordered start and end) and the word edited in it.
struct TSyncData {
  bool SelAtCaret = false;          // the word is a selected part of a row: no whole-word rule
  std::wstring WordAtCaret;         // the word as it is now
  std::wstring oldWordAtCaret;      // the word the rows still hold during a write
  int WordStartCurY = 0;            // the occurrence the caret works in: row
  int WordStartCurX = 0;            // and its 1-based start
  int xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
  std::vector<TSyncRow> aPos;       // the rows holding occurrences, in row order
};

// ---- Enumerations of the fields ----------------------------------------------------------------
enum TScrollMode : uint8_t { smAuto, smStrict };
enum TOffsetScrollMode : uint8_t { osmNone, osmAllow, osmNotAllow };
enum TDocumentMapRedrawType : uint8_t { dmrNone, dmrAllow, dmrDocMapOnly, dmrRepaint, dmrUpdate, dmrForce };
enum TTextCoding : uint8_t { tcAuto, tcAnsi, tcUTF8, tcUnicode, tcBigUnicode };
enum TAutoHintParameterPosition : uint8_t { hpBelowCode, hpAboveCode };
enum TAutoHintParameters : uint8_t { hpAuto, hpManual, hpNone };
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TMemoScrollBar : uint8_t { sbHorizontal, sbVertical };
// The case changes of the selection.
enum TCaseType : uint8_t { ctUpper, ctLower, ctInvert, ctCapitalize };

// Sender, bBeginHexEdit.
using TMemoHexEditEvent = std::function<void(TObject* Sender, bool bBeginHexEdit)>;
// Sender (none), shift state, rows per notch.
using TMemoMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int nLines)>;
// Sender, bMultiSelectionChange.
using TMemoSelectionChangeEvent = std::function<void(TObject* Sender, bool bMultiSelectionChange)>;
// Sender, section, key, var value.
using TMemoReadLanguageValueEvent =
    std::function<void(TObject* Sender, const std::wstring& Section, const std::wstring& Key, std::wstring& Value)>;
// Sender, var Allow.
using TAllowEvent = std::function<void(TObject* Sender, bool& Allow)>;
// Sender, the word typed, var its replacement.
using TMemoWordEvent = std::function<void(TObject* Sender, const std::wstring& CurrentWord, std::wstring& NewWord)>;
// Sender (the parent), the editor, var the spell-check language.
using TMemoFocusedEvent = std::function<void(TObject* Sender, TWinControl* Memo, std::wstring& sSpellLanguage)>;
// Sender, the word, a list for suggestions (the editor passes none), var misspelt.
using TMemoSpellCheckEvent =
    std::function<void(TObject* Sender, const std::wstring& aWord, TStringList* aList, bool& bMissSpelled)>;
// Sender, var bAllow.
using TMemoAllowSpellCheckEvent = std::function<void(TObject* Sender, bool& bAllow)>;
// Sender, trace text, heading.
using TMemoDebugWriteEvent = std::function<void(TObject* Sender, const std::wstring& Text, bool bHeading)>;
// Sender (nil), a colour name as written, var its "#RRGGBB" (left empty for an unknown name).
using TMemoGetHTMLColor = std::function<void(TObject* Sender, const std::wstring& colorName, std::wstring& Value)>;

// Declares the plain accessors of a property that reads and writes its field F<Name>.
#define QV_MEMO_PROP(Type, Name)                 \
  Type Get##Name() const { return F##Name; }     \
  void Set##Name(Type Value) { F##Name = Value; }
#define QV_MEMO_PROP_STR(Name)                                 \
  const std::wstring& Get##Name() const { return F##Name; }    \
  void Set##Name(const std::wstring& Value) { F##Name = Value; }
#define QV_MEMO_EVENT(Type, Name)                            \
  const Type& Get##Name() const { return F##Name; }          \
  void Set##Name(Type Value) { F##Name = std::move(Value); }

class THashedStringList;
class IMemoFindBar;

// The commands of the mini tool bar over a mouse selection. The main window runs them on its
// current editor, through this interface, so the editor never includes the window.
enum class TMiniToolbarCommand : uint8_t {
  Cut, Copy, Paste, Delete, MoveLineUp, MoveLineDown,
  Uppercase, Lowercase, Capitalize, Indent, Outdent, ToggleComment
};
class IMiniToolbarCommands {
 public:
  virtual ~IMiniToolbarCommands() = default;
  virtual void RunMiniToolbarCommand(TMiniToolbarCommand Command) = 0;
};
class TShape;

class TQvCustomMemo : public TCustomControl, public TMemoStringsHost, public TUndoEditor, public ISyntaxTarget {
  // What the editor shares with its background worker (requests, states, tick counters). First
  // of all members: the fields below that live in it are bound to it as they are made.
  std::shared_ptr<TMemoWorkerState> FWorkerState = std::make_shared<TMemoWorkerState>();

  friend class TQvMemoTestPeer;
  friend class TQvGutter;
  // The component's commands work on the caret, selection and view fields directly.
  friend class TQvMemo;

 public:
  // ===== Life cycle (QvMemo.Lifecycle.cpp) ======================================================
  ~TQvCustomMemo() override;
  // The data folder must be known before an editor is made: the macro folder is built from it.
  static TQvCustomMemo* CreateAndSetDataFolder(TComponent* AOwner, const std::wstring& szDataFolder);
  // The factory every new editor makes its worker with (the syntax subsystem installs the real
  // one; unset, editors run without background work). Returns the previous factory.
  static TMemoWorkerFactory SetDefaultWorkerFactory(TMemoWorkerFactory Factory);
  // The second phase of construction: the worker is made and held halted.
  virtual void AfterConstruction();
  // The first step of closing: FClosing, the halt flag, the assistance timers stopped, and with
  // bFreeThreads the worker stopped and dropped.
  void StopTimersAndThreads(bool bFreeThreads);
  // Halts (bSuspend) or releases the worker; a release makes a worker when none exists. Binary
  // mode always halts.
  void SuspendThread(bool bSuspend);
  // Stops the worker, waiting a bounded time for its end; afterwards the editor refers to no
  // worker. Nothing without a worker or with one whose thread never started.
  void StopBackgroundThread(bool bFree);
  // The editor's critical section around the code-explorer list and style pointer switches.
  void Lock() { FLock.Enter(); }
  void Unlock() { FLock.Leave(); }
  bool GetClosing() const { return FClosing; }
  bool GetHaltBkThread() const { return FHaltBkThread; }
  void SetHaltBkThread(bool Value);
  IMemoWorker* GetBkThread() const { return FBkThread.get(); }
  // The requests, states and counters shared with the worker (see QvMemoWorker.h).
  TMemoWorkerState* GetWorkerState() const { return FWorkerState.get(); }
  TMacroHolder* GetMacroHolder() const { return FMacroHolder.get(); }
  // The lists the editor owns for its whole life. The find, selection and word highlights are
  // hashed, so that the painter asks them for a word cheaply.
  THashedStringList& HighlightFinds() { return *FHighlightFinds; }
  // The number of highlighted finds (Esc clears them when there are any).
  int GetHighlightFindRows() const { return FHighlightFinds ? FHighlightFinds->GetCount() : 0; }
  THashedStringList& HighlightSelections() { return *FHighlightSelections; }
  THashedStringList& HighlightWords() { return *FHighlightWords; }
  // The word highlights are painted as whole words only (set by the word highlight command).
  bool GetHighlightWholeWords() const { return FHighlightWholeWords; }
  // Highlighted expressions, each with its options as the entry's object (owned).
  TStringList& HighlightExpressionList() { return *FHighlightExpressionList; }
  TStringList& GetTodoList() { return *FTodoList; }
  // Puts the task list a worker built in place of the old one (which is freed, with the entries
  // it owns); on the GUI thread.
  void ReplaceTodoList(std::unique_ptr<TStringList> List) {
    if (List) FTodoList = std::move(List);
  }
  TStringList& FolderList() { return *FFolderList; }
  TStringList& GetMonitorLogFileOptions() { return *FMonitorLogFileOptions; }
  TStringList& LSPDiagnostics() { return *FLSPDiagnostics; }
  std::vector<TLSPRange>& LSPHighlightList() { return FLSPHighlightList; }
  std::vector<TLSPTextDocumentContentChangeEvent>& MemoChanges() { return FMemoChanges; }
  // The caret-column guide (hidden until the cursor-line option shows it).
  TShape* CursorLine() const { return FCursorLine; }

  // ===== Store access, cloning and fonts (QvMemo.Clone.cpp) =====================================
  TQvMemoStrings* GetInternalLines() const { return FLines.get(); }
  TQvMemoStrings* GetLines() const { return FLines.get(); }
  TQvUndoList* GetInternalUndoList() const { return FUndoList.get(); }
  TQvUndoList* GetUndoList() const { return FUndoList.get(); }
  // Takes over AMemo's document: rows, undo history with its save point, bookmarks, encoding.
  void CloneFromMemo(TQvCustomMemo& AMemo);
  // Measures the cell of the text font again (after a change of font, size, zoom, quality,
  // line spacing or DPI); nothing while the control has no window.
  void FontChanged();
  // The same for the alternative font (column and binary mode with UseAltFont): only the faces
  // that report themselves as modern fixed-pitch count as monospaced, and the substitute face
  // stands in for column mode alone.
  void AltFontChanged();
  // The text font (the control's font is the canvas's); set through SetFont.
  TFont& GetFont() { return *FFont; }
  void SetFont(const TFont& Value);
  TFontQuality GetFontQuality() const { return FFontQuality; }
  void SetFontQuality(TFontQuality Value);
  // The editor moved to (or was made on) a monitor of NewDPI after OldDPI: both fonts are measured
  // again at the new DPI, and the caret, the line spacing, the gutter and the scroll bars take
  // sizes scaled from their 96-DPI ones. Nothing when NewDPI is OldDPI or the DPI in use
  // already.
  void UpdateDPI(int NewDPI, int OldDPI);

  // ===== Text and line access (QvMemo.Text.cpp) =================================================
  // Rows' columns count from 1 here, as in the line store.
  int WLineLength(int Line) const;
  wchar_t WCharAt(int Line, int Index) const;
  std::wstring WStringAt(int Line, int Index, int Len, bool bTrim) const;
  void WDeleteAt(int Line, int Index, int Len);
  wchar_t CharAtPosX(int X) const;
  // The character just before the caret (0 at the row start).
  wchar_t CharAtCursor() const;
  // The code of the character after the caret; at a row end -13, -10 or -20 for the break
  // that follows (CR, LF, CR LF), -1 on the last row or for a negative caret.
  int CharValueAtCursor() const;
  std::wstring GetMemoText() const;
  void SetMemoText(const std::wstring& Value);
  std::wstring GetMemoTextLF() const;
  void SetMemoTextLF(const std::wstring& Value);
  // AValue into row Y before its character x + 1 (0-based column x; past the row's end the gap
  // is filled with blanks), straight into the line store: no undo step, the caret stays. A row
  // holds no line break, so AValue counts up to its first one.
  void InsertTextAtXY(const std::wstring& AValue, int x, int Y);

  // ===== Row attributes and change history (QvMemo.Attributes.cpp) ==============================
  // Clears the find highlights and the find markers of every row.
  void RemoveHighlightFindsFromList();
  // The row's own attribute; while closing, for a row outside the store or after a failure the
  // editor's one scratch attribute, reset to creation values (writes to it are lost).
  TAttribute* GetLineAttributes(int index);
  // For the worker: a copy of the row's attribute taken under the store's lock; false (and
  // Out reset) while closing, halted or for a row outside the store.
  bool GetLineAttributesFromThread(int index, TAttribute& Out);
  void SetLineAttributes(int index, const TAttribute& Value);
  TStyle GetLineStyle(int index, bool& bCashed);
  void SetLineStyle(int index, const TStyle& LineStyle);
  void SetLineStyleFromThread(int index, const TStyle& LineStyle);
  // For the worker inside a job, with the store's lock held: the row's stored state with its
  // changes inside the row (states live apart from the attributes).
  TStyle GetLineStyleLocked(int index);
  // For the worker inside a job, with the store's lock held: the brackets the tokenizer met on
  // the row (round, curly, square), from its attribute or, for a row without one, from the row
  // table where scans keep them.
  void GetRowBracesLocked(int index, std::wstring (&Braces)[3]);
  void ClearLineStyles();
  void ClearLineStylesFrom(int index);
  void ClearLineAttribute(int index, bool bCheckNode);
  // Clears the Temp twins of lineAttribute, or of the row's own attribute when it is null.
  void ClearTempLineAttribute(int index, TAttribute* lineAttribute);
  void ClearTempLineAttributes(int nStart, int nEnd);
  void CopyTempToLineAttribute(int index);
  // Records a change of a row on its logical line's first row (undo steps the counter back).
  void ChangeLineHistory(int line) override;
  // The same for every row of first..last, the whole document's rows a block at a time.
  void ChangeRowsHistory(int first, int last);
  void SetHiddenLine(int index, bool value);
  void SetWrapped(int index, bool Value);

  // ===== Document state, saving and reloading (QvMemo.Document.cpp) =============================
  bool GetModified();
  void SetModified(bool Value);
  QV_MEMO_PROP(bool, ModifiedAndSaved)
  // Forces the modified state (optionally after clearing the undo list): modified until the
  // next save, however far undo goes.
  void ClearAndSetModified(bool bClear, bool bOnlyIfModified);
  void Saved(bool bSilent);
  virtual bool SaveToFile(const std::wstring& filename, bool bBackup, bool bBackupExt, bool bSilent,
                          bool bSaveTempFile, const std::wstring& sBackupFolder, bool bAutoSave,
                          bool bAlwaysRunSaveFunctions);
  void ReloadFile(bool bTempFile);
  void Clear(bool bAddFirstLine, bool bInvalidate);
  void LinesChanged(bool bRedraw, bool bNew, bool SetCaret) override;
  void OnLinesChanged(TObject* Sender);
  bool CanCopy();
  bool CanPaste();
  // The document may be edited (TQvMemo narrows it).
  virtual bool Editable() { return true; }
  bool CanUndo() const;
  bool CanRedo() const;
  void ClearUndoList() override;

  // ===== Numbered bookmarks (QvMemo.Bookmarks.cpp) ==============================================
  virtual void SetBookmark(int index, int Value);
  virtual void GotoBookmark(int index);
  void ClearBookmarks(bool bFlagsOnly);
  void SetBookmarkListValue(int index, bool Value) override;
  bool GetBookmarkListValue(int index) const;

  // ===== Text and bookmark accessors, small utilities (QvMemo.Accessors.cpp) =======================
  // The selection's ends in text order as offsets in the whole text, each line break counted as
  // LineBreakLength characters; both 0 while the editor is closing.
  void GetSelection(int64_t& Start, int64_t& Stop, int LineBreakLength) const;
  // The document as HTML in the Html list, every line followed by "<br>", joined into one string.
  std::wstring GetAsHtml();
  // The numbered bookmark on row index: -1 for none and for a row outside the store.
  int GetBookmark(int index) const;
  // The leading quoted string of Text with its quotes (the whole text when the quote is not
  // closed), else its first blank-delimited word.
  static std::wstring ExtractQuotedWord(const std::wstring& Text);
  // The 0-based column where the token left of the caret begins.
  int FindBeginOfToken() const;
  // The 1-based position of Opener at the start of Line (after tabs, blanks and no-break spaces
  // with bSkipBlanks); 0 when it does not stand there.
  static int FindCommentAtLineStart(const std::wstring& Opener, const std::wstring& Line, bool bSkipBlanks);
  // Enabled, not closing and placed in a window: the main window may act on it.
  bool IsValid() const;
  // A row of First..Last (both included, inside the store) opens or closes a fold or a region.
  virtual bool HasFoldBoundaryInRange(int First, int Last) const;
  // ---- The spelling check's walk (QvMemo.Spell.cpp) ----
  // Its own position (column, row), apart from the caret, moved one word forward (dx > 0) or
  // back (dx < 0); dY is not used.
  void MoveToSpellWord(int dx, int dY);
  int GetSpellPosX() const { return FcPosX; }
  int GetSpellPosY() const { return FcPosY; }
  void SetSpellPos(int X, int Y) {
    FcPosX = X;
    FcPosY = Y;
  }

  // ===== Edit-control messages (QvMemo.Messages.cpp) ============================================
  // The six standard edit-control messages; other messages go to the base.
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

  // ===== Text geometry (QvMemo.Geometry.cpp) ====================================================
  // Pixel width of the first CharX characters of row ALine.
  int TextLength(int ALine, int CharX, bool bPrinter, bool bDocumentMap);
  // Three character columns of row ALine replaced by their pixel positions.
  void TextPoints(int ALine, int& x1, int& x2, int& x3, bool bDocumentMap);
  int ToRealCursorPos(int line, int vx, const std::wstring& sv) override;
  int ToRealStringPos(int vx, const std::wstring& W, int indx, int ALen) override;
  // The visual column (tabs to their stops) of character index x of row line.
  int FromRealCursorPos(int line, int x);
  std::wstring StringToVisual(const std::wstring& W) const;
  void TextPosFromXY(int x, int y, int startRow, int& pos);
  void TextFromPos(int x, int y, int64_t& TextPos, int LineBreakLength) const;
  // The surface text is measured on (the renderer's off-screen bitmap).
  HDC MeasureDC(bool bDocumentMap);

  // ===== View geometry (QvMemo.ViewGeometry.cpp) ================================================
  // Text area pixel x on the screen row holding pixel Y -> column and row.
  TFullPos CharXYFromPos(int x, int Y, bool bPrinter, const std::wstring& ws);
  int CharXFromPos(int Line, int X, const std::wstring& ws);
  // Client pixel -> (column, row); clamp keeps the row inside the store.
  TFullPos CharXYFromXY(int X, int Y, bool bPrinter = false, bool clamp = true);
  // The text area in client pixels (bMemoWindow) or without gutter and ruler offsets.
  RECT EditorRect(bool bMemoWindow, int line);
  // 0 visible columns, 1 visible rows, 2 last visible column, 3 last visible row.
  int GetVisibleInfo(int index);
  int GetVisiblePosCount() const override;
  int GetVisibleRowMax() { return GetVisibleInfo(1); }
  int GetLastVisiblePos() { return GetVisibleInfo(2); }
  int GetLastVisibleLine() { return GetVisibleInfo(3); }
  // Caret stops, so that a surrogate pair or a cluster is never split (Line -1: the caret row).
  int NextCursorStop(int X, bool bWord, int Line);
  int PrevCursorStop(int X, bool bWord, int Line = -1);
  SIZE ClientSize();

  // ===== Rows, lines and visibility (QvMemo.Rows.cpp) ===========================================
  int GetLineFromRow(int row, bool clamp);
  int GetRowFromLine(int line);
  int GetNextVisibleLine(int from, int line);
  int GetPrevVisibleLine(int from, int line) override;
  int GetVisibleLines(int nFrom, int nTo) override;
  // Visible rows between a and b, without a sign.
  int GetVisibleLineDistance(int a, int b);
  int GetVisibleLineCount() const;
  bool IsLineHidden(int line) override;
  bool FoldingActive() const;
  int GetRealLine(int line);
  int FindRealLine(int line, int OffReal, int OffWrap);
  bool GetWrapped(int index) const;
  int GetWrapStartLine(int line) const;
  void GetWrappedPos(int& cx, int& cy) override;
  void GetUnwrappedPos(int& cx, int& cy) override;
  void LineColFromCharPos(int offset, int StartLine, int& Line, int& Col) const;
  int GetNodeEndFromTopLine(int from, bool bWrap);
  int GetNodeTopFromEndLine(int from) const;
  bool IsClosedNode(int index) const;
  bool IsClosedRegion(int index) const;
  // A character offset in the whole text -> column and row.
  void PosFromText(int64_t TextPos, int& x, int& y) const;

  // ===== Top line, caret placement, small view services (QvMemo.ViewPos.cpp) ====================
  int GetTopLine() const override;
  void SetTopLine(int Value);
  int GetMaxTopLine();
  void SetTopRow(int Value);
  void SetRealTopLine(int Value) override;
  void SetLeftCol(int Value);
  // Takes the cell metrics the font in use measures (cell width, metric height before the
  // extra line spacing, fixed pitch) and everything that depends on them: tab stop width, text
  // lead, cell height.
  void SetCellMetrics(int W, int H, bool bMonospaced);
  // The viewport is changed here and in QvMemo.Scroll.cpp only; the other files call these.
  // Row at the top with its logical line and attribute; PlaceTopLineIndex the index alone, for a
  // rewrap or ResetTopLine to work the rest out.
  void PlaceTopLine(int Row);
  void PlaceTopLineIndex(int Row);
  // The text area starts at column 0 again (Home, a click left of the text, a jump to a line).
  void ResetLeftCol();
  // A frame starts from the left column and ends showing the bar's position: the next frame
  // shifts by what changed in between.
  void BeginViewFrame();
  void EndViewFrame();
  void SetTextCursor(int cx, int cy, bool bClearSelection) override;
  void SetTextCursorValues(int aCurX, int aCurY);
  // The caret's column becomes the one Up and Down keep, as after a click.
  void KeepCaretColumn();
  void SetLineSelection(int line, int ax, int ALen);
  void GetUnwrappedLinePos(int& cy);
  void GetWrappedPos(int& cx1, int& cx2, int& cy);
  void RefreshWrap();
  void CharRect(int CharX, int line, RECT& Rect);
  void GetGutterRect(const RECT& Rect, RECT& Result) const;
  bool HasFocus() const;
  virtual void StatusChanged();
  virtual void RefreshNodes();
  bool GetIsJSON() const;
  // The vertical scroll bar's model: position in visible rows, range and page.
  int GetVScrollPos() const { return FViewport.GetVScrollPos(); }
  int GetVScrollMax() const { return FViewport.GetVScrollMax(); }
  int GetVScrollPage() const { return FViewport.GetVScrollPage(); }

  // ===== Caret and selection (QvMemo.Caret.cpp) =================================================
  int GetCurX() const override { return FCaretSet.CurX; }
  int GetCurY() const override { return FCaretSet.CurY; }
  void SetCurX(int Value) override;
  void SetCurY(int Value) override;
  void SetCaretFields(int X, int Y) override;
  void SetCursor(int aCurX, int aCurY, bool bRefresh);
  using TWinControl::SetCursor;
  virtual void ClearSelection(bool bRedraw) override;
  virtual void ExpandSelection(bool bInvalidateAll, bool bSetOldCurX, bool bInvalidateOnly, bool bAllowSmartHighlight);
  virtual void SelectionChanged();
  void SelectAll(bool Silent);
  void SetSelection(int Start, int len, bool bSilent);
  void SetSelection2(int StartX, int StartY, int EndX, int EndY, bool bRedraw, bool bFind);
  void SetSelectionSilent(int StartX, int StartY, int EndX, int EndY);
  void GetSelection(int& StartX, int& StartY, int& EndX, int& EndY) const;
  bool HasSelection() const { return FCaretSet.HasSelection(); }
  int GetSelStart() const;
  void SetSelStart(int Value);
  int GetSelLength() const;
  void SetSelLength(int Value);
  std::wstring GetSelText() const;
  bool IsInSelection(int X, int Line) const;
  // A one-row selection from visual column col of line, length characters long.
  void SetSelStartPos(int line, int col, int length);
  int GetSelectionLength(bool bIncludeCRLF, bool bRealCRLF) const;
  // One "first=last" row entry per selection into ls; the number of selected rows.
  int GetSelectionRanges(TStrings& ls);
  // Replaces a range given in logical lines by newText, as the Selection setter does.
  void ApplyChange(const std::wstring& newText, const TLSPRange& range);
  void ClearLineAndBraces(bool ARedraw);
  // Takes the trailing blanks off a row changed since the last save, as one undo step.
  void RemoveTrailing(int line);
  // Editing operations move the caret as part of their work; a row they leave keeps its blanks
  // (the edit, and its undo, count on them). Held while an edit runs, nested.
  void HoldTrailingTrim() { ++FTrailingTrimHeld; }
  void ReleaseTrailingTrim() {
    if (FTrailingTrimHeld > 0) --FTrailingTrimHeld;
  }
  bool TrailingTrimHeld() const;

  // ===== Cursor movement (QvMemo.Movement.cpp) ==================================================
  void MoveCursor(int dx, int dY, TShiftState shift, bool bSkipWordSymbols = false,
                  bool bOnlyBeginningOfWord = false, bool bDeleteWord = false);
  void MovePage(int dP, TShiftState shift);
  void GoHome(TShiftState shift, bool bHandleWrappedLines);
  void GoEnd(TShiftState shift, bool bHandleWrappedLines);
  static bool CharIsWhiteSpace(wchar_t ch, bool bIncludeTab);
  bool IsDelimiter(wchar_t ch) const;
  bool IsSelectDelimiter(wchar_t ch) const;
  bool IsSelectDelimiterAlt(wchar_t ch) const;

  // ===== Properties (QvMemo.Properties.cpp) =====================================================
  // Setters with effects beyond storing; the plain ones follow the fields below.
  void SetAllowURLClick(bool Value);
  void SetBinaryMode(bool Value);
  void SetBkColor(TColor Value);
  void SetSelColor(TColor Value);
  void SetSelBkColor(TColor Value);
  void SetCaretWidth(int Value);
  void SetCaseSensitive(bool Value);
  void SetTagsCaseSensitive(bool Value);
  void SetUrlAware(bool Value);
  void SetNodeIndex(int Value);
  void SetCharSpaceEx(int Value);
  void SetDocumentMapWidth(int Value);
  void SetDocumentmapHideScrollbar(bool Value);
  void SetEdCfg_IndentSize(int Value);
  void SetEdCfg_TabWidth(int Value);
  void SetEdCfg_IndentStyle(const std::wstring& Value);
  void SetEdCfg_InsertFinalNewline(const std::wstring& Value);
  void SetEdCfg_TrimTrailingWhitespace(const std::wstring& Value);
  void ClearEditorConfigProperties();
  void SetFilePath(const std::wstring& Value);
  void SetFontIncreaseValue(int Value);
  void SetForcewrapLength(int Value);
  void SetHardWrapAtRightMargin(bool Value);
  void SetHighlightBraces(bool Value);
  void SetHighlightWordInsideMethod(bool Value);
  void SetLineNumbers(bool Value);
  void SetNoUpdate(bool Value);
  void SetOverwrite(bool Value);
  void SetReadOnly(bool Value);
  void SetRegionNodes(bool Value);
  void SetRightMargin(int Value);
  void SetRightMarginColor(TColor Value);
  void SetSaveWithoutTrailingSpaces(bool Value);
  void SetSelectDelimiters(const std::wstring& Value);
  void SetSelectDelimitersAlt(const std::wstring& Value);
  void SetShowDocumentMap(bool Value);
  void SetTabSize(int Value);
  void SetUndoSize(int Value);
  int GetUndoSize() const;
  void SetUpdateCodeExplorer(bool Value);
  void SetUpdateCodeExplorerTags(bool Value);
  void SetUpdateFolding(bool Value);
  void SetUpdateSpelling(bool Value);
  void SetWordWrap(bool Value);
  void SetWrapAtColumn(bool Value);
  void SetWrapAtRightMargin(bool Value);
  void SetMemoActive(bool Value);
  // Whether the editor's tab is the page shown: the worker computes nothing for a hidden one.
  void SetActivePage(bool Value) { FWorkerState->ActivePage = Value; }
  bool GetActivePage() const { return FWorkerState->ActivePage.load(); }
  void SetTabOptions(bool bTabAsSpaces, bool bPreserveTab);
  void SetFoldNodesVisible(bool Value);
  bool GetFoldNodesVisible() const { return FFoldNodesVisible; }
  void SetFontHeight(int Value);
  int GetFontHeight() const { return FFontHeight; }
  void SetShowRuler(bool Value);
  bool GetShowRuler() const { return FShowRuler; }
  // The ruler strip's height in pixels (0 until it is first laid out).
  int GetRulerHeight() const { return FRulerHeight; }
  TColor GetThemeDark() const { return FThemeDark; }
  void SetThemeDark(TColor Value) { FThemeDark = Value; }
  TColor GetThemeFace() const { return FThemeFace; }
  void SetThemeFace(TColor Value) { FThemeFace = Value; }
  TColor GetThemeLight() const { return FThemeLight; }
  void SetThemeLight(TColor Value) { FThemeLight = Value; }
  void SetCursorLineColor(TColor Value);
  TColor GetCursorLineColor() const { return FCursorLineColor; }
  void SetCursorLineType(TMarginLineType Value);
  TMarginLineType GetCursorLineType() const { return FCursorLineType; }
  void SetGutterColor(TColor Value);
  TColor GetGutterColor() const;
  void SetGutterColorTo(TColor Value);
  TColor GetGutterColorTo() const;
  void SetGutterTextColor(TColor Value);
  TColor GetGutterTextColor() const;
  void SetWordCompleteActive(bool Value);
  bool GetWordCompleteActive() const { return FWordCompleteActive; }
  bool GetDocumentmapHideScrollbar() const { return FDocumentmapHideScrollbar; }
  // Delimited files (.csv, .psv, .tsv) keep line breaks inside quoted fields; off reads them
  // as plain text. The line store asks through GetHandleCSV.
  void SetHandleCSV(bool Value) { FHandleCSV = Value; }

  // ---- Plain properties (read and write their field) ----
  int GetaCurX() const { return FCaretSet.aCurX; }
  void SetaCurX(int Value) { FCaretSet.SetPublishedCurX(Value); }
  QV_MEMO_PROP(bool, AlwaysShowFoldNodes)
  QV_MEMO_PROP(bool, AutoCloseBraces)
  QV_MEMO_PROP(TColor, BackgroundColor)
  QV_MEMO_PROP(bool, BookmarksModified)
  QV_MEMO_PROP(bool, CanSaveFileInfo)
  QV_MEMO_PROP(int, CaretScrollDistance)
  QV_MEMO_PROP(int, CaretScrollVDistance)
  QV_MEMO_PROP(bool, ChangeHistoryRedo)
  QV_MEMO_PROP(bool, ChangeHistoryUndo)
  QV_MEMO_PROP(int, CurrentDPI)
  QV_MEMO_PROP(bool, DelErase)
  QV_MEMO_PROP(TDocumentMapRedrawType, DocMapDrawType)
  QV_MEMO_PROP(bool, DoThreadInvalidate)
  QV_MEMO_PROP(bool, ExtendedSelection)
  QV_MEMO_PROP(bool, FindScroll)
  QV_MEMO_PROP(bool, GreedyVerticalScroll)
  QV_MEMO_PROP(bool, HasLoaded)
  QV_MEMO_PROP(bool, HasCursorMoved)
  // The fold block around the caret (-1: none) and the caret row it was found for, kept by the
  // worker's caret-context job and read by the gutter.
  QV_MEMO_PROP(int, CurFoldStart)
  QV_MEMO_PROP(int, CurFoldEnd)
  QV_MEMO_PROP(int, OldFoldLine)
  QV_MEMO_PROP(bool, HighlightFoldBlock)
  QV_MEMO_PROP(bool, HomeKeyToLineStart)
  QV_MEMO_PROP(bool, IndentWrappedLines)
  QV_MEMO_PROP(bool, IsOpenedAsBinaryFile)
  QV_MEMO_PROP(bool, KeepTrailing)
  QV_MEMO_PROP(bool, KeyIsDown)
  QV_MEMO_PROP(int, Margin)
  QV_MEMO_PROP(bool, NewAtStartup)
  QV_MEMO_PROP(bool, NewDocument)
  QV_MEMO_PROP(bool, NotepadCursor)
  int GetPreviousCurY() const { return FCaretSet.PreviousCurY; }
  void SetPreviousCurY(int Value) { FCaretSet.SetPreviousRow(Value); }
  QV_MEMO_PROP(bool, RecordMacro)
  QV_MEMO_PROP(bool, ResetUndoBuffer)
  QV_MEMO_PROP(bool, SelectionMode)
  QV_MEMO_PROP(bool, SelectionMoveCaret)
  QV_MEMO_PROP(bool, SuspendPainting)
  QV_MEMO_PROP(bool, UpdateSyntax)
  QV_MEMO_PROP(bool, WrapAtAbsoluteMargin)
  QV_MEMO_PROP(int, WrapAtColumnValue)
  QV_MEMO_PROP(bool, WrapAtComplexBreakpoints)
  QV_MEMO_PROP(bool, DisplayWrapMarkers)
  QV_MEMO_PROP(bool, HighlightLine)
  // A dotted frame along the caret row's top and bottom edge while nothing is selected.
  QV_MEMO_PROP(bool, HighlightLineBorder)
  QV_MEMO_PROP(TColor, LineHighlightBorderColor)
  QV_MEMO_PROP(bool, SmartTab)
  QV_MEMO_PROP(bool, SmartBackspace)
  QV_MEMO_PROP(bool, SmartPaste)
  QV_MEMO_PROP(bool, WantTab)
  bool GetShowDocumentMap() const { return FShowDocumentMap; }
  QV_MEMO_PROP_STR(TempFilePath)
  QV_MEMO_PROP_STR(UserDelimiters)
  QV_MEMO_PROP_STR(BookmarkLines)
  QV_MEMO_PROP_STR(LinemarkLines)
  // The document's file as the main window keeps it: the file's last-write time (UTC) when it
  // was last read or written (0 = unknown), the remote origin, and whether closing the
  // document adds it to the recent-files list.
  QV_MEMO_PROP(TDateTime, FileTimeStamp)
  QV_MEMO_PROP_STR(ServerPath)
  QV_MEMO_PROP(bool, LoadedFromServer)
  QV_MEMO_PROP(bool, AddToMRU)
  bool GetBinaryMode() const override { return FBinaryMode; }
  TColor GetBkColor() const { return FBkColor; }
  TColor GetSelColor() const { return FSelColor; }
  TColor GetSelBkColor() const { return FSelBkColor; }
  int GetCaretWidth() const { return FCaretWidth; }
  bool GetCaseSensitive() const { return FCaseSensitive; }
  bool GetTagsCaseSensitive() const { return FTagsCaseSensitive; }
  bool GetUrlAware() const { return FUrlAware; }
  bool GetAllowURLClick() const { return FAllowURLClick; }
  int GetNodeIndex() const { return FNodeIndex; }
  int GetCharSpaceEx() const { return FCharSpaceExTemp; }
  int GetDocumentMapWidth() const { return FDocumentMapWidth; }
  const std::wstring& GetEdCfg_Charset() const { return FEdCfg_Charset; }
  void SetEdCfg_Charset(const std::wstring& Value) { FEdCfg_Charset = Value; }
  std::wstring GetEdCfgEndOfLine() const override { return FEdCfg_EndOfLine; }
  void SetEdCfg_EndOfLine(const std::wstring& Value) { FEdCfg_EndOfLine = Value; }
  int GetEdCfg_IndentSize() const { return FEdCfg_IndentSize; }
  int GetEdCfg_TabWidth() const { return FEdCfg_TabWidth; }
  const std::wstring& GetEdCfg_IndentStyle() const { return FEdCfg_IndentStyle; }
  const std::wstring& GetEdCfg_InsertFinalNewline() const { return FEdCfg_InsertFinalNewline; }
  const std::wstring& GetEdCfg_TrimTrailingWhitespace() const { return FEdCfg_TrimTrailingWhitespace; }
  std::wstring GetFilePath() const override { return FFilePath; }
  int GetFontIncreaseValue() const { return FFontIncreaseValue; }
  int GetForcewrapLength() const override { return FForcewrapLength; }
  bool GetHardWrapAtRightMargin() const override { return FHardWrapAtRightMargin; }
  bool GetHighlightBraces() const { return FHighlightBraces; }
  bool GetHighlightWordInsideMethod() const { return FHighlightWordInsideMethod; }
  bool GetLineNumbers() const { return FLineNumbers; }
  bool GetNoUpdate() const { return FNoUpdate; }
  bool GetOverwrite() const { return FOverwrite; }
  bool GetReadOnly() const { return FReadOnly; }
  int GetRightMargin() const override { return FRightMargin; }
  TColor GetRightMarginColor() const { return FRightMarginColor; }
  bool GetSaveWithoutTrailingSpaces() const { return FSaveWithoutTrailingSpaces; }
  bool GetInsertFinalNewline() const { return FInsertFinalNewline; }
  const std::wstring& GetSelectDelimiters() const { return FSelectDelimiters; }
  const std::wstring& GetSelectDelimitersAlt() const { return FSelectDelimitersAlt; }
  int GetTabSize() const override { return FTabSize; }
  bool GetTabAsSpaces() const { return FTabAsSpaces; }
  bool GetPreserveTab() const override { return FPreserveTab; }
  bool GetUpdateCodeExplorer() const { return FUpdateCodeExplorer; }
  bool GetUpdateCodeExplorerTags() const { return FUpdateCodeExplorerTags; }
  bool GetUpdateFolding() const { return FUpdateFolding; }
  bool GetUpdateSpelling() const { return FUpdateSpelling; }
  bool GetUpdateMemo() const { return FUpdate; }
  void SetUpdateMemo(bool Value) { FUpdate = Value; }
  bool GetWordWrap() const override { return FWordWrap; }
  bool GetForceWrap() const override { return FForceWrap; }
  void SetForceWrap(bool Value) override { FForceWrap = Value; }
  bool GetWrapAtColumn() const override { return FWrapAtColumn; }
  bool GetWrapAtRightMargin() const override { return FWrapAtRightMargin; }
  bool GetMemoActive() const { return FMemoActive; }
  bool GetColumnMode() const override { return FColumnMode; }
  bool GetHexView() const override { return FHexView; }
  int GetLeftCol() const { return FViewport.GetLeftCol(); }
  const TCellSize& GetCellSize() const { return FViewport.GetCell(); }
  bool GetMonospacedFont() const override { return FMonospacedFont; }
  int GetZoomValue() const { return FZoomValue; }
  int GetMaxLength() const override { return FMaxLength; }
  void SetMaxLength(int Value) override { FMaxLength = Value; }
  bool GetUseBOM() const override { return FUseBOM; }
  void SetUseBOM(bool Value) override { FUseBOM = Value; }
  bool GetLetRefresh() const { return FLetRefresh; }
  void SetLetRefresh(bool Value) override { FLetRefresh = Value; }
  int GetRealTopLine() const override { return FViewport.GetRealTopLine(); }
  bool GetIsASCII() const override { return FIsASCII; }
  void SetIsASCII(bool Value) { FIsASCII = Value; }
  unsigned GetDefaultEncoding() const override { return static_cast<unsigned>(FDefaultEncoding); }
  TTextCoding GetTextCoding() const { return FTextCoding; }
  int GetSelStartX() const override { return FCaretSet.SelStartX; }
  int GetSelStartY() const override { return FCaretSet.SelStartY; }
  int GetSelEndX() const override { return FCaretSet.SelEndX; }
  int GetSelEndY() const override { return FCaretSet.SelEndY; }
  bool GetCaretState() const { return FCaretVisible; }

  // ---- Settings the main window copies into every document editor ----
  QV_MEMO_PROP(int, HexBytesPerRow)
  QV_MEMO_PROP(int, HexBytesPerColumn)
  void SetHexTextAsAscii(bool Value) { FHexTextAsAscii = Value; }
  QV_MEMO_PROP(bool, TripleClickToSelectLine)
  QV_MEMO_PROP(bool, AllowDragText)
  QV_MEMO_PROP(int, IgnoreSmallFoldsNr)
  QV_MEMO_PROP(TColor, NodeColor)
  bool GetShowCursorLine() const { return FShowCursorLine; }
  // The caret-column guide: a one-pixel line over the whole height at the caret's column, shown
  // with a monospaced font only (with a proportional one columns do not line up under it).
  void SetShowCursorLine(bool Value);
  QV_MEMO_PROP(int, HighlightCurrentNodeMin)
  QV_MEMO_PROP(int, NavigationHistoryOffset)
  QV_MEMO_PROP(int, ListFontSize)
  QV_MEMO_PROP_STR(ListFontName)
  // Stored for the subsystems that read them: structure highlight and folding, indentation
  // guides, completion, syntax, selection colours and the find/selection/word highlights.
  QV_MEMO_PROP(bool, HighlightCurrentNode)
  QV_MEMO_PROP(bool, HighlightCurrentNodeAll)
  QV_MEMO_PROP(int, IndentGuideWidth)
  QV_MEMO_PROP(int, IndentLineWidth)
  QV_MEMO_PROP(bool, HomeEndKeysIgnoreSoftBreaks)
  QV_MEMO_PROP(bool, EndTagsAtCompletion)
  QV_MEMO_PROP(bool, SystemSelectionColors)
  QV_MEMO_PROP(bool, CopyLineToClipboard)
  QV_MEMO_PROP(bool, FoldComments)
  QV_MEMO_PROP(bool, OnlyDisplayNamedFolds)
  QV_MEMO_PROP(bool, IgnoreSmallFolds)
  QV_MEMO_PROP(bool, AllwaysCloseNestedNodes)
  QV_MEMO_PROP(bool, ShowIndentLineOnActiveNode)
  QV_MEMO_PROP(bool, ShowIndentLinesDotted)
  QV_MEMO_PROP(bool, ShowIndentLinesDashed)
  QV_MEMO_PROP(bool, AutoCloseBlocks)
  QV_MEMO_PROP(TColor, IndentLineColor1)
  QV_MEMO_PROP(TColor, IndentLineColor2)
  QV_MEMO_PROP(TColor, IndentLineColor3)
  QV_MEMO_PROP(TColor, HighlightFindColor)
  QV_MEMO_PROP(TColor, HighlightFindColorText)
  QV_MEMO_PROP(TColor, HighlightSelectionColor)
  QV_MEMO_PROP(TColor, HighlightSelectionColorText)
  QV_MEMO_PROP(TColor, HighlightWordsColor)
  QV_MEMO_PROP(TColor, HighlightWordsColorText)
  QV_MEMO_PROP(TColor, AutoHighlightWordsColor)
  QV_MEMO_PROP(TColor, AutoHighlightWordsColorText)
  QV_MEMO_PROP(bool, HighlightColorValues)
  QV_MEMO_PROP(bool, HtmlMultiSyntax)
  QV_MEMO_PROP(bool, AllowSyntaxInStrings)
  QV_MEMO_PROP(bool, MultiColorBraces)
  QV_MEMO_PROP(bool, BraceHighlightBold)
  QV_MEMO_PROP(bool, BraceHighlightRectangle)
  QV_MEMO_PROP(bool, BraceHighlightUnderline)
  QV_MEMO_PROP(bool, SearchHighlightEnabled)
  void SetDefaultEncoding(int Value) { FDefaultEncoding = Value; }
  QV_MEMO_PROP(TSmartHighlightOptions, SmartHighlightOptions)
  bool GetMultiEditMode() const { return FMultiEditMode; }
  int GetMultiCursorCount() const { return static_cast<int>(FCaretSet.MultiCursors.size()); }
  bool GetUseAltFont() const { return FUseAltFont; }
  TFont& GetAltFont() { return *FAltFont; }
  TFont& GetPrintFont() { return *FPrintFont; }
  void SetAltFontHeight(int Value) { FAltFontHeight = Value; }
  int GetAltFontHeight() const { return FAltFontHeight; }
  bool GetStylesLoaded() const { return FStylesLoaded; }
  const std::wstring& GetSyntaxName() const { return FSyntaxName; }

  // ---- Events ----
  QV_MEMO_EVENT(TNotifyEvent, OnChange)
  QV_MEMO_EVENT(TNotifyEvent, OnCursorChange)
  QV_MEMO_EVENT(TNotifyEvent, OnStatusChange)
  QV_MEMO_EVENT(TNotifyEvent, OnUndoChange)
  QV_MEMO_EVENT(TMemoSelectionChangeEvent, OnSelectionChange)
  QV_MEMO_EVENT(TNotifyEvent, OnVScrollChange)
  QV_MEMO_EVENT(TNotifyEvent, OnHScrollChange)
  QV_MEMO_EVENT(TMemoReadLanguageValueEvent, OnMemoReadLanguageValue)
  QV_MEMO_EVENT(TMemoDebugWriteEvent, OnDebugWrite)
  QV_MEMO_EVENT(TMemoGetHTMLColor, OnGetHTMLColor)

  // Public fields of the control.
  std::array<bool, 10> FBookmarkList{};  // numbered bookmark n is set on some row
  TWorkerShared<bool> UpdateInvalidate{FWorkerState->UpdateInvalidate, false};  // the worker repaints once more after an edit
  TWorkerShared<int> InvalidateCounter{FWorkerState->Counters[wcInvalidate], 0};  // the worker's ticks since the last edit

  // ===== Editing: inserting (QvMemo.Insert.cpp) ===================================================
  // Every editing operation records exactly one undo step after it has changed the text, does
  // nothing on a read-only control, and halts the worker and detaches the store's OnChange for
  // its duration (both put back on every exit). Text inserted by them has its tabs converted to
  // spaces unless PreserveTab is set; its rows may be separated by CR LF, CR or LF.
  //
  // The one routine that puts a text of any length at the caret or in place of the selection.
  // Enter: the Enter key's break (after a closed fold's block; no fold is opened). Select: the
  // text stays selected. InsertAtBOL: at the start of the caret's row. DragDrop: a drop, at the
  // selection's start. NoUndo: no undo step. MoveCursor: the caret goes to the text's end even
  // with PasteDoNotMoveCursor. All off is a plain insert at the caret.
  struct TInsertOptions {
    bool Enter = false, Select = false, InsertAtBOL = false, DragDrop = false, NoUndo = false,
         MoveCursor = false;
  };
  void InsertSelection(const std::wstring& Text, const TInsertOptions& Options);
  void InsertSelection(const std::wstring& Text, bool bEnter = false, bool bSelect = false,
                       bool bInsertAtBOL = false, bool bDragDrop = false, bool bNoUndo = false,
                       bool bMoveCursor = false) {
    InsertSelection(Text, {.Enter = bEnter,
                           .Select = bSelect,
                           .InsertAtBOL = bInsertAtBOL,
                           .DragDrop = bDragDrop,
                           .NoUndo = bNoUndo,
                           .MoveCursor = bMoveCursor});
  }
  // Types one character (code 26 types a real tab whatever the tab settings); the number of
  // characters put into the row, 0 when the insert core did the work.
  int InsertChar(wchar_t C);
  void InsertText(const std::wstring& AValue, bool bInsertAtBOL = false);
  // Text as a new row before row line.
  void InsertLine(int line, const std::wstring& Text);
  void InsertTab();
  // Every row after the first indented by the caret column.
  void InsertIndentedText(const std::wstring& s);
  // Replaces the selection without undo, caret move or repaint (its callers own the undo).
  void InsertSelectionSilent(const std::wstring& AValue);
  // W in place of the selection, the caret dx characters into it.
  void InsertTagShortcut(const std::wstring& W, int dx, TMacroCmd MacroCmd);
  // Carries a row's structural attributes to the row below when a row is split at its indent.
  void MoveLineAttributes(int From, int To);
  QV_MEMO_PROP(bool, PasteDoNotMoveCursor)
  QV_MEMO_PROP(bool, OverwritePasteMode)

  // ===== Editing: deleting (QvMemo.Delete.cpp) ====================================================
  // OldX below 0: the Delete key at the caret; otherwise Backspace, the caret having moved one
  // stop left from (OldX, OldY).
  void DeleteChar(int OldX, int OldY);
  void Backspace();
  void DeleteWordLeft();
  void DeleteWordRight();
  // Repaint: the changed rows are drawn again. Undo: one undo step. KeepCaret: the caret stays
  // where it is (with MultiDelete it only takes the deleted text's place). MultiDelete: one cursor
  // of a multi-cursor batch, which repaints and reports the selection once for all cursors.
  struct TDeleteOptions {
    bool Repaint = false, Undo = false, KeepCaret = false, MultiDelete = false;
  };
  void DeleteSelection(const TDeleteOptions& Options);
  void DeleteSelection(bool bRepaint, bool bUndo, bool bSilent, bool bMultiDelete) {
    DeleteSelection({.Repaint = bRepaint, .Undo = bUndo, .KeepCaret = bSilent, .MultiDelete = bMultiDelete});
  }
  void DeleteSelectionSilent();
  // The selected rows, or the whole logical line of row index (-1: the caret row).
  bool DeleteLine(int index);
  bool DeleteCurrentLine();

  // ===== Words, tokens and character classes (QvMemo.Words.cpp) ===================================
  // Columns are character indexes from 0; "positions" in results count from 1.
  virtual bool IsSyncDelimiter(wchar_t C) const;
  virtual bool IsWordDelimiter(wchar_t C) const;
  virtual bool IsWhiteSpace(wchar_t C) const;
  bool IsSymbolBoundary(wchar_t ch) const;
  // The Len characters from the 1-based Index stand alone as a word.
  static bool IsWholeWordInString(const std::wstring& S, int Index, int Len);
  bool IsWholeWordAt(int line, int X, int Len) const;
  // The 1-based column Col lies in a tag name (the nearest delimiter before it is "<").
  bool IsTagStartAt(int line, int Col) const;
  std::wstring WordAtCursor(bool bSetSelection);
  // Pos receives the word's 1-based start.
  std::wstring WordAtCursorPos(int& Pos, bool bSetSelection);
  std::wstring WordAtXY(int x, int Y) const;
  std::wstring FullWordAtCursor();
  std::wstring FullWordAtXY(int x, int Y) const;
  std::wstring TokenAtCursor() const;
  std::wstring TokenAtXY(int x, int Y, bool bSymbolBoundary) const;
  std::wstring TokenAtLeftOfXY(int x, int Y, bool bCheckLeftPoint, bool bWordComplete, const std::wstring& strAllow) const;
  std::wstring IdentifierAtCursor() const;
  void TripleClickSelectLine();
  // The style set of an embedded language (scJS: the JavaScript set, ...); the editor's own
  // styles for scNone, scHtml's missing set, a set not loaded and any unknown value. The high
  // bit (128) of the value is ignored.
  TQvCustomMemoStyles* SyntaxStylesFromScriptType(int ScriptType) const;

  // ===== URLs at a position (QvMemo.Urls.cpp) =====================================================
  // The URL at (cx, cy), continued over soft-wrapped rows flagged URL; empty when none.
  std::wstring GetURLStringAt(int cx, int cy) const;
  std::wstring GetURLStringAtCursor() const { return GetURLStringAt(FCaretSet.CurX, FCaretSet.CurY); }
  // Hands the URL at the position (or the caret) to OnURLClick; true when it did.
  bool TestforURLClick(int cx, int cy);
  bool TestforURLClick() { return TestforURLClick(FCaretSet.CurX, FCaretSet.CurY); }
  // Column X of the row text S (with attribute la) lies on a URL.
  bool TestURLAtPos(const std::wstring& S, int X, const TAttribute& la) const;
  // Sets or clears the URL flag of the continuation rows of row LineNo.
  void UrlCheck(int LineNo, const TAttribute& la);
  using TMemoURLClickEvent = std::function<void(TObject* Sender, const std::wstring& URL)>;
  QV_MEMO_EVENT(TMemoURLClickEvent, OnURLClick)

  // ===== Tags and file paths at the caret (QvMemo.Urls.cpp) ======================================
  // The script-tag token at the caret ("<?php", "<%=", "?>", ...); x receives its 1-based start.
  std::wstring TagAtCursor(int& x) const;
  // The name of the tag that encloses the 1-based position cx of row cy, scanning back over
  // earlier rows; a closing tag's name keeps its "/". (cx, cy) end on the "<" found (or where
  // the scan stopped); cy is -1 when the scan ran past the first row.
  std::wstring TagFromCursor(int& cx, int& cy);
  // The file path around the caret: a quoted text whole, else the run of path characters
  // (with a drive letter, blanks inside the path on its left side), ending after an extension.
  std::wstring GetFilepathUnderCursor() const;
  // Markup switches of the document (stored only).
  bool GetIsHtml() const { return FHtml; }
  void SetIsHtml(bool Value) { FHtml = Value; }
  bool GetXML() const { return FXML; }
  void SetXML(bool Value) { FXML = Value; }

  // ===== Multi-cursor editing (QvMemo.MultiCursor.cpp) ===========================================
  // Extra cursors, each with a caret and a selection of its own, kept in ascending caret order.
  // While the mode is on, typing, deleting, Enter and pasting run at every cursor in list order
  // as one undoable group; a later cursor is corrected by the rows and columns the edits before
  // it added or removed. After a batch the editor's own caret and selection hold the last
  // cursor. The system caret stays hidden; the cursors are drawn as blinking one-pixel bars.
  std::vector<TMultiCursorPos>& GetMultiCursorList() { return FCaretSet.MultiCursors; }
  bool GetAllowMultiEditMode() const { return FAllowMultiEditMode; }
  void SetAllowMultiEditMode(bool Value) { FAllowMultiEditMode = Value; }
  void SetMultiEditMode(bool Value) override;
  // Adds a cursor, or replaces one whose selection overlaps the new selection, or removes one
  // standing at the new caret when the new cursor has no selection.
  void AddMultiCursorPos(int aStartX, int aStartY, int aEndX, int aEndY, int aCurX, int aCurY);
  void AddSelectionAsMultiSelection(bool bRedraw);
  void ExitMultiEditMode();
  void MultiEditInsertChar(wchar_t wc);
  void MultiEditOverwriteChar(wchar_t wc);
  void MultiEditBackspace();
  void MultiEditDelete();
  void MultiEditDeleteChar(int OldX, int OldY);
  void MultiEditEnterPress();
  void MultiEditPaste(const std::wstring& wc);
  void MultiEditSmartPasteText(const std::wstring& str, bool bInsertAtBOL, bool bForce, int nCurPos,
                               bool bReplaceSelVariable);
  // Block operations at every cursor: a case change leaves the cursors where they were; indent,
  // unindent and comment toggle take each cursor's new caret and selection.
  void MultiEditChangeCase(TCaseType ctype);
  void MultiEditIndent();
  void MultiEditUnIndent();
  void MultiEditToggleComment();
  void MultiEditMoveCursors(int ax, int ay, TShiftState shift, bool bSkipWordSymbols, bool bOnlyBeginningOfWord);
  void MultiEditSelectHomeEnd(bool bHome);
  void MultiEditSelectLine();
  void MultiEditSelectWord(bool bForward, bool bSkipWordSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord);
  // The blink step: the bars drawn in the text colour and the background by turns.
  void OnMultiCursorTimer(TObject* Sender);
  // Multi-cursor mode is on and there are cursors.
  bool MultiCursorActive() const { return FMultiEditMode && !FCaretSet.MultiCursors.empty(); }
  // The Selection property's setter: the text replaces the selection (at every cursor in
  // multi-cursor mode, into the block in column mode) as one undo step.
  void SetSelText(const std::wstring& Value);

  // ===== Editing: smart paste, duplication, undo entry points (QvMemo.Paste.cpp) ==================
  void SmartPasteText(const std::wstring& str, bool bInsertAtBOL, bool bForce, int nCurPos,
                      bool bReplaceSelVariable);
  void DuplicateCurrentLine();
  void Undo();
  void Redo();

  // ===== Column-selection text (QvMemo.Column.cpp) ===============================================
  // In column mode the selection is a block: the rows from the start row to the end row between
  // two visual columns (tabs expanded). The selection fields keep character indexes per row.
  // After every block write the selection is left as a zero-width column over the same rows, so
  // that typing goes on in all of them.
  //
  // The block's text: rows joined with CR LF, each filled with spaces to the block's width.
  std::wstring GetColumnSelText();
  // For rows AStartY..AEndY the tab-expanded characters from the 1-based visual column AStartX,
  // at most AStringLen of them (no filling), each row's part followed by one CR.
  std::wstring GetColLineText(int AStartX, int AStartY, int AEndY, int AStringLen);
  // Writes AValue into the block (replacing its text when it has width) or at the caret; each
  // row of the text goes into one row of the block, rows shorter than the block's column are
  // filled with spaces and rows missing at the end are added. With AllColumns the text's first
  // row goes into every row of the block. Paste keeps the text's tabs as they are.
  // Undo: one undo step. Select: the written text stays selected. DropMoveText: the step is
  // the drop half of a move inside this editor.
  struct TColumnWriteOptions {
    bool AllColumns = false, Undo = false, Select = false, Paste = false, DropMoveText = false;
  };
  void SetColSelText(const std::wstring& AValue, const TColumnWriteOptions& Options);
  void SetColSelText(const std::wstring& AValue, bool bAllColumns, bool bUndo, bool bSelect, bool bPaste,
                     bool bDropMoveText) {
    SetColSelText(AValue, {.AllColumns = bAllColumns,
                           .Undo = bUndo,
                           .Select = bSelect,
                           .Paste = bPaste,
                           .DropMoveText = bDropMoveText});
  }
  // Deletes the block, or with DelChar one character per row (the one before the block's
  // column with BackSpace).
  struct TColumnDeleteOptions {
    bool Repaint = false, Undo = false, DelChar = false, BackSpace = false;
  };
  void DeleteColSelection(const TColumnDeleteOptions& Options);
  void DeleteColSelection(bool bRepaint, bool bUndo, bool bDelChar, bool bBackSpace) {
    DeleteColSelection({.Repaint = bRepaint, .Undo = bUndo, .DelChar = bDelChar, .BackSpace = bBackSpace});
  }
  // The selection becomes a zero-width column at visual column vx over rows sy..ey, the caret
  // on row ey.
  void MoveColumnSelection(int vx, int sy, int ey);
  // Puts a removed block back: Text holds, for each row from sy on, the character index, the
  // character #3 and the removed characters, then LF LF (only LF LF for a row that gave
  // nothing); a piece without index goes in at visual column vx.
  void RestoreColumnBlock(const std::wstring& Text, int sy, int vx);
  // The rows of a text separated by CR LF, CR or LF (a text ending in a break has an empty last
  // row).
  static std::vector<std::wstring> SplitColumnRows(const std::wstring& Text);
  // The next block write or deletion takes the block's visual columns from here, not from the
  // selection's ends: a column inside a tab is no character position, so an undo step that
  // replays a block hands its recorded columns over this way. Used once.
  void SetColumnBlockOverride(int vsx, int vex) {
    FColBlockVsx = vsx;
    FColBlockVex = vex;
  }
  // Sender (always none), the new mode.
  using TMemoColumnModeChange = std::function<void(TObject* Sender, bool Value)>;
  QV_MEMO_EVENT(TMemoColumnModeChange, OnColumnModeChange)

  // ===== Synchronised editing (QvMemo.SyncEdit.cpp) =============================================
  // A block is taken when the mode is switched on; then the word at the caret (or a selected part
  // of one row) is edited in all its occurrences inside the block at once. The rows are written
  // directly; ending the mode records the whole run as one replace step of the block.
  bool GetSyncEdit() const { return FSyncEdit; }
  void SetSyncEdit(bool Value);
  bool GetSmartHighlight() const { return FSmartHighlightOptions.Enabled; }
  void SetSmartHighlight(bool Value);
  // Starts the mode on the selection (SyncEdit on) or ends it (SyncEdit off).
  void DrawSyncBlock();
  // Determines the word at the caret and collects its occurrences; true when the word or the
  // collection changed (the caller repaints).
  bool FindSyncWords();
  void ReflectSyncWord();
  void SyncInsertChar(wchar_t ch);
  // Only the text before the first line break goes in: an occurrence lives inside one row.
  void SyncInsertString(const std::wstring& Value);
  void SyncDeleteChar();
  void SyncDeleteSelection();
  const TSyncData& GetSyncData() const { return FSyncData; }
  QV_MEMO_PROP(TColor, SyncEditColor)
  QV_MEMO_PROP(TColor, SyncEditBkColor)

  // ===== Keyboard input and the key-command dispatcher (QvMemo.Keyboard.cpp) =====================
  // Who owns a key: the main window's action shortcuts see it first; what no action claims
  // reaches KeyDown / KeyPress here. ProcessShortcuts lets the editor run its own shortcut keys
  // (Ctrl+C, Ctrl+V, Ctrl+Z, Home, End, ...); the main window sets it for document editors.
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(wchar_t& Key) override;
  // The dispatcher of editing keys: virtual keys from KeyDown, control characters from KeyPress.
  void DoKeyCommand(WORD Key, TShiftState Shift);
  // The Length(S) characters just left of the caret equal S.
  bool IsTextBeforeCursor(const std::wstring& S) const;
  // The embedded language in force at column x of row y (scCSS inside the quoted value of a
  // style attribute of an HTML tag); scNone while closing. ScriptTypeAtCursor: at the caret.
  TScriptType ScriptTypeAt(int y, int x);
  TScriptType ScriptTypeAtCursor();
  // The text an Alt + numeric-pad code gives ("0228" -> U+00E4, "1" -> U+263A); empty when the
  // digits give no character (above U+10FFFF, overflowing, none).
  static std::wstring AltCodeToText(const std::wstring& Digits, bool bRawBytes, bool bIsASCII);
  QV_MEMO_PROP(bool, ProcessShortcuts)
  const std::wstring& GetAltCode() const { return FAltCode; }
  // Auto-correct pairs: a typed word equal to an item of OldValue becomes the item of NewValue
  // at the same index when a space, tab or Enter follows it.
  std::vector<std::wstring>& AutoCorrectOldValue() { return FAutoCorrectOld; }
  std::vector<std::wstring>& AutoCorrectNewValue() { return FAutoCorrectNew; }
  QV_MEMO_EVENT(TAllowEvent, OnOverwriteToggle)
  QV_MEMO_EVENT(TMemoWordEvent, OnWordComplete)

  // ===== Typing automation (QvMemo.Typing.cpp) ===================================================
  // Enter: a line break with the indent of the caret's logical line (AutoIndent); in overwrite
  // mode the caret only goes to the next row.
  void EnterPress();
  void OverwriteChar(wchar_t C);
  // The leading blanks of the caret's logical line, at most caret-column characters.
  std::wstring IndentAtCursor();
  // Closes ( [ { and " typed without syntax styles; True when the key was handled.
  bool InsertAutoCloseBracesText(wchar_t C);
  // The same with the brace pairs of the syntax styles at the caret (AutoCloseBraceStart/End),
  // not inside comments, strings or tags; True when the key was handled.
  bool InsertAutoCloseBrace(wchar_t C);
  // After C was typed: a block opener of the styles (AutoCloseBlockStart) gets its closer, on
  // the same row (AutoBlockOnLine) or two rows below with the caret on an indented middle row.
  void InsertAutoCloseBlock(wchar_t C);
  // After '>' closed an HTML or XML start tag: its end tag is put after the caret.
  void AutoCloseTag();
  // Types C at the caret, or at every cursor in multi-cursor mode; over the next character in
  // overwrite mode.
  void TypeAtCursors(wchar_t C);
  QV_MEMO_PROP(bool, AutoBlockOnLine)
  // Smart tab: blanks up to the next word start of the row above; True when it inserted them.
  bool SmartTabInsert();
  // Smart backspace: from the end of the leading blanks back to the indent of a row above;
  // True when it deleted.
  bool SmartBackspaceDelete();
  int FindIndentStop(int Row, int Column, bool bVisual);
  int FindIndentStopBack(int Row, int Column);
  QV_MEMO_PROP(bool, AutoCloseBracesText)

  // ===== Window messages, focus, IME, system caret, clipboard (QvMemo.WindowMessages.cpp) ========
  // The messages besides the edit-control ones: characters, clipboard, context-menu commands,
  // scrolling, focus, enabling, sizing and the input method.
  LRESULT WindowMessage(UINT Msg, WPARAM wParam, LPARAM lParam);
  // Destroys the system caret and makes it again.
  void RefreshCaret();
  // Creates the system caret for the window at the caret's cell (overwrite: a full cell).
  void MakeCaret();
  // Places and shows (bShow) or hides the system caret.
  void ShowCaret(bool bShow);
  // Puts the caret-column guide at the caret's x, when it is on.
  void PlaceCursorLine();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard(bool bSmart);
  QV_MEMO_EVENT(TMemoFocusedEvent, OnFocused)
  QV_MEMO_PROP_STR(SpellLanguage)

  // ===== Mouse buttons, clicks and selection by mouse (QvMemo.Mouse.cpp) ========================
  // A press places the caret (or starts a drag inside the selection); moves with the button held
  // extend by characters, by words after a double click, by whole rows from the line numbers, or
  // by columns with Alt; the scroll timer keeps extending while the pointer is outside the text.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Places the caret or handles a gutter click; False when Ctrl is held.
  bool SelectionMouseDown(TMouseButton Button, TShiftState Shift, bool bAllowDrag, int X, int Y);
  void OnScrollTimer(TObject* Sender);
  bool GetLeftButtonDown() const { return FLeftButtonDown; }
  // The host ends a press or a selection drag that a drop of its own finished.
  void SetLeftButtonDown(bool Value) { FLeftButtonDown = Value; }
  void SetSelectionDrag(bool Value) { FSelectionDrag = Value; }
  // ---- Hover (QvMemo.Hover.cpp) ----
  // The pointer's shape at a client point.
  TCursor GetCursorAt(int X, int Y) override;
  bool GetSelectionDrag() const { return FSelectionDrag; }
  // Scrolls so that the document map's page band follows the pointer at client height Y.
  void ScrollToDocumentMapY(int Y);
  // Selects the colour literal the colour hint describes and asks the host for its dialog.
  void OpenColorDialog();
  QV_MEMO_EVENT(TNotifyEvent, OnShowColorDialog)

  // ===== Drag and drop of text (QvMemo.DragDrop.cpp) ==============================================
  // Puts dragged text at client point (x, Y): bDel moves (the source's selection is deleted),
  // otherwise copies. SourceMemo nullptr: this editor. srcText empty: the source's selection.
  void DropText(int x, int Y, bool bDel, TQvCustomMemo* SourceMemo, const std::wstring& srcText);

  // ===== Small editor operations (QvMemo.SmallOperations.cpp) ====================================
  // The paste that overwrites: AString replaces as many characters of the caret's row from the
  // selection start as its first line holds (never past the row's end).
  void OverwriteWithString(const std::wstring& AString);
  void OnEndHexEdit();
  void OnBeginHexEdit();
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  QV_MEMO_EVENT(TMemoHexEditEvent, OnHexEditChange)

  // ===== Block operations (QvMemo.Blocks.cpp) ===================================================
  // Operations on the selected rows or on the selection as a whole. Each one refuses a
  // read-only document or synchronised editing itself, whoever calls it (keys, commands, the
  // multi-cursor routines, the redo of their own undo steps). Wrapped continuation rows and
  // placeholder rows are never changed; a last row selected only up to its column 0 is not part
  // of the block. A block starting in a continuation row works from its logical line's first row.
  //
  // Indents every non-empty row of the block by one unit: a tab, or with TabAsSpaces the blanks
  // that bring the first row to its next tab stop. bFullLines selects the rows from column 0.
  void IndentSelectedBlock(bool bFullLines);
  // Takes one indent unit (the first row's distance back to a tab stop, in blanks) or one
  // leading tab from every row of the block.
  void UnIndentSelectedBlock(bool bFullLines);
  // Shift+Tab without a selection: deletes the blanks and tabs left of the caret back to one tab
  // width, at most.
  void UnIndentFromCursor();
  // Value/value2: the start (or line-comment) and end strings; both empty take them from the
  // syntax at the caret. Without a selection the caret's line is commented (or uncommented)
  // and the caret moves one row down.
  void CommentBlock(const std::wstring& Value, const std::wstring& value2);
  void UnCommentBlock(const std::wstring& Value, const std::wstring& value2);
  void ToggleCommentBlock();
  // Puts the selection between an opening character and its partner; False when nothing was
  // selected or the character is not one the switches allow. The text form takes one-character
  // texts only.
  bool EncloseSelection(wchar_t AStartChar);
  bool EncloseSelection(const std::wstring& AStartString);
  // The selection, or else the one character right of the caret, in another case.
  void SelToCase(TCaseType ctype);
  // Capitalises S in place; an empty S capitalises the selection (or the character right of the
  // caret) in the document.
  void Capitalize(std::wstring& S);
  // The run of digits (with bHex also A-F, a-f) around the caret; empty when the caret stands
  // after it or the row has none there.
  std::wstring NumberAtCursor(bool bHex);
  // Replaces the colour literal the colour hint recorded with s.
  void ConvertColorUnderCursor(const std::wstring& s);
  // Rows still held as raw 8-bit text become text in the document's code page.
  void ConvertAsciiLinesToString();
  QV_MEMO_PROP(bool, EncloseSelectionWithParenthesis)
  QV_MEMO_PROP(bool, EncloseSelectionWithQuotes)
  // The colour literal under the colour hint: row PosY, 1-based column PosX, PosLen characters,
  // and the colour in its notations (ColorHintValues.h).
  using TColorHintInfo = ::TColorHintInfo;
  TColorHintInfo& ColorHintInfo() { return FColorHintInfo; }

  // ===== Scrolling, the wheel and the scroll bars (QvMemo.Scroll.cpp) ============================
  void DoScroll(TMemoScrollBar bar, int Value);
  void DoScrollPage(TMemoScrollBar bar, int a);
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, POINT MousePos);
  bool DoMouseWheelUp(TShiftState Shift, POINT MousePos);
  void DoMouseWheelLeft(TShiftState Shift, POINT MousePos);
  void DoMouseWheelRight(TShiftState Shift, POINT MousePos);
  // Places the bars' ranges, pages and visibility after the text or the size changed.
  void ResizeScrollBars(bool bRedraw, int AMaxLen);
  // A bar reports a scroll: Code is the system's SB_* code, Pos the position the bar reports.
  void ScrollBarScroll(TMemoScrollBar bar, int Code, int& Pos);
  bool GetVScrollVisible() const { return FViewport.GetVScrollVisible(); }
  bool GetHScrollVisible() const { return FViewport.GetHScrollVisible(); }
  int GetHScrollPos() const { return FViewport.GetHScrollPos(); }
  int GetHScrollMax() const { return FViewport.GetHScrollMax(); }
  int GetHScrollPage() const { return FViewport.GetHScrollPage(); }
  QV_MEMO_EVENT(TMemoMouseWheelEvent, OnMouseWheelDown)
  QV_MEMO_EVENT(TMemoMouseWheelEvent, OnMouseWheelUp)
  QV_MEMO_PROP(TScrollStyle, ScrollBars)
  // smStrict: in a direction without a scroll bar the caret is held inside the window.
  QV_MEMO_PROP(TScrollMode, ScrollMode)
  // TopLine, RealTopLine and the bar's position worked out again from row 0, after a rewrap or
  // a replacement of much of the text.
  void ResetTopLine();
  // The vertical bar's position as such, and worked out again from the top row.
  void SetVScrollPos(int Value);
  void SyncVScrollPos();
  // The vertical bar after a fold change; true when it scrolls (else the top line is reset).
  bool RefreshFoldScrollBar();
  // The vertical bar's range over Rows rows, with a page of the rows on screen.
  void SetVerticalScrollRange(int Rows);
  // Auto-hidden bars: a bar is shown when the view scrolls, the pointer moves over the editor
  // or enters the bar, and hidden again 3 seconds after the last of these (the horizontal one
  // only while LeftCol is 0). Each has its own hide timer, whose handler is below.
  bool GetAutoHideVertScrollBar() const { return FAutoHideVertScrollBar; }
  void SetAutoHideVertScrollBar(bool Value);
  bool GetAutoHideHorzScrollBar() const { return FAutoHideHorzScrollBar; }
  void SetAutoHideHorzScrollBar(bool Value);
  void ScrollVertTimerOff(TObject* Sender);
  void ScrollHorzTimerOff(TObject* Sender);
  // The bars' change handlers: a shown auto-hidden bar restarts its timer; the position is kept
  // inside the range.
  void ScrollVertChange(TObject* Sender);
  void ScrollHorzChange(TObject* Sender);
  // An auto-hidden bar that has a range is shown and its hide timer started again.
  void ShowAutoHiddenScrollBar(TMemoScrollBar bar);
  // Scrolls so that the caret is inside the view.
  void MakeCursorVisible(bool a, bool b);
  // After the control's size changed: scroll bars, ruler and view placed again.
  virtual void ResizeEditor();

  // ===== The scroll bar controls and the ruler on screen (QvMemo.Scroll.cpp) ====================
  // The two bar children, placed at the right and bottom edges of the text area; they show what
  // ResizeScrollBars and the scrolling operations decided.
  TScrollBar& GetVertScrollBar() const { return *sbVert; }
  TScrollBar& GetHorzScrollBar() const { return *sbHorz; }
  // The thickness of the scroll bars: 17 pixels at 96 DPI, scaled to the DPI in use.
  int ScrollBarSize() const;
  // Moves and sizes the bar children and gives them the model's range, page, position and
  // visibility.
  void UpdateScrollBarControls();
  // Made by the constructor: the ruler hidden, the bars hidden and without range.
  void CreateScrollBarsAndRuler();
  TQvRuler& GetRuler() const { return *FRuler; }
  // The ruler as wide as the control less a shown vertical bar; its height follows the font.
  void ResizeRuler();
  // Paints the ruler strip above the text when it is shown, following LeftCol and the caret.
  virtual void PaintRuler(TCanvas& Canvas);

  // ===== View: frame painting and invalidation (QvMemo.Paint.cpp) ===============================
  // The frame is the renderer's (TMemoRenderer, QvMemoRenderer.h): the members here that paint
  // forward to it, and the editor answers its questions through a private adapter.
  // The whole control is repainted (nothing while NoUpdate is set or while closing).
  void Invalidate() override;
  // After a new text: the caret is placed anew at the next frame, and everything repaints.
  void DoInvalidate();
  // One row after its text changed; the whole control when the row grew past the window.
  void InvalidateLine(int LineNo);
  // Invalidates the screen rectangle of one row (nothing while closing, while the store is
  // locked or for a row above the top row).
  void RedrawLine(int line);
  // The rows of ay..by with the gutter; (-1, -1) is the whole text area without the gutter.
  virtual void InvalidateLines(int ay, int by);
  virtual void InvalidateNodes(bool bFullPaint, int ay, int by);
  // Places the gutter and paints it on Canvas (the control's canvas when null).
  void PaintGutter(TCanvas* Canvas);
  // Margin := 0 from the first frame on; the canvas pen takes the background.
  void ResetLeftMargin(TCanvas* Canvas);
  // Writes the right-margin line into Bitmap's pixel rows Top..Bottom-1, columns X0+2..X1+2,
  // only where the test pixel (X0+1) shows a background; nothing outside the bitmap.
  void DrawRightMarginLine(TBitmap& Bitmap, int X0, int Top, int X1, int Bottom);
  // The ruler, when it is shown.
  virtual void DrawRuler(TCanvas& Canvas);
  // The indentation guides of row Line (DrawIndentGuides with no tokenizer state).
  virtual void DrawIndentLines(TCanvas& Canvas, int Line, const RECT& Rect);
  // Decides the guides of row Line and draws them; Rect is the row's band with its left at the
  // text area's left. Style is not read.
  virtual void DrawIndentGuides(TCanvas& Canvas, int Line, const TStyle& Style, const RECT& Rect);
  // One guide at text pixel X of row Line: bCurrent is the guide of the fold around the caret,
  // bAtIndent that the row's own indent is X. False when nothing could be drawn.
  virtual bool DrawIndentGuide(TCanvas& Canvas, int X, int Line, const RECT& Rect, int Level, bool bCurrent,
                               bool bAtIndent);
  TColor GetIndentGuideColor() const { return FIndentGuideColor; }
  TQvGutter& GetGutter() const { return *FGutter; }
  TBitmap* GetBmpOut() const { return FRenderer ? FRenderer->GetBackBitmap() : nullptr; }
  int GetGutterWidth() const { return FGutterWidth; }

  // ===== View: the line renderer (QvMemo.PaintLine.cpp) ========================================
  // The renderer's row drawing (TMemoRenderer::DrawLine and its parts); these forward to it.
  // Draws row Line in Mode; Style carries the syntax state from row to row: on the screen, on
  // paper (what fits of the line from the print offset on) or into the export line.
  bool DrawLine(TCanvas& Canvas, int Line, TStyle& Style, TDrawMode Mode, const RECT& Rect, bool MeasureOnly,
                bool DocumentMap);
  // Printing: the print switches and style set, and the print offset (the characters of the
  // line being printed that earlier printed rows took; 0 once the line is done).
  void SetPrintSettings(TMemoPrintSettings Settings);
  int GetPrintOffset() const;
  void SetPrintOffset(int Value);

  // ---- View properties (decorations, gutter and renderer options) ----
  QV_MEMO_PROP(bool, EnableLeftMargin)
  QV_MEMO_PROP(int, LineNumberStart)
  QV_MEMO_PROP(bool, NumEveryLine)
  QV_MEMO_PROP(bool, ShowLineChanges)
  QV_MEMO_PROP(TMarginLineType, MarginLine)
  QV_MEMO_PROP(TColor, MarginLineColor)
  QV_MEMO_PROP(TColor, BookmarkColor)
  QV_MEMO_PROP(TColor, LineChangedColor)
  QV_MEMO_PROP(TColor, LineChangedSavedColor)
  QV_MEMO_PROP(TMarginLineType, RightMarginLine)
  QV_MEMO_PROP(bool, ShowTabs)
  QV_MEMO_PROP(bool, ShowCRLF)
  QV_MEMO_PROP(bool, ShowSpaces)
  QV_MEMO_PROP(bool, CtrlColorFollowSyntax)
  QV_MEMO_PROP(TColor, CtrlColor)
  QV_MEMO_PROP(TColor, CtrlColorBk)
  QV_MEMO_PROP(TColor, LineHighlightColor)
  QV_MEMO_PROP(TColor, UrlColor)
  QV_MEMO_PROP(bool, TransparentSelection)
  QV_MEMO_PROP(bool, RepositionCaret)
  QV_MEMO_PROP(TOffsetScrollMode, OffsetScrollMode)
  int GetMaxTextWidth() const { return FMaxTextWidth; }

  // ===== Line splitting, unwrapping and wrap-all (QvMemo.SplitLines.cpp) ========================
  // Hard line breaks at a width: under word wrap every soft break of the rows becomes a hard
  // one; otherwise each row longer than the width is cut at a word or punctuation break, as
  // many times as it needs. bAll: every row, else the selected rows. One undo step records the
  // cut points. Widths below one character count as one, and every cut leaves at least one
  // character (beyond the indentation given to the new rows) on the row it cuts, so that
  // splitting always ends. nRightMargin in character cells (below 1: the right margin or the
  // window's width); nColumn in characters.
  void SplitLines(bool bAll, int nRightMargin, bool bIndentWrap);
  void SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap);
  // Joins every continuation row into its logical line; caret and selection keep their place
  // in the text.
  void UnWrap(bool bRepaint);
  // Rewraps the document; with the hard wrap at the right margin the soft breaks become hard.
  void WrapAll(bool bWrapAll);
  // ===== Word wrap (QvMemo.Wrap.cpp) =============================================================
  // Rewraps the whole document (WrapAll) when there are rows, no file is being opened, word wrap
  // or forced wrap is on and synchronised editing is off.
  void DoWrap(bool bRepaint);
  // Rewraps the logical lines holding rows from..last. Only bWrapAll over every row is a whole
  // rewrap (the top row is worked out again); otherwise the lines are cut where they stand.
  // Caret, selection and top row keep their offsets in their lines; with bAllowHardWrap and the
  // hard wrap at the right margin real line breaks go in (one undo step). Nothing while a rewrap
  // runs; a window narrower than 16 columns is only repainted. The worker stays halted and the
  // store's change event detached for the run, and both come back however it ends.
  void InvalidateWrap(int from, int last, bool bRepaint, bool bAllowHardWrap, bool bWrapAll);
  // Rewraps the logical line holding row Line; the change in its number of rows.
  int InvalidateWrapLine(int Line, bool bAllowHardWrap, bool& bChanged);
  // Break finders: 1-based positions in W; the last character that stays on the row. The
  // string finder never cuts a block-comment terminator of the syntax in two.
  int FindLineBreakFromString(const std::wstring& W, int nMargin, int nOffset) override;
  int FindLineBreakFromBytes(const char* W, int Len, int nMargin, int nOffset) override;
  int FindLineBreakFromBuffer(const wchar_t* W, int len, int nMargin, int nOffset);
  int FindLineBreak(std::wstring& W, int nMargin, int nOffset) override;
  // The last break opportunity the shaping engine gives at or before X (0: none).
  int GetComplexBreakPos(std::wstring& W, int X);
  // Unwraps and wraps again under word wrap; only repaints while a file opens or the window is
  // being sized or moved.
  void UpdateWrap();
  // The main window's move-or-size loop: while it runs a width change does not rewrap; at its
  // end a changed width rewraps.
  void EnterSizeMove();
  void ExitSizeMove();
  bool GetSizeMove() const { return FSizeMove; }
  // After a size change: under word wrap a width that moved by 13 pixels or more since the last
  // rewrap rewraps (RewrapForWidth); without it the size is only remembered.
  void WrapAfterResize();
  // A rewrap for a new width: a document of more rows than the slice threshold has the lines
  // on screen rewrapped at once and the rest in slices between messages (idle steps of the
  // application), ending as a whole rewrap does; a smaller one is rewrapped whole.
  void RewrapForWidth();
  bool WrapSlicesPending() const;
  // One slice; whether more remain. FinishWrapSlices does what is left at once.
  bool RunWrapSlice();
  void FinishWrapSlices();
  void CancelWrapSlices();

  // ===== Brace matching beside the caret (QvMemo.Braces.cpp) ===================================
  // With the adjacent mode (HighlightBracesWhenInside off): the bracket or quote beside column x
  // of row y (negative: the caret) and its partner become the highlighted pair; a bracket without
  // a partner keeps the partner at -1. True when the pair changed.
  virtual bool CheckBraces(int x, int y);

  // ===== Derived display state kept current: braces, folds, tags, per-file state =============
  // ===== (QvMemo.Updates.cpp)                                                     =============
  // The worker computes brace pairs, fold structure, code-explorer tags and the word to mark in
  // the current method; it hands them over through its synchronisation with the GUI thread,
  // which calls UpdateBraceLines, UpdateFoldData (false), UpdateMatchingWordsInMethod and
  // UpdateCodeExplorerTagsList.
  //
  // The caret moved from row oldline to newline (bChange: the text changed): repaints the rows
  // of the old and new brace and tag highlights and the caret rows.
  virtual void UpdateLineAndBraces(int oldline, int newline, bool bChange = false);
  // The worker's brace pair: the old and new rows repaint.
  void UpdateBraceLines(int xLeft, int yLeft, int xRight, int yRight);
  // After an edit of row line: whether the fold or region structure changed (a closed fold or
  // region that the edit touched is opened). bInvalidate has no effect.
  virtual void UpdateRegion(int line, bool bForce, bool bInvalidate);
  // Applies the per-file state the application handed over (folds, selection folds, regions,
  // bookmarks, line marks, caret, selection) once, then allows saving it again.
  void UpdateFoldData(bool bRedraw);
  // Stores Style as the row's cached start state (only a valid one unless bForce).
  void UpdateCachedLineStyle(int line, const TStyle& Style, bool bForce);
  // The caret row changed its length by a at the caret: the highlighted tag positions behind
  // the caret follow. True when a position moved.
  bool UpdateTagPosData(int a);
  void UpdateMatchingWordsInMethod(const std::wstring& AWord, int AStartY, int AEndY);
  void UpdateCodeExplorerTagsList(bool bNew, bool& bReturn);
  void UpdateSelection(bool bRedraw);
  // The per-file state. Each string is a list of entries ended by "|" (text after the last "|"
  // is ignored): FoldLines and RegionLines "n", SelFoldLines "start:c:end" (c "1" closed),
  // BookmarkLines "n=b" or "n=b:o", LinemarkLines "n"; n are logical lines from 0. The open
  // caret and selection are (column inside the logical line, logical line). Rows and lines
  // differ only under wrap, where they go to the rows their lines take when they are applied.
  QV_MEMO_PROP_STR(FoldLines)
  QV_MEMO_PROP_STR(SelFoldLines)
  QV_MEMO_PROP_STR(RegionLines)
  QV_MEMO_PROP(int, OpenCurX)
  QV_MEMO_PROP(int, OpenCurY)
  QV_MEMO_PROP(POINT, OpenSelStart)
  QV_MEMO_PROP(POINT, OpenSelEnd)
  QV_MEMO_PROP(bool, OpenAndFoldAll)
  QV_MEMO_PROP(bool, OpenAndFoldNested)
  bool GetHaveSelNodes() const { return FHaveSelNodes; }
  void SetHaveSelNodes(bool Value) { FHaveSelNodes = Value; }
  const TTagPosData& GetTagPosData() const { return FTagPosData; }
  void SetTagPosData(const TTagPosData& Value) { FTagPosData = Value; }
  QV_MEMO_PROP(bool, HighlightBracesWhenInside)
  QV_MEMO_PROP(bool, HighlightHtml)
  QV_MEMO_PROP(bool, HighlightXML)
  QV_MEMO_PROP(bool, ShowIndentLines)
  const std::wstring& GetHighlightMatchingWord() const { return FHighlightMatchingWord; }
  int GetHighlightMatchingWordStart() const { return FHighlightMatchingWordStart; }
  int GetHighlightMatchingWordEnd() const { return FHighlightMatchingWordEnd; }
  bool GetUpdateCheckTagsToHighlight() const { return FUpdateCheckTagsToHighlight; }
  bool GetCanUpdatePreviewFile() const { return FCanUpdatePreviewFile; }
  void SetCanUpdatePreviewFile(bool Value) { FCanUpdatePreviewFile = Value; }
  // The code explorer's tags, filled by the worker inside Lock / Unlock.
  TStringList& GetCodeExplorerTagsList() { return *FCodeExplorerTagsList; }
  // Sender, the editor's tag list, whether the list is new, var whether to come back.
  using TMemoUpdateCodeExplorerTagsListEvent =
      std::function<void(TObject* Sender, const TStringList& ls, bool bNew, bool& bReturn)>;
  QV_MEMO_EVENT(TMemoUpdateCodeExplorerTagsListEvent, OnUpdateCodeExplorerTagsList)

  // ===== Matching ends and fold marks in a range (QvMemo.Matching.cpp) ==========================
  // True when a row from from to to (either order) starts or ends a fold or a region.
  virtual bool HasNodesInRange(int from, int to);
  // The caret to the other end of the highlighted tag pair, else of the highlighted bracket
  // pair, else of the current fold; the selection is cleared.
  virtual void MoveToMatchingTag();

  // ===== Tag pairs of HTML and XML documents (QvMemo.Tags.cpp) ==================================
  // The tag pair (or "<?".."?>", "<%".."%>" pair) at caret column x of row y (-1: the caret's)
  // into the tag data; without bForce only when tag matching is on for the document's kind.
  // True when the pair changed.
  bool CheckMatchingTags(int x, int y, bool bForce);
  // The worker's tag job: the pair at the caret, and the rows of the old and new pair repainted.
  void CheckTagsToHighlight();
  // Whether column X of row Y lies on a tag's name (after "<" or "</") or inside a tag of an
  // HTML document; IsInsideTagAt also inside a style attribute's value.
  bool IsHTMLTagAt(int X, int Y);
  bool IsInsideTagAt(int X, int Y);
  // The colours of the highlighted tag pair: the names, and the inside of the start tag.
  QV_MEMO_PROP(TColor, InTagHighlightColor)
  QV_MEMO_PROP(TColor, InTagHighlightColor2)

  // ===== Completion popup, map preview and small view updates (QvMemo.Completion.cpp) =========
  // Refilters the completion popup by the typed text (a dotted prefix typed before is kept),
  // sizes it and places it at the caret; an empty result hides it and gives the focus back.
  void UpdateCompletionList(const std::wstring& text);
  // Gives the popup's list the list font (ListFontName, ListFontSize, the editor font's
  // quality), sizes the popup to its entries (at most three quarters of the editor's width) and
  // places it under the caret, above it when there is no room below, inside the text area.
  void SizeAndPlaceFormAutoCompletion();
  // The popup's colours from Style (the style the list was collected for; null: the editor's
  // own colours): selection, background (tinted green with a fuzzy filter), text, and the key
  // colour of an entry's trailing part (first keyword group, else first tag group, else strings).
  void ColorFormAutoCompletion(const TQvCustomMemoStyles* Style);
  // A resolved completion item's detail and documentation go into its list entry.
  void UpdateCompletionItem(const TLSPCompletionItem& AItem);
  // The pointer rests over the document map at (X, Y): the preview of that line is shown,
  // moved or (without Ctrl while MapHintCtrl is on) hidden. X is not used.
  void UpdateDocumentMapPreview(int X, int Y);
  // Hides or refreshes the line panel (shown by ShowLinePanel, with the code hints).
  void HideLinePanel();
  void UpdateLinePanel();
  // The ruler shows the caret's column again (x: the caret's previous pixel column).
  void UpdateRulerCaret(int x);
  void UpdateGutterBounds();
  void HideDocumentMapPreview();
  // The candidates of the current completion: strings with null or TQvBitmap objects (owned).
  TStringList& GetAutoCompleteList() { return *FAutoCompleteList; }
  QV_MEMO_PROP_STR(AutoCompleteString)
  bool GetFuzzyAutoCompleteSearch() const { return FFuzzyAutoCompleteSearch; }
  void SetFuzzyAutoCompleteSearch(bool Value);
  QV_MEMO_PROP(int, AutoCompletionHeight)
  TAutoCompletion& GetAutoCompletion() { return FAutoCompletion; }
  // The popup (made on first use) and the map preview (null until first shown).
  TAutoForm& GetFormAutoCompletion();
  TQvDocumentMapPreviewWindow* GetDocumentMapPreview() const { return FDocumentMapPreviewForm; }
  QV_MEMO_PROP(bool, MapHintCtrl)
  DocumentMapRecord& GetDocumentMapInfo() { return FDocumentMapInfo; }
  TPanel* GetLinePanel() const { return FLinePanel; }
  QV_MEMO_PROP_STR(LinePanelString)
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  bool GetCtl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  // Sender, the abbreviation typed, var its expansion.
  using TMemoExpandAbbreviationEvent =
      std::function<void(TObject* Sender, const std::wstring& Abbreviation, std::wstring& Expansion)>;
  QV_MEMO_EVENT(TMemoExpandAbbreviationEvent, OnExpandAbbreviation)

  // ===== Completion text scanners (QvMemoCompletion.cpp) ========================================
  // What completion reads of the text, without a window: the word or expression left of the
  // caret, the document's words that start with a prefix, and the kind of value a JavaScript or
  // Python variable holds. Columns count characters from 0 (the caret column is the number of
  // characters left of the caret).
  // The text left of column x of row Y back to the nearest stop: with bCheckTokenBoundary at a
  // blank, quote, bracket, ";" or ">"; else with bNoTokenCheck at a blank only; else at a blank,
  // "(", ">" or "{". bIgnoreLeftSpace keeps one blank right left of x at the end of the result.
  void LeftWordAtXY(int x, int Y, std::wstring& Result, bool bIgnoreLeftSpace = false, bool bNoTokenCheck = false,
                    bool bCheckTokenBoundary = false) const;
  void LeftWordAtCursor(bool bCheckTokenBoundary, bool bNoTokenCheck, std::wstring& Result,
                        bool bIgnoreLeftSpace = false) const;
  // The expression left of the caret that keyword lists are looked up by ("list[].add" for
  // "list[i].add", "color:" in the CSS family).
  void LeftAutoCompleteWordAtCursor(const std::wstring& SyntaxName, std::wstring& Result);
  // The run of letters ending at the caret.
  void LeftAbbreviationAtCursor(std::wstring& Result);
  // Appends the document's words that start with Prefix (without case; sorted, one of each
  // spelling, the word at the caret left out); returns List's count afterwards.
  int GetWordCompletionList(const std::wstring& Prefix, TStringList& List);
  // The kind of value ("string.", "list.", ...) the variable before the first "." of Expression
  // was given in the rows above Row (-1: the caret row), for "JScript" and "python".
  bool FindClassOfVariable(const std::wstring& Expression, std::wstring& Class, int Row, const std::wstring& SyntaxName);
  // Text with the contents of square brackets, then of parentheses, taken out ("a[1](x)" gives
  // "a[]()"); unbalanced brackets leave it as it is.
  static std::wstring StripBracketContent(const std::wstring& Text);

 private:
  struct TWordCompletionCache;
  std::shared_ptr<TWordCompletionCache> FWordCompletionCache;  // the last word scan, by store change count

 public:

  // ===== Completion keys (QvMemo.CompletionKeys.cpp) ===========================================
  // What the keys and the mouse do while the completion popup is open, how the picked entry goes
  // into the text and how the popup closes. The popup never takes the focus: the editor keeps it
  // and hands every key pressed while the popup shows (its key-down, the character it makes and
  // its release) to the list, as if the list had the focus.
  // Hides the popup and its hints and forgets the list's anchor and modes; the host is told the
  // popup's height.
  void HideFormAutoCompletion();
  // The list's key and mouse handlers, wired by SetFormAutoCompletionEvents whenever the popup
  // opens.
  void ListBoxKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void ListBoxKeyPress(TObject* Sender, wchar_t& Key);
  void ListBoxKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void ListBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SetFormAutoCompletionEvents();
  // Unwires the list's key-down and leave handlers, so that closing the popup raises nothing.
  void KillAutoCompletionEvents();
  // The list's leave handler: leaving the list does not close the popup by itself.
  void HideAutoCompletionOnExit(TObject* Sender);
  // From the caret rightwards over identifier characters (letters, digits, "-", "_"): the column
  // of the first other character (Bracket: that character when it is "(", "[" or "{", else 0),
  // or the row's length.
  int FindBracketOrIdentifierEnd(wchar_t& Bracket) const;
  // Hands a macro entry to the host (OnAutoMacroExecute); with bOutput a result goes in at the
  // caret. Result: what the host returned.
  void ShowAutoCompleteDialog(const std::wstring& sEntry, bool bOutput, std::wstring& Result);
  // Inserts the list's selected entry (Enter and Tab, bByMouse for a click) and closes the list.
  // False when the key is left to others (a click with no entry selected).
  bool PickAutoCompletionEntry(bool bByMouse, TShiftState Shift);
  // The text the last pick put into the document (empty when it put none).
  const std::wstring& GetLastPickedText() const { return FLastPickedText; }

 private:
  // The editor's window procedure hands key messages here first; true when the list took one.
  bool RouteKeyToCompletionList(UINT Msg, WPARAM wParam, LPARAM lParam);
  bool CompletionListShown() const;
  // The filter after the caret moved or a character went in or out (see the definition).
  std::wstring CompletionFilterAtCaret(const std::wstring& Allow);
  bool CompletionInStyleSheet();
  // Text in place of (sx, sy)..(ex, ey) as one undo step; the caret ends after it.
  void ReplaceCompletionRange(int sx, int sy, int ex, int ey, const std::wstring& Text);
  // A character the list let through goes on to the editor as if typed.
  void TypeAfterCompletion(wchar_t Key);
  bool FListOwnsKey = false;        // the key being pressed went to the list: so do its character and release
  std::wstring FLastPickedText;

 public:
  // ---- Stand-ins until the snippets work lands (QvMemo.StandIns.cpp) ----
  // A server's snippet with its placeholders as tab stops, in place of the selection.
  void InsertSnippet(const std::wstring& Snippet);
  // An abbreviation's expansion in place of the selection.
  void InsertExpandedAbbreviation(const std::wstring& Value, bool bMultiCursorTabs);

  // ===== Completion requests (QvMemoCompletion.Collect.cpp, QvMemoCompletion.Html.cpp) ==========
  // When a list is built, which candidates go into it for the context at the caret, which text it
  // is filtered by and where the text a pick replaces begins. Collection needs no window: it runs
  // on a hidden editor; only the last step shows the popup.
  // Builds the candidate list for the caret and shows the popup; bKeepList uses the list a caller
  // filled (unless it is empty). Callers set the request flags first.
  void ShowFormAutoCompletion(bool bKeepList);
  // The auto-complete timer's handler: what to show once typing has paused.
  void AutoCompleteTimerTimer(TObject* Sender);
  // Ch is one of the style's trigger characters (skipped with bOnlyServerTriggers) or a server's.
  bool IsTriggerChar(wchar_t Ch, bool bOnlyServerTriggers) const;
  // Builds the candidate list for the context at the caret (the collectors below and the
  // HTML/CSS ones) and sets the anchor and the text the list is filtered by; false: nothing
  // to show. Callers set the request flags first, as ShowFormAutoCompletion's callers do.
  bool CollectCompletionList(bool bKeepList);
  // Delay in ms before an automatic list opens; a negative value turns automatic lists off
  // (Active false, Delay 0). The auto-complete timer takes the new interval.
  void SetAutoCompletionDelay(int Value);
  // The typed text the current list is filtered by.
  const std::wstring& GetCompletionPrefix() const { return FCompletionPrefix; }
  void SetCompletionPrefix(const std::wstring& Value) { FCompletionPrefix = Value; }
  // Serves a request asked for (Ctrl+Space, the commands): the anchor and the typed-character
  // block reset, FSpaceComplete = bSpace for the call and cleared after it however it ends.
  void ShowRequestedCompletion(bool bSpace, bool bKeepList);
  // The CSS context at the caret: the property being given a value ("color:") and the value
  // word typed so far, or no property and the property name being typed.
  void CSSPropertyAtCursor(std::wstring& Property, std::wstring& Value);
  // The request flags and the anchor of the current list, read by the list keys and by tests.
  bool GetSpaceComplete() const { return FSpaceComplete; }
  void SetSpaceComplete(bool Value) { FSpaceComplete = Value; }
  bool GetWordComplete() const { return FWordComplete; }
  void SetWordComplete(bool Value) { FWordComplete = Value; }
  bool GetLetShowAutoCompletion() const { return FLetShowAutoCompletion; }
  void SetLetShowAutoCompletion(bool Value) { FLetShowAutoCompletion = Value; }
  bool GetAutoCompleteDot() const { return FAutoCompleteDot; }
  void SetAutoCompleteDot(bool Value) { FAutoCompleteDot = Value; }
  POINT GetDotPoint() const { return FDotPoint; }
  void SetDotPoint(POINT Value) { FDotPoint = Value; }
  QV_MEMO_PROP_STR(AutoCompletionToken)
  QV_MEMO_PROP_STR(UserMenuListString)
  QV_MEMO_PROP_STR(AutoSyntaxName)
  QV_MEMO_PROP(bool, AutoCompleteIncludeEmmet)
  QV_MEMO_PROP(bool, TerminalMode)
  QV_MEMO_PROP(int, TerminalPromptLength)
  std::vector<std::wstring>& GetLSPTriggerArray() { return FLSPTriggerArray; }
  // The caret stands in a tag (by the syntax state, or by a "<" reached walking left over a name).
  bool IsInTagAtCaret();
  // The caret stands right after "<" and a partial tag name.
  bool IsAfterTagOpen();
  // The collectors of the HTML/SVG and CSS/LESS/SASS families; each returns whether the popup
  // may be shown. Public so that collection can be checked without showing anything.
  bool CollectHTMLCompletion(bool bKeepList);
  bool CollectCSSCompletion(bool bKeepList);

  // Sender, the token ("#emmet#" asks for abbreviations, snippets and clips), the list to append
  // to, bUserMenu.
  using TMemoGetAutoCompletionListEvent =
      std::function<void(TObject* Sender, const std::wstring& AToken, TStringList& AList, bool bUserMenu)>;
  // Sender, the token, var Show.
  using TMemoBeforeAutoCompletionEvent = std::function<void(TObject* Sender, const std::wstring& AToken, bool& Show)>;
  // Sender, the entry, the class, the heading row, the caret row, var bDone.
  using TMemoClassCompletionEntryEvent = std::function<void(TObject* Sender, const std::wstring& AEntry,
                                                            const std::wstring& sClass, int nStart, int nStop, bool& bDone)>;
  // Sender, var the image list of the popup.
  using TMemoGetAutoCompleteImagesEvent = std::function<void(TObject* Sender, TImageList*& Images)>;
  // Sender, the entry, var the result, bOutput.
  using TMemoAutoMacroExecuteEvent =
      std::function<void(TObject* Sender, const std::wstring& AEntry, std::wstring& Result, bool bOutput)>;
  // Sender, var/the popup's height.
  using TMemoAutoCompletionHeightEvent = std::function<void(TObject* Sender, int& Height)>;
  QV_MEMO_EVENT(TMemoGetAutoCompletionListEvent, OnGetAutoCompletionList)
  QV_MEMO_EVENT(TMemoBeforeAutoCompletionEvent, OnBeforeAutoCompletion)
  QV_MEMO_EVENT(TNotifyEvent, OnStartAutoCompletion)
  QV_MEMO_EVENT(TMemoClassCompletionEntryEvent, OnClassCompletionEntry)
  QV_MEMO_EVENT(TMemoGetAutoCompleteImagesEvent, OnGetAutoCompleteImages)
  QV_MEMO_EVENT(TNotifyEvent, OnMemoCompletionLSP)
  QV_MEMO_EVENT(TNotifyEvent, OnAutoCompletion)
  QV_MEMO_EVENT(TNotifyEvent, OnCanceltAutoCompletion)
  QV_MEMO_EVENT(TNotifyEvent, OnExpandAbbreviationAtCursor)
  QV_MEMO_EVENT(TMemoAutoMacroExecuteEvent, OnAutoMacroExecute)
  QV_MEMO_EVENT(TMemoAutoCompletionHeightEvent, OnGetAutoCompletionHeight)
  QV_MEMO_EVENT(TMemoAutoCompletionHeightEvent, OnSaveAutoCompletionHeight)

 private:
  // ---- Completion state (one request at a time; see ShowFormAutoCompletion) ----
  bool FSpaceComplete = false;                  // an explicit request (Ctrl+Space, the commands)
  bool FWordComplete = false;                   // a word-completion request
  POINT FDotPoint{0, 0};                        // (column, row) where the text a pick replaces begins
  std::wstring FAutoCompletionToken;            // the token the list was built for
  std::wstring FUserMenuListString;             // the filter while the user menu is shown
  std::wstring FAutoSyntaxName;                 // "html", "svg", "css" or empty
  bool FAutoCompleteIncludeEmmet = true;        // ordinary lists also offer Emmet entries
  bool FTerminalMode = false;                   // file-name completion from FFolderList
  int FTerminalPromptLength = 0;
  std::vector<std::wstring> FLSPTriggerArray;   // a language server's trigger strings
  TMemoGetAutoCompletionListEvent FOnGetAutoCompletionList;
  TMemoBeforeAutoCompletionEvent FOnBeforeAutoCompletion;
  TNotifyEvent FOnStartAutoCompletion;
  TMemoClassCompletionEntryEvent FOnClassCompletionEntry;
  TMemoGetAutoCompleteImagesEvent FOnGetAutoCompleteImages;
  TNotifyEvent FOnMemoCompletionLSP;
  TNotifyEvent FOnAutoCompletion;
  TNotifyEvent FOnCanceltAutoCompletion;
  TNotifyEvent FOnExpandAbbreviationAtCursor;
  TMemoAutoMacroExecuteEvent FOnAutoMacroExecute;
  TMemoAutoCompletionHeightEvent FOnGetAutoCompletionHeight;
  TMemoAutoCompletionHeightEvent FOnSaveAutoCompletionHeight;
  std::wstring FCompletionPrefix;               // the typed text the list is filtered by
  bool FExplicitRequest = false;                // asked for (Ctrl+Space, a command) when collection began
  // The collectors of abbreviations and of everything but HTML, SVG and CSS; the class members
  // of the variable before a trigger, found by its declaration above the caret.
  bool CollectAbbreviationCompletion();
  bool CollectWordCompletion(bool bKeepList, TQvCustomMemoStyles& Styles);
  bool LoadClassMemberList(const std::wstring& Token, int HeadingRow, TQvCustomMemoStyles& Styles);
  // The host's entries for Token (OnGetAutoCompletionList), the style's user menu and the
  // document's words starting with Prefix (those not listed yet; returns how many) join the list.
  void AskHostForEntries(const std::wstring& Token, bool bUserMenu);
  void AddUserMenu(TQvCustomMemoStyles& Styles);
  int AddDocumentWords(const std::wstring& Prefix);

 public:

  // ===== Document map (QvMemo.DocumentMap.cpp) ==================================================
  // The miniature of the whole document beside the text area: painted by the frame into its own
  // bitmap and from there into the back bitmap at the text area's right; the page handle (a
  // see-through frame window) marks the rows the editor shows. The two line arguments are not
  // used; bScrolling: after a small scroll the map's last picture is shifted and only the rows
  // it uncovers are drawn.
  void DocumentMapPaint(int startLine, int endLine, bool bScrolling);
  // The frame's share of the map: painted whole, in scrolling mode after a small scroll
  // (bScrolled), deferred after an edit, or left as it is, by DocMapDrawType.
  void PaintDocumentMapInFrame(bool bScrolled);
  // Invalidates the map's strip alone, to be painted whole (nothing while closing, without a
  // map, or while the store is inside BeginUpdate).
  void DoInvalidateDocumentMap();
  // The preview timer: shows the preview while the pointer rests over the map, hides it and
  // stops once the pointer has left.
  void DocumentMapPreviewTimerTick(TObject* Sender);
  // A move without a button at (X, Y): over the map the preview follows (or the timer starts);
  // elsewhere a shown preview is hidden.
  void DocumentMapHover(int X, int Y);
  // The map font's character height for a map bitmap W pixels wide.
  int DocumentMapFontHeight(int W) const;
  // The map row shown at the map's top for the vertical bar's page, maximum and position, when
  // InnerHeight pixels of map show rows LineHeight high (at least 1).
  static int DocumentMapTop(int Page, int Max, int Pos, int InnerHeight, int LineHeight);
  class TQvMemoMapHandleForm* GetDocMapHandle() const { return FDocMapHandle; }
  QV_MEMO_PROP(TColor, DocumentMapBkColor)
  QV_MEMO_PROP(TColor, DocumentMapPageColor)
  QV_MEMO_PROP(TColor, DocumentMapPageColorBk)
  QV_MEMO_PROP(int, DocumentMapFontSize)
  QV_MEMO_PROP(bool, LetShowDocumentMapHandle)
  bool GetUpdateDocumentMap() const { return FUpdateDocumentMap; }
  void SetUpdateDocumentMap(bool Value) { FUpdateDocumentMap = Value; }
  bool GetUpdateDocumentMapInvalidate() const { return FUpdateDocumentMapInvalidate; }
  void SetUpdateDocumentMapInvalidate(bool Value) { FUpdateDocumentMapInvalidate = Value; }

  // ===== Parameter hints (QvMemo.ParamHint.cpp) ===================================================
  // The signature of the call the caret is in, above (or below) the caret, its current parameter
  // in bold. Decides, builds, sizes, places and shows the hint, or hides it.
  void PresentParameterHint(bool bUseHintString = false, bool bSignatureHelp = false);
  // Hides the hint window and the hover window; forgets the hint's column.
  void HideHint();
  TQvHintWindow* GetHintForm() const { return FHintForm; }
  // A language server's signatures for the call at the caret (entries "name(parameters)");
  // they replace the style's hint list until the style reads its list again.
  void ShowSignatureHelp(const TStringList& AList);
  // Ctrl+Shift+Space: the hint on request, unless hints are off, the text is read-only or
  // compared in diff mode.
  void PresentParameterHintByKey();
  // The typed character opens or closes an argument list ("(", ")" or the style's own).
  bool IsParameterHintChar(wchar_t Key) const;
  QV_MEMO_PROP(bool, EnableParamHint)
  QV_MEMO_PROP(bool, ShowParamHintBelow)
  QV_MEMO_PROP(TAutoHintParameters, AutoHintParameters)
  // Signatures the host supplies, "name(parameters)" separated by "¦"; used once by the next
  // hint and emptied when a hint finds nothing.
  QV_MEMO_PROP_STR(HintString)
  int GetHintLeft() const { return FHintLeft; }
  // A parameter hint is up and follows the caret.
  bool GetAllowAutoHint() const { return FAllowAutoHint; }
  // Before the built-in hint: a host that shows signatures itself sets bSent.
  using TMemoSignatureHintLSPEvent = std::function<void(TObject* Sender, bool& bSent)>;
  QV_MEMO_EVENT(TMemoSignatureHintLSPEvent, OnLSPSignatureHint)
 private:
  // Fills the hint window's list and parts for the call at the caret; false: nothing to show.
  bool SearchParameterHint(bool bUseHintString, bool bSignatureHelp);
  TQvHintWindow* FHintForm = nullptr;  // owned as a component of the control; made with it
  int FHintLeft = -1;                  // column of the call's opening character; -1 none
  bool FEnableParamHint = false, FShowParamHintBelow = false;
  TAutoHintParameters FAutoHintParameters = hpAuto;
  bool FAllowAutoHint = false;  // a parameter hint is up and follows the caret
  bool FHintShowing = false;    // the hint window is being shown
  std::wstring FHintString;
  TMemoSignatureHintLSPEvent FOnLSPSignatureHint;
 public:
  // ---- end of parameter hints ----

  // ===== Code and help-insight hints (QvMemo.CodeHint.cpp) =========================================
  // The description of a completion entry beside the list, or of the word under the resting
  // pointer (AString empty).
  void ShowHelpInsightHint(const std::wstring& AString, bool bEmmet, bool bWordInText, TObject* item);
  // The line panel shown while the vertical scroll bar's thumb is dragged: the top row's number.
  void ShowLinePanel();
  // The completion hint timer: the entry selected in the list gets its description.
  void OnAutoCompletionHintTimer(TObject* Sender);
  QV_MEMO_PROP(bool, EnableCodeHint)
  QV_MEMO_PROP(bool, ShowCodeHintBelow)
  // The expression around column cx of row cy (a call's arguments collapsed: "a.b().c"); xstart
  // receives its start column. Empty when (cx, cy) lies outside the text.
  std::wstring CodeAtPosXY(int cx, int cy, int& xstart);
  // The control's tool-tip request for the client point Pos: the host fills HintStr through
  // OnHintForWord / OnHintForToken. Answers 0 (show) or 1 (no tool-tip), as the message does.
  LRESULT CMHintShow(POINT Pos, std::wstring& HintStr);
  // The character under the pointer is not a blank (false beyond a row's end).
  bool IsWordAtMouseCursor();
  // The column and row under the pointer; (0, 0) off the text.
  void GetCaretXYAtCursor(POINT& p);
  const std::wstring& GetHelpInsightString() const { return FHelpInsightString; }
  POINT GetLastHintPos() const { return FLastHintPos; }
  // Sender, column, row, the word or token, var the hint, var Show.
  using TMemoHintForEvent = std::function<void(TObject* Sender, int x, int Y, const std::wstring& AValue,
                                               std::wstring& AHint, bool& Show)>;
  // Sender, the language server's completion item to resolve (the host answers through
  // UpdateCompletionItem).
  using TMemoCompletionResolveEvent = std::function<void(TObject* Sender, TQvCompletionItem& Item)>;
  QV_MEMO_EVENT(TMemoHintForEvent, OnHintForWord)
  QV_MEMO_EVENT(TMemoHintForEvent, OnHintForToken)
  QV_MEMO_EVENT(TMemoCompletionResolveEvent, OnMemoCompletionResolveLSP)
 private:
  bool FEnableCodeHint = false, FShowCodeHintBelow = false;
  std::wstring FHelpInsightString;  // the completion entry the hint was last shown for
  POINT FLastHintPos{0, 0};         // column and row of the last tool-tip request
  TMemoHintForEvent FOnHintForWord, FOnHintForToken;
  TMemoCompletionResolveEvent FOnMemoCompletionResolveLSP;
  // The steps of one ShowHelpInsightHint call and the state they share.
  struct THelpInsight;
  bool HintStyleAtCaret(THelpInsight& H);
  bool HintPositionUnderMouse(THelpInsight& H);
  bool HintTagUnderMouse(THelpInsight& H, int& Row, int& Column);
  bool HintMatchList(THelpInsight& H, std::wstring Word);
  void HintCSSDescription(THelpInsight& H, const std::wstring& Property, std::wstring Header);
  void HintHTMLDescription(THelpInsight& H, const std::wstring& Tag, const std::wstring& Attribute);
  void HintSize(THelpInsight& H);
  void HintPlace(THelpInsight& H);
 public:
  // ---- end of code hints ----

  // ===== Colour hint (QvMemo.ColorHint.cpp) ========================================================
  // The colour hint's timer: the pointer has rested; the hint over a colour literal is due.
  void OnColorHintTimer(TObject* Sender);
  // One step of the mouse-rest timer: the popup over the colour under the pointer (in the text
  // area, no button down, the editor focused); where there is none, the host's hover or else the
  // help-insight hint for the word there.
  void ShowColorHint();
  void HideColorHint();
  // The colour whose text covers caret column X of row Y, with Info filled; clNone when there
  // is none (Y outside the rows leaves Info as it was).
  TColor GetColorAtXY(int X, int Y, TColorHintInfo& Info);
  // The popup; null until first shown.
  class TColorHintForm* GetColorHint() const { return FColorHint; }
  // From the popup: the literal it describes is replaced with Text, or the host's colour dialog
  // opens on it. Both hide the popup, and do nothing more when the literal's text is no longer
  // where it was found.
  void ColorHintPick(const std::wstring& Text);
  void ColorHintOpenDialog();
  QV_MEMO_PROP(bool, EnableColorHint)
  // A language-server host may show a hover itself where no colour is: it sets bValue then.
  using TOnHoverRequest = std::function<void(TObject* Sender, bool& bValue)>;
  QV_MEMO_EVENT(TOnHoverRequest, OnHoverRequest)
 private:
  bool ColorHintLiteralIntact();
  bool FEnableColorHint = false;
  class TColorHintForm* FColorHint = nullptr;  // owned as a component of the control
  std::wstring FColorHintText;                 // the literal as it read when the popup showed
  TOnHoverRequest FOnHoverRequest;
 public:
  // ---- end of colour hint ----

  // ===== Image hint (QvMemo.ImageHint.cpp) =========================================================
  // True when (column, row) holds a quoted path to a picture (whether or not it loads); a picture
  // that loads is shown above the row (below it at the top), its size under it.
  bool ShowImageHint(int column, int row);
  void HideImageHint();
  // The quoted text around (column, row) when it names a picture file (ImagePathAt); false while
  // closing or for a row outside the document.
  bool IsImageFileAt(int column, int row, std::wstring& path);
  // The hint's window: null until the first picture is shown.
  class TImageHintForm* GetImageHint() const { return FImageHint; }
  QV_MEMO_PROP(bool, EnableImageHint)
 private:
  bool FEnableImageHint = false;
  TImageHintForm* FImageHint = nullptr;  // made on first use; owned as a component of the control
 public:
  // ---- end of image hint ----

  // ===== Fold hint (QvMemo.FoldHint.cpp) ===========================================================
  // The fold preview: a small window under row index showing Text, or without a text the rows
  // the fold headed there hides. Resting the pointer on a fold glyph shows it; moving off hides it.
  void ShowFoldHint(int index, const std::wstring& Text);
  void HideFoldHint();
  // The preview window (null until first shown) and the rows it shows.
  TPopupWindow* GetFoldHint() const;
  TQvFoldHintWindow* GetFoldHintForm() const;
  const std::vector<std::wstring>& GetFoldHintLines() const;
  QV_MEMO_PROP(bool, AllowFoldHint)
  // ---- end of fold hint ----

  // ===== Mini tool bar and the hint popups as a whole (QvMemo.MiniToolbar.cpp) =====================
  // Every popup of the editor goes (the editor hides, its tab is left, its window deactivates).
  void HideHintPopups();
  QV_MEMO_PROP(bool, ShowMiniToolbar)
  // The host that runs the mini tool bar's commands (the main window); not owned.
  IMiniToolbarCommands* GetMiniToolbarCommands() const { return FMiniToolbarCommands; }
  void SetMiniToolbarCommands(IMiniToolbarCommands* Value) { FMiniToolbarCommands = Value; }
  // After a mouse selection released at client (X, Y): with the setting on, something selected
  // and the editor not one side of a comparison, the mini tool bar (made on first use, then
  // reused) shows near that point, inside the editor and above the pointer when there is room.
  void ShowMiniToolbar(int X, int Y);
  // Closes the mini tool bar when it shows (a key, a press in the editor, the popups going).
  void CloseMiniToolbar();
  // True while the editor shows one side of a comparison.
  bool InTextDiffMode() const;
 private:
  class TMiniToolbar* FMiniToolbar = nullptr;  // owned as a component; made on first use
 public:
  TMiniToolbar* GetMiniToolbar() const { return FMiniToolbar; }
 private:
  bool FShowMiniToolbar = false;
  IMiniToolbarCommands* FMiniToolbarCommands = nullptr;
 public:
  // ---- end of mini tool bar ----

  // ===== Line tokenizer and row states (QvMemo.Tokenizer.cpp) ===================================
  // Every row's stored state is the tokenizer state at the END of the row (with the row's own
  // state changes in LineStyleList); a row starts from the stored state of the row above. Row
  // states are written and read under the line store's lock on both threads, because the worker
  // writes them too. The GUI thread scans with FStyles and its own pattern cache, the worker with
  // FStylesThread and another: the two never share a style pointer or a compiled pattern.
  //
  // Resets State to the state at a line start (the here-document word, the row's state list,
  // the tag group, the comment depth and a few saved fields stay; see the definition).
  void ClearStyle(TStyle& State, bool bFolding);
  // Recomputes highlighting and folding from row nStart: its state and those below are stale and
  // the worker is asked to redo both.
  void CheckForNodes(int nStart) override;
  // The state at the end of row stopat, computed from the nearest cached row above and stored
  // into every row it passes (the form without aStyle drops the result).
  void GetUpStyle(int stopat, bool bFolding) override;
  void GetUpStyle(int stopat, bool bFolding, TStyle& aStyle);
  // Advances Style over row LineNo on the GUI thread: the whole row for Start 0 and Stop -1,
  // else Stop characters from column Start (1-based). GetUpLineStyleFromThread is the one scan
  // for both threads (bThread: the worker's rows, style set and pattern cache; bThreadInSync:
  // the worker's set and cache while the GUI thread runs it for the worker). Always false.
  virtual bool GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding);
  bool GetUpLineStyleFromThread(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding,
                                bool bCheckSpelling, bool bThread, bool bThreadInSync);
  // Appends a bracket met by the tokenizer to the row's Braces1..3 by its place in FLeftBraces
  // or FRightBraces (1..3); la null: the row's own attribute, taken under the store's lock.
  virtual void AddBrace(wchar_t ch, int row, TAttribute* la);
  // The style set serving a script type (FStyles for none, markup or a set not loaded).
  TQvCustomMemoStyles* SyntaxStylesFromScriptType(TScriptType st);
  // Switches the GUI thread's current set (FStyles, FOldStyles) for script type st while a row
  // is read, under Lock; the thread forms switch FStylesThread / FOldStylesThread only.
  TQvCustomMemoStyles* SetHtmlStylePointer(TScriptType st, TStyle& State, bool bSetOld);
  void SetHtmlStylePointerOld(TStyle& State);
  TQvCustomMemoStyles* SetHtmlThreadStylePointer(TScriptType st, TStyle& State, bool bSetOld);
  void SetHtmlThreadStylePointerOld(TStyle& State);
  // 1 when column X of row line (from 0) is in a comment or line comment, 2 in a string, else 0.
  int IsCommentOrString(int line, int X);
  // Patterns of the syntax files cannot stall the editor: a match that needs more steps than
  // this counts as no match.
  static constexpr uint32_t kUserPatternMatchLimit = 200000;

  // ===== Syntax styles (QvMemo.Styles.cpp) ======================================================
  // The GUI thread's style set; null without a syntax. Sets are shared pointers because one set
  // may fill several slots (the HTML set is also HtmlStyle, the ASP.NET code set both the ASP and
  // the JavaScript slot) and a slot may outlive the load that filled it. Every setter here
  // ignores values while the editor is closing.
  void SetSyntaxStyles(std::shared_ptr<TQvCustomMemoStyles> Value);
  TQvCustomMemoStyles* GetSyntaxStyles() const { return FStyles.get(); }
  // Hands the GUI set over and leaves the editor without one (the loader moves a nested load's
  // set into a sub-syntax slot).
  std::shared_ptr<TQvCustomMemoStyles> TakeSyntaxStyles();
  // The worker thread's set: its own instance (TQvCustomMemoStyles::Clone), never the GUI set,
  // so the loader can free the GUI set and the tokenizer can write ScriptType on either thread
  // without a race. Replaced only while the worker is between jobs (the worker guards the call).
  void SetSyntaxStylesThread(std::shared_ptr<TQvCustomMemoStyles> Value);
  TQvCustomMemoStyles* GetSyntaxStylesThread() const { return FStylesThread.get(); }
  // The sets of the languages embedded in an HTML document and the host HTML set itself.
  void SetHtmlStyle(std::shared_ptr<TQvCustomMemoStyles> Value);
  void SetHtmlStyleASP(std::shared_ptr<TQvCustomMemoStyles> Value);
  void SetHtmlStylePHP(std::shared_ptr<TQvCustomMemoStyles> Value);
  void SetHtmlStyleJS(std::shared_ptr<TQvCustomMemoStyles> Value);
  void SetHtmlStyleVB(std::shared_ptr<TQvCustomMemoStyles> Value);
  void SetHtmlStyleCSS(std::shared_ptr<TQvCustomMemoStyles> Value);
  void SetHtmlStyleCF(std::shared_ptr<TQvCustomMemoStyles> Value);
  void SetHtmlStyleSVG(std::shared_ptr<TQvCustomMemoStyles> Value);
  TQvCustomMemoStyles* GetHtmlStyle() const { return FHtmlStyle.get(); }
  TQvCustomMemoStyles* GetHtmlStyleASP() const { return FHtmlStyleASP.get(); }
  TQvCustomMemoStyles* GetHtmlStylePHP() const { return FHtmlStylePHP.get(); }
  TQvCustomMemoStyles* GetHtmlStyleJS() const { return FHtmlStyleJS.get(); }
  TQvCustomMemoStyles* GetHtmlStyleVB() const { return FHtmlStyleVB.get(); }
  TQvCustomMemoStyles* GetHtmlStyleCSS() const { return FHtmlStyleCSS.get(); }
  TQvCustomMemoStyles* GetHtmlStyleCF() const { return FHtmlStyleCF.get(); }
  TQvCustomMemoStyles* GetHtmlStyleSVG() const { return FHtmlStyleSVG.get(); }
  // The hyperscript set has no property setter: the loader writes the field as it is.
  TQvCustomMemoStyles* GetHtmlStyleHyperscript() const { return FHtmlStyleHyperscript.get(); }
  void SetHtmlStyleHyperscriptField(std::shared_ptr<TQvCustomMemoStyles> Value) {
    FHtmlStyleHyperscript = std::move(Value);
  }
  // The file name of the ASP language of the last HTML load.
  const std::wstring& GetASPLanguage() const { return FASPLanguage; }
  void SetASPLanguage(const std::wstring& Value);
  // The styles in force just left of the caret (an embedded language's, else the editor's own);
  // null while closing or without a syntax. The arguments are not used.
  TQvCustomMemoStyles* GetStyleAt(int cx, int cy);
  TQvCustomMemoStyles* GetStyleAtCursor();
  // The styles in force at column cx of row cy itself: the state after row cy - 1 advanced over
  // the first cx characters of row cy (left in State); the editor's own styles when no embedded
  // language's are loaded; null while closing.
  TQvCustomMemoStyles* GetStyleAt(int cx, int cy, TStyle& State);
  // The embedded language in force at column X of row LineNo, from the state advanced as above
  // (left in State); scCSS inside the quoted value of a style attribute; scNone while closing.
  TScriptType ScriptTypeAtLine(int LineNo, int X, TStyle& State);
  // The name of the HTML tag that encloses column col of row row ("/p" for a closing tag), read
  // backwards over rows; row and col move to the start of the name. Empty outside a tag, on the
  // "<" itself, outside HTML documents and, with bOnlyPastName, while the position lies within
  // the name on its own row.
  std::wstring GetTagNameAt(int& row, int& col, bool bOnlyPastName);
  // Column col of row row lies inside the double-quoted value of the style attribute of the
  // enclosing HTML tag.
  bool IsCSSStyleAttribute(int row, int col);
  // The tokenizer state in force at column X (from 0) of row line: the last entry of the row's
  // state list that starts at or before X; the default entry without syntax styles.
  void GetSyntaxStateAt(int line, int X, TLineStyle& State);
  void FreeSyntaxStyles();

  // ===== Folding: opening and closing folds (QvMemo.Folding.cpp) ================================
  // Closing a fold hides the rows after its head down to its end (with their continuation
  // rows) through the store; opening shows them. Nothing happens while folding is not active
  // (not allowed, no region nodes, hex view) or for a fold that ends on its head row.
  bool GetRegionNodes() override;
  // Flips the node or user fold (ToggleNode) or the region (ToggleRegion) headed at Line.
  // Opening without bAll keeps nested closed folds closed; bAll opens everything inside.
  // Without bSilent the selection is cleared, the bar refreshed and the caret put on Line.
  virtual void ToggleNode(int Line, bool bSilent, bool bAll);
  virtual void ToggleRegion(int Line, bool bSilent, bool bAll);
  // Sets the fold at Index open or closed; the rows inside follow it and nested folds open.
  // Closing (not silent) puts the caret on the top row, or the nearest shown row above it.
  void OpenNode(int Index, bool AOpen, bool bInvalidate = true, bool bSilent = false);
  void OpenRegion(int Index, bool AOpen, bool bInvalidate = true);
  // Opens everything; bResetNodeData also clears the fold data and asks the worker anew.
  void OpenAllNodes(bool bSilent, bool bResetNodeData);
  // Closes every outermost fold (top line and caret to the start), every node and region below
  // the outermost level, or those inside the fold (the region) headed at Start.
  void CloseAllNodes();
  void CloseAllNestedNodes();
  void CloseNestedNodes(int Start);
  void CloseNestedRegions(int Start);
  // The nearest shown fold head at or above Index: Kind 0 node or user fold, 1 region, 2 any;
  // a fold opening and ending on one row does not count. -1 for none.
  int FindNearestNodeLine(int Index, int Kind);
  void CloseNearestNode();
  void CloseNearestRegion();
  // Opens the closed fold covering or headed at row cy (the caret row when cy < 0).
  void OpenNearestNode(int cy, bool bSilent);
  void OpenNearestRegion(int cy, bool bSilent);
  // Opens what hides any row of From..To.
  void OpenHiddenLines(int From, int To);
  // Opens, with everything nested, the fold that hides row line.
  void OpenNodesOnHiddenLine(int line) override;
  // True when the client point lies on the placeholder after a closed head, which it opens.
  bool PointOnFoldEllipsis(POINT P);
  // Recomputes the fold enclosing the caret (CurFoldStart, CurFoldEnd); true when it changed.
  bool CheckFoldHighlight();

  // ===== Fold glyphs and the placeholder (QvMemo.FoldGlyphs.cpp) ================================
  // The glyph of State (1 closed, 2 open) in style Style (NodeIndex, 0..13; others draw nothing)
  // inside Box, anti-aliased, with pens trunc(dpi / 96 x the style's factor). Color clNone takes
  // the style's own colour: MarginLineColor, or one derived from the theme for the odd styles
  // 1 to 9.
  void DrawFoldGlyph(TCanvas& Canvas, TGdiGraphics& Graphics, TColor Color, int State, int Style, RECT Box);
  TColor ThemedFoldGlyphColor(TCanvas& Canvas, int State) const;
  // The sign 20 pixels after the text of row Index, which heads a closed fold: "{...}" on the
  // background of the syntax's fold mark style, or "..." in a box (green without a syntax, in
  // the mark's text colour with one; twice as thick around a bold mark).
  void DrawFoldPlaceholder(TCanvas& Canvas, int Index, const RECT& Rect);
  // One step of the glyphs' fade in or out (FoldNodeFadeTimer): counts the fade record down,
  // stops the timer after the last step and repaints the gutter strip.
  void FoldNodeFadeTimerTick();

  // ===== Changes over many lines at once ==========================================================
  // Set while a command or an undo step rewrites many rows in one go.
  QV_MEMO_PROP(bool, ReplaceAll)
  // ===== Highlight lists (QvMemo.FindLists.cpp) ==================================================
  // The find-all list becomes the lines of ws; its three options go into FindAllSettings.
  void AddHighlightFindToList(const std::wstring& ws, bool bCase, bool bWord, bool bSkipTags);
  // Adds the text unless the list holds it already (compared exactly).
  void AddHighlightSelectionToList(const std::wstring& ws);
  void AddHighlightWordToList(const std::wstring& ws);
  // bInstant deletes only the temporary entries (ending in U+007F); otherwise ws is deleted
  // when listed, and an absent or empty ws empties the list when bGreedy.
  void RemoveHighlightSelectionFromList(const std::wstring& ws, bool bGreedy, bool bInstant);
  void RemoveHighlightWordsFromList(const std::wstring& ws, bool bGreedy, bool bInstant);
  void AddHighlightExpression(const std::wstring& AString, bool bMatchCase, bool bMatchWholeWord, bool bMatchRegEx,
                              TColor BackgroundColor, TColor TextColor);
  // Deletes the first expression with that text.
  void RemoveHighlightExpression(const std::wstring& AString);
  // The client pixel (FX, FY) lies in one of the language server's highlighted ranges.
  bool IsTokenHighlighted(int FX, int FY);

  // ===== Find in the document (QvMemo.Find.cpp) =================================================
  // Finds SearchStr (lines parted by any line break) from the caret down or up (frUpward),
  // selects it and puts the caret at its end. A range (xSelEndY >= 0) limits the search to
  // it, by column too in column mode. bInc is not used.
  bool FindText(const std::wstring& SearchStr, TQvFindOptions Options, int xSelStartX, int xSelStartY, int xSelEndX,
                int xSelEndY, bool bInc);
  // The text position (a line break counted as 2) of the next (frDownward) or previous
  // occurrence of SearchStr in rows without their trailing blanks; -1 when there is none.
  int64_t FindTextPos(const std::wstring& SearchStr, TQvFindOptions Options);
  // Selects a match given as text positions (line breaks counted as 2), caret at its end.
  void ShowFindSelection(int64_t nStart, int nLength);
  // Selects a match given as logical line, column and length, in which a line break counts
  // BreakLength characters (two, as the editor's own positions count it; one in a text whose
  // lines end in a line feed alone).
  void ShowFindSelection(int nLine, int nPosX, int nLen, int BreakLength = 2);
  // The search bar's events: find its text from the start or the selection, and find on.
  void IncrementSearch(TObject* Sender, bool& bFound);
  void IncrementSearchNext(TObject* Sender, bool bDown, bool& bFound);
  // The search bar the incremental search reads (not owned; nullptr when none is open).
  IMemoFindBar* GetFindForm() const { return FFindForm; }
  void SetFindForm(IMemoFindBar* Value) { FFindForm = Value; }
  // Wrapping around at the document end: allowed, with a beep, after the question (when not empty).
  QV_MEMO_PROP(bool, SearchContinue)
  QV_MEMO_PROP(bool, SearchContinueBeep)
  QV_MEMO_PROP_STR(SearchContinueMessage)

  // ---- Pattern hooks and the incremental-search event (QvMemo.RegEx.cpp, QvMemo.Find.cpp) ----
  // The host may answer the patterns of the syntax's pattern blocks: with a side's subject and
  // match hooks set, a row's scan hands the row over once (the text and the end of the range
  // read) and asks for each pattern from a 1-based position, the answer being the 1-based
  // position and the text of the first match (-1 and empty: none), instead of matching with the
  // editor's own compiled patterns. The GUI thread's scans call OnRegExSubject / OnRegExMatch,
  // the background thread's scans the ...Thread twins, directly from that thread; a host keeps
  // one pattern state per calling thread. The worker's twins may be connected again while it
  // runs (the editor moving to another window): each side's hooks are one shared set, replaced
  // whole under a lock, and a scan holds the set it took. Without hooks nothing changes.
  using TRegExSubjectEvent = std::function<void(const std::wstring& sBuf, int len)>;
  using TRegExMatchEvent =
      std::function<void(const std::wstring& sFind, int index, std::wstring& sFindExpr, int& nFindPos)>;
  using TRegExMatchNextEvent = std::function<void(std::wstring& sFindExpr, int& nFindPos)>;
  // The incremental search starts or its text changes (Active) or it ends (not Active).
  using TMemoIncrementalChange =
      std::function<void(TObject* Sender, const std::wstring& SearchString, bool Active)>;
  struct TRegExHooks {
    TRegExSubjectEvent Subject;
    TRegExMatchEvent Match;
    TRegExMatchNextEvent MatchNext;
  };
  TRegExSubjectEvent GetOnRegExSubject() const;
  void SetOnRegExSubject(TRegExSubjectEvent Value);
  TRegExMatchEvent GetOnRegExMatch() const;
  void SetOnRegExMatch(TRegExMatchEvent Value);
  TRegExMatchNextEvent GetOnRegExMatchNext() const;
  void SetOnRegExMatchNext(TRegExMatchNextEvent Value);
  TRegExSubjectEvent GetOnRegExSubjectThread() const;
  void SetOnRegExSubjectThread(TRegExSubjectEvent Value);
  TRegExMatchEvent GetOnRegExMatchThread() const;
  void SetOnRegExMatchThread(TRegExMatchEvent Value);
  TRegExMatchNextEvent GetOnRegExMatchNextThread() const;
  void SetOnRegExMatchNextThread(TRegExMatchNextEvent Value);
  QV_MEMO_EVENT(TMemoIncrementalChange, OnIncrementalChange)
  // The hooks of one side (ThreadSide: the background thread's); null unless both its subject
  // and its match hook are set.
  std::shared_ptr<const TRegExHooks> GetRegExHooks(bool ThreadSide) const;
  // Pattern through Hooks on Subject (read up to Stop) from the 0-based From: true with the
  // match's 0-based Start and Length. The subject goes over only while SubjectGiven is false.
  // A host that throws answers no match.
  static bool HostRegExAt(const TRegExHooks& Hooks, const std::wstring& Subject, int Stop, bool& SubjectGiven,
                          const std::wstring& Pattern, int From, int& Start, int& Length);
  // The search bar has closed: the incremental search ends (OnIncrementalChange, not Active).
  void IncrementSearchClosed(TObject* Sender);

 private:
  void ChangeRegExHooks(bool ThreadSide, const std::function<void(TRegExHooks&)>& Change);
  mutable TCriticalSection FRegExHooksLock;
  std::shared_ptr<const TRegExHooks> FRegExHooks[2];  // the GUI thread's, the background thread's
  TMemoIncrementalChange FOnIncrementalChange;

 public:

  // ===== Find and word highlights (QvMemo.PaintHighlights.cpp) ==================================
  // Draws the occurrences of one highlight kind over row Line once its text is drawn: the
  // smart-highlight word (SmartWord), the last find-all results (Finds), the highlight selections
  // (Selections; it also lifts the whole-word rule of the smart-highlight call), the highlight
  // expressions (Expressions, which wins over the other flags) or the highlight words (none of
  // them). Rect is the row band of the text area, TextOrigin the x of the row text's column 0.
  void PaintRowHighlights(TCanvas& Canvas, int Line, const RECT& Rect, int TextOrigin, bool Finds,
                          bool CaseSensitive, bool Selections, bool SmartWord, bool DocMap,
                          bool Expressions = false);
  // The background of the n-th highlight word or selection: Colour half over the editor's
  // background, its hue turned by a step of n; and the text colour that reads on it.
  TColor RotatedHighlightColour(TColor Colour, int n) const;
  TColor HighlightContrastColour() const;
  // The options and range of the last find-all search, whose results the highlights show.
  TFindAllSettings& GetFindAllSettings() { return FFindAllSettings; }
  // ===== Spell checking (QvMemo.Spell.cpp) ======================================================
  // The editor holds no dictionary: it cuts text into words and asks OnSpellCheck about each
  // one. The misspelt ones are kept per row in the attribute's SpellList (1-based column and
  // length) and underlined by the painter. A row whose SpellCheck flag is set (an edit, a
  // rewrap, UpdateSpellCheck) is checked again by the worker's spelling pass. Checking is off
  // until OnAllowSpellCheck answers True.
  //
  // Checks the span of row LineNo from the 1-based column lx, len characters long (cut at the
  // row's end), appending a mark to la.SpellList for every misspelt word; the caller empties
  // the list before a row's first span. Called on the worker; nothing while closing, and with
  // checking off or no OnSpellCheck handler the list is emptied.
  void SpellCheck(int LineNo, int lx, int len, TAttribute& la);
  // The word at column cx (from 0) of row cy, cut by the caret-word delimiters; with bSelect
  // it also becomes the selection (the caret stays, nothing repaints). Empty at or after the
  // row's end and on a delimiter.
  std::wstring SpellWordAt(int cx, int cy, bool bSelect);
  std::wstring SpellWordAtCursor(bool bSelect) {
    return SpellWordAt(FCaretSet.CurX, FCaretSet.CurY, bSelect);
  }
  // The word at the caret (else the selection there is) replaced by W, in one undo step.
  void SpellReplaceWordAtCursor(const std::wstring& W);
  // Every row's marks are dropped and the row flagged for a new check (after a dictionary
  // change); nothing while closing or with checking off.
  void UpdateSpellCheck();
  // OnAllowSpellCheck's answer; False without a handler.
  bool GetAllowSpellCheck() const;
  // What the worker's spelling pass asks its caller, on the worker inside the job: whether to
  // check a row that is not flagged (one never checked since the document was loaded), and the
  // 0-based column spans [first, second) of a row's text to check (the syntax's comments and
  // strings). Without them: flagged rows only, each whole.
  struct TSpellPassHooks {
    std::function<bool(int Row)> AlsoUnflagged;
    std::function<std::vector<std::pair<int, int>>(int Row, const std::wstring& Text)> Spans;
  };
  // The worker's spelling pass, run on the worker's thread: the rows from the top row to the
  // last visible row that are flagged (or that Hooks adds) are checked again, in the spans
  // Hooks gives. The view's range and the settings are read on the GUI thread, the rows inside
  // a job, and the marks are stored and repainted on the GUI thread, only where the row still
  // holds the text that was checked. False when nothing was checked (halted, closed, checking
  // off, no row to check).
  static bool SpellPassFromThread(TMemoWorkerLink& Link, const TSpellPassHooks& Hooks = {});
  QV_MEMO_EVENT(TMemoSpellCheckEvent, OnSpellCheck)
  QV_MEMO_EVENT(TMemoAllowSpellCheckEvent, OnAllowSpellCheck)
  QV_MEMO_PROP(TColor, SpellLineColor)
  QV_MEMO_PROP(int, SpellLineWidth)

  // ===== Abstract operations that TQvMemo fills (in QvMemo.Component.cpp) =======================
  virtual void DrawClipTabStops() = 0;
  virtual void AnnotationBarPaint(TObject* Sender) = 0;
  virtual void AnnotationPanelBarClick(TObject* Sender) = 0;
  virtual void LinesDeleted(int Count) = 0;
  virtual void DrawLineOverlay(int Line) = 0;
  void ExitExpandClip() override = 0;
  virtual void ExpandClip() = 0;
  virtual void LinesInserted(int Count) = 0;
  virtual void DrawAnnotationLine(int Line) = 0;

  // ===== Host services for the line store and the undo list (QvMemo.Hosts.cpp) ==================
  bool GetHandleCSV() const override;
  void SetHasTabs(bool Value) override;
  int GetCellWidth() const override { return FViewport.GetCell().W; }
  int TextFitCount(const std::wstring& S, int MaxWidth) override;
  int TextWidth(const std::wstring& S) override;
  void SetWordWrapHScroll(bool Value) override { FWordWrapHScroll = Value; }
  bool GetOpeningFile() const override { return FOpeningFile; }
  void SetOpeningFile(bool Value) override { FOpeningFile = Value; }
  int GetHexSelectionLength() override;
  bool GetHexTextAsAscii() const override { return FHexTextAsAscii; }
  std::wstring GetFontName() const override { return FFontName; }
  void SetUpdating(bool Value) override { FUpdate = Value; }
  bool GetAllowNodes() const override { return FAllowNodes; }
  void SetAllowNodes(bool Value) { FAllowNodes = Value; }
  void Refresh() override;
  bool GetDetectUTF8() const override { return FDetectUTF8; }
  void SetDetectUTF8(bool Value) { FDetectUTF8 = Value; }
  bool GetDetectAll() const override { return FDetectAll; }
  void SetDetectAll(bool Value) { FDetectAll = Value; }
  int GetCodePageXML() const override { return FCodePageXML; }
  void SetCodePageXML(int Value) { FCodePageXML = Value; }
  void DetachLinesOnChange() override;
  void AttachLinesOnChange() override;
  void DetachFontOnChange() override;
  void AttachFontOnChange() override;
  void ShowMessage(const std::wstring& text) override;
  void UndoChange() override;
  bool GetAutoIndent() const override { return FAutoIndent; }
  void SetAutoIndent(bool Value) override { FAutoIndent = Value; }
  int GetClipTabs() const override { return FClipTabs; }
  int GetClipTabIndex() const override { return FClipTabIndex; }
  bool IsDestroying() const override;
  void DebugWrite(const std::wstring& ws, bool bHeading) override;
  void ReadLanguageValue(const std::wstring& section, const std::wstring& key, std::wstring& value) override;
  int GetLineLength(int line) override { return WLineLength(line); }
  // ---- What a syntax load sets in the editor (QvSyntaxTarget.h) ----
  TQvCustomMemoStyles* SyntaxSet() const override { return GetSyntaxStyles(); }
  std::shared_ptr<TQvCustomMemoStyles> TakeSyntaxSet() override { return TakeSyntaxStyles(); }
  void PutSyntaxSet(std::shared_ptr<TQvCustomMemoStyles> Styles) override { SetSyntaxStyles(std::move(Styles)); }
  void PutWorkerSyntaxSet(std::shared_ptr<TQvCustomMemoStyles> Styles) override {
    SetSyntaxStylesThread(std::move(Styles));
  }
  void PutEmbeddedSyntaxSet(TScriptType Slot, std::shared_ptr<TQvCustomMemoStyles> Styles) override;
  void SetEmbeddedAspName(const std::wstring& Name) override { SetASPLanguage(Name); }
  bool GetEmbeddedSyntaxes() const override { return GetHtmlMultiSyntax(); }
  void SetEmbeddedSyntaxes(bool Value) override { SetHtmlMultiSyntax(Value); }
  void SetSyntaxCaseSensitive(bool Value) override { SetCaseSensitive(Value); }
  void SetSyntaxTagsCaseSensitive(bool Value) override { SetTagsCaseSensitive(Value); }
  void SetSyntaxUrlAware(bool Value) override { SetUrlAware(Value); }
  void SetSyntaxXml(bool Value) override { SetXML(Value); }
  void MarkSyntaxHtml() override;
  bool IsSyntaxHtml() const override { return GetIsHtml(); }
  // ---- What the undo steps ask of the editor (QvMemoUndoEditor.h) ----
  TQvMemoStrings* UndoLines() override { return FLines.get(); }
  int WrapStartRow(int row) const override;
  int VisualColumn(int row, int x) override;
  void SetWordWrapping(bool Value) override;
  void RewrapRows(int from, int last) override;
  void SelectRange(int sx, int sy, int ex, int ey, bool bRedraw) override;
  void SelectRangeSilent(int sx, int sy, int ex, int ey) override;
  void GetSelectionRange(int& sx, int& sy, int& ex, int& ey) const override;
  std::wstring SelectedText() const override;
  std::vector<TMultiCursorPos>& MultiCursors() override { return FCaretSet.MultiCursors; }
  void MultiCursorsRestored() override {
    if (FOnSelectionChange) FOnSelectionChange(this, true);
  }
  void SetChangeHistoryFlag(bool bUndo, bool Value) override;
  void ResetStylesFrom(int row) override;
  void RepaintRows(int first, int last) override;
  bool RefreshAllowed() const override { return FLetRefresh; }
  void SetViewTop(int Value) override;
  void RecountViewTop() override;
  void SetBulkChange(bool Value) override;
  void SetDocumentModified() override;
  void LoseSavedState() override;
  void SetAsciiRows(bool Value) override { FIsASCII = Value; }
  void InsertAtSelection(const std::wstring& Text, bool bInsertAtBOL) override;
  void DeleteSelected() override;
  bool DeleteRow(int index) override;
  void InsertRow(int index, const std::wstring& Text) override;
  std::wstring WholeTextLF() const override;
  void SetWholeTextLF(const std::wstring& Text) override;
  void SetColumnBlock(int vsx, int vex) override;
  void DeleteColumnBlock(bool bDelChar, bool bBackSpace) override;
  void WriteColumnText(const std::wstring& Text, bool bAllColumns, bool bDropMoveText) override;
  void RestoreColumnText(const std::wstring& Text, int sy, int vx) override;
  std::vector<std::wstring> ColumnRows(const std::wstring& Text) const override;
  void CurrentCommentStrings(bool bBlock, std::wstring& cs, std::wstring& ce) override;
  void CommentRows(const std::wstring& cs, const std::wstring& ce) override;
  void UnCommentRows(const std::wstring& cs, const std::wstring& ce) override;
  void IndentRows() override;
  void UnIndentRows() override;
  void MoveRowsUp() override;
  void MoveRowsDown() override;
  void JoinRows(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces) override;
  void AlignColumns(const std::wstring& del, bool bTabs, bool bRemoveString, int aSize) override;
  void IndentRowsByFold() override;
  void DeleteBlankRows(int from, int to) override;
  void CompressRows(bool bPreserveOneBlankLine) override;
  void RemoveTrailingBlankRows() override;
  void ConvertTabsToSpaces() override;
  void ConvertSpacesToTabs(bool bLeadingOnly) override;
  void RemoveCharacters(const std::wstring& ws) override;
  void RemoveZeroWidthSpaces() override;
  void InsertTextInRows(int from, int to, const std::wstring& wStart, const std::wstring& wEnd, bool bNonBlankStart,
                        bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines, int nInc) override;
  void ConvertCodePage(uint32_t cp) override;
  void BeginHexEdit() override;
  void EndHexEdit() override;
  // ---- Column mode (QvMemo.Column.cpp) ----
  // Column mode on or off: the release flag cleared, OnColumnModeChange fired, the font's cell
  // measured again when the face is proportional, the view and caret placed.
  void SetColumnMode(bool Value) override;
  void SetColumnModeValue(bool Value) override { FColumnMode = Value; }

 protected:
  // ===== Construction and the private helpers, under the files that define them ================
  // ---- Font measuring helpers (QvMemo.Clone.cpp) ----
  // Puts Font (its height scaled to the DPI from DesignHeight, when given) on the control's,
  // the back bitmap's and the map's canvases; returns the plain face's metrics and decides
  // whether bold and italic may be drawn.
  TEXTMETRICW ApplyFontToCanvases(TFont& Font, int DesignHeight);
  // Font's size with the zoom step, at least one point.
  int ZoomedSize(const TFont& Font) const;
  // The fixed-pitch face column mode measures when the font is proportional.
  void UseFixedPitchStandIn(const TFont& Font);
  // The font quality on every canvas; a changed face or size re-lays the view out.
  void FinishFontChange(TFont& Font, const std::wstring& OldName, int OldSize);
  // ---- Construction (QvMemo.Lifecycle.cpp) ----
  // Use Create (TQvMemo) or CreateAndSetDataFolder: the second phase must run.
  explicit TQvCustomMemo(TComponent* AOwner);

  void CreateParams(TCreateParams& Params) override;

  // ---- Folding helpers (QvMemo.Folding.cpp) ----
  bool FoldOperationsActive();
  const TAttribute& FoldRow(int Row) const;
  void ClearClosedFlags(int Row);
  void CaretToTopAfterClose();
  int SetFoldRows(int Index, int End, bool AHide);
  void ToggleFold(int Index, bool bSilent, bool bAll, bool bRegion);
  void SetFold(int Index, bool AOpen, bool bInvalidate, bool bSilent, bool bRegion);
  void FinishFoldWalk();
  // Closes the open heads in From..To (nodes too when bNodes; deeper than MinLevel unless 0).
  void CloseFoldsIn(int From, int To, bool bNodes, int MinLevel);
  void OpenNearestFold(int cy, bool bSilent, bool bRegion);
  int FoldEndForHighlight(int from);
  // The fold column of the gutter (or the rows ay..by of the gutter) invalidated without
  // erasing; bDiffMode paints the whole gutter.
  void InvalidateFoldColumn(bool bFullPaint, int ay, int by, bool bDiffMode);
  // ---- Row attributes (QvMemo.Attributes.cpp) ----
  // A fresh attribute with creation values that belongs to no row (the scratch object).
  TAttribute* ScratchAttribute();
  // The table of row states, made on first use; the caller holds the store's lock.
  class TRowStates& RowStates();
  // The stored state of row (its change list only WithList): the table's, else what the row's
  // attribute holds. The caller holds the store's lock.
  void ReadRowState(int row, TStyle& Out, bool WithList);

 private:
  // ---- Word wrap helpers (QvMemo.Wrap.cpp) ----
  // A position a rewrap keeps at its offset in its logical line (X null: the row's start).
  struct TWrapPoint {
    int* X;
    int* Y;
  };
  // Asked after each line rewrapped: the lines done and the row after the last; true stops.
  using TWrapStop = std::function<bool(int Lines, int Next)>;
  // Rewraps the lines whose first rows lie in start..last (last following the changes); the
  // change in the row count. Next receives the row after the last line done. bJoin: each line
  // goes into one row instead.
  int RewrapLines(int start, int last, std::vector<TWrapPoint>& Points, int* Next = nullptr,
                  const TWrapStop& Stop = {}, bool bJoin = false);
  // The same, halted and detached, keeping caret, selection and top row.
  void RewrapKeepingView(int start, int last, int* Next = nullptr, const TWrapStop& Stop = {});
  // Real line breaks into the logical line at row Line; the rows added.
  int HardWrapLine(int Line);
  // The lines the window shows, from the top row's line on.
  void RewrapShownLines();
  // The end of every rewrap: the cursor event, spelling requested again.
  void AfterWrap();
  // The string finders' work, over UTF-16 or one byte a character.
  template <typename TChar>
  int FindLineBreakIn(std::basic_string_view<TChar> W, int nMargin, int nOffset);

  // ---- Line splitting helpers (QvMemo.SplitLines.cpp) ----
  // Fit(S, n) answers how many characters of the row start S fit, n being the whole row's
  // length; Fit(empty, -1) how many characters a row start needs to hold for that answer.
  using TSplitFit = std::function<int(const std::wstring&, int)>;
  int SplitCutPosition(const std::wstring& W, int m);
  int CutRow(const std::wstring& Row, int j, const std::wstring& Indent, const TSplitFit& Fit,
             std::vector<std::wstring>& Out, std::wstring& Record);
  void SplitLongRows(bool bAll, bool bIndentWrap, const TSplitFit& Fit, bool bResetStyles);

  // ---- Edit-control message handlers (QvMemo.Messages.cpp) ----
  LRESULT EmGetSel(WPARAM wParam, LPARAM lParam);
  void EmSetSel(WPARAM wParam, LPARAM lParam);
  LRESULT EmGetLine(WPARAM wParam, LPARAM lParam);
  LRESULT EmLineFromChar(WPARAM wParam);
  LRESULT EmPosFromChar(WPARAM wParam);

  // ---- Lifecycle helpers (QvMemo.Lifecycle.cpp) ----
  // The factory every new editor makes its worker with.
  static TMemoWorkerFactory& DefaultWorkerFactory();
  void CreateTimers();
  void CreateOwnedLists();
  void FreeOwnedLists();
  TTimer* NewTimer(uint32_t Interval, TNotifyEvent OnTimer);
  void CreateWorker();

  // ---- Geometry helpers (QvMemo.Geometry.cpp) ----
  // The row's display text (control characters substituted) in FWB.
  int RowDisplayBuffer(int ALine);
  // The row holds nothing from U+0100 up and is laid out left to right (tabs allowed).
  bool RowIsPlain(int ALine) const;
  int MeasureText(const wchar_t* P, int Len, bool bDocumentMap);
  int AnalysedCPtoX(const std::wstring& S, int Len, int CharX, bool bTrailing, bool& bOk);
  int AnalysedXtoCP(const std::wstring& S, int Len, int x, bool& bOk);

  // ---- Derived display state (QvMemo.Updates.cpp) ----
  // How an edit of row line changed the fold and region structure.
  int RegionChangeCode(int line);

  // ---- Movement helpers (QvMemo.Movement.cpp) ----
  bool ShouldExtend(TShiftState shift) const;
  // The end of Home and End: the selection extended, or cleared with the kept pixel column.
  void FinishMove(bool bExtend);
  void WordRight(bool bSkipWordSymbols);
  void WordEndRight(bool bSkipWordSymbols);
  void WordLeft(bool bSkipWordSymbols);
  void WordStartLeft(bool bSkipWordSymbols);
  void WordStartRight(bool bSkipWordSymbols);
  bool IsWordChar(wchar_t ch) const;
  int CharClass(wchar_t ch, bool bSkipWordSymbols) const;
  // ---- Caret helper (QvMemo.Caret.cpp) ----
  int CaretPixel();

  // ---- Keyboard helpers (QvMemo.Keyboard.cpp) ----
  void ArrowKey(WORD Key, TShiftState Shift);
  void BackspaceKey(TShiftState Shift);
  void DeleteKey(TShiftState Shift);
  void TabKey(TShiftState Shift);
  void TypeCharacter(wchar_t Key, bool bHadSelection);
  void ApplyAutoCorrect();
  void InsertAltCode();
  void ReleaseColumnMode();
  void ToggleOverwrite();
  void RecordStep(TMacroCmd cmd, int nr, const std::wstring& value);
  // After a typed character: the rules that start the completion timer or the parameter hint.
  void CompletionTriggers(wchar_t Key);
  void ArmAutoCompletion(wchar_t Key);
  // ---- Typing automation helpers (QvMemo.Typing.cpp) ----
  // The syntax state at (y, x) allows closing a brace or block: no comment, string or tag; in
  // HTML only inside a script, in XML only inside a block.
  bool AutoCloseAllowedAt(int y, int x);
  // ---- Column-selection helper (QvMemo.Column.cpp) ----
  // The one-shot block columns of SetColumnBlockOverride, cleared; false when none were set.
  bool TakeColumnBlockOverride(int& vsx, int& vex);

  // ---- Multi-cursor helpers (QvMemo.MultiCursor.cpp) ----
  enum class TMultiEditCorrection : uint8_t { None, RowsAndColumns, OnePerCursor };
  // One edit at every cursor inside a group of undo steps: Step runs with cursor i loaded into
  // the editor's caret and selection.
  void RunMultiEditBatch(TMultiEditCorrection Correction, bool bStoreBack, const std::function<void(size_t)>& Step);
  void RunMultiEditBlockStep(const std::function<void()>& Step);
  void AddMultiEditBracket(bool bStart);
  void LoadMultiCursor(const TMultiCursorPos& c);
  void StoreMultiCursor(TMultiCursorPos& c) const;
  // Brings the working caret and selection back into the text (rows that exist, no negative
  // column, selection ends within their rows outside column mode).
  void ClampWorkingCursor();
  void KeepCursorsInTheText();
  // The rows as the caret set's rules read them.
  TMemoStringsCaretText CaretText() const { return TMemoStringsCaretText(FLines.get()); }
  // Moves every cursor with Move; SelectMode gives each cursor's aSelectMode afterwards.
  void MoveEveryCursor(const std::function<void()>& Move, const std::function<bool()>& SelectMode);
 public:
  // Draws every cursor as a one-pixel bar on Canvas in the current blink phase.
  void DrawMultiCursorBars(TCanvas& Canvas);
 private:
  // ---- Undo entry point helpers (QvMemo.Paste.cpp) ----
  // After undo and redo: places past the rows' ends end at them where the caret cannot stand
  // there now.
  void KeepCaretInRows();
  // Selection ends and extra cursors past their rows' ends end at them (leaving the column
  // mode does the same).
  void ClampPlacesToRowEnds();

  // ---- Block operation helpers (QvMemo.Blocks.cpp) ----
  enum class TCommentUse : uint8_t { Comment, UnComment, Toggle };
  // The document may be changed by a block operation.
  bool BlockEditable();
  // The comment strings of the syntax at the caret for Use, widening the selection where the
  // syntax comments whole lines; false when there are none.
  bool SyntaxCommentStrings(TCommentUse Use, std::wstring& Start, std::wstring& End);
  // Caret to (x, y) with scrolling held, also when placing raises.
  void PlaceBlockCaret(int x, int y);
  // After the rows of a block changed: the text is reported changed and repainted.
  void FinishBlockEdit();
  // After one row was commented or uncommented: the caret one row down, keeping its column.
  void CaretBelowRow(int Row, int Col);

  // ---- Window-message helpers (QvMemo.WindowMessages.cpp) ----
  void FocusGained();
  void FocusLost();
  void DestroySystemCaret();
  void PlaceImeWindow();
  bool ImeResult(LPARAM lParam);
  void CharMessage(wchar_t ch);
  void UniCharMessage(uint32_t cp);
  // ---- View: frame and renderer internals (QvMemo.Paint.cpp, QvMemo.PaintLine.cpp) ----
  // Forwarders to the renderer (TMemoRenderer), which defines what each does.
  using TRowPaint = TMemoRowPaint;  // the state one DrawLine call shares with its parts
  class TRenderSource;              // what the renderer reads of the editor (QvMemo.Paint.cpp)
  // Makes the renderer and its view of this editor (from the constructor).
  void CreateRenderer();
  void Paint() override;
  void PaintRows(const RECT& R, RECT& Clip, bool bScrolledDown);
  void ClearBelowRows(const RECT& R, const RECT& Clip);
  void DrawScreenRow(TRowPaint& P, TStyle& Style);
  void DrawRowRuns(TRowPaint& P, const wchar_t* S, int Len, TStyle& Style);
  void DrawSegments(TRowPaint& P, const wchar_t* S, int Len, TStyle& Style);
  void EmitSegment(TRowPaint& P, const wchar_t* S, int Start, int Len, TStyle& Style);
  void DrawSegment(TRowPaint& P, TStyle& Style);
  int DrawSegmentText(TRowPaint& P, int Index, int Count, int Left, int X, bool Fill, bool Selected);
  int DrawComplexSegment(TRowPaint& P);
  void SplitSelection(TRowPaint& P);
  void SetSegmentColours(TRowPaint& P, const TStyle& Style);
  int TabbedOut(TRowPaint& P, int X, const wchar_t* S, int Count, bool bDraw);
  // Frees the kept segment analyses that the last frame did not use once more than a few
  // screens' worth are kept.
  void TrimSegmentAnalyses(int KeepRows);
  // ---- Find and word highlights (QvMemo.PaintHighlights.cpp) ----
  // A match [P, E) (1-based) passes the word-boundary rule of its kind and the find range.
  bool AcceptMatch(int Line, int P, int E, int LineLen, bool Finds, bool Selections,
                   const THighlightExpressionOption* Expression = nullptr) const;
  bool IsHighlightWordBreak(wchar_t C) const;
  // Text clipped to [Left, Right) of the row band, drawn from Left + 1 on Back.
  void DrawMatchText(TCanvas& Canvas, const std::wstring& Text, int Left, int Right, const RECT& Rect, TColor Back,
                     TColor Fore);
  // ---- Find in the document (QvMemo.Find.cpp) ----
  bool IsFindWordDelimiter(wchar_t C) const;
  // A match of Len characters at P (0-based) of row Line's text T passes the word and skip rules.
  bool AcceptFindAt(int Line, const std::wstring& T, int P, int Len, TQvFindOptions Options);
  // The second and later lines of a multi-line text stand in the rows below Line; EndCol is
  // where the match ends on its last row.
  bool MatchFollowingRows(int Line, const std::vector<std::wstring>& Parts, bool CaseSensitive, int& EndCol);
  // Selects from (X, Line) to (EndX, EndLine), opening folds over it, caret at the end.
  void ShowFoundText(int Line, int X, int EndLine, int EndX, bool bMultiLine);
  TQvFindOptions IncrementOptions() const;
  // ---- Extra cursors on a row (QvMemo.PaintCursors.cpp) ----
  // The selections and caret bars of the extra cursors of multi-edit mode on row Line; Rect is
  // the row band, TextOrigin the x of the row text's column 0.
  void DrawMultiCursors(TCanvas& Canvas, int Line, bool DocMap, const RECT& Rect, int TextOrigin);
  // Text from Left + 1 in white on the selection colour, clipped (and filled) to Clip.
  void DrawMultiCursorText(TCanvas& Canvas, const std::wstring& Text, int Left, const RECT& Clip);
  // ---- Spelling marks on screen (QvMemo.Spell.cpp) ----
  // Spelling marks of row Line as zigzag underlines; Rect.left is the x of the row text's
  // column 0 without horizontal scroll, top and bottom the row's band.
  void DrawSpellErrors(TCanvas& Canvas, int Line, const RECT& Rect);

  // ---- Mouse helpers (QvMemo.Mouse.cpp) ----
  void DoubleClickAt(int X, int Y, TShiftState Shift);
  void SelectCaretRow();
  // Middle-button panning: starts the panning window at the press (client point X, Y) with
  // the window's scroll-bar style bits telling it which ways the editor may pan; EndPanning
  // stops it and clears those bits again.
  void StartPanning(int X, int Y);
  void EndPanning();
  void GutterRowSelection(int Row, TShiftState Shift);
  void GutterDragTo(int Line, int X);
  void RowEndAfter(int Row, int& X, int& Y);
  void WordDragTo(int X, int Y);
  int WordStartAt(int Line, int Col) const;
  int WordEndAt(int Line, int Col) const;
  // The document-pixel band of the text shown: left, top, right, bottom.
  RECT VisibleBand();
  // A left press on the document map (right of the text area): scrolls and, on the page
  // band, lets the band be dragged. False when the press is not the map's.
  bool DocumentMapMouseDown(int X, int Y);
  // ---- Hover helper (QvMemo.Hover.cpp) ----
  // The pointer moved without a button: the fold preview follows it.
  void HoverAt(int X, int Y);
  // The pointer moved (with or without a button): the hints of its last resting place go and
  // the colour hint's timer starts again, so the hint shows once the pointer rests.
  void RestartMouseRest();
  // ---- Wheel helpers (QvMemo.Scroll.cpp) ----
  int WheelScrollLines() const;
  // One wheel notch down (Direction 1) or up (-1).
  bool WheelRows(int Direction, TShiftState Shift);

  // ===== Fields ==================================================================================
  // ---- Owned lists (made by the constructor, freed by the destructor) ----
  std::unique_ptr<THashedStringList> FHighlightFinds, FHighlightSelections, FHighlightWords;
  bool FHighlightWholeWords = false;
  // The syntax's style expressions are compiled into FStyleRegExList (GUI thread) and
  // FStyleRegExThreadList (worker) by the tokenizer, on first use.
  std::unique_ptr<TStringList> FHighlightExpressionList;
  std::unique_ptr<TStringList> FTodoList, FFolderList, FMonitorLogFileOptions, FLSPDiagnostics;
  std::vector<TLSPRange> FLSPHighlightList;
  std::vector<TLSPTextDocumentContentChangeEvent> FMemoChanges;
  TShape* FCursorLine = nullptr;  // owned by the control as a component
  // ---- Document and file ----
  std::shared_ptr<TQvMemoStrings> FLines;       // the line store; shared only with a late worker
  std::shared_ptr<TQvMemoStrings> Html;         // receives HTML output
  std::wstring FFilePath;                       // full name of the document file
  std::unique_ptr<TQvUndoList> FUndoList;       // the document's undo list
  bool FModified = false;                       // cached: the text differs from the saved text
  bool FModifiedAndSaved = false;               // modified and then saved since it was opened
  bool FNewDocument = false, FNewAtStartup = false;  // no file yet; the empty start-up document
  std::wstring FTempFilePath;                   // a temporary copy to reload from
  std::wstring FServerPath;                     // remote origin (stored only)
  bool FLoadedFromServer = false;
  TDateTime FFileTimeStamp = 0;                 // last-write time (UTC) of the file, 0 = unknown
  bool FAddToMRU = true;                        // closing adds the file to the recent files
  TWorkerShared<bool> FBinaryMode{FWorkerState->BinaryMode, false};  // shown as binary text, worker halted
  bool FIsOpenedAsBinaryFile = false;
  int FDefaultEncoding = 1252;                  // code page of new text (the ANSI code page)
  int FCodePageXML = -1;                        // code page of an XML declaration, -1 none
  TTextCoding FTextCoding = tcAnsi;
  bool FUseBOM = false, FIsASCII = false, FDetectUTF8 = false, FDetectAll = false;
  bool FBookmarksModified = true;               // bookmarks changed since last remembered
  bool FCanSaveFileInfo = false, FHasLoaded = false, FOpeningFile = false;
  bool FChangeHistoryUndo = false, FChangeHistoryRedo = false;  // set around undo and redo
  bool FResetUndoBuffer = false;                // clearing "modified" clears the undo list
  std::wstring FEdCfg_Charset, FEdCfg_EndOfLine, FEdCfg_IndentStyle;  // EditorConfig values
  std::wstring FEdCfg_InsertFinalNewline, FEdCfg_TrimTrailingWhitespace;
  int FEdCfg_IndentSize = -1, FEdCfg_TabWidth = -1;  // -1: not given
  bool FSaveWithoutTrailingSpaces = false, FInsertFinalNewline = false, FKeepTrailing = false;
  std::wstring FBookmarkLines, FLinemarkLines;
  std::unique_ptr<TAttribute> FScratchAttribute;  // handed out for rows that cannot be read

  // ---- Caret and selection ----
  TMemoCaretSet FCaretSet;                      // caret, selection, extra cursors
  uint32_t FCaretX = 0xFFFF, FCaretY = 0xFFFF;  // caret pixel position given to the system
  bool FHasCaret = false, FCaretVisible = false, FHideCaret = false;
  int FCaretWidth = 1;                          // -1: automatic
  int FCaretWidthSetting = 1;                   // as set, before the DPI scaled it
  int FCaretScrollDistance = 10, FCaretScrollVDistance = 1;
  bool FMoveCaretXY = false;                    // SetTextCursor moves both coordinates
  bool FOverwrite = false, FColumnMode = false, FSelectionMode = false;
  bool FMultiEditMode = false;
  bool FAllowMultiEditMode = true;               // the mode may be switched on at all
  bool FMultiCursorSolid = false;               // blink phase: bars in the text colour
  bool FSyncEdit = false;
  int BSelLine = -1, BSelStart = -1, BSelLen = -1;  // a remembered one-line selection
  TFullPos FSelCharPos{-1, -1};
  int FCurrentNavigateY = -1000, FPrevNavigateY = -1000, FNavigationHistoryOffset = 0;
  bool FHasCursorMoved = true;
  bool FBackSpace = false;                      // the next left move continues on the row above
  bool FDoNotScroll = false, FSelectionDrag = false, FFindScroll = false;
  bool FKeyUp = false, FKeyDown = false;
  TWorkerShared<bool> FKeyIsDown{FWorkerState->KeyIsDown, false};
  bool FNotepadCursor = false, FSelectionMoveCaret = false, FHomeKeyToLineStart = false;
  bool FExtendedSelection = false;
  std::wstring FAutoHighlightWordString;       // the smart-highlight text
  TSmartHighlightOptions FSmartHighlightOptions;

  // ---- View geometry ----
  TMemoViewport FViewport;                      // top line, left column, cell, scroll model
  bool FUpdateDraw = false;                     // a scroll is pending for the renderer
  int FMetricHeight = 0;                        // the font's height before CharSpaceEx
  int FCharSpaceEx = 0, FCharSpaceExTemp = 0, FTextLead = 0;  // extra cell height
  int FMargin = 1, FGutterWidth = 32, FRightMargin = 80, FZoomValue = 100, FCurrentDPI = 96;
  int FMaxTextWidth = 0;
  int FMaxLength = 0;                           // the longest row's length in characters
  int FTabSize = 4, FTabInt = 0, FDocMapTabInt = 0;  // tab stop in columns and pixels
  TScrollStyle FScrollBars = ssBoth;
  TScrollMode FScrollMode = smAuto;
  TOffsetScrollMode FOffsetScrollMode = osmNone;
  int FTrailingTrimHeld = 0;  // edits under way that move the caret (HoldTrailingTrim)
  TWorkerShared<int> FKeyScroll{FWorkerState->KeyScroll, 0};
  bool FGreedyVerticalScroll = false;
  bool FLetRefresh = true;                      // painting and rewrapping allowed
  bool FReplaceAll = false;                     // a bulk rewrite of many rows is running
  bool FNoUpdate = false, FSuspendPainting = false;
  int FDocumentMapWidth = 180;
  bool FShowDocumentMap = false, FDocumentmapHideScrollbar = false, FLetShowDocumentMapHandle = false;
  bool FMemoActive = false;
  bool FShowRuler = false;
  int FRulerHeight = 0;
  TDocumentMapRedrawType FDocMapDrawType = dmrForce;
  DocumentMapRecord FDocumentMapInfo;
  TColor FDocumentMapBkColor = 0xFFFFFF, FDocumentMapPageColor = 0x808080, FDocumentMapPageColorBk = 0xC0C0C0;
  int FDocumentMapFontSize = 0;                 // > 0: the map's character height in pixels
  class TQvMemoMapHandleForm* FDocMapHandle = nullptr;  // the page handle; owned as a component
  int FLineWrapIndent = 0;                      // indent of the row last laid out

  // ---- Fonts ----
  std::wstring FFontName = L"Courier New";      // the text font's face, as last measured
  std::unique_ptr<TFont> FFont, FAltFont, FPrintFont;  // text, column/binary and printing fonts
  TFontQuality FFontQuality = TFontQuality::fqClearTypeNatural;
  std::unique_ptr<TBitmap> FBmpDocMapOut;      // the document map's off-screen surface
  int FFontHeight = 0, FAltFontHeight = 0, FOldFontHeight = 0, FOldAltFontHeight = 0;
  int FFontIncreaseValue = 0;                   // zoom steps added to the font size
  bool FMonospacedFont = true;                  // every character has the cell width
  bool FDisableBoldItalic = false, FInternalFontLeading = false, FUseAltFont = false;
  std::wstring FListFontName = L"Tahoma";
  int FListFontSize = 10;

  // ---- Wrapping ----
  bool FWordWrap = false, FForceWrap = false;
  int FForcewrapLength = 4096;                  // rows longer than this are force-wrapped
  bool FWrapAtRightMargin = false, FWrapAtColumn = false;  // mutually exclusive
  int FWrapAtColumnValue = 80;
  bool FWrapAtAbsoluteMargin = false, FHardWrapAtRightMargin = false, FWrapAtComplexBreakpoints = false;
  bool FIndentWrappedLines = true, FDisplayWrapMarkers = false;
  bool FWordwrapStatus = false, FWordWrapHScroll = false, FInvalidatingWrap = false;
  RECT FLastSize{};                             // the client rectangle of the last rewrap
  bool FSizeMove = false;                       // the main window's move-or-size loop runs
  int FWrapSliceStep = 0;                       // the idle step of a sliced rewrap, 0 none
  int FWrapSliceRows = 20000;                   // more rows than this rewrap in slices
  int FWrapSliceLines = 0;                      // lines a slice (0: as many as FWrapSliceMs allow)
  int FWrapSliceMs = 12;

  // ---- Folding ----
  bool FAllowNodes = false;                     // folding enabled by the user
  bool FRegionNodes = true;                     // folding by the syntax is active
  bool FHaveSelNodes = false;                   // selection folds exist
  int FNodeIndex = 2;                           // style of the fold glyphs
  bool FAlwaysShowFoldNodes = true, FFoldNodesVisible = true, FHighlightFoldBlock = true;
  TFoldNodeVisibilityRec FoldNodesVisibilityRec;  // the glyphs' fade
  int FCurFoldStart = -1, FCurFoldEnd = -1, FOldFoldLine = -1;
  int FIgnoreSmallFoldsNr = 5, FHighlightCurrentNodeMin = 3;

  // ---- Syntax, background analysis and the lock ----
  std::unique_ptr<IMemoWorker> FBkThread;       // the worker, null when none
  std::shared_ptr<TMemoWorkerLink> FWorkerLink;  // what the worker holds of this editor
  TMemoWorkerFactory FWorkerFactory;            // makes the worker (copied at construction)
  bool FHaltBkThread = true;                    // the worker must not run a job
  bool FClosing = false;                        // destruction has begun
  TCriticalSection FLock;                       // Lock / Unlock
  int FcPosX = 0, FcPosY = 0;                   // the spelling check's position (MoveToSpellWord)
  // Requests to the worker.
  TWorkerShared<bool> FUpdateSyntax{FWorkerState->UpdateSyntax, false};
  TWorkerShared<bool> FUpdateFolding{FWorkerState->UpdateFolding, false};
  TWorkerShared<bool> FUpdateSpelling{FWorkerState->UpdateSpelling, false};
  TWorkerShared<bool> FUpdateCodeExplorer{FWorkerState->UpdateCodeExplorer, true};
  TWorkerShared<bool> FUpdateCodeExplorerTags{FWorkerState->UpdateCodeExplorerTags, false};
  TWorkerShared<bool> FUpdateCheckTagsToHighlight{FWorkerState->UpdateCheckTagsToHighlight, false};
  TWorkerShared<bool> FUpdateDocumentMap{FWorkerState->UpdateDocumentMap, false};
  TWorkerShared<bool> FUpdateDocumentMapInvalidate{FWorkerState->UpdateDocumentMapInvalidate, false};
  bool FUpdatePreviewFile = false;
  bool FUpdate = false;                         // UpdateMemo / SyntaxUpdate
  bool FDoThreadInvalidate = false;             // the worker repaints after its next pass
  bool FCaseSensitive = false, FTagsCaseSensitive = false, FXML = false, FHtml = false;
  bool FStylesLoaded = false;                   // syntax styles are assigned
  std::wstring FSyntaxName;                     // their syntax's name
  std::shared_ptr<TQvCustomMemoStyles> FStyles;  // the syntax styles, null without a syntax
  std::shared_ptr<TQvCustomMemoStyles> FStylesThread;  // the worker's own copy of them
  std::shared_ptr<TQvCustomMemoStyles> FHtmlStyle, FHtmlStyleASP, FHtmlStylePHP, FHtmlStyleJS;
  std::shared_ptr<TQvCustomMemoStyles> FHtmlStyleVB, FHtmlStyleCSS, FHtmlStyleCF, FHtmlStyleSVG;
  std::shared_ptr<TQvCustomMemoStyles> FHtmlStyleHyperscript;
  // The set current before the last switch, per side; the worker's SVG set while an SVG element
  // is open in its scan; the worker's host set.
  std::shared_ptr<TQvCustomMemoStyles> FOldStyles, FOldStylesThread, FSVGHTMLStyleThreadBackup;
  std::shared_ptr<TQvCustomMemoStyles> FHtmlThreadStyle;
  // Compiled patterns by pattern text, one cache per thread (QvMemo.Tokenizer.cpp).
  std::shared_ptr<class TStyleRegExCache> FStyleRegExList, FStyleRegExThreadList;
  // The rows' stored tokenizer states and scan results (QvMemoRowStates.h), made on the first
  // write; read and written under the line store's lock only.
  std::shared_ptr<class TRowStates> FRowStates;
  bool FisDefault = false;                      // the default multi-syntax highlighter
  int FASPXLanguage = 0;                        // 2: a bare script tag is VBScript
  // Option texts of the GUI set in force, refreshed on every switch.
  std::wstring FtmpNoStart, FtmpNo, FtmpNoHex, FTempdelimiters;
  std::wstring FASPLanguage;                    // ASP language file of the last HTML load

  // ---- Highlights ----
  bool FHighlightBraces = true, FHighlightBracesWhenInside = true, FHighlightWordInsideMethod = true;
  bool FHighlightLine = true;
  TBracePoint FLeftBrace, FRightBrace;          // the highlighted brace pair
  TTagPosData FTagPosData;                      // the highlighted tag pair
  std::array<int, 21> FTaglines{};              // rows with tag-highlight marks, -1 empty
  TColor FInTagHighlightColor = 0xFFB9DC, FInTagHighlightColor2 = 0xCCFFCC;
  std::wstring FHighlightMatchingWord;
  int FHighlightMatchingWordStart = -1, FHighlightMatchingWordEnd = -1;

  // ---- Editing options ----
  bool FAutoIndent = true, FSmartTab = false, FSmartBackspace = false, FSmartPaste = false;
  bool FTabAsSpaces = true, FPreserveTab = true, FWantTab = true;
  bool FAutoCloseBraces = false, FReadOnly = false, FDelErase = false;
  bool FAllowURLClick = false, FUrlAware = false, FTripleClickToSelectLine = true, FAllowDragText = true;
  std::wstring FLeftBraces = L"({[\"'", FRightBraces = L")}]\"'";  // pair by position
  std::wstring FCachedDelimiters;               // built-in word delimiters
  std::wstring FUserDelimiters;                 // the user's additions
  std::wstring FSelectDelimiters, FSelectDelimitersAlt;  // double-click word limits
  bool FMonitorLogFileMode = false;             // follows a growing log file (read-only)
  std::unique_ptr<TMacroHolder> FMacroHolder;   // records this editor's macros
  bool FRecordMacro = false;
  int FClipTabs = 0, FClipTabIndex = 0;         // tab stops of the active snippet

  // ---- Keyboard and typing automation ----
  bool FProcessShortcuts = false;               // the editor runs its own shortcut keys
  std::wstring FAltCode;                        // digits typed with Alt on the numeric pad
  bool FColumnModeRelease = false;              // column mode was switched on by the keyboard
  bool FColumnFontStandIn = false;              // column mode measures a fixed-pitch stand-in face
  int FColBlockVsx = -1, FColBlockVex = -1;     // a replayed block's columns (-1: none)
  TMemoColumnModeChange FOnColumnModeChange;
  bool FLetShowAutoCompletion = true;
  bool FDocumentMapScroll = false;
  bool FDocumentHandleDrag = false;             // the map's page band is being dragged
  int FDocumentMapHandleY = 0;                  // where on the band it was pressed
  bool FAutoCloseBracesText = false;            // close braces and quotes without syntax styles
  std::vector<std::wstring> FAutoCorrectOld, FAutoCorrectNew;
  TAllowEvent FOnOverwriteToggle;
  TMemoWordEvent FOnWordComplete;
  TNotifyEvent FOnShowColorDialog;

  // ---- Focus and window messages ----
  bool FPanning = false;                        // middle-button panning is on
  TWheelPanning* FWheelPanning = nullptr;       // made at the first middle press; owned by the editor
  bool FAutoCompleteDot = false;                // a completion list keeps the caret
  bool FFileDrag = false;
  bool FActiveSplitView = false;                // set when the editor gains the focus
  std::wstring FSpellLanguage;
  TMemoFocusedEvent FOnFocused;

  // ---- Block operations ----
  bool FEncloseSelectionWithParenthesis = true;  // typed ( [ { enclose a selection
  bool FEncloseSelectionWithQuotes = true;      // typed quotes enclose a selection
  TColorHintInfo FColorHintInfo;                // filled by the colour hint

  // ---- Editing ----
  bool FPasteDoNotMoveCursor = false;           // a paste leaves the caret at the insert point
  bool FOverwritePasteMode = false;             // pastes overwrite in overwrite mode
  bool FSetDropUndo = false;                    // the deletion in progress is a drag-and-drop move
  std::function<void(TObject*, const std::wstring&)> FOnURLClick;  // the host opens a URL

  // ---- Hex view ----
  bool FHexView = false, FHexTextAsAscii = false;
  int FHexBytesPerColumn = 0, FHexBytesPerRow = 0;

  // ---- Gutter, ruler and decorations ----
  bool FLineNumbers = false, FShowCursorLine = false, FShowSpaces = false, FUseRTL = false;
  int FLineNumberStart = 1;

  TColor FCursorLineColor = 0;                  // the caret-column guide's pen
  TMarginLineType FCursorLineType = TMarginLineType::mNone;
  int FIndentLineWidth = 1, FIndentGuideWidth = 1;
  TColor FIndentGuideColor = 0;                // the colour of the last current-fold guide drawn
  bool FShowIndentLinesDotted = true, FShowIndentLinesDashed = false, FShowIndentLineOnActiveNode = false;

  // ---- Settings stored for subsystems that read them (folding, syntax, completion, keys) ----
  bool FHighlightCurrentNode = false, FHighlightCurrentNodeAll = true;
  bool FFoldComments = false, FOnlyDisplayNamedFolds = false, FIgnoreSmallFolds = false;
  bool FAllwaysCloseNestedNodes = false;
  bool FHomeEndKeysIgnoreSoftBreaks = false, FCopyLineToClipboard = false, FAutoCloseBlocks = false;
  bool FWordCompleteActive = false, FEndTagsAtCompletion = false;
  bool FAutoBlockOnLine = false;                // a closed block's closer stays on the opener's row
  bool FHtmlMultiSyntax = false, FAllowSyntaxInStrings = false;
  bool FHandleCSV = true;                       // quoted fields of delimited files may hold line breaks
  bool FSystemSelectionColors = false, FHighlightColorValues = true, FMultiColorBraces = false;
  bool FBraceHighlightBold = false, FBraceHighlightRectangle = false, FBraceHighlightUnderline = false;
  bool FSearchHighlightEnabled = false;
  TFindAllSettings FFindAllSettings;
  // ---- Find ----
  std::wstring FFindBuf;                        // the row being searched, reused
  IMemoFindBar* FFindForm = nullptr;            // the incremental search bar, not owned
  bool FSearchContinue = false, FSearchContinueBeep = false;
  std::wstring FSearchContinueMessage;

  // ---- Colours ----
  TColor FIndentLineColor1 = 0, FIndentLineColor2 = 0, FIndentLineColor3 = 0;
  TColor FHighlightFindColor = 0x0078FF, FHighlightFindColorText = 0xFFFFFF;
  TColor FHighlightSelectionColor = 0x50B450, FHighlightSelectionColorText = 0xFFFFFF;
  TColor FHighlightWordsColor = 0x0000FF, FHighlightWordsColorText = 0x00FFFF;
  TColor FAutoHighlightWordsColor = 0x008000, FAutoHighlightWordsColorText = 0xFFFFFF;
  TColor FBkColor = 0xFFFFFF, FBackgroundColor = 0xFFFFFF, FSelColor = 0xFFFFFF, FSelBkColor = 0x800000;
  TColor FRightMarginColor = 0xE2E2E2, FThemeLight = 0xFFFFFF, FThemeDark = 0xFF00001B, FThemeFace = 0;
  TColor FSelectionColor = 0xFF00000D;
  TColor FLineHighlightColor = 0xF0FBFF, FLineHighlightBorderColor = 0x1FFFFFFF;
  bool FHighlightLineBorder = false;
  TColor FAlternatingBkColor = 0x1FFFFFFF, FNodeColor = 0xF0A080, FRgnColor = 0x808080;
  TColor FBlockLineColor = 0x808080, FSyncEditBkColor = 0xFFFCE0;

  // ---- Timers (owned components; intervals and handlers in QvMemo.Lifecycle.cpp) ----
  TTimer* FoldNodeFadeTimer = nullptr;
  TTimer* FDocumentMapPreviewTimer = nullptr;
  TTimer* FAbbreviationHintTimer = nullptr;
  TTimer* FAutoCompletionHintTimer = nullptr;
  TTimer* FJSONTimer = nullptr;
  TTimer* FMultiCursorTimer = nullptr;
  TTimer* FScrollTimer = nullptr;
  TTimer* FColorHintTimer = nullptr;
  TTimer* FScrollVTimerOff = nullptr;
  TTimer* FScrollHTimerOff = nullptr;
  TTimer* FAutoCompleteTimer = nullptr;

  // ---- Work buffers ----
  std::wstring FWB;                             // one row's display text for measuring

  // ---- View: frame painting, gutter and renderer ----
  std::unique_ptr<TQvGutter> FGutter;          // the strip left of the text area
  // The renderer: back bitmaps, row-paint state, kept script analyses (QvMemoRenderer.h); it
  // reads this editor through FRenderSource.
  std::unique_ptr<IMemoRenderSource> FRenderSource;
  std::unique_ptr<TMemoRenderer> FRenderer;
  bool FEnableLeftMargin = true;                // the gutter is shown
  bool FNumEveryLine = true;                    // off: the sparse scale of marks
  bool FShowLineChanges = true;                 // the change bar
  TMarginLineType FMarginLine = m3d;            // the gutter's edge line
  TColor FMarginLineColor = 0x808080, FBookmarkColor = 0xFFE0C0;
  TColor FLineChangedColor = 0x00D7FF, FLineChangedSavedColor = 0x55C04B;
  TMarginLineType FRightMarginLine = mNone;     // the right-margin line's style
  bool FShowTabs = false, FShowCRLF = false, FCtrlColorFollowSyntax = false;
  TColor FCtrlColor = 0xC0C0C0, FCtrlColorBk = 0x1FFFFFFF;  // colours of shown control signs
  TColor FUrlColor = 0xFF0000;                  // links without a syntax
  bool FTransparentSelection = false;
  bool FRepositionCaret = false;                // the caret is placed anew after the frame
  // ---- Mouse, wheel and scroll bars (QvMemo.Mouse.cpp, QvMemo.Scroll.cpp) ----
  int FX = 0, FY = 0;                           // last pointer position seen with a button
  bool FLeftButtonDown = false;                 // a press that extends the selection is under way
  bool FGutterSelection = false;                // the press began on the line numbers: whole rows
  int FGutterRow = 0;                           // the row that press selected
  bool FDoubleClick = false;                    // held after a double click: extends by words
  POINT FDoubleClickStart{-1, -1}, FDoubleClickEnd{-1, -1};  // the double-clicked word
  DWORD FLastDblClick = 0;                      // tick of the last double click (0 = none)
  int FDoubleX = 0, FDoubleY = 0;
  UINT FDoubleClickTime = ::GetDoubleClickTime();
  int FTimerInterval = 50;                      // the scroll timer's last interval
  int FWheelLinesOverride = 0;                  // rows per notch when not 0 (-1 = a page)
  bool FCanShowVScrollbar = false;
  bool FAutoHideVertScrollBar = false, FAutoHideHorzScrollBar = false;
  bool FAllowFoldHint = true;                   // resting on a fold glyph previews the fold
  TQvFoldHintWindow* FFoldHintForm = nullptr;   // owned as a component of the control
  int FFoldHintRow = -1;                        // the row the shown preview belongs to
  TMemoMouseWheelEvent FOnMouseWheelDown, FOnMouseWheelUp;
  TMemoHexEditEvent FOnHexEditChange;
  // ---- The scroll bar controls and the ruler on screen (QvMemo.Scroll.cpp) ----
  TScrollBar* sbVert = nullptr;                 // owned (and freed) as components of the control
  TScrollBar* sbHorz = nullptr;
  std::unique_ptr<TQvRuler> FRuler;             // the strip above the text

  // ---- Synchronised editing (QvMemo.SyncEdit.cpp) ----
  bool FSyncModified = false;                   // occurrences changed since the mode began
  bool FSyncSavedPending = false;               // saved during the mode, nothing changed since
  std::wstring FSyncBlock;                      // the block's text when the mode began
  int FSyncBlockEndX = 0;                       // the block's end column when the mode began
  TSyncData FSyncData;
  TColor FSyncEditColor = 0;                    // the frames of the occurrences
  bool FOldHighlightSelectedWords = false;      // smart highlighting to restore after the mode
  // The caret's occurrence on the caret row: its index (-1 none) and its 1-based start; Col is
  // the column the occurrence must start at or before.
  int SyncOccurrenceAt(int Col, int& Start) const;
  // The caret lies in an occurrence of the word (collected again once when it does not).
  bool SyncCaretInWord(int& Index, int& Start);
  bool InSyncRows(int Row) const;
  void EndSyncEdit();
  void RecordSyncStep();
  void DrawSyncEditFrames(TCanvas& Canvas, int Line, int Left, int Top);
  // ---- Derived display state and per-file state (QvMemo.Updates.cpp) ----
  std::array<int, 21> FAlines = FreeRowSlots();  // rows UpdateLineAndBraces repaints, -1 free
  std::wstring FFoldLines, FSelFoldLines, FRegionLines;  // per-file state (see FoldLines)
  int FOpenCurX = 0, FOpenCurY = 0;             // caret to restore
  POINT FOpenSelStart{0, 0}, FOpenSelEnd{0, 0};  // selection to restore
  bool FOpenAndFoldAll = false, FOpenAndFoldNested = false;
  bool FHighlightHtml = true, FHighlightXML = true;  // the tag pair is highlighted
  bool FCanUpdatePreviewFile = false;           // the preview of the document is due
  bool FShowIndentLines = false;                // indentation guides are drawn
  int FSkipLine = -1;                           // the tokenizer's skipped row
  std::unique_ptr<TStringList> FCodeExplorerTagsList = std::make_unique<TStringList>();
  TMemoUpdateCodeExplorerTagsListEvent FOnUpdateCodeExplorerTagsList;
  static constexpr std::array<int, 21> FreeRowSlots() {
    std::array<int, 21> a{};
    for (int& v : a) v = -1;
    return a;
  }
  // ---- Completion popup, map preview, line panel (QvMemo.Completion.cpp) ----
  std::unique_ptr<TStringList> FAutoCompleteList = std::make_unique<TStringList>(true);
  std::wstring FAutoCompleteString;             // what the list is filtered by
  bool FFuzzyAutoCompleteSearch = false;
  int FAutoCompletionHeight = 220;
  TAutoCompletion FAutoCompletion;
  TAutoForm* FormAutoCompletion = nullptr;      // owned as a component of the control
  TQvDocumentMapPreviewWindow* FDocumentMapPreviewForm = nullptr;  // owned likewise
  int FOldDocMapLine = -1;
  bool FMapHintCtrl = false;                    // the map preview needs Ctrl held
  TPanel* FLinePanel = nullptr;                 // owned likewise; made on first show
  std::wstring FLinePanelString;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsNone;
  bool FCtl3D = false;
  TMemoExpandAbbreviationEvent FOnExpandAbbreviation;
  // ---- Spell checking ----
  TMemoSpellCheckEvent FOnSpellCheck;           // is a word misspelt (called on the worker)
  TMemoAllowSpellCheckEvent FOnAllowSpellCheck;  // checking is on
  TColor FSpellLineColor = 0x0000FF;            // the underline's colour and pen width
  int FSpellLineWidth = 1;

  // ---- Events ----
  TNotifyEvent FOnChange, FOnCursorChange, FOnStatusChange, FOnUndoChange;
  TNotifyEvent FOnVScrollChange, FOnHScrollChange;
  TMemoSelectionChangeEvent FOnSelectionChange;
  TMemoReadLanguageValueEvent FOnMemoReadLanguageValue;
  TMemoDebugWriteEvent FOnDebugWrite;
  TMemoGetHTMLColor FOnGetHTMLColor;
};

// The file operations of a save with backups, each replaceable (tests put failures in): the
// copy that makes a backup, the deletion of an old one, and a check run before the text is
// written (false: the write fails and nothing is written).
struct TMemoSaveFileOps {
  std::function<bool(const std::wstring& From, const std::wstring& To)> Copy;
  std::function<bool(const std::wstring& Path)> Delete;
  std::function<bool(const std::wstring& Path)> Write;
};
// Sender, the backup folder that does not exist.
using TMemoBackupErrorEvent = std::function<void(TObject* Sender, const std::wstring& sBackupPath)>;

// A change record the editor kept for a language server.
using TMemoChangeRecordEvent = std::function<void(TObject* Sender, const TLSPTextDocumentContentChangeEvent& Change)>;

// The settings of a sort by up to four keys (keys A to D), as the sort dialog fills them.
// Columns are 1-based decimal texts.
struct TAdvancedSortOptions {
  bool bUseKeyA = false, bUseKeyB = false, bUseKeyC = false, bUseKeyD = false;
  std::wstring sColumnStartA, sColumnStartB, sColumnStartC, sColumnStartD;
  std::wstring sColumnEndA, sColumnEndB, sColumnEndC, sColumnEndD;
  bool bAscendingA = true, bAscendingB = true, bAscendingC = true, bAscendingD = true;
  bool bNumericA = false, bNumericB = false, bNumericC = false, bNumericD = false;
  bool bIgnoreCaseA = false, bIgnoreCaseB = false, bIgnoreCaseC = false, bIgnoreCaseD = false;
  bool bRemoveKeyDuplicatesA = false, bRemoveKeyDuplicatesB = false, bRemoveKeyDuplicatesC = false,
       bRemoveKeyDuplicatesD = false;
  bool bOnlyKeepKeyDuplicatesA = false, bOnlyKeepKeyDuplicatesB = false, bOnlyKeepKeyDuplicatesC = false,
       bOnlyKeepKeyDuplicatesD = false;
  bool bRemoveDuplicates = false;
};

// The statistics of the numbers in a selection.
struct TColumnStat {
  double nSum = 0, nMin = 0, nMax = 0, nAverage = 0;
  int nNr = 0;
};

// The counts of a document and (the ns fields) of its selection, as the word count makes them.
struct TWordCountData {
  int nWords = 0, nCharacters = 0, nSpaces = 0, nTabs = 0, nLines = 0, nBlank = 0, nLongest = 0;
  int nsWords = 0, nsCharacters = 0, nsSpaces = 0, nsTabs = 0, nsLines = 0, nsBlank = 0, nsLongest = 0;
};

// How often a word of the word count's list occurs: the object of its entry.
class TFreq : public TObject {
 public:
  int nr = 1;
};

// The object of a function-list entry: the name, its head row, kind and nesting depth.
class TFunctionListObject : public TObject {
 public:
  std::wstring Name;
  int Line = -1;
  TCEListItemType ListType = ceNone;
  int Level = 0;
};

// The editor component every document tab and every test creates. Its command handlers come
// with the component commands; today it fills the abstract operations with what an editor
// without snippets, annotation bar and overlays does.
class TQvMemo : public TQvCustomMemo {
 public:
  // ===== Construction and the filled operations (QvMemo.Component.cpp) ==========================
  // Constructs, then runs the second phase. With an owner the owner frees the editor.
  static TQvMemo* Create(TComponent* AOwner);
  // An editor without snippets and line overlays: these do nothing.

  void DrawClipTabStops() override;
  void LinesDeleted(int Count) override;
  void DrawLineOverlay(int Line) override;
  void ExitExpandClip() override;
  void ExpandClip() override;
  void LinesInserted(int Count) override;

  // ===== Folds made from the selection, fold commands (QvMemo.FoldCommands.cpp) ================
  // Rows ns..ne become a closed-able user fold under a new random identifier (nothing unless
  // ns < ne).
  void SelNodesAdd(int ns, int ne);
  // Removes the user fold containing line (opened first when closed); nothing when line lies
  // below the end of the nearest user fold above it.
  void SelNodesRemove(int line);
  // The first row whose fold id and code-explorer item type match; -1 without a syntax.
  int FindIdItemLine(int id, TCEListItemType itemType);
  // The selected rows become a user fold unless they touch one already; the fold at the
  // selection's first row is then toggled.
  void acnAddSelectionFold();
  void acnRemoveSelectionFold();
  // Closes the folds (the regions) nested in the nearest fold around the caret (the nearest
  // outermost region around it).
  void acnCloseCurrentNestedNodes();
  void acnCloseCurrentNestedRegions();
  // Repaints the fold column of the gutter (the rows ay..by when either is not -1).
  void InvalidateNodes(bool bFullPaint, int ay, int by) override;

  // ===== Command frame (QvMemo.Commands.cpp) ====================================================
  // The refusals a command makes before it runs: read-only, comparison mode, hex view; and
  // leaving multi-edit mode, which comes after the refusals.
  enum TCommandGuard : unsigned { cgReadOnly = 1, cgDiff = 2, cgHex = 4, cgMultiEdit = 8, cgRDHM = 15 };
  // False when a refusal applies (nothing is done then, multi-edit mode included).
  bool CommandAllowed(unsigned Guards);
  // A step of the macro being recorded (nothing when none is).
  void RecordMacroStep(TMacroCmd Cmd, int Nr = 0);
  // Comparison mode: the placeholder rows of the other side stand in the document.
  QV_MEMO_PROP(bool, TextDiffMode)
  // Keeping a language server in step: commands that change rows themselves record each range
  // they change in MemoChanges and fire OnMemoChange once at their end.
  QV_MEMO_PROP(bool, LSPSyncronized)
  QV_MEMO_EVENT(TNotifyEvent, OnMemoChange)
  // Fired with each change record as it is kept.
  QV_MEMO_EVENT(TMemoChangeRecordEvent, OnChangeRecord)
  // Rows first..last were rewritten in place / row Row was removed; with bEvent OnMemoChange
  // fires at once.
  void LSPMemoChangeSet(int First, int Last, bool bEvent);
  void LSPMemoChangeDelete(int Row, bool bEvent);
  // OnMemoChange, when synchronised and assigned.
  void FireMemoChange();

  // ===== Navigation and scrolling commands (QvMemo.Cursor.cpp) ==================================
  // The caret moves of the commands; in the hex view they refuse (the hex view moves itself).
  // Home and End act at every extra cursor too; with HomeEndKeysIgnoreSoftBreaks they go to the
  // ends of the logical line under word wrap.
  void acnHome();
  void acnEnd();
  void acnDocumentBeginning();
  void acnDocumentEnd();
  void acnNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnTopOfPage();
  void acnBottomOfPage();
  // One row of scrolling; the caret is kept on the rows shown.
  void acnScrollLineDown();
  void acnScrollLineUp();
  // A page of scrolling with the caret on the same screen row (to the first or last row when
  // everything fits the window).
  void acnScrollPageDown();
  void acnScrollPageUp();
  // line counts from 1 (clamped to the document), column from 0 in the logical line; false when
  // no row was reached.
  bool acnGotoLine(int line, int column, bool bExtendSelection);
  void acnFindNextChangedLine(bool bIncludeSavedChanges);
  void acnFindPreviousChangedLine(bool bIncludeSavedChanges);
  // The next (previous) shown row that opens a fold spanning more than one row.
  void acnFindNextNode();
  void acnFindPreviousNode();
  void acnMatchingBrace();
  // The next (previous) empty attribute value, point between two tags or blank row.
  void acnEmmetNextEditPoint();
  void acnEmmetPreviousEditPoint();
  // Selects the next (previous) occurrence, without case, of W; an empty W takes the selection
  // or the word at the caret (W returns what was searched).
  bool acnNextOccurrence(std::wstring& W);
  bool acnPreviousOccurrence(std::wstring& W);

  // ===== Highlight commands (QvMemo.HighlightCommands.cpp) =======================================
  // The selection (one row or more) or the word at the caret added to its highlight list; with
  // bInstant as a temporary entry (U+007F at its end) and without a repaint.
  void acnHighlightSelection(bool bInstant);
  void acnHighlightText(bool bInstant);
  // The word at the caret (or the selection) taken from its list; a text not listed empties it.
  void acnUnHighlightSelection();
  void acnUnHighlightText();
  void acnUnHighlightFoundText();
  void acnUnhighlightAll();

  // ---- Completion commands (QvMemoCompletion.Collect.cpp) ----
  // The list on request: the whole user menu, the abbreviations, the document's words; none
  // while read-only, comparing, in the hex view or recording a macro.
  void acnAutoComplete();
  void acnAutoCompleteEmmet();
  void acnShowWordComplete();
  // Shows the list a host has filled (with the user menu); bSpace: as an explicit request.
  void ShowCompletion(bool bSpace);

  // ===== Navigation and scrolling commands, continued (QvMemo.Cursor.cpp) =======================
  void acnInsert();
  // Moves the caret by whole rows onto the rows the window shows.
  void MakeCaretVisible();
  // Keys a popup in front of the editor hands over: the page keys, Home, End and Insert run their
  // commands, others go to the key handlers.
  void MsgKeyDown(WORD& Key, TShiftState Shift);
  void MsgKeyPress(wchar_t& Key);
  void MsgKeyUp(WORD& Key, TShiftState Shift);

  // ===== Caret text helpers (QvMemo.CursorText.cpp) =============================================
  // The selection, or the file path written around the caret (empty without a "." on the row).
  std::wstring GetPathAtCursor();
  // A one-row selection (with bWiden grown to whole words, and selected so), or the token at
  // the caret; empty for a selection over several rows.
  std::wstring GetWordAtCursor(bool bWiden);
  TDateTime GetTempFileTimeStamp() const;
  int GetUndoLimit() const { return GetUndoSize(); }
  void SetUndoLimit(int Value) { SetUndoSize(Value); }

  // ===== Selection commands (QvMemo.Select.cpp) ==================================================
  // Extending: the caret moves, the anchor stays.
  void acnSelectLeft();
  void acnSelectRight();
  void acnSelectUp();
  // On the last row: to its end.
  void acnSelectDown();
  void acnSelectPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnSelectNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord);
  void acnSelectPageUp();
  void acnSelectPageDown();
  void acnSelectHome();
  void acnSelectEnd();
  void acnSelectToBOL();
  void acnSelectToEOL();
  void acnSelectToBeginOfScreenLine();
  void acnSelectToEndOfScreenLine();
  void acnSelectToTopOfPage();
  void acnSelectToBottomOfPage();
  void acnSelectAllAboveCurrent();
  void acnSelectAllBelowCurrent();
  // A column block by keyboard: column mode goes on until the next plain caret move.
  void acnBlockSelectLeft();
  void acnBlockSelectRight();
  void acnBlockSelectUp();
  void acnBlockSelectDown();
  // Making: the caret's row (to the next row's start), the run of characters around the caret
  // that are no select delimiters, the run of non-blank rows around the caret.
  void AcnSelectCurrentLine();
  void AcnSelectCurrentWord();
  void acnSelectParagraph();
  // The nearest opening double quote or bracket left of the caret with the first closing one at
  // or after it, nesting not counted; the brackets too with bIncludeBraces.
  void AcnSelectBraceEnclosed(bool bIncludeBraces);
  // The innermost element around the caret: whole with bIncludeTags, else its content without
  // the blanks at both ends.
  void AcnSelectTag(bool bIncludeTags);
  // The selection (else the last searched word) and its next occurrence become cursors; skip
  // drops the last cursor instead; undo removes the last one and goes back to the one before.
  void acnMultiSelectionAddWord();
  void acnMultiSelectionSkipWord();
  void acnMultiSelectionUndoAddWord();
  const std::wstring& GetHighlightSelectionWord() const { return FHighlightSelectionWord; }

  // ===== Sentences (QvMemo.SelectSentence.cpp) ==================================================
  void SelectSentence();
  void SelectSentenceEnd();
  void SelectSentenceHome();
  void acnSelectSentence();
  void acnSelectSentenceHome();
  void acnSelectSentenceEnd();

  // ===== Deletion commands (QvMemo.DeleteCommands.cpp) ===========================================
  // Each selects its range with the selection command of the same name and deletes it: one undo
  // step. Deleting the next word from beyond a row's end fills the row with blanks up to the
  // caret within that same step.
  void acnDeleteWord(bool bIgnoreSymbols, bool bWordBeginning);
  void acnDeletePreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnDeleteToBeginOfLine();
  void acnDeleteToEndOfLine();
  void acnDeleteToBeginOfScreenLine();
  void acnDeleteToEndOfScreenLine();
  void acnDeleteSentence();
  void acnDeleteToSentenceEnd();
  void acnDeleteToSentenceHome();

  // ===== Case commands (QvMemo.Case.cpp) =========================================================
  // The selection (or the character at the caret) at every cursor; one macro step each.
  void acnUpperCase();
  void acnLowerCase();
  void acnInvertCase();
  void acnCapitalize();

  // ===== Line, indent and marked-row commands; marks and history (QvMemo.Bookmarks.Commands.cpp) =
  // Commands that change text refuse read-only, comparison and hex states.
  void acnMoveLinesUp();
  void acnMoveLinesDown();
  void acnJoinLines(bool bNoSpace);
  void acnSplitLines();
  void acnRemoveTrailingBlankLines();
  void acnIndent();
  void acnUnIndent();
  void acnBookmarkDuplicatedLines();
  // Every line mark and numbered bookmark removed.
  void acnClearBookmarks();
  void acnCopyBookmarkedLines();
  void acnCutBookmarkedLines();
  void acnDelBookmarkedLines();
  // The caret to column 0 of the next (previous) row with a mark, wrapping once.
  void NextBookmark();
  void PreviousBookmark();
  // Toggles the line mark of the caret's logical line (a numbered bookmark there goes).
  void SetLinemark();
  void ClearUndoRedoAndLineHistory();
  // Undoes or redoes until the undo list's position is Pos, or a step makes no progress.
  void RevertTo(int Pos);
  // The caret to the row of numbered bookmark index (0..9), a closed fold around it opened.
  void GotoBookmark(int index) override;

  // ===== Column block commands (QvMemo.ColumnCommands.cpp) =======================================
  // Column mode only: every row of the block becomes s (clear: as many blanks as the block is
  // wide); one undo step.
  void acnColumnFill(const std::wstring& s);
  void acnColumnClear();
  // s in front of the selection's start column on every selected row, whatever the mode.
  void acnColumnInsertBefore(const std::wstring& s);
  // The numbers of the selected lines: their sum, extremes, average and count (all 0 without a
  // selection); a line's text around its digits is ignored, a line without a number skipped.
  void acnColumnStatistics(TColumnStat& AColStat);

  // ===== Annotation bar (QvMemo.AnnotationBar.cpp) ================================================
  // A panel beside the editor (the host's, not owned) that shows the whole document: the band
  // from 20 pixels below its top to 40 above its bottom (less the scroll bar's page share when
  // the bar is shown) maps every row to a height. Without a panel nothing is drawn.
  void SetAnnotationPanel(TPanel* Panel);
  TPanel* GetAnnotationPanel() const { return FAnnotationPanel; }
  struct TAnnotationBand {
    int T = 0, B = 0, H = 0, N = 1;  // band top and bottom, its height, the rows it maps
  };
  TAnnotationBand AnnotationBand(const RECT& R);
  // Row -> height and height -> row (at least 0; row 0 on a band of no height).
  static int AnnotationRowY(const TAnnotationBand& Band, int Row);
  static int AnnotationYRow(const TAnnotationBand& Band, int Y);
  void AnnotationBarPaint(TObject* Sender) override;
  // The caret to the row under the mouse; in comparison mode the host hears of it.
  void AnnotationPanelBarClick(TObject* Sender) override;
  void AnnotationBarClickAt(int Y);
  void DrawAnnotationLine(int Line) override;
  // Repaints the panel and clears the request.
  void DoInvalidateAnnotationBar();
  bool GetUpdateAnnotationBar() const { return FUpdateAnnotationBar; }
  void Invalidate() override;
  void InvalidateLines(int ay, int by) override;
  // A panel freed before the editor is forgotten.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  using TAnnotationClickEvent = std::function<void(TObject* Sender, int Line)>;
  void SetOnAnnotationClickEvent(TAnnotationClickEvent Value) { FOnAnnotationClickEvent = std::move(Value); }

  // ===== The parameter-hint command (QvMemo.ParamHint.cpp) ========================================
  // Asks the host for the signatures of the call at the caret and shows them.
  void acnShowParameterHint();
  // The host's signatures for a call: sObject ("obj." or empty) and sMethod name it, sClass is
  // the class of the method the caret is in, nStart the caret row, nStop that method's first
  // row; the handler fills sParams ("name(parameters)" separated by "¦").
  using TShowParameterHintEvent =
      std::function<void(TObject* Sender, const std::wstring& sObject, const std::wstring& sMethod,
                         std::wstring& sParams, const std::wstring& sClass, int nStart, int nStop)>;
  QV_MEMO_EVENT(TShowParameterHintEvent, OnShowParameterHint)
 private:
  TShowParameterHintEvent FOnShowParameterHint;
 public:
  // ---- end of the parameter-hint command ----

  // ===== The right-to-left dialog (QvMemo.MiniToolbar.cpp) ==========================================
  // The selection, or the caret's row, edited in a right-to-left text box; written back on OK.
  void acnShowRTL();
  // ---- end of the right-to-left dialog ----

  // ===== Code structure lookups (QvMemo.Methods.cpp) ==============================================
  // The fold heads with code-explorer kinds as "Outer : Inner" paths, each with a
  // TFunctionListObject (the list is made to own them).
  void GetFunctionList(TStrings& AList);
  // The fold id of the method around the caret (-1 when none), its head row and level.
  int GetCurrentMethodID(int& nLine, int& nLevel);
  // The class a method on row Row belongs to: "obj.m(" and "A::m(" name it, else the nearest
  // class head at or above the row; empty when none.
  std::wstring FindMethodClass(int Row);
  // The head row of the method or type above Row; -1 when none.
  int FindMethodStartLine(int Row);
  // The method whose fold head is the nearest one above the caret; false (nothing selected)
  // when that fold does not end below its head or there is none.
  bool acnSelectCurrentProcedure();

  // ===== Saving with backups (QvMemo.Save.cpp) ==================================================
  // Runs the chosen clean-ups (each its own undo step; not for silent, temporary or binary
  // saves unless bAlwaysRunSaveFunctions), skips a silent autosave of unchanged text (false),
  // makes with bBackup a time-stamped copy of the existing file (beside it, or in
  // sBackupFolder: absolute, or relative to the file's folder, made one level deep) and writes
  // the text; after a good write the oldest backups go until MaxBackupFiles (at least one)
  // remain. A backup that cannot be made stops the save (false, a message; nothing written); a
  // failed write leaves the file, the modified state and every older backup as they were.
  bool SaveToFile(const std::wstring& filename, bool bBackup, bool bBackupExt, bool bSilent, bool bSaveTempFile,
                  const std::wstring& sBackupFolder, bool bAutoSave, bool bAlwaysRunSaveFunctions) override;
  // SaveToFile with the document's own path.
  bool SaveDocument(bool bBackup, bool bBackupExt, bool bSilent, bool bSaveTempFile, const std::wstring& sBackupFolder,
                    bool bAutoSave, bool bAlwaysRunSaveFunctions);
  // The backups of Base + Ext in Folder, oldest first by the stamp in their names (files that
  // only match the name mask are left out); true when there is any.
  static bool ListBackupFiles(const std::wstring& Folder, const std::wstring& Base, const std::wstring& Ext,
                              bool bBackupExt, std::vector<std::wstring>& List);
  // Folder\Base_(fenwix_yyyy-mm-dd hh.mm.ss.z)Ext, ".bak" after it with bBackupExt.
  static std::wstring BackupFileName(const std::wstring& Folder, const std::wstring& Base, const std::wstring& Ext,
                                     bool bBackupExt, const SYSTEMTIME& Time);
  // The stamp of a backup's name as one ordered number; false for a name that is no backup.
  static bool ParseBackupStamp(const std::wstring& FileName, const std::wstring& Base, const std::wstring& Ext,
                               bool bBackupExt, long long& Stamp);
  static TMemoSaveFileOps& SaveFileOps();
  QV_MEMO_PROP(bool, SaveTabsAsSpaces)
  QV_MEMO_PROP(bool, SaveWithoutTrailingBlankLines)
  QV_MEMO_PROP(bool, SaveAndRemoveCharacters)
  QV_MEMO_PROP_STR(RemoveCharsString)
  QV_MEMO_PROP(int, MaxBackupFiles)
  QV_MEMO_EVENT(TMemoBackupErrorEvent, OnBackupError)

  // ===== Line operations (QvMemo.LineOperations.cpp) ============================================
  // The rows with a line mark or a bookmark on the clipboard, each followed by the document's
  // line break.
  void CopyBookmarkedLines();
  // Rows equal to an earlier row of the selected rows (all rows without a selection over
  // rows), and that earlier row, get the line mark; empty rows never.
  void MarkDuplicatedLines();
  void JoinAllLines(bool bSkipBlankLines);
  // count copies of the caret's logical line below it, the caret on the last copy; one undo
  // step. The command refuses read-only, comparison and hex states and records its macro step.
  void DuplicateLines(int count);
  void acnDuplicateLineTimes(int nr);
  void SplitAllLinesAtMargin(int nMargin, bool bIndentWrap);
  // One line per kind of zero-width character in the document: its count, " * [#" and its
  // code, "]" and CR LF (U+200B, U+200C, U+200D, U+FEFF in that order); true when there is any.
  bool CheckForZeroWidthSpaces(std::wstring& wCodePoints);
  // nCount values nStartAt + nIncBy * i as texts: decimal, Roman numerals (nothing below 1) or
  // letters (A..Z, AA, AB, ...), lower case as asked, all filled to the longest one's width
  // (on the right, or with bRightAlign on the left with spaces or zeros).
  static std::vector<std::wstring> NumberTexts(int nCount, int nStartAt, int nIncBy, bool bRightAlign, bool bRoman,
                                               bool bAlpha, bool bLowerCase, bool bLeadingZeros);
  // Column mode only: the column selection's rows take those texts, one per row (one undo step);
  // the selection then stands at the caret column over the rows written.
  void InsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                     bool bLeadingZeros);
  // Swaps the two bytes of every character.
  static void StrSwapByteOrder(std::wstring& Text);
  // A whole file as text: UTF-16 after its byte-order mark (either order), UTF-8 after its mark
  // or when the bytes are valid UTF-8, else the system's ANSI code page. False when it cannot
  // be read.
  static bool LoadTextFromFile(const std::wstring& FileName, std::wstring& Text);

  // ===== Line commands (QvMemo.LineCommands.cpp) ================================================
  // Each records one undo step. The block of the moves is the selected logical lines (the
  // caret's line without a selection); it changes places with the whole logical line above or
  // below it and stays selected, the caret at its start.
  void MoveLinesUp();
  void MoveLinesDown();

 private:
  void ShowMovedLines();

 public:
  // Joins the selected logical lines (a single selected line with the next one; with bAll
  // every line) into one, separated by a blank unless bNoSpace. bSkipBlankLines keeps empty
  // lines and joins each paragraph between them on its own.
  void JoinLines(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces,
                 bool bRemoveLeadingSpacesFromFirstLine);
  // Aligns, field after field, the text that follows each occurrence of del in the selected
  // rows (all rows without a selection): fields start at the same pixel position, padded
  // with spaces up to multiples of aSize characters, or with tabs when bTabs. bRemoveString
  // takes the delimiters out.
  void acnColumnAlignText(const std::wstring& del, bool bTabs, bool bRemoveString, int aSize);
  // ===== Whole-document clean-ups, line removal and sorting (QvMemo.DocumentCommands.cpp) =======
  // Each records one undo step (none when nothing changed, unless said otherwise) and does
  // nothing on a read-only editor or in the hex view.
  //
  // Clean-ups of every logical line; one TReplaceAllUndo holds the old lines.
  // bSave: run as a step of saving (the selection stays).
  void acnConvertTabsToSpaces(bool bSave);
  void acnConvertSpacesToTabs(bool bLeadingOnly);
  void acnRemoveTrailingWhiteSpaces(bool bSave);
  // U+200B, U+200C, U+200D and U+FEFF.
  void acnRemoveZeroWidthSpaces();
  // wc is the character's code as a number text (decimal, or hexadecimal after "$" or "0x");
  // a text that is no number shows its error and changes nothing.
  void acnRemoveCharacterFromText(const std::wstring& wc);
  // Codes separated by ";", one step each.
  void acnRemoveCharactersFromText(const std::wstring& ws);
  // wStart before and wEnd after each selected line (the caret's line without a selection); with nInc
  // above 0 the first number in wStart counts up by nInc from line to line and wEnd is not used.
  void acnInsertText(const std::wstring& wStart, const std::wstring& wEnd, bool bNonBlankStart, bool bTrimStart,
                     bool bTrimEnd, bool bSkipBlankLines, int nInc);
  // The same over the logical lines of rows F..L, whatever is selected (its undo's redo).
  void InsertTextInLines(int F, int L, const std::wstring& wStart, const std::wstring& wEnd, bool bNonBlankStart,
                         bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines, int nInc);

  // Blank rows of rows nFrom..nTo deleted; nFrom below 0: the selected rows, or the whole
  // document when the selection lies on one row.
  void DeleteBlankLines(int nFrom, int nTo);
  void acnDeleteBlankLines();
  // Runs of blank rows of the selected rows (all rows without a selection) cut to their last
  // row; a lone blank row stays only with bPreserveOneBlankLine.
  void CompressLines(bool bPreserveOneBlankLine);
  void acnCompressLines(bool bPreserveOneBlankLine);
  // Empty rows at the end go (never the first row); with bSave and AllowTrailingBlankLineAtSave
  // or InsertFinalNewline one stays.
  void DeleteTrailingBlankLines(bool bSave);
  // An empty row after a last row that is not empty, so that the text ends with the document's
  // line break (the save's clean-up for InsertFinalNewline); the caret and the selection stay.
  void AddFinalLineBreak();
  // Every row with a bookmark or a line mark.
  void DeleteBookmarkedLines();
  // Rows equal to an earlier row of the range (empty rows never); bUnique ties the step to the
  // sort recorded just before it.
  void DeleteDuplicateLines(int nFrom, int nTo, bool bUnique);
  void acnDeleteDuplicateLines();
  // Sorts the selected rows (the whole document when the selection lies on one row) by the
  // text between the 1-based columns c1 and c2; bNoDuplicates drops a row equal to the one
  // before it after sorting.
  void acnSort(const std::wstring& c1, const std::wstring& c2, bool bAsc, bool bIgnoreCase, bool bNumeric,
               bool bNoDuplicates);
  // The quick sorts of the selected rows (the whole document when the selection lies on one
  // row) by the whole row, blanks at the ends ignored; bUnique deletes duplicates afterwards as
  // a second step tied to the sort. Nothing in column mode with a selection on one row.
  void SortSelectedLines(bool bUnique);
  void SortSelectedLinesDesc(bool bUnique);
  void SortSelectedLinesNumeric();
  void SortSelectedLinesNumericDesc();
  // The commands: the text unwrapped around the sort when word wrap is on.
  void acnSortSelectedLines(bool bUnique);
  void acnSortSelectedLinesDesc(bool bUnique);
  void acnSortSelectedLinesNumeric();
  void acnSortSelectedLinesNumericDesc();
  // Sorts the selected rows (the whole document when the selection lies on one row) by key A,
  // then each run of equal key A by key B, and so on, dropping key duplicates as the keys
  // ask; bRemoveDuplicates then drops every row equal to an earlier one. All keys' columns are
  // checked before any row moves (a bad one raises); one undo step.
  void acnAdvancedSort(const TAdvancedSortOptions& SortOpt);
  QV_MEMO_PROP(bool, AllowTrailingBlankLineAtSave)
  // ---- Multi-edit forms (QvMemo.MultiEditLines.cpp) ----
  // The command once per cursor of multi-edit mode (last to first for moving down), each
  // cursor's caret and selection loaded before and stored back after, inside one multi-edit
  // group of undo steps; nothing without cursors.
  void MultiEditMoveLinesUp();
  void MultiEditMoveLinesDown();
  void MultiEditSortSelectedLines(bool bUnique);
  void MultiEditSortSelectedLinesDesc(bool bUnique);
  void MultiEditSortSelectedLinesNumeric();
  void MultiEditSortSelectedLinesNumericDesc();
  // The k-th cursor gets the k-th of NumberTexts, inserted at it.
  void MultiEditInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                              bool bLeadingZeros);
  // The column command: numbers at every cursor in multi-edit mode (refused in the read-only,
  // comparison and hex states), else into the column block (InsertNumbers).
  void acnColumnInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                              bool bLeadingZeros);
  // ---- Code page and hex editing (QvMemo.MultiCursor.cpp keeps them beside their undo) ----
  // Switches the document to code page cp: rows held as strings become raw 8-bit rows of an
  // OEM code page (cp up to 869), or are re-encoded for an ANSI one; raw rows become strings
  // again for cp above 869. Records one undo step with the old rows.
  void UpdateForCodePage(uint32_t cp);
  // Around reloading the document's bytes for the hex view and back: the text mode's encoding,
  // byte-order mark, word wrap and file time are remembered, and a modified document records
  // the switch as an undo step.
  void HexEditBegin();
  void HexEditEnd();
  uint32_t GetTextModeEncoding() const { return FTextModeEncoding; }
  bool GetTextModeEncodingBOM() const { return FTextModeEncodingBOM; }
  bool GetTextModeWordWrap() const { return FTextModeWordWrap; }
  TDateTime GetTextModeFileTimeStamp() const { return FTextModeFileTimeStamp; }

  // The highlighter the document shows ("PlainText", "Terminal" or a highlighter's name), and
  // whether the user chose it by hand: automatic choices then leave the document alone.
  const std::wstring& GetSyntaxType() const { return FSyntaxType; }
  void SetSyntaxType(const std::wstring& Value) { FSyntaxType = Value; }
  bool GetManualHighlighter() const { return FManualHighlighter; }
  void SetManualHighlighter(bool Value) { FManualHighlighter = Value; }

  // ===== Replace all from the search worker (QvMemo.ReplaceAll.cpp) =============================
  // The worker builds a replace all's new text from its own copy of the document and the editor
  // puts it in at once. From BeginReplaceAllRun to EndReplaceAllRun the document takes no edits
  // (it reads as read-only), so nothing typed meanwhile is lost when the new text replaces it.
  void BeginReplaceAllRun();
  void EndReplaceAllRun();
  bool GetReplaceAllRunning() const { return FReplaceAllRuns > 0; }
  // A replace-all undo step that holds the change history and saved flag of every logical line.
  std::unique_ptr<class TReplaceAllUndo> NewReplaceAllUndo();
  // A row put into (Insert) or taken out of the line store at logical line Line, as the store
  // stands when that change is made.
  struct TReplaceAllRowChange {
    bool Insert = false;
    int Line = 0;
  };
  // Puts a replace all's outcome in: the row changes in order, the new text (LF line breaks),
  // the changed lines flagged, then Undo (made by NewReplaceAllUndo before the text was taken)
  // with ZipText's change records and RowList (between its two #1) added as one undo step; the
  // caret and the selection (-1 rows: none) go back where they were, kept inside the rows.
  void ApplyReplaceAll(std::unique_ptr<class TReplaceAllUndo> Undo, const std::wstring& NewText,
                       const std::wstring& ZipText, const std::wstring& RowList,
                       const std::vector<TReplaceAllRowChange>& RowChanges, const std::vector<int>& ChangedLines,
                       int CurX, int CurY, int SelStartX, int SelStartY, int SelEndX, int SelEndY);
  // Adds a finished replace-all step to the undo list as one step, this editor its master.
  void AddReplaceAllUndo(std::unique_ptr<class TReplaceAllUndo> Undo);

 private:
  int FReplaceAllRuns = 0;              // replace-all runs holding the document
  bool FReplaceAllRunReadOnly = false;  // the read-only state before the first of them

 public:
  // ===== JSON layout (QvMemo.Json.cpp) ============================================================
  // Neither parses: a string runs from a double quote to the next one not escaped (an odd run of
  // backslashes before a quote escapes it), or to the text's end, and is copied as written.
  // Minifying drops TAB, LF, CR, SPACE and U+00A0 outside strings.
  static void MinifyJSON(const std::wstring& Text, std::wstring& Result);
  // The minified text, its ends trimmed of blanks and control characters, one value a line: a
  // line break and a TAB per level after "," and "[" / "{" and before "]" / "}", a blank after
  // ":". False (Result untouched) when it would be longer than kMaxJSONLayoutLength characters or
  // cannot be held: deep nesting grows the layout with the square of the depth.
  static bool PrettyPrintJSON(const std::wstring& Text, std::wstring& Result);
  static uint64_t PrettyPrintJSONLength(const std::wstring& Text);
  static constexpr uint64_t kMaxJSONLayoutLength = uint64_t(1) << 28;
  // The selection (without one nothing, or with bAllOnNoSelection the whole text) replaced by its
  // layout, one undo step; refused read-only, in comparison mode and in the hex view. A layout
  // too large to hold is reported and changes nothing.
  void acnJSONPrettyPrint(bool bAllOnNoSelection);
  void acnJSONMinify(bool bAllOnNoSelection);

  // ===== Block alignment, re-wrapping, indentation by folds (QvMemo.Reformat.cpp) ==============
  // Each is one undo step and refuses read-only, comparison and hex states (multi-edit mode is
  // left). The selected rows (every row without a selection; a selection ending at a row's start
  // leaves that row) rewritten: left: mLeft blanks before the row less its leading spaces and
  // no-break spaces; centred or right within mRight columns (a longer row is not padded).
  void acnBlockAlignLeft(int mLeft, int mRight);
  void acnBlockAlignCenter(int mLeft, int mRight);
  void acnBlockAlignRight(int mLeft, int mRight);
  // Replaces the selection with its text re-wrapped between mLeft and mRight columns, measured
  // in the editor's font (mRight 0 or less: the editor's right margin, else 80). A paragraph run
  // of rows is joined, its blanks collapsed, and cut after a break character within 15 of the
  // fit point (else 15 before it); empty rows stay. Block mode makes the selection one paragraph.
  void ReformatLines(int mLeft, int mRight, int StartLine, int EndLine, bool bParagraph, bool bIndentFirst,
                     bool bIndentFollowing);
  // The selected rows as one block (bIndent: the left margin is the first row's indentation).
  void acnReformatBlock(int mLeft, int mRight, bool bIndent);
  // The selected paragraphs, or the paragraph around the caret; a TAB before the first line or
  // before every later line of each paragraph as asked.
  void acnReformatParagraph(int mLeft, int mRight, bool bIndentFirst, bool bIndentFollowing);
  // Re-indents the selected rows (all rows without a selection or with one inside a row) by the
  // fold flags the background analysis stored, from level 0 at the first row, with the worker
  // halted. Rows of blanks only become empty.
  void IndentByFold();
  void acnIndentByFold();

  // ===== Text tools (QvMemo.TextTools.cpp) =========================================================
  // "<br />" at the end of every selected row (the caret's row without a selection); one undo
  // step; refuses read-only, comparison and hex states.
  void acnAddHtmlLineBreaks();
  // Every part from "<" to the next ">" of the selection removed, across rows too; one undo step.
  void acnStripTags();
  // The file's text (its encoding detected) inserted at the caret, the selection left alone;
  // a file that cannot be read is reported and nothing is inserted.
  void AcnInsertFile(const std::wstring& sFile);
  // The path written at the caret (GetPathAtCursor) with "\" separators, combined with the
  // document's folder; as written without a file name or when the two do not combine.
  std::wstring acnGetFullFilePathFromCursor();
  // The counts of the document and of the selection (column mode: none); with bAddWords every
  // word goes into the sorted list ls with a TFreq counting it (the list should own them).
  void acnWordCount(TWordCountData& AWordCountData, TStringList* ls, bool bAddWords);

  // ===== Clipboard capture (QvMemo.ClipboardCapture.cpp) ========================================
  // Joins the clipboard-viewer chain: from then on every text put on the clipboard is pasted
  // into the editor a moment later (the notice that joining itself brings is ignored). While
  // joined a second call does nothing: joining again would make the editor the next window of
  // itself. Returns the editor's window.
  HWND acnSetClipboardCapture();
  // Leaves the chain, handing the editor's place to its next window; nothing when not joined.
  // The editor also leaves when its window goes.
  void acnRemoveClipboardCapture();
  bool GetCaptureClipboard() const { return FCaptureClipboard; }
  bool GetInitClipboardCapture() const { return FInitClipboardCapture; }
  // The window after the editor in the chain (null when the editor is last or not joined).
  HWND GetNextInChain() const { return FNextInChain; }
  ~TQvMemo() override;

 protected:
  explicit TQvMemo(TComponent* AOwner) : TQvCustomMemo(AOwner) {}
  // The chain's messages; the rest go to the editor's own handling.
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  uint32_t FTextModeEncoding = 0;
  bool FTextModeEncodingBOM = false;
  bool FTextModeWordWrap = false;
  TDateTime FTextModeFileTimeStamp = 0;
  std::wstring FSyntaxType;
  bool FManualHighlighter = false;
  bool FTextDiffMode = false;
  bool FLSPSyncronized = false;
  TNotifyEvent FOnMemoChange;
  TMemoChangeRecordEvent FOnChangeRecord;
  bool FSaveTabsAsSpaces = false, FSaveWithoutTrailingBlankLines = false, FSaveAndRemoveCharacters = false;
  std::wstring FRemoveCharsString;
  int FMaxBackupFiles = 3;
  TMemoBackupErrorEvent FOnBackupError;
  bool FCaptureClipboard = false, FInitClipboardCapture = false;
  HWND FNextInChain = nullptr;
  TTimer* FClipboardCaptureTimer = nullptr;  // made on the first capture; the editor owns it

 public:
  friend class TQvCustomMemo;

 private:
  // ---- Caret move helpers (QvMemo.Cursor.cpp) ----
  void LineHomeEnd(bool bHome, TShiftState Shift, bool bIgnoreSoftBreaks);
  void MoveEachCaret(const std::function<void()>& Move);
  void WordStep(int dx, bool bSkipSymbols, bool bOnlyBeginningOfWord);
  int WholeRowsShown();
  void ScrollPage(bool bDown);
  void CaretToRowFound(int row);
  void FindChangedLine(int step, bool bIncludeSavedChanges);
  void FindNode(int step);
  bool FindOccurrence(const std::wstring& W, bool bDownward);
  bool Occurrence(std::wstring& W, bool bDownward);
  // ---- Selection helpers (QvMemo.Select.cpp) ----
  void SelectStep(int dx, int dy);
  void SelectWord(bool bForward, bool bSkipSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord);
  void ExtendTo(int x, int y, bool bInvalidateAll);
  void SelectPage(bool bDown);
  void SelectRowEnd(bool bHome, bool bScreenRow);
  void BlockSelect(int dx, int dy);
  void SelectSpan(int sx, int sy, int ex, int ey, bool bInvalidateAll);
  void KeepExtending();
  std::wstring FHighlightSelectionWord;
  // ---- Annotation bar state (QvMemo.AnnotationBar.cpp) ----
  TPanel* FAnnotationPanel = nullptr;
  bool FUpdateAnnotationBar = false;
  TAnnotationClickEvent FOnAnnotationClickEvent;
  // ---- Sentence helpers (QvMemo.SelectSentence.cpp) ----
  void SkipSentenceBlanks(int& x, int& y);
  void SentenceStart(int& x, int& y);
  void SentenceEnd(int& x, int& y);
  bool SentenceCaretValid();
  // ---- Deletion helper (QvMemo.DeleteCommands.cpp) ----
  void DeleteRange(void (TQvMemo::*Select)());
  // ---- Case helper (QvMemo.Case.cpp) ----
  void ChangeCase(TCaseType ctype, TMacroCmd cmd);
  // ---- Marked-row helper (QvMemo.Bookmarks.Commands.cpp) ----
  void GotoMarkedRow(bool bDown);

  // ---- JSON helper (QvMemo.Json.cpp) ----
  // The refusals, then the selection to lay out (selected all when asked); false: nothing to do.
  bool JSONSelection(bool bAllOnNoSelection);
  // ---- Re-layout helpers (QvMemo.Reformat.cpp) ----
  // Kind 0 left, 1 centre, 2 right.
  void BlockAlign(int Kind, int mLeft, int mRight);
  // How many characters of S from From make the next re-wrapped line W pixels wide.
  int FitLine(const std::wstring& S, size_t From, int W);

  // ---- Fold command helper (QvMemo.FoldCommands.cpp) ----
  void CloseNestedAroundCaret(bool bRegions);

  // ---- Sorting helper (QvMemo.DocumentCommands.cpp) ----
  // The quick sort: descending, unique and numeric as asked.
  void SortLines(bool bDescending, bool bUnique, bool bNumeric);
  bool FAllowTrailingBlankLineAtSave = false;
};

#undef QV_MEMO_PROP
#undef QV_MEMO_PROP_STR
#undef QV_MEMO_EVENT

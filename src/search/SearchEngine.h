#pragma once
// The search engine of one main window: the search state every search surface fills (search
// panel, Find dialog, replace tool window, macro player), find next and previous in the editor
// of the active tab (plain text through the editor's own search, regular expressions by a
// windowed pattern search over the rows), the wrap-around question, replacing the current
// match, and the requests for the search worker.
//
// The engine knows no window: everything it needs of the main window and the search panel comes
// through the events below, so tests and the panel answer them. An event that is not assigned
// gives the neutral answer written beside it.
//
// Text forms. A find or replace text exists in three forms:
//   box form     as shown in a one-line box: TAB as U+001F U+00BB, CR LF as U+001F U+00A6;
//   engine form  real TAB and CR LF (FindText, ReplaceText, sFind, sReplace);
//   escape form  shown while the regular-expression option is on: "\t" and "\r\n".
// Escape sequences of a pattern are resolved when the pattern is first used for a new text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memo/editor/QvMemoFindOptions.h"
#include "search/PatternWalk.h"

class TQvCustomMemo;
class TPerlRegEx;
class TMemoRegExHooks;
class TAdvSearchRunner;
class IAdvSearchHost;
class IAdvSearchSink;

// One entry of a list of find/replace pairs (no operation creates entries yet).
struct TExpressionListItem {
  std::wstring sFind, sReplace;
  bool bCaseSensitive = false, bPreserveCase = false, bWholeWords = false, bRegEx = false, bSkipTags = false;
};

// The search request: copied whole by the worker when it starts.
struct TAdvSearchOptions {
  bool bCase = false;
  bool bReplacePreserveCase = false;  // replace keeping each found text's letter case
  bool bMatchWord = false;
  bool bRegular = false;
  bool bFromCursor = false;           // start at the caret instead of the document start
  bool bFromSelection = false;
  bool bProcedure = false;
  bool bSkipComments = false;
  bool bSkipStrings = false;
  bool bSkipTags = false;
  bool bBackup = false;
  bool bBackToFile = false;
  bool bBackToFolder = false;
  bool bCurrent = false;              // scope: the document of the active tab
  bool bAllOpen = false;              // scope: all open documents
  bool bAllOpenCurrentView = false;
  bool bFolder = false;               // scope: files in folders
  bool bProject = false;
  bool bReplace = false;
  bool bSilent = false;
  bool bCount = false;                // only count
  bool bScript = false;
  bool bSubFolders = false;
  bool bPreview = false;
  bool bPreviewRun = false;
  bool bExtendedSearch = false;
  std::wstring sFolder;               // folders separated by ";"
  std::wstring sFileTypes;            // masks separated by ";" or ","
  std::wstring sFind;                 // engine form
  std::wstring sReplace;              // engine form
  bool bListItemsFound = false;
  bool bListItemsReplaced = false;
  bool bHighlightItemsFound = false;
  bool bResultDialog = false;
  bool bUp = false;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
  std::vector<TExpressionListItem> MultiExpressionList;
};

// The option buttons of the search panel (or a dialog's check boxes).
struct TSearchPanelOptions {
  bool bCase = false, bReplacePreserveCase = false, bMatchWord = false, bRegular = false;
  bool bSkipComments = false, bSkipStrings = false, bSkipTags = false;
};

// Section "Search" of the settings file, as far as the engine reads it.
struct TSearchSettings {
  bool SelectedText = true;          // find next takes the selected text (not for patterns)
  bool ContinueMessage = true;       // ask before wrapping around the document end
  bool ContinueMessageBeep = false;  // beep when the end is reached
};

class TSearchEngine {
 public:
  TSearchEngine();
  ~TSearchEngine();
  TSearchEngine(const TSearchEngine&) = delete;
  TSearchEngine& operator=(const TSearchEngine&) = delete;

  // ---- Events (assigned by the main window and the search panel) -------------------------------
  // The editor of the active tab; nullptr when the tab holds none. Unassigned: none.
  std::function<TQvCustomMemo*()> FOnCurrentMemo;
  // The [Search] settings. Unassigned: the defaults above.
  std::function<TSearchSettings()> FOnReadSettings;
  // The panel's option buttons (SetAdvSearchOptions). Unassigned: the request keeps its options.
  std::function<TSearchPanelOptions()> FOnPanelOptions;
  // The panel's find and replace boxes, box form. Unassigned: both empty.
  std::function<void(std::wstring& FindBox, std::wstring& ReplaceBox)> FOnPanelTexts;
  // A box text to put at the top of the find (bReplace false) or replace box's history list
  // when it is not listed yet.
  std::function<void(bool bReplace, const std::wstring& BoxText)> FOnAddHistory;
  // The wrap-around question with Yes and No; true for Yes. Unassigned: Yes.
  std::function<bool(const std::wstring& Message)> FOnAskContinue;
  // A language text (section, key, built-in default). Unassigned: the default.
  std::function<std::wstring(const std::wstring& Section, const std::wstring& Key, const std::wstring& Default)>
      FOnLanguageText;
  // An error message box (a bad pattern), with the regular-expression engine's text.
  std::function<void(const std::wstring& Text)> FOnError;
  // The information sound.
  std::function<void()> FOnBeep;
  // After a match was selected: the status bar shows the caret position.
  std::function<void()> FOnStatusPosition;
  // The editor takes the focus.
  std::function<void(TQvCustomMemo& Memo)> FOnFocusMemo;
  // The results panel is cleared and shown (find all, find in files, replace all).
  std::function<void()> FOnShowSearchResults;
  // Starts the search worker with the request (the worker itself is the find-all work).
  // Unassigned: the engine's own runner (SetAdvSearchTargets) starts it.
  std::function<void(const TAdvSearchOptions& Request)> FOnAdvSearch;

  // ---- The worker runs (AdvSearchThread.h) ------------------------------------------------------
  // The window's tabs and its results: from then on find all, count, find in files and replace
  // all run on the engine's worker, one run at a time (a request during a run is refused and
  // leaves the results alone).
  void SetAdvSearchTargets(IAdvSearchHost& Host, IAdvSearchSink& Sink);
  // Nullptr until SetAdvSearchTargets.
  TAdvSearchRunner* GetAdvSearchRunner() const { return FAdvSearchRunner.get(); }

  // ---- State -----------------------------------------------------------------------------------
  const std::wstring& GetFindText() const { return FFindText; }
  void SetFindTextValue(const std::wstring& Value) { FFindText = Value; FEscapesResolved = false; }
  const std::wstring& GetReplaceText() const { return FReplaceText; }
  void SetReplaceTextValue(const std::wstring& Value) { FReplaceText = Value; }
  TQvFindOptions& FindOptions() { return FFindOptions; }
  // True when text or options changed since the last find; the panel and dialogs set it.
  bool GetFindNew() const { return FFindNew; }
  void SetFindNew(bool Value) { FFindNew = Value; }
  // True when only the panel's replace text changed since the texts were last taken: the next
  // replace takes it without starting the search anew.
  bool GetReplaceNew() const { return FReplaceNew; }
  void SetReplaceNew(bool Value) { FReplaceNew = Value; }
  TAdvSearchOptions& AdvSearchOpt() { return FAdvSearchOpt; }
  const TAdvSearchOptions& AdvSearchOpt() const { return FAdvSearchOpt; }
  bool GetHasReadSearchOptions() const { return FHasReadSearchOptions; }
  void SetHasReadSearchOptions(bool Value) { FHasReadSearchOptions = Value; }
  TPerlRegEx& PerlRegEx() { return *FPerlRegEx; }
  // The answers to the editors' pattern hooks (one object set per calling thread); their
  // row search matches case as the current request says.
  TMemoRegExHooks& MemoRegExHooks() { return *FMemoRegExHooks; }
  // The same object for the editors' events to hold (they may outlive the window).
  const std::shared_ptr<TMemoRegExHooks>& SharedMemoRegExHooks() const { return FMemoRegExHooks; }

  // ---- Operations (GUI thread) -----------------------------------------------------------------
  // Find next (bUp false) or previous from the panel; AFindText is the panel's box text.
  // True when a match was selected.
  bool FindNext(bool bUp, const std::wstring& AFindText);
  // 1 found, 0 not found, -1 a bad pattern.
  int FindNextInMemo(bool bUp, bool bMessage, bool bSetOptionsIfNew, bool bHaltAtEOF);
  // Takes a box text as the new find text (the Find dialog).
  void SetFindText(const std::wstring& AFindText);
  // Takes AText (or the panel's find box when empty) and the panel's replace box as the new texts.
  void SetFindAndReplaceText(const std::wstring& AText);
  // Prepares a new search: options from the request, the caret placed.
  void SetSearchOptions(bool bUp);
  // Copies the panel's option buttons into the request and the find options.
  void SetAdvSearchOptions();
  // The ends of the match the last pattern search found (the editor's caret may stand beside an
  // empty one, never inside a character's cluster). False when there is none to go on from.
  bool GetLastPatternMatch(TRowPos& Begin, TRowPos& End) const;
  // Replaces the current selection when it is the last match: 0, or -1 after a pattern error.
  int ReplaceInMemo(bool bText);
  // Replaces the current match and finds the next one. A new find text or option only finds;
  // a new replace text alone replaces the current match with it.
  bool ReplaceNext(bool bUp, const std::wstring& AFindText);
  // Requests for the worker; each ends in FOnAdvSearch.
  void FindAll(bool bFromCursor, bool bSelection, bool bCount);
  void FindInFiles(bool bOpenFiles, bool bSubFolders);
  void ReplaceAll(bool bFromCursor, const std::wstring& AFindText, const std::wstring& AReplaceText);

  // ---- Text forms and escapes (pure) -----------------------------------------------------------
  static std::wstring BoxToEngine(const std::wstring& Box);
  static std::wstring EngineToBox(const std::wstring& Engine);
  // Box form to escape form and back (the regular-expression toggle of the boxes).
  static std::wstring BoxToEscape(const std::wstring& Box);
  static std::wstring EscapeToBox(const std::wstring& Escape);
  // Resolves the escape sequences of a pattern (or, with bReplacement, a replacement) in place.
  // A resolved character that has a meaning in a pattern (in a replacement: "\" and "$") is
  // kept escaped, so "a\x2ez" finds only "a.z".
  static void ProcessEscapes(std::wstring& S, bool bReplacement = false);
  // The hex rule: only blanks and hex digits; blanks removed, an odd count padded with "0",
  // each group of 2 (binary mode) or 4 (hex view) digits one character. False when Text is no
  // hex text.
  static bool HexDecode(const std::wstring& Text, int GroupWidth, std::wstring& Out);

 private:
  TQvCustomMemo* CurrentMemo() const;
  TSearchSettings Settings() const;
  std::wstring EngineText(TQvCustomMemo& Memo, const std::wstring& Box) const;
  // Takes the panel's replace box as the replace text (its history too).
  void TakeReplaceBox(TQvCustomMemo& Memo);
  std::wstring ResolvedPattern(const TQvCustomMemo& Memo);
  std::wstring ResolvedReplacement(const TQvCustomMemo& Memo) const;
  int SearchOnce(TQvCustomMemo& Memo, bool bUp, bool bLimited, int sx, int sy, int ex, int ey);
  int PatternSearch(TQvCustomMemo& Memo, bool bUp);
  // Selects a pattern match and remembers it as the match found last.
  void ShowPatternMatch(TQvCustomMemo& Memo, TRowPos Begin, TRowPos End);
  // Begin..End is what the editor showed of the match found last, in the text as it still is.
  bool IsLastMatch(TQvCustomMemo& Memo, TRowPos Begin, TRowPos End) const;
  // The editor's selection in text order, or its caret as an empty one.
  static void ShownSelection(TQvCustomMemo& Memo, TRowPos& Begin, TRowPos& End);
  void RecordFindStep(TQvCustomMemo& Memo, bool bUp);
  bool SelectionIsLastMatch(TQvCustomMemo& Memo) const;

  std::wstring FFindText, FReplaceText;
  TQvFindOptions FFindOptions;
  bool FFindNew = true;
  bool FReplaceNew = false;
  TAdvSearchOptions FAdvSearchOpt;
  std::unique_ptr<TPerlRegEx> FPerlRegEx;
  std::shared_ptr<TMemoRegExHooks> FMemoRegExHooks;
  std::unique_ptr<TAdvSearchRunner> FAdvSearchRunner;
  // A worker run is going: a new request is refused.
  bool AdvSearchBusy() const;
  void StartAdvSearch(const TAdvSearchOptions& Request);
  bool FHasReadSearchOptions = false;
  // FFindText has had its escapes resolved (a repeated find must not resolve them again).
  bool FEscapesResolved = false;
  // The last pattern match: the editor, where it starts and ends, the text matched. A
  // replacement applies only while the editor's selection is still exactly this match.
  TQvCustomMemo* FMatchMemo = nullptr;
  TRowPos FMatchBegin, FMatchEnd;
  // The selection (or caret) the editor shows for it.
  int FMatchX1 = -1, FMatchY1 = -1, FMatchX2 = -1, FMatchY2 = -1;
  std::wstring FMatchText;
  uint64_t FMatchChangeCount = 0;
  // Where a walk of the pattern's matches from the text's start stood, for find previous.
  std::unique_ptr<TWalkCheckpoints> FWalkCheckpoints;
};

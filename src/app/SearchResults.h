#pragma once
// The results area of the search panel: the header strip (the run's summary on the left, the
// close button "X" on the right) and the tree ExtSearchView that lists a run's rows by file.
//
// One run at a time: BeginRun refuses a request while a run is going (the counters, the match
// list and the tree's update bracket belong to one run), and the run ends with RunDone, which
// writes the header (listing runs) or hands the count to the window (count runs).
//
// Each row of the tree is a TElTreeItemEx: a file node (kind 0) whose text is the path and its
// row count, or a text row (1) or hex row (3) under it, painted from its fields: the line label,
// the text before the match, the match in bold and coloured, the rest. The rows under a file
// node are kept as records of the run's row list and made into items only when looked at.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ElTree.h"
#include "search/RowString.h"

class TButton;
class TMainForm;
class TPanel;
struct TAdvSearchItem;
struct TAdvSearchOptions;

// A run's worker as the results area holds it. Stop ends the run early and returns once the
// worker is gone, serving the worker's synchronous calls meanwhile.
class ISearchRun {
 public:
  virtual ~ISearchRun() = default;
  virtual void Stop() = 0;
};

class TSearchRowList;
class TSearchRowRecords;

// A file node of the tree, or one of its rows. A run lists millions of rows, so a file node
// keeps no item per row: its rows are virtual children (ElTree.h), each a small fixed record in
// the run's row list (line, column, lengths, kind, and where its shown line lies in a counted
// piece of text the list holds once), and the item of a row is made from its record when the
// tree draws, measures, selects or opens it. Its texts are TRowStrings (RowString.h): a row
// made so shares its file's path and the shown line the worker wrote, never a copy.
class TElTreeItemEx : public TElTreeItem {
 public:
  TRowString FExFile;        // path of the document or file
  static inline const TRowString FExFolder;  // not set: the same empty text for every row
  TRowString FExHint;        // hint text
  int FExLen = 0;            // length of the highlighted part (match or replacement)
  int FExLine = 0;           // 0-based line of the match
  TRowString FExName;        // row label: "Line n:" or "Address a:" with five blanks
  int FExPosX = 0;           // 0-based column of the match in its line
  static inline const TRowString FExServerPath;  // not set: the same empty text for every row
  int FExLength = 0;         // length of the found text in the searched text
  int FExTag = 0;            // 0 file node, 1 text row, 3 hex row
  TRowString FExText;        // file node: its caption; row: the shown line text
  int FExTextOffset = 0;     // column of the first shown character of FExText
  // How many characters a line break inside the match counts in the searched text: 1 where the
  // lines of a document ended in a line feed alone, 2 in its own form (CR LF), 0 in the file's own
  // form (a folder run: as its document's line breaks).
  int FExBreakLength = 2;

 protected:
  // A file node's row Index, from its record.
  std::unique_ptr<TElTreeItem> MakeVirtualChild(int Index) const override;

 private:
  friend class TSearchResults;
  std::shared_ptr<const TSearchRowList> FRows;  // file nodes: the run's rows
  size_t FFirstRow = 0;                         // the node's first row in it
};

// How a hex row shows its characters: digits per character (2 or 4), text as code page 437
// pictographs (Ascii) or as Windows-1252, special characters hidden (binary documents).
struct THexRowLook {
  int HexChars = 2;
  bool Ascii = false;
  bool Binary = true;
};

class TSearchResults : public TComponent {
 public:
  explicit TSearchResults(TComponent* AOwner);
  // Stops a run still going before anything of the window goes.
  ~TSearchResults() override;

  // Puts the header and the tree into Parent: the header on top, the tree filling the rest.
  void PlaceIn(TWinControl* Parent);
  // Shows or hides the header and the tree.
  void SetAreaVisible(bool Value);
  bool GetAreaVisible() const;

  // ---- A run ----
  bool IsRunning() const { return FRunning; }
  // Starts a run for Request: counters to 0, the tree in an update, a new match list for a
  // count. False (nothing changed) while another run is going.
  bool BeginRun(const TAdvSearchOptions& Request);
  // One result row of the running run.
  void AddSearchItem(const std::wstring& sFile, const std::wstring& sText, int line, int posx, int slen, int len,
                     bool bReplace, int textoffset, const std::wstring& wsMatch, const std::wstring& wHint,
                     const std::wstring& sHexAddress);
  // The same from a worker's row, whose path and shown line the tree's row shares.
  void AddSearchItem(const TAdvSearchItem& Item);
  // A worker's rows kept compact (a replace all's): the first rows of a run, all of one file,
  // are kept as the list they came in, with no work per row; any others are added one by one.
  void AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& Rows);
  void SetSearchCount(int Value) { FSearchCount = Value; }
  // The number of files the run searched (the header's %2).
  void SetSearchFileTotal(int Value) { FSearchFileTotal = Value; }
  // The end of the run: the last node's count, the header or the count, the error, the
  // tree's update ended. Error is the worker's message (empty: none). The worker calls it
  // synchronously, as the last thing of its end, and waits in that call while the count dialog or
  // the error box is open: its run is released only once the call has returned.
  void RunDone(const std::wstring& Error);
  // The worker of the running run: kept until the run ends, stopped when the area goes first.
  void AttachRun(std::unique_ptr<ISearchRun> Run);
  // Removes every row (the requests that list start with it).
  void Clear();

  // Opens the selected row (a file node stands for its first row); nothing for none.
  void GoToSelected();

  // The counters of the run.
  int GetSearchCount() const { return FSearchCount; }
  int GetSearchTotal() const { return FSearchTotal; }
  int GetSearchFileNr() const { return FSearchFileNr; }
  const std::vector<std::wstring>& GetFindMatchList() const { return FFindMatchList; }

  // Draws one row as the tree shows it (exposed for the pixel tests).
  void DrawItem(TElTreeItemEx& Item, TCanvas& Canvas, const RECT& Rect, bool bSelected);

  TPanel* SearchResultHeader = nullptr;
  TButton* btnCloseSearchResult = nullptr;
  TElTree* ExtSearchView = nullptr;

  // ---- Events ----
  // A language text (section, key, built-in default). Unassigned: the default.
  std::function<std::wstring(const std::wstring&, const std::wstring&, const std::wstring&)> OnLanguageText;
  // Opens a row (never a file node: its first row comes instead).
  std::function<void(const TElTreeItemEx& Row)> OnGoTo;
  // A count run ended: the total, the dialog's two lines and the distinct matches.
  std::function<void(int Total, const std::wstring& Line1, const std::wstring& Line2,
                     const std::vector<std::wstring>& Matches)>
      OnCountDone;
  // The worker's error message, shown once after the run.
  std::function<void(const std::wstring& Text)> OnError;
  // "X" in the header.
  std::function<void()> OnCloseClick;
  // How the hex rows of a file are shown. Unassigned: the defaults above.
  std::function<THexRowLook(const std::wstring& File)> OnHexLook;
  // The date and time written after the summary. Unassigned: now, in the system's short format.
  std::function<std::wstring()> OnNow;

 private:
  std::wstring Text(const std::wstring& Key, const std::wstring& Default) const;
  // A row of the running run: File (shared when given as SharedFile) and the shown line Text.
  // Shared: Text is the line the row shares with the rows beside it (AdvSearchTypes.h).
  void AddRow(std::wstring_view File, const TRowString* SharedFile, const TRowString& Text, bool Shared, int line,
              int posx, int slen, int len, int textoffset, std::wstring_view wsMatch, std::wstring_view wHint,
              std::wstring_view sHexAddress);
  void CloseFileNode();
  // A new file node for File's rows, after the run's rows so far; it becomes the current one.
  void NewFileNode(const TRowString& File);
  void TreeDblClick();
  void TreeKeyDown(WORD& Key, TShiftState Shift);

  std::unique_ptr<ISearchRun> FRun;
  bool FClosing = false;  // rows that still arrive while the area goes are dropped
  HWND FFocusAfterGoTo = nullptr;  // where a double click's opened row put the focus
  bool FRunning = false;
  bool FCountRun = false;
  bool FReplaceRun = false;
  std::wstring FFind, FReplace;
  int FSearchCount = 0;
  int FSearchTotal = 0;
  int FSearchFileNr = 0;
  int FSearchFileTotal = 0;
  std::set<std::wstring> FSearchFiles;  // the paths that have a node
  std::wstring FFileLabel;  // the run's file node label
  std::shared_ptr<TSearchRowList> FRows;  // the running run's rows
  uint32_t FNodeFile = 0;   // the current node's path in FRows
  TElTreeItemEx* FExSearchNode = nullptr;
  std::vector<std::wstring> FFindMatchList;
  std::set<std::wstring> FFindMatchSet;
};

// Makes the worker of a run for the window; it reports to Results (AddSearchItem, SetSearchCount,
// SetSearchFileTotal, RunDone) through synchronous calls on the GUI thread.
using TSearchWorkerFactory =
    std::function<std::unique_ptr<ISearchRun>(const TAdvSearchOptions& Request, TMainForm& Window, TSearchResults& Results)>;
// Replaces the factory (the search worker's, where the program is built with it; without one a
// run ends at once with no rows) and returns the one before.
TSearchWorkerFactory SetSearchWorkerFactory(TSearchWorkerFactory Factory);

// The pieces a row is painted in: FExText (each TAB shown as a blank with TabsAsBlanks), cut at the match
// (FExPosX - FExTextOffset characters before it, FExLen characters of it), each cut clamped
// to the text.
struct TSearchRowPieces {
  std::wstring Before, Match, After;
};
TSearchRowPieces SplitSearchRow(const TElTreeItemEx& Item, bool TabsAsBlanks = true);
// A hex row's text as hex digits: HexChars 2 writes each character as two digits and a blank,
// 4 as four digits with a blank after every second character.
std::wstring HexRowText(const std::wstring& Text, int HexChars);

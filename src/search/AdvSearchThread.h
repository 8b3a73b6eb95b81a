#pragma once
// The search worker: runs one request (TAdvSearchOptions) away from the GUI thread: find all
// and count in the document of the active tab, find in all open documents, find in files of
// folders, and replace all in the active document. It works on its own copy of each text and
// reaches the window and the editors only through synchronous calls (IAdvSearchHost for the
// tabs, the editor's own members for its text, syntax states and the replaced text); rows go
// to the sink in batches (AdvSearchTypes.h).
//
// A replace-all run takes the document's text, holds the document's edits off until the run
// ends (the new text replaces the whole document, so an edit made meanwhile would be lost),
// builds the new text on the worker and puts it in once on the GUI thread as one undo step.
//
// TAdvSearchRunner is the window's side: one run at a time, started and released on the GUI
// thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/Thread.h"
#include "search/AdvSearchTypes.h"
#include "search/SearchEngine.h"

class TPerlRegEx;
class TQvMemo;

class TAdvSearchThread : public TThread {
 public:
  // Made with its thread not running; Start runs it. The request is copied here (GUI thread).
  TAdvSearchThread(IAdvSearchHost& Host, IAdvSearchSink& Sink, const TAdvSearchOptions& Request);
  // Asks the run to end and waits for it (serving synchronous calls meanwhile).
  ~TAdvSearchThread() override;

  const TAdvSearchOptions& GetRequest() const { return FRequest; }
  // Valid once the run is over (SearchDone has been delivered).
  const TAdvSearchDone& GetDone() const { return FDone; }

 protected:
  void Execute() override;

 private:
  struct TEditorText;
  void RunCurrent();
  void RunAllOpen();
  void RunFolders();
  // Searches one editor's text taken on the GUI thread.
  void SearchEditor(TEditorText& E);
  void ReplaceInEditor(TEditorText& E);
  // GUI thread: the editor is still one of the window's (a tab may have closed meanwhile).
  bool MemoAlive(const TQvCustomMemo* M);
  // GUI thread: whether the 0-based Line and Column of the editor's text lie in a comment or
  // string the request skips (the state at a row's start is kept while its matches are asked).
  bool InSkippedSyntax(TEditorText& E, int Line, int Column);
  void Emit(TAdvSearchItem&& Item);
  // Hands the rows collected so far to the sink: one synchronous call, or for a folder run one
  // queued call (QueueRows; Final: the run's last, queued whatever waits).
  void Flush(bool Final = false);
  void QueueRows(bool Final);
  // GUI thread: hands the waiting file batches to the sink, for a slice of time or until the
  // window's queue gets new input, or all of them (All).
  void HandOverRows(bool All);
  // A folder run's end: waits until the window has taken every batch, asking for slices of it.
  void AwaitHandOver();
  // Asks the GUI thread for one more slice when one is due (the previous slice is over and the
  // window has had its turn since).
  void QueueHandOverSlice();
  void NoteText(int RowsBefore);
  bool Stopping() const { return GetTerminated(); }

  IAdvSearchHost& FHost;
  IAdvSearchSink& FSink;
  TAdvSearchOptions FRequest;
  std::unique_ptr<TPerlRegEx> FPerlRegEx;  // the worker's own pattern object, used by it only
  TRowTextArena FTexts;  // where the rows of the searches write their texts, for the whole run
  std::vector<TAdvSearchItem> FBatch;
  uint64_t FLastFlush = 0;
  // A folder run hands its batches over without waiting (a synchronous call per file would cost
  // more than reading the file).
  bool FQueueBatches = false;
  // The files' batches not queued yet (one queued call carries them all) and since when the
  // first of them waits.
  std::shared_ptr<std::vector<std::vector<TAdvSearchItem>>> FPendingBatches;
  uint64_t FPendingSince = 0;
  // Queued batches the worker still holds, so that the rows the window has taken are freed here
  // rather than on the window's thread.
  std::deque<std::shared_ptr<std::vector<std::vector<TAdvSearchItem>>>> FSentBatches;
  // The GUI thread's side of the hand-over: batches arrived and not yet given to the sink (the
  // next one is FWaiting.front()[FWaitingAt]). Putting rows into the results takes the window's
  // thread longer than finding them takes the worker, so they go in slices between the window's
  // own messages rather than all at once as they arrive.
  std::deque<std::shared_ptr<std::vector<std::vector<TAdvSearchItem>>>> FWaiting;
  size_t FWaitingAt = 0;
  bool FHandingOver = false;  // a slice is running (a nested one returns at once)
  // Batches queued by the worker, and given to the sink (written by the GUI thread).
  int64_t FBatchesQueued = 0;
  std::atomic<int64_t> FBatchesTaken{0};
  std::atomic<bool> FSliceQueued{false};  // a slice is asked for and has not ended yet
  std::atomic<int64_t> FNextSliceAt{0};   // when the next slice may begin (performance counter, us)
  TAdvSearchDone FDone;
  // The binary document whose rows are being collected: its hex rows are placed in its rows
  // when they are handed over (PlaceHexRows). A replace all holds its rows back until its new
  // text is in, because they name places of that text.
  TQvMemo* FHexMemo = nullptr;
  bool FHoldRows = false;
};

// Runs the window's searches one at a time. Every member runs on the GUI thread.
class TAdvSearchRunner : private IAdvSearchSink {
 public:
  TAdvSearchRunner(IAdvSearchHost& Host, IAdvSearchSink& Sink);
  // Stops a run that is still going and waits for it.
  ~TAdvSearchRunner() override;
  TAdvSearchRunner(const TAdvSearchRunner&) = delete;
  TAdvSearchRunner& operator=(const TAdvSearchRunner&) = delete;

  // Starts a run of Request. Refused (false) while a run goes, and for a replace request when
  // the active document is read-only. Also from inside the sink's SearchDone (a dialog shown
  // there lets the next run be started), where the worker that ends still waits.
  bool Start(const TAdvSearchOptions& Request);
  // A run is going: started and its SearchDone not delivered yet.
  bool Running() const { return FRunning; }
  // Waits until the run (if any) is over, serving the worker's synchronous calls and the other
  // threads' sent messages meanwhile (the macro player waits so for each replace all).
  void WaitFor();
  // Asks a run to end early without waiting; safe inside the sink's and the host's calls. Rows
  // found so far stay delivered, SearchDone still comes, and a replace all that is stopped
  // before its text was written changes nothing.
  void RequestStop();
  // RequestStop, then waits for the run: closing the window, or the tab a run searches. Not
  // from inside a sink or host call (the worker waits on that call).
  void Stop();

 private:
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override;
  void AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& Rows) override;
  void SetSearchCount(int Value) override;
  void SearchDone(const TAdvSearchDone& Done) override;

  IAdvSearchHost& FHost;
  IAdvSearchSink& FSink;
  std::unique_ptr<TAdvSearchThread> FThread;
  // Workers of runs over whose threads may still wait for a SearchDone under way: let go of at the
  // next start outside any SearchDone, or at a stop.
  std::vector<std::unique_ptr<TAdvSearchThread>> FEnded;
  int FInSearchDone = 0;  // SearchDone calls under way (a run started in one may end inside it)
  bool FRunning = false;
};

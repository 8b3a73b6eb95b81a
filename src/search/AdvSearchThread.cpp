// The search worker and the window's runner. The worker's own copies of the texts are the only
// data it touches outside synchronous calls; every editor it uses is looked up again at each
// call, so a tab closed during a run is never reached.
#include "search/AdvSearchThread.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "platform/Exception.h"
#include "platform/RegEx.h"
#include "platform/Win.h"
#include "search/AdvSearchReadAhead.h"
#include "search/AdvSearchText.h"
#include "search/ReplaceAllText.h"
#include "search/SearchRowRecords.h"

namespace {

constexpr uint64_t kFlushMs = 50;  // rows wait at most this long before they go to the window
// A folder run's rows go into the window in slices of at most this long, each ended early when
// input or another message waits, with a gap between two of at least kSliceGapUs and twice the
// slice before: the window's own messages (keys, painting) come between them, and the rows
// take at most about a third of the window's time however fast the worker finds them.
constexpr int64_t kSliceUs = 4000;
// How often a slice looks at the window's queue: each look is a round trip to the system, which
// costs most when the system is busiest.
constexpr int64_t kQueueLookUs = 1000;
constexpr int64_t kSliceGapUs = 4000;
// A folder run's batch holds at most this many rows, so that a slice can end between two.
constexpr size_t kMaxQueuedBatchRows = 128;

int64_t NowUs() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return std::max<int64_t>(f.QuadPart, 1);
  }();
  LARGE_INTEGER c{};
  QueryPerformanceCounter(&c);
  return c.QuadPart / frequency * 1000000 + c.QuadPart % frequency * 1000000 / frequency;
}

std::wstring MessageOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    return x.Message();
  } catch (const std::exception& x) {
    const std::string s = x.what();
    return std::wstring(s.begin(), s.end());
  } catch (...) {
    return L"The search failed.";
  }
}

// 0-based offset in an LF text of logical line Line, column Column (a line break counts one).
int OffsetOf(const std::wstring& T, int Line, int Column) {
  size_t at = 0;
  for (int l = 0; l < Line; ++l) {
    const size_t lf = T.find(L'\n', at);
    if (lf == std::wstring::npos) return static_cast<int>(T.size());
    at = lf + 1;
  }
  const size_t lineEnd = std::min(T.find(L'\n', at), T.size());
  return static_cast<int>(std::min(at + static_cast<size_t>(std::max(Column, 0)), lineEnd));
}

// A hex row comes from the text search with the 1-based place of its match in the whole text
// (posx) and of the row shown (textoffset): in a binary document that place is the byte number
// of the hex view, no line break counted. The window opens a row by document row and column, so
// the place becomes the row and 0-based column of the match's first character (the numbering of
// TQvMemoStrings::GetTextPosFromHexPos, walked once for the whole batch: the rows come in text
// order), and the shown row's start keeps its distance to the match.
void PlaceHexRows(TQvMemo& M, std::vector<TAdvSearchItem>& Items) {
  TQvMemoStrings* lines = M.GetLines();
  if (!lines || lines->GetCount() == 0) return;
  const int count = lines->GetCount();
  int row = 0;
  int64_t before = 0;  // characters in the rows above row
  for (TAdvSearchItem& item : Items) {
    if (item.sHexAddress.empty()) continue;
    const int inShownRow = item.posx - item.textoffset;
    const int64_t p = std::max(item.posx, 1);
    if (p <= before) {
      row = 0;
      before = 0;
    }
    while (row + 1 < count && before + lines->GetLineLength(row) < p) before += lines->GetLineLength(row++);
    item.line = row;
    item.posx = static_cast<int>(std::clamp<int64_t>(p - 1 - before, 0, lines->GetLineLength(row)));
    item.textoffset = item.posx - inShownRow;
  }
}

// Keeps a replace all's rows compact (TSearchRowRecords) on a thread of its own beside the
// pass: the pass hands its rows over in batches and goes on, as it did when the window took
// them, and a few batches at most wait, so the rows waiting stay few. Finish returns the list
// once every row handed over is in it, or raises what the recording raised.
class TRowRecorder {
 public:
  TRowRecorder() : FRecords(std::make_shared<TSearchRowRecords>(true)) {
    FBatch.reserve(kBatch);
    FThread = std::make_unique<TClosureThread>([this] { Record(); });
    FThread->Start();
  }
  TRowRecorder(const TRowRecorder&) = delete;
  TRowRecorder& operator=(const TRowRecorder&) = delete;
  ~TRowRecorder() { End(); }

  void Add(TAdvSearchItem&& Item) {
    FBatch.push_back(std::move(Item));
    if (FBatch.size() >= kBatch) Send();
  }
  std::shared_ptr<TSearchRowRecords> Finish() {
    Send();
    End();
    if (FError) std::rethrow_exception(FError);
    return FRecords;
  }

 private:
  static constexpr size_t kBatch = 4096;
  static constexpr size_t kWaiting = 16;
  void Send() {
    if (FBatch.empty()) return;
    TExclusiveLock lock(FLock);
    while (FWaiting.size() >= kWaiting && !FDone) SleepConditionVariableSRW(&FChanged, &FLock, INFINITE, 0);
    FWaiting.push_back(std::move(FBatch));
    FBatch = std::vector<TAdvSearchItem>();
    if (!FSpare.empty()) {
      FBatch = std::move(FSpare.back());
      FSpare.pop_back();
    }
    FBatch.reserve(kBatch);
    WakeAllConditionVariable(&FChanged);
  }
  void End() {
    if (!FThread) return;
    {
      TExclusiveLock lock(FLock);
      FEnd = true;
      WakeAllConditionVariable(&FChanged);
    }
    FThread->WaitFor();
    FThread.reset();
  }
  // The recorder's thread: batches in the order they came, until the end is asked and none waits.
  void Record() {
    for (;;) {
      std::vector<TAdvSearchItem> batch;
      {
        TExclusiveLock lock(FLock);
        while (FWaiting.empty() && !FEnd) SleepConditionVariableSRW(&FChanged, &FLock, INFINITE, 0);
        if (FWaiting.empty()) break;
        batch = std::move(FWaiting.front());
        FWaiting.pop_front();
        WakeAllConditionVariable(&FChanged);
      }
      if (!FError) {
        try {
          for (const TAdvSearchItem& i : batch) FRecords->AddReplacement(FRecords->AddFile(i.sFile), i);
        } catch (...) {
          FError = std::current_exception();
        }
      }
      ClearRows(batch);
      TExclusiveLock lock(FLock);
      if (FSpare.size() < 2) FSpare.push_back(std::move(batch));
    }
    TExclusiveLock lock(FLock);
    FDone = true;
    WakeAllConditionVariable(&FChanged);
  }

  std::shared_ptr<TSearchRowRecords> FRecords;
  std::vector<TAdvSearchItem> FBatch;  // the pass's batch being filled
  SRWLOCK FLock = SRWLOCK_INIT;
  CONDITION_VARIABLE FChanged = CONDITION_VARIABLE_INIT;
  std::deque<std::vector<TAdvSearchItem>> FWaiting;
  std::vector<std::vector<TAdvSearchItem>> FSpare;  // emptied batches, their room kept
  bool FEnd = false, FDone = false;
  std::exception_ptr FError;  // written by the recorder's thread, read after it has ended
  std::unique_ptr<TClosureThread> FThread;
};

}  // namespace

// One editor's part of a run: the editor, its text and where its caret and selection were.
struct TAdvSearchThread::TEditorText {
  TQvMemo* Memo = nullptr;
  std::wstring Text;
  std::wstring File;
  int CurX = 0, CurY = 0;
  int SelStartX = -1, SelStartY = -1, SelEndX = -1, SelEndY = -1;  // in text order; -1: none
  int StartOffset = 0;  // 0-based
  int HexBytesPerRow = 0;
  bool ReadOnly = false;
  bool Locked = false;  // a replace all holds the editor's edits off
  std::unique_ptr<TReplaceAllUndo> Undo;
  // The syntax state at the start of one row, kept while that row's matches are asked.
  int StateRow = -1;
  TStyle RowStartState;
};

TAdvSearchThread::TAdvSearchThread(IAdvSearchHost& Host, IAdvSearchSink& Sink, const TAdvSearchOptions& Request)
    : FHost(Host), FSink(Sink), FRequest(Request) {}

TAdvSearchThread::~TAdvSearchThread() {
  // Execute uses the members: it must end before they go.
  if (!GetSuspended() && !GetFinished()) {
    Terminate();
    WaitFor();
  }
  RemoveQueuedEvents(this);
}

bool TAdvSearchThread::MemoAlive(const TQvCustomMemo* M) {
  if (!M) return false;
  if (FHost.AdvSearchCurrentMemo() == M) return true;
  const int n = FHost.AdvSearchPageCount();
  for (int p = 0; p < n; ++p)
    if (FHost.AdvSearchPageMemo(p) == M) return true;
  return false;
}

void TAdvSearchThread::Emit(TAdvSearchItem&& Item) {
  FBatch.push_back(std::move(Item));
  ++FDone.RowsTotal;
  if (GetTickCount64() - FLastFlush >= kFlushMs || (FQueueBatches && FBatch.size() >= kMaxQueuedBatchRows)) Flush();
}

void TAdvSearchThread::Flush(bool Final) {
  FLastFlush = GetTickCount64();
  if (FHoldRows) return;
  if (FQueueBatches) {
    QueueRows(Final);
    return;
  }
  if (FBatch.empty()) return;
  Synchronize([this] {
    if (FHexMemo && MemoAlive(FHexMemo)) PlaceHexRows(*FHexMemo, FBatch);
    FSink.AddSearchItems(FBatch);
  });
  ClearRows(FBatch);
  FLastFlush = GetTickCount64();
}

void TAdvSearchThread::QueueRows(bool Final) {
  if (!FBatch.empty()) {
    if (!FPendingBatches) {
      FPendingBatches = std::make_shared<std::vector<std::vector<TAdvSearchItem>>>();
      FPendingSince = GetTickCount64();
    }
    FPendingBatches->push_back(std::move(FBatch));
    FBatch.clear();
  }
  // Batches whose closure has run (or was dropped) are held by the worker alone.
  while (!FSentBatches.empty() && FSentBatches.front().use_count() == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);
    FSentBatches.pop_front();
  }
  if (!FPendingBatches) {
    QueueHandOverSlice();
    return;
  }
  // Files' rows gather for up to the batch time: each queued call is a message to the window
  // and costs it a round of its queue, which a run of many small files would otherwise send
  // by the thousand a second, between the keys and the painting.
  if (!Final && GetTickCount64() - FPendingSince < kFlushMs) {
    QueueHandOverSlice();
    return;
  }
  std::shared_ptr<std::vector<std::vector<TAdvSearchItem>>> batches = std::move(FPendingBatches);
  FPendingBatches.reset();
  FBatchesQueued += static_cast<int64_t>(batches->size());
  // Files touch no window or editor: their rows are queued and the worker reads on. Queued
  // and synchronous calls run in the order they were made, so the rows still come before
  // the run's end, and a thread object going away drops what it queued. Each file's rows
  // stay one batch of the sink (a long one is cut at a number of rows).
  Queue(this, [this, batches] {
    FWaiting.push_back(batches);
    if (!FSliceQueued.load() && NowUs() >= FNextSliceAt.load()) HandOverRows(false);
  });
  FSentBatches.push_back(std::move(batches));
}

void TAdvSearchThread::QueueHandOverSlice() {
  if (FBatchesTaken.load() >= FBatchesQueued || FSliceQueued.load()) return;
  // The window gets its turn between two slices: the gap is counted from the last one's end.
  if (NowUs() < FNextSliceAt.load()) return;
  FSliceQueued = true;
  Queue(this, [this] {
    // Also when the sink fails: the worker asks for the next slice only once this one is over.
    struct TQueuedSliceEnd {
      std::atomic<bool>& Queued;
      ~TQueuedSliceEnd() { Queued = false; }
    } end{FSliceQueued};
    HandOverRows(false);
  });
}

void TAdvSearchThread::HandOverRows(bool All) {
  if (FWaiting.empty()) return;
  const int64_t start = NowUs();
  // Input waiting ends a slice whatever its age; a posted or sent message only one that came
  // during the slice: one waiting now may be the wake-up of this very call, left in the queue
  // when the closures were served without it. This first look also starts the count of new ones.
  constexpr UINT kLook = QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY;
  auto windowsTurn = [](DWORD Status) {
    return (HIWORD(Status) & (QS_INPUT | QS_HOTKEY)) != 0 || (LOWORD(Status) & (QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0;
  };
  const bool inputWaits = !All && (HIWORD(GetQueueStatus(kLook)) & (QS_INPUT | QS_HOTKEY)) != 0;
  int64_t looked = start;
  // Also when the sink fails: the worker waits for the count and for the slice's end.
  struct TSliceEnd {
    TAdvSearchThread& T;
    ~TSliceEnd() {
      const int64_t now = NowUs();
      T.FNextSliceAt = now + std::max(kSliceGapUs, 2 * (now - Start));
    }
    int64_t Start;
  } end{*this, start};
  while (!FWaiting.empty()) {
    // The batch is taken off the list before the sink has it: a sink that serves messages
    // inside may hand over the next ones meanwhile, still in order.
    const std::shared_ptr<std::vector<std::vector<TAdvSearchItem>>> group = FWaiting.front();
    const std::vector<TAdvSearchItem>* batch = FWaitingAt < group->size() ? &(*group)[FWaitingAt] : nullptr;
    if (++FWaitingAt >= group->size()) {
      FWaiting.pop_front();
      FWaitingAt = 0;
    }
    if (!batch) continue;
    ++FBatchesTaken;
    if (!batch->empty()) FSink.AddSearchItems(*batch);
    if (All) continue;
    const int64_t now = NowUs();
    if (now - start >= kSliceUs) break;
    if (inputWaits) break;
    if (now - looked >= kQueueLookUs) {
      looked = now;
      if (windowsTurn(GetQueueStatus(kLook))) break;
    }
  }
}

void TAdvSearchThread::AwaitHandOver() {
  while (!Stopping() && FBatchesTaken.load() < FBatchesQueued) {
    QueueHandOverSlice();
    while (!FSentBatches.empty() && FSentBatches.front().use_count() == 1) {
      std::atomic_thread_fence(std::memory_order_acquire);
      FSentBatches.pop_front();
    }
    Sleep(1);
  }
}

void TAdvSearchThread::NoteText(int RowsBefore) {
  ++FDone.FilesSearched;
  if (FDone.RowsTotal > RowsBefore) ++FDone.FilesWithRows;
  Flush();
}

void TAdvSearchThread::Execute() {
  FPerlRegEx = std::make_unique<TPerlRegEx>();
  FLastFlush = GetTickCount64();
  try {
    if (FRequest.bCurrent)
      RunCurrent();
    else if (FRequest.bAllOpen)
      RunAllOpen();
    else if (FRequest.bFolder)
      RunFolders();
  } catch (...) {
    // A failure outside one text's search (a lost synchronous call): the run ends here.
    if (FDone.ErrorMessage.empty()) FDone.ErrorMessage = MessageOf(std::current_exception());
  }
  try {
    // Rows a failed replace all still held go out now, and a folder run's last rows.
    FHoldRows = false;
    Flush(true);
    // A folder run ends once the window has its rows (a run stopped hands the rest over at once).
    if (FQueueBatches) AwaitHandOver();
  } catch (...) {
  }
  FPerlRegEx.reset();
  Synchronize([this] {
    HandOverRows(true);
    FSink.SearchDone(FDone);
  });
}

bool TAdvSearchThread::InSkippedSyntax(TEditorText& E, int Line, int Column) {
  bool skipped = false;
  Synchronize([&] {
    if (!MemoAlive(E.Memo)) return;
    TQvMemo& m = *E.Memo;
    TQvMemoStrings& lines = *m.GetLines();
    int x = Column, row = Line;
    lines.GetWrappedPos(x, row);
    if (row < 0 || row >= lines.GetCount()) return;
    if (row != E.StateRow) {
      m.ClearStyle(E.RowStartState, false);
      if (row > 0) m.GetUpStyle(row - 1, false, E.RowStartState);
      E.StateRow = row;
    }
    TStyle st = E.RowStartState;
    m.GetUpLineStyle(row, 1, x + 1, st, false);
    const bool comment = st.Properties.GetValue(2) || st.Properties.GetValue(7);
    const bool inString = !comment && st.Properties.BracketId > 0;
    skipped = (comment && FRequest.bSkipComments) || (inString && FRequest.bSkipStrings);
  });
  return skipped;
}

// ---- Scopes ---------------------------------------------------------------------------------------

void TAdvSearchThread::RunCurrent() {
  TEditorText E;
  const bool replace = FRequest.bReplace;
  Synchronize([&] {
    E.Memo = dynamic_cast<TQvMemo*>(FHost.AdvSearchCurrentMemo());
    if (!E.Memo) return;
    TQvMemo& m = *E.Memo;
    m.RemoveHighlightFindsFromList();
    E.Text = m.WholeTextLF();
    if (E.Text.empty()) return;
    E.CurX = m.GetCurX();
    E.CurY = m.GetCurY();
    if (m.HasSelection()) {
      E.SelStartX = m.GetSelStartX();
      E.SelStartY = m.GetSelStartY();
      E.SelEndX = m.GetSelEndX();
      E.SelEndY = m.GetSelEndY();
      OrderSelection(E.SelStartX, E.SelStartY, E.SelEndX, E.SelEndY, m.GetColumnMode());
    }
    if (FRequest.bFromCursor) {
      int x = E.SelStartY >= 0 ? E.SelStartX : E.CurX, y = E.SelStartY >= 0 ? E.SelStartY : E.CurY;
      m.GetLines()->GetUnwrappedPos(x, y);
      E.StartOffset = OffsetOf(E.Text, y, x);
    }
    E.File = m.GetFilePath();
    E.ReadOnly = m.GetReadOnly();
    E.HexBytesPerRow = m.GetBinaryMode() ? std::max(m.GetHexBytesPerRow(), 1) : 0;
    if (!replace || E.ReadOnly) {
      TFindAllSettings& fa = m.GetFindAllSettings();
      fa.bFindReplace = false;
      fa.bWord = FRequest.bMatchWord;
      fa.bSkipTags = FRequest.bSkipTags;
      fa.bCase = FRequest.bCase;
      fa.bRegEx = FRequest.bRegular;
      fa.bColumn = m.GetColumnMode();
      fa.bSelection = false;
      fa.bCursor = FRequest.bFromCursor;
      fa.StartX = E.SelStartX;
      fa.StartY = E.SelStartY;
      fa.EndX = E.SelEndX;
      fa.EndY = E.SelEndY;
    } else {
      // From here until the run's end the document takes no edits: its new text is built from
      // this copy and replaces it whole.
      m.BeginReplaceAllRun();
      E.Locked = true;
      E.Undo = m.NewReplaceAllUndo();
    }
  });
  if (!E.Memo || E.Text.empty()) return;
  if (E.Locked)
    ReplaceInEditor(E);
  else
    SearchEditor(E);
}

void TAdvSearchThread::SearchEditor(TEditorText& E) {
  const int before = FDone.RowsTotal;
  FHexMemo = E.HexBytesPerRow > 0 ? E.Memo : nullptr;
  advsearch::TTextSearch s;
  s.Options = FRequest;
  s.File = E.File;
  s.Start = E.StartOffset + 1;
  s.HexBytesPerRow = E.HexBytesPerRow;
  s.Stop = [this] { return Stopping(); };
  s.Texts = &FTexts;
  if (FRequest.bSkipComments || FRequest.bSkipStrings)
    s.InSkippedSyntax = [this, &E](int Line, int Column) { return InSkippedSyntax(E, Line, Column); };
  try {
    advsearch::SearchText(E.Text, s, *FPerlRegEx, [this](TAdvSearchItem&& Item) { Emit(std::move(Item)); });
  } catch (...) {
    // The text's search ends; the rest of the scope is still walked.
    FDone.ErrorMessage = MessageOf(std::current_exception());
  }
  NoteText(before);
  FHexMemo = nullptr;
  Synchronize([&] {
    if (!MemoAlive(E.Memo)) return;
    E.Memo->ResetTopLine();
    E.Memo->Invalidate();
  });
}

void TAdvSearchThread::ReplaceInEditor(TEditorText& E) {
  advsearch::TReplaceAllInput in;
  in.Options = FRequest;
  in.File = E.File;
  in.StartOffset = E.StartOffset;
  in.HexBytesPerRow = E.HexBytesPerRow;
  in.Stop = [this] { return Stopping(); };
  in.Records = E.Undo.get();
  if (FRequest.bSkipComments || FRequest.bSkipStrings)
    in.InSkippedSyntax = [this, &E](int Line, int Column) { return InSkippedSyntax(E, Line, Column); };
  advsearch::TReplaceAllOutput out;
  const int before = FDone.RowsTotal;
  FHexMemo = E.HexBytesPerRow > 0 ? E.Memo : nullptr;
  FHoldRows = FHexMemo != nullptr;
  bool ok = true;
  // A text document's rows are kept compact here as they come, and the window takes them all
  // in one step at the end: millions of rows then cost the window no time of its own per row,
  // and the pass never waits for the window. A plain replace makes no row text at all: a row is
  // a few numbers, its line read from the new text (kept for that, not copied) when the tree
  // shows it; the other runs' rows are recorded beside the pass. (A hex document's rows wait for
  // the new text, which places them.)
  std::shared_ptr<TSearchRowRecords> records;
  std::unique_ptr<TRowRecorder> recorder;
  std::shared_ptr<TSearchRowRecords> compact;
  std::shared_ptr<const std::wstring> newText;
  bool passEnded = false;
  try {
    std::function<void(TAdvSearchItem&&)> emit;
    if (FHexMemo) {
      emit = [this](TAdvSearchItem&& Item) { Emit(std::move(Item)); };
    } else {
      emit = [&](TAdvSearchItem&& Item) {
        if (!recorder) recorder = std::make_unique<TRowRecorder>();
        recorder->Add(std::move(Item));
      };
      compact = std::make_shared<TSearchRowRecords>(true);
      const uint32_t file = compact->AddFile(TRowString::Shared(E.File));
      in.EmitCompact = [&compact, file](const advsearch::TCompactRow& Row) { compact->AddCompact(file, Row); };
    }
    advsearch::ReplaceAllText(std::move(E.Text), in, *FPerlRegEx, emit, out);
    passEnded = true;
  } catch (...) {
    // Nothing is written and no undo step is added: the document stays as it was.
    FDone.ErrorMessage = MessageOf(std::current_exception());
    ok = false;
  }
  if (out.Stopped) ok = false;
  if (recorder) {
    try {
      records = recorder->Finish();
    } catch (...) {
      if (FDone.ErrorMessage.empty()) FDone.ErrorMessage = MessageOf(std::current_exception());
      ok = false;
    }
    recorder.reset();
  }
  if (compact && compact->Count() > 0 && passEnded) {
    // The new text is whole (also when the run was stopped): the rows read their lines from it.
    newText = std::make_shared<const std::wstring>(std::move(out.NewText));
    compact->SetText(newText);
    records = compact;
  }
  if (records && records->Count() > 0) {
    // The rows made until a failure or a stop are handed over all the same, before the count.
    FDone.RowsTotal += static_cast<int>(records->Count());
    try {
      Synchronize([&] { FSink.AddSearchRows(records); });
    } catch (...) {
    }
  }
  try {
    NoteText(before);
  } catch (...) {
  }
  FDone.Replacements = ok ? out.Count : 0;
  // The document is released whatever happened, also when the editor refused the new text.
  Synchronize([&] {
    if (!MemoAlive(E.Memo)) return;
    TQvMemo& m = *E.Memo;
    try {
      FSink.SetSearchCount(FDone.Replacements);
      if (ok && out.Count > 0) {
        m.EndReplaceAllRun();
        E.Locked = false;
        std::vector<TQvMemo::TReplaceAllRowChange> changes;
        changes.reserve(out.RowChanges.size());
        for (const advsearch::TRowChange& c : out.RowChanges) changes.push_back({c.Insert, c.Line});
        m.ApplyReplaceAll(std::move(E.Undo), newText ? *newText : out.NewText, out.ZipText, out.RowList, changes,
                          out.ChangedLines,
                          E.CurX, E.CurY, E.SelStartX, E.SelStartY, E.SelEndX, E.SelEndY);
        FDone.Replaced = true;
      }
    } catch (...) {
      if (E.Locked) m.EndReplaceAllRun();
      E.Locked = false;
      throw;
    }
    if (E.Locked) m.EndReplaceAllRun();
    E.Locked = false;
    m.ResetTopLine();
    m.Invalidate();
  });
  // The new text is in: the held rows find their places in it.
  FHoldRows = false;
  Flush();
  FHexMemo = nullptr;
}

void TAdvSearchThread::RunAllOpen() {
  int pages = 0;
  Synchronize([&] { pages = FHost.AdvSearchPageCount(); });
  for (int p = 0; p < pages && !Stopping(); ++p) {
    TEditorText E;
    Synchronize([&] {
      if (p >= FHost.AdvSearchPageCount()) return;
      E.Memo = dynamic_cast<TQvMemo*>(FHost.AdvSearchPageMemo(p));
      if (!E.Memo) return;
      TQvMemo& m = *E.Memo;
      m.RemoveHighlightFindsFromList();
      E.Text = m.GetMemoText();
      if (E.Text.empty()) return;
      E.CurX = m.GetCurX();
      E.CurY = m.GetCurY();
      E.File = m.GetFilePath();
      E.HexBytesPerRow = m.GetBinaryMode() ? std::max(m.GetHexBytesPerRow(), 1) : 0;
      TFindAllSettings& fa = m.GetFindAllSettings();
      fa.bCase = FRequest.bCase;
      fa.bColumn = m.GetColumnMode();
      fa.bSelection = false;
      fa.bCursor = FRequest.bFromCursor;
    });
    if (!E.Memo || E.Text.empty()) continue;
    SearchEditor(E);
  }
}

void TAdvSearchThread::RunFolders() {
  FQueueBatches = true;
  advsearch::TTextSearch s;
  s.Options = FRequest;
  // Files have no syntax state: the comment and string rules do not apply to them.
  s.Options.bSkipComments = s.Options.bSkipStrings = false;
  s.Stop = [this] { return Stopping(); };
  s.Texts = &FTexts;
  // The files come read, in the walk's order; one text buffer serves them all.
  advsearch::TFolderReadAhead files(advsearch::SplitFolders(FRequest.sFolder), FRequest.sFileTypes,
                                    FRequest.bSubFolders);
  advsearch::TFolderReadAhead::TFile file;
  std::wstring text;
  while (!Stopping() && files.Next(file)) {
    if (!file.Read) continue;
    const int before = FDone.RowsTotal;
    // Every file's rows went out at its end: the clock of the next batch starts with this file,
    // not with the wait for it.
    FLastFlush = GetTickCount64();
    try {
      advsearch::DecodeSearchBytes(file.Bytes, text);
      if (!text.empty()) {
        s.File = file.Path;
        advsearch::SearchText(text, s, *FPerlRegEx, [this](TAdvSearchItem&& Item) { Emit(std::move(Item)); });
      }
    } catch (...) {
      // This file's search ends; the walk goes on.
      FDone.ErrorMessage = MessageOf(std::current_exception());
    }
    NoteText(before);
  }
}

// =================================================================================================
// TAdvSearchRunner

TAdvSearchRunner::TAdvSearchRunner(IAdvSearchHost& Host, IAdvSearchSink& Sink) : FHost(Host), FSink(Sink) {}

TAdvSearchRunner::~TAdvSearchRunner() { Stop(); }

bool TAdvSearchRunner::Start(const TAdvSearchOptions& Request) {
  if (FRunning) return false;
  if (Request.bReplace && Request.bCurrent) {
    TQvCustomMemo* m = FHost.AdvSearchCurrentMemo();
    if (m && m->GetReadOnly()) return false;
  }
  // The previous worker has delivered its end; its thread is over or about to be, unless this
  // start comes from inside that end: the worker then waits for the very call this start is part
  // of, and waiting for its thread here would wait for ever. Such workers go once no end is under
  // way.
  if (FThread) FEnded.push_back(std::move(FThread));
  if (FInSearchDone == 0) FEnded.clear();
  FThread = std::make_unique<TAdvSearchThread>(FHost, static_cast<IAdvSearchSink&>(*this), Request);
  FRunning = true;
  FThread->Start();
  return true;
}

void TAdvSearchRunner::WaitFor() {
  if (FThread && !FThread->GetSuspended()) FThread->WaitFor();
}

void TAdvSearchRunner::RequestStop() {
  if (FThread) FThread->Terminate();
}

void TAdvSearchRunner::Stop() {
  FEnded.clear();
  if (!FThread) return;
  RequestStop();
  WaitFor();
  FThread.reset();
  FRunning = false;
}

void TAdvSearchRunner::AddSearchItems(const std::vector<TAdvSearchItem>& Items) { FSink.AddSearchItems(Items); }

void TAdvSearchRunner::AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& Rows) { FSink.AddSearchRows(Rows); }

void TAdvSearchRunner::SetSearchCount(int Value) { FSink.SetSearchCount(Value); }

void TAdvSearchRunner::SearchDone(const TAdvSearchDone& Done) {
  FRunning = false;
  struct TUnderWay {
    int& Count;
    ~TUnderWay() { --Count; }
  } underWay{++FInSearchDone};
  FSink.SearchDone(Done);
}

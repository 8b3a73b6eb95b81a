// Construction in two phases, destruction in an order that stops the worker and the timers
// before anything they read goes, and the control of the background worker.
#include <utility>

#include "common/QvIniFiles.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/render/QvRuler.h"
#include "platform/ExtCtrls.h"
#include "platform/Thread.h"
#include "platform/Timer.h"

namespace {

// How long closing or replacing the text waits for the worker. A worker that needs longer is
// left to end on its own; the stores it may still read stay alive with it.
constexpr uint32_t kWorkerWaitMs = 2000;

// The word delimiters every editor starts with.
const wchar_t kCachedDelimiters[] = L"!\"#\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~'";

}  // namespace

TMemoWorkerFactory& TQvCustomMemo::DefaultWorkerFactory() {
  static TMemoWorkerFactory factory;
  return factory;
}

TMemoWorkerFactory TQvCustomMemo::SetDefaultWorkerFactory(TMemoWorkerFactory Factory) {
  TMemoWorkerFactory old = std::move(DefaultWorkerFactory());
  DefaultWorkerFactory() = std::move(Factory);
  return old;
}

TQvCustomMemo::TQvCustomMemo(TComponent* AOwner) : TCustomControl(AOwner) {
  // The screen's DPI is the one the fonts are made for; the shell tells a monitor of another
  // (UpdateDPI). Every size kept at 96 DPI (caret, gutter, guides, bars) is scaled by it.
  FCurrentDPI = ScreenPixelsPerInch();
  FWorkerFactory = DefaultWorkerFactory();
  FScratchAttribute = std::make_unique<TAttribute>();
  FTaglines.fill(-1);
  FBookmarkList.fill(false);

  CreateTimers();
  CreateOwnedLists();
  ClearEditorConfigProperties();

  FDefaultEncoding = static_cast<int>(GetACP());
  FForcewrapLength = 4096;
  FWB.reserve(static_cast<size_t>(FForcewrapLength + 100));

  FCachedDelimiters = kCachedDelimiters;
  FSelectDelimiters = FCachedDelimiters + L" \t";
  FSelectDelimitersAlt = L"{}[]<>.,;: \t";

  const std::wstring dataFolder = GetDataFolder();
  // Without a data folder there is no macro folder to make (never a folder at a drive's root).
  FMacroHolder = std::make_unique<TMacroHolder>(dataFolder.empty() ? std::wstring() : dataFolder + L"\\Data\\Macros\\");

  FSmartHighlightOptions.OnlyWholeWords = true;
  SetBounds(0, 0, 100, 40);
  SetTabStop(true);
  SetCursor(crIBeam);
  CreateRenderer();
  FBmpDocMapOut = std::make_unique<TBitmap>(1, 1);
  FGutter = std::make_unique<TQvGutter>(*this);
  CreateScrollBarsAndRuler();
  FFont = std::make_unique<TFont>();
  FAltFont = std::make_unique<TFont>();
  FPrintFont = std::make_unique<TFont>();
  // Asked for with a fixed pitch, so that where the face is missing the fallback is still a
  // monospaced one and columns line up until the program sets its own font.
  for (TFont* f : {FFont.get(), FAltFont.get(), FPrintFont.get()}) {
    f->SetName(L"Courier New");
    f->SetPitch(TFontPitch::fpFixed);
  }
  FFont->SetSize(10);
  FAltFont->SetSize(10);
  FFont->SetQuality(FFontQuality);
  FAltFont->SetQuality(FFontQuality);
  FPrintFont->SetSize(0);
  FFontHeight = FFont->GetHeight();
  FAltFontHeight = FAltFont->GetHeight();
  Canvas().Font().Assign(*FFont);
  Canvas().Brush().SetColor(clWhite);
  FTabInt = FTabSize * FViewport.GetCell().W;

  Html = std::make_shared<TQvMemoStrings>(this);
  FLines = std::make_shared<TQvMemoStrings>(this);
  FLines->DoAdd(std::wstring());
  FLines->SetOnChange([this](TObject* Sender) { OnLinesChanged(Sender); });

  FUndoList = std::make_unique<TQvUndoList>();
  FUndoList->SetMasterMemo(this);
}

void TQvCustomMemo::CreateOwnedLists() {
  FMonitorLogFileOptions = std::make_unique<TStringList>();
  FFolderList = std::make_unique<TStringList>();
  FLSPDiagnostics = std::make_unique<TStringList>();
  FHighlightExpressionList = std::make_unique<TStringList>(true);
  FTodoList = std::make_unique<TStringList>();
  FHighlightSelections = std::make_unique<THashedStringList>();
  FHighlightWords = std::make_unique<THashedStringList>();
  FHighlightFinds = std::make_unique<THashedStringList>();
  // The caret row's frame: a grey rectangle that lets clicks through to the text.
  FCursorLine = new TShape(this);
  FCursorLine->SetParent(this);
  FCursorLine->SetVisible(false);
  FCursorLine->SetEnabled(false);
  FCursorLine->SetShape(TShapeType::stRectangle);
  FCursorLine->Brush().SetStyle(TBrushStyle::bsClear);
  FCursorLine->Pen().SetColor(clGray);
  FCursorLine->Pen().SetStyle(TPenStyle::psSolid);
  FCursorLine->Pen().SetMode(TPenMode::pmCopy);
  // The hint window for parameter and code hints; hidden until a hint is due.
  FHintForm = new TQvHintWindow(this);
}

// After the worker is gone (it reads the style expressions and fills the task list).
void TQvCustomMemo::FreeOwnedLists() {
  FMonitorLogFileOptions.reset();
  FFolderList.reset();
  FTodoList.reset();
  FHighlightSelections.reset();
  FHighlightWords.reset();
  FHighlightFinds.reset();
  FMemoChanges.clear();
  FLSPDiagnostics.reset();
  FStyleRegExList.reset();
  FStyleRegExThreadList.reset();
  FLSPHighlightList.clear();
  FHighlightExpressionList.reset();
}

TQvCustomMemo* TQvCustomMemo::CreateAndSetDataFolder(TComponent* AOwner, const std::wstring& szDataFolder) {
  SetDataFolder(szDataFolder);
  return TQvMemo::Create(AOwner);
}

void TQvCustomMemo::AfterConstruction() {
  // The worker exists from now on and runs, but does no job until the shell releases it.
  FHaltBkThread = true;
  CreateWorker();
}

TQvCustomMemo::~TQvCustomMemo() {
  FClosing = true;
  StopTimersAndThreads(true);
  // Closures still queued for this editor must not run against it.
  TThread::RemoveQueuedEvents(this);
  CancelWrapSlices();  // its idle step refers to this editor
  FOnSelectionChange = nullptr;
  FOnCursorChange = nullptr;
  if (FLines) FLines->SetOnChange(nullptr);
  FMacroHolder.reset();
  FreeOwnedLists();
  FLines.reset();
  Html.reset();
  FUndoList.reset();
  FLetRefresh = false;
  FRenderer.reset();
  FRenderSource.reset();
  FBmpDocMapOut.reset();
  FGutter.reset();
  FRuler.reset();
}

void TQvCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WinClassName = L"TQvMemo";
  Params.Style |= WS_CLIPCHILDREN;
}

TTimer* TQvCustomMemo::NewTimer(uint32_t Interval, TNotifyEvent OnTimer) {
  auto* timer = new TTimer(this);
  timer->SetEnabled(false);
  timer->SetInterval(Interval);
  timer->SetOnTimer(std::move(OnTimer));
  return timer;
}

void TQvCustomMemo::CreateTimers() {
  // The abbreviation preview's timer only stops itself until the abbreviation work lands.
  auto stopper = [](TTimer*& slot) {
    return [&slot](TObject*) {
      if (slot) slot->SetEnabled(false);
    };
  };
  FoldNodeFadeTimer = NewTimer(1000, [this](TObject*) { FoldNodeFadeTimerTick(); });
  FDocumentMapPreviewTimer = NewTimer(300, [this](TObject* Sender) { DocumentMapPreviewTimerTick(Sender); });
  FAbbreviationHintTimer = NewTimer(300, stopper(FAbbreviationHintTimer));
  FAutoCompletionHintTimer = NewTimer(400, [this](TObject* Sender) { OnAutoCompletionHintTimer(Sender); });
  FJSONTimer = NewTimer(5000, [this](TObject*) {
    FJSONTimer->SetEnabled(false);
    SetUpdateCodeExplorerTags(true);
  });
  FMultiCursorTimer = NewTimer(500, [this](TObject* Sender) { OnMultiCursorTimer(Sender); });
  FScrollTimer = NewTimer(1000, [this](TObject* Sender) { OnScrollTimer(Sender); });
  FColorHintTimer = NewTimer(800, [this](TObject* Sender) { OnColorHintTimer(Sender); });
  FScrollVTimerOff = NewTimer(3000, [this](TObject* Sender) { ScrollVertTimerOff(Sender); });
  FScrollHTimerOff = NewTimer(3000, [this](TObject* Sender) { ScrollHorzTimerOff(Sender); });
  FAutoCompleteTimer = NewTimer(1000, [this](TObject* Sender) { AutoCompleteTimerTimer(Sender); });
}

void TQvCustomMemo::StopTimersAndThreads(bool bFreeThreads) {
  FClosing = true;
  SetHaltBkThread(true);
  for (TTimer* t : {FJSONTimer, FMultiCursorTimer, FColorHintTimer, FAutoCompleteTimer})
    if (t) t->SetEnabled(false);
  if (bFreeThreads) StopBackgroundThread(true);
  if (FWorkerLink) {
    // A job already running reads this editor until it ends: forgetting the editor under it
    // would leave the job with no editor half way. Halted, no new job begins meanwhile.
    FWorkerLink->WaitNoJob(kWorkerWaitMs);
    FWorkerLink->Close();
  }
}

void TQvCustomMemo::SetHaltBkThread(bool Value) {
  FHaltBkThread = Value;
  if (FWorkerLink) FWorkerLink->SetHalted(Value);
}

void TQvCustomMemo::CreateWorker() {
  if (FClosing || FBkThread || !FWorkerFactory) return;
  FWorkerLink = std::make_shared<TMemoWorkerLink>(this, FLines, FWorkerState);
  FWorkerLink->SetHalted(FHaltBkThread);
  FBkThread = FWorkerFactory(FWorkerLink);
  if (FBkThread) FBkThread->Start();
}

void TQvCustomMemo::SuspendThread(bool bSuspend) {
  SetHaltBkThread(bSuspend || FBinaryMode);
  if (!FHaltBkThread && FBkThread && FBkThread->GetFinished()) {
    // A worker that ended itself is dropped; the link goes with it.
    if (FWorkerLink) FWorkerLink->Close();
    FBkThread.reset();
    FWorkerLink.reset();
  }
  if (!FHaltBkThread && !FBkThread) CreateWorker();
}

void TQvCustomMemo::StopBackgroundThread(bool bFree) {
  if (!FBkThread) return;
  if (FBkThread->GetSuspended()) {
    // Never started: it reads nothing and can go at once.
    if (bFree) FBkThread.reset();
    return;
  }
  SetHaltBkThread(true);
  try {
    std::shared_ptr<TMemoWorkerLink> link = FWorkerLink;
    // From now on nothing the worker hands over reaches this editor.
    if (link) link->Close();
    FBkThread->Stop();
    if (!bFree) return;
    if (link) link->WaitNoJob(kWorkerWaitMs);
    if (FBkThread->WaitForEnd(kWorkerWaitMs)) {
      FBkThread.reset();
    } else if (link) {
      // The worker outlived the wait: it stays with its link (which also keeps the line store
      // it may still read) instead of being freed under its own feet.
      link->KeepAlive(std::shared_ptr<IMemoWorker>(FBkThread.release()));
    }
    FWorkerLink.reset();
  } catch (...) {
    // Stopping never fails the caller; the editor refers to no worker afterwards.
    FBkThread.release();
    FWorkerLink.reset();
  }
}

#pragma once
// The one door through which the editor's tests reach its private state, and the helpers they
// share: an editor with pinned metrics (8 x 16 pixel cells of a monospaced font, or whatever a
// test injects), a fake background worker, and a scope that installs a worker factory.
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoWorker.h"
#include "platform/Forms.h"
#include "platform/Thread.h"

class TQvMemoTestPeer {
 public:
  static void PinCell(TQvCustomMemo& m, int W = 8, int H = 16) { m.SetCellMetrics(W, H, true); }
  // The client area in pixels (the window is made when it does not exist yet).
  static void SetClientSize(TQvCustomMemo& m, int W, int H) {
    RECT r{0, 0, W, H};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m.GetHandle(), GWL_STYLE));
    AdjustWindowRect(&r, style, FALSE);
    SetWindowPos(m.GetHandle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  static void SetText(TQvCustomMemo& m, const std::wstring& text) { m.FLines->SetText(text); }
  static TMemoRenderer& Renderer(TQvCustomMemo& m) { return *m.FRenderer; }
  static TAttribute* Scratch(TQvCustomMemo& m) { return m.FScratchAttribute.get(); }
  static int& MaxLength(TQvCustomMemo& m) { return m.FMaxLength; }
  static int& MaxTextWidth(TQvCustomMemo& m) { return m.FMaxTextWidth; }
  static int& GutterWidth(TQvCustomMemo& m) { return m.FGutterWidth; }
  static int& LeftCol(TQvCustomMemo& m) { return m.FViewport.FLeftCol; }
  static int& VScrollMax(TQvCustomMemo& m) { return m.FViewport.FVScrollMax; }
  static int& VScrollPage(TQvCustomMemo& m) { return m.FViewport.FVScrollPage; }
  static bool& StylesLoaded(TQvCustomMemo& m) { return m.FStylesLoaded; }
  static bool& HexView(TQvCustomMemo& m) { return m.FHexView; }
  static bool& Html(TQvCustomMemo& m) { return m.FHtml; }
  static bool& HtmlMultiSyntax(TQvCustomMemo& m) { return m.FHtmlMultiSyntax; }
  static std::wstring& SyntaxName(TQvCustomMemo& m) { return m.FSyntaxName; }
  static int& CurrentDPI(TQvCustomMemo& m) { return m.FCurrentDPI; }
  static const std::wstring& CachedDelimiters(TQvCustomMemo& m) { return m.FCachedDelimiters; }
  static std::shared_ptr<TMemoWorkerLink> Link(TQvCustomMemo& m) { return m.FWorkerLink; }
  static int FLineWrapIndent(TQvCustomMemo& m) { return m.FLineWrapIndent; }
  static std::wstring& WorkBuffer(TQvCustomMemo& m) { return m.FWB; }
  static int OldCurX(TQvCustomMemo& m) { return m.FCaretSet.OldCurX; }
  static int& RulerHeight(TQvCustomMemo& m) { return m.FRulerHeight; }
  static int& CurFoldStart(TQvCustomMemo& m) { return m.FCurFoldStart; }
  static int& CurFoldEnd(TQvCustomMemo& m) { return m.FCurFoldEnd; }
  static TTimer* AutoCompleteTimer(TQvCustomMemo& m) { return m.FAutoCompleteTimer; }
  static int& ClipTabs(TQvCustomMemo& m) { return m.FClipTabs; }
  static int& WheelLines(TQvCustomMemo& m) { return m.FWheelLinesOverride; }
  static int& ScrollTimerInterval(TQvCustomMemo& m) { return m.FTimerInterval; }
  static TTimer* ScrollVTimerOff(TQvCustomMemo& m) { return m.FScrollVTimerOff; }
  static TTimer* FoldFadeTimer(TQvCustomMemo& m) { return m.FoldNodeFadeTimer; }
  static void SetCurrentFold(TQvCustomMemo& m, int first, int last) {
    m.FCurFoldStart = first;
    m.FCurFoldEnd = last;
  }
  static TBracePoint& LeftBrace(TQvCustomMemo& m) { return m.FLeftBrace; }
  static std::wstring& AutoHighlightWord(TQvCustomMemo& m) { return m.FAutoHighlightWordString; }
  static TBracePoint& RightBrace(TQvCustomMemo& m) { return m.FRightBrace; }
  static bool Panning(TQvCustomMemo& m) { return m.FPanning; }
  static TWheelPanning* WheelPanning(TQvCustomMemo& m) { return m.FWheelPanning; }
  static TTimer* ScrollHTimerOff(TQvCustomMemo& m) { return m.FScrollHTimerOff; }
  // The rows UpdateLineAndBraces collected last, in order, -1 for free slots.
  static const std::array<int, 21>& Alines(TQvCustomMemo& m) { return m.FAlines; }
  // Rewraps for a new width go in slices above Rows rows, Lines logical lines a slice.
  static void SetWrapSlices(TQvCustomMemo& m, int Rows, int Lines) {
    m.FWrapSliceRows = Rows;
    m.FWrapSliceLines = Lines;
  }
  static bool SizeMove(TQvCustomMemo& m) { return m.FSizeMove; }
  static void SetSizeMove(TQvCustomMemo& m, bool Value) { m.FSizeMove = Value; }
  static void SetSelectionFields(TQvCustomMemo& m, int sx, int sy, int ex, int ey) {
    m.SetSelectionSilent(sx, sy, ex, ey);
    m.FCaretSet.SetDrawnCaret(ex, ey);
    m.FCaretSet.PlaceCaret(ex, ey);
  }
};

namespace memotest {

// Sets the text of Marked, "|" standing for the caret ("\n" between rows), and places the caret.
inline void Place(TQvCustomMemo& m, const std::wstring& Marked) {
  std::wstring text;
  int x = 0, y = 0, caretX = 0, caretY = 0;
  for (wchar_t c : Marked) {
    if (c == L'|') {
      caretX = x;
      caretY = y;
    } else if (c == L'\n') {
      text += L"\r\n";
      ++y;
      x = 0;
    } else {
      text += c;
      ++x;
    }
  }
  TQvMemoTestPeer::SetText(m, text);
  m.SetCursor(caretX, caretY, false);
}

// A worker whose state the test sets. With bThreaded it runs a thread that, until it is
// stopped, reads a row inside a job whenever the editor lets it and queues a call into the
// editor through the link (counted in Delivered).
class TFakeWorker : public IMemoWorker {
 public:
  TFakeWorker(std::shared_ptr<TMemoWorkerLink> ALink, bool bThreaded) : Link(std::move(ALink)), FThreaded(bThreaded) {}
  ~TFakeWorker() override {
    FStop = true;
    if (FThread.joinable()) FThread.join();
  }

  void Start() override {
    Started = true;
    if (!FThreaded) return;
    FThread = std::thread([this] {
      while (!FStop) {
        if (Link->BeginJob()) {
          TAttribute copy;
          Link->GetMemo()->GetLineAttributesFromThread(0, copy);
          Link->GetLines()->GetLineStringFromThread(0);
          ++Jobs;
          Link->EndJob();
        }
        std::shared_ptr<TMemoWorkerLink> link = Link;
        std::atomic<int>* delivered = &Delivered;
        std::function<void(TQvCustomMemo&)> onCall = OnCall;
        TThread::Queue(nullptr, [link, delivered, onCall] {
          link->Call([&](TQvCustomMemo& m) {
            ++*delivered;
            if (onCall) onCall(m);
          });
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      FFinished = true;
    });
  }
  void Stop() override {
    ++StopCalls;
    FStop = true;
  }
  bool GetRunning() const override { return Running; }
  bool GetSuspended() const override { return !Started; }
  bool WaitForEnd(uint32_t TimeoutMs) override {
    if (!FThreaded) return !Hung;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!FFinished && std::chrono::steady_clock::now() < until) TThread::CheckSynchronize(1);
    return FFinished;
  }

  std::shared_ptr<TMemoWorkerLink> Link;
  bool Started = false;
  bool Running = false;
  bool Hung = false;  // WaitForEnd never sees the end
  int StopCalls = 0;
  std::atomic<int> Jobs{0};
  std::atomic<int> Delivered{0};
  std::function<void(TQvCustomMemo&)> OnCall;  // set before Start

 private:
  bool FThreaded;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FFinished{false};
};

// Installs a factory of fake workers for the editors made during the scope; Made lists them.
class TFakeWorkerScope {
 public:
  explicit TFakeWorkerScope(bool bThreaded = false) {
    FOld = TQvCustomMemo::SetDefaultWorkerFactory([this, bThreaded](std::shared_ptr<TMemoWorkerLink> link) {
      auto w = std::make_unique<TFakeWorker>(std::move(link), bThreaded);
      Made.push_back(w.get());
      if (OnMake) OnMake(*w);
      return w;
    });
  }
  ~TFakeWorkerScope() { TQvCustomMemo::SetDefaultWorkerFactory(std::move(FOld)); }
  TFakeWorkerScope(const TFakeWorkerScope&) = delete;
  TFakeWorkerScope& operator=(const TFakeWorkerScope&) = delete;

  std::vector<TFakeWorker*> Made;  // not owned: each editor owns its worker
  std::function<void(TFakeWorker&)> OnMake;

 private:
  TMemoWorkerFactory FOld;
};

// n rows "row 0", "row 1", ... separated by CR LF.
inline std::wstring Rows(int n) {
  std::wstring s;
  for (int i = 0; i < n; ++i) s += L"row " + std::to_wstring(i) + (i + 1 < n ? L"\r\n" : L"");
  return s;
}

// A fresh editor with pinned 8 x 16 cells.
inline std::unique_ptr<TQvMemo> NewMemo(const std::wstring& text = std::wstring()) {
  std::unique_ptr<TQvMemo> m(TQvMemo::Create(nullptr));
  TQvMemoTestPeer::PinCell(*m);
  if (!text.empty()) TQvMemoTestPeer::SetText(*m, text);
  return m;
}

// Every row of M as saved: no change history, not marked changed.
inline void MarkEveryRowAsSaved(TQvMemo& M) {
  for (int r = 0; r < M.GetLines()->GetCount(); ++r) {
    TAttributeRef a = M.GetLines()->GetLineAttribute(r);
    a->ChangeHistory = 0;
    a->SetChanged(false);
  }
}

// An editor with a window: a child of a hidden form, W x H pixels, pinned 8 x 16 cells.
struct TMemoOnForm {
  std::unique_ptr<TForm> Form;
  TQvMemo* Memo = nullptr;  // the form owns it
};

inline TMemoOnForm NewMemoOnForm(const std::wstring& text = std::wstring(), int W = 400, int H = 320) {
  TMemoOnForm r;
  r.Form = std::make_unique<TForm>(nullptr);
  r.Form->SetBounds(0, 0, W + 50, H + 50);
  r.Memo = TQvMemo::Create(r.Form.get());
  r.Memo->SetParent(r.Form.get());
  r.Memo->SetBounds(0, 0, W, H);
  TQvMemoTestPeer::PinCell(*r.Memo);
  if (!text.empty()) TQvMemoTestPeer::SetText(*r.Memo, text);
  return r;
}

// An editor on a form that paints in a real monospaced font without smoothing, in TextColour
// on Back, with no caret row, right margin or gutter gradient: pixels a test can count.
inline TMemoOnForm NewPaintMemoOnForm(const std::wstring& text, int W, int H, TColor TextColour, TColor Back) {
  TMemoOnForm f = NewMemoOnForm(text, W, H);
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  font.SetQuality(TFontQuality::fqNonAntialiased);
  font.SetColor(TextColour);
  m.SetFont(font);
  m.SetFontQuality(TFontQuality::fqNonAntialiased);
  m.SetCellMetrics(m.GetBmpOut()->Canvas().TextWidth(L"W"), m.GetCellSize().H, true);
  m.SetBkColor(Back);
  m.SetHighlightLine(false);
  m.SetRightMargin(0);
  m.GetGutter().SetColorTo(clNone);
  return f;
}


// What an edit and its undo must put back exactly: the rows (joined with "|"), the caret and
// the selection (-1s when it is only the caret).
struct TEditSnapshot {
  std::wstring Rows;
  int CurX = 0, CurY = 0;
  int SelStartX = -1, SelStartY = -1, SelEndX = -1, SelEndY = -1;
  bool operator==(const TEditSnapshot&) const = default;
};

// Gives the editor a proportional face (measured at once, not at the next paint).
inline void UseProportionalFont(TQvMemo& m) {
  TFont font;
  font.SetName(L"DejaVu Sans");
  font.SetSize(10);
  m.SetFont(font);
  m.SetFontQuality(TFontQuality::fqNonAntialiased);
}

inline std::wstring JoinedRows(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    if (i) out += L'|';
    out += m.GetLines()->Get(i);
  }
  return out;
}

inline TEditSnapshot Snap(TQvCustomMemo& m) {
  TEditSnapshot s;
  s.Rows = JoinedRows(m);
  s.CurX = m.GetCurX();
  s.CurY = m.GetCurY();
  m.GetSelection(s.SelStartX, s.SelStartY, s.SelEndX, s.SelEndY);
  // An empty selection is only the caret: where its fields stand does not matter.
  if (s.SelStartX == s.SelEndX && s.SelStartY == s.SelEndY) s.SelStartX = s.SelStartY = s.SelEndX = s.SelEndY = -1;
  return s;
}

// The snapshot as a failure message shows it (non-ASCII characters as '?').
inline std::string Show(const TEditSnapshot& s) {
  std::string out;
  for (wchar_t c : s.Rows) out += c < 128 ? static_cast<char>(c) : '?';
  return out + " caret(" + std::to_string(s.CurX) + "," + std::to_string(s.CurY) + ") sel(" +
         std::to_string(s.SelStartX) + "," + std::to_string(s.SelStartY) + "-" + std::to_string(s.SelEndX) + "," +
         std::to_string(s.SelEndY) + ")";
}

// The kind of each column of a row by the stored tokenizer states: 'c' comment or line comment,
// 's' string, '.' other (every row brought up to date first).
inline std::string Kinds(TQvCustomMemo& m, int row) {
  TStyle s;
  m.GetUpStyle(m.GetLines()->GetCount() - 1, false, s);
  std::string out;
  const int n = static_cast<int>(m.GetLines()->Get(row).size());
  for (int x = 0; x < n; ++x) {
    const int k = m.IsCommentOrString(row, x);
    out += k == 1 ? 'c' : k == 2 ? 's' : '.';
  }
  return out;
}

}  // namespace memotest

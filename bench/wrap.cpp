// Word wrap over a large file of long lines. The floor is loading that file unwrapped into an
// editor in the same run; against it: switching word wrap on (a whole rewrap of the loaded
// rows), off and on again, and after a width change the first painted frame (the lines on
// screen are rewrapped at once, the rest in slices between messages) against a full repaint of
// that window, once and as the median of a run of width changes, plus the time until the last
// slice is done.
//
//   bench_wrap [megabytes=20] [line length=2000] [stages=0]
//
// With stages 1 the whole rewrap is taken apart: reading the loaded rows' lines, and cutting
// every line of the wrapped document again at the same width (which reads and cuts each line
// and, finding it cut as before, stores nothing); the rest of a whole rewrap is the storing.
// It also times the rewrap of every line in place, as an edit's rewrap does it (a second
// editor, loaded too narrow to cut, then widened), without the whole rewrap's own steps, and
// whole rewraps of that editor's wrapped rows at other widths. And it
// takes a resize up to its first frame apart (ResizeSteps), beside the system's moving of bare
// windows of the same sizes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "BenchSupport.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

std::string LongLine(unsigned n, int length) {
  static const char* words[] = {"alpha", "beta,", "gamma(delta)", "x=1;", "{block}", "[index]", "word", "another"};
  std::string row = std::to_string(n) + " ";
  for (unsigned k = n; static_cast<int>(row.size()) < length; ++k) {
    row += words[k % 8];
    row += ' ';
  }
  row.resize(static_cast<size_t>(length));
  return row + "\r\n";
}

struct TEditor {
  TForm Form{nullptr};
  TQvMemo* Memo = nullptr;
  TEditor() {
    Form.SetBounds(0, 0, 1000, 800);
    Memo = TQvMemo::Create(&Form);
    Memo->SetParent(&Form);
    Memo->SetBounds(0, 0, 900, 700);
    Memo->GetHandle();
    Memo->SetCellMetrics(8, 16, true);
  }
};

// A frame painted into a bitmap, as the window's own paint does it: that paint takes the
// window's update region as well (BeginPaint), which PaintTo does not, so it is taken here too.
// Without it the region every resize invalidates piles up, and each later move of the window
// pays for it (under Wine several tenths of a millisecond), which no window on screen does.
void PaintFrame(TQvMemo& m, TBitmap& Target) {
  m.PaintTo(Target);
  ValidateRect(m.GetHandle(), nullptr);
}

// The median of Runs timings of Step(i), i = 0, 1, ..., in milliseconds (a step that returns a
// time in milliseconds times itself).
template <typename TStep>
double MedianMs(int Runs, TStep Step) {
  std::vector<double> t;
  for (int i = 0; i < Runs; ++i) {
    const auto at = std::chrono::steady_clock::now();
    if constexpr (std::is_same_v<decltype(Step(i)), double>) {
      t.push_back(Step(i));  // the step times itself
    } else {
      Step(i);
      t.push_back(bench::Seconds(at) * 1000);
    }
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// A resize up to its first frame taken apart, each step timed alone over sizes that alternate
// (medians): the editor's whole resize (its window moved, the layout, the bar child moved);
// the editor's layout alone, at an unchanged size; its vertical bar child moved alone; a bare
// system window of the editor's size in the same parent moved alone (what the system's moving
// of a window costs); a system bar of the same size in the editor moved alone; and the paint of
// the frame after the resize against a repaint.
void ResizeSteps(TQvMemo& m, double Repaint) {
  constexpr int kRuns = 41;
  const int w = m.GetWidth(), h = m.GetHeight();
  auto height = [](int Height, int i) { return Height - 10 + (i % 2) * 10; };
  constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
  HINSTANCE inst = GetModuleHandleW(nullptr);

  const double editor = MedianMs(kRuns, [&](int i) { m.SetBounds(0, 0, w, height(h, i)); });
  m.SetBounds(0, 0, w, h);
  const double layout = MedianMs(kRuns, [&](int) { m.ResizeEditor(); });
  // The bar child moved as the layout moves it, through the control.
  TScrollBar& bar = m.GetVertScrollBar();
  const int bx = bar.GetLeft(), by = bar.GetTop(), bw = bar.GetWidth(), bh = bar.GetHeight();
  const double barMove = MedianMs(kRuns, [&](int i) { bar.SetBounds(bx, by, bw, height(bh, i)); });
  bar.SetBounds(bx, by, bw, bh);

  HWND bare = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, w, h, GetParent(m.GetHandle()),
                              nullptr, inst, nullptr);
  const double bareMove = MedianMs(kRuns, [&](int i) { SetWindowPos(bare, nullptr, 0, 0, w, height(h, i), kFlags); });
  DestroyWindow(bare);
  HWND bareBar = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, bw, bh, m.GetHandle(),
                                 nullptr, inst, nullptr);
  const double bareBarMove =
      MedianMs(kRuns, [&](int i) { SetWindowPos(bareBar, nullptr, 0, 0, bw, height(bh, i), kFlags); });
  DestroyWindow(bareBar);

  // A surface for each of the two sizes, made before: the frame paints into the one of its size.
  TBitmap surfaces[2];
  for (int i = 0; i < 2; ++i) {
    m.SetBounds(0, 0, w, height(h, i));
    PaintFrame(m, surfaces[i]);
  }
  const double paint = MedianMs(kRuns, [&](int i) {
    m.SetBounds(0, 0, w, height(h, i + 1));
    const auto at = std::chrono::steady_clock::now();
    PaintFrame(m, surfaces[(i + 1) % 2]);
    return bench::Seconds(at) * 1000;
  });
  m.SetBounds(0, 0, w, h);
  std::printf(
      "resize steps, medians of %d: the editor's height change %.3f ms (its layout alone %.3f, its bar child moved "
      "alone %.3f; moved alone, a bare window of the editor's size %.3f, a system bar in the editor %.3f); the "
      "frame after it %.3f ms against a repaint of %.3f ms\n",
      kRuns, editor, layout, barMove, bareMove, bareBarMove, paint, Repaint * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
  const int lineLength = argc > 2 ? std::atoi(argv[2]) : 2000;
  const bool stages = argc > 3 && std::atoi(argv[3]) != 0;
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"fenwix-bench-wrap.txt";
  const int64_t bytes = bench::WriteRows(path, int64_t(megabytes) << 20, std::string(),
                                         [&](unsigned n) { return LongLine(n, lineLength); });
  std::printf("file: %.1f MB, lines of %d characters\n", bytes / 1048576.0, lineLength);

  // The floor: the file loaded unwrapped.
  TEditor e;
  TQvMemo& m = *e.Memo;
  auto start = std::chrono::steady_clock::now();
  m.GetLines()->LoadFromFile(path);
  const double load = bench::Seconds(start);
  std::printf("load unwrapped: %.3f s, %d rows\n", load, m.GetLines()->GetCount());

  if (stages) {
    TQvMemoStrings& lines = *m.GetLines();
    start = std::chrono::steady_clock::now();
    size_t chars = 0;
    for (int r = 0; r < lines.GetCount(); ++r) {
      int n = 1;
      chars += lines.GetUnwrappedLine(r, n).size();
    }
    const double read = bench::Seconds(start);
    std::printf("stage read the lines: %.3f s (%.2fx the load), %zu characters\n", read, read / load, chars);
  }

  // A whole rewrap of every loaded line.
  start = std::chrono::steady_clock::now();
  m.SetWordWrap(true);
  const double whole = bench::Seconds(start);
  std::printf("whole rewrap: %.3f s (%.2fx the load), %d rows, %d columns\n", whole, whole / load,
              m.GetLines()->GetCount(), m.GetVisiblePosCount());
  // Word wrap off (every line's rows joined into one) and on again.
  start = std::chrono::steady_clock::now();
  m.SetWordWrap(false);
  const double off = bench::Seconds(start);
  std::printf("word wrap off: %.3f s (%.2fx the load), %d rows\n", off, off / load, m.GetLines()->GetCount());
  start = std::chrono::steady_clock::now();
  m.SetWordWrap(true);
  const double on = bench::Seconds(start);
  std::printf("and on again: %.3f s (%.2fx the load), %d rows\n", on, on / load, m.GetLines()->GetCount());

  if (stages) {
    TQvMemoStrings& lines = *m.GetLines();
    start = std::chrono::steady_clock::now();
    int changed = 0;
    for (int r = 0; r < lines.GetCount(); ++r) {
      if (lines.IsLineWrapped(r)) continue;
      changed += lines.RewrapLine(r) != 0;
    }
    const double recut = bench::Seconds(start);
    std::printf("stage read and cut again, nothing stored: %.3f s (%.2fx the load), %d lines changed\n", recut,
                recut / load, changed);
  }

  if (stages) {
    TEditor e2;
    TQvMemo& n = *e2.Memo;
    n.SetBounds(0, 0, 100, 700);  // fewer than 16 columns: switching wrap on cuts nothing
    n.GetLines()->LoadFromFile(path);
    n.SetWordWrap(true);
    n.EnterSizeMove();  // the width change below leaves the rewrapping to the call timed
    n.SetBounds(0, 0, 900, 700);
    start = std::chrono::steady_clock::now();
    n.InvalidateWrap(0, n.GetLines()->GetCount() - 1, true, false, false);
    const double inPlace = bench::Seconds(start);
    std::printf("in-place rewrap of every line: %.3f s (%.2fx the load), %d rows\n", inPlace, inPlace / load,
                n.GetLines()->GetCount());
    // A whole rewrap of lines of several rows each (a font change over a wrapped document).
    const double again = MedianMs(5, [&](int i) {
      n.SetBounds(0, 0, i % 2 ? 900 : 800, 700);
      const auto at = std::chrono::steady_clock::now();
      n.InvalidateWrap(0, n.GetLines()->GetCount() - 1, true, true, true);
      return bench::Seconds(at) * 1000;
    });
    std::printf("whole rewrap of the wrapped rows at another width, median of 5: %.3f s (%.2fx the load), %d rows\n",
                again / 1000, again / 1000 / load, n.GetLines()->GetCount());
  }

  // A full repaint of the window, then a width change and its first frame. The target bitmap
  // stands for the window's surface, which exists at the new size when the frame is painted
  // (the window's back buffer only grows): it is made and touched at each new size outside the
  // times taken, since making a bitmap and faulting in its pages is the system's work, not the
  // frame's (under Wine it alone costs several full repaints).
  TBitmap target;
  auto surface = [&] {
    const RECT c = m.GetClientRect();
    target.SetSize(c.right, c.bottom);
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect(c);
  };
  surface();
  PaintFrame(m, target);
  start = std::chrono::steady_clock::now();
  const int frames = 20;
  for (int i = 0; i < frames; ++i) PaintFrame(m, target);
  const double repaint = bench::Seconds(start) / frames;
  // The first frame after a resize: the resize itself (the layout, and for a new width the
  // rewrap of the lines on screen), then the paint.
  auto firstFrame = [&](int Width, int Height, double& Resize) {
    auto at = std::chrono::steady_clock::now();
    m.SetBounds(0, 0, Width, Height);
    Resize = bench::Seconds(at);
    surface();
    at = std::chrono::steady_clock::now();
    PaintFrame(m, target);
    return Resize + bench::Seconds(at);
  };
  // With stages, the first resize of the run taken apart before it happens: the editor's
  // layout at its unchanged size, and its bar child moved a pixel and back through the control
  // (each the first of its kind since the load), so that a cost paid once shows against the
  // step that pays it.
  if (stages) {
    auto once = [](auto Step) {
      const auto at = std::chrono::steady_clock::now();
      Step();
      return bench::Seconds(at) * 1000;
    };
    const double layout = once([&] { m.ResizeEditor(); });
    const double layout2 = once([&] { m.ResizeEditor(); });
    TScrollBar& bar = m.GetVertScrollBar();
    const RECT br = bar.GetBoundsRect();
    const double barMove =
        once([&] { bar.SetBounds(br.left, br.top, br.right - br.left, br.bottom - br.top - 1); });
    const double barBack = once([&] { bar.SetBounds(br.left, br.top, br.right - br.left, br.bottom - br.top); });
    std::printf("stage before the first resize: the layout %.3f ms, again %.3f ms; the bar child's first move %.3f ms, "
                "its second %.3f ms\n",
                layout, layout2, barMove, barBack);
  }
  // A change of the height alone rewraps nothing: what any resize costs the first frame.
  double heightResize = 0;
  const double heightOnly = firstFrame(900, 690, heightResize);
  std::printf("first frame after a change of the height alone: %.2f ms (%.2fx; the resize itself %.2f ms)\n",
              heightOnly * 1000, heightOnly / repaint, heightResize * 1000);
  double resized = 0;
  const double first = firstFrame(700, 700, resized);  // the lines on screen are rewrapped, the rest waits
  std::printf("full repaint: %.2f ms; first frame after the resize: %.2f ms (%.2fx; the resize itself %.2f ms)\n",
              repaint * 1000, first * 1000, first / repaint, resized * 1000);
  // A window edge dragged in steps: width changes in a row, each with its own first frame (the
  // slices of the one before still pending); one frame is noisy, so the median of them.
  std::vector<double> firsts, resizes;
  for (int i = 0; i < 15; ++i) {
    double r = 0;
    firsts.push_back(firstFrame(i % 2 ? 700 : 740, 700, r));
    resizes.push_back(r);
  }
  std::sort(firsts.begin(), firsts.end());
  std::sort(resizes.begin(), resizes.end());
  std::printf("first frames after %zu width changes in a row, median: %.2f ms (%.2fx; the resize itself %.2f ms)\n",
              firsts.size(), firsts[firsts.size() / 2] * 1000, firsts[firsts.size() / 2] / repaint,
              resizes[resizes.size() / 2] * 1000);
  if (stages) ResizeSteps(m, repaint);
  start = std::chrono::steady_clock::now();
  int slices = 0;
  while (m.WrapSlicesPending()) {
    Application->RunIdleSteps();
    ++slices;
  }
  std::printf("the rest in %d slices: %.3f s, %d rows, %d columns\n", slices, bench::Seconds(start),
              m.GetLines()->GetCount(), m.GetVisiblePosCount());
  DeleteFileW(path.c_str());
  return 0;
}

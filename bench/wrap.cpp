// Word wrap over a large file of long lines. The floor is loading that file unwrapped into an
// editor in the same run; against it: switching word wrap on (a whole rewrap of the loaded
// rows), and after a width change the first painted frame (the lines on screen are rewrapped
// at once, the rest in slices between messages) against a full repaint of that window, plus
// the time until the last slice is done.
//
//   bench_wrap [megabytes=20] [line length=2000] [stages=0]
//
// With stages 1 the whole rewrap is taken apart: reading the loaded rows' lines, and cutting
// every line of the wrapped document again at the same width (which reads and cuts each line
// and, finding it cut as before, stores nothing); the rest of a whole rewrap is the storing.
// It also times the rewrap of every line in place, as an edit's rewrap does it (a second
// editor, loaded too narrow to cut, then widened), without the whole rewrap's own steps.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "memo/QvMemo.h"
#include "platform/Application.h"
#include "platform/Forms.h"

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
  m.PaintTo(target);
  start = std::chrono::steady_clock::now();
  const int frames = 20;
  for (int i = 0; i < frames; ++i) m.PaintTo(target);
  const double repaint = bench::Seconds(start) / frames;
  // The first frame after a resize: the resize itself (the layout, and for a new width the
  // rewrap of the lines on screen), then the paint.
  auto firstFrame = [&](int Width, int Height, double& Resize) {
    auto at = std::chrono::steady_clock::now();
    m.SetBounds(0, 0, Width, Height);
    Resize = bench::Seconds(at);
    surface();
    at = std::chrono::steady_clock::now();
    m.PaintTo(target);
    return Resize + bench::Seconds(at);
  };
  // A change of the height alone rewraps nothing: what any resize costs the first frame.
  double heightResize = 0;
  const double heightOnly = firstFrame(900, 690, heightResize);
  std::printf("first frame after a change of the height alone: %.2f ms (%.2fx; the resize itself %.2f ms)\n",
              heightOnly * 1000, heightOnly / repaint, heightResize * 1000);
  double resized = 0;
  const double first = firstFrame(700, 700, resized);  // the lines on screen are rewrapped, the rest waits
  std::printf("full repaint: %.2f ms; first frame after the resize: %.2f ms (%.2fx; the resize itself %.2f ms)\n",
              repaint * 1000, first * 1000, first / repaint, resized * 1000);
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

// The editor's frame painting: a screen of rows painted again and again into the editor's back
// bitmap: plain ASCII rows, the same rows as C source with a syntax (segmented and coloured),
// and rows that mix Latin, CJK and Arabic (which take the complex-script path). Prints frames
// per second and the time of one frame, then two ratios: the C frame against the same frame
// without syntax (the syntax's cost; the aim is at most 1.5) and the mixed-script frame against
// the ASCII one (4.2 when the syntax colours came; the aim is to stay below it). A repeated
// frame copies in the pictures its shaped segments drew before; the first frames of a view
// shape and draw them (the first round's figure).
//
// The three editors paint in turns, a few rounds of frames each, so that a machine busy with
// other work slows all three alike; the ratios are those of each round, given as their median
// and their range.
//
//   bench_view [rows=60] [columns=200] [frames=200] [rounds=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchSyntax.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/Forms.h"

namespace {

std::wstring MakeText(int rows, int columns, bool mixed) {
  const std::wstring ascii = L"int value = compute(alpha, beta) + 42; // plain ASCII text of a source row ";
  const std::wstring mix = L"text \u4E2D\u6587\u5B57\u7B26 \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 more ";
  const std::wstring& unit = mixed ? mix : ascii;
  std::wstring text;
  for (int r = 0; r < rows; ++r) {
    std::wstring row;
    while (static_cast<int>(row.size()) < columns) row += unit;
    row.resize(static_cast<size_t>(columns));
    text += row;
    if (r + 1 < rows) text += L"\r\n";
  }
  return text;
}

// A C-like syntax with its own colour per class.
std::shared_ptr<TQvCustomMemoStyles> CSyntax() {
  auto s = bench::CStyles();
  s->SetSymbols(L"+-*/=;(){}[]<>,.!&|:");
  s->SetKeywordCase(true);
  s->SetHexIdentifier(L"0x");
  s->SetTextColorBK(0xFFFFFF);
  // Colours as a theme gives them: plain font style, the editor's background.
  const TColor colours[] = {0x008000, 0x008000, 0x800080, 0x0000FF, 0xFF00FF, 0x800000, 0x808080};
  TCharStyle* entries[] = {&s->GetCommentStyle(), &s->GetLineCommentStyle(), &s->GetStringStyle(), &s->GetCharStyle(),
                           &s->GetNumberStyle(), &s->GetHexNumberStyle(), &s->GetSymbolsStyle()};
  for (size_t i = 0; i < std::size(entries); ++i) {
    entries[i]->SetTextColor(colours[i]);
    entries[i]->SetBkColor(0xFFFFFF);
    entries[i]->SetStyle(0);
  }
  auto words = std::make_unique<TKeyWord>();
  words->Name = L"Keywords";
  for (const wchar_t* w : {L"int", L"return", L"while", L"for", L"if", L"else", L"char", L"void"}) words->KeyWords.Add(w);
  words->ColorBk = 0xFFFFFF;
  s->GetKeyWords().push_back(std::move(words));
  return s;
}

// One editor on a form of its own, painting its frames into a bitmap.
struct TView {
  const wchar_t* Name;
  int Frames;
  TForm Form{nullptr};
  TQvMemo* Memo = nullptr;
  TBitmap Target;
  double Seconds = 0;
  int Painted = 0;

  TView(const wchar_t* AName, int Rows, int Columns, int AFrames, bool Mixed, bool Syntax)
      : Name(AName), Frames(AFrames) {
    Memo = TQvMemo::Create(&Form);
    Memo->SetParent(&Form);
    Memo->GetHandle();
    TFont font;
    font.SetName(L"DejaVu Sans Mono");
    font.SetSize(10);
    Memo->SetFont(font);
    Memo->SetFontQuality(TFontQuality::fqClearTypeNatural);  // measures the cell
    Memo->SetCellMetrics(Memo->GetCellSize().W, Memo->GetCellSize().H, true);
    const TCellSize cell = Memo->GetCellSize();
    Memo->SetBounds(0, 0, Columns * cell.W + 60, Rows * cell.H);
    Memo->SetLineNumbers(true);
    Memo->SetMemoText(MakeText(Rows, Columns, Mixed));
    if (Syntax) Memo->SetSyntaxStyles(CSyntax());
    Memo->PaintTo(Target);  // the first frame grows the bitmaps
  }
  // Paints Count frames; the time of one, in milliseconds.
  double Round(int Count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Count; ++i) Memo->PaintTo(Target);
    const double s = bench::Seconds(start);
    Seconds += s;
    Painted += Count;
    return s * 1000 / Count;
  }
  void Report(int Rows, int Columns) const {
    std::printf("%ls: %d rows x %d columns, %d frames: %.1f frames/s, %.2f ms a frame\n", Name, Rows, Columns, Painted,
                Painted / Seconds, Seconds * 1000 / Painted);
  }
};

void ReportRatio(const char* What, std::vector<double> Ratios, const char* Aim) {
  std::sort(Ratios.begin(), Ratios.end());
  std::printf("%s: %.2f (rounds %.2f to %.2f)%s\n", What, Ratios[Ratios.size() / 2], Ratios.front(), Ratios.back(), Aim);
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 60;
  const int columns = argc > 2 ? std::atoi(argv[2]) : 200;
  const int frames = std::max(argc > 3 ? std::atoi(argv[3]) : 200, 1);
  const int rounds = std::max(argc > 4 ? std::atoi(argv[4]) : 5, 1);
  TView plain(L"ASCII", rows, columns, frames, false, false);
  TView c(L"ASCII as C with syntax", rows, columns, frames, false, true);
  TView mixed(L"Latin, CJK and Arabic", rows, columns, std::max(frames / 4, 1), true, false);
  std::vector<double> syntaxRatios, mixedRatios;
  for (int r = 0; r < rounds; ++r) {
    auto share = [&](const TView& v) { return std::max(v.Frames / rounds, 1); };
    const double p = plain.Round(share(plain));
    syntaxRatios.push_back(c.Round(share(c)) / p);
    mixedRatios.push_back(mixed.Round(share(mixed)) / p);
  }
  for (const TView* v : {&plain, &c, &mixed}) v->Report(rows, columns);
  ReportRatio("C with syntax / without", syntaxRatios, " (aim: at most 1.50)");
  ReportRatio("mixed scripts / ASCII", mixedRatios, " (aim: below 4.20)");
  return 0;
}

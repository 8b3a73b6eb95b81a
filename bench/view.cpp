// The editor's frame painting: a screen of rows painted again and again into the editor's back
// bitmap: plain ASCII rows, the same rows as C source with a syntax (segmented and coloured),
// and rows that mix Latin, CJK and Arabic (which take the complex-script path). Prints frames
// per second and the time of one frame, then two ratios: the C frame against the same frame
// without syntax (the syntax's cost; the aim is at most 1.5) and the mixed-script frame against
// the ASCII one (kept where it was when the syntax colours came).
//
//   bench_view [rows=60] [columns=200] [frames=200]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "BenchSyntax.h"
#include "memo/QvMemo.h"
#include "memo/QvMemoStyles.h"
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

// The time of one frame in milliseconds.
double Run(const wchar_t* name, int rows, int columns, int frames, bool mixed, bool syntax = false) {
  TForm form(nullptr);
  TQvMemo* m = TQvMemo::Create(&form);
  m->SetParent(&form);
  m->GetHandle();
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  m->SetFont(font);
  m->SetFontQuality(TFontQuality::fqClearTypeNatural);  // measures the cell
  m->SetCellMetrics(m->GetCellSize().W, m->GetCellSize().H, true);
  const TCellSize cell = m->GetCellSize();
  m->SetBounds(0, 0, columns * cell.W + 60, rows * cell.H);
  m->SetLineNumbers(true);
  m->SetMemoText(MakeText(rows, columns, mixed));
  if (syntax) m->SetSyntaxStyles(CSyntax());
  TBitmap target;
  m->PaintTo(target);  // the first frame grows the bitmaps
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) m->PaintTo(target);
  const double s = bench::Seconds(start);
  std::printf("%ls: %d rows x %d columns, %d frames: %.1f frames/s, %.2f ms a frame\n", name, rows, columns, frames,
              frames / s, s * 1000 / frames);
  return s * 1000 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 60;
  const int columns = argc > 2 ? std::atoi(argv[2]) : 200;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 200;
  const double plain = Run(L"ASCII", rows, columns, frames, false);
  const double c = Run(L"ASCII as C with syntax", rows, columns, frames, false, true);
  const double mixed = Run(L"Latin, CJK and Arabic", rows, columns, frames / 4 > 0 ? frames / 4 : 1, true);
  std::printf("C with syntax / without: %.2f (aim: at most 1.50)\n", c / plain);
  std::printf("mixed scripts / ASCII: %.2f\n", mixed / plain);
  return 0;
}

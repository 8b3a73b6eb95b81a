// Find next over a large document against matching the whole text as one string, same run.
// A document of `rows` rows (default 1,000,000) has its only match on row `target` (default
// 900,000); find next runs from row 0 through the search engine, once as plain text (the
// editor's own search) and once as a pattern (the windowed search), both without case. The
// reference is the store's rows joined into one string with CR LF beforehand, matched once (a
// caseless pattern; for plain text, lower-casing the string and a substring search); only the
// matching is timed. Each line prints
// both times and the ratio (goal: at most 2).
//
//   bench_findnext [rows=1000000] [target=900000] [repeats=3]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "memo/editor/QvMemo.h"
#include "platform/RegEx.h"
#include "search/SearchEngine.h"

namespace {

using bench::Seconds;

std::wstring Joined(TQvMemoStrings& L) {
  std::wstring all;
  size_t size = 0;
  for (int r = 0; r < L.GetCount(); ++r) size += static_cast<size_t>(L.GetLineLength(r)) + 2;
  all.reserve(size);
  for (int r = 0; r < L.GetCount(); ++r) {
    if (r) all += L"\r\n";
    all += L.Get(r);
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int target = argc > 2 ? std::atoi(argv[2]) : 900000;
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
  std::wstring text;
  text.reserve(static_cast<size_t>(rows) * 40);
  for (int r = 0; r < rows; ++r) {
    if (r) text += L"\r\n";
    text += L"row " + std::to_wstring(r) + (r == target ? L" holds the Needle123 here" : L" some filler text, no match");
  }
  TQvMemo* memo = TQvMemo::Create(nullptr);
  memo->GetLines()->SetText(text);
  text = std::wstring();
  std::printf("document    %d rows, the match on row %d\n", memo->GetLines()->GetCount(), target);

  TSearchEngine engine;
  TSearchPanelOptions panel;
  engine.FOnCurrentMemo = [&] { return memo; };
  engine.FOnPanelOptions = [&] { return panel; };
  engine.FOnAskContinue = [](const std::wstring&) { return false; };

  // The reference gets the text ready-joined: only the matching is timed.
  const std::wstring whole = Joined(*memo->GetLines());

  struct TRun {
    const char* Name;
    bool Regex;
    const wchar_t* Find;
  } runs[] = {{"plain", false, L"needle123"}, {"pattern", true, L"needle\\d+"}};
  for (const TRun& run : runs) {
    double best = 1e30, bestRef = 1e30;
    bool ok = true;
    for (int i = 0; i < repeats; ++i) {
      panel = TSearchPanelOptions{.bRegular = run.Regex};
      memo->SetCursor(0, 0, false);
      engine.SetFindNew(true);
      auto t = std::chrono::steady_clock::now();
      const bool found = engine.FindNext(false, run.Find);
      best = std::min(best, Seconds(t));
      ok = ok && found && memo->GetCurY() == target;

      std::wstring all = whole;
      t = std::chrono::steady_clock::now();
      bool refFound = false;
      if (run.Regex) {
        TPerlRegEx re;
        re.SetOptions({preCaseLess, preMultiLine});
        re.SetRegEx(run.Find);
        re.SetSubject(std::move(all));
        refFound = re.Match();
      } else {
        CharLowerBuffW(all.data(), static_cast<DWORD>(all.size()));
        refFound = all.find(run.Find) != std::wstring::npos;
      }
      bestRef = std::min(bestRef, Seconds(t));
      ok = ok && refFound;
    }
    std::printf("%-8s    find next %.3f s   whole text %.3f s   ratio %.2f%s\n", run.Name, best, bestRef,
                best / bestRef, ok ? "" : "   (a search failed!)");
  }
  delete memo;
  return 0;
}

// Typing in a large document with the completion list open against typing with it closed: each
// key goes through the editor's window procedure (WM_KEYDOWN, WM_CHAR, WM_KEYUP) and is timed
// until the editor and the list have painted what it changed. The list is opened as a request
// opens it: the document's words for the prefix at the caret fill it, it is filtered by the
// prefix and shown at the caret. The keys alternate a letter that extends the prefix and a
// Backspace, so that the list stays open and the document stays the same. With the list open a
// key should cost at most 1.5 times a key with it closed.
//
// Also the request itself: the document's words for the prefix after a key (the word index
// follows the edit), which runs when the list opens.
//
//   bench_completion [megabytes=100] [keys=200] [refilter=0]
//
// refilter=1 refilters the open list after each key from here (what typing does by itself once
// the list's key handling routes keys to it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSourceRows.h"
#include "BenchSupport.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/StringList.h"

namespace {

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// One key through the window procedure, then the editor and the popup painted.
void Key(HWND Editor, HWND Popup, WPARAM VirtualKey, wchar_t Char) {
  SendMessageW(Editor, WM_KEYDOWN, VirtualKey, 1);
  if (Char) SendMessageW(Editor, WM_CHAR, Char, 1);
  SendMessageW(Editor, WM_KEYUP, VirtualKey, 0xC0000001);
  UpdateWindow(Editor);
  if (Popup && IsWindowVisible(Popup)) UpdateWindow(Popup);
  Pump();
}

struct TTimes {
  double Median = 0, Slowest = 0;
};

TTimes Summary(std::vector<double> Ms) {
  std::sort(Ms.begin(), Ms.end());
  return {Ms[Ms.size() / 2], Ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
  const int keys = std::max(argc > 2 ? std::atoi(argv[2]) : 200, 2);
  const bool refilter = argc > 3 && std::atoi(argv[3]) != 0;

  TForm form(nullptr);
  form.SetBounds(0, 0, 900, 700);
  TQvMemo* memo = TQvMemo::Create(&form);
  memo->SetParent(&form);
  memo->SetBounds(0, 0, 880, 660);
  form.Show();
  int rows = 0;
  auto t = std::chrono::steady_clock::now();
  memo->GetLines()->SetText(bench::SourceRows(static_cast<size_t>(megabytes) * 1024 * 1024, rows));
  memo->LinesChanged(true, true, true);
  Application->ProcessMessages();
  std::printf("%d MB, %d rows, loaded in %.1f s\n", megabytes, rows, bench::Seconds(t));

  // The caret after "valu" in the middle of the document, on a row of its own.
  const int row = rows / 2;
  memo->SetSelection2(0, row, 0, row, false, false);
  memo->EnterPress();
  memo->SetSelection2(0, row, 0, row, true, false);
  for (wchar_t c : std::wstring(L"valu")) memo->InsertChar(c);
  Application->ProcessMessages();
  const HWND editor = memo->GetHandle();
  SetFocus(editor);

  auto typeKeys = [&](HWND Popup, int Count, std::vector<double>& Ms) {
    for (int i = 0; i < Count; ++i) {
      const bool letter = i % 2 == 0;
      const auto from = std::chrono::steady_clock::now();
      if (letter)
        Key(editor, Popup, 'E', L'e');
      else
        Key(editor, Popup, VK_BACK, L'\b');
      if (refilter && Popup) {
        memo->UpdateCompletionList(letter ? L"value" : L"valu");
        TAutoForm& f = memo->GetFormAutoCompletion();
        f.PlaceInEditor(f.GetEditorLeft(), f.GetEditorTop(), f.GetWidth(), f.GetHeight(), true);
        UpdateWindow(Popup);
        Pump();
      }
      Ms.push_back(bench::Seconds(from) * 1e3);
    }
  };

  // The request that opens the list: the document's words for the prefix; the first ones read
  // the document into the word index as far as their time allows, the next ones follow edits.
  std::vector<double> requests;
  int words = 0;
  for (int i = 0; i < 8; ++i) {
    Key(editor, nullptr, 'E', L'e');
    Key(editor, nullptr, VK_BACK, L'\b');
    TStringList& list = memo->GetAutoCompleteList();
    list.Clear();
    t = std::chrono::steady_clock::now();
    words = memo->GetWordCompletionList(L"valu", list);
    requests.push_back(bench::Seconds(t) * 1e3);
  }
  memo->SetAutoCompleteDot(false);
  memo->UpdateCompletionList(L"valu");
  TAutoForm& popup = memo->GetFormAutoCompletion();
  const HWND popupWnd = popup.GetHandle();
  auto show = [&](bool bShow) {
    if (bShow)
      popup.PlaceInEditor(popup.GetEditorLeft(), popup.GetEditorTop(), popup.GetWidth(), popup.GetHeight(), true);
    else
      popup.Hide();
    UpdateWindow(editor);
    UpdateWindow(popupWnd);
    Pump();
  };

  // Rounds of keys with the list closed and open in turns, so that a machine busy with other
  // work slows both alike.
  const int rounds = 8;
  std::vector<double> closedMs, openMs;
  bool shown = true, stillShown = true;
  for (int r = 0; r < rounds; ++r) {
    show(false);
    typeKeys(nullptr, std::max(keys / rounds, 2), closedMs);
    show(true);
    shown = shown && IsWindowVisible(popupWnd) != 0;
    typeKeys(popupWnd, std::max(keys / rounds, 2), openMs);
    stillShown = stillShown && IsWindowVisible(popupWnd) != 0;
  }
  const TTimes closed = Summary(closedMs), open = Summary(openMs);

  std::printf("word request for \"valu\" (%d words), ms:", words);
  for (double r : requests) std::printf(" %.1f", r);
  std::printf("\n");
  std::printf("list %s%s, %d entries\n", shown ? "shown" : "NOT shown", stillShown ? "" : " (closed while typing)",
              popup.List().GetCount());
  std::printf("%-22s %10s %10s\n", "key to repaint, ms", "median", "slowest");
  std::printf("%-22s %10.2f %10.2f\n", "list closed", closed.Median, closed.Slowest);
  std::printf("%-22s %10.2f %10.2f\n", refilter ? "list open, refiltered" : "list open", open.Median, open.Slowest);
  std::printf("open / closed: %.2f (aim: at most 1.50)\n", closed.Median > 0 ? open.Median / closed.Median : 0.0);
  memo->HideFormAutoCompletion();
  return 0;
}

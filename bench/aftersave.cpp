// What a save costs the editor after the file is written: a generated file is loaded into an
// editor window, then saved through the editor (the line store writes it, then the editor marks
// the document saved). Prints
//   memory   the document's memory per byte of the file before and after the save, and the
//            rows that hold an attribute object (goal: the same after the save as before);
//   answer   the time from the start of the save until the window answers a message sent to it
//            from another thread, beside the time the line store alone takes to write the same
//            file (goal: the window answers when the file is written).
//
//   bench_aftersave [megabytes=200] [lineLength=40] [folder=the temporary folder]
//
// Rows are ASCII text of lineLength / 2 to 3 * lineLength / 2 characters, CR LF breaks, UTF-8.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "memo/QvMemo.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/Forms.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

using bench::Memory;
using bench::Seconds;

double MB(double bytes) { return bytes / (1024.0 * 1024.0); }

int64_t WriteFile(const std::wstring& path, int64_t size, size_t lineLength) {
  static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
  unsigned seed = 1;
  return bench::WriteRows(path, size, std::string(), [&](unsigned n) {
    const size_t len = lineLength / 2 + (n * 2654435761u) % (lineLength + 1);
    std::string line;
    while (line.size() < len) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 8];
      line += ' ';
    }
    line.resize(len);
    return line + "\r\n";
  });
}

}  // namespace

int main(int argc, char** argv) {
  const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 200;
  const size_t lineLength = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 40;
  const std::wstring folder =
      argc > 3 ? UTF8Decode(argv[3]) : ExcludeTrailingPathDelimiter(GetTempFolder());
  const std::wstring src = folder + L"\\fenwix-aftersave-src.txt";
  const std::wstring ref = folder + L"\\fenwix-aftersave-ref.txt";
  const std::wstring dst = folder + L"\\fenwix-aftersave-dst.txt";
  const double bytes = static_cast<double>(WriteFile(src, megabytes * 1024 * 1024, lineLength));
  std::printf("file          %10.1f MB, rows of about %zu characters\n", MB(bytes), lineLength);

  const SIZE_T base = Memory().Committed;
  TForm form(nullptr);
  form.SetBounds(0, 0, 800, 600);
  TQvMemo* m = TQvMemo::Create(&form);
  m->SetParent(&form);
  m->SetBounds(0, 0, 780, 560);
  form.Show();
  TQvMemoStrings& lines = *m->GetLines();
  lines.LoadFromFile(src, true);
  m->LinesChanged(true, true, true);
  Application->ProcessMessages();
  const int rows = lines.GetCount();
  const SIZE_T before = Memory().Committed;
  const int attrsBefore = lines.GetOwnAttributeCount();
  std::printf("loaded        %10d rows, %d with an attribute, %.2f B of memory per file byte\n", rows, attrsBefore,
              double(before - base) / bytes);

  // The reference: the line store alone writes the file.
  auto t = std::chrono::steady_clock::now();
  const bool written = lines.SaveToFile(ref);
  const double writeTime = Seconds(t);

  // The editor's save, while another thread waits for the window to answer.
  const HWND hwnd = m->GetHandle();
  std::atomic<bool> started{false};
  std::atomic<double> answeredAt{-1};
  const auto saveStart = std::chrono::steady_clock::now();
  std::thread asker([&] {
    while (!started.load()) Sleep(0);
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result)) answeredAt = Seconds(saveStart);
  });
  started = true;
  const bool saved = m->SaveToFile(dst, false, false, false, false, L"", false, false);
  const double saveTime = Seconds(saveStart);
  while (answeredAt.load() < 0) {
    Application->ProcessMessages();
    Sleep(1);
  }
  asker.join();
  Application->ProcessMessages();
  const SIZE_T after = Memory().Committed;
  const int attrsAfter = lines.GetOwnAttributeCount();

  std::printf("store write   %10.2f s%s\n", writeTime, written ? "" : "  (FAILED)");
  std::printf("editor save   %10.2f s%s\n", saveTime, saved ? "" : "  (FAILED)");
  std::printf("window answer %10.2f s after the save started  (goal: about the store write)\n", answeredAt.load());
  std::printf("memory        %10.2f B per file byte before the save, %.2f after  (goal: the same)\n",
              double(before - base) / bytes, double(after - base) / bytes);
  std::printf("attributes    %10d rows before the save, %d after  (goal: the same)\n", attrsBefore, attrsAfter);
  DeleteFile(src);
  DeleteFile(ref);
  DeleteFile(dst);
  return written && saved ? 0 : 1;
}

// What a save costs the editor: a generated file is loaded into an editor window, then saved
// through the editor (the line store writes it, then the editor marks the document saved), with
// the window's paints served from the save's progress reports as the main window serves them.
// Prints
//   memory   the document's memory per byte of the file before and after the save, the most the
//            process held during the save, and the rows that hold an attribute object (goal:
//            the same after the save as before; at most 1.3 during it);
//   save     the editor's save beside copying the file and flushing the copy (cp + sync, goal:
//            within 2 times) and beside the line store alone writing the same text;
//   checked  the same save in Windows-1252 with the check for characters the code page cannot
//            hold (made by the save's own encoding pass), beside the save without it (goal:
//            about the same);
//   answer   the longest a message sent to the window from another thread waited while the
//            save ran (goal: a tenth of a second at most).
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
#include "app/SaveProgress.h"
#include "memo/editor/QvMemo.h"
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

  // The references: the file copied and flushed; the line store alone writes the text.
  DeleteFile(ref);
  const double copyTime = bench::CopyAndFlush(src, ref);
  auto t = std::chrono::steady_clock::now();
  const bool written = lines.SaveToFile(ref);
  const double writeTime = Seconds(t);
  // The encoding alone: the same text into a stream that keeps nothing.
  struct TNullStream : TStream {
    int64_t Size = 0;
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t Count) override { return Size += Count, Count; }
    int64_t Seek(int64_t, TSeekOrigin) override { return Size; }
    int64_t GetSize() override { return Size; }
  } null;
  t = std::chrono::steady_clock::now();
  lines.SaveToFile(ref + L".none", &null);
  const double encodeTime = Seconds(t);

  // The editor's save, while another thread keeps sending the window a message and notes the
  // longest wait for its answer, and a third samples the process's memory.
  const HWND hwnd = m->GetHandle();
  auto save = [&](double& Seconds_, double& LongestWait, SIZE_T& Most) {
    std::atomic<bool> done{false}, finished{false};
    std::atomic<double> longest{0};
    std::atomic<SIZE_T> most{Memory().Committed};
    std::thread asker([&] {
      while (!done.load()) {
        const auto sent = std::chrono::steady_clock::now();
        DWORD_PTR result = 0;
        SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
        const double waited = Seconds(sent);
        if (waited > longest.load()) longest = waited;
        Sleep(5);
      }
      finished = true;
    });
    std::thread sampler([&] {
      while (!done.load()) {
        const SIZE_T now = Memory().Committed;
        if (now > most.load()) most = now;
        Sleep(2);
      }
    });
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    {
      TSaveProgress progress(form, nullptr, lines, L"");
      m->SetModified(true);
      ok = m->SaveToFile(dst, false, false, false, false, L"", false, false);
    }
    Seconds_ = Seconds(start);
    done = true;
    // The last question may be under way: it is answered here.
    while (!finished.load()) {
      Application->ProcessMessages();
      Sleep(1);
    }
    asker.join();
    sampler.join();
    LongestWait = longest.load();
    Most = std::max(most.load(), Memory().Committed);
    return ok;
  };
  double saveTime = 0, wait = 0, checkedTime = 0, checkedWait = 0;
  SIZE_T most = 0, checkedMost = 0;
  const bool saved = save(saveTime, wait, most);
  Application->ProcessMessages();
  const SIZE_T after = Memory().Committed;
  const int attrsAfter = lines.GetOwnAttributeCount();
  lines.SetCodePage(1252);
  lines.SetCheckEncodable(true);
  const bool checkedSaved = save(checkedTime, checkedWait, checkedMost);
  lines.SetCheckEncodable(false);

  std::printf("store write   %10.2f s%s   of which the encoding alone %.2f s\n", writeTime, written ? "" : "  (FAILED)",
              encodeTime);
  std::printf("save          %10.2f s%s   cp + sync %.2f s   ratio %.2f  (goal at most 2)\n", saveTime,
              saved ? "" : "  (FAILED)", copyTime, copyTime > 0 ? saveTime / copyTime : 0.0);
  std::printf("checked save  %10.2f s%s   in 1252, beside the save in UTF-8 %.2f s  ratio %.2f  (goal about 1)\n",
              checkedTime, checkedSaved ? "" : "  (FAILED)", saveTime, saveTime > 0 ? checkedTime / saveTime : 0.0);
  std::printf("answer        %10.3f s longest wait of the window during the save, %.3f s during the checked one"
              "  (goal at most 0.1)\n",
              wait, checkedWait);
  std::printf("memory        %10.2f B per file byte before the save, %.2f after  (goal: the same)\n",
              double(before - base) / bytes, double(after - base) / bytes);
  std::printf("save memory   %10.2f B per file byte at most during the save, %.2f during the checked one"
              "  (goal at most 1.3)\n",
              double(most - base) / bytes, double(checkedMost - base) / bytes);
  std::printf("attributes    %10d rows before the save, %d after  (goal: the same)\n", attrsBefore, attrsAfter);
  DeleteFile(src);
  DeleteFile(ref);
  DeleteFile(dst);
  return written && saved && checkedSaved ? 0 : 1;
}

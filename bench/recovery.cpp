// What an autosave pass costs beside a plain save: a generated document is loaded into an
// editor, saved once the plain way, changed by one character, and copied into a recovery folder
// by one pass (copy under a new name, the list replaced, the stale copy removed). A second pass
// over the unchanged document shows that nothing is written again. Prints
//   save      the editor's plain save of the document
//   pass      the pass after one change  (goal: at most 1.5 x the save)
//   again     the pass with nothing changed  (goal: next to nothing)
//
//   bench_recovery [megabytes=50] [folder=the temporary folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/CrashRecovery.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace {

using bench::Seconds;

double MB(double Bytes) { return Bytes / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 50;
  const std::wstring folder = argc > 2 ? UTF8Decode(argv[2]) : ExcludeTrailingPathDelimiter(GetTempFolder());
  const std::wstring src = folder + L"\\fenwix-recovery-src.txt";
  const std::wstring saved = folder + L"\\fenwix-recovery-saved.txt";
  const std::wstring temp = folder + L"\\fenwix-recovery-temp";
  static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
  unsigned seed = 1;
  const double bytes = static_cast<double>(bench::WriteRows(src, megabytes * 1024 * 1024, std::string(), [&](unsigned n) {
    const size_t len = 20 + (n * 2654435761u) % 41;
    std::string line;
    while (line.size() < len) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 8];
      line += ' ';
    }
    line.resize(len);
    return line + "\r\n";
  }));
  std::printf("document  %10.1f MB\n", MB(bytes));

  TForm form(nullptr);
  form.SetBounds(0, 0, 800, 600);
  TQvMemo* m = TQvMemo::Create(&form);
  m->SetParent(&form);
  m->SetBounds(0, 0, 780, 560);
  form.Show();
  m->GetLines()->SetCodePage(65001);
  m->GetLines()->LoadFromFile(src, true);
  m->SetFilePath(src);
  m->LinesChanged(true, true, true);
  Application->ProcessMessages();

  auto t = std::chrono::steady_clock::now();
  const bool ok = m->SaveToFile(saved, false, false, true, false, L"", false, false);
  const double saveTime = Seconds(t);

  m->SetCursor(0, 1000, false);
  m->InsertText(L"x");
  TRecoveryFolder recovery(temp);
  recovery.Clear();
  auto pass = [&] {
    TRecoveryDocument d;
    d.Entry.Path = src;
    d.Entry.Modified = m->GetModified();
    d.Entry.CodePage = 65001;
    d.Identity = m;
    d.Version = m->GetLines()->GetChangeCount();
    d.WriteCopy = [&](const std::wstring& File) { return m->SaveToFile(File, false, false, true, true, L"", true, false); };
    std::vector<TRecoveryDocument> docs;
    docs.push_back(std::move(d));
    const auto start = std::chrono::steady_clock::now();
    const bool done = recovery.WritePass(docs, TRecoveryFolder::kIdleList, nullptr);
    return done ? Seconds(start) : -1.0;
  };
  const double passTime = pass();
  const double againTime = pass();

  std::printf("save      %10.3f s%s\n", saveTime, ok ? "" : "  (FAILED)");
  std::printf("pass      %10.3f s  = %.2f x the save  (goal: at most 1.5)\n", passTime, passTime / saveTime);
  std::printf("again     %10.3f s  (goal: next to nothing)\n", againTime);
  recovery.Clear();
  RemoveDir(temp);
  DeleteFile(src);
  DeleteFile(saved);
  return ok && passTime >= 0 && againTime >= 0 ? 0 : 1;
}

#pragma once
// An editor for the analysis jobs' tests: a document, optionally a shipped syntax, every row's
// state brought up to date (as the restyling pass leaves them), and a released worker link
// through which the jobs read the rows, as the worker thread does.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "../TestSupport.h"
#include "../memo/QvMemoTestPeer.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/FileUtils.h"
#include "platform/Win.h"
// After windows.h.
#include <psapi.h>

namespace jobstest {

inline std::wstring SyntaxFolder() {
  const std::wstring built = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
  if (FileExists(built + L"Cpp.syx")) return built;
  return testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\data\\Syntax\\";
}

struct TJobEditor {
  memotest::TFakeWorkerScope Scope;
  std::unique_ptr<TQvMemo> Memo;
  std::shared_ptr<TMemoWorkerLink> Link;

  // SyntaxFile: a file of the shipped syntax folder ("Cpp.syx"), empty for none.
  explicit TJobEditor(const std::wstring& Text, const std::wstring& SyntaxFile = std::wstring()) {
    Memo = memotest::NewMemo(Text);
    if (!SyntaxFile.empty()) {
      TQvSyntax loader;
      loader.LoadStyleFromFile(Memo.get(), SyntaxFolder() + SyntaxFile, SyntaxFile.substr(0, SyntaxFile.find(L'.')), 1,
                               L"");
    }
    Memo->SetAllowNodes(true);
    Restyle();
    Memo->SuspendThread(false);
    Link = TQvMemoTestPeer::Link(*Memo);
  }
  // Every row's stored state (and bracket strings) from the current text.
  void Restyle() {
    if (!Memo->GetSyntaxStyles()) return;
    Memo->ClearLineStyles();
    TStyle s;
    Memo->GetUpStyle(Memo->GetLines()->GetCount() - 1, false, s);
  }
};

// The most a job's memory grows over what the process held when the watch began, sampled at
// the job's own stop checks (every 64th): a job that copies the rows it passes grows with them.
class TMemoryWatch {
 public:
  TMemoryWatch() : FStart(Committed()) {}
  // A stop check for a job: samples, and never stops it.
  std::function<bool()> Check() {
    return [this] {
      if ((++FCalls & 63) == 0) FPeak = std::max(FPeak, Committed());
      return false;
    };
  }
  int64_t Growth() const { return static_cast<int64_t>(std::max(FPeak, Committed())) - static_cast<int64_t>(FStart); }
  int Calls() const { return FCalls; }

 private:
  static SIZE_T Committed() {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof(pmc);
    K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
    return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
  }
  SIZE_T FStart;
  SIZE_T FPeak = 0;
  int FCalls = 0;
};

inline std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c == L'\t' ? '>' : (c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace jobstest

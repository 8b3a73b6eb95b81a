#pragma once
// An editor for the analysis jobs' tests: a document, optionally a shipped syntax, every row's
// state brought up to date (as the restyling pass leaves them), and a released worker link
// through which the jobs read the rows, as the worker thread does.
#include <memory>
#include <string>

#include "../TestSupport.h"
#include "../memo/QvMemoTestPeer.h"
#include "memo/QvSyntax.h"
#include "platform/FileUtils.h"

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

inline std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c == L'\t' ? '>' : (c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace jobstest

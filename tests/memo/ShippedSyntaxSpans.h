#pragma once
// Shared by the span tests of the shipped syntax files: the syntax folder, loading a shipped
// syntax into an editor the way the main window does, and the readable span list of a document.
#include <string>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/FileUtils.h"

namespace spans {

// The shipped syntax folder: beside the test executables after a build, else in the sources.
inline std::wstring SyntaxFolder() {
  const std::wstring built = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
  if (FileExists(built + L"Cpp.syx")) return built;
  return testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\data\\Syntax\\";
}

// Bytes of a file (ASCII or UTF-8 taken byte by byte) as text with CR LF line ends.
inline std::wstring CrLf(const std::string& bytes) {
  std::wstring out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') continue;
    if (c == '\n') {
      out += L"\r\n";
      continue;
    }
    out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  // A final line end opens no extra row.
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, L"\r\n") == 0) out.resize(out.size() - 2);
  return out;
}

// Loads a shipped syntax as the main window does; an HTML file brings its embedded languages.
inline bool LoadShipped(TQvCustomMemo& m, const std::wstring& syx) {
  TQvSyntax loader;
  m.SetHtmlMultiSyntax(true);
  const std::wstring name = syx.substr(0, syx.rfind(L'.'));
  loader.LoadStyleFromFile(&m, SyntaxFolder() + syx, name, 1, L"");
  return m.GetSyntaxStyles() != nullptr;
}

// The kind of text a row state entry stands for; 0 for plain code.
inline const char* KindOf(const TLineStyle& e) {
  if (e.inComment || e.inLineComment) return "comment";
  if (e.inString) return "string";
  if (e.inBlockEx) return "heredoc";
  if (e.inBlock) return "block";
  return nullptr;
}

// Tokenizes every row from the top down. Asked for the last row first, a document of more than
// a hundred rows would start from a blank row's uncached state and leave the rows above it
// untokenized.
inline void Settle(TQvCustomMemo& m) {
  TStyle s;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) m.GetUpStyle(r, false, s);
}

// One line per row that holds anything but code: "row: first-last kind, ..." with 1-based rows
// and columns (last inclusive), as the stored row states give them after a full tokenization.
inline std::string Describe(TQvCustomMemo& m, const std::string& title) {
  std::string out = "# " + title +
                    ": spans per row (row: first-last kind; 1-based, inclusive). Rows of plain code are "
                    "left out.\n";
  const int rows = m.GetLines()->GetCount();
  Settle(m);
  for (int r = 0; r < rows; ++r) {
    bool cached = false;
    const TStyle st = m.GetLineStyle(r, cached);
    const int n = static_cast<int>(m.GetLines()->Get(r).size());
    std::string line;
    const char* open = nullptr;
    int from = 0;
    size_t next = 0;
    const char* kind = nullptr;
    for (int x = 0; x <= n; ++x) {
      if (x < n) {
        while (next < st.LineStyleList.size() && st.LineStyleList[next].cx <= x) kind = KindOf(st.LineStyleList[next++]);
      }
      const char* k = x < n ? kind : nullptr;
      if (k == open) continue;
      if (open) line += (line.empty() ? " " : ", ") + std::to_string(from + 1) + "-" + std::to_string(x) + " " + open;
      open = k;
      from = x;
    }
    if (!line.empty()) out += std::to_string(r + 1) + ":" + line + "\n";
  }
  return out;
}

}  // namespace spans

// The document's words for a prefix on real source files of this system, against GNU grep: the
// script tests/scripts/word_completion_test.py names the files and prefixes, this program writes
// what the editor offers, and the script compares it with grep's matches of the same rule.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "platform/StringList.h"

namespace {

// Latin-1 text as the bytes it came from (the files are read byte by byte).
std::string Bytes(const std::wstring& s) {
  std::string r;
  for (wchar_t c : s) r += static_cast<char>(c & 0xFF);
  return r;
}

// FENWIX_WORD_CASES names a file of "FILE PATH" and "PREFIX P" lines; FENWIX_WORD_RESULTS the
// file this writes: "DELIMITERS" and the editor's delimiter characters as hex bytes, then per
// prefix "WORDS P" and one "W word" line per word offered, in the list's order.
TEST(WordCompletionReal, SourceFilesOfThisSystem) {
  wchar_t cases[1024] = {}, results[1024] = {};
  if (GetEnvironmentVariableW(L"FENWIX_WORD_CASES", cases, 1024) == 0 ||
      GetEnvironmentVariableW(L"FENWIX_WORD_RESULTS", results, 1024) == 0)
    GTEST_SKIP() << "run through tests/scripts/word_completion_test.py, which compares the words with grep's";
  std::ifstream in(cases);
  ASSERT_TRUE(in.good()) << "cannot read the cases";
  std::ofstream out(results, std::ios::binary);
  ASSERT_TRUE(out.good()) << "cannot write the results";
  auto m = memotest::NewMemo();
  std::string line;
  bool delimitersWritten = false;
  while (std::getline(in, line)) {
    if (line.rfind("FILE ", 0) == 0) {
      const std::string path = line.substr(5);
      // An empty last row holds the caret, so that no word of the file is the caret's own.
      TQvMemoTestPeer::SetText(*m, spans::CrLf(testsupport::ReadBytes(std::wstring(path.begin(), path.end()))) + L"\r\n");
      m->SetCursor(0, m->GetLines()->GetCount() - 1, false);
      out << "FILE " << path << "\n";
    } else if (line.rfind("PREFIX ", 0) == 0) {
      const std::string prefix = line.substr(7);
      if (!delimitersWritten) {
        // The editor's delimiters (the file is read as Latin-1) and the blanks and quotes the
        // word scan adds to them.
        std::ostringstream hex;
        for (int c = 1; c < 256; ++c)
          if (m->IsDelimiter(static_cast<wchar_t>(c)) || c == ' ' || c == '\t' || c == '\'' || c == '"') hex << std::hex << c << " ";
        out << "DELIMITERS " << hex.str() << "\n";
        delimitersWritten = true;
      }
      TStringList words;
      m->GetWordCompletionList(std::wstring(prefix.begin(), prefix.end()), words);
      out << "WORDS " << prefix << "\n";
      for (int i = 0; i < words.GetCount(); ++i) out << "W " << Bytes(words.Get(i)) << "\n";
    }
  }
  EXPECT_TRUE(out.good());
}

}  // namespace

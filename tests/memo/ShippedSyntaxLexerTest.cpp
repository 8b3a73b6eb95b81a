// The shipped syntaxes on real sources of this machine (C headers, the Python library,
// JavaScript and style sheets of Debian packages, shell scripts): the build samples the files
// and lexers on the host say where each row ends, in code, a string or a comment
// (scripts/make-lexer-expectations.py; Python's own tokenize module for Python). Every row must
// end in the tokenizer as it ends in the language, so that no string or comment runs past the
// row the language ends it in, and the tokenizer and the renderer must read every character of
// every row alike.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "SyntaxClasses.h"

using memotest::NewMemo;

namespace {

struct TSample {
  std::string Name, Syntax, Origin, Ends;
};

std::vector<TSample> ReadManifest(const std::string& dir) {
  std::vector<TSample> out;
  const std::string text = testsupport::ReadBytes(testsupport::WinePath(dir + "/manifest.txt"));
  if (text == "<missing>") return out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f.size() == 4 && f[0] == "FILE") out.push_back({f[1], f[2], f[3], ""});
    else if (f.size() == 2 && f[0] == "ENDS" && !out.empty()) out.back().Ends = f[1];
  }
  return out;
}

// The class a row ends in: a block open past its row (one drawn like a string, or a shell command
// substitution) counts as a string, a here-document as code (the host lexers leave its rows out).
char EndOf(TQvCustomMemo& m, int row) {
  bool cached = false;
  const TStyle st = m.GetLineStyle(row, cached);
  const char c = syntaxclasses::OfState(st);
  return c == 'b' || (c == '.' && st.Block.Id > 0) ? 's' : c == 'h' ? '.' : c;
}

// The first column where the two read a row apart, -1 for none. They may differ at a delimiter
// only: the tokenizer marks a comment or block from the text after its opener (and the blanks
// behind it) and ends a comment after the first character of its closer, the renderer takes the
// delimiters whole. So a run of differing characters is excused when it holds at most four
// characters besides blanks and the tokenizer only changes class at its other end: inside the
// run it keeps the class before the run (an opener) or already has the class after it (a
// closer; or code, where an opener follows a closer), and the renderer has the other one.
// Before the row is the state the row starts with, after it the state it ends with.
int ApartAt(const std::string& Tokens, const std::string& Drawn, const std::string& Text, char Before, char After) {
  const size_t n = Tokens.size();
  for (size_t a = 0; a < n;) {
    // The tokenizer does not read a here-document's text.
    if (Tokens[a] == Drawn[a] || Tokens[a] == 'h' || Drawn[a] == 'h') {
      ++a;
      continue;
    }
    size_t b = a;
    int solid = 0;
    while (b < n && Tokens[b] != Drawn[b]) solid += Text[b++] != ' ';
    const char before = a > 0 ? Tokens[a - 1] : Before, after = b < n ? Tokens[b] : After;
    auto all = [&](const std::string& s, char c) {
      for (size_t k = a; k < b; ++k)
        if (s[k] != c) return false;
      return true;
    };
    // An opener right after a closer ("${" after a string's quote) reads as code in the tokenizer.
    const char inTokens = Tokens[a], inDrawn = Drawn[a];
    const bool late = all(Tokens, inTokens) && (inTokens == before || inTokens == '.') && all(Drawn, after);
    const bool early = all(Tokens, after) && all(Drawn, inDrawn) && (inDrawn == before || inDrawn == '.');
    if (solid > 4 || !(late || early)) return static_cast<int>(a);
    a = b;
  }
  return -1;
}

// The blocks without an end colour one word (a directive, "$#"), not a stretch of text, and
// the two place that word apart (the renderer at the opener, the tokenizer after it and its
// blanks); they are left out here, where strings and comments are compared.
void DropWordBlocks(TQvCustomMemo& m) {
  for (auto& b : m.GetSyntaxStyles()->GetBlocks())
    if (b->Stop.empty()) b->Start.clear();
}

}  // namespace

TEST(ShippedSyntaxLexer, RealSourcesEndTheirRowsAsTheLanguageAndReadAlike) {
  const std::vector<TSample> samples = ReadManifest(FENWIX_LEXER_EXPECT);
  if (samples.empty()) GTEST_SKIP() << "no sampled sources: the build writes them with scripts/make-lexer-expectations.py";
  std::map<std::string, int> rowsPerSyntax;
  for (const TSample& s : samples) {
    SCOPED_TRACE(s.Origin + " (" + s.Syntax + ")");
    const std::string bytes = testsupport::ReadBytes(testsupport::WinePath(std::string(FENWIX_LEXER_EXPECT) + "/" + s.Name));
    ASSERT_NE("<missing>", bytes);
    auto m = NewMemo(spans::CrLf(bytes));
    ASSERT_TRUE(spans::LoadShipped(*m, std::wstring(s.Syntax.begin(), s.Syntax.end())));
    DropWordBlocks(*m);
    syntaxclasses::Settle(*m);
    const int rows = m->GetLines()->GetCount();
    ASSERT_EQ(static_cast<int>(s.Ends.size()), rows);
    int faults = 0;
    for (int r = 0; r < rows && faults < 3; ++r) {
      const std::wstring w = m->GetLines()->Get(r);
      const std::string text(w.begin(), w.end());
      const std::string tokens = syntaxclasses::Tokenizer(*m, r), drawn = syntaxclasses::Renderer(*m, r);
      bool cached = false;
      const char before = r > 0 ? syntaxclasses::OfState(m->GetLineStyle(r - 1, cached)) : '.';
      const char after = syntaxclasses::OfState(m->GetLineStyle(r, cached));
      if (const int x = ApartAt(tokens, drawn, text, before, after); x >= 0) {
        ADD_FAILURE() << "row " << r + 1 << " column " << x + 1 << " read apart\n  row       " << text
                      << "\n  tokenizer " << tokens << "\n  renderer  " << drawn;
        ++faults;
      }
      const char want = s.Ends[static_cast<size_t>(r)];
      if (want != '-' && EndOf(*m, r) != want) {
        ADD_FAILURE() << "row " << r + 1 << " ends in '" << EndOf(*m, r) << "', the language ends it in '" << want
                      << "'\n  row       " << text << "\n  tokenizer " << tokens;
        ++faults;
      }
    }
    rowsPerSyntax[s.Syntax] += rows;
  }
  // Every language the build found files for was read.
  for (const auto& [syntax, rows] : rowsPerSyntax) EXPECT_GT(rows, 0) << syntax;
}

// Find next over a generated document finds exactly what pcre2grep finds with the same options.
// The build runs pcre2grep on the host (scripts/make-find-expectations.py) and leaves the
// document and the expected matches in FENWIX_FIND_EXPECT.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "memo/QvMemoTestPeer.h"
#include "search/SearchEngine.h"

using memotest::NewMemo;

namespace {

struct TMatch {
  int Row, Col, Len;
  bool operator==(const TMatch&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TMatch& m) {
  return os << "row " << m.Row << " col " << m.Col << " len " << m.Len;
}

struct TGrepCase {
  bool Regex = false, Case = false, Word = false;
  std::wstring Text;
  std::vector<TMatch> Matches;
};

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }  // ASCII only

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string f;
  while (std::getline(ss, f, '\t')) out.push_back(f);
  return out;
}

TEST(FindNextGrep, RandomTextsFindWhatPcre2grepFinds) {
  const std::string dir = FENWIX_FIND_EXPECT;
  std::ifstream docFile(dir + "/doc.txt", std::ios::binary), casesFile(dir + "/cases.txt", std::ios::binary);
  ASSERT_TRUE(docFile && casesFile) << "the build writes " << dir;
  std::wstring doc;
  std::vector<std::wstring> docRows;
  std::string line;
  bool firstRow = true;
  int rows = 0;
  while (std::getline(docFile, line)) {
    if (!firstRow) doc += L"\r\n";
    doc += Widen(line);
    docRows.push_back(Widen(line));
    firstRow = false;
    ++rows;
  }
  std::vector<TGrepCase> cases;
  while (std::getline(casesFile, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    if (f[0] == "CASE" && f.size() == 5) {
      TGrepCase c;
      c.Regex = f[1] == "regex";
      c.Case = f[2] == "case";
      c.Word = f[3] == "word";
      c.Text = Widen(f[4]);
      cases.push_back(c);
    } else if (f[0] == "M" && f.size() == 4 && !cases.empty()) {
      cases.back().Matches.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3])});
    }
  }
  ASSERT_GE(cases.size(), 50u);

  auto memo = NewMemo(doc);
  ASSERT_EQ(rows, memo->GetLines()->GetCount());
  // The caret leaving a changed row would take its trailing blanks off (the editor's option);
  // the document must stay what pcre2grep read.
  memo->SetKeepTrailing(true);
  TSearchEngine engine;
  TSearchPanelOptions panel;
  engine.FOnCurrentMemo = [&] { return memo.get(); };
  engine.FOnPanelOptions = [&] { return panel; };
  // Once at the end, the search stops instead of wrapping.
  engine.FOnAskContinue = [](const std::wstring&) { return false; };
  for (const TGrepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Regex ? "pattern " : "text ") << std::string(c.Text.begin(), c.Text.end())
                                    << (c.Case ? " case" : "") << (c.Word ? " word" : ""));
    panel = TSearchPanelOptions{.bCase = c.Case, .bMatchWord = c.Word, .bRegular = c.Regex};
    engine.SetFindNew(true);
    std::vector<TMatch> got;
    while (got.size() <= c.Matches.size() + 1 && engine.FindNext(false, c.Text)) {
      int sx = 0, sy = 0, ex = 0, ey = 0;
      memo->GetSelection(sx, sy, ex, ey);
      ASSERT_EQ(sy, ey);
      got.push_back({sy, sx, ex - sx});
    }
    EXPECT_EQ(c.Matches, got);
  }
  for (int r = 0; r < rows; ++r) EXPECT_EQ(docRows[static_cast<size_t>(r)], memo->GetLines()->Get(r)) << "row " << r;
}

}  // namespace

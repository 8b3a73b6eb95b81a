// Find next and find previous with a pattern visit exactly the matches find all lists, in the
// order a global search of the whole text gives them, in both directions: over real texts of
// the tree (a source file, prose in many scripts with blanks at some row ends) opened from
// files with LF and with CR LF line breaks, in UTF-8 and in UTF-16, for a table of patterns
// (anchors, \b, patterns that match empty, alternations with an empty branch, \s+$,
// lookarounds, Unicode classes, matches over line breaks). PCRE2 itself gives the expected
// order: the build calls the system's 16-bit library on the host over the same texts
// (scripts/make-find-expectations.py) and leaves its matches in FENWIX_FIND_EXPECT/order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "memo/QvMemoTestPeer.h"
#include "platform/RegEx.h"
#include "search/AdvSearchText.h"
#include "search/SearchEngine.h"

using memotest::NewMemo;

namespace {

struct TSpan {
  int Row, Col, EndRow, EndCol;
  bool operator==(const TSpan&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TSpan& m) {
  return os << m.Row << ":" << m.Col << "-" << m.EndRow << ":" << m.EndCol;
}

struct TOrderCase {
  bool Case = false;
  std::wstring Pattern;
  std::vector<TSpan> Matches;
};

struct TOrderDoc {
  std::string Name;
  std::wstring Text;  // rows ended by LF, none after the last
  std::vector<TOrderCase> Cases;
};

std::wstring FromUtf8(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string ToUtf8(const std::wstring& s) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string f;
  while (std::getline(ss, f, '\t')) out.push_back(f);
  return out;
}

std::vector<TOrderDoc> ReadOrderCases() {
  const std::string dir = std::string(FENWIX_FIND_EXPECT) + "/order";
  std::ifstream cases(dir + "/cases.txt", std::ios::binary);
  std::vector<TOrderDoc> docs;
  std::string line;
  while (std::getline(cases, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() == 2 && f[0] == "DOC") {
      TOrderDoc d;
      d.Name = f[1];
      d.Text = FromUtf8(testsupport::ReadBytes(testsupport::WinePath(dir + "/" + d.Name + ".txt")));
      docs.push_back(std::move(d));
    } else if (f.size() == 3 && f[0] == "CASE" && !docs.empty()) {
      docs.back().Cases.push_back({f[1] == "case", FromUtf8(f[2]), {}});
    } else if (f.size() == 5 && f[0] == "M" && !docs.empty() && !docs.back().Cases.empty()) {
      docs.back().Cases.back().Matches.push_back(
          {std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])});
    }
  }
  return docs;
}

// The forms a text comes in from a file.
struct TFileForm {
  const char* Name;
  bool CRLF, Utf16;
};
const TFileForm kForms[] = {{"UTF-8 LF", false, false}, {"UTF-8 CR LF", true, false},
                            {"UTF-16 LF", false, true}, {"UTF-16 CR LF", true, true}};

std::string FileBytes(const std::wstring& Text, const TFileForm& Form) {
  std::wstring t;
  for (wchar_t c : Text) {
    if (c == L'\n' && Form.CRLF) t += L'\r';
    t += c;
  }
  if (Form.Utf16) return "\xFF\xFE" + testsupport::Utf16LE(t);
  return "\xEF\xBB\xBF" + ToUtf8(t);
}

// The matches the search worker lists for the document (find all of the current document: its
// text with LF line breaks), as spans of rows and columns.
std::vector<TSpan> FindAll(const std::wstring& Text, const TOrderCase& C) {
  TAdvSearchOptions o;
  o.bRegular = true;
  o.bCase = C.Case;
  o.bCurrent = true;
  o.bListItemsFound = true;
  o.sFind = C.Pattern;
  advsearch::TTextSearch s;
  s.Options = o;
  TPerlRegEx re;
  std::vector<int> starts{0};
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == L'\n') starts.push_back(static_cast<int>(i) + 1);
  std::vector<TSpan> out;
  advsearch::SearchText(Text, s, re, [&](TAdvSearchItem&& Item) {
    const int end = starts[static_cast<size_t>(Item.line)] + Item.posx + Item.slen;
    const int endRow = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), end) - starts.begin()) - 1;
    out.push_back({Item.line, Item.posx, endRow, end - starts[static_cast<size_t>(endRow)]});
  });
  return out;
}

// The match find next found; the editor shows it selected, or its caret at an empty one (beside
// it when it lies inside a letter's cluster, where no caret stands).
TSpan Found(const TSearchEngine& Engine, TQvCustomMemo& M) {
  TRowPos b, e;
  EXPECT_TRUE(Engine.GetLastPatternMatch(b, e));
  int sx = M.GetCurX(), sy = M.GetCurY(), ex = sx, ey = sy;
  if (M.HasSelection()) {
    M.GetSelection(sx, sy, ex, ey);
    if (std::pair(ey, ex) < std::pair(sy, sx)) {
      std::swap(sx, ex);
      std::swap(sy, ey);
    }
  }
  EXPECT_TRUE(sy == b.Row && ey == e.Row && std::abs(sx - b.Col) <= 2 && std::abs(ex - e.Col) <= 2)
      << "shown " << sy << ":" << sx << "-" << ey << ":" << ex;
  return {b.Row, b.Col, e.Row, e.Col};
}

// Each text a test of its own: a source file ("code") and prose in many scripts ("mixed").
class FindNextOrder : public testing::TestWithParam<const char*> {};

TEST_P(FindNextOrder, EveryMatchOfTheWholeTextInOrderBothWaysWhateverTheFileForm) {
  static const std::vector<TOrderDoc> docs = ReadOrderCases();
  ASSERT_EQ(docs.size(), 2u) << "the build writes " << FENWIX_FIND_EXPECT << "/order";
  testsupport::TempDir dir;
  for (const TOrderDoc& doc : docs) {
    if (doc.Name != GetParam()) continue;
    ASSERT_GE(doc.Cases.size(), 30u);
    for (const TFileForm& form : kForms) {
      SCOPED_TRACE(doc.Name + " as " + form.Name);
      const bool full = &form == &kForms[3];
      const std::wstring path = dir.File(L"doc.txt");
      ASSERT_TRUE(testsupport::WriteBytes(path, FileBytes(doc.Text, form)));
      auto memo = NewMemo();
      memo->GetLines()->LoadFromFile(path);
      memo->SetKeepTrailing(true);
      ASSERT_EQ(doc.Text, memo->WholeTextLF()) << "the file reads back as written";
      TSearchEngine engine;
      TSearchPanelOptions panel;
      engine.FOnCurrentMemo = [&] { return memo.get(); };
      engine.FOnPanelOptions = [&] { return panel; };
      // At the end, the search stops instead of wrapping around.
      engine.FOnAskContinue = [](const std::wstring&) { return false; };
      for (const TOrderCase& c : doc.Cases) {
        SCOPED_TRACE("pattern " + ToUtf8(c.Pattern) + (c.Case ? " case" : " nocase"));
        // Find all lists what PCRE2 finds (the whole text once, by the worker's search).
        if (full) {
          EXPECT_EQ(c.Matches, FindAll(memo->WholeTextLF(), c));
        }
        panel = TSearchPanelOptions{.bCase = c.Case, .bRegular = true};
        for (const bool up : {false, true}) {
          // Find previous from the end walks the whole text once; the other forms leave that to
          // the patterns that do not match nearly everywhere.
          if (up && !full && c.Matches.size() > 2000) continue;
          SCOPED_TRACE(up ? "find previous from the end" : "find next from the start");
          // One form walks every match, or of a pattern that matches nearly everywhere the first
          // 300 from each end; the others, whose text reads the same, the first 12.
          const size_t most = !full ? 12 : c.Matches.size() < 300 ? c.Matches.size() + 1 : 300;
          engine.SetFindNew(true);
          std::vector<TSpan> got;
          while (got.size() < most && engine.FindNext(up, c.Pattern)) got.push_back(Found(engine, *memo));
          std::vector<TSpan> want = c.Matches;
          if (up) std::reverse(want.begin(), want.end());
          if (want.size() > most) want.resize(most);
          // Compared piece by piece: a difference names the first match that went wrong.
          size_t k = 0;
          while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
          if (k < got.size() || k < want.size()) {
            ADD_FAILURE() << got.size() << " matches visited, " << want.size() << " expected; first difference "
                          << "at match " << k << (up ? " from the end" : "") << ": "
                          << (k < got.size() ? testing::PrintToString(got[k]) : std::string("none")) << " instead of "
                          << (k < want.size() ? testing::PrintToString(want[k]) : std::string("none"));
          }
        }
      }
      EXPECT_EQ(doc.Text, memo->WholeTextLF()) << "searching changed the text";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealTexts, FindNextOrder, testing::Values("code", "mixed"));

}  // namespace

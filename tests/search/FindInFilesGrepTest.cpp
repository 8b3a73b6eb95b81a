// Find in files over random trees equals what grep finds. Each file is written in an encoding
// the reader knows (UTF-8 with and without its mark, UTF-16 in both byte orders, Windows-1252)
// and beside the tree as a UTF-8 twin; pcre2grep -M (patterns) and grep -F (plain words) run
// on the twins as Unix programs, and their byte offsets, mapped to UTF-16 lines and columns,
// must be the worker's rows exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "TestSupport.h"
#include "UnixPrograms.h"
#include "search/AdvSearchThread.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteBytes;

std::string Utf8(const std::wstring& s) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool ValidUtf8(const std::string& b) {
  return b.empty() ||
         MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, b.data(), static_cast<int>(b.size()), nullptr, 0) > 0;
}

// The text in Windows-1252; false when a character has no byte there.
bool Ansi1252(const std::wstring& s, std::string& out) {
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, &lost);
  if (lost || n < 0) return false;
  out.assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                      &lost);
  return !lost;
}

class TRowSink : public IAdvSearchHost, public IAdvSearchSink {
 public:
  std::vector<TAdvSearchItem> Rows;
  TAdvSearchDone Done;
  TQvCustomMemo* AdvSearchCurrentMemo() override { return nullptr; }
  int AdvSearchPageCount() override { return 0; }
  TQvCustomMemo* AdvSearchPageMemo(int) override { return nullptr; }
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    Rows.insert(Rows.end(), Items.begin(), Items.end());
  }
  void SetSearchCount(int) override {}
  void SearchDone(const TAdvSearchDone& D) override { Done = D; }
};

enum TEnc { encUtf8, encUtf8Mark, encLE, encBE, enc1252, encCount };

struct TTreeFile {
  std::wstring Rel;  // below the tree's top, "\" between folders
  std::wstring Text;
  TEnc Enc = encUtf8;
};

using TRow = std::tuple<std::wstring, int, int, int>;  // file, line, column, length

// Random texts from pieces that spell matches now and then: words in several letter cases,
// blanks, punctuation, accented and other-script letters, one beyond the first plane.
std::wstring RandomText(std::mt19937& rng) {
  static const wchar_t* const kPieces[] = {L"foo", L"Foo", L"FOO", L"bar", L"ab", L"a", L"b", L"x", L"1",
                                           L" ",   L" ",   L"  ",  L"\t",  L".",  L"-", L"_", L"\u00E9",
                                           L"\u00C9", L"\u00FC", L"\u20AC", L"\u201C", L"\u4E2D", L"\U0001F600"};
  const bool crlf = rng() % 2;
  const int lines = static_cast<int>(rng() % 14);
  std::wstring t;
  for (int l = 0; l < lines; ++l) {
    const int pieces = static_cast<int>(rng() % 12);
    for (int p = 0; p < pieces; ++p) t += kPieces[rng() % std::size(kPieces)];
    if (l + 1 < lines || rng() % 2) t += crlf ? L"\r\n" : L"\n";
  }
  return t;
}

std::string Encoded(const TTreeFile& f) {
  switch (f.Enc) {
    case encUtf8Mark: return "\xEF\xBB\xBF" + Utf8(f.Text);
    case encLE: return "\xFF\xFE" + testsupport::Utf16LE(f.Text);
    case encBE: return "\xFE\xFF" + testsupport::Utf16BE(f.Text);
    case enc1252: {
      std::string b;
      Ansi1252(f.Text, b);
      return b;
    }
    default: return Utf8(f.Text);
  }
}

// A random pattern that never matches an empty text; some of its pieces cross line breaks.
// A line break is only ever matched whole (\r?\n): grep's lines and a whole text agree on
// that, while a pattern that can take a CR or an LF alone meets pcre2grep's line handling
// (it hangs on some of them).
std::wstring RandomPattern(std::mt19937& rng) {
  static const wchar_t* const kAtoms[] = {L"a",       L"b",          L"o",           L"F",
                                          L"x",       L"1",          L"\\.",        L".",
                                          L"[a-c]",   L"[^ab\\r\\n]", L"[ \\t]",      L"\\r?\\n",
                                          L"\u00E9", L"[\u00E9\u20AC]", L"\U0001F600", L"[^\\r\\n]",
                                          L"[xo]"};
  static const wchar_t* const kFirstQ[] = {L"", L"", L"+"};
  static const wchar_t* const kQ[] = {L"", L"", L"", L"+", L"?", L"*"};
  std::wstring p = std::wstring(kAtoms[rng() % std::size(kAtoms)]) + kFirstQ[rng() % std::size(kFirstQ)];
  const int more = static_cast<int>(rng() % 4);
  for (int i = 0; i < more; ++i) p += std::wstring(kAtoms[rng() % std::size(kAtoms)]) + kQ[rng() % std::size(kQ)];
  if (rng() % 6 == 0) p = L"(" + p + L"|" + kAtoms[rng() % std::size(kAtoms)] + L"o)";
  if (rng() % 8 == 0) p += L"$";
  return p;
}

TEST(FindInFilesGrep, RandomTreesFindWhatGrepFinds) {
  TempDir top;
  const std::wstring tree = top.File(L"tree"), twins = top.File(L"twins");
  ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr) && CreateDirectoryW(twins.c_str(), nullptr));
  const std::string unixTop = unixprog::UnixName(top.Path());
  ASSERT_FALSE(unixTop.empty()) << "Wine names the folder for Unix programs";
  std::mt19937 rng(20261215);
  const std::wstring folders[] = {L"", L"d1\\", L"d1\\d2\\", L"e\\"};
  for (const std::wstring& f : folders)
    if (!f.empty()) {
      CreateDirectoryW((tree + L"\\" + f).c_str(), nullptr);
      CreateDirectoryW((twins + L"\\" + f).c_str(), nullptr);
    }
  std::vector<TTreeFile> files;
  int perEncoding[encCount] = {};
  for (int i = 0; i < 40; ++i) {
    TTreeFile f;
    f.Rel = folders[rng() % std::size(folders)] + L"f" + std::to_wstring(i) + L".txt";
    f.Text = RandomText(rng);
    f.Enc = static_cast<TEnc>(rng() % encCount);
    std::string ansi;
    // A Windows-1252 file holds only what that code page writes, and bytes that are no valid
    // UTF-8 (the reader takes valid UTF-8 as UTF-8): otherwise it is written as UTF-8.
    if (f.Enc == enc1252 && (!Ansi1252(f.Text, ansi) || ValidUtf8(ansi))) f.Enc = encUtf8;
    // A UTF-8 file without its mark must pass the reader's test: it does, being UTF-8.
    ++perEncoding[f.Enc];
    ASSERT_TRUE(WriteBytes(tree + L"\\" + f.Rel, Encoded(f)));
    ASSERT_TRUE(WriteBytes(twins + L"\\" + f.Rel, Utf8(f.Text)));
    files.push_back(f);
  }
  for (int e = 0; e < encCount; ++e) ASSERT_GE(perEncoding[e], 2) << "encoding " << e << " is in the tree";

  struct TCase {
    std::wstring Find;
    bool Regular = false, Case = false;
  };
  std::vector<TCase> cases;
  for (int i = 0; i < 60; ++i) cases.push_back({RandomPattern(rng), true, rng() % 2 == 0});
  static const wchar_t* const kWords[] = {L"foo", L"Foo", L"o", L"ab", L"a b", L"foo.", L"-b", L"x1", L"bar foo",
                                          L"oo", L"FOO", L"_"};
  for (const wchar_t* w : kWords) {
    cases.push_back({w, false, false});
    cases.push_back({w, false, true});
  }
  // One script runs every case; each writes its matches into a file of its own.
  std::string script = "cd '" + unixTop + "/twins' || exit 1\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    const TCase& c = cases[k];
    const std::wstring pat = top.File(L"p" + std::to_wstring(k) + L".txt");
    ASSERT_TRUE(WriteBytes(pat, Utf8(c.Find) + "\n"));
    const std::string n = std::to_string(k);
    if (c.Regular)
      script += "timeout 60 pcre2grep -r -M -u -N anycrlf --file-offsets" + std::string(c.Case ? "" : " -i") + " -f ../p" + n +
                ".txt . > ../o" + n + ".txt\n";
    else
      script += "LC_ALL=C timeout 60 grep -r -a -H -F -o -b" + std::string(c.Case ? "" : " -i") + " -f ../p" + n +
                ".txt . > ../o" + n + ".txt\n";
  }
  ASSERT_TRUE(unixprog::RunScript(top.Path(), script)) << "the greps ran";

  // UTF-16 offset of every UTF-8 byte offset of a twin.
  auto unitsAt = [](const std::wstring& text) {
    std::vector<int> at;
    int units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size();
      const int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
      for (int b = 0; b < bytes; ++b) at.push_back(units);
      units += pair ? 2 : 1;
      if (pair) ++i;
    }
    at.push_back(units);
    return at;
  };
  auto fileOf = [&](const std::string& path) -> const TTreeFile* {
    std::wstring rel(path.begin() + 2, path.end());  // after "./"
    std::replace(rel.begin(), rel.end(), L'/', L'\\');
    for (const TTreeFile& f : files)
      if (f.Rel == rel) return &f;
    return nullptr;
  };
  int totalRows = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const TCase& c = cases[k];
    SCOPED_TRACE(testing::Message() << (c.Regular ? "pattern " : "words ") << Utf8(c.Find) << (c.Case ? " case" : ""));
    std::vector<TRow> want;
    const std::string out = testsupport::ReadBytes(top.File(L"o" + std::to_wstring(k) + L".txt"));
    ASSERT_NE(out, "<missing>");
    size_t at = 0;
    while (at < out.size()) {
      size_t eol = out.find('\n', at);
      if (eol == std::string::npos) eol = out.size();
      const std::string line = out.substr(at, eol - at);
      at = eol + 1;
      // pcre2grep: "path:offset,length"; grep: "path:offset:match" (the match of a word has
      // the word's length in bytes: both are ASCII).
      const size_t colon = line.find(':');
      ASSERT_NE(colon, std::string::npos) << line;
      const TTreeFile* f = fileOf(line.substr(0, colon));
      ASSERT_NE(f, nullptr) << line;
      int off = 0, len = 0;
      if (c.Regular) {
        const size_t comma = line.find(',', colon);
        off = std::stoi(line.substr(colon + 1, comma - colon - 1));
        len = std::stoi(line.substr(comma + 1));
      } else {
        const size_t colon2 = line.find(':', colon + 1);
        off = std::stoi(line.substr(colon + 1, colon2 - colon - 1));
        len = static_cast<int>(c.Find.size());
      }
      const std::vector<int> units = unitsAt(f->Text);
      ASSERT_LE(static_cast<size_t>(off + len), units.size() - 1) << line;
      const int from = units[static_cast<size_t>(off)], to = units[static_cast<size_t>(off + len)];
      const size_t lf = from == 0 ? std::wstring::npos : f->Text.rfind(L'\n', static_cast<size_t>(from - 1));
      const int lineStart = lf == std::wstring::npos ? 0 : static_cast<int>(lf) + 1;
      const int lineNr = static_cast<int>(std::count(f->Text.begin(), f->Text.begin() + from, L'\n'));
      want.emplace_back(f->Rel, lineNr, from - lineStart, to - from);
    }
    TRowSink h;
    TAdvSearchOptions o;
    o.sFind = c.Find;
    o.bRegular = c.Regular;
    o.bCase = c.Case;
    o.bFolder = o.bListItemsFound = o.bSubFolders = true;
    o.sFolder = tree;
    {
      TAdvSearchRunner runner(h, h);
      ASSERT_TRUE(runner.Start(o));
      runner.WaitFor();
    }
    EXPECT_TRUE(h.Done.ErrorMessage.empty()) << Utf8(h.Done.ErrorMessage);
    EXPECT_EQ(h.Done.FilesSearched, static_cast<int>(files.size())) << "every file is read";
    std::vector<TRow> got;
    for (const TAdvSearchItem& r : h.Rows) got.emplace_back(r.sFile.substr(tree.size() + 1), r.line, r.posx, r.slen);
    // Rows of one file come in text order; files come in the walk's order.
    for (size_t i = 1; i < got.size(); ++i)
      if (std::get<0>(got[i]) == std::get<0>(got[i - 1]))
        EXPECT_LT(std::make_pair(std::get<1>(got[i - 1]), std::get<2>(got[i - 1])),
                  std::make_pair(std::get<1>(got[i]), std::get<2>(got[i])));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    totalRows += static_cast<int>(want.size());
  }
  EXPECT_GT(totalRows, 1000) << "the trees give matches enough to tell";
}

}  // namespace

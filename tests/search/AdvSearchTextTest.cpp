// The search worker's rules over one text and over folders: matching (whole words, tags, case,
// counting), the shown row text, reading files in their own encodings, and the folder walk with
// its masks, type list, skipped extensions, sub-folders and link cycles.
#include "search/AdvSearchText.h"
#include "search/AdvSearchReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <set>
#include <tuple>

#include "TestSupport.h"
#include "platform/Exception.h"
#include "platform/RegEx.h"

using namespace advsearch;

namespace {

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

TAdvSearchOptions Listing(const std::wstring& find) {
  TAdvSearchOptions o;
  o.sFind = find;
  o.bListItemsFound = true;
  return o;
}

std::vector<TAdvSearchItem> Search(const std::wstring& text, const TAdvSearchOptions& o, int start = 1) {
  TTextSearch s;
  s.Options = o;
  s.File = L"f";
  s.Start = start;
  TPerlRegEx re;
  std::vector<TAdvSearchItem> rows;
  SearchText(text, s, re, [&](TAdvSearchItem&& i) { rows.push_back(std::move(i)); });
  return rows;
}

// "line:col:len" of each row.
std::string Places(const std::vector<TAdvSearchItem>& rows) {
  std::string out;
  for (const TAdvSearchItem& r : rows)
    out += std::to_string(r.line) + ":" + std::to_string(r.posx) + ":" + std::to_string(r.slen) + " ";
  return out;
}

TEST(AdvSearchText, MatchingRules) {
  struct Case {
    const char* Name;
    std::wstring Text, Find;
    bool Case_, Word, Tags, Regular;
    std::string Want;
  } cases[] = {
      {"underscore and hyphen join words", L"foo_bar foo-bar foo.bar", L"foo", false, true, false, false, "0:16:3 "},
      {"without whole words every one", L"foo_bar foo-bar foo.bar", L"foo", false, false, false, false,
       "0:0:3 0:8:3 0:16:3 "},
      {"a tag name is skipped, an attribute is not", L"<div class", L"div", false, false, true, false, ""},
      {"attribute found", L"<div class", L"class", false, false, true, false, "0:5:5 "},
      {"no delimiter before the match stays a match", L"div", L"div", false, false, true, false, "0:0:3 "},
      {"case ignored", L"Ab aB\nab", L"ab", false, false, false, false, "0:0:2 0:3:2 1:0:2 "},
      {"case kept", L"Ab aB\nab", L"ab", true, false, false, false, "1:0:2 "},
      {"occurrences do not overlap", L"aaaa", L"aa", false, false, false, false, "0:0:2 0:2:2 "},
      {"lines count line feeds of CR LF text", L"x\r\ny foo\r\nfoo", L"foo", false, false, false, false,
       "1:2:3 2:0:3 "},
      {"a find text with CR LF in an LF text", L"a\nb a\nb", L"a\r\nb", false, false, false, false, "0:0:3 1:2:3 "},
      {"pattern, without case", L"Foo fOO\nfoo", L"f\\w+", false, false, false, true, "0:0:3 0:4:3 1:0:3 "},
      {"pattern over a line break", L"ab\ncd", L"b\\nc", false, false, false, true, "0:1:3 "},
      {"pattern ignores the word rule", L"foo_bar", L"foo", false, true, false, true, "0:0:3 "},
      {"tab before the match", L"\tx foo", L"foo", false, true, false, false, "0:3:3 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvSearchOptions o = Listing(c.Find);
    o.bCase = c.Case_;
    o.bMatchWord = c.Word;
    o.bSkipTags = c.Tags;
    o.bRegular = c.Regular;
    EXPECT_EQ(Places(Search(c.Text, o)), c.Want);
  }
}

TEST(AdvSearchText, CountRunsCarryTheMatchedTextsAndStartOffsetsCountLinesFromTheStart) {
  TAdvSearchOptions o = Listing(L"ab");
  o.bCount = true;
  const auto rows = Search(L"ab ab AB", o);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Narrow(rows[2].wsMatch), "AB");
  EXPECT_TRUE(rows[2].sText.empty()) << "a count row has no row text";
  // From position 4 (1-based) on: the matches on line 1 are numbered as line 1; from 5 on the
  // first of them is cut.
  EXPECT_EQ(Places(Search(L"ab\nab ab", Listing(L"ab"), 4)), "1:0:2 1:3:2 ");
  EXPECT_EQ(Places(Search(L"ab\nab ab", Listing(L"ab"), 5)), "1:3:2 ");
  EXPECT_TRUE(Search(L"", Listing(L"ab")).empty());
  EXPECT_TRUE(Search(L"abc", Listing(L"")).empty());
}

TEST(AdvSearchText, ABadPatternRaises) {
  TAdvSearchOptions o = Listing(L"(unclosed");
  o.bRegular = true;
  EXPECT_THROW(Search(L"text", o), ERegularExpressionError);
}

TEST(AdvSearchText, LongLinesAreCutAroundTheMatch) {
  const std::wstring line(300, L'x');
  struct Case {
    int PosX;
    bool Dots;
    int Offset;
  } cases[] = {{10, false, 0}, {80, false, 0}, {81, true, -2}, {200, true, 117}, {299, true, 216}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PosX);
    int offset = -99;
    const std::wstring shown = ShownLine(line, c.PosX, offset);
    EXPECT_EQ(offset, c.Offset);
    EXPECT_EQ(shown.rfind(L"...", 0) == 0, c.Dots);
    // The match stands at PosX - offset in the shown text.
    const size_t from = c.Dots ? static_cast<size_t>(c.PosX - 80) : 0;
    const size_t body = std::min<size_t>(257, 300 - from);
    EXPECT_EQ(shown.size(), (c.Dots ? 3u : 0u) + body + (from + body < 300 ? 3u : 0u));
  }
  int offset = -1;
  EXPECT_EQ(ShownLine(std::wstring(257, L'y'), 200, offset), std::wstring(257, L'y'));
  EXPECT_EQ(offset, 0);
  // A row of a long line: the match's characters are where the row says.
  std::wstring text(300, L'.');
  text.replace(200, 3, L"foo");
  const auto rows = Search(text, Listing(L"foo"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Narrow(rows[0].sText.substr(rows[0].posx - rows[0].textoffset, 3)), "foo");
}

// Plain search equals a plain reference (every non-overlapping occurrence, left to right) on
// random texts of a small alphabet, with and without case.
TEST(AdvSearchText, PlainSearchMatchesAReferenceOnRandomTexts) {
  std::mt19937 rng(42);
  const std::wstring alphabet = L"abAB \n";
  for (int round = 0; round < 300; ++round) {
    std::wstring text, find;
    const int n = static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
    const int k = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < k; ++i) find += alphabet[rng() % 4];
    const bool matchCase = rng() % 2;
    auto fold = [&](std::wstring s) {
      if (!matchCase)
        for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
      return s;
    };
    const std::wstring ft = fold(text), ff = fold(find);
    std::string want;
    for (size_t at = ft.find(ff); at != std::wstring::npos; at = ft.find(ff, at + ff.size())) {
      const int line = static_cast<int>(std::count(text.begin(), text.begin() + at, L'\n'));
      const size_t lineStart = at == 0 ? 0 : (text.rfind(L'\n', at - 1) == std::wstring::npos ? 0 : text.rfind(L'\n', at - 1) + 1);
      want += std::to_string(line) + ":" + std::to_string(at - lineStart) + ":" + std::to_string(ff.size()) + " ";
    }
    TAdvSearchOptions o = Listing(find);
    o.bCase = matchCase;
    ASSERT_EQ(Places(Search(text, o)), want) << "round " << round << " find " << Narrow(find);
  }
}

// The worker's search over the generated document of the find-next tests finds exactly what
// pcre2grep found there with the same options (the build runs pcre2grep on the host).
TEST(AdvSearchText, RandomTextsFindWhatPcre2grepFinds) {
  const std::string dir = FENWIX_FIND_EXPECT;
  std::ifstream docFile(dir + "/doc.txt", std::ios::binary), casesFile(dir + "/cases.txt", std::ios::binary);
  ASSERT_TRUE(docFile && casesFile) << "the build writes " << dir;
  std::stringstream all;
  all << docFile.rdbuf();
  const std::string bytes = all.str();
  const std::wstring doc(bytes.begin(), bytes.end());  // ASCII
  struct TCase {
    TAdvSearchOptions O;
    std::string Want;
  };
  std::vector<TCase> cases;
  std::string line;
  while (std::getline(casesFile, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string x; std::getline(ss, x, '\t');) f.push_back(x);
    if (f.size() == 5 && f[0] == "CASE") {
      TCase c;
      c.O = Listing(std::wstring(f[4].begin(), f[4].end()));
      c.O.bRegular = f[1] == "regex";
      c.O.bCase = f[2] == "case";
      c.O.bMatchWord = f[3] == "word";
      cases.push_back(c);
    } else if (f.size() == 4 && f[0] == "M" && !cases.empty()) {
      cases.back().Want += f[1] + ":" + f[2] + ":" + f[3] + " ";
    }
  }
  ASSERT_GE(cases.size(), 50u);
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.O.sFind) + (c.O.bRegular ? " pattern" : "") + (c.O.bCase ? " case" : "") +
                 (c.O.bMatchWord ? " word" : ""));
    EXPECT_EQ(Places(Search(doc, c.O)), c.Want);
  }
}

// ---- Files and folders ----------------------------------------------------------------------------

using testsupport::TempDir;
using testsupport::WriteBytes;

std::set<std::wstring> Walked(const std::wstring& folder, const std::wstring& types, bool sub) {
  std::set<std::wstring> out;
  WalkFolder(folder, types, sub, [&](const std::wstring& p) { out.insert(p.substr(p.rfind(L'\\') + 1)); }, nullptr);
  return out;
}

TEST(AdvSearchFolders, MasksTypeListsAndSkippedExtensions) {
  TempDir dir;
  for (const wchar_t* name : {L"a.c", L"a.h", L"a.cpp", L"b.txt", L"c.png", L"noext", L"d.TXT"})
    ASSERT_TRUE(WriteBytes(dir.File(name), "x"));
  CreateDirectoryW(dir.File(L"sub").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(dir.File(L"sub\\deep.c"), "x"));
  using S = std::set<std::wstring>;
  struct Case {
    const char* Name;
    std::wstring Types;
    bool Sub;
    S Want;
  } cases[] = {
      {"two masks", L"*.c;*.h", false, S{L"a.c", L"a.h"}},
      {"a closing semicolon", L"*.c;*.h;", false, S{L"a.c", L"a.h"}},
      {"commas", L"*.c,*.cpp", false, S{L"a.c", L"a.cpp"}},
      {"one mask alone, any case", L"*.txt", false, S{L"b.txt", L"d.TXT"}},
      {"a question mark in a single mask", L"*.?", false, S{L"a.c", L"a.h"}},
      {"no mask: all but media", L"", false, S{L"a.c", L"a.h", L"a.cpp", L"b.txt", L"noext", L"d.TXT"}},
      {"all", L"*.*", false, S{L"a.c", L"a.h", L"a.cpp", L"b.txt", L"noext", L"d.TXT"}},
      {"a png never, even asked for", L"*.png", false, S{}},
      {"sub-folders", L"*.c;*.h", true, S{L"a.c", L"a.h", L"deep.c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Walked(dir.Path() + L"\\", c.Types, c.Sub), c.Want);
    // A folder without its closing backslash is the same folder.
    EXPECT_EQ(Walked(dir.Path(), c.Types, c.Sub), c.Want);
  }
  EXPECT_EQ(SplitFolders(L"C:\\a;;D:\\b\\"), (std::vector<std::wstring>{L"C:\\a\\", L"D:\\b\\"}));
  EXPECT_TRUE(IsSkippedExtension(L".JPG"));
  EXPECT_FALSE(IsSkippedExtension(L".mp"));
  EXPECT_FALSE(IsSkippedExtension(L".txt"));
}

using testsupport::UnixName;

// Runs a Unix program with arguments, waiting for it.
bool RunUnix(const std::wstring& program, const std::wstring& args) {
  std::wstring cmd = L"\"" + program + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The fixture tree: one text in many encodings, a binary file, a picture, an unreadable file, a
// sub-folder and a link back to the top.
TEST(AdvSearchFolders, FilesInTheirOwnEncodingsGiveOneGoldenTable) {
  TempDir dir;
  const std::wstring body = L"alpha foo\r\nfoo_bar foo.bar\r\n";
  ASSERT_TRUE(WriteBytes(dir.File(L"le.txt"), "\xFF\xFE" + testsupport::Utf16LE(body)));
  ASSERT_TRUE(WriteBytes(dir.File(L"be.txt"), "\xFE\xFF" + testsupport::Utf16BE(body)));
  ASSERT_TRUE(WriteBytes(dir.File(L"w1252.txt"), "caf\xE9 foo\n"));
  ASSERT_TRUE(WriteBytes(dir.File(L"u8bom.txt"), "\xEF\xBB\xBF\xC3\xA9\xC3\xA9 foo"));
  ASSERT_TRUE(WriteBytes(dir.File(L"u8.txt"), "\xE2\x82\xAC foo\n"));
  ASSERT_TRUE(WriteBytes(dir.File(L"lf.txt"), "x\ny FOO\n"));
  ASSERT_TRUE(WriteBytes(dir.File(L"bin.dat"), std::string("\x00\x01" "foo\x00\xFF", 7)));
  ASSERT_TRUE(WriteBytes(dir.File(L"pic.png"), "foo"));
  ASSERT_TRUE(WriteBytes(dir.File(L"locked.txt"), "foo"));
  CreateDirectoryW(dir.File(L"sub").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(dir.File(L"sub\\deep.c"), "  foo"));
  // Held open without sharing: it cannot be read and is passed over.
  HANDLE lock = CreateFileW(dir.File(L"locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // sub\loop leads back to the top folder.
  const std::string unixTop = UnixName(dir.Path());
  const bool linked = !unixTop.empty() &&
                      RunUnix(L"Z:\\usr\\bin\\ln", L"-s \"" + Widen(unixTop) + L"\" \"" + Widen(unixTop) + L"/sub/loop\"") &&
                      GetFileAttributesW(dir.File(L"sub\\loop").c_str()) != INVALID_FILE_ATTRIBUTES;

  using Row = std::tuple<std::wstring, int, int, int>;
  auto run = [&](bool word) {
    std::set<Row> rows;
    TTextSearch s;
    s.Options = Listing(L"foo");
    s.Options.bMatchWord = word;
    TPerlRegEx re;
    WalkFolder(dir.Path(), L"", true, [&](const std::wstring& path) {
      std::wstring text;
      if (!ReadSearchFile(path, text)) return;
      s.File = path.substr(dir.Path().size() + 1);
      SearchText(text, s, re, [&](TAdvSearchItem&& i) { rows.insert({i.sFile, i.line, i.posx, i.slen}); });
    }, nullptr);
    return rows;
  };
  std::set<Row> want = {
      {L"le.txt", 0, 6, 3},    {L"le.txt", 1, 0, 3},   {L"le.txt", 1, 8, 3},   {L"be.txt", 0, 6, 3},
      {L"be.txt", 1, 0, 3},    {L"be.txt", 1, 8, 3},   {L"w1252.txt", 0, 5, 3}, {L"u8bom.txt", 0, 3, 3},
      {L"u8.txt", 0, 2, 3},    {L"lf.txt", 1, 2, 3},   {L"bin.dat", 0, 2, 3},  {L"sub\\deep.c", 0, 2, 3},
  };
  EXPECT_EQ(run(false), want);
  want.erase({L"le.txt", 1, 0, 3});
  want.erase({L"be.txt", 1, 0, 3});
  want.erase({L"bin.dat", 0, 2, 3});  // between a control character and a NUL: no whole word
  EXPECT_EQ(run(true), want);
  // The text each encoding gives.
  std::wstring text;
  ASSERT_TRUE(ReadSearchFile(dir.File(L"w1252.txt"), text));
  EXPECT_EQ(text, L"caf\u00E9 foo\n");
  ASSERT_TRUE(ReadSearchFile(dir.File(L"be.txt"), text));
  EXPECT_EQ(text, body);
  EXPECT_FALSE(ReadSearchFile(dir.File(L"locked.txt"), text));
  EXPECT_FALSE(ReadSearchFile(dir.File(L"missing.txt"), text));
  CloseHandle(lock);
  if (linked) {
    // Removed before the folder is, whose clean-up would follow the link.
    RunUnix(L"Z:\\usr\\bin\\rm", L"\"" + Widen(unixTop) + L"/sub/loop\"");
  } else {
    std::cout << "[ note ] no link could be made (" << unixTop << "): the cycle went untested\n";
  }
}

// A file changed between the folder listing and its reading is read as it is then: the listed
// size is only where reading starts.
TEST(AdvSearchFolders, AFileIsReadWholeWhateverSizeWasListed) {
  TempDir dir;
  std::string body;
  for (int i = 0; i < 3000; ++i) body += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(WriteBytes(dir.File(L"f.txt"), body));
  ASSERT_TRUE(WriteBytes(dir.File(L"empty.txt"), ""));
  for (int64_t hint : {int64_t(-1), int64_t(0), int64_t(1), int64_t(2999), int64_t(3000), int64_t(3001),
                       int64_t(100000)}) {
    SCOPED_TRACE(hint);
    std::string bytes = "stale";
    ASSERT_TRUE(ReadFileBytes(dir.File(L"f.txt"), hint, bytes));
    EXPECT_EQ(bytes, body);
    ASSERT_TRUE(ReadFileBytes(dir.File(L"empty.txt"), hint, bytes));
    EXPECT_EQ(bytes, "");
  }
  std::string bytes = "stale";
  EXPECT_FALSE(ReadFileBytes(dir.File(L"missing.txt"), 10, bytes));
  EXPECT_TRUE(bytes.empty());
}

// Read ahead on threads, the files come in the walk's order with the bytes a plain read gives:
// however many readers, with a byte limit that a single file exceeds (it must still come), and
// with a file that cannot be read (it comes marked so, in its place).
TEST(AdvSearchFolders, FilesReadAheadComeInWalkOrderWithTheirBytes) {
  TempDir dir;
  std::mt19937 rng(42);
  ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub\\deeper").c_str(), nullptr));
  for (int i = 0; i < 60; ++i) {
    const wchar_t* folder = i % 3 == 0 ? L"" : i % 3 == 1 ? L"sub\\" : L"sub\\deeper\\";
    std::string bytes(i == 7 ? 20000 : rng() % 300, 'x');
    for (char& c : bytes) c = static_cast<char>('a' + rng() % 26);
    ASSERT_TRUE(WriteBytes(dir.File(folder + std::to_wstring(i) + L".txt"), bytes));
  }
  ASSERT_TRUE(WriteBytes(dir.File(L"sub\\locked.txt"), "foo"));
  HANDLE lock = CreateFileW(dir.File(L"sub\\locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // What a walk that reads each file itself gives.
  std::vector<std::tuple<std::wstring, bool, std::string>> want;
  WalkFolder(dir.Path(), L"*.txt", true, [&](const std::wstring& p) {
    std::string bytes;
    const bool read = ReadFileBytes(p, -1, bytes);
    want.emplace_back(p, read, bytes);
  }, nullptr);
  ASSERT_EQ(want.size(), 61u);
  struct Case {
    int Readers;
    int64_t MaxBytes;
  } cases[] = {{1, int64_t(32) << 20}, {3, int64_t(32) << 20}, {2, 1000}, {4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Readers << " readers, at most " << c.MaxBytes << " bytes ahead");
    std::vector<std::tuple<std::wstring, bool, std::string>> got;
    TFolderReadAhead ahead({dir.Path() + L"\\"}, L"*.txt", true, c.Readers, c.MaxBytes);
    TFolderReadAhead::TFile f;
    while (ahead.Next(f)) got.emplace_back(f.Path, f.Read, f.Bytes);
    EXPECT_FALSE(ahead.Next(f)) << "the end stays the end";
    EXPECT_TRUE(got == want);
  }
  // Let go after a few files: the walk and the reading stop, and the object goes.
  {
    TFolderReadAhead ahead({dir.Path() + L"\\"}, L"*.txt", true, 2, 1);
    TFolderReadAhead::TFile f;
    ASSERT_TRUE(ahead.Next(f));
    ASSERT_TRUE(ahead.Next(f));
  }
  CloseHandle(lock);
}

}  // namespace

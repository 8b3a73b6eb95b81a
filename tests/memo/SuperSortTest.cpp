// The line sorting engine and the sort commands on real data: word lists, C sources and
// numeric tables. A sort must give a permutation of the rows whose adjacent keys are in order
// (keys worked out here by a model of their own), rows with equal keys in document order, and,
// for numbers and column keys, exactly the order GNU sort gives (its results are fixtures made
// by scripts/make-sort-fixtures.py, since GNU sort cannot run beside the tests under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "memo/editor/SuperSort.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

#include <shlwapi.h>

using memotest::NewMemo;

namespace {

std::vector<std::wstring> SplitRows(const std::string& bytes) {
  std::vector<std::wstring> rows;
  std::wstring cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') continue;
    if (c == '\n') {
      rows.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
  }
  if (!cur.empty()) rows.push_back(cur);
  return rows;
}

std::vector<std::wstring> Fixture(const std::wstring& name) {
  const std::string bytes = testsupport::ReadBytes(testsupport::FixturePath(L"sort\\" + name));
  EXPECT_NE(bytes, "<missing>") << "fixture";
  return SplitRows(bytes);
}

std::vector<std::wstring> Dictionary(size_t step) {
  const std::string bytes = testsupport::ReadBytes(testsupport::WinePath(FENWIX_DICT_DIR) + L"\\en_US.dic");
  EXPECT_NE(bytes, "<missing>");
  const std::vector<std::wstring> all = SplitRows(bytes);
  std::vector<std::wstring> rows;
  for (size_t i = 1; i < all.size(); i += step) rows.push_back(all[i]);
  return rows;
}

std::vector<std::wstring> CSources() {
  std::vector<std::wstring> rows;
  for (const char* f : {"pcre2_compile.c", "pcre2_match.c"}) {
    const std::string bytes =
        testsupport::ReadBytes(testsupport::WinePath(FENWIX_DICT_DIR) + L"\\..\\src\\pcre2-10.42\\src\\" +
                               std::wstring(f, f + std::string(f).size()));
    EXPECT_NE(bytes, "<missing>") << f;
    const std::vector<std::wstring> part = SplitRows(bytes);
    rows.insert(rows.end(), part.begin(), part.end());
  }
  return rows;
}

std::wstring Join(const std::vector<std::wstring>& rows) {
  std::wstring out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) out += L"\r\n";
    out += rows[i];
  }
  return out;
}

std::vector<std::wstring> Rows(TQvMemo& m) {
  std::vector<std::wstring> out;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) out.push_back(m.GetLines()->Get(r));
  return out;
}

// ---- The key model ---------------------------------------------------------------------------

std::wstring Expand(const std::wstring& s, int tab) {
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L'\t') {
      do out += L' ';
      while (out.size() % static_cast<size_t>(tab) != 0);
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring Trim(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= L' ') ++a;
  while (b > a && s[b - 1] <= L' ') --b;
  return s.substr(a, b - a);
}

// The key a plain reference sorts a row by: tabs expanded, columns From..To (To 0: the whole
// row), blanks trimmed, ASCII letters upper-cased when the case is ignored.
std::wstring ModelKey(const std::wstring& Row, int Tab, int From, int To, bool bTrim, bool bIgnoreCase) {
  std::wstring key = Expand(Row, Tab);
  if (To > 0)
    key = From - 1 < static_cast<int>(key.size())
              ? key.substr(static_cast<size_t>(From - 1), static_cast<size_t>(To - From + 1))
              : std::wstring();
  if (bTrim) key = Trim(key);
  if (bIgnoreCase)
    for (wchar_t& c : key)
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return key;
}

struct TModel {
  int First = 1, Last = 0;  // columns; Last 0: the whole row
  bool Descending = false, IgnoreCase = false;
  std::wstring Key(const std::wstring& row) const {
    std::wstring s = Expand(row, 8);
    if (Last > 0)
      s = First - 1 < static_cast<int>(s.size())
              ? s.substr(static_cast<size_t>(First - 1), static_cast<size_t>(Last - First + 1))
              : std::wstring();
    s = Trim(s);
    if (IgnoreCase)
      for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    return s;
  }
};

// The rows after a sort command and the order its undo step recorded: a permutation, adjacent
// keys in order, equal keys in document order.
void CheckTextSort(const std::vector<std::wstring>& before, TQvMemo& m, const TModel& model) {
  const std::vector<std::wstring> after = Rows(m);
  auto* op = dynamic_cast<TSortUndo*>(m.GetUndoList()->Get(0));
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->nLines.size(), before.size());
  std::vector<int> seen(before.size(), 0);
  for (size_t i = 0; i < after.size(); ++i) {
    const int from = op->nLines[i];
    ASSERT_TRUE(from >= 0 && from < static_cast<int>(before.size()));
    ++seen[static_cast<size_t>(from)];
    ASSERT_EQ(after[i], before[static_cast<size_t>(from)]) << "row " << i;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(before.size())) << "a permutation";
  int disorder = 0, unstable = 0;
  for (size_t i = 1; i < after.size(); ++i) {
    const std::wstring a = model.Key(after[i - 1]), b = model.Key(after[i]);
    const int c = StrCmpLogicalW(a.c_str(), b.c_str());
    if (model.Descending ? c < 0 : c > 0) ++disorder;
    if (c == 0 && op->nLines[i - 1] > op->nLines[i]) ++unstable;
  }
  EXPECT_EQ(disorder, 0);
  EXPECT_EQ(unstable, 0);
}

struct TTextCase {
  const char* Name;
  std::function<std::vector<std::wstring>()> Data;
  std::function<void(TQvMemo&)> Sort;
  TModel Model;
};

TEST(SortRealData, TextKeysInLogicalOrder) {
  auto dict = [] { return Dictionary(4); };
  const std::vector<TTextCase> cases = {
      {"words ascending", dict, [](TQvMemo& m) { m.SortSelectedLines(false); }, {}},
      {"words descending", dict, [](TQvMemo& m) { m.SortSelectedLinesDesc(false); }, {1, 0, true}},
      {"words, columns 2 to 4, ignoring case",
       dict,
       [](TQvMemo& m) { m.acnSort(L"2", L"4", true, true, false, false); },
       {2, 4, false, true}},
      {"C sources ascending", CSources, [](TQvMemo& m) { m.SortSelectedLines(false); }, {}},
      {"C sources descending by columns 5 to 30",
       CSources,
       [](TQvMemo& m) { m.acnSort(L"5", L"30", false, false, false, false); },
       {5, 30, true}},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::wstring> rows = c.Data();
    ASSERT_GT(rows.size(), 1000u);
    auto m = NewMemo(Join(rows));
    m->SetTabSize(8);
    c.Sort(*m);
    CheckTextSort(rows, *m, c.Model);
  }
}

// Rows of the same text are repeats whatever width the store keeps each in: a row that once held
// a character beyond one byte stays in UTF-16 after the edit that removed it.
TEST(SortRealData, UniqueSortFindsRepeatsKeptInEitherWidth) {
  auto m = NewMemo(Join({L"caf\u00e9 x", L"b", L"caf\u00e9 \u0416", L"caf\u00e9 x", L"b", L"a"}));
  m->GetLines()->Put(2, L"caf\u00e9 x");
  ASSERT_TRUE(m->GetLines()->IsRowNarrow(0));
  ASSERT_FALSE(m->GetLines()->IsRowNarrow(2));
  TSuperSort s;
  s.SetStartAtLine(0);
  s.SetEndAtLine(5);
  s.SetFindRepeats(true);
  EXPECT_EQ(s.SortStrings(*m->GetLines(), {}, SortOption(srtIgnoreBlank)), (std::vector<int>{5, 1, 4, 0, 2, 3}));
  // "b" at 1 and 2, the three cafés at 3, 4 and 5: the later ones of each text go.
  EXPECT_EQ(s.Repeats(), (std::vector<int>{2, 4, 5}));
}

TEST(SortRealData, UniqueSortsKeepOneOfEachRow) {
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    std::vector<std::wstring> rows = CSources();
    auto m = NewMemo(Join(rows));
    descending ? m->SortSelectedLinesDesc(true) : m->SortSelectedLines(true);
    const std::vector<std::wstring> after = Rows(*m);
    std::set<std::wstring> distinct, seen;
    for (const std::wstring& r : rows)
      if (!r.empty()) distinct.insert(r);
    int repeats = 0, empties = 0;
    for (const std::wstring& r : after) {
      if (r.empty()) {
        ++empties;
        continue;
      }
      if (!seen.insert(r).second) ++repeats;
    }
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(seen, distinct);
    EXPECT_EQ(empties, std::count(rows.begin(), rows.end(), std::wstring()))
        << "empty rows are never duplicates";
    m->Undo();
    EXPECT_EQ(Rows(*m), rows);
  }
}

// The unique sort finds the rows it removes while sorting; removing repeats after a plain sort
// finds them by looking at every row. Both must remove the same rows, on real data and on rows
// whose keys agree while their texts differ (blanks at the ends, tabs against blanks, case, rows
// of blanks), with copies apart and together, kept a byte a character and in UTF-16.
TEST(SortRealData, UniqueSortRemovesWhatRemovingRepeatsAfterASortRemoves) {
  const std::vector<std::wstring> mixed = {
      L"b", L"a", L"A", L"a", L" a", L"a ", L"a", L"\ta", L"        a", L"\ta", L"B", L"b ", L"b", L"", L"  ",
      L"", L"  ", L"\t", L"x10", L"x9", L"x010", L"x10", L"X10", L"x9", L"co-op", L"coop", L"co-op", L"a"};
  std::vector<std::wstring> wide = mixed;
  for (std::wstring& r : wide)
    if (!r.empty() && r[0] == L'x') r += L"\u0436";
  wide.push_back(L"\u0436");
  wide.push_back(L"\u0416");
  wide.push_back(L"\u0436");
  const std::vector<std::wstring> sources = CSources();
  const std::vector<std::pair<const char*, std::vector<std::wstring>>> sets = {
      {"C sources", sources}, {"keys equal, texts not", mixed}, {"keys equal, texts not, UTF-16", wide}};
  for (const auto& [name, rows] : sets) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(std::string(name) + (descending ? ", descending" : ", ascending"));
      auto unique = NewMemo(Join(rows)), plain = NewMemo(Join(rows));
      unique->SetTabSize(8);
      plain->SetTabSize(8);
      descending ? unique->SortSelectedLinesDesc(true) : unique->SortSelectedLines(true);
      descending ? plain->SortSelectedLinesDesc(false) : plain->SortSelectedLines(false);
      plain->DeleteDuplicateLines(0, plain->GetLines()->GetCount() - 1, false);
      EXPECT_EQ(Rows(*unique), Rows(*plain));
      unique->Undo();
      EXPECT_EQ(Rows(*unique), rows);
      unique->Redo();
      EXPECT_EQ(Rows(*unique), Rows(*plain));
    }
  }
}

// A unique sort that finds nothing to remove has still moved rows: the rows' cached styles must
// go and the change must be reported, as after any other sort.
TEST(SortRealData, AUniqueSortWithoutRepeatsRefreshesTheMovedRows) {
  for (bool unique : {false, true}) {
    SCOPED_TRACE(unique ? "unique" : "plain");
    auto m = NewMemo(L"d\r\nc\r\nb\r\na");
    TStyle style;
    style.Clear(true);
    style.NodeSection = 42;
    for (int r = 0; r < 4; ++r) m->SetLineStyle(r, style);
    int changes = 0;
    m->SetOnChange([&](TObject*) { ++changes; });
    m->SortSelectedLines(unique);
    EXPECT_EQ(Rows(*m), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
    bool cached = true;
    m->GetLineStyle(0, cached);
    EXPECT_FALSE(cached) << "a style cached for the row that was there before";
    EXPECT_GE(changes, 1);
  }
}

// ---- Numbers and column keys against GNU sort ---------------------------------------------------

struct TGnuCase {
  const char* Name;
  const wchar_t* Source;
  const wchar_t* Expected;
  std::function<void(TQvMemo&)> Sort;
};

TEST(SortRealData, NumericAndColumnKeysMatchGnuSort) {
  const std::vector<TGnuCase> cases = {
      {"numeric ascending", L"numbers.txt", L"numbers.asc", [](TQvMemo& m) { m.SortSelectedLinesNumeric(); }},
      {"numeric descending", L"numbers.txt", L"numbers.desc",
       [](TQvMemo& m) { m.SortSelectedLinesNumericDesc(); }},
      {"first column, numeric", L"columns.csv", L"columns.k1",
       [](TQvMemo& m) { m.acnSort(L"1", L"10", true, false, true, false); }},
      {"second column, numeric", L"columns.csv", L"columns.k12",
       [](TQvMemo& m) { m.acnSort(L"12", L"19", true, false, true, false); }},
  };
  for (const TGnuCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::wstring> rows = Fixture(c.Source), want = Fixture(c.Expected);
    ASSERT_EQ(rows.size(), want.size());
    auto m = NewMemo(Join(rows));
    // The fixtures write numbers with a point, whatever the user's locale says.
    c.Sort(*m);
    EXPECT_EQ(Rows(*m), want);
  }
}

// ---- The engine's rules ---------------------------------------------------------------------------

std::vector<std::wstring> EngineSort(const std::vector<std::wstring>& rows,
                                     const std::vector<std::wstring>& switches, TSuperSortOptionSet options) {
  auto m = NewMemo(Join(rows));
  TSuperSort s;
  s.SetTabSize(4);
  s.SetDecimalSeparator(L'.');
  s.SetStartAtLine(0);
  s.SetEndAtLine(static_cast<int>(rows.size()) - 1);
  s.SortStrings(*m->GetLines(), switches, options);
  return Rows(*m);
}

TEST(SuperSort, OrdersAndKeys) {
  const TSuperSortOptionSet blank = SortOption(srtIgnoreBlank);
  const TSuperSortOptionSet numeric = SortOption(srtEvalNumeric);
  struct TCase {
    const char* Name;
    std::vector<std::wstring> Rows, Switches;
    TSuperSortOptionSet Options;
    std::vector<std::wstring> Want;
  };
  const std::vector<TCase> cases = {
      {"logical and without case", {L"item10", L"item9", L"Item1"}, {}, 0, {L"Item1", L"item9", L"item10"}},
      {"one row", {L"b"}, {}, 0, {L"b"}},
      {"empty rows first ascending", {L"b", L"", L"a"}, {}, 0, {L"", L"a", L"b"}},
      {"empty rows last descending", {L"b", L"", L"a"}, {}, SortOption(srtDescending), {L"b", L"a", L""}},
      {"blanks only count as empty", {L"a", L" \t "}, {}, blank, {L" \t ", L"a"}},
      {"columns 3 to 5; a short row sorts first",
       {L"xxb", L"ab", L"yya"},
       {L"-K3,5"},
       0,
       {L"ab", L"yya", L"xxb"}},
      {"blanks around the columns", {L"yya", L"xxb"}, {L"-k 2 , 4"}, 0, {L"xxb", L"yya"}},
      {"a field", {L"a;c;x", L"b;b;y", L"c;a"}, {L"-D;", L"-F1"}, 0, {L"c;a", L"b;b;y", L"a;c;x"}},
      {"tabs expanded first", {L"a\tb", L"a   c", L"a  d"}, {L"-K5,5"}, 0, {L"a  d", L"a\tb", L"a   c"}},
      {"numeric descending",
       {L"3", L"10", L"2"},
       {},
       numeric | SortOption(srtDescending),
       {L"10", L"3", L"2"}},
      {"equal keys keep their order descending",
       {L"1 b", L"2", L"1 a"},
       {},
       numeric | SortOption(srtDescending),
       {L"2", L"1 b", L"1 a"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EngineSort(c.Rows, c.Switches, c.Options), c.Want);
  }
}

TEST(SuperSort, NumericKeysOfARow) {
  struct TCase {
    std::wstring Row;
    std::vector<std::wstring> Switches;
    double Want;
  };
  const std::vector<TCase> cases = {
      {L"  1.234,5 kg", {}, 1234.5},
      {L"-12", {}, -12},
      {L"12-3", {}, 12},
      {L"letters", {}, 0},
      {L"1 000", {}, 1},
      {L"+7", {}, 7},
      {L"-", {}, 0},
      {L"1.5 2,5", {}, 1.5},
      {L"ab 42;x", {L"-K4,9"}, 42},
      {L"ab", {L"-K9,12"}, 0},
  };
  for (const TCase& c : cases) {
    TSuperSort s;
    s.SetTabSize(4);
    s.SetDecimalSeparator(L'.');
    s.Prepare(c.Switches, SortOption(srtEvalNumeric));
    EXPECT_DOUBLE_EQ(s.NumericKey(c.Row), c.Want) << std::string(c.Row.begin(), c.Row.end());
  }
  // A comma locale reads the same text the same way.
  TSuperSort comma;
  comma.SetDecimalSeparator(L',');
  comma.Prepare({}, SortOption(srtEvalNumeric));
  EXPECT_DOUBLE_EQ(comma.NumericKey(L"1.234,5"), 1234.5);
  EXPECT_DOUBLE_EQ(comma.NumericKey(L"2.5"), 2.5);
}

// A new engine reads numbers with the locale's separator whatever its memory held before: it is
// built here over bytes that are neither separator, as a reused heap block would be.
TEST(SuperSort, ANewEngineTakesTheLocalesDecimalSeparator) {
  alignas(TSuperSort) unsigned char place[sizeof(TSuperSort)];
  for (const unsigned char fill : {0x00, 0x2C, 0xAB}) {
    std::fill(std::begin(place), std::end(place), fill);
    TSuperSort* s = new (place) TSuperSort;
    EXPECT_EQ(s->GetDecimalSeparator(), ::GetDecimalSeparator()) << "memory filled with " << int(fill);
    s->Prepare({}, SortOption(srtEvalNumeric));
    EXPECT_DOUBLE_EQ(s->NumericKey(L"1.5"), 1.5) << "memory filled with " << int(fill);
    s->~TSuperSort();
  }
}

TEST(SuperSort, BadSwitchesRaiseBeforeAnyRowMoves) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"-K3", L"Invalid -k Switch: Make sure the keys have both start and end column values."},
      {L"-kx,4", L"Invalid -k Switch: Make sure the keys have both start and end column values."},
      {L"-K3,", L"Invalid -k Switch: Make sure the keys have both start and end column values."},
      {L"-Fa", L"Invalid -f Switch"},
  };
  for (const auto& [sw, message] : cases) {
    auto m = NewMemo(L"b\r\na");
    TSuperSort s;
    s.SetStartAtLine(0);
    s.SetEndAtLine(1);
    try {
      s.SortStrings(*m->GetLines(), {sw}, 0);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(Rows(*m), (std::vector<std::wstring>{L"b", L"a"}));
  }
  // An empty store is left alone.
  auto empty = NewMemo();
  TSuperSort s;
  s.SetStartAtLine(0);
  s.SetEndAtLine(0);
  EXPECT_NO_THROW(s.SortStrings(*empty->GetLines(), {}, 0));
}

// Whatever a comparison answers, the merge gives every index once.
TEST(SuperSort, AnInconsistentComparisonStillGivesAPermutation) {
  const int n = 1000;
  unsigned seed = 7;
  const std::vector<int> order = StableMergeOrder(n, [&](int, int) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 1;
  });
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);
}

}  // namespace

namespace {

// The order the shell's comparison alone gives: a stable merge sort calling it for every pair.
std::vector<int> ReferenceOrder(const std::vector<std::wstring>& keys, bool descending) {
  return StableMergeOrder(static_cast<int>(keys.size()), [&](int a, int b) {
    const int c = StrCmpLogicalW(keys[static_cast<size_t>(a)].c_str(), keys[static_cast<size_t>(b)].c_str());
    return descending ? c > 0 : c < 0;
  });
}

// The fast order must be exactly the real comparison's, also on keys where a character-by-
// character model of it goes wrong (the locale's rules, numbers past 32 bits, marks).
TEST(SuperSort, LogicalOrderIsTheRealComparisonsOrder) {
  const std::vector<std::pair<const char*, std::vector<std::wstring>>> sets = {
      {"case and ties", {L"b", L"B", L"a", L"A", L"b", L"", L"ab", L"Ab", L"aB", L"", L"a"}},
      {"numbers",
       {L"x10", L"x9", L"x010", L"x0", L"x00", L"x", L"x1y", L"x1", L"10", L"9", L"09", L"x2a3", L"x2a10",
        L"99999999999", L"4294967296", L"4294967297", L"2147483648", L"2147483647", L"1e5", L"1.5", L"1.10"}},
      {"punctuation and blanks",
       {L"co-op", L"coop", L"co op", L"co_op", L"co'op", L"co.op", L"-a", L"a-", L"a b", L"ab", L"a\tb",
        L"#1", L"!", L"~", L"[x]", L"{x}", L"a|b", L"a/b", L"a\\b"}},
      {"digits against other characters",
       {L"w 5", L"w -5", L"w !", L"w5", L"w-", L"-1", L"1", L"a1b", L"a-b", L"a.5", L"a5", L"x12-", L"x125", L"x1 ",
        L"x1", L"~9", L"9~", L"\t7", L"7\t", L"a\u00e95", L"a5\u0301", L"a-\u0301", L"co-op1", L"co1op", L"A5", L"a_"}},
      {"beyond ASCII",
       {L"\u00e9t\u00e9", L"ete", L"Ete", L"\u00c9t\u00e9", L"stra\u00dfe", L"strasse", L"\u0416", L"\u0436",
        L"\u65e5\u672c", L"\u00bd", L"\u0661\u0662", L"12", L"\u00b2", L"\xFEFF" L"a", L"a\u0301", L"\u00e1"}},
  };
  for (const auto& [name, base] : sets) {
    // Each set several times over, shuffled, so that equal keys meet in every order.
    std::vector<std::wstring> keys;
    unsigned seed = 99;
    for (int copy = 0; copy < 7; ++copy)
      for (const std::wstring& k : base) keys.push_back(k);
    for (size_t i = keys.size(); i > 1; --i) {
      seed = seed * 1103515245u + 12345u;
      std::swap(keys[i - 1], keys[(seed >> 8) % i]);
    }
    for (bool descending : {false, true}) {
      SCOPED_TRACE(std::string(name) + (descending ? ", descending" : ", ascending"));
      EXPECT_EQ(LogicalOrder(keys, descending), ReferenceOrder(keys, descending));
    }
  }
  // The real data the sort commands meet.
  const std::vector<std::wstring> words = Dictionary(3);
  EXPECT_EQ(LogicalOrder(words, false), ReferenceOrder(words, false));
}

// Keys the first order reads a piece at a time (long shared parts, numbers across the end of a
// piece, long runs of digits), keys told apart only past their case or at a blank, and keys of
// many different characters; each set kept a byte a character and, with one wide character
// added, in UTF-16.
TEST(SuperSort, LongAndCaselessKeysInTheRealComparisonsOrder) {
  std::vector<std::pair<std::string, std::vector<std::wstring>>> sets;
  {
    std::vector<std::wstring> keys;
    for (int length = 10; length <= 22; ++length) {
      const std::wstring head(static_cast<size_t>(length), L'k');
      for (const wchar_t* tail : {L"7", L"007", L"10", L"9x", L"0", L"", L"00", L"7 b", L"7 a", L"12345678901234567890",
                                  L"12345678901234567891", L"1234567891", L"12345678900", L"x7", L"K8"})
        keys.push_back(head + tail);
      keys.push_back(head + std::wstring(300, L'9'));
      keys.push_back(head + std::wstring(299, L'9') + L"8");
    }
    sets.emplace_back("long keys", keys);
  }
  sets.emplace_back("case and blanks",
                    std::vector<std::wstring>{L"Bent", L"bent x", L"bEnt 5", L"bent\tb", L"BENT 10", L"bent  9", L"Bentham",
                                              L"bentham 7", L"a z", L"aBa", L"A b", L"a\tB", L"ab", L"AB", L"j 96", L"J 92",
                                              L"Corse -6", L"corse -5", L"coRSE -5", L"x Y", L"X y", L"xy", L"x-y"});
  {
    // More characters than ranks fit in a byte.
    std::vector<std::wstring> keys;
    for (int c = 0; c < 300; ++c) keys.push_back(std::wstring(1, static_cast<wchar_t>(0x4E00 + c * 7 % 300)) + L"1" +
                                                  std::to_wstring(c % 13));
    sets.emplace_back("many characters", keys);
  }
  const size_t plain = sets.size();
  for (size_t i = 0; i < plain; ++i) {
    std::vector<std::wstring> wide = sets[i].second;
    wide.push_back(L"\u0416");
    sets.emplace_back(sets[i].first + " in UTF-16", wide);
  }
  for (const auto& [name, base] : sets) {
    std::vector<std::wstring> keys;
    unsigned seed = 17;
    for (int copy = 0; copy < 3; ++copy)
      for (const std::wstring& k : base) keys.push_back(k);
    for (size_t i = keys.size(); i > 1; --i) {
      seed = seed * 1103515245u + 12345u;
      std::swap(keys[i - 1], keys[(seed >> 8) % i]);
    }
    for (bool descending : {false, true}) {
      SCOPED_TRACE(name + (descending ? ", descending" : ", ascending"));
      EXPECT_EQ(LogicalOrder(keys, descending), ReferenceOrder(keys, descending));
    }
  }
}

// The engine keeps keys a byte a character when every row allows it and in UTF-16 otherwise;
// rows of both kinds (tabs, blanks, case, numbers, column keys) come out in the order the real
// comparison gives their keys, ties in document order.
TEST(SuperSort, RowsOfEitherWidthInTheRealComparisonsOrder) {
  const std::vector<std::wstring> narrow = {L"b\t10", L"B 9",     L"a\tz",  L"a  Z", L"  c7",   L"c07 ", L"x\t\ty",
                                            L"x  y",   L"kkkkkkkkkkkkkkkkkkkkk12", L"kkkkkkkkkkkkkkkkkkkkk3",
                                            L"\u00e9t\u00e9", L"ete",  L"",      L"b 10",  L"a\tz"};
  std::vector<std::wstring> wide = narrow;
  wide.insert(wide.begin() + 3, L"\u0416 1");
  struct TKeyCase {
    const char* Name;
    std::vector<std::wstring> Switches;
    TSuperSortOptionSet Options;
    int From, To;  // columns of the key, 0: the whole row
    bool IgnoreCase;
  };
  const std::vector<TKeyCase> keys = {
      {"whole rows", {}, SortOption(srtIgnoreBlank), 0, 0, false},
      {"whole rows, descending", {}, SortOption(srtIgnoreBlank) | SortOption(srtDescending), 0, 0, false},
      {"columns 2 to 6, no case", {L"-K2,6"}, SortOption(srtIgnoreBlank) | SortOption(srtIgnoreCase), 2, 6, true},
  };
  for (const auto& [name, rows] : {std::pair("one byte", narrow), std::pair("UTF-16", wide)}) {
    for (const TKeyCase& k : keys) {
      SCOPED_TRACE(std::string(name) + ", " + k.Name);
      std::vector<std::wstring> model;
      for (const std::wstring& r : rows) model.push_back(ModelKey(r, 4, k.From, k.To, true, k.IgnoreCase));
      std::vector<std::wstring> want;
      for (int i : ReferenceOrder(model, (k.Options & SortOption(srtDescending)) != 0))
        want.push_back(rows[static_cast<size_t>(i)]);
      EXPECT_EQ(EngineSort(rows, k.Switches, k.Options), want);
    }
  }
}

// Random documents sorted by the engine against a plain reference: every key made here from
// the row (tabs expanded, the columns cut, blanks trimmed, letters raised) and put in order by
// the real comparison with a plain stable merge, numbers by their values. The rows mix case,
// numbers, blanks, tabs and copies, all a byte a character or with UTF-16 rows among them (the
// engine reads each row in the width the store keeps it and makes its keys in one width). The
// last documents read like source code: punctuation of every kind against letters, digits,
// blanks and each other, and rows that are the start of other rows.
TEST(SuperSort, RandomDocumentsSortAsAPlainReferenceDoes) {
  unsigned seed = 77;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const std::vector<std::wstring> words = {L"apple", L"Apple", L"APPLE", L"banana", L"band", L"Band-aid", L"x",
                                           L"caf\u00e9", L"Caf\u00c9", L"stra\u00dfe", L"a_b", L"it's", L"zeta"};
  const std::vector<std::wstring> numbers = {L"7", L"007", L"42", L"-3", L"1.5", L"10", L"2,5", L"0", L"99999999999"};
  const std::vector<std::wstring> blanks = {L" ", L"  ", L"\t", L" \t", L"-", L".", L""};
  const std::vector<std::wstring> wide = {L"\u0416", L"\u0436\u0430", L"\u20ac", L"\u4e2d\u6587"};
  const std::vector<std::wstring> code = {
      L"/*", L" */", L"*/", L"#define", L"#", L"__x", L"_", L"{", L"}", L"(", L");", L"->", L"::", L"\"", L"'",
      L"-", L"<", L">=", L"[", L"]", L"|", L"~", L"!", L"@", L"$", L"%", L"^", L"&", L"+", L"=", L"?", L"`", L"\\",
      L",", L";", L".", L"a-b", L"x0", L"x00", L"0", L"1", L"\x01", L"\u00e9", L"\u2019s", L"int", L"Int"};
  struct TKey {
    const char* Name;
    std::vector<std::wstring> Switches;
    int From, To;  // columns of the key, 0: the whole row
  };
  const std::vector<TKey> keys = {{"whole rows", {}, 0, 0}, {"columns 3 to 9", {L"-K3,9"}, 3, 9}};
  const TSuperSortOptionSet blank = SortOption(srtIgnoreBlank), desc = SortOption(srtDescending),
                            caseless = SortOption(srtIgnoreCase), numeric = SortOption(srtEvalNumeric);
  const std::vector<TSuperSortOptionSet> options = {blank,           blank | desc,    blank | caseless,
                                                    blank | caseless | desc,          TSuperSortOptionSet(0),
                                                    blank | numeric, blank | numeric | desc};
  for (int doc = 0; doc < 9; ++doc) {
    const bool withWide = doc % 2 == 1;
    std::vector<std::wstring> rows;
    for (int r = 0; r < 250; ++r) {
      if (!rows.empty() && next(5) == 0) {
        rows.push_back(rows[next(static_cast<unsigned>(rows.size()))]);  // a copy of an earlier row
        continue;
      }
      if (doc >= 6) {
        // Source code: an earlier row and more, or pieces of punctuation and words.
        std::wstring row = !rows.empty() && next(3) == 0 ? rows[next(static_cast<unsigned>(rows.size()))] : std::wstring();
        for (unsigned parts = 1 + next(4); parts > 0; --parts) {
          row += code[next(static_cast<unsigned>(code.size()))];
          if (next(3) == 0) row += blanks[next(static_cast<unsigned>(blanks.size()))];
        }
        rows.push_back(row);
        continue;
      }
      std::wstring row = next(6) == 0 ? blanks[next(static_cast<unsigned>(blanks.size()))] : std::wstring();
      for (unsigned parts = 1 + next(5); parts > 0; --parts) {
        const unsigned kind = next(10);
        if (kind < 5)
          row += words[next(static_cast<unsigned>(words.size()))];
        else if (kind < 8)
          row += numbers[next(static_cast<unsigned>(numbers.size()))];
        else if (withWide)
          row += wide[next(static_cast<unsigned>(wide.size()))];
        else
          row += L"prefix shared by many rows ";
        row += blanks[next(static_cast<unsigned>(blanks.size()))];
      }
      rows.push_back(row);
    }
    for (const TKey& k : keys)
      for (TSuperSortOptionSet o : options) {
        SCOPED_TRACE("document " + std::to_string(doc) + ", " + k.Name + ", options " + std::to_string(o));
        const bool down = (o & desc) != 0;
        std::vector<int> order;
        if (o & numeric) {
          TSuperSort keyer;
          keyer.SetTabSize(4);
          keyer.SetDecimalSeparator(L'.');
          keyer.Prepare(k.Switches, o);
          std::vector<double> values;
          for (const std::wstring& r : rows) values.push_back(keyer.NumericKey(r));
          order = StableMergeOrder(static_cast<int>(rows.size()), [&](int a, int b) {
            return down ? values[static_cast<size_t>(a)] > values[static_cast<size_t>(b)]
                        : values[static_cast<size_t>(a)] < values[static_cast<size_t>(b)];
          });
        } else {
          std::vector<std::wstring> model;
          for (const std::wstring& r : rows)
            model.push_back(ModelKey(r, 4, k.From, k.To, (o & blank) != 0, (o & caseless) != 0));
          order = ReferenceOrder(model, down);
        }
        std::vector<std::wstring> want;
        for (int i : order) want.push_back(rows[static_cast<size_t>(i)]);
        auto m = NewMemo(Join(rows));
        TSuperSort s;
        s.SetTabSize(4);
        s.SetDecimalSeparator(L'.');
        s.SetStartAtLine(0);
        s.SetEndAtLine(static_cast<int>(rows.size()) - 1);
        s.SetFindRepeats(true);
        EXPECT_EQ(s.SortStrings(*m->GetLines(), k.Switches, o), order);
        EXPECT_EQ(Rows(*m), want);
        if (!(o & numeric)) {
          // The unique sort's repeats: the later rows of the same text, nothing else.
          std::vector<int> repeats;
          std::set<std::wstring> seen;
          for (size_t r = 0; r < want.size(); ++r)
            if (!want[r].empty() && !seen.insert(want[r]).second) repeats.push_back(static_cast<int>(r));
          EXPECT_EQ(s.Repeats(), repeats);
        }
      }
  }
}

// Whole-row keys with tabs order as their tab-expanded texts for every tab size: tabs against
// the blanks they expand to (same key, document order), against fewer or more blanks, against
// letters, digits and punctuation, after shared parts that end in a tab or a blank, and rows with
// tabs that lose blanks at their start; ascending, descending and without case, a byte a
// character and in UTF-16; the unique sort drops only rows of the same text.
TEST(SuperSort, TabsInWholeRowKeysOrderAsExpanded) {
  const std::vector<std::wstring> base = {
      L"a\tb",      L"a   b",     L"a       b", L"a b",      L"a\t\tb",   L"ab\tc",     L"ab c",     L"ab      c",
      L"a\t1",      L"a\t10",     L"a 9",       L"a\t-1",    L"a\t!",      L"a\tB",      L"abc\t\tx", L"abc  \tx",
      L"x 1\tz",    L"x 1  z",    L"x\t1\ty",   L"x\t1 y",   L"x\t1\ty",   L"k12\t3",    L"k12 3",    L"k123",
      L"  lead\tx", L"lead\tx",   L"\tlead x",  L"q\t",      L"q",         L"q ",        L"Tab\tCase", L"tab case",
      L"tab\tcase", L"a\tb"};
  std::vector<std::wstring> wide = base;
  wide.push_back(L"\u0416\t1");
  wide.push_back(L"a\t\u0416");
  // Rows with tabs that lose blanks at their start must not decide the set: the same without.
  std::vector<std::wstring> noLead;
  for (const std::wstring& r : base)
    if (r[0] > L' ') noLead.push_back(r);
  const TSuperSortOptionSet blank = SortOption(srtIgnoreBlank);
  for (const auto& [name, rows] : {std::pair("one byte", base), std::pair("UTF-16", wide), std::pair("no blanks at the start", noLead)})
    for (int tab : {1, 2, 3, 4, 8})
      for (TSuperSortOptionSet o : {blank, blank | SortOption(srtDescending), blank | SortOption(srtIgnoreCase), TSuperSortOptionSet(0)}) {
        SCOPED_TRACE(std::string(name) + ", tab " + std::to_string(tab) + ", options " + std::to_string(o));
        std::vector<std::wstring> model;
        for (const std::wstring& r : rows)
          model.push_back(ModelKey(r, tab, 0, 0, (o & blank) != 0, (o & SortOption(srtIgnoreCase)) != 0));
        std::vector<std::wstring> want;
        for (int i : ReferenceOrder(model, (o & SortOption(srtDescending)) != 0)) want.push_back(rows[static_cast<size_t>(i)]);
        auto m = NewMemo(Join(rows));
        TSuperSort s;
        s.SetTabSize(tab);
        s.SetStartAtLine(0);
        s.SetEndAtLine(static_cast<int>(rows.size()) - 1);
        s.SetFindRepeats(true);
        s.SortStrings(*m->GetLines(), {}, o);
        EXPECT_EQ(Rows(*m), want);
        // The repeats: the later rows of the same text, nothing else.
        std::vector<int> repeats;
        for (int r = 1; r < static_cast<int>(want.size()); ++r)
          for (int q = 0; q < r; ++q)
            if (!want[static_cast<size_t>(r)].empty() && want[static_cast<size_t>(q)] == want[static_cast<size_t>(r)]) {
              repeats.push_back(r);
              break;
            }
        EXPECT_EQ(s.Repeats(), repeats);
      }
}

// Where the comparison's own rules fix the answer no call is made: the answer must be the
// real comparison's, and texts whose order the locale decides must be left to it.
TEST(SuperSort, AnOrderKnownWithoutTheComparisonIsItsOrder) {
  struct TCase {
    const wchar_t* A;
    const wchar_t* B;
    int Known;  // -1, 0, 1: known with that sign; 2: left to the comparison
  };
  const std::vector<TCase> cases = {
      {L"abc", L"abc", 0},
      {L"a10", L"a9", 1},
      {L"a9", L"a10", -1},
      {L"x-5", L"x-12", -1},
      {L"1.25", L"1.3", 1},
      {L"a55", L"a5", 1},
      {L"a5", L"a55b", -1},
      {L"w  -123.45  z", L"w  -123.5  a", 1},
      {L"007", L"7", 2},    // equal values: the rest decides
      {L"12", L"12a", 2},   // the same number, then text
      {L"a5b", L"a5c", 2},  // letters
      {L"ab", L"ac", 2},
      {L"a", L"1", 2},      // a digit against a letter starts no number on both sides
      {L"x 1", L"x-1", 2},
      {L"9999999999", L"9999999998", 2},  // past nine digits
      {L"4294967296", L"4294967297", 2},
      {L"x\u06615", L"x\u06617", 2},      // a digit of another script before the run
      {L"12\u0663", L"13\u0663", 2},      // and after it
      {L"", L"", 0},
      {L"", L"5", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    int sign = 7;
    const bool known = LogicalOrderKnown(c.A, c.B, sign);
    EXPECT_EQ(known, c.Known != 2);
    if (!known) continue;
    EXPECT_EQ(sign, c.Known);
    const int real = StrCmpLogicalW(c.A, c.B);
    EXPECT_EQ(sign, (real > 0) - (real < 0)) << "the real comparison";
  }
  // Rows as the sort benchmark makes them (word, a signed number with decimals, word), tabs
  // expanded: every pair of neighbours in text order, where most answers are known.
  const std::vector<std::wstring> words = Dictionary(40);
  std::vector<std::wstring> keys;
  unsigned seed = 3;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int i = 0; i < 20000; ++i) {
    const int whole = static_cast<int>(next() % 2000) - 1000;
    keys.push_back(Expand(words[next() % 300] + L"\t" + std::to_wstring(whole) + L"." + std::to_wstring(next() % 100) +
                              L"\t" + words[next() % words.size()],
                          8));
  }
  std::sort(keys.begin(), keys.end());
  int known = 0, wrong = 0;
  for (size_t i = 1; i < keys.size(); ++i) {
    for (const auto& [a, b] : {std::pair(keys[i - 1], keys[i]), std::pair(keys[i], keys[i - 1])}) {
      int sign = 0;
      if (!LogicalOrderKnown(a, b, sign)) continue;
      ++known;
      const int real = StrCmpLogicalW(a.c_str(), b.c_str());
      if (sign != (real > 0) - (real < 0)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(known, static_cast<int>(keys.size())) << "most neighbours differ in a number";
}

// The run-finding merge sorts whatever order it is given, keeps a sorted one as it is, mends one
// with a few items out of place with few more comparisons than items (the runs they cut apart
// are merged by searching, not item by item), and gives a permutation even for a comparison
// that answers at random.
TEST(SuperSort, NaturalMergeSortsAnyStartingOrder) {
  unsigned seed = 5;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>(seed >> 8);
  };
  std::vector<int> value(3000);
  for (int& v : value) v = next() % 50;
  auto less = [&](int a, int b) {
    return value[static_cast<size_t>(a)] != value[static_cast<size_t>(b)]
               ? value[static_cast<size_t>(a)] < value[static_cast<size_t>(b)]
               : a < b;
  };
  std::vector<int> sorted(value.size());
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<int>(i);
  std::sort(sorted.begin(), sorted.end(), less);
  const std::vector<std::pair<const char*, std::function<std::vector<int>()>>> starts = {
      {"sorted", [&] { return sorted; }},
      {"reversed", [&] { return std::vector<int>(sorted.rbegin(), sorted.rend()); }},
      {"shuffled",
       [&] {
         std::vector<int> v = sorted;
         for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(next()) % i]);
         return v;
       }},
      {"sorted with a few out of place",
       [&] {
         std::vector<int> v = sorted;
         for (int k = 0; k < 20; ++k) std::swap(v[static_cast<size_t>(next()) % v.size()], v[static_cast<size_t>(next()) % v.size()]);
         return v;
       }},
      {"one", [] { return std::vector<int>{0}; }},
      {"none", [] { return std::vector<int>(); }},
  };
  for (const auto& [name, start] : starts) {
    SCOPED_TRACE(name);
    std::vector<int> order = start();
    const size_t n = order.size();
    int calls = 0;
    NaturalMerge(order, [&](int a, int b) {
      ++calls;
      return less(a, b);
    });
    if (n == sorted.size()) {
      EXPECT_EQ(order, sorted);
    } else {
      EXPECT_EQ(order.size(), n);
    }
    if (std::string(name) == "sorted") {
      EXPECT_EQ(calls, static_cast<int>(n) - 1);
    }
    if (std::string(name) == "sorted with a few out of place") {
      EXPECT_LT(calls, 2 * static_cast<int>(n));
    }
  }
  std::vector<int> order = sorted;
  NaturalMerge(order, [&](int, int) { return (next() & 1) != 0; });
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], static_cast<int>(i));
}

// A large group of rows equal in key A is ordered by key B once, as a whole: every row's key B
// in order and none lost (refining the group again from each of its rows took minutes here).
TEST(SortRealData, KeysAToDOrderALargeGroupOfEqualFirstKeys) {
  constexpr int kRows = 20000;
  std::vector<int> values(kRows);
  for (int i = 0; i < kRows; ++i) values[static_cast<size_t>(i)] = (i * 7919) % kRows;
  std::wstring text;
  for (int i = 0; i < kRows; ++i) {
    wchar_t row[16];
    swprintf(row, 16, L"x %05d", values[static_cast<size_t>(i)]);
    text += row;
    if (i + 1 < kRows) text += L"\r\n";
  }
  auto m = NewMemo(text);
  m->SetSelectionSilent(0, 0, 7, kRows - 1);
  TAdvancedSortOptions o;
  o.bUseKeyA = o.bUseKeyB = true;
  o.sColumnStartA = o.sColumnEndA = L"1";
  o.sColumnStartB = L"3";
  o.sColumnEndB = L"7";
  m->acnAdvancedSort(o);
  const std::vector<std::wstring> rows = Rows(*m);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
  for (int i = 0; i < kRows; ++i) {
    wchar_t want[16];
    swprintf(want, 16, L"x %05d", i);
    ASSERT_EQ(rows[static_cast<size_t>(i)], want) << i;
  }
}

// ---- Keys A to D against a model of their rules ---------------------------------------------------

struct TKeyModel {
  int Start = 1, End = 0;
  bool Ascending = true, Numeric = false, IgnoreCase = false;
};

// A numeric key: from the key's first column of the tab-expanded row, the run of blanks, signs,
// points, commas and digits, trimmed; a blank or sign after its first character cuts the rest
// off; of what is left the rightmost point or comma is the decimal point and the others go; what
// does not read as a number is 0. The end column plays no part.
double NumberModel(const std::wstring& row, int start) {
  const std::wstring s = Expand(row, 8);
  std::wstring run;
  for (size_t i = static_cast<size_t>(std::max(start, 1) - 1);
       i < s.size() && std::wstring_view(L" +,-.0123456789").find(s[i]) != std::wstring_view::npos; ++i)
    run += s[i];
  run = Trim(run);
  for (size_t i = 1; i < run.size(); ++i)
    if (run[i] == L' ' || run[i] == L'+' || run[i] == L'-') {
      run.erase(i);
      break;
    }
  const size_t point = run.find_last_of(L".,");
  std::wstring number;
  for (size_t i = 0; i < run.size(); ++i)
    if (i == point)
      number += L'.';
    else if (run[i] != L'.' && run[i] != L',')
      number += run[i];
  if (number.find_first_of(L"0123456789") == std::wstring::npos) return 0;
  wchar_t* end = nullptr;
  const double v = std::wcstod(number.c_str(), &end);
  return end && *end == 0 ? v : 0;
}

// The text rows are grouped by before the next key refines them: the row's own columns Start to
// End, tabs as they are, compared exactly or, for a key ignoring case, with a to z as A to Z.
std::wstring GroupText(const TKeyModel& k, const std::wstring& row) {
  const size_t from = static_cast<size_t>(std::max(k.Start, 1) - 1);
  std::wstring s = k.End >= k.Start && from < row.size() ? row.substr(from, static_cast<size_t>(k.End) - from)
                                                          : std::wstring();
  if (k.IgnoreCase)
    for (wchar_t& c : s)
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return s;
}

// Below 0: row a goes before row b by key k; 0: the key does not tell them apart.
int CompareByKey(const TKeyModel& k, const std::wstring& a, const std::wstring& b) {
  int c = 0;
  if (k.Numeric) {
    const double x = NumberModel(a, k.Start), y = NumberModel(b, k.Start);
    c = x < y ? -1 : x > y ? 1 : 0;
  } else {
    const TModel m{k.Start, k.End, false, k.IgnoreCase};
    const int r = StrCmpLogicalW(m.Key(a).c_str(), m.Key(b).c_str());
    c = r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  return k.Ascending ? c : -c;
}

struct TKeysCase {
  const char* Name;
  std::function<std::vector<std::wstring>()> Data;
  std::vector<TKeyModel> Keys;
};

// Sorting by keys A to D: rows are sorted by key A; a run of neighbours with the same text in key
// A's columns is sorted by key B, and so on down. So two neighbours in the result that share the
// group texts of keys A to K-1 (K the last key, or the first whose group texts differ) are in the
// order of key K, then of key K-1 and so on back to A (the order each sort found them in), and
// in document order where no key tells them apart. Rows whose tab-expanded keys differ can share
// a group text, and numeric keys read past their columns: the model keeps both apart.
TEST(SortRealData, KeysAToDFollowTheirModel) {
  auto dictionary = [] { return Dictionary(3); };
  // Indentation of C sources turned partly into tabs: a tab for four blanks in odd rows (which
  // changes the expanded text), for eight in even ones (which does not).
  auto tabbedSources = [] {
    std::vector<std::wstring> rows = CSources();
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::wstring blanks(i % 2 ? 4 : 8, L' ');
      if (rows[i].compare(0, blanks.size(), blanks) == 0) rows[i] = L"\t" + rows[i].substr(blanks.size());
    }
    return rows;
  };
  auto csv = [] { return Fixture(L"columns.csv"); };
  const std::vector<TKeysCase> cases = {
      {"words: first letter ignoring case, letters 2-3 descending, 4-12, 13-20 descending ignoring case",
       dictionary,
       {{1, 1, true, false, true}, {2, 3, false}, {4, 12}, {13, 20, false, false, true}}},
      {"C sources with tabs: columns 1-8, 9-16 descending ignoring case, 17-40, 41-80 descending",
       tabbedSources,
       {{1, 8}, {9, 16, false, false, true}, {17, 40}, {41, 80, false}}},
      {"numeric CSV: numbers read from column 1 grouped by columns 1-4, column 12 on descending, "
       "words ignoring case",
       csv,
       {{1, 4, true, true}, {12, 19, false, true}, {21, 30, true, false, true}}},
      {"numeric CSV: the sign, numbers from column 2 descending, from column 12, words descending",
       csv,
       {{1, 1}, {2, 10, false, true}, {12, 19, true, true}, {21, 30, false}}},
  };
  for (const TKeysCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::wstring> rows = c.Data();
    ASSERT_GT(rows.size(), 1000u);
    auto m = NewMemo(Join(rows));
    m->SetTabSize(8);
    TAdvancedSortOptions o;
    bool* use[] = {&o.bUseKeyA, &o.bUseKeyB, &o.bUseKeyC, &o.bUseKeyD};
    std::wstring* start[] = {&o.sColumnStartA, &o.sColumnStartB, &o.sColumnStartC, &o.sColumnStartD};
    std::wstring* end[] = {&o.sColumnEndA, &o.sColumnEndB, &o.sColumnEndC, &o.sColumnEndD};
    bool* ascending[] = {&o.bAscendingA, &o.bAscendingB, &o.bAscendingC, &o.bAscendingD};
    bool* numeric[] = {&o.bNumericA, &o.bNumericB, &o.bNumericC, &o.bNumericD};
    bool* ignoreCase[] = {&o.bIgnoreCaseA, &o.bIgnoreCaseB, &o.bIgnoreCaseC, &o.bIgnoreCaseD};
    for (size_t k = 0; k < c.Keys.size(); ++k) {
      *use[k] = true;
      *start[k] = std::to_wstring(c.Keys[k].Start);
      *end[k] = std::to_wstring(c.Keys[k].End);
      *ascending[k] = c.Keys[k].Ascending;
      *numeric[k] = c.Keys[k].Numeric;
      *ignoreCase[k] = c.Keys[k].IgnoreCase;
    }
    m->acnAdvancedSort(o);

    const std::vector<std::wstring> after = Rows(*m);
    auto* op = dynamic_cast<TSortUndo*>(m->GetUndoList()->Get(0));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(after.size(), rows.size());
    ASSERT_EQ(op->nLines.size(), rows.size());
    std::vector<int> seen(rows.size(), 0);
    for (size_t i = 0; i < after.size(); ++i) {
      const int from = op->nLines[i];
      ASSERT_TRUE(from >= 0 && from < static_cast<int>(rows.size()));
      ++seen[static_cast<size_t>(from)];
      ASSERT_EQ(after[i], rows[static_cast<size_t>(from)]) << "row " << i;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(rows.size())) << "a permutation";

    // Neighbours out of order, and how many pairs each key decided (every key must decide some,
    // or the data would not show the refinement).
    int disorder = 0;
    std::vector<int> decided(c.Keys.size() + 1, 0);
    for (size_t i = 1; i < after.size(); ++i) {
      const std::wstring &a = after[i - 1], &b = after[i];
      size_t last = 0;
      while (last + 1 < c.Keys.size() && GroupText(c.Keys[last], a) == GroupText(c.Keys[last], b)) ++last;
      int order = 0;
      size_t by = c.Keys.size();
      for (size_t k = last + 1; k-- > 0 && order == 0;) {
        order = CompareByKey(c.Keys[k], a, b);
        by = k;
      }
      if (order == 0) {
        order = op->nLines[i - 1] < op->nLines[i] ? -1 : 1;
        by = c.Keys.size();
      }
      ++decided[by];
      if (order > 0 && ++disorder <= 5)
        ADD_FAILURE() << "rows " << i - 1 << " and " << i << " out of order:\n  "
                      << std::string(a.begin(), a.end()) << "\n  " << std::string(b.begin(), b.end());
    }
    EXPECT_EQ(disorder, 0);
    for (size_t k = 1; k < c.Keys.size(); ++k) EXPECT_GT(decided[k], 0) << "pairs decided by key " << k;
    m->Undo();
    EXPECT_EQ(Rows(*m), rows);
  }
}

// The filters of the sort commands: adjacent copies after a column sort (exact, whatever the case
// setting), key repeats (of a run the last row stays), rows kept only beside an equal key, and
// whole-row repeats wherever they stand. Each is one step that undo takes back whole.
TEST(SortRealData, TheSortFiltersKeepAndDropTheRightRows) {
  struct TCase {
    const char* Name;
    std::vector<std::wstring> Rows;
    std::function<void(TQvMemo&)> Sort;
    std::vector<std::wstring> Want;
  };
  auto keyA = [](auto&& set) {
    return [set](TQvMemo& m) {
      TAdvancedSortOptions o;
      o.bUseKeyA = true;
      o.sColumnStartA = o.sColumnEndA = L"1";
      set(o);
      m.acnAdvancedSort(o);
    };
  };
  const std::vector<TCase> cases = {
      {"a column sort ignoring case drops exact copies only",
       {L"b", L"b", L"B", L"a", L"B"},
       [](TQvMemo& m) { m.acnSort(L"1", L"1", true, true, false, true); },
       {L"a", L"b", L"B"}},
      {"key repeats: the last of each run stays",
       {L"a1", L"b1", L"a2", L"a3", L"b2"},
       keyA([](TAdvancedSortOptions& o) { o.bRemoveKeyDuplicatesA = true; }),
       {L"a3", L"b2"}},
      {"only rows beside an equal key stay",
       {L"a1", L"b1", L"a2", L"c1"},
       keyA([](TAdvancedSortOptions& o) { o.bOnlyKeepKeyDuplicatesA = true; }),
       {L"a1", L"a2"}},
      {"whole-row repeats go with other rows between",
       {L"a1", L"a2", L"a1", L"b"},
       keyA([](TAdvancedSortOptions& o) { o.bRemoveDuplicates = true; }),
       {L"a1", L"a2", L"b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(Join(c.Rows));
    c.Sort(*m);
    EXPECT_EQ(Rows(*m), c.Want);
    m->Undo();
    EXPECT_EQ(Rows(*m), c.Rows);
  }
}

// Which rows a sort takes from the selection: a selection within one row means every row; one
// that ends at column 0 of a row leaves that row out, except for the sort by keys A to D; the
// ends may be given either way round.
TEST(SortRealData, TheSelectionGivesTheRowsToSort) {
  struct TCase {
    const char* Name;
    int SX, SY, EX, EY;
    std::function<void(TQvMemo&)> Sort;
    std::vector<std::wstring> Want;
  };
  auto quick = [](TQvMemo& m) { m.SortSelectedLines(false); };
  auto key = [](TQvMemo& m) { m.acnSort(L"1", L"1", true, false, false, false); };
  auto keys = [](TQvMemo& m) {
    TAdvancedSortOptions o;
    o.bUseKeyA = true;
    o.sColumnStartA = L"1";
    o.sColumnEndA = L"1";
    m.acnAdvancedSort(o);
  };
  const std::vector<std::wstring> all = {L"a", L"b", L"c", L"d", L"e"};
  const std::vector<TCase> cases = {
      {"quick, within a row", 0, 2, 1, 2, quick, all},
      {"quick, ending at column 0", 0, 1, 0, 3, quick, {L"e", L"c", L"d", L"b", L"a"}},
      {"quick, backwards to column 0", 0, 3, 0, 1, quick, {L"e", L"c", L"d", L"b", L"a"}},
      {"quick, ending inside a row", 0, 1, 1, 3, quick, {L"e", L"b", L"c", L"d", L"a"}},
      {"one key, within a row", 0, 0, 0, 0, key, all},
      {"one key, ending at column 0", 1, 1, 0, 3, key, {L"e", L"c", L"d", L"b", L"a"}},
      {"keys A to D, within a row", 1, 4, 0, 4, keys, all},
      {"keys A to D, ending at column 0", 0, 3, 0, 1, keys, {L"e", L"b", L"c", L"d", L"a"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"e\r\nd\r\nc\r\nb\r\na");
    m->SetSelectionSilent(c.SX, c.SY, c.EX, c.EY);
    c.Sort(*m);
    EXPECT_EQ(Rows(*m), c.Want);
  }
}

}  // namespace

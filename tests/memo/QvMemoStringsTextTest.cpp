// The text of the line store: parsing texts with every line-break type into rows, the
// line-break type rule, the text written back, GetText ranges and modes, the Text writer that
// reuses rows, the silent replacement that keeps bookmarks, and delimiter-separated files.
#include <gtest/gtest.h>

#include "QvMemoStringsTestHost.h"

using namespace memotest;

namespace {

// The whole text with each row's own line break (the form a mixed document is saved in).
std::wstring OwnBreaks(const TQvMemoStrings& s) {
  // Without this, last would be -1 and the length of a row that does not exist would be asked for.
  if (s.GetCount() == 0) return std::wstring();
  const int last = s.GetCount() - 1;
  // Columns count from 1 and the end column is included, so 1 to the last row's length covers
  // everything. With all four modes off, each break is written as its row recorded it.
  return s.GetText(0, last, 1, s.GetLineLength(last), false, false, false, false);
}

}  // namespace

TEST(LineStoreText, LineBreakTypesOfTexts) {
  struct Case {
    const wchar_t* Name;
    std::wstring Text;
    std::vector<std::wstring> Rows;
    // Entry i is the break before row i, so the first is "none" in each case.
    std::vector<std::wstring> Breaks;
    // The most frequent break decides, and in the ties here CR LF wins. Two CR with one LF count
    // as mixed, whereas two CR with one CR LF are expected as plain sttMac.
    TSysTextType Type;
  } cases[] = {
      {L"CR LF", L"a\r\nb\r\nc", {L"a", L"b", L"c"}, {L"none", L"crlf", L"crlf"}, sttWindows},
      {L"LF", L"x\ny\n", {L"x", L"y", L""}, {L"none", L"lf", L"lf"}, sttUnix},
      {L"CR", L"x\ry", {L"x", L"y"}, {L"none", L"cr"}, sttMac},
      {L"mixed", L"a\r\nb\nc\rd", {L"a", L"b", L"c", L"d"}, {L"none", L"crlf", L"lf", L"cr"}, sttMixedWindows},
      {L"two CR one CR LF", L"a\rb\rc\r\nd", {L"a", L"b", L"c", L"d"}, {L"none", L"cr", L"cr", L"crlf"}, sttMac},
      {L"two CR one LF", L"a\rb\rc\nd", {L"a", L"b", L"c", L"d"}, {L"none", L"cr", L"cr", L"lf"}, sttMixedMac},
      {L"two LF one CR", L"a\nb\nc\rd", {L"a", L"b", L"c", L"d"}, {L"none", L"lf", L"lf", L"cr"}, sttMixedUnix},
      {L"equal LF and CR LF", L"a\nb\r\nc", {L"a", L"b", L"c"}, {L"none", L"lf", L"crlf"}, sttMixedWindows},
      {L"empty lines", L"\n\n", {L"", L"", L""}, {L"none", L"lf", L"lf"}, sttUnix},
      {L"break at the start", L"\r\nz", {L"", L"z"}, {L"none", L"crlf"}, sttWindows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A store works without a host too, so no editor setting can influence the type found here.
    TQvMemoStrings s(nullptr);
    s.SetTextStr(c.Text);
    EXPECT_EQ(Rows(s), c.Rows);
    std::vector<std::wstring> breaks;
    for (int i = 0; i < s.GetCount(); ++i) breaks.push_back(BreakOf(s, i));
    EXPECT_EQ(breaks, c.Breaks);
    EXPECT_EQ(s.GetSysTextType(), c.Type);
    // The rows and their breaks give back exactly the text parsed.
    EXPECT_EQ(OwnBreaks(s), c.Text);
  }
}

TEST(LineStoreText, TextWithoutBreakKeepsTheType) {
  // One pure and one mixed type, so that neither result can come from a fixed default.
  for (TSysTextType t : {sttUnix, sttMixedMac}) {
    TQvMemoStrings s(nullptr);
    s.SetSysTextType(t);
    s.SetTextStr(L"no break here");
    EXPECT_EQ(s.GetSysTextType(), t);
    // An empty text gives no rows at all, not one empty row, and the type survives that as well.
    s.SetTextStr(L"");
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetSysTextType(), t);
  }
}

TEST(LineStoreText, UnicodeSeparators) {
  TQvMemoStrings s(nullptr);
  s.SetTextStr(L"a\u2029b");
  // A paragraph separator counts as two row ends, hence the empty row in the middle. The line
  // separator below ends just one.
  EXPECT_EQ(Rows(s), (std::vector<std::wstring>{L"a", L"", L"b"}));
  s.SetTextStr(L"a\u2028b\nc");
  EXPECT_EQ(Rows(s), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(BreakOf(s, 1), L"none");  // a line separator gives no break flag
  EXPECT_EQ(s.GetSysTextType(), sttUnix);
}

TEST(LineStoreText, ParserReportsLongestLineAndTabsToTheEditor) {
  TStoreWithHost w;
  w.Store.SetTextStr(L"short\n" + std::wstring(300, L'x') + L"\r\n\tend");
  // 302 is the 300 letters plus their CR and LF; the store adds 100 on top.
  EXPECT_EQ(w.Host.MaxLength, 302 + 100);
  EXPECT_TRUE(w.Host.HasTabs);
  EXPECT_EQ(w.Store.Get(2), L"    end");  // tabs converted as rows are stored
  // HasTabs is told anew for each text, so the tab of the earlier text must not linger.
  w.Store.SetTextStr(L"a\nb");
  EXPECT_FALSE(w.Host.HasTabs);
  EXPECT_EQ(w.Host.MaxLength, 402);  // only ever grows
}

TEST(LineStoreText, BreaksSeparatorsAndTabsAreFoundAtEveryPlaceInALine) {
  // The parser looks at several characters at a time: a break, a separator or a tab at each
  // place of a long line (and a line without any) must be found where it stands.
  struct Case {
    const wchar_t* Name;
    wchar_t Ch;
    size_t Rows;  // rows the line becomes
    bool Tab;
  } cases[] = {{L"LF", L'\n', 2, false},        {L"CR", L'\r', 2, false},      {L"line separator", 0x2028, 2, false},
               {L"paragraph separator", 0x2029, 3, false}, {L"tab", L'\t', 1, true}, {L"none", L'x', 1, false}};
  for (const Case& c : cases) {
    // Stops at 38, so at least one character of the 40 follows the separator. At 0 the first row
    // has to come out empty.
    for (size_t at = 0; at + 1 < 40; ++at) {  // a separator that ends the text ends no row
      SCOPED_TRACE(testing::Message() << static_cast<unsigned>(c.Ch) << " at " << at);
      TStoreWithHost w;
      // Otherwise the tab would be stored as spaces and the row would differ from the text given.
      w.Host.PreserveTab = true;
      std::wstring line(40, L'a');
      // Running letters instead of equal ones, so a character lost or shifted beside the break
      // shows in the comparison.
      for (size_t k = 0; k < line.size(); ++k) line[k] = static_cast<wchar_t>(L'a' + k % 26);
      std::wstring text = line;
      text[at] = c.Ch;
      w.Store.SetTextStr(text);
      // Asserted, not just expected, because the rows read below must exist.
      ASSERT_EQ(static_cast<size_t>(w.Store.GetCount()), c.Rows);
      EXPECT_EQ(w.Host.HasTabs, c.Tab);
      if (c.Rows == 1) {
        EXPECT_EQ(w.Store.Get(0), text);
      } else {
        EXPECT_EQ(w.Store.Get(0), line.substr(0, at));
        // Taking the last row rather than row 1 steps over the empty row a paragraph separator
        // leaves between.
        EXPECT_EQ(w.Store.Get(c.Rows - 1), line.substr(at + 1));
      }
    }
  }
}

TEST(LineStoreText, DelimitedFilesKeepBreaksInsideQuotes) {
  struct Case {
    const wchar_t* File;
    bool HandleCSV;
    size_t Rows;
  } cases[] = {{L"data.csv", true, 2}, {L"DATA.TSV", true, 2}, {L"x.psv", true, 2},
               {L"data.csv", false, 3}, {L"data.txt", true, 3}};
  // Two breaks, the first inside quotes: 2 rows when quotes are honoured, 3 when every break
  // counts.
  const std::wstring text = L"1,\"two\r\nlines\",3\r\n4,5,6";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    TStoreWithHost w;
    w.Host.HandleCSV = c.HandleCSV;
    // The name has to be set before the text, since the parser decides by its extension, in either
    // letter case.
    w.Store.SetFileName(c.File);
    w.Store.SetTextStr(text);
    ASSERT_EQ(static_cast<size_t>(w.Store.GetCount()), c.Rows);
    if (c.Rows == 2) {
      EXPECT_EQ(w.Store.Get(0), L"1,\"two\r\nlines\",3");
    }
    // Holds for both row counts: a break kept inside a row is written as part of that row.
    EXPECT_EQ(w.Store.GetText(), text);
  }
}

TEST(LineStoreText, ProgressIsReportedOutsideTheLockAndSparingly) {
  TQvMemoStrings s(nullptr);
  std::vector<int64_t> reports;
  bool lockHeld = false;
  s.SetOnProgress([&](int64_t i, int64_t len) {
    reports.push_back(i);
    // Collected over all reports, so a single call made under the lock is enough to fail the test.
    lockHeld = lockHeld || s.GetLock().IsHeldByCurrentThread();
    EXPECT_EQ(len, 150000);
  });
  std::wstring text;
  while (text.size() < 150000) text += L"0123456789abcdefghi\n";
  // Lines of 20 characters reach 150000 exactly after 7500 rounds. The resize matters only if the
  // line's length is changed.
  text.resize(150000);
  s.SetTextStr(text);
  EXPECT_FALSE(lockHeld);
  ASSERT_FALSE(reports.empty());
  for (size_t k = 1; k < reports.size(); ++k) EXPECT_GT(reports[k] - reports[k - 1], 10000);
  // The same callback stays attached, so the old reports must go before silence can be checked.
  reports.clear();
  s.SetTextStr(text.substr(0, 100000));  // not more than 100000 characters: no progress
  EXPECT_TRUE(reports.empty());
}

TEST(LineStoreText, GetTextRangesAndModes) {
  TQvMemoStrings s(nullptr);
  s.SetTextStr(L"ab\ncd\nef");
  struct Case {
    // sx belongs to row sy and ex to row ey, counted from 1 with ex included. An ex of 0 stops
    // before the row's first character but after the break leading to it. Ends given in reverse
    // swap as pairs: row 2 column 2 to row 0 column 1 reads from "a" to "f".
    int sy, ey, sx, ex;
    // Binary writes no breaks, OnlyCRLF writes CR LF for each, and OnlyLF given with it turns
    // those into LF.
    bool Binary, OnlyCRLF, Hex, OnlyLF;
    std::wstring Text;
  } cases[] = {
      {0, 2, 1, 0, false, false, false, false, L"ab\ncd\n"},
      {0, 2, 1, 2, false, true, false, false, L"ab\r\ncd\r\nef"},
      {0, 2, 1, 2, false, true, false, true, L"ab\ncd\nef"},
      {0, 2, 1, 2, true, false, false, false, L"abcdef"},
      {0, 0, 3, 2, false, false, false, false, L""},
      {0, 0, 2, 2, false, false, false, false, L"b"},
      {1, 1, 1, 9, false, false, false, false, L"cd"},
      {2, 0, 2, 1, false, false, false, false, L"ab\ncd\nef"},  // ends given in reverse
      {-4, 9, 0, 99, false, false, false, false, L"ab\ncd\nef"},
      {0, 1, 9, 1, false, false, false, false, L"\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sy) + "," + std::to_string(c.ey) + "," + std::to_string(c.sx) + "," +
                 std::to_string(c.ex));
    EXPECT_EQ(s.GetText(c.sy, c.ey, c.sx, c.ex, c.Binary, c.OnlyCRLF, c.Hex, c.OnlyLF), c.Text);
  }
  TQvMemoStrings crlf(nullptr);
  crlf.SetTextStr(L"ab\r\ncd\r\nef");
  // In hex mode one form feed stands for each break, and the next check shows that it wins over
  // both line-break flags.
  EXPECT_EQ(crlf.GetText(0, 2, 1, 0, false, false, true, false), L"ab\fcd\f");
  EXPECT_EQ(crlf.GetText(0, 2, 1, 0, false, true, true, true), L"ab\fcd\f");
  EXPECT_EQ(crlf.GetText(), L"ab\r\ncd\r\nef");
}

TEST(LineStoreText, GetTextJoinsWrappedRowsAndSkipsPlaceholders) {
  TQvMemoStrings s(nullptr);
  s.SetTextStr(L"abc\ndef\nghi\njkl");
  // Row 1 now continues row 0, so no break is written between them. The disabled row 2 drops out
  // together with its break.
  s.GetLineAttribute(1)->SetWrapped(true);
  s.GetLineAttribute(2)->Enabled = false;
  EXPECT_EQ(s.GetText(0, 3, 1, 3, false, false, false, false), L"abcdef\njkl");
  // The form without arguments writes CR LF, although these rows were parsed from LF.
  EXPECT_EQ(s.GetText(), L"abcdef\r\njkl");
  TQvMemoStrings empty(nullptr);
  EXPECT_EQ(empty.GetText(), L"");
  EXPECT_EQ(empty.GetRealCount(), 0);
  empty.Add(L"\r\n");
  // A lone row added as a bare line break still counts as no text. Once a second row follows, both
  // are counted.
  EXPECT_EQ(empty.GetRealCount(), 0);
  empty.Add(L"x");
  EXPECT_EQ(empty.GetRealCount(), 2);
}

TEST(LineStoreText, TextWriterReusesRows) {
  TStoreWithHost w;
  w.Store.SetTextStr(L"one\ntwo\nthree\nfour");
  w.Store.GetLineAttribute(1)->Bookmark = 4;
  // Kept only to compare addresses later: it shows that the attribute object itself was reused,
  // not replaced by an equal one.
  TAttribute* second = w.Store.GetLineAttribute(1).get();

  // Differs from SetTextStr, which empties the store when given an empty text.
  w.Store.SetText(L"");  // empty: nothing changes
  EXPECT_EQ(w.Store.GetCount(), 4);

  w.Store.SetText(L"uno\r\ndos\n");
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"uno", L"dos", L""}));
  EXPECT_EQ(w.Store.GetLineAttribute(1).get(), second);  // the row and its attribute stay
  EXPECT_EQ(w.Store.GetLineAttribute(1)->Bookmark, 4);

  w.Store.SetText(L"a\r");  // a lone CR at the end gives no empty last row
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"a"}));

  // The store is down to one row here, so rows 1 to 3 are newly made, and row 3 must carry the
  // marks of an unsaved change.
  w.Store.SetText(L"a\nb\nc\nd");
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
  TAttributeRef added = w.Store.GetLineAttribute(3);
  EXPECT_TRUE(added->GetChanged());
  EXPECT_FALSE(added->GetChangeSaved());
  EXPECT_EQ(added->ChangeHistory, 1);
}

TEST(LineStoreText, TextWriterInBinaryModeCutsEvery80Characters) {
  TStoreWithHost w;
  w.Host.BinaryMode = true;
  // 170 characters give rows of 80, 80 and 10. The line feed at place 5 starts no row in this mode
  // and stays an ordinary character.
  std::wstring value(170, L'b');
  value[5] = L'\n';
  w.Store.SetText(value);
  ASSERT_EQ(w.Store.GetCount(), 3);
  EXPECT_EQ(w.Store.GetLineLength(0), 80);
  EXPECT_EQ(w.Store.GetLineLength(2), 10);
  EXPECT_EQ(w.Store.Get(0)[5], L'\n');
}

TEST(LineStoreText, SilentReplacementKeepsLineMarksAndBookmarks) {
  TStoreWithHost w;
  w.Store.SetTextStr(L"a\nb\nc\nd");
  w.Store.GetLineAttribute(1)->SetLinemark(true);
  w.Store.GetLineAttribute(2)->Bookmark = 7;
  w.Store.GetLineAttribute(3)->Bookmark = 1;
  int changes = 0;
  // Attached after the first text is loaded, so only changes announced by the silent calls would
  // be counted.
  w.Store.SetOnChange([&](TObject*) { ++changes; });
  // Marks follow the row number, not the content: rows 1 and 2 keep theirs under new text, while
  // row 3 and its bookmark go.
  w.Store.SetTextStrSilent(L"A\r\nB\r\n\tC");
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"A", L"B", L"\tC"}));  // as is: no tab conversion
  EXPECT_TRUE(w.Store.GetLineAttribute(1)->GetLinemark());
  EXPECT_EQ(w.Store.GetLineAttribute(2)->Bookmark, 7);
  EXPECT_EQ(w.Host.BookmarkList[7], true);
  EXPECT_EQ(w.Host.BookmarkList.count(1), 0u);  // its row is gone
  EXPECT_EQ(w.Store.GetSysTextType(), sttWindows);
  EXPECT_EQ(changes, 0);
  w.Store.SetTextStrSilent(L"x\ny\n");
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"x", L"y", L""}));
  EXPECT_EQ(w.Store.GetSysTextType(), sttUnix);
}

TEST(LineStoreText, SettingTheLineBreakType) {
  struct Case {
    std::wstring EndOfLine;
    // An empty setting lets the asked type through, and "lf", "crlf" and "cr" override it. Other
    // values, "LF" in capitals included, make the call leave the type as it was.
    TSysTextType Asked, Result;
  } cases[] = {{L"", sttMac, sttMac},        {L"lf", sttMac, sttUnix}, {L"crlf", sttUnix, sttWindows},
               {L"cr", sttWindows, sttMac},  {L"LF", sttMac, sttMixedUnix}, {L"native", sttMac, sttMixedUnix}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.EndOfLine);
    TStoreWithHost w;
    // A starting type that differs from each type asked for, so an ignored call can be told from
    // one that took effect.
    w.Store.SetSysTextType(sttMixedUnix);  // no EditorConfig value yet
    w.Host.EdCfgEndOfLine = c.EndOfLine;
    w.Store.SetSysTextType(c.Asked);
    EXPECT_EQ(w.Store.GetSysTextType(), c.Result);
  }
  TStoreWithHost w;
  w.Store.SetTextStr(L"a\r\nb\nc\rd");
  // Rewrites the breaks of rows already stored, where SetSysTextType above is checked only for the
  // type it leaves.
  w.Store.SetNewlineType(sttUnix);
  EXPECT_EQ(OwnBreaks(w.Store), L"a\nb\nc\nd");
  w.Store.SetNewlineType(sttMac);
  EXPECT_EQ(OwnBreaks(w.Store), L"a\rb\rc\rd");
  w.Store.SetNewlineType(sttMixedUnix);  // both flags cleared: read as CR LF
  EXPECT_EQ(OwnBreaks(w.Store), L"a\r\nb\r\nc\r\nd");
}

// Row queries: pieces and tests of a row, indentation, searches, the display forms, and the
// code-page conversion of every row.
#include <gtest/gtest.h>

#include <functional>

#include "QvMemoStringsTestHost.h"

using namespace memotest;

TEST(LineStoreQueries, PiecesOfARow) {
  TStoreWithHost w;
  w.Store.DoAdd(L"ab  cd  ");
  w.Store.DoAdd(L"\t \u00A0x y ");
  // Columns count from 1 and the range may run past the row's end. The last argument trims the
  // blanks on both sides, and a start column of 0 gives an empty string.
  EXPECT_EQ(w.Store.GetStringAt(0, 3, 10, true), L"cd");
  EXPECT_EQ(w.Store.GetStringAt(0, 3, 10, false), L"  cd  ");
  EXPECT_EQ(w.Store.GetStringAt(0, 0, 3, false), L"");
  EXPECT_EQ(w.Store.GetStringAt(5, 1, 3, false), L"");
  EXPECT_EQ(w.Store.GetCharAt(0, 1), L'a');
  EXPECT_EQ(w.Store.GetCharAt(0, 9), L'\0');
  EXPECT_EQ(w.Store.GetCharAt(0, 0), L'\0');
  EXPECT_EQ(w.Store.GetMainLineIndentString(1), L"\t \u00A0");
  // The tab fills four columns and the space after it makes five; the no-break space is kept as it
  // is.
  EXPECT_EQ(w.Store.GetTabExpanded(1), L"     \u00A0x y ");

  std::wstring buffer = L"xyz";
  EXPECT_EQ(w.Store.GetBuffer(0, buffer), 8);
  EXPECT_EQ(buffer.substr(0, 8), L"ab  cd  ");
  // The buffer grows to the row's 8 characters plus at least 100 spare. Callers must use the
  // returned length, since the text does not end where the buffer does.
  EXPECT_GE(buffer.size(), 108u);
  const size_t grown = buffer.size();
  EXPECT_EQ(w.Store.GetBuffer(1, buffer), 7);
  EXPECT_EQ(buffer.size(), grown);  // never shrunk
  EXPECT_EQ(w.Store.GetBuffer(9, buffer), 0);

  // Returns the blanks it removed and shortens the stored row.
  EXPECT_EQ(w.Store.RemoveTrailingBlanks(0, false), L"  ");
  EXPECT_EQ(w.Store.Get(0), L"ab  cd");
  w.Store.DoAdd(L"a\t  ");
  EXPECT_EQ(w.Store.RemoveTrailingBlanks(2, true), L"  ");  // stops at the last tab
  EXPECT_EQ(w.Store.Get(2), L"a\t");
}

TEST(LineStoreQueries, TestsAndMeasures) {
  TStoreWithHost w;
  // Row 5 repeats row 2 for the comparison, and row 6 starts with a character outside the ANSI
  // range.
  for (const wchar_t* r : {L"", L" \t\u3000\u00A0", L"ab\tc", L"\t x", L"   ", L"ab\tc", L"\u0100z"}) w.Store.DoAdd(r);
  EXPECT_TRUE(w.Store.IsLineBlank(0));
  EXPECT_TRUE(w.Store.IsLineBlank(1));
  EXPECT_FALSE(w.Store.IsLineBlank(2));
  EXPECT_TRUE(w.Store.IsLineBlank(42));
  EXPECT_FALSE(w.Store.IsAnsiBetween(2, 1, 4));  // a tab in the range
  EXPECT_TRUE(w.Store.IsAnsiBetween(2, 1, 2));
  EXPECT_TRUE(w.Store.IsAnsiBetween(2, 5, 9));   // past the row's end: empty
  EXPECT_FALSE(w.Store.IsAnsiBetween(6, 0, 0));  // the whole row
  // An end of 0 means up to the row's end, so a start at column 2 leaves only the "z".
  EXPECT_TRUE(w.Store.IsAnsiBetween(6, 2, 0));
  EXPECT_TRUE(w.Store.CompareLines(2, 5));
  EXPECT_FALSE(w.Store.CompareLines(0, 0));  // empty rows never match
  EXPECT_FALSE(w.Store.CompareLines(2, 9));
  // The tab reaches column 4 and the space makes 5; the third argument asks for pixels, 5 * 8 =
  // 40. The fourth decides whether an all-blank row reports its width or -1.
  EXPECT_EQ(w.Store.GetVisualIndent(3, 4, false, false), 5);
  EXPECT_EQ(w.Store.GetVisualIndent(3, 4, true, false), 40);
  EXPECT_EQ(w.Store.GetVisualIndent(4, 4, false, true), -1);
  EXPECT_EQ(w.Store.GetVisualIndent(4, 4, false, false), 3);
  EXPECT_EQ(w.Store.GetVisualIndent(0, 4, false, false), -1);
  EXPECT_EQ(w.Store.GetVisualIndent(9, 4, false, false), 0);
  EXPECT_EQ(w.Store.GetMainLineIndent(3), 4 * 8 + 8);
  w.Host.MonospacedFont = false;
  w.Host.Widths[L' '] = 3;
  // With a proportional font the space has its own width of 3, while the tab still takes four
  // units of 8.
  EXPECT_EQ(w.Store.GetMainLineIndent(3), 4 * 8 + 3);
}

TEST(LineStoreQueries, Searches) {
  TStoreWithHost w;
  w.Store.DoAdd(L"abcABCabc");
  // Positions count from 1. The search is case-sensitive, so from column 2 it passes over "ABC" at
  // 4 and finds 7, while the case-blind search below stops at 4.
  EXPECT_EQ(w.Store.WPosAt(0, L"abc", 2, false), 7);
  EXPECT_EQ(w.Store.WPosAt(0, L"a?c", 1, true), 0);  // "?" in the searched text is the wildcard
  EXPECT_EQ(w.Store.WNCPosAt(0, L"abc", 2), 4);
  EXPECT_EQ(w.Store.WRPosAt(0, L"abc", 9), 7);
  EXPECT_EQ(w.Store.WTextPosAt(0, L"ABC", 1, 100, true), 1);
  EXPECT_EQ(w.Store.WPosAt(3, L"abc", 1, false), 0);
  std::wstring sx = L"old";
  EXPECT_EQ(w.Store.WRegexPosAt(0, L"b+", 1, sx), -1);  // no handler
  EXPECT_EQ(sx, L"");
  // The handler ignores the pattern and reports a fixed match, so the position and the matched
  // text checked below can only come from it.
  w.Store.SetOnRegExFind([](const std::wstring& sFind, const std::wstring& sBuf, int lenBuf, int index,
                            std::wstring& sFindExpr, int& nFindPos) {
    sFindExpr = L"bc";
    nFindPos = 2;
  });
  EXPECT_EQ(w.Store.WRegexPosAt(0, L"b+", 1, sx), 2);
  EXPECT_EQ(sx, L"bc");
  EXPECT_EQ(w.Store.WRegexPosAt(5, L"b+", 1, sx), -1);
}

TEST(LineStoreQueries, DisplayForms) {
  TStoreWithHost w;
  // Keeps the tab in the stored row when the text is loaded, so that the display forms have one to
  // show or expand.
  w.Host.PreserveTab = true;
  w.Store.SetTextStr(L"a b\tc\x01\nnext\rlast");
  // The tab after three columns expands to one space, which stays a plain space while the real
  // space becomes a dot. GetVisual marks the break with a pilcrow, where GetVisualBuffer below
  // uses a sign specific to LF.
  EXPECT_EQ(w.Store.GetVisual(0, false, true, true, true, true), L"a\u00B7b c\u263A\u00B6");
  EXPECT_EQ(w.Store.GetVisual(0, false, false, false, false, false), L"a b\tc\x01");
  EXPECT_EQ(w.Store.GetVisual(2, false, true, false, false, false), L"last");  // no break after the last row
  std::wstring buffer;
  int len = w.Store.GetVisualBuffer(buffer, 0, false, true, true, true, true);
  EXPECT_EQ(buffer.substr(0, static_cast<size_t>(len)), L"a\u00B7b c\u263A\u00AC");  // the next row's LF
  len = w.Store.GetVisualBuffer(buffer, 1, false, true, false, false, false);
  EXPECT_EQ(buffer.substr(0, static_cast<size_t>(len)), L"next\u00A4");  // the next row's CR
  // Wrapped continuation rows get no mark.
  w.Host.WordWrap = true;
  // Row 2 now continues row 1, so there is no break left to mark after "next".
  w.Store.GetLineAttribute(2)->SetWrapped(true);
  EXPECT_EQ(w.Store.GetVisual(1, false, true, false, false, false), L"next");
  // An empty row gives nothing unless breaks are shown.
  w.Store.DoAdd(L"");
  EXPECT_EQ(w.Store.GetVisualBuffer(buffer, 3, false, false, false, false, false), 0);
  // Binary rows show their bytes.
  w.Host.BinaryMode = true;
  // 0x80 comes out as the euro sign, and 0x81, which Windows-1252 leaves unassigned, as a dot.
  w.Store.Put(0, L"\x80\x81");
  len = w.Store.GetVisualBuffer(buffer, 0, false, false, false, false, false);
  EXPECT_EQ(buffer.substr(0, static_cast<size_t>(len)), L"\u20AC.");
}

TEST(LineStoreQueries, CodePageConversionOfRows) {
  TStoreWithHost w;
  // The explicit length of 3 keeps the NUL in the row; a string built from the bare literal would
  // end before it.
  w.Store.DoAdd(std::wstring(L"\x01\x1A\x00", 3) + L"\xE9\x0416");
  w.Store.SetCodePage(1252);
  w.Store.ConvertAsciiLinesToString();
  EXPECT_EQ(w.Store.Get(0), L"\u263A.\u25AB\u00E9\u0416");
  EXPECT_TRUE(w.Host.ChangedLines.empty());  // this conversion reports nothing

  TStoreWithHost s;
  s.Store.DoAdd(L"caf\u00E9");
  s.Store.DoAdd(L"\u0416\u20AC");
  // The accented letter has the same value in Unicode and in 1252, so row 0 stays equal and is not
  // reported. In row 1 the Cyrillic letter has no place in 1252 and becomes "?", and the euro sign
  // becomes 0x80.
  s.Store.ConvertStringLinesToAscii(1252);
  EXPECT_EQ(s.Store.Get(0), L"caf\u00E9");
  EXPECT_EQ(s.Store.Get(1), L"?\x80");
  EXPECT_EQ(s.Host.ChangedLines, (std::vector<int>{1}));  // only the changed row

  TStoreWithHost a;
  a.Store.DoAdd(L"\u0416x");
  a.Store.ConvertStringLinesToAnsi(1252);
  EXPECT_EQ(a.Store.Get(0), L"?x");
  // Rows read again in another code page: the bytes of 1252 as 1251.
  a.Store.Put(0, L"\u00E0\u00E1");
  a.Store.SetCodePage(1252);
  a.Store.ConvertAnsiLinesToAnsi(1251);
  EXPECT_EQ(a.Store.Get(0), L"\u0430\u0431");
}

TEST(LineStoreQueries, ConvertingRowsIntoAnUnusableCodePageKeepsTheText) {
  const std::vector<std::wstring> rows = {L"caf\u00e9", L"", L"plain"};
  struct Case {
    const char* Name;
    std::function<void(TQvMemoStrings&)> Convert;
  };
  // One entry converts a single row and the other converts them all. A failed conversion must
  // leave the old text in place rather than store an empty result.
  const Case cases[] = {
      {"LineConvertAnsiToAnsi", [](TQvMemoStrings& s) { s.LineConvertAnsiToAnsi(0, 12345); }},
      {"ConvertAnsiLinesToAnsi", [](TQvMemoStrings& s) { s.ConvertAnsiLinesToAnsi(12345); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    w.Store.SetCodePage(1252);
    for (const std::wstring& r : rows) w.Store.Add(r);
    c.Convert(w.Store);
    EXPECT_EQ(Rows(w.Store), rows);
  }
}

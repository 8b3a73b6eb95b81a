// The editor's options read from a settings file into one record: the keys the settings dialog
// writes, their defaults, what a damaged value falls back to, and the widths that follow the
// monitor's DPI.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "TestSupport.h"
#include "app/MemoSettingsFile.h"
#include "common/MemIni.h"

namespace {

// Checks how one ini file turns into an editor settings record by comparing ReadMemoSettings
// results with expected records. The fixture is parsed afresh for each call and read at a given
// DPI, 96 being the unscaled case. One test starts from a default record, applies the changes the
// fixture should cause and compares the two. The others use ini objects without a file, or higher
// DPIs, for defaults, scaling and keys that depend on each other.
TMemoSettings ReadFixture(int PPI) {
  TMemIniFileW ini(testsupport::FixturePath(L"settings\\memo-settings.ini"));
  return ReadMemoSettings(ini, PPI);
}

}  // namespace

TEST(MemoSettingsFile, AnEmptyFileGivesTheDefaultRecord) {
  TMemIniFileW ini(L"");
  EXPECT_TRUE(ReadMemoSettings(ini, 96) == TMemoSettings{});
}

// Every key of the fixture lands in its field (converted as the editor takes it), a damaged
// value gives its default, and no other field moves.
TEST(MemoSettingsFile, TheFixturesKeysBecomeTheirFieldsAndDamagedValuesTheirDefaults) {
  const TMemoSettings read = ReadFixture(96);
  // Starts from the defaults, so the rows state only what the fixture changes; a field without a
  // row must keep its default.
  TMemoSettings expected;
  struct TRow {
    // A label for the reader that the loop does not use: changing a value here has no effect
    // unless the fixture file and Expect change too.
    const char* Key;
    // May set several fields; an empty body means that the key must leave the default standing.
    std::function<void(TMemoSettings&)> Expect;
  };
  const TRow rows[] = {
      {"ShowRuler=1", [](TMemoSettings& s) { s.ShowRuler = true; }},
      {"ShowLineNumbers=0", [](TMemoSettings& s) { s.LineNumbers = false; }},
      {"Disdrag=1 forbids dragging", [](TMemoSettings& s) { s.AllowDragText = false; }},
      {"IndentLines=1 with ShowIndentLineOnActiveNode=1",
       [](TMemoSettings& s) { s.ShowIndentLines = s.ShowIndentLineOnActiveNode = true; }},
      {"IndentGuideWidth=3", [](TMemoSettings& s) { s.IndentGuideWidth = 3; }},
      {"MaxColumnWidth=100 is raised to 512", [](TMemoSettings& s) { s.ForcewrapLength = 512; }},
      {"WrapAtColumn=1, WrapAtColumnValue=72",
       [](TMemoSettings& s) {
         s.WrapAtColumn = true;
         s.WrapAtColumnValue = 72;
       }},
      {"ShowWhiteSpaces=1 shows spaces and tabs", [](TMemoSettings& s) { s.ShowSpaces = s.ShowTabs = true; }},
      {"HighlightColorFind=255", [](TMemoSettings& s) { s.HighlightFindColor = 0x0000FF; }},
      {"EditDelimiters=#%", [](TMemoSettings& s) { s.UserDelimiters = L"#%"; }},
      {"NavigationHistoryOffset=many gives 0", [](TMemoSettings&) {}},
      {"Distance=far gives 10", [](TMemoSettings&) {}},
      {"AutoCompleteDelayValue=250", [](TMemoSettings& s) { s.AutoCompleteDelay = 250; }},
      {"DefaultOpenEncoding=65001", [](TMemoSettings& s) { s.DefaultEncoding = 65001; }},
      {"UndoRedoSize=\u221E has no limit", [](TMemoSettings& s) { s.UndoSize = INT_MAX; }},
      {"MemoFontQuality=99 gives the default quality", [](TMemoSettings&) {}},
      {"FoldBorderColor=16711680", [](TMemoSettings& s) { s.NodeColor = 0xFF0000; }},
      {"GUIFontSize=11", [](TMemoSettings& s) { s.ListFontSize = 11; }},
      {"RemoveTrailing=1", [](TMemoSettings& s) { s.SaveWithoutTrailingSpaces = true; }},
      {"BackupMax=three gives 3", [](TMemoSettings&) {}},
      {"RemoveCharactersString=xyz", [](TMemoSettings& s) { s.RemoveCharsString = L"xyz"; }},
      {"BinaryBytesPerRow=32 and TextAscii=1",
       [](TMemoSettings& s) {
         // The two hex records are separate: 32 bytes per row must reach only the binary one, and
         // the ASCII switch only the text one.
         s.BinaryHex.BytesPerRow = 32;
         s.TextHex.TextAsAscii = true;
       }},
      {"DocumentmapWidth=150.7 is rounded down", [](TMemoSettings& s) { s.DocumentMapWidth = 150; }},
  };
  // The rows set different fields, so their order does not matter; if two set the same field, the
  // last would win.
  for (const TRow& row : rows) row.Expect(expected);

  // Field by field first, so that a wrong one is named.
  EXPECT_EQ(read.ShowRuler, expected.ShowRuler);
  EXPECT_EQ(read.LineNumbers, expected.LineNumbers);
  EXPECT_EQ(read.AllowDragText, expected.AllowDragText);
  EXPECT_EQ(read.ShowIndentLineOnActiveNode, expected.ShowIndentLineOnActiveNode);
  EXPECT_EQ(read.IndentGuideWidth, expected.IndentGuideWidth);
  EXPECT_EQ(read.ForcewrapLength, expected.ForcewrapLength);
  // The WrapAtColumn switch itself is compared only with the whole record below.
  EXPECT_EQ(read.WrapAtColumnValue, expected.WrapAtColumnValue);
  EXPECT_EQ(read.ShowTabs, expected.ShowTabs);
  EXPECT_EQ(read.HighlightFindColor, expected.HighlightFindColor);
  EXPECT_EQ(read.UserDelimiters, expected.UserDelimiters);
  EXPECT_EQ(read.NavigationHistoryOffset, expected.NavigationHistoryOffset);
  EXPECT_EQ(read.CaretScrollDistance, expected.CaretScrollDistance);
  EXPECT_EQ(read.AutoCompleteDelay, expected.AutoCompleteDelay);
  EXPECT_EQ(read.DefaultEncoding, expected.DefaultEncoding);
  // An undo size without a value would fail here too, as it differs from INT_MAX.
  EXPECT_EQ(read.UndoSize, expected.UndoSize);
  EXPECT_EQ(read.FontQuality, expected.FontQuality);
  // 16711680 is 255 * 65536, which is 0xFF0000: the number is taken over with no bytes swapped.
  EXPECT_EQ(read.NodeColor, expected.NodeColor);
  EXPECT_EQ(read.ListFontSize, expected.ListFontSize);
  EXPECT_EQ(read.MaxBackupFiles, expected.MaxBackupFiles);
  EXPECT_EQ(read.RemoveCharsString, expected.RemoveCharsString);
  EXPECT_TRUE(read.BinaryHex == expected.BinaryHex);
  EXPECT_TRUE(read.TextHex == expected.TextHex);
  EXPECT_EQ(read.DocumentMapWidth, expected.DocumentMapWidth);
  // Then the whole record: no key reached a field it does not name.
  EXPECT_TRUE(read == expected);
}

TEST(MemoSettingsFile, WidthsFollowTheMonitorAndAnEmptyUndoSizeIsNone) {
  // 192 is twice 96, so the fixture's guide width of 3 becomes 3 * 192 / 96 = 6.
  const TMemoSettings twice = ReadFixture(192);
  EXPECT_EQ(twice.IndentGuideWidth, 6);
  EXPECT_EQ(twice.IndentLineWidth, 2);
  // 1 * 144 / 96 is 1.5, which must give 1 and not 2.
  EXPECT_EQ(ReadFixture(144).IndentLineWidth, 1) << "the indent line's width is rounded down";

  TMemIniFileW ini(L"");
  // The two keys contradict each other on purpose: the active node's line is asked for while the
  // indent lines are off.
  ini.WriteString(L"EditorMisc", L"IndentLines", L"0");
  ini.WriteString(L"EditorMisc", L"ShowIndentLineOnActiveNode", L"1");
  ini.WriteString(L"EditorMisc", L"UndoRedoSize", L"");
  const TMemoSettings s = ReadMemoSettings(ini, 96);
  EXPECT_FALSE(s.ShowIndentLineOnActiveNode) << "the active node's line needs the indent lines";
  EXPECT_FALSE(s.UndoSize.has_value()) << "an empty undo size leaves the editor's";
  // Overwrites the empty value in the same ini: text that is no number falls back to 100, unlike
  // the empty text, which gives no value.
  ini.WriteString(L"EditorMisc", L"UndoRedoSize", L"lots");
  EXPECT_EQ(ReadMemoSettings(ini, 96).UndoSize, 100);
}

/*
 * Checks the INI classes through TQvMemIniFile: first the typed reads and writes that turn entry
 * text into numbers, dates and bytes, then the handling of sections, keys and duplicates. Most
 * tests build an INI from literal lines with MemIni, call the method under test, and compare
 * either one value read back or the whole content returned by Dump. The numeric and date readers
 * are given a default that differs from every valid result in their tables, so getting the default
 * back shows that the text was refused. The last two tests work in a temporary directory, because
 * they cover loading from and saving to disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/QvIniFiles.h"
#include "platform/Streams.h"
#include "platform/StringList.h"

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// With the byte-order mark, as the settings file is written.
std::string Utf16Bytes(const std::wstring& text) { return "\xFF\xFE" + testsupport::Utf16LE(text); }

// Copies the list into a vector so that one EXPECT_EQ compares count, order and text, and prints
// both sides when they differ.
std::vector<std::wstring> Items(const TStrings& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

// An INI in memory (no file) holding the given lines.
std::unique_ptr<TQvMemIniFile> MemIni(const std::vector<std::wstring>& lines) {
  auto ini = std::make_unique<TQvMemIniFile>(L"");
  TStringList list;
  for (const auto& l : lines) list.Add(l);
  ini->SetStrings(list);
  return ini;
}

// GetStrings closes each section with an empty line, even a section without entries, which is why
// the expected vectors in these tests end in L"".
std::vector<std::wstring> Dump(const TQvMemIniFile& ini) {
  TStringList list;
  ini.GetStrings(list);
  return Items(list);
}

// Only the date fields are set, so the time of day is midnight and the result has no fraction.
// Tests add the time as a part of a day, for example + 0.5 for noon.
TDateTime Date(int y, int m, int d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  return SystemTimeToDateTime(st);
}

}  // namespace

// ---- Typed values of the INI base class -------------------------------------------------------

TEST(CustomIniFile, ReadIntegerFormsAndDefaults) {
  struct Case {
    std::wstring text;
    int expected;
  };
  // An expected 7 means that the text was refused and the default came back. The whole text must
  // be a number: "12abc" is refused, not read as 12, and a prefix without digits ("0x", "$") is
  // refused too. "$FFFFFFFF" fills all 32 bits and reads as -1.
  const std::vector<Case> cases = {
      {L"12", 12},       {L"-12", -12},      {L"0x1F", 31}, {L"0X1f", 31}, {L"$ff", 255},
      {L"$FFFFFFFF", -1}, {L"0x", 7},         {L"$", 7},     {L"12abc", 7}, {L"", 7},
      {L"abc", 7},       {L"1.5", 7},        {L"0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << testing::PrintToString(c.text) << "'");
    auto ini = MemIni({L"[S]", L"k=" + c.text});
    EXPECT_EQ(ini->ReadInteger(L"S", L"k", 7), c.expected);
  }
  // A missing key and a missing section both give the caller's default, here 7 and -3, and neither
  // is an error.
  auto ini = MemIni({L"[S]"});
  EXPECT_EQ(ini->ReadInteger(L"S", L"missing", 7), 7);
  EXPECT_EQ(ini->ReadInteger(L"NoSection", L"k", -3), -3);
}

// Each line is read with both defaults. Equal columns mean that the text decided the result, as
// with "k=0x0", which is zero in hexadecimal and so false twice. Columns that follow the default
// mean that the text was no number, as with "k=yes".
TEST(CustomIniFile, ReadBoolIsAnyNumberButZero) {
  struct Case {
    const wchar_t* line;  // nullptr: key missing
    bool withDefaultFalse;
    bool withDefaultTrue;
  };
  const std::vector<Case> cases = {
      {L"k=1", true, true},   {L"k=0", false, false}, {L"k=2", true, true},   {L"k=5", true, true},
      {L"k=-1", true, true},  {L"k=0x0", false, false}, {L"k=", false, true}, {L"k=yes", false, true},
      {L"k", false, true},    {nullptr, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << (c.line ? testing::PrintToString(std::wstring(c.line)) : "none"));
    // With nullptr the section holds no line at all, which differs from the row L"k", where a line
    // is there but has no value.
    auto ini = c.line ? MemIni({L"[S]", c.line}) : MemIni({L"[S]"});
    EXPECT_EQ(ini->ReadBool(L"S", L"k", false), c.withDefaultFalse);
    EXPECT_EQ(ini->ReadBool(L"S", L"k", true), c.withDefaultTrue);
  }
}

// The stored text matters because it is what ends up in the file, so the whole content is compared
// instead of reading the values back.
TEST(CustomIniFile, TypedWritesStoreTheirTextForms) {
  auto ini = MemIni({});
  ini->WriteInteger(L"S", L"neg", -12);
  ini->WriteBool(L"S", L"yes", true);
  ini->WriteBool(L"S", L"no", false);
  ini->WriteFloat(L"S", L"f", -0.25);
  ini->WriteDate(L"S", L"d", Date(2024, 1, 15));
  // A time is a fraction of a day: 13:30:05 is 48605 of 86400 seconds. It is stored in the
  // twelve-hour form, 1:30:05 PM.
  ini->WriteTime(L"S", L"t", (13 * 3600 + 30 * 60 + 5) / 86400.0);
  // The time is written only when there is one: half a day past midnight gives 12:00:00 PM, while
  // the exact midnight on the next line is stored as the bare date.
  ini->WriteDateTime(L"S", L"dt", Date(2024, 1, 15) + 0.5);
  ini->WriteDateTime(L"S", L"midnight", Date(2024, 1, 15));
  EXPECT_EQ(Dump(*ini), (std::vector<std::wstring>{L"[S]", L"neg=-12", L"yes=1", L"no=0", L"f=-0.25",
                                                   L"d=1/15/2024", L"t=1:30:05 PM", L"dt=1/15/2024 12:00:00 PM",
                                                   L"midnight=1/15/2024", L""}));
}

TEST(CustomIniFile, FloatsDatesAndTimesReadBackOrGiveTheDefault) {
  struct Case {
    std::wstring text;
    double asFloat, asDate, asTime, asDateTime;  // -1: the default
  };
  const double jan15 = Date(2024, 1, 15);
  const double t1330 = (13 * 3600 + 30 * 60) / 86400.0;
  // Each text goes through all four readers. A plain date is also a date-time at midnight, and a
  // plain time is also a date-time with day number zero, but a text holding both is accepted by
  // ReadDateTime alone. Days are checked against the month, so 2/30/2024 is refused and does not
  // roll over into March.
  const std::vector<Case> cases = {
      {L"1.5", 1.5, -1, -1, -1},
      {L"1e3", 1000, -1, -1, -1},
      {L"1/15/2024", -1, jan15, -1, jan15},
      {L"1/15/24", -1, jan15, -1, jan15},
      {L"1:30 PM", -1, -1, t1330, t1330},
      {L"13:30:00", -1, -1, t1330, t1330},
      {L"1/15/2024 1:30:00 PM", -1, -1, -1, jan15 + t1330},
      {L"13/45/2024", -1, -1, -1, -1},
      {L"2/30/2024", -1, -1, -1, -1},
      {L"25:00", -1, -1, -1, -1},
      {L"1:30 XM", -1, -1, -1, -1},
      {L"abc", -1, -1, -1, -1},
      {L"", -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(c.text));
    auto ini = MemIni({L"[S]", L"k=" + c.text});
    // The default is passed through unchanged and can be compared exactly. Computed values get a
    // tolerance of 1e-9 days, which is less than a tenth of a millisecond.
    auto expect = [](double got, double want) {
      if (want == -1)
        EXPECT_EQ(got, -1);
      else
        EXPECT_NEAR(got, want, 1e-9);
    };
    expect(ini->ReadFloat(L"S", L"k", -1), c.asFloat);
    expect(ini->ReadDate(L"S", L"k", -1), c.asDate);
    expect(ini->ReadTime(L"S", L"k", -1), c.asTime);
    expect(ini->ReadDateTime(L"S", L"k", -1), c.asDateTime);
  }
}

TEST(CustomIniFile, BinaryStreamsAsHexDigits) {
  // The value of "bad" starts with one valid pair, 0A, so that the test can tell bytes decoded
  // before the error from none at all.
  auto ini = MemIni({L"[S]", L"empty=", L"bad=0AZZ41"});
  TMemoryStream source;
  const uint8_t bytes[] = {0x00, 0xAB, 0xFF, 0x10};
  source.WriteBuffer(bytes, 4);
  source.SetPosition(1);  // written from the position on
  ini->WriteBinaryStream(L"S", L"bin", source);
  // The position was 1, so the first byte, 00, is left out and the other three become two digits
  // each.
  EXPECT_EQ(ini->ReadString(L"S", L"bin", L""), L"ABFF10");

  TMemoryStream target;
  // The return value is the number of bytes put into the target, so an empty value gives 0.
  EXPECT_EQ(ini->ReadBinaryStream(L"S", L"bin", target), 3);
  EXPECT_EQ(target.GetBytes(), (std::vector<uint8_t>{0xAB, 0xFF, 0x10}));
  TMemoryStream other;
  EXPECT_EQ(ini->ReadBinaryStream(L"S", L"empty", other), 0);
  EXPECT_EQ(ini->ReadBinaryStream(L"S", L"bad", other), 1);  // decoding stops at "ZZ"
  EXPECT_EQ(other.GetBytes(), (std::vector<uint8_t>{0x0A}));
}

TEST(CustomIniFile, SectionsByPrefixIgnoreCaseOfAToZ) {
  auto ini = MemIni({L"[Syntax.C]", L"[Other]", L"[syntax.Pas]", L"[Syn]"});
  TStringList list;
  list.Add(L"old");
  // The list is replaced, so "old" disappears. The prefix includes the dot, which keeps "Syn" out,
  // and matching names come back whole and in the case they were written in.
  ini->ReadSections(L"SYNTAX.", list);
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"Syntax.C", L"syntax.Pas"}));
}

// ---- TQvMemIniFile ------------------------------------------------------------------------------

TEST(QvMemIniFile, LinesKeepTheirValuesAsWritten) {
  struct Case {
    const char* what;
    std::vector<std::wstring> lines;
    std::wstring section, key, expected;
  };
  // The line is split at its first equals sign: the key is trimmed, but the value keeps its blanks
  // and any further equals signs. Where a key or a section occurs twice, the last one answers.
  const std::vector<Case> cases = {
      {"blanks around key and value", {L"[S]", L"  key  =  value  "}, L"S", L"key", L"  value  "},
      {"a=b=c", {L"[S]", L"a=b=c"}, L"S", L"a", L"b=c"},
      {"empty value is a value", {L"[S]", L"k="}, L"S", L"k", L""},
      {"bare line has none", {L"[S]", L"k"}, L"S", L"k", L"def"},
      {"last of duplicate keys", {L"[S]", L"k=1", L"k=2"}, L"S", L"k", L"2"},
      {"second of duplicate sections", {L"[S]", L"k=1", L"[s]", L"k=2"}, L"S", L"k", L"2"},
      {"names without case", {L"[Sec]", L"Key=1"}, L"SEC", L"KEY", L"1"},
      {"trimmed section name", {L"[ S ]", L"k=1"}, L"S", L"k", L"1"},
      {"lines before a header dropped", {L"k=0", L"[S]"}, L"S", L"k", L"def"},
      {"comments dropped", {L"[S]", L";k=1"}, L"S", L";k", L"def"},
      {"missing section", {L"[S]", L"k=1"}, L"T", L"k", L"def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ini = MemIni(c.lines);
    // The default "def" separates a value that is present but empty, as in "k=", from a key that
    // has no value or does not exist.
    EXPECT_EQ(ini->ReadString(c.section, c.key, L"def"), c.expected);
  }
}

TEST(QvMemIniFile, WritesGoToTheLastOfDuplicatesAndNothingIsLost) {
  auto ini = MemIni({L"[S]", L"k=1", L"x", L"[S]", L"k=2", L"k=3"});
  // The lower-case name finds the second [S], and within it the last k, so k=3 becomes k=4. The
  // first section and k=2 stay as they were.
  ini->WriteString(L"s", L"k", L"4");
  ini->WriteString(L"S", L"new", L"5");
  // A section that does not exist yet is created at the end.
  ini->WriteString(L"T", L"a", L"6");
  EXPECT_EQ(Dump(*ini), (std::vector<std::wstring>{L"[S]", L"k=1", L"x", L"", L"[S]", L"k=2", L"k=4", L"new=5",
                                                   L"", L"[T]", L"a=6", L""}));
  TStringList names;
  // Only the last [S] is listed, with a name for each of its lines, so the duplicate k appears
  // twice.
  ini->ReadSection(L"S", names);
  EXPECT_EQ(Items(names), (std::vector<std::wstring>{L"k", L"k", L"new"}));
  // The final true appends to the list, so the names from S stay in front of the one from T.
  ini->ReadSectionNames(L"T", names, true);
  EXPECT_EQ(Items(names), (std::vector<std::wstring>{L"k", L"k", L"new", L"a"}));
  // A bare line has an empty name.
  auto first = MemIni({L"[S]", L"x", L"k=1"});
  first->ReadSection(L"S", names);
  EXPECT_EQ(Items(names), (std::vector<std::wstring>{L"", L"k"}));
}

TEST(QvMemIniFile, SetSectionMoveAndSort) {
  TStringList list;
  for (const wchar_t* s : {L"", L";x", L"a"}) list.Add(s);
  auto ini = MemIni({L"[S]", L"old=1", L"[T]", L"t=1"});
  // The new lines replace the old content, so old=1 is gone, and the section now stands after [T].
  // The comment line is dropped, while the empty line is kept as an entry without a value.
  ini->SetSection(L"S", list, true);
  EXPECT_EQ(Dump(*ini), (std::vector<std::wstring>{L"[T]", L"t=1", L"", L"[S]", L"1=", L"1=a", L""}));

  struct Move {
    bool up;
    int index;
    std::vector<std::wstring> expected;
  };
  // Indexes count from 0. Moving up index 1 swaps b with a. A move that would leave the section
  // (up from 0, down from 2) and an index outside it (3 or -1) change nothing.
  const std::vector<Move> moves = {
      {true, 0, {L"a=1", L"b=2", L"c=3"}},  {true, 1, {L"b=2", L"a=1", L"c=3"}},
      {true, 2, {L"a=1", L"c=3", L"b=2"}},  {true, 3, {L"a=1", L"b=2", L"c=3"}},
      {false, 2, {L"a=1", L"b=2", L"c=3"}}, {false, 0, {L"b=2", L"a=1", L"c=3"}},
      {false, -1, {L"a=1", L"b=2", L"c=3"}},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << (m.up ? "up " : "down ") << m.index);
    // Every move starts from a fresh INI, so no row depends on the order left by the row before.
    auto three = MemIni({L"[S]", L"a=1", L"b=2", L"c=3"});
    if (m.up)
      three->MoveSectionUp(L"S", m.index);
    else
      three->MoveSectionDown(L"S", m.index);
    TStringList values;
    three->ReadSectionValues(L"S", values);
    EXPECT_EQ(Items(values), m.expected);
  }

  // Sorting keeps every line, duplicates and bare lines included, in locale order without case.
  auto unsorted = MemIni({L"[S]", L"b=2", L"bare", L"A=1", L"b=1", L"[T]"});
  // The two b entries end up ordered by value, b=1 before b=2, so the sort looks at the whole line
  // and not just at the key.
  unsorted->SortSection(L"S");
  EXPECT_EQ(Dump(*unsorted), (std::vector<std::wstring>{L"[S]", L"A=1", L"b=1", L"b=2", L"bare", L"", L"[T]", L""}));
}

TEST(QvMemIniFile, RenameSectionEraseAndCaseRule) {
  auto ini = MemIni({L"[A]", L"k=1", L"[B]", L"K=2"});
  ini->RenameSection(L"A", L"B");  // the other B stays; lookups find the last
  EXPECT_EQ(ini->GetSectionCount(), 2);
  EXPECT_EQ(ini->ReadString(L"B", L"k", L""), L"2");
  // Only the last B is erased. The section that used to be A is then the last one, so the next
  // lookup gives its 1.
  ini->EraseSection(L"b");
  EXPECT_EQ(ini->ReadString(L"B", L"k", L""), L"1");
  EXPECT_TRUE(ini->SectionExists(L"B"));

  // The switch takes effect on content already loaded: the names must now match exactly, and
  // setting it back to false makes b and K match again.
  ini->SetCaseSensitive(true);
  EXPECT_EQ(ini->ReadString(L"b", L"k", L"def"), L"def");
  EXPECT_EQ(ini->ReadString(L"B", L"K", L"def"), L"def");
  EXPECT_EQ(ini->ReadString(L"B", L"k", L"def"), L"1");
  ini->SetCaseSensitive(false);
  EXPECT_EQ(ini->ReadString(L"b", L"K", L"def"), L"1");
  // Deletion follows the same case rule as reading, so K removes the entry written as k.
  ini->DeleteKey(L"B", L"K");
  EXPECT_EQ(ini->ReadString(L"B", L"k", L"def"), L"def");
}

// Like every INI class built on the base class, a section counts as existing when it holds a line;
// a header alone does not.
TEST(QvMemIniFile, SectionExistsWhenItHoldsALine) {
  // Lookups go to the last section of a name, so an earlier [S] with lines does not help when the
  // last one is empty.
  struct Case {
    const char* name;
    std::vector<std::wstring> lines;
    bool exists;
  } cases[] = {
      {"entry", {L"[S]", L"k=1"}, true},
      {"bare line", {L"[S]", L"bare"}, true},
      {"empty value", {L"[S]", L"k="}, true},
      {"header alone", {L"[S]"}, false},
      {"header alone before another section", {L"[S]", L"[T]", L"k=1"}, false},
      {"the last of two sections is asked", {L"[S]", L"k=1", L"[S]"}, false},
      {"the last of two sections holds a line", {L"[S]", L"[S]", L"k=1"}, true},
      {"other letter case", {L"[s]", L"k=1"}, true},
      {"no sections", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemIni(c.lines)->SectionExists(L"S"), c.exists);
  }
}

TEST(QvMemIniFile, SectionExistsFollowsWritesAndDeletions) {
  auto ini = MemIni({});
  ini->WriteString(L"S", L"k", L"1");
  EXPECT_TRUE(ini->SectionExists(L"S"));
  ini->DeleteKey(L"S", L"k");  // the header stays, with no line under it
  // The count includes empty sections, so a section can be counted here and still not exist for
  // SectionExists.
  EXPECT_EQ(ini->GetSectionCount(), 1);
  EXPECT_FALSE(ini->SectionExists(L"S"));
  // SectionExists agrees with what the base class answers through ReadSection.
  TStringList names;
  ini->ReadSection(L"S", names);
  EXPECT_EQ(names.GetCount(), 0);
}

TEST(QvMemIniFile, UpdateFileWritesUtf16WhateverItRead) {
  testsupport::TempDir dir;
  const std::wstring name = dir.File(L"in.ini");
  // The input mixes what the loader must accept: a UTF-8 mark, a comment, blanks around key and
  // value, and lines ended by CR LF, by LF alone and by CR alone.
  WriteBytes(name, "\xEF\xBB\xBF;comment\r\n[S]\r\n  k =  v\xC3\xA9 \r\nbare\n[T]\rx=1");
  TQvMemIniFile ini(name);
  EXPECT_EQ(ini.ReadString(L"S", L"k", L""), L"  v\u00E9 ");
  ini.WriteString(L"T", L"y", L"2");
  ini.UpdateFile();
  // Saving writes the parsed content and not the original text: the comment and the blanks around
  // the key are gone, the value's blanks remain, and every line ends in CR LF.
  EXPECT_EQ(ReadBytes(name), Utf16Bytes(L"[S]\r\nk=  v\u00E9 \r\nbare\r\n\r\n[T]\r\nx=1\r\ny=2\r\n\r\n"));

  // Rename without reload keeps the content for a new file; with reload reads that file.
  const std::wstring copy = dir.File(L"copy.ini");
  ini.Rename(copy, false);
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(copy), ReadBytes(name));
  // Reloading from a file that does not exist empties the INI; the old content is not kept.
  ini.Rename(dir.File(L"missing.ini"), true);
  EXPECT_EQ(ini.GetSectionCount(), 0);
  ini.Rename(name, true);
  EXPECT_EQ(ini.ReadString(L"T", L"y", L""), L"2");
}

TEST(QvMemIniFile, MissingFileGivesAnEmptyIni) {
  testsupport::TempDir dir;
  TQvMemIniFile ini(dir.File(L"none.ini"));
  EXPECT_EQ(ini.GetSectionCount(), 0);
  EXPECT_FALSE(ini.SectionExists(L"S"));
  // ReadBytes gives "<missing>" for a file that is not there, which tells it apart from an empty
  // file.
  EXPECT_EQ(ReadBytes(dir.File(L"none.ini")), "<missing>");  // nothing written by reading
}

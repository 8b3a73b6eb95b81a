// The user abbreviation file: lookups by highlighter, names for the completion list, the stored
// line-break and tab marks, reloading after an edit, and the errors of a damaged file.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "emmet/UserAbbreviations.h"
#include "platform/SysUtils.h"

namespace {

const std::wstring kBreak = {0x00C2, 0x00A0, 0x00C2, 0x00BB, 0x00C2, 0x00A0};
const std::wstring kTab = {0x00C2, 0x00A6};

// The first child of the container is a heading the reader skips, even with a group's name.
std::wstring FileText(const std::wstring& htmlValue) {
  return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         L"<clips><list>\r\n"
         L"  <head text=\"Html\"><item text=\"skipped\" valueA=\"%%x\"/></head>\r\n"
         L"  <group text=\"Html\">\r\n"
         L"    <item text=\"dv\" valueA=\"" + htmlValue + L"\"/>\r\n"
         L"    <item text=\"dv\" valueA=\"second\"/>\r\n"
         L"    <item text=\"sp\" valueA=\"&lt;span&gt;\"/>\r\n"
         L"  </group>\r\n"
         L"  <group text=\"HTML\"><item text=\"upper\" valueA=\"u\"/></group>\r\n"
         L"  <group text=\"Html\"><item text=\"later\" valueA=\"l\"/></group>\r\n"
         L"  <group text=\"Text File\"><item text=\"t\" valueA=\"plain\"/></group>\r\n"
         L"</list></clips>\r\n";
}

void Write(const std::wstring& name, const std::wstring& text, WORD second) {
  testsupport::WriteBytes(name, UTF8Encode(text));
  // A last-write time of its own for each version, whatever the clock's resolution.
  SYSTEMTIME st{2026, 1, 0, 2, 10, 0, second, 0};
  FILETIME ft{};
  SystemTimeToFileTime(&st, &ft);
  HANDLE h = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
}

}  // namespace

TEST(UserAbbreviations, LookupIsExactAndTakesTheFirstMatches) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"Abbreviations.XML");
  Write(file, FileText(L"%%" + kBreak + L"a=@tab" + kBreak + L"%%" + kBreak + L"&lt;div&gt;" + kTab + L"x&lt;/div&gt;"), 1);
  TUserAbbreviations abbreviations(file);
  EXPECT_EQ(UTF8Encode(abbreviations.Lookup(L"Html", L"dv")), "%%\r\na=@tab\r\n%%\r\n<div>\tx</div>");
  EXPECT_EQ(UTF8Encode(abbreviations.Lookup(L"Html", L"sp")), "<span>");
  EXPECT_EQ(abbreviations.Lookup(L"Text File", L"t"), L"plain");
  // Only the first group of the name is searched; the name and the abbreviation match exactly.
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"later"), L"");
  EXPECT_EQ(abbreviations.Lookup(L"html", L"dv"), L"");
  EXPECT_EQ(abbreviations.Lookup(L"HTML", L"upper"), L"u");
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"DV"), L"");
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"skipped"), L"");
  EXPECT_EQ(abbreviations.Lookup(L"Css", L"dv"), L"");
}

TEST(UserAbbreviations, NamesIgnoreCaseOfTheHighlighter) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"Abbreviations.XML");
  Write(file, FileText(L"v"), 1);
  TUserAbbreviations abbreviations(file);
  TStringList names;
  names.Add(L"old");
  abbreviations.GetNames(L"hTmL", names, false);
  EXPECT_EQ(UTF8Encode(names.GetCommaText()), "dv,dv,sp");
  abbreviations.GetNames(L"text file", names, true);
  EXPECT_EQ(UTF8Encode(names.GetCommaText()), "dv,dv,sp,t");
}

TEST(UserAbbreviations, AnEditedFileIsReadAgainAndADamagedOneSaysSo) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"Abbreviations.XML");
  TUserAbbreviations abbreviations(file);
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"dv"), L"");  // no file yet
  Write(file, FileText(L"first"), 1);
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"dv"), L"first");
  Write(file, FileText(L"edited"), 2);
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"dv"), L"edited");
  Write(file, L"<clips><list><group text=\"Html\">", 3);
  EXPECT_THROW(abbreviations.Lookup(L"Html", L"dv"), EXMLDocError);
  // A document without abbreviations gives nothing, and a repaired file is read again.
  Write(file, L"<clips/>", 4);
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"dv"), L"");
  Write(file, FileText(L"repaired"), 5);
  EXPECT_EQ(abbreviations.Lookup(L"Html", L"dv"), L"repaired");
}

// Language texts: the active file, a caller's default, then English; and which file a language
// name loads.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "app/Language.h"
#include "app/ShellGlobals.h"
#include "platform/FileUtils.h"

namespace {

// A settings folder with English, German (main and "User defined") and French files.
class LanguageTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Dir.Path() + L"\\Language\\User defined"));
    Write(L"\\Language\\eng.ini", "[Messages]\r\n001=English one\r\n002=English two\r\n003=English three\r\n");
    Write(L"\\Language\\deu.ini", "[Messages]\r\n001=Deutsch eins (Haupt)\r\n");
    Write(L"\\Language\\User defined\\deu.ini", "\xEF\xBB\xBF[Messages]\r\n001=Deutsch \xC3\xBC" "ber\r\n002=\r\n");
    Write(L"\\Language\\fra.ini", "[Messages]\r\n001=Fran\xC3\xA7" "ais un\r\n");
  }
  void TearDown() override {
    LanguageIni.reset();
    EnglishLanguageIni.reset();
  }
  void Write(const std::wstring& Rel, const std::string& Bytes) {
    ASSERT_TRUE(testsupport::WriteBytes(Dir.Path() + Rel, Bytes));
  }
  testsupport::TempDir Dir;
};

TEST_F(LanguageTexts, LookupFallsBackFromTheActiveFileToTheDefaultToEnglish) {
  ASSERT_TRUE(LoadLanguage(Dir.Path(), L"deu.ini"));
  struct TCase {
    const wchar_t* Section;
    const wchar_t* Key;
    const wchar_t* Default;
    const wchar_t* Expected;
  } cases[] = {
      {L"Messages", L"001", L"", L"Deutsch \u00FCber"},  // the "User defined" file wins
      {L"Messages", L"001", L"Default", L"Deutsch \u00FCber"},
      {L"Messages", L"002", L"", L"English two"},        // empty in the active file
      {L"Messages", L"003", L"", L"English three"},      // missing in the active file
      {L"Messages", L"003", L"Could not open the file!", L"Could not open the file!"},  // default wins
      {L"Messages", L"999", L"", L""},
      {L"Messages", L"999", L"Default", L"Default"},
      {L"", L"001", L"Default", L"Default"},  // no section or key: the default as it is
      {L"Messages", L"", L"", L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::wstring(c.Section) + L"/" + c.Key + L"/" + c.Default);
    EXPECT_EQ(LanguageText(c.Section, c.Key, c.Default), c.Expected);
  }
}

TEST_F(LanguageTexts, EnglishIsLoadedAsFallbackOnlyForOtherLanguages) {
  ASSERT_TRUE(LoadLanguage(Dir.Path(), L"eng.ini"));
  EXPECT_EQ(EnglishLanguageIni, nullptr);
  EXPECT_EQ(LanguageText(L"Messages", L"001"), L"English one");

  // The English name in other letter case counts as another language.
  // (the file system finds eng.ini under that name without regard to case)
  ASSERT_TRUE(LoadLanguage(Dir.Path(), L"ENG.INI"));
  EXPECT_NE(EnglishLanguageIni, nullptr);

  // Switching between two other languages keeps one fallback.
  ASSERT_TRUE(LoadLanguage(Dir.Path(), L"fra.ini"));
  EXPECT_EQ(LanguageText(L"Messages", L"001"), L"Fran\u00E7ais un");
  EXPECT_EQ(LanguageText(L"Messages", L"002"), L"English two");
  ASSERT_TRUE(LoadLanguage(Dir.Path(), L"deu.ini"));
  EXPECT_EQ(LanguageText(L"Messages", L"003"), L"English three");
  ASSERT_TRUE(LoadLanguage(Dir.Path(), L"eng.ini"));
  EXPECT_EQ(EnglishLanguageIni, nullptr);
}

TEST_F(LanguageTexts, AMissingLanguageFileKeepsThePreviousTexts) {
  ASSERT_TRUE(LoadLanguage(Dir.Path(), L"fra.ini"));
  EXPECT_FALSE(LoadLanguage(Dir.Path(), L"xyz.ini"));
  EXPECT_FALSE(LoadLanguage(Dir.Path(), L""));
  EXPECT_EQ(LanguageText(L"Messages", L"001"), L"Fran\u00E7ais un");
  EXPECT_EQ(LanguageFilePath(Dir.Path(), L"deu.ini"), Dir.Path() + L"\\Language\\User defined\\deu.ini");
  EXPECT_EQ(LanguageFilePath(Dir.Path(), L"fra.ini"), Dir.Path() + L"\\Language\\fra.ini");
}

}  // namespace

namespace {

TEST(ShippedLanguage, TheEnglishFileBesideTheProgramHoldsTheShellTexts) {
  const std::wstring folder = testsupport::WinePath(FENWIX_BIN_DIR);
  ASSERT_TRUE(LoadLanguage(folder, kEnglishLanguageFile));
  struct TCase {
    const wchar_t* Section;
    const wchar_t* Key;
    const wchar_t* Expected;
  } cases[] = {{L"Menu", L"m00", L"&File"}, {L"Hints", L"001", L"New"}, {L"Misc", L"130", L"Clear list"}};
  for (const TCase& c : cases) EXPECT_EQ(LanguageText(c.Section, c.Key), c.Expected) << c.Key;
  LanguageIni.reset();
}

// The texts the program reads with no built-in text of its own: without them in the English
// file a question or label would show nothing where its words belong (the missing-file question
// showed only the path). The menus' captions are checked by the menu tests.
TEST(ShippedLanguage, TheEnglishFileHoldsEveryTextTheProgramHasNoDefaultFor) {
  const std::wstring folder = testsupport::WinePath(FENWIX_BIN_DIR);
  ASSERT_TRUE(LoadLanguage(folder, kEnglishLanguageFile));
  const struct {
    const wchar_t* Section;
    std::vector<const wchar_t*> Keys;
  } read[] = {
      // The missing-file question, the changed- and deleted-file questions, the language list.
      {L"Messages", {L"011", L"094", L"065", L"067", L"112", L"162"}},
      {L"Buttons", {L"200"}},
      // The open and save dialogs, the recent files' clear entry, the encoding panel.
      {L"Misc", {L"123", L"130", L"411", L"475"}},
      {L"FTP", {L"102", L"251", L"486"}},
      // The document types of the status bar.
      {L"Templates", {L"0001", L"0002", L"0003", L"0005", L"013"}},
      // The tab's hint.
      {L"Hints", {L"322", L"323", L"324", L"325", L"326", L"327", L"328", L"329", L"331"}},
      // The search results' header.
      {L"FindReplace", {L"114", L"116", L"118", L"136", L"170", L"189"}},
  };
  for (const auto& r : read)
    for (const wchar_t* key : r.Keys)
      EXPECT_FALSE(LanguageText(r.Section, key).empty()) << testing::PrintToString(std::wstring(r.Section) + L"/" + key);
  LanguageIni.reset();
}

}  // namespace

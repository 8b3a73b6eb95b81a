// Language texts: the active file, a caller's default, then English; and which file a language
// name loads.
#include <gtest/gtest.h>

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

}  // namespace

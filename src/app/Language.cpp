/*
 * Looks up interface texts in two shared INI objects, LanguageIni for the active language and
 * EnglishLanguageIni as the fallback, which LoadLanguage fills. Either may be null, and a lookup
 * then still gives the caller's default. LoadLanguage finds the file first and touches the shared
 * objects only when there is one. Texts fetched earlier are copies, so they must be read again
 * after a change of language.
 */
#include "app/Language.h"

#include "app/ShellGlobals.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"

namespace {

std::wstring ReadFrom(TMemIniFileW* Ini, const std::wstring& ASection, const std::wstring& AKey,
                      const std::wstring& ADefault) {
  return Ini ? Ini->ReadString(ASection, AKey, ADefault) : ADefault;
}

}  // namespace

void ReadLanguageText(const std::wstring& ASection, const std::wstring& AKey, const std::wstring& ADefault,
                      std::wstring& AValue) {
  if (ASection.empty() || AKey.empty()) {
    AValue = ADefault;
    return;
  }
  AValue = ReadFrom(LanguageIni.get(), ASection, AKey, ADefault);
  // Also reached when the active file holds the key with nothing after "=": the default does not
  // replace that empty text, but English may.
  if (AValue.empty() && EnglishLanguageIni) AValue = ReadFrom(EnglishLanguageIni.get(), ASection, AKey, ADefault);
}

std::wstring LanguageText(const std::wstring& ASection, const std::wstring& AKey, const std::wstring& ADefault) {
  std::wstring value;
  ReadLanguageText(ASection, AKey, ADefault, value);
  return value;
}

std::wstring LanguageFilePath(const std::wstring& SettingsFolder, const std::wstring& Name) {
  if (Name.empty()) return std::wstring();
  const std::wstring user = SettingsFolder + L"\\Language\\User defined\\" + Name;
  if (FileExists(user)) return user;
  const std::wstring main = SettingsFolder + L"\\Language\\" + Name;
  return FileExists(main) ? main : std::wstring();
}

bool LoadLanguage(const std::wstring& SettingsFolder, const std::wstring& Name) {
  const std::wstring path = LanguageFilePath(SettingsFolder, Name);
  if (path.empty()) return false;
  const bool english = Name == kEnglishLanguageFile;  // exact: "ENG.INI" is loaded as another language
  // With English active a second copy would only repeat the same lookup.
  if (english) EnglishLanguageIni.reset();
  if (!LanguageIni) LanguageIni = std::make_unique<TMemIniFileW>(std::wstring(), TEncoding::UTF8());
  LanguageIni->Clear();
  try {
    LanguageIni->Rename(path, true);
  } catch (const Exception&) {
    // An unreadable file leaves the language without texts; the defaults and English remain.
  }
  if (!english) {
    try {
      EnglishLanguageIni =
          std::make_unique<TMemIniFileW>(SettingsFolder + L"\\Language\\" + kEnglishLanguageFile, TEncoding::UTF8());
    } catch (const Exception&) {
      // A failed load assigns nothing, so an earlier English object would otherwise stay in use.
      EnglishLanguageIni.reset();
    }
  }
  return true;
}

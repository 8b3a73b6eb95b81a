#pragma once
// Language texts. Every user-interface text is looked up by section and key in the active
// language file ("\Language\<id>.ini", a file of the same name in "\Language\User defined\"
// winning). The text a caller passes is only a default; the English file is consulted when both
// the active file and the caller's default are empty.
#include <string>

constexpr wchar_t kEnglishLanguageFile[] = L"eng.ini";

// The lookup of TMainForm::ReadWideString over LanguageIni and EnglishLanguageIni.
void ReadLanguageText(const std::wstring& ASection, const std::wstring& AKey, const std::wstring& ADefault,
                      std::wstring& AValue);
std::wstring LanguageText(const std::wstring& ASection, const std::wstring& AKey,
                          const std::wstring& ADefault = std::wstring());

// The file of language Name ("deu.ini") under the settings folder: the "User defined" copy when it
// exists, else the main folder's file; empty when neither exists.
std::wstring LanguageFilePath(const std::wstring& SettingsFolder, const std::wstring& Name);

// Makes Name the active language: LanguageIni (created when missing) is refilled from its file,
// and the English fallback is loaded unless Name is exactly "eng.ini". A language without a file
// changes nothing (False).
bool LoadLanguage(const std::wstring& SettingsFolder, const std::wstring& Name);

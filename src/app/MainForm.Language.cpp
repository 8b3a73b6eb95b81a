// Language texts of the main window and its message box.
#include "app/Language.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "platform/Application.h"

void TMainForm::ReadWideString(const std::wstring& ASection, const std::wstring& AKey, const std::wstring& ADefault,
                               std::wstring& AValue) {
  ReadLanguageText(ASection, AKey, ADefault, AValue);
}

void TMainForm::SetLanguage() {
  const std::wstring name = SettingsIni ? SettingsIni->ReadString(L"Customize", L"Language", kEnglishLanguageFile)
                                        : std::wstring(kEnglishLanguageFile);
  LoadLanguage(GetSettingsFolder(), name);
  SetMenuBarCaptions();
  // The captions and hints of menus, toolbar and search bar are set here once those exist.
}

int TMainForm::Prompt(const std::wstring& ACaption, const std::wstring& APrompt, TMsgDlgButtons AButtons,
                      TMsgDlgType AType, int, int) {
  try {
    return MessageDlg(APrompt, AType, AButtons, ACaption);
  } catch (const std::exception& E) {
    try {
      MessageDlg(ExceptionMessage(E), TMsgDlgType::mtError, mbOK);
    } catch (...) {
      // Nothing more can be shown; the caller treats 0 as no answer.
    }
    return 0;
  }
}

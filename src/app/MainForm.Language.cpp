// Language texts of the main window, its message box and the Languages menu.
#include "app/Language.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/FileUtils.h"
#include "platform/Menus.h"
#include "platform/StringList.h"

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

// ---- The Languages menu ------------------------------------------------------------------------

void TMainForm::LanguagesMenuClick(TObject*) {
  // Built once; a menu that could not be built is tried again at the next opening.
  if (LanguagesMenu->GetCount() > 0) return;
  const std::wstring list = GetSettingsFolder() + L"\\language\\_list.ver";
  if (!FileExists(list)) {
    MessageDlg(LanguageText(L"Messages", L"162") + L"\r\n\r\n" + list, TMsgDlgType::mtError, mbOK);
    return;
  }
  const std::wstring current =
      SettingsIni ? SettingsIni->ReadString(L"Customize", L"Language", kEnglishLanguageFile) : kEnglishLanguageFile;
  TIniFileUTF16 languages(list);
  TStringList ids;
  ids.SetCaseSensitive(false);
  ids.SetSorted(true);
  languages.ReadSections(ids);
  FLanguageIds.clear();
  for (int i = 0; i < ids.GetCount(); ++i) {
    const std::wstring id = ids.Get(i);
    const std::wstring name = languages.ReadString(id, L"Name", L"");
    if (name.empty()) continue;
    auto* item = new TMenuItem(this);
    item->SetCaption(L"[" + id + L"] - " + name);
    item->SetRadioItem(true);
    item->SetOnClick([this](TObject* Sender) { LanguageItemClick(Sender); });
    LanguagesMenu->Add(item);
    item->SetChecked(id + L".ini" == current);
    FLanguageIds.push_back(id);
  }
}

void TMainForm::LanguageItemClick(TObject* Sender) {
  const int index = LanguagesMenu->IndexOf(dynamic_cast<TMenuItem*>(Sender));
  if (index < 0 || index >= static_cast<int>(FLanguageIds.size())) return;
  const std::wstring file = FLanguageIds[static_cast<size_t>(index)] + L".ini";
  // Only the main language folder counts: a "User defined" copy alone is no language to choose.
  if (!FileExists(GetSettingsFolder() + L"\\language\\" + file)) return;
  SettingsIni->WriteString(L"Customize", L"Language", file);
  LanguagesMenu->GetItem(index)->SetChecked(true);
  SetLanguage();
  SetModeStatus();
}

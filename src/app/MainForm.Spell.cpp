// Spell checking in the main window: the one spell checker of the window answers the editors'
// spelling questions, the Environment menu's dictionary submenu chooses its dictionary (one
// ".aff"/".dic" pair of "\Spell\" in the settings folder), and the editor's context menu offers
// suggestions for the misspelt word at the caret and adds words.
#include <algorithm>

#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

constexpr intptr_t kDictionaryTag = 10;    // a dictionary entry of the dictionary menu
constexpr intptr_t kNoDictionaryTag = 11;  // its "(None)" entry
// The value equals kDictionaryTag without harm, since one tag is read on entries of the dictionary
// submenu and the other on entries of the context menu.
constexpr intptr_t kSuggestionTag = 10;    // a suggestion entry of the context menu

std::wstring SpellFolder() { return GetSettingsFolder() + L"\\Spell\\"; }

}  // namespace

// FSpellLanguage changes only after Open or Close has returned. When Open throws, the former name
// stays and StoreDictionaryChoice goes on saving that one.
void TMainForm::LoadSpellDictionary(bool bLoad, const std::wstring& Name) {
  if (bLoad)
    FBEHunspell1->Open(SpellFolder() + Name + L".aff", SpellFolder() + Name + L".dic");
  else
    FBEHunspell1->Close();
  FSpellLanguage = Name;
}

void TMainForm::OnMemoAllowSpellCheck(TObject*, bool& Allow) {
  Allow = !FClosingApplication && SettingsIni && FBEHunspell1 && FBEHunspell1->GetLoaded() &&
          SettingsIni->ReadBool(L"Customize", L"SpellUnderline", true);
}

void TMainForm::OnMemoSpellCheck(TObject*, const std::wstring& Word, TStringList* List, bool& MisSpelled) {
  MisSpelled = false;
  if (FClosingApplication || Word.empty() || !FBEHunspell1 || !FBEHunspell1->GetLoaded()) return;
  if (FBEHunspell1->Spell(Word)) return;
  // The verdict is set before the suggestions are fetched, so a failure in Suggest still reports
  // the word as misspelt. A null List asks for the verdict alone.
  MisSpelled = true;
  if (!List) return;
  List->Clear();
  try {
    for (const std::wstring& suggestion : FBEHunspell1->Suggest(Word)) List->Add(suggestion);
  } catch (const std::exception&) {
    // Suggestions are a help: the list keeps what was obtained.
  }
}

void TMainForm::RenewSpellCheckAll() {
  // Without a dictionary no pass runs that would empty the marks of the one before.
  const bool none = !FBEHunspell1 || !FBEHunspell1->GetLoaded();
  ForEachDocument([none](TQvMemo& memo) {
    memo.SetSpellLanguage(std::wstring());
    memo.SetUpdateSyntax(true);
    memo.SetUpdateFolding(true);
    memo.SetDoThreadInvalidate(true);
    if (none) {
      memo.GetInternalLines()->ClearSSA();
      memo.Invalidate();
    }
  });
}

void TMainForm::FillSpellersMenu() {
  emiSpellers->Clear();
  std::vector<std::wstring> names;
  for (const TSearchRec& file : FindFiles(SpellFolder() + L"*.aff", faAnyFile & ~faDirectory)) {
    if (file.Attr & faDirectory) continue;
    // The cut is at the last dot, so en.US.aff gives en.US. The result serves as the caption and,
    // in LoadSpellDictionary, as the stem of both file names.
    const size_t dot = file.Name.rfind(L'.');
    const std::wstring name = dot == std::wstring::npos ? file.Name : file.Name.substr(0, dot);
    if (std::none_of(names.begin(), names.end(), [&](const std::wstring& n) { return SameText(n, name); }))
      names.push_back(name);
  }
  // Without a dictionary file the submenu stays empty, with no (None) entry either.
  if (names.empty()) return;
  auto add = [this](const std::wstring& Caption, intptr_t Tag) {
    auto* item = new TMenuItem(this);
    item->SetCaption(Caption);
    item->SetTag(Tag);
    item->SetRadioItem(true);
    item->SetOnClick([this](TObject* Sender) { SpellerMenuClick(Sender); });
    emiSpellers->Add(item);
  };
  std::wstring none;
  ReadWideString(L"Misc", L"024", L"(None)", none);
  // The caption of this entry is translated, so SpellerMenuClick recognises it by its tag and not
  // by its text.
  add(none, kNoDictionaryTag);
  for (const std::wstring& name : names) add(name, kDictionaryTag);
}

void TMainForm::SpellerMenuClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  item->SetChecked(true);
  try {
    LoadSpellDictionary(item->GetTag() == kDictionaryTag, item->GetTag() == kDictionaryTag ? item->GetCaption() : std::wstring());
  } catch (const std::exception& E) {
    Prompt(L"Fenwix", L"The spell checker could not be selected.\r\n" + ExceptionMessage(E), TMsgDlgButtons{mbOK},
           TMsgDlgType::mtError);
    return;
  }
  // The match is by caption, so the submenu's own entry gets the check mark even when Sender is
  // another item with the same text.
  for (int i = 0; i < emiSpellers->GetCount(); ++i)
    if (emiSpellers->GetItem(i)->GetCaption() == item->GetCaption()) emiSpellers->GetItem(i)->SetChecked(true);
  RenewSpellCheckAll();
}

// Needs the entries of FillSpellersMenu. Clicking the entry takes the same path as the user: load,
// check mark, renewed marks. The comparison is exact, and a saved name without an entry changes
// nothing.
void TMainForm::SelectSavedDictionary() {
  if (!SettingsIni || !SettingsIni->ReadBool(L"Customize", L"SaveDictionary", true)) return;
  const std::wstring name = SettingsIni->ReadString(L"Customize", L"Dictionary", std::wstring());
  for (int i = 0; i < emiSpellers->GetCount(); ++i)
    if (emiSpellers->GetItem(i)->GetCaption() == name) {
      emiSpellers->GetItem(i)->Click();
      return;
    }
}

void TMainForm::StoreDictionaryChoice() {
  if (SettingsIni && SettingsIni->ReadBool(L"Customize", L"SaveDictionary", true))
    SettingsIni->WriteString(L"Customize", L"Dictionary", FSpellLanguage);
}

void TMainForm::popAddSpellWordClick(TObject*) {
  if (!FBEHunspell1) return;
  if (!FSpellMenuWord.empty()) FBEHunspell1->AddUserWord(FSpellMenuWord);
  // All documents share the one spell checker, so a word added for one of them may clear marks in
  // the others.
  RenewSpellCheckAll();
  if (TQvMemo* memo = DocumentOf(nullptr)) memo->UpdateSpellCheck();
}

void TMainForm::ShowSpellSuggestions() {
  TMenuItem* root = PopupMenu->GetItems();
  // The suggestions of the last opening stand at the top.
  while (root->GetCount() > 0 && root->GetItem(0)->GetTag() == kSuggestionTag) root->Delete(0);
  TMenuItem* above = MenuEntry(L"mDiv01");
  TMenuItem* add = MenuEntry(L"popAddSpellWord");
  TMenuItem* below = MenuEntry(L"mDiv02");
  // Hidden and cleared before the tests, so that each early return below leaves a menu without
  // spelling entries and popAddSpellWordClick without a word.
  above->SetVisible(false);
  add->SetVisible(false);
  below->SetVisible(false);
  FSpellMenuWord.clear();
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo || memo->CanCopy() || !SettingsIni || !SettingsIni->ReadBool(L"Customize", L"SpellUnderline", true))
    return;
  const std::wstring word = memo->SpellWordAtCursor(false);
  if (word.empty()) return;
  TStringList suggestions;
  bool misspelt = false;
  OnMemoSpellCheck(memo, word, &suggestions, misspelt);
  if (!misspelt) return;
  FSpellMenuWord = word;
  add->SetVisible(true);
  below->SetVisible(true);
  // At least two are wanted even if the setting says 0 or 1. With a setting of 5 and three
  // suggestions found, three are shown.
  const int wanted = std::max(SettingsIni->ReadInteger(L"Customize", L"SpellSuggestions", 5), 2);
  const int shown = std::min(wanted, suggestions.GetCount());
  // A misspelt word without suggestions still offers the add entry; only the upper divider stays
  // hidden.
  if (shown == 0) return;
  above->SetVisible(true);
  for (int i = 0; i < shown; ++i) {
    auto* item = new TMenuItem(this);
    item->SetCaption(suggestions.Get(i));
    item->SetTag(kSuggestionTag);
    item->SetOnClick([this](TObject* Sender) { SpellSuggestionClick(Sender); });
    // Inserting at i keeps the spell checker's order and puts the entries in one run from the top,
    // which the removal loop of the next opening relies on.
    root->Insert(i, item);
  }
}

void TMainForm::SpellSuggestionClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  TQvMemo* memo = DocumentOf(nullptr);
  if (item && memo && !item->GetCaption().empty()) memo->SpellReplaceWordAtCursor(item->GetCaption());
}

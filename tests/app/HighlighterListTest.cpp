// Which highlighters the window offers: a highlighter activated for an opened file joins the
// Syntax menu at once, and the highlighter list dialog (the last entry of the Syntax menu)
// enables any syntax file of the two syntax folders, gives it its extensions and takes them from
// the highlighter that had them, so that a file of any extension can be given a language.
#include <algorithm>

#include "ScriptedDocuments.h"
#include "app/HighlighterList.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/Menus.h"

namespace {

std::wstring BinDir() {
  return testsupport::WinePath(FENWIX_BIN_DIR);
}

class HighlighterList : public ScriptedDocuments {
 protected:
  void SetUp() override {
    ScriptedDocuments::SetUp();
    ASSERT_TRUE(ForceDirectories(Folder + L"\\Syntax\\User defined"));
    for (const wchar_t* name : {L"_list.ver", L"Go.syx", L"Lua.syx", L"Cpp.syx"})
      ASSERT_TRUE(CopyFileW((BinDir() + L"\\Syntax\\" + name).c_str(),
                            (Folder + L"\\Syntax\\" + name).c_str(), FALSE));
    // The user's own copy of one of them, and files that are no highlighters.
    ASSERT_TRUE(CopyFileW((BinDir() + L"\\Syntax\\Lua.syx").c_str(),
                          (Folder + L"\\Syntax\\User defined\\Lua.syx").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((BinDir() + L"\\Syntax\\Go.syx").c_str(),
                          (Folder + L"\\Syntax\\Default.syx").c_str(), FALSE));
    // A window made after the syntax folder is there.
    delete Form;
    Create();
  }
  std::vector<std::wstring> SyntaxMenu() {
    std::vector<std::wstring> hints;
    TMenuItem* menu = Form->GetContextMenuEntry(L"emiSyntax");
    for (int i = 0; i < menu->GetCount(); ++i) hints.push_back(menu->GetItem(i)->GetHint());
    return hints;
  }
  std::unique_ptr<THighlightersForm> Dialog() {
    return std::make_unique<THighlightersForm>(
        Form, *SettingsIni, Folder + L"\\Syntax\\", [this](const std::wstring& Path) {
          Form->GetSyntax()->LoadStyleFromFile(nullptr, Path, std::wstring(), 0, std::wstring());
          return Form->GetSyntax()->GetStandardFileExtensions();
        });
  }
  std::wstring Setting(const wchar_t* Section, const wchar_t* Key) {
    return SettingsIni->ReadString(Section, Key, L"?");
  }
};

// The Syntax menu used to be built once, at the window's start: a highlighter activated for a
// file showed in it only after a restart.
TEST_F(HighlighterList, AHighlighterActivatedForAFileJoinsTheSyntaxMenuAtOnce) {
  EXPECT_EQ(SyntaxMenu(), (std::vector<std::wstring>{L"PlainText", L"", L""}));
  Answers = {mrYes};  // activate the highlighter for this file type
  TQvMemo* memo = Open(L"a.lua", "local x = 1\n");
  EXPECT_EQ(memo->GetSyntaxType(), L"Lua");
  EXPECT_EQ(SyntaxMenu(), (std::vector<std::wstring>{L"PlainText", L"Lua", L"", L""}));
  TMenuItem* lua = Form->FindMenuItemBySyntax(L"Lua");
  ASSERT_NE(lua, nullptr);
  EXPECT_TRUE(lua->GetChecked());
  EXPECT_EQ(lua->GetCaption(), L"Lua");
  EXPECT_TRUE(Form->GetContextMenuEntry(L"emiSyntax")->GetItem(3)->GetEnabled()) << "the highlighters entry";
}

// The dialog lists every syntax file of both folders, the user's first and marked, without the
// automation languages and "Default"; an entry's check box enables and disables its highlighter.
TEST_F(HighlighterList, TheDialogEnablesAnySyntaxFileWithItsExtensions) {
  SettingsIni->WriteString(L"FileExt", L".go", L"Cpp");
  SettingsIni->WriteString(L"Cpp", L"Ext", L".c|.go|");
  auto dialog = Dialog();
  std::vector<std::wstring> entries;
  for (int i = 0; i < dialog->GetEntryCount(); ++i) entries.push_back(dialog->GetEntry(i));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"Cpp", L"Go", L"Lua", L"Lua*"}));

  const int go = dialog->IndexOfEntry(L"Go");
  dialog->SelectEntry(go);
  EXPECT_FALSE(dialog->IsChecked(go));
  dialog->CheckSelected(true);
  EXPECT_TRUE(dialog->IsChecked(go));
  EXPECT_EQ(dialog->GetShownExtensions(), (std::vector<std::wstring>{L".go"}));
  EXPECT_EQ(Setting(L"Syntaxlist", L"List"), L"Go|");
  EXPECT_EQ(Setting(L"FileExt", L".go"), L"Go");
  EXPECT_EQ(Setting(L"Go", L"Ext"), L".go");
  EXPECT_EQ(Setting(L"Go", L"File"), L"Go.syx");
  EXPECT_EQ(Setting(L"Cpp", L"Ext"), L".c|") << "an extension belongs to one highlighter";
  EXPECT_EQ(Form->GetSyntaxForExt(L".go"), L"Go");

  // Add takes two characters at least and puts the dot in front; the highlighter takes it.
  for (const wchar_t* typed : {L"x", L"", L"gox", L".tmpl"}) dialog->AddExtension(typed);
  EXPECT_EQ(dialog->GetShownExtensions(), (std::vector<std::wstring>{L".go", L".gox", L".tmpl"}));
  EXPECT_EQ(Setting(L"Go", L"Ext"), L".go|.gox|.tmpl");
  EXPECT_EQ(Setting(L"FileExt", L".tmpl"), L"Go");
  dialog->DeleteExtension(1);
  EXPECT_EQ(Setting(L"Go", L"Ext"), L".go|.tmpl");
  EXPECT_EQ(Setting(L"FileExt", L".gox"), L"?");

  // Both entries of a highlighter with a file in each folder stand for it.
  dialog->SelectEntry(dialog->IndexOfEntry(L"Lua*"));
  dialog->CheckSelected(true);
  EXPECT_TRUE(dialog->IsChecked(dialog->IndexOfEntry(L"Lua")));
  EXPECT_EQ(Setting(L"Syntaxlist", L"List"), L"Go|Lua|");
  EXPECT_EQ(Setting(L"FileExt", L".luau"), L"Lua");

  // Disabling takes its extensions and its settings away.
  dialog->SelectEntry(go);
  dialog->CheckSelected(false);
  EXPECT_FALSE(dialog->IsChecked(go));
  EXPECT_EQ(Setting(L"Syntaxlist", L"List"), L"Lua");
  EXPECT_EQ(SettingsIni->ReadInteger(L"Syntaxlist", L"Count", 0), 1);
  EXPECT_EQ(Setting(L"FileExt", L".go"), L"?");
  EXPECT_EQ(Setting(L"FileExt", L".tmpl"), L"?");
  EXPECT_FALSE(SettingsIni->SectionExists(L"Go"));
  // A disabled highlighter shows an added extension but takes none.
  dialog->AddExtension(L".go");
  EXPECT_EQ(Setting(L"FileExt", L".go"), L"?");
}

// The last entry of the Syntax menu opens the dialog; what it enabled is offered at once by the
// Syntax menu and the New menu, and a document of an extension no highlighter knew takes it.
TEST_F(HighlighterList, TheHighlightersEntryOpensTheDialogAndTheMenusFollowIt) {
  TQvMemo* memo = Open(L"notes.gotmpl", "package main\n");
  EXPECT_EQ(memo->GetSyntaxType(), L"PlainText");
  // The dialog, shown modally, has its Go entry checked as a click on its box does, then closes.
  bool shown = false;
  Answer = [&](const TPromptRequest& R) -> TModalResult {
    auto* dialog = R.Kind == TPromptKind::pkForm ? dynamic_cast<THighlightersForm*>(R.Form) : nullptr;
    if (!dialog) return mrOk;
    shown = true;
    dialog->SelectEntry(dialog->IndexOfEntry(L"Go"));
    dialog->CheckSelected(true);
    return mrOk;
  };
  TMenuItem* menu = Form->GetContextMenuEntry(L"emiSyntax");
  menu->GetItem(menu->GetCount() - 1)->Click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(SyntaxMenu(), (std::vector<std::wstring>{L"PlainText", L"Go", L"", L""}));
  EXPECT_EQ(Setting(L"FileExt", L".go"), L"Go");
  Form->emFileClick(nullptr);
  bool newMenuLists = false;
  TMenuItem* types = Form->GetNewFileTypeMenu();
  for (int i = 0; i < types->GetCount(); ++i)
    newMenuLists = newMenuLists || types->GetItem(i)->GetCaption() == L"Go";
  EXPECT_TRUE(newMenuLists);
  // The document of an unknown extension is given the language from the menu.
  ASSERT_NE(Form->FindMenuItemBySyntax(L"Go"), nullptr);
  Form->FindMenuItemBySyntax(L"Go")->Click();
  EXPECT_EQ(memo->GetSyntaxType(), L"Go");
  EXPECT_NE(memo->GetSyntaxStyles(), nullptr);
}

}  // namespace

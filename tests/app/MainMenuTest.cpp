// The main menu: File and Edit entries enabled by the state of the documents, captions read
// from the language file whenever a menu opens, and the shortcuts that run the same commands.
#include "ScriptedDocuments.h"
#include "platform/Input.h"
#include "platform/Menus.h"

namespace {

using MainMenu = ScriptedDocuments;

// The File menu's entries: New, New file type, -, Open, Recent files, Save, Save as, Save all, -,
// Close, Close all, -, Print preview, Print, -, Exit.
enum { kNew, kNewFileType, kOpen = 3, kRecent, kSave, kSaveAs, kSaveAll, kClose = 9, kCloseAll, kExit = 15 };

std::string Enabled(TMenuItem& Menu) {
  std::string out;
  for (int i : {kSave, kSaveAs, kSaveAll, kClose, kCloseAll, kExit}) out += Menu.GetItem(i)->GetEnabled() ? '1' : '0';
  return out;
}

TEST_F(MainMenu, FileEntriesFollowTheDocuments) {
  TMenuItem& file = *Form->GetMainMenu()->GetItems()->GetItem(0);
  file.Click();
  EXPECT_EQ(Enabled(file), "000001") << "no document";
  TQvMemo* memo = Open(L"a.txt");
  file.Click();
  EXPECT_EQ(Enabled(file), "010111") << "an unmodified document";
  memo->InsertText(L"x");
  file.Click();
  EXPECT_EQ(Enabled(file), "111111") << "a modified document";
  Open(L"b.txt");
  file.Click();
  EXPECT_EQ(Enabled(file), "011111") << "the current one is unmodified, another is";
}

TEST_F(MainMenu, ReadOnlyIsCheckedForAReadOnlyDocumentAndToggles) {
  TMenuItem& edit = *Form->GetMainMenu()->GetItems()->GetItem(1);
  TMenuItem& readOnly = *Form->GetContextMenuEntry(L"emeReadOnly");
  edit.Click();
  EXPECT_FALSE(readOnly.GetEnabled());
  TQvMemo* memo = Open(L"a.txt");
  edit.Click();
  EXPECT_TRUE(readOnly.GetEnabled());
  EXPECT_FALSE(readOnly.GetChecked());
  readOnly.Click();
  EXPECT_TRUE(memo->GetReadOnly());
  edit.Click();
  EXPECT_TRUE(readOnly.GetChecked());
}

TEST_F(MainMenu, CaptionsComeFromTheLanguageEachTimeAMenuOpens) {
  TMenuItem& file = *Form->GetMainMenu()->GetItems()->GetItem(0);
  TMenuItem& edit = *Form->GetMainMenu()->GetItems()->GetItem(1);
  LanguageIni->WriteString(L"Menu", L"0004", L"&Speichern");
  file.Click();
  EXPECT_EQ(file.GetItem(kSave)->GetCaption(), L"&Speichern");
  EXPECT_EQ(file.GetItem(kSave)->GetShortCutText(), L"Ctrl+S");
  LanguageIni->WriteString(L"Menu", L"0004", L"&Sichern");
  file.Click();
  EXPECT_EQ(file.GetItem(kSave)->GetCaption(), L"&Sichern");
  edit.Click();
  EXPECT_EQ(Form->GetContextMenuEntry(L"emeReadOnly")->GetCaption(), L"Read only")
      << "the built-in text when no language has it";
}

// Holds Ctrl down for the shortcut pass.
class TCtrlHeld : public TInputState {
 public:
  SHORT GetKeyState(int Key) override { return Key == VK_CONTROL ? static_cast<SHORT>(0x8000) : 0; }
};

TEST_F(MainMenu, ShortcutsRunTheirCommandsBeforeTheEditorSeesTheKey) {
  TQvMemo* memo = OpenModified(L"a.txt");
  TCtrlHeld ctrl;
  TInputState* before = SetInput(&ctrl);
  PostMessageW(memo->GetHandle(), WM_KEYDOWN, 'S', 0x001F0001);
  Application->ProcessMessages();
  EXPECT_EQ(testsupport::ReadBytes(File(L"a.txt")), "new text") << "Ctrl+S saved";
  EXPECT_FALSE(memo->GetModified());
  PostMessageW(memo->GetHandle(), WM_KEYDOWN, 'W', 0x00110001);
  Application->ProcessMessages();
  SetInput(before);
  EXPECT_EQ(Tabs().GetPageCount(), 0) << "Ctrl+W closed the tab";
}

}  // namespace

// The main window inside the test process: what its creation, first showing and close request
// read and write in a settings folder of the test, the messages of other instances and of the
// end of the Windows session, and its message box.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/Language.h"
#include "app/MainForm.h"
#include "app/RunOnce.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "common/QvMRUList.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"

namespace {

// A main window over a settings folder of its own, which does not exist before the window does.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two levels that do not exist yet: creating the settings folder has to create Roaming as
    // well, and a test can block it by putting a file at that name.
    Folder = Dir.Path() + L"\\Roaming\\Fenwix";
    // Has to come before Create(), because the window already reads its settings and writes its
    // shortcut file while it is being constructed.
    OverrideSettingsFolder(Folder);
    // Every question is answered OK and kept, so that no box ever waits for a user.
    Previous = SetPromptAnswerer([this](const TPromptRequest& R) {
      Asked.push_back(R);
      return mrOk;
    });
  }
  void TearDown() override {
    // The window goes first, while the fixture's answerer is still installed, so a question asked
    // during destruction would still be answered. Form may be null here, which delete accepts.
    delete Form;
    // The installed answerer captures this fixture, so it must not outlive the test.
    SetPromptAnswerer(Previous);
    SetUseUserSettingsFolder(true);
    // The flag is global and the session test leaves it set; the next test must start without it.
    SessionEnding = false;
  }
  // Form holds only the latest window. A test that needs a second one has to delete the first and
  // set Form to null, or the first is lost to TearDown.
  TMainForm& Create() {
    Form = new TMainForm(Application);
    return *Form;
  }
  void WriteSettings(const std::string& Bytes) {
    ASSERT_TRUE(ForceDirectories(Folder));
    ASSERT_TRUE(testsupport::WriteBytes(Folder + L"\\Fenwix.ini", Bytes));
  }
  std::string SettingsFile() { return testsupport::ReadBytes(Folder + L"\\Fenwix.ini"); }

  testsupport::TempDir Dir;
  std::wstring Folder;
  TMainForm* Form = nullptr;
  std::vector<TPromptRequest> Asked;
  TPromptAnswerer Previous;
};

TEST_F(MainWindow, OnAFreshMachineTheSettingsFolderIsMadeAndKeepsShortcutsAndSettings) {
  TMainForm& form = Create();
  EXPECT_TRUE(FileExists(Folder + L"\\Data\\Fenwix.kb")) << "written at creation when missing";
  form.Show();
  // CloseQuery is called directly: it stores the settings as a real close would, but the window
  // stays alive for TearDown to delete.
  EXPECT_TRUE(form.CloseQuery());
  const std::string settings = SettingsFile();
  ASSERT_NE(settings, "<missing>");
  EXPECT_NE(settings.find(testsupport::Utf16LE(L"[Window]")), std::string::npos);
  EXPECT_EQ(SettingsIni->GetFileName(), Folder + L"\\Fenwix.ini");
  EXPECT_TRUE(Asked.empty());
}

TEST_F(MainWindow, DamagedNumbersInTheSettingsNeverStopTheClose) {
  WriteSettings(
      "[Window]\r\nLeft=abc\r\nTop=\r\nWidth=1e3\r\nHeight=-\r\nMaximized=yes\r\n"
      "[Search]\r\nFindHistoryMax=fifteen\r\n[Customize]\r\nOpenOnActiveMon=maybe\r\n");
  TMainForm& form = Create();
  form.Show();
  EXPECT_TRUE(form.CloseQuery());
  // The damaged file was written with one byte per character, so finding the key as UTF-16 shows
  // that the close really rewrote the file.
  EXPECT_NE(SettingsFile().find(testsupport::Utf16LE(L"Left=")), std::string::npos);
  EXPECT_TRUE(Asked.empty()) << "no error for damaged numbers";
}

TEST_F(MainWindow, AMaximisedWindowStoresItsRestoredBounds) {
  WriteSettings("[Window]\r\nLeft=40\r\nTop=50\r\nWidth=500\r\nHeight=400\r\nMaximized=1\r\n");
  TMainForm& form = Create();
  form.Show();
  EXPECT_TRUE(IsZoomed(form.GetHandle()));
  EXPECT_TRUE(form.CloseQuery());
  // A fresh reader takes the values from disk, not from the window's own settings object in
  // memory.
  TMemIniFileW stored(Folder + L"\\Fenwix.ini");
  EXPECT_EQ(stored.ReadInteger(L"Window", L"Left", 0), 40);
  EXPECT_EQ(stored.ReadInteger(L"Window", L"Top", 0), 50);
  EXPECT_EQ(stored.ReadInteger(L"Window", L"Width", 0), 500);
  EXPECT_EQ(stored.ReadInteger(L"Window", L"Height", 0), 400);
}

TEST_F(MainWindow, LoadsTheLanguageOfTheSettings) {
  WriteSettings("[Customize]\r\nLanguage=deu.ini\r\n");
  ASSERT_TRUE(ForceDirectories(Folder + L"\\Language"));
  ASSERT_TRUE(testsupport::WriteBytes(Folder + L"\\Language\\deu.ini", "[Misc]\r\n130=Liste leeren\r\n"));
  // Key 130 is in both files and the chosen language wins; key 131 is only in eng.ini, so "Keep"
  // shows that English fills the gaps.
  ASSERT_TRUE(testsupport::WriteBytes(Folder + L"\\Language\\eng.ini", "[Misc]\r\n130=Clear list\r\n131=Keep\r\n"));
  TMainForm& form = Create();
  std::wstring text;
  form.ReadWideString(L"Misc", L"130", L"", text);
  EXPECT_EQ(text, L"Liste leeren");
  form.ReadWideString(L"Misc", L"131", L"", text);
  EXPECT_EQ(text, L"Keep");
}

// SendMessageW returns only after the window has handled the message, so the record may live on
// the stack. NoRecord sends a null pointer in its place.
LRESULT SendCopyData(HWND Wnd, ULONG_PTR Code, const void* Data, DWORD Bytes, bool NoRecord = false) {
  COPYDATASTRUCT cds{Code, Bytes, const_cast<void*>(Data)};
  return SendMessageW(Wnd, WM_COPYDATA, 0, NoRecord ? 0 : reinterpret_cast<LPARAM>(&cds));
}

TEST_F(MainWindow, CommandLinesOfLaterStartsAreKeptAndMalformedMessagesIgnored) {
  TMainForm& form = Create();
  // Twelve UTF-16 characters, sent below as 24 bytes without a terminating null; the receiver has
  // only the byte count to find the end.
  const std::wstring text = L"C:\\a.txt|/R|";
  // Before the window was ever shown the text is only kept.
  EXPECT_EQ(SendCopyData(form.GetHandle(), cdCommandLine, text.data(), 2 * text.size()), cdAnswer);
  EXPECT_EQ(form.GetParamStrings(), text);
  EXPECT_FALSE(form.GetParamsTimer()->GetEnabled());

  form.Show();
  const std::wstring before = form.GetParamStrings();  // the test program's own arguments
  // Switched off so that an enabled timer further down can only be the work of a message.
  form.GetParamsTimer()->SetEnabled(false);
  // Five bytes would be two and a half characters, and the "no text" case claims eight bytes
  // behind a null pointer.
  struct TCase {
    const char* Name;
    ULONG_PTR Code;
    const void* Data;
    DWORD Bytes;
    bool NoRecord;
  } ignored[] = {
      {"no record", cdCommandLine, nullptr, 0, true},
      {"odd byte count", cdCommandLine, text.data(), 5, false},
      {"no text", cdCommandLine, nullptr, 8, false},
      {"paste without a document", cdPasteText, text.data(), 4, false},
      {"other code", 42, text.data(), 4, false},
  };
  for (const TCase& c : ignored) {
    SCOPED_TRACE(c.Name);
    // Ignored messages get the same answer as accepted ones, so only the kept text and the timer
    // show the difference.
    EXPECT_EQ(SendCopyData(form.GetHandle(), c.Code, c.Data, c.Bytes, c.NoRecord), cdAnswer);
    EXPECT_EQ(form.GetParamStrings(), before);
    EXPECT_FALSE(form.GetParamsTimer()->GetEnabled());
  }
  EXPECT_EQ(SendCopyData(form.GetHandle(), cdCommandLine, text.data(), 2 * text.size()), cdAnswer);
  // A later command line is added behind the waiting text and does not replace it.
  EXPECT_EQ(form.GetParamStrings(), before + text);
  EXPECT_TRUE(form.GetParamsTimer()->GetEnabled());
  // An empty command line (a tool's own options) only restarts the timer.
  form.GetParamsTimer()->SetEnabled(false);
  // Zero bytes behind a valid pointer is a proper empty command line, unlike the null pointer with
  // a length above.
  EXPECT_EQ(SendCopyData(form.GetHandle(), cdCommandLine, L"", 0), cdAnswer);
  EXPECT_EQ(form.GetParamStrings(), before + text);
  EXPECT_TRUE(form.GetParamsTimer()->GetEnabled());
}

TEST_F(MainWindow, TheEndOfTheSessionWritesTheSettingsAndLetsTheSessionEnd) {
  TMainForm& form = Create();
  form.Show();
  EXPECT_EQ(SendMessageW(form.GetHandle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_TRUE(SessionEnding);
  // The file is already there after the query alone; no WM_ENDSESSION was sent.
  EXPECT_NE(SettingsFile(), "<missing>");
}

TEST_F(MainWindow, PromptsGoThroughTheAnswerer) {
  TMainForm& form = Create();
  TPromptRequest seen;
  TPromptAnswerer previous = SetPromptAnswerer([&seen](const TPromptRequest& R) {
    seen = R;
    return mrYes;
  });
  // 6 is the value of mrYes, so the answerer's result comes back unchanged.
  EXPECT_EQ(form.Prompt(L"Fenwix", L"Save the changes?", mbYesNoCancel, TMsgDlgType::mtConfirmation), 6);
  // The lambda refers to the local variable seen, so it is taken out before the test returns.
  SetPromptAnswerer(previous);
  EXPECT_EQ(seen.Text, L"Save the changes?");
  EXPECT_EQ(seen.Caption, L"Fenwix");
  EXPECT_EQ(seen.Buttons, mbYesNoCancel);
  EXPECT_EQ(seen.Type, TMsgDlgType::mtConfirmation);
}

}  // namespace

namespace {

TEST_F(MainWindow, AnUnreadableSettingsFileIsReportedAndNeverOverwritten) {
  const std::string original = "[Window]\r\nLeft=77\r\n";
  WriteSettings(original);
  // Share mode 0 keeps everyone else from opening the file while this handle is open, so the
  // window cannot read its settings.
  HANDLE lock = CreateFileW((Folder + L"\\Fenwix.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  TMainForm& form = Create();
  // Released before the close, so that a write would succeed: the unchanged file then proves that
  // the window held back, not that the lock stopped it.
  CloseHandle(lock);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Type, TMsgDlgType::mtError);
  form.Show();
  EXPECT_TRUE(form.CloseQuery());
  EXPECT_EQ(SettingsFile(), original);
}

}  // namespace

namespace {

TEST_F(MainWindow, KeepsTheRecentFilesListAndNeverEmptiesOneItCouldNotRead) {
  TMainForm* form = &Create();
  form->Show();
  const std::wstring list = Folder + L"\\Data\\MRU.txt";
  // Only the two bytes of the UTF-16 mark, with no entry behind them.
  EXPECT_EQ(testsupport::ReadBytes(list), "\xFF\xFE") << "written empty at the first showing";
  form->GetMRU()->AddFile(L"C:\\notes.txt");
  EXPECT_TRUE(form->CloseQuery());
  EXPECT_EQ(testsupport::ReadBytes(list), "\xFF\xFE" + testsupport::Utf16LE(L"C:\\notes.txt\r\n"));
  delete Form;
  // Keeps TearDown from deleting the same window twice should the test end before the next
  // Create().
  Form = nullptr;

  // Unreadable at the first showing: left as it is at the close.
  HANDLE lock = CreateFileW(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  form = &Create();
  form->Show();
  // Unlocked before the close, as the list must survive by the window's own restraint.
  CloseHandle(lock);
  EXPECT_TRUE(form->CloseQuery());
  EXPECT_EQ(testsupport::ReadBytes(list), "\xFF\xFE" + testsupport::Utf16LE(L"C:\\notes.txt\r\n"));
}

}  // namespace

namespace {

TEST_F(MainWindow, ASettingsFolderThatCannotBeMadeIsReportedButNeverKeepsTheWindowOpen) {
  // A file stands where the settings folder's parent should be.
  ASSERT_TRUE(testsupport::WriteBytes(Dir.Path() + L"\\Roaming", "not a folder"));
  TMainForm& form = Create();
  form.Show();
  // The settings cannot be stored, yet the close is still allowed; the failure shows only in the
  // error prompts.
  EXPECT_TRUE(form.CloseQuery());
  ASSERT_FALSE(Asked.empty());
  for (const TPromptRequest& r : Asked) EXPECT_EQ(r.Type, TMsgDlgType::mtError);
}

}  // namespace

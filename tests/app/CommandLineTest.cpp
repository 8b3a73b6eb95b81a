// The command line: which files a pending text opens or closes, with which switches and line,
// patterns expanded in a folder of the test, and switches with bad numbers skipped without
// losing the other files.
#include <gtest/gtest.h>

#include <thread>

#include "DocumentWindow.h"
#include "TestSupport.h"
#include "app/CrashRecovery.h"
#include "app/MainForm.h"
#include "app/RunOnce.h"
#include "app/SettingsFolder.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"

namespace {

// One step as "open a.txt ro cp=932" or "close a.txt"; only switches that differ from the
// defaults are named.
std::wstring Describe(const TParamStep& Step) {
  std::wstring out = Step.Kind == TParamStep::psClose ? L"close " : L"open ";
  out += Step.FileName;
  if (Step.Kind == TParamStep::psClose) return out;
  const TParamSwitches& s = Step.Switches;
  if (s.ReadOnly) out += L" ro";
  if (s.Reload) out += L" reload";
  if (s.Hex) out += L" hex";
  if (s.Monitor) out += L" monitor";
  if (s.CodePage != 50001) out += L" cp=" + std::to_wstring(s.CodePage);
  return out;
}

std::wstring Plan(const std::wstring& Params, int& Line) {
  std::wstring out;
  for (const TParamStep& step : TMainForm::PlanParams(Params, Line)) out += Describe(step) + L"; ";
  return out;
}

struct TPlanCase {
  const wchar_t* Params;
  const wchar_t* Steps;
  int Line;  // starts at 10 in every case: a text without "/L:" keeps the last one
};

void ExpectPlans(std::initializer_list<TPlanCase> Cases) {
  for (const TPlanCase& c : Cases) {
    SCOPED_TRACE(testing::Message() << "params: " << testing::PrintToString(std::wstring(c.Params)));
    int line = 10;
    EXPECT_EQ(Plan(c.Params, line), c.Steps);
    EXPECT_EQ(line, c.Line);
  }
}

TEST(CommandLine, SwitchesApplyToThePlainNamesOfTheWholeText) {
  ExpectPlans({
      {L"", L"", 10},
      {L"/R|b.txt|a.txt|", L"open a.txt ro; open b.txt ro; ", 10},
      {L"B.txt|a.txt|c.txt|", L"open a.txt; open B.txt; open c.txt; ", 10},
      {L"a.txt|/CP=932|", L"open a.txt cp=932; ", 10},
      {L"/cp= 1252 |a.txt|", L"open a.txt cp=1252; ", 10},
      {L"/HEX|a.txt|", L"open a.txt hex; ", 10},
      {L"/rl|a.txt|", L"open a.txt reload; ", 10},
      {L"/MONITOR|a.log|", L"open a.log monitor; ", 10},
      {L"/L:25|y.txt|x.txt|", L"open x.txt; open y.txt; ", 25},
      {L"/l: 7 |a.txt|/L:3|", L"open a.txt; ", 3},
      // Closing works through the names as they come; names before "/C" still open.
      {L"/C|b.txt|a.txt|", L"close b.txt; close a.txt; ", 10},
      {L"a.txt|/C|b.txt|", L"close b.txt; open a.txt; ", 10},
      // An empty item ends the text.
      {L"a.txt||b.txt|", L"open a.txt; ", 10},
      {L"a.txt", L"open a.txt; ", 10},
      // "/MULTI" away from the start means nothing.
      {L"a.txt|/MULTI|", L"open a.txt; ", 10},
      // A "*" in a folder part is no pattern.
      {L"C:\\x*\\a.txt|", L"open C:\\x*\\a.txt; ", 10},
  });
}

// A command line given as its items (the program's own arguments) keeps every item whole: a
// "|", a blank or a quote inside a name is the name's, and an empty item names nothing.
TEST(CommandLine, ItemsOfAListStayWhole) {
  struct TCase {
    TParamList Items;
    std::wstring Steps;
    int Line;
  } cases[] = {
      {{L"C:\\my docs\\b c.txt", L"C:\\x\\\"q\".txt"}, L"open C:\\my docs\\b c.txt; open C:\\x\\\"q\".txt; ", 10},
      {{L"/R", L"C:\\d\\a|b.txt", L"/L:4"}, L"open C:\\d\\a|b.txt ro; ", 4},
      {{L"a.txt", L"", L"b.txt", L"/CP=932"}, L"open a.txt cp=932; open b.txt cp=932; ", 10},
      {{L"/L:2|x.txt"}, L"", 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "first item: " << testing::PrintToString(c.Items.front()));
    int line = 10;
    std::wstring out;
    for (const TParamStep& step : TMainForm::PlanParams(c.Items, line)) out += Describe(step) + L"; ";
    EXPECT_EQ(out, c.Steps);
    EXPECT_EQ(line, c.Line);
  }
}

TEST(CommandLine, BadSwitchesAreSkippedAndTheFilesStillOpen) {
  ExpectPlans({
      {L"/L:abc|a.txt|", L"open a.txt; ", 10},
      {L"/L:|a.txt|", L"open a.txt; ", 10},
      {L"/L25|a.txt|", L"open a.txt; ", 10},
      {L"/L:99999999999999|a.txt|", L"open a.txt; ", 10},
      {L"/CP=utf8|a.txt|", L"open a.txt; ", 10},
      {L"/CP=932|/CP=x|a.txt|", L"open a.txt cp=932; ", 10},
      // Without "=" it is a code page given wrongly, never the close switch.
      {L"/CP|a.txt|", L"open a.txt; ", 10},
      // A switch nobody knows is no file name.
      {L"/XYZ|a.txt|", L"open a.txt; ", 10},
      {L"/|a.txt|", L"open a.txt; ", 10},
  });
}

TEST(CommandLine, APatternOpensTheMatchingFilesAtOnceWithTheSwitchesBeforeIt) {
  testsupport::TempDir dir;
  for (const wchar_t* name : {L"b.TXT", L"a.txt", L"C.txt", L"d.log"})
    ASSERT_TRUE(testsupport::WriteBytes(dir.File(name), "x"));
  ASSERT_TRUE(CreateDirectoryW(dir.File(L"e.txt").c_str(), nullptr));  // a folder is never opened
  const std::wstring d = dir.Path() + L"\\";
  struct TCase {
    std::wstring Params;
    std::wstring Steps;
  } cases[] = {
      // The pattern opens before the plain name; "/HEX" after it reaches only the plain name.
      {L"z.txt|" + d + L"*.txt|/HEX|",
       L"open " + d + L"a.txt; open " + d + L"b.TXT; open " + d + L"C.txt; open z.txt hex; "},
      {L"/R|" + d + L"*.log|/CP=1252|" + d + L"?.log|",
       L"open " + d + L"d.log ro; open " + d + L"?.log ro cp=1252; "},
      {d + L"*.none|", L""},
      {dir.File(L"missing\\*.txt|"), L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "params: " << testing::PrintToString(c.Params));
    int line = 0;
    EXPECT_EQ(Plan(c.Params, line), c.Steps);
  }
}

// A main window of the test process that receives command lines.
class CommandLineWindow : public DocumentWindow {
 protected:
  void Deliver(const std::wstring& Text) {
    COPYDATASTRUCT cds{cdCommandLine, static_cast<DWORD>(2 * Text.size()), const_cast<wchar_t*>(Text.data())};
    ASSERT_EQ(SendMessageW(Form->GetHandle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), cdAnswer);
  }
};

TEST_F(CommandLineWindow, FilesDeliveredBeforeTheFirstShowingStayPendingAndStartTheTimer) {
  const std::wstring own = Dir.File(L"own.txt");
  SetProgramArguments(std::vector<std::wstring>{own});
  struct TNone {
    ~TNone() { SetProgramArguments(std::vector<std::wstring>{}); }
  } none;
  Create();
  const std::wstring early = Dir.File(L"early.txt") + L"|/R|";
  Deliver(early);
  EXPECT_FALSE(Form->GetParamsTimer()->GetEnabled()) << "a window not shown yet only keeps the text";
  Form->Show();
  EXPECT_EQ(Form->GetParamStrings(), own + L"|" + early) << "after the program's own arguments";
  EXPECT_TRUE(Form->GetParamsTimer()->GetEnabled());
  Form->GetParamsTimer()->SetEnabled(false);
}

// The program's own files open as soon as the window's first showing is done, through its
// window procedure: no timer's interval stands between the start and the file on screen. The
// messages are served without any wait and without the timer's own message, so only a run that
// needs no timer opens the file here.
TEST_F(CommandLineWindow, TheProgramsOwnFilesOpenRightAfterTheFirstShowingWithoutTheTimersWait) {
  const std::wstring own = MakeFile(L"own.txt", "first\r\nsecond\r\n");
  SetProgramArguments(std::vector<std::wstring>{own, L"/L:2"});
  struct TNone {
    ~TNone() { SetProgramArguments(std::vector<std::wstring>{}); }
  } none;
  Create();
  Form->Show();
  MSG msg;
  auto serve = [&](UINT From, UINT To) {
    while (PeekMessageW(&msg, nullptr, From, To, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    serve(0, WM_TIMER - 1);
    serve(WM_TIMER + 1, 0xFFFF);
  }
  ASSERT_EQ(Form->FindDocMemo(own), 0) << "the file waited for the timer";
  EXPECT_EQ(Form->GetMemoControl(0)->GetCurY(), 1) << "the start's line number reached its file";
  EXPECT_EQ(Form->GetParamStrings(), L"");
  EXPECT_FALSE(Form->GetParamsTimer()->GetEnabled()) << "nothing is left for the timer";

  // A timer stopped before the message comes (the files taken otherwise) leaves it nothing to do.
  SetProgramArguments(std::vector<std::wstring>{MakeFile(L"other.txt", "x")});
  Form->CloseAllDocuments(false);
  delete Form;
  Form = nullptr;
  Create();
  Form->Show();
  Form->GetParamsTimer()->SetEnabled(false);
  serve(0, WM_TIMER - 1);
  serve(WM_TIMER + 1, 0xFFFF);
  EXPECT_EQ(Form->GetPageCount(), 0);
}

// The program's own arguments reach the plan as they came: an empty argument does not end the
// list, a name with a blank stays one name, and their "/L:2" moves the caret of their own file
// only, not that of a file a second start delivered.
TEST_F(CommandLineWindow, TheProgramsOwnArgumentsAreItemsOfTheirOwn) {
  const std::wstring a = MakeFile(L"my file.txt", "1\r\n2\r\n3\r\n");
  const std::wstring b = MakeFile(L"b.txt", "1\r\n2\r\n3\r\n");
  const std::wstring c = MakeFile(L"c.txt", "1\r\n2\r\n3\r\n");
  SetProgramArguments(std::vector<std::wstring>{L"/L:2", b, L"", a});
  struct TNone {
    ~TNone() { SetProgramArguments(std::vector<std::wstring>{}); }
  } none;
  Create();
  Deliver(c + L"|");
  Form->Show();
  Form->GetParamsTimer()->SetEnabled(false);
  Form->ProcessParams(false);
  ASSERT_EQ(Form->GetPageCount(), 3) << "every named file opened";
  TQvMemo* ma = Form->GetMemoControl(Form->FindDocMemo(a));
  TQvMemo* mc = Form->GetMemoControl(Form->FindDocMemo(c));
  ASSERT_NE(ma, nullptr);
  ASSERT_NE(mc, nullptr);
  EXPECT_EQ(ma->GetCurY(), 1) << "the start's line reached the last of its own files";
  EXPECT_EQ(mc->GetCurY(), 0) << "the delivered file has no line";
}

TEST_F(CommandLineWindow, ThePendingFilesOpenWithTheirSwitchesAndTheCaretGoesToTheLine) {
  const std::wstring a = MakeFile(L"a.txt", "caf\xE9\r\none\r\ntwo\r\n");
  const std::wstring b = MakeFile(L"b.txt", "x\r\ny\r\nz\r\n");
  const std::wstring missing = Dir.File(L"new.txt");
  Create();
  Form->SetParamStrings(L"/R|" + b + L"|" + missing + L"|" + a + L"|/CP=1252|/L:3|/CP=oops|");
  Form->ProcessParams(false);
  EXPECT_EQ(Form->GetParamStrings(), L"");
  ASSERT_EQ(Form->GetPageCount(), 3);
  // Sorted by name; every one read-only with the code page given after the names.
  EXPECT_EQ(Form->FindDocMemo(a), 0);
  EXPECT_EQ(Form->FindDocMemo(b), 1);
  EXPECT_EQ(Form->FindDocMemo(missing), 2) << "a missing name becomes a new document";
  for (int tab = 0; tab < 2; ++tab) {
    TQvMemo* memo = Form->GetMemoControl(tab);
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->GetReadOnly());
    EXPECT_EQ(memo->GetLines()->GetCodePage(), 1252u);
  }
  EXPECT_EQ(Form->GetMemoControl(0)->GetLines()->Get(0), L"caf\u00E9");
  TQvMemo* current = Form->GetMemoControl(-1);
  ASSERT_EQ(current, Form->GetMemoControl(2)) << "the last one opened is current";
  EXPECT_TRUE(Asked.empty()) << "nothing to ask";

  // A later text without "/L" activates its file and leaves the caret where it was: the line
  // belonged to the files of its own command line.
  Form->GetMemoControl(0)->SetCursor(2, 1, true);
  Form->SetParamStrings(a + L"|");
  Form->ProcessParams(false);
  EXPECT_EQ(Form->GetPageCount(), 3);
  ASSERT_EQ(Form->GetMemoControl(-1), Form->GetMemoControl(0));
  EXPECT_EQ(Form->GetMemoControl(0)->GetCurY(), 1);
  EXPECT_EQ(Form->GetMemoControl(0)->GetCurX(), 2);
}

// Starts whose files arrive within one interval of the timer are handled together, yet each
// one's switches and line reach its own files only: the first start's "/R" and "/L:3" neither
// make the second start's file read-only nor move its caret, and the line still goes to the
// first start's file, now in the background.
TEST_F(CommandLineWindow, EachStartsSwitchesAndLineReachOnlyItsOwnFiles) {
  std::string rows;
  for (int i = 1; i <= 9; ++i) rows += "row " + std::to_string(i) + "\r\n";
  const std::wstring a = MakeFile(L"a.txt", rows);
  const std::wstring b = MakeFile(L"b.txt", rows);
  const std::wstring c = MakeFile(L"c.txt", rows);
  Create();
  Form->Show();
  Form->GetParamsTimer()->SetEnabled(false);
  Form->SetParamStrings(std::wstring());
  Deliver(L"/R|" + a + L"|/L:3|");
  Deliver(b + L"|");
  Deliver(L"/L:5|" + c + L"|");
  EXPECT_EQ(Form->GetParamStrings(), L"/R|" + a + L"|/L:3|" + b + L"|/L:5|" + c + L"|");
  Form->GetParamsTimer()->SetEnabled(false);
  Form->ProcessParams(false);
  ASSERT_EQ(Form->GetPageCount(), 3);
  TQvMemo* ma = Form->GetMemoControl(Form->FindDocMemo(a));
  TQvMemo* mb = Form->GetMemoControl(Form->FindDocMemo(b));
  TQvMemo* mc = Form->GetMemoControl(Form->FindDocMemo(c));
  ASSERT_TRUE(ma && mb && mc);
  EXPECT_EQ(Form->GetMemoControl(-1), mc) << "the last one opened is current";
  EXPECT_TRUE(ma->GetReadOnly());
  EXPECT_FALSE(mb->GetReadOnly());
  EXPECT_FALSE(mc->GetReadOnly());
  EXPECT_EQ(ma->GetCurY(), 2);
  EXPECT_EQ(mb->GetCurY(), 0);
  EXPECT_EQ(mc->GetCurY(), 4);
  // A start of its own later, without a line: its file keeps its caret.
  Deliver(b + L"|");
  Form->GetParamsTimer()->SetEnabled(false);
  Form->ProcessParams(false);
  EXPECT_EQ(Form->GetMemoControl(-1), mb);
  EXPECT_EQ(mb->GetCurY(), 0);
  EXPECT_EQ(mc->GetCurY(), 4);
}

TEST_F(CommandLineWindow, TheCloseSwitchClosesTheNamedOpenFilesOnly) {
  const std::wstring a = MakeFile(L"a.txt", "a");
  const std::wstring b = MakeFile(L"b.txt", "b");
  Create();
  Form->SetParamStrings(a + L"|" + b + L"|");
  Form->ProcessParams(false);
  ASSERT_EQ(Form->GetPageCount(), 2);
  Form->SetParamStrings(L"/C|" + a + L"|" + Dir.File(L"notopen.txt") + L"|");
  Form->ProcessParams(false);
  EXPECT_EQ(Form->GetPageCount(), 1);
  EXPECT_EQ(Form->FindDocMemo(a), -1);
  EXPECT_EQ(Form->FindDocMemo(b), 0);
  EXPECT_EQ(Form->FindDocMemo(Dir.File(L"notopen.txt")), -1) << "a name that is not open is not opened";
}

// A window that is closing takes no more files: it would drop them as it goes. It refuses the
// message, so that the start that sent it opens them itself.
TEST_F(CommandLineWindow, AClosingWindowRefusesFilesSentMeanwhile) {
  const std::wstring a = MakeFile(L"a.txt", "a");
  Create();
  Form->SetParamStrings(a + L"|");
  Form->ProcessParams(false);
  ASSERT_EQ(Form->GetPageCount(), 1);
  Form->GetMemoControl(0)->InsertText(L"x");
  const std::wstring later = Dir.File(L"later.txt") + L"|";
  LRESULT whileClosing = -1;
  Answer = [&](const TPromptRequest&) {
    // The question to save comes while the window closes.
    COPYDATASTRUCT cds{cdCommandLine, static_cast<DWORD>(2 * later.size()), const_cast<wchar_t*>(later.data())};
    whileClosing = SendMessageW(Form->GetHandle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    return mrCancel;
  };
  bool canClose = true;
  Form->FormCloseQuery(nullptr, canClose);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(whileClosing, 0);
  EXPECT_EQ(Form->GetParamStrings().find(later), std::wstring::npos);
  // Not closing any more: files are taken again.
  Answer = nullptr;
  Deliver(later);
}

// A start that took the single-instance block over from an instance too busy to answer opens
// its files itself, at once. That instance still runs and holds the recovery folder, so no
// restore can come before it ends, and the files must not wait for one (they waited for as long
// as it ran: the new window stayed empty). A restore that can come, this window holding the
// folder with a crash's list in it, still goes first.
TEST_F(CommandLineWindow, TheFilesWaitForARestoreOnlyWhenOneCanCome) {
  for (const bool otherRuns : {true, false}) {
    SCOPED_TRACE(otherRuns ? "another running instance holds the recovery folder" : "a crash's list to restore");
    const std::wstring file = MakeFile(otherRuns ? L"a.txt" : L"b.txt", "text");
    TRecoveryFolder& folder = RecoveryFolderFor(Folder);
    // The other instance: a thread that holds the folder's mutex until it is told to end.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr), end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other;
    if (otherRuns) {
      other = std::thread([&] {
        HANDLE owner = CreateMutexW(nullptr, FALSE, RecoveryOwnerName(Folder).c_str());
        WaitForSingleObject(owner, INFINITE);
        SetEvent(held);
        WaitForSingleObject(end, INFINITE);
        ReleaseMutex(owner);
        CloseHandle(owner);
      });
      WaitForSingleObject(held, INFINITE);
    } else {
      // A list naming an unchanged file: the restore asks, and is declined.
      TRecoveryEntry entry;
      entry.Path = MakeFile(L"listed.txt", "listed");
      entry.Name = L"listed.txt";
      ASSERT_TRUE(ForceDirectories(folder.Folder()));
      ASSERT_TRUE(testsupport::WriteBytes(folder.FileOf(TRecoveryFolder::kIdleList), TRecoveryFolder::ListText({entry})));
      ASSERT_TRUE(folder.HasList());
      Answer = [](const TPromptRequest&) { return mrNo; };
    }
    Create();
    Form->ArmStartTimers();
    ASSERT_TRUE(Form->GetCrashOpenTimer()->GetEnabled());
    Form->SetParamStrings(file + L"|");
    Form->GetParamsTimer()->GetOnTimer()(nullptr);
    if (otherRuns) {
      EXPECT_EQ(Form->FindDocMemo(file), 0) << "the files waited for a restore that cannot come";
      EXPECT_EQ(Form->GetParamStrings(), L"");
      EXPECT_TRUE(Form->GetCrashOpenTimer()->GetEnabled()) << "the restore still looks again later";
      EXPECT_TRUE(Asked.empty());
      SetEvent(end);
      other.join();
    } else {
      EXPECT_EQ(Form->FindDocMemo(file), -1) << "the files went before the restore";
      EXPECT_EQ(Form->GetParamStrings(), file + L"|");
      Form->CrashOpenTimerTimer(nullptr);
      EXPECT_EQ(Asked.size(), 1u) << "the restore asks";
      Form->GetParamsTimer()->GetOnTimer()(nullptr);
      EXPECT_EQ(Form->FindDocMemo(file), 0);
    }
    CloseHandle(held);
    CloseHandle(end);
    Form->CloseAllDocuments(false);
    delete Form;
    Form = nullptr;
    Asked.clear();
    Answer = nullptr;
  }
}

}  // namespace

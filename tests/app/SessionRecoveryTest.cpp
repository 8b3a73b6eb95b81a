// The main window's side of keeping documents: the per-file memory of closed files, the
// session, the idle autosave with its timing, the copy at the end of a Windows session, and the
// restore after a crash in the documents' own encodings.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "DocumentWindow.h"
#include "TestSupport.h"
#include "app/CrashRecovery.h"
#include "app/FileQue.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/ComCtrls.h"
#include "platform/Input.h"
#include "platform/Timer.h"

namespace {

// Time as the test says: the tick count and the last input.
class TClock : public TInputState {
 public:
  DWORD Now = 1000000;
  DWORD LastInput = 1000000;
  DWORD GetTickCount() override { return Now; }
  DWORD GetLastInputTick() override { return LastInput; }
  void Idle(DWORD Ms) { Now = LastInput + Ms; }
};

class SessionRecovery : public DocumentWindow {
 protected:
  void SetUp() override {
    DocumentWindow::SetUp();
    PreviousInput = SetInput(&Clock);
  }
  void TearDown() override {
    SetInput(PreviousInput);
    SessionEnding = false;
    DocumentWindow::TearDown();
  }
  TQvMemo* Open(const std::wstring& Path, int CodePage = 50001) {
    EXPECT_TRUE(Form->LoadFile(Path, CodePage));
    return Form->GetMemoControl(-1);
  }
  static void Type(TQvMemo& Memo, const std::wstring& Text) {
    Memo.SetCursor(0, 0, false);
    Memo.InsertText(Text);
  }
  // The window goes away as in a crash: no close, no questions, nothing emptied.
  void Crash() {
    NormalExit = false;
    delete Form;
    Form = nullptr;
  }
  std::wstring TempFolder() const { return Folder + L"\\temp"; }
  int Questions() const { return static_cast<int>(Asked.size()); }

  TClock Clock;
  TInputState* PreviousInput = nullptr;
};

TEST_F(SessionRecovery, RestoredDocumentsSaveInTheirOwnEncodingMarkAndLineBreaks) {
  const struct {
    const char* Name;
    const wchar_t* File;
    std::string Bytes;
    int CodePage;  // of the open
    std::wstring Typed;
    std::string Saved;
  } cases[] = {
      {"UTF-16 BE", L"be.txt", "\xFE\xFF" + testsupport::Utf16BE(L"one\r\ntwo"), 50001, L"\u0416",
       "\xFE\xFF" + testsupport::Utf16BE(L"\u0416one\r\ntwo")},
      {"windows-1252", L"w.txt", "caf\xE9\r\nna\xEFve", 1252, L"\u00e9", "\xE9" "caf\xE9\r\nna\xEFve"},
      {"UTF-8 without mark, LF", L"u.txt", "a\nb\n\xE2\x82\xAC", 65001, L"x", "xa\nb\n\xE2\x82\xAC"},
      {"UTF-8 with mark, CR", L"m.txt", "\xEF\xBB\xBFp\rq", 65001, L"\u00fc", "\xEF\xBB\xBF\xC3\xBCp\rq"},
  };
  Create();
  for (const auto& c : cases) {
    TQvMemo* memo = Open(MakeFile(c.File, c.Bytes), c.CodePage);
    ASSERT_NE(memo, nullptr) << c.Name;
    Type(*memo, c.Typed);
  }
  TQvMemo* fresh = Form->NewDocument(L"New1.txt", 65001);
  ASSERT_NE(fresh, nullptr);
  Type(*fresh, L"fresh text");
  const int tabs = Form->GetPageControl()->GetPageCount();

  Clock.Idle(60000);
  ASSERT_TRUE(Form->TempSaveDocuments());
  Crash();

  Create();
  Form->CrashOpen(false);
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), tabs);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int page = Form->FindDocMemo(Dir.File(c.File));
    ASSERT_GE(page, 0);
    TQvMemo* memo = Form->GetMemoControl(page);
    EXPECT_TRUE(memo->GetModified());
    EXPECT_FALSE(memo->GetNewDocument());
    EXPECT_EQ(Form->GetPageControl()->GetPage(page)->GetCaption(), std::wstring(c.File));
    EXPECT_TRUE(Form->FileSave(memo));
    EXPECT_EQ(testsupport::ReadBytes(Dir.File(c.File)), c.Saved);
  }
  const int page = Form->FindDocMemo(L"New1.txt");
  ASSERT_GE(page, 0);
  TQvMemo* restored = Form->GetMemoControl(page);
  EXPECT_TRUE(restored->GetNewDocument());
  EXPECT_TRUE(restored->GetModified());
  EXPECT_EQ(restored->GetLines()->GetLineString(0), L"fresh text");
  EXPECT_EQ(Questions(), 0);
  // Everything came back: nothing is kept aside, and the restored list stays only until this
  // run's own pass, which lists the one document still modified with its copy.
  EXPECT_FALSE(DirectoryExists(TempFolder() + L"\\Unrestored 1"));
  ASSERT_TRUE(Form->TempSaveDocuments());
  EXPECT_EQ(FindFiles(TempFolder() + L"\\*", faAnyFile & ~faDirectory).size(), 2u);
}

// The document's logical lines, joined by "\n".
std::wstring TextOf(TQvMemo& Memo) {
  std::wstring text;
  for (int r = 0; r < Memo.GetLines()->GetCount(); ++r) {
    if (r > 0 && !Memo.GetLines()->IsLineWrapped(r)) text += L'\n';
    text += Memo.GetLines()->GetLineString(r);
  }
  return text;
}

// Characters typed that the document's code page cannot hold survive the copy, and the document
// comes back in its own form all the same.
TEST_F(SessionRecovery, TypedTextTheCodePageCannotHoldComesBackWholeInTheDocumentsOwnForm) {
  const std::wstring typed = L"\u017c\u00f3\u0142w \u6f22\u5b57 ";
  const struct {
    const char* Name;
    const wchar_t* File;
    std::string Bytes;
    int CodePage;
    TOpenAs Mode;
    TSysTextType Breaks;
  } cases[] = {
      {"windows-1252", L"w.txt", "caf\xE9\r\nend", 1252, oaNone, sttWindows},
      {"UTF-16 LE without mark, CR", L"le.txt", testsupport::Utf16LE(L"caf\u00e9\rend"), 1200, oaUnicode, sttMac},
      {"UTF-8 without mark", L"u.txt", "caf\xC3\xA9\nend", 65001, oaNone, sttUnix},
  };
  Create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->SetOpenAs(c.Mode);
    TQvMemo* memo = Open(MakeFile(c.File, c.Bytes), c.CodePage);
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->GetLines()->GetCodePage(), static_cast<uint32_t>(c.CodePage));
    ASSERT_FALSE(memo->GetUseBOM());
    ASSERT_EQ(memo->GetLines()->GetSysTextType(), c.Breaks);
    Type(*memo, typed);
  }
  Clock.Idle(60000);
  ASSERT_TRUE(Form->TempSaveDocuments());
  Crash();

  Create();
  Form->CrashOpen(false);
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int page = Form->FindDocMemo(Dir.File(c.File));
    ASSERT_GE(page, 0);
    TQvMemo* memo = Form->GetMemoControl(page);
    EXPECT_EQ(TextOf(*memo), typed + L"caf\u00e9\nend");
    EXPECT_EQ(memo->GetLines()->GetCodePage(), static_cast<uint32_t>(c.CodePage));
    EXPECT_FALSE(memo->GetUseBOM());
    EXPECT_EQ(memo->GetLines()->GetSysTextType(), c.Breaks);
    EXPECT_TRUE(memo->GetModified());
  }
  EXPECT_EQ(Questions(), 0);
}

// A DOS document holds its file's bytes as characters; one typed above them has no byte there.
// Its copy then goes in UTF-8, and the document comes back in its DOS view with every character,
// the typed one and the bytes.
TEST_F(SessionRecovery, ACharacterTypedIntoADosDocumentBeyondItsBytesComesBack) {
  Create();
  TQvMemo* memo = Open(MakeFile(L"art.nfo", "\xDB\xB2\r\nend"));
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->GetIsASCII());
  Type(*memo, L"\u4E2D ");
  Clock.Idle(60000);
  ASSERT_TRUE(Form->TempSaveDocuments());
  EXPECT_TRUE(memo->GetIsASCII()) << "writing the copy leaves the document as it was";
  EXPECT_EQ(TextOf(*memo), L"\u4E2D \u00DB\u00B2\nend");
  Crash();

  Create();
  Form->CrashOpen(false);
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 1);
  TQvMemo* back = Form->GetMemoControl(0);
  EXPECT_TRUE(back->GetIsASCII());
  EXPECT_EQ(TextOf(*back), L"\u4E2D \u00DB\u00B2\nend");
  EXPECT_TRUE(back->GetModified());
  EXPECT_EQ(Questions(), 0);
}

// A list written before the copies could differ from their documents in code page names none:
// each copy is in its document's own.
TEST_F(SessionRecovery, AnOlderListWithoutTheCopysCodePageStillRestores) {
  const std::wstring w = MakeFile(L"w.txt", "old"), le = MakeFile(L"le.txt", "old");
  ASSERT_TRUE(ForceDirectories(TempFolder()));
  ASSERT_TRUE(testsupport::WriteBytes(TempFolder() + L"\\1-1~w.txt", "caf\xE9\r\nend"));
  ASSERT_TRUE(testsupport::WriteBytes(TempFolder() + L"\\1-2~le.txt", testsupport::Utf16LE(L"caf\u00e9\rend")));
  const std::string list = "\xEF\xBB\xBF[0]\r\nName=1-1~w.txt\r\nPath=" + UTF8Encode(w) +
                           "\r\nRemote=\r\nModified=-1\r\nDateTime=\r\nCodePage=1252\r\nBOM=0\r\nLineBreaks=0\r\n"
                           "Caret=0,0\r\nSelection=0,0,0,0\r\nNewDocument=0\r\nBinary=0\r\nCopy=-1\r\n\r\n"
                           "[1]\r\nName=1-2~le.txt\r\nPath=" + UTF8Encode(le) +
                           "\r\nRemote=\r\nModified=-1\r\nDateTime=\r\nCodePage=1200\r\nBOM=0\r\nLineBreaks=2\r\n"
                           "Caret=0,0\r\nSelection=0,0,0,0\r\nNewDocument=0\r\nBinary=0\r\nCopy=-1\r\n\r\n";
  ASSERT_TRUE(testsupport::WriteBytes(TempFolder() + L"\\_left.ini", list));
  std::vector<TRecoveryEntry> entries;
  ASSERT_TRUE(RecoveryFolderFor(Folder).ReadList(entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].CopyCodePage, 1252);
  EXPECT_EQ(entries[1].CopyCodePage, 1200);

  Create();
  Form->CrashOpen(false);
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 2);
  const struct {
    std::wstring Path;
    uint32_t CodePage;
    TSysTextType Breaks;
  } cases[] = {{w, 1252, sttWindows}, {le, 1200, sttMac}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.CodePage);
    const int page = Form->FindDocMemo(c.Path);
    ASSERT_GE(page, 0);
    TQvMemo* memo = Form->GetMemoControl(page);
    EXPECT_EQ(TextOf(*memo), L"caf\u00e9\nend");
    EXPECT_EQ(memo->GetLines()->GetCodePage(), c.CodePage);
    EXPECT_FALSE(memo->GetUseBOM());
    EXPECT_EQ(memo->GetLines()->GetSysTextType(), c.Breaks);
    EXPECT_TRUE(memo->GetModified());
  }
}

// The caret and selection the list holds come back to every document: to one reopened from its
// file (nothing changed, no copy) as to one read from its copy.
TEST_F(SessionRecovery, EveryRestoredDocumentGetsBackItsCaretAndSelection) {
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += "row " + std::to_string(i) + " of the document, long enough\r\n";
  Create();
  TQvMemo* unchanged = Open(MakeFile(L"same.txt", rows));
  TQvMemo* changed = Open(MakeFile(L"changed.txt", rows));
  ASSERT_TRUE(unchanged && changed);
  Type(*changed, L"x");
  for (TQvMemo* memo : {unchanged, changed}) memo->SetSelection2(20, 148, 24, 149, false, false);
  Clock.Idle(60000);
  ASSERT_TRUE(Form->TempSaveDocuments());
  Crash();

  Create();
  Form->CrashOpen(false);
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 2);
  for (const wchar_t* name : {L"same.txt", L"changed.txt"}) {
    SCOPED_TRACE(testing::Message() << name);
    const int page = Form->FindDocMemo(Dir.File(name));
    ASSERT_GE(page, 0);
    TQvMemo* memo = Form->GetMemoControl(page);
    EXPECT_EQ(memo->GetCurX(), 24);
    EXPECT_EQ(memo->GetCurY(), 149);
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo->GetSelection(sx, sy, ex, ey);
    EXPECT_EQ(std::vector<int>({sx, sy, ex, ey}), std::vector<int>({20, 148, 24, 149}));
  }
}

TEST_F(SessionRecovery, TheAutosaveRunsOnlyWhileTheUserIsIdle) {
  WriteSettings(L"[EditorMisc]\r\nTempSaveBusyInterval=700\r\nTempSaveIdleInterval=1900\r\nTempSaveIdleSeconds=3\r\n");
  Create();
  TQvMemo* memo = Open(MakeFile(L"a.txt", "text"));
  Type(*memo, L"more ");
  TTimer& timer = *Form->GetTempSaveTimer();
  const std::wstring list = TempFolder() + L"\\_left.ini";
  struct TStep {
    const char* Name;
    DWORD IdleMs;
    int Interval;
    bool Listed;
  } steps[] = {
      {"typing", 0, 700, false},
      {"just under the idle time", 2999, 700, false},
      {"idle", 3000, 1900, true},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Name);
    Clock.Idle(s.IdleMs);
    Form->TempSaveTimerTimer(&timer);
    EXPECT_EQ(timer.GetInterval(), s.Interval);
    EXPECT_EQ(FileExists(list), s.Listed);
  }
}

TEST_F(SessionRecovery, TheSessionEndCopyIsMadeBeforeAnyQuestionAndRestoresSilently) {
  Create();
  TQvMemo* memo = Open(MakeFile(L"a.txt", "text"));
  Type(*memo, L"typed ");
  bool listedBeforeQuestion = false;
  Answer = [&](const TPromptRequest&) {
    listedBeforeQuestion = Asked.size() == 1 && FileExists(TempFolder() + L"\\_left.txt") &&
                           FileExists(TempFolder() + L"\\_QueryEndSession.txt");
    return mrCancel;
  };
  Form->Perform(WM_QUERYENDSESSION, 0, 0);
  EXPECT_TRUE(listedBeforeQuestion);
  Answer = nullptr;
  SessionEnding = false;
  Crash();

  Create();
  Asked.clear();
  Form->CrashOpen(true);
  EXPECT_EQ(Questions(), 0);
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 1);
  EXPECT_EQ(Form->GetMemoControl(0)->GetLines()->GetLineString(0), L"typed text");
}

// No empties the folder. Yes keeps the list and its copy until the restored run's first pass
// has written its own, which then replaces them.
TEST_F(SessionRecovery, TheRestoreQuestionDecidesAndNoEmptiesTheFolder) {
  for (const TModalResult answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
    Create();
    TQvMemo* memo = Open(MakeFile(L"a.txt", "text"));
    Type(*memo, L"typed ");
    Clock.Idle(60000);
    ASSERT_TRUE(Form->TempSaveDocuments());
    Crash();
    const std::vector<TSearchRec> before = FindFiles(TempFolder() + L"\\*", faAnyFile & ~faDirectory);
    Create();
    Asked.clear();
    Answer = [answer](const TPromptRequest&) { return answer; };
    Form->CrashOpen(true);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(Form->GetPageControl()->GetPageCount(), answer == mrYes ? 1 : 0);
    const std::vector<TSearchRec> after = FindFiles(TempFolder() + L"\\*", faAnyFile & ~faDirectory);
    if (answer == mrNo) {
      EXPECT_TRUE(after.empty());
    } else {
      EXPECT_EQ(after.size(), before.size());
      std::vector<TRecoveryEntry> entries;
      ASSERT_TRUE(RecoveryFolderFor(Folder).ReadList(entries));
      ASSERT_EQ(entries.size(), 1u);
      const std::wstring oldCopy = entries[0].Name;
      ASSERT_TRUE(Form->TempSaveDocuments());
      ASSERT_TRUE(RecoveryFolderFor(Folder).ReadList(entries));
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_NE(entries[0].Name, oldCopy) << "the restored run's own pass lists its own copy";
      EXPECT_FALSE(FileExists(TempFolder() + L"\\" + oldCopy));
      EXPECT_EQ(testsupport::ReadBytes(TempFolder() + L"\\" + entries[0].Name), "typed text");
    }
    Answer = nullptr;
    Form->CloseAllDocuments(false);
    delete Form;
    Form = nullptr;
  }
}

// A second crash right after a restore, before the restored run's first pass: the next start
// asks again and gives the text back, at the caret and with the rows the user saw; also when
// the first restore was the silent one after the end of a Windows session.
TEST_F(SessionRecovery, ASecondCrashBeforeTheRestoredRunsFirstPassStillRestores) {
  std::string rows;
  for (int i = 0; i < 300; ++i) rows += "row " + std::to_string(i) + "\r\n";
  for (const bool sessionEnd : {false, true}) {
    SCOPED_TRACE(sessionEnd ? "after the end of a Windows session" : "after an idle pass");
    const std::wstring path = MakeFile(sessionEnd ? L"end.txt" : L"idle.txt", rows);
    Create();
    Form->Show();
    Form->GetParamsTimer()->SetEnabled(false);
    Form->SetParamStrings(std::wstring());
    TQvMemo* memo = Open(path);
    memo->SetCursor(0, 150, true);
    memo->InsertText(L"typed ");
    memo->SetTopLine(140);
    ASSERT_EQ(memo->GetTopLine(), 140);
    if (sessionEnd) {
      Form->CrashSave(true);
    } else {
      Clock.Idle(60000);
      ASSERT_TRUE(Form->TempSaveDocuments());
    }
    Crash();
    for (const char* start : {"first restore", "restore after the second crash"}) {
      SCOPED_TRACE(start);
      Create();
      Form->Show();
      Form->GetParamsTimer()->SetEnabled(false);
      Form->SetParamStrings(std::wstring());
      Asked.clear();
      Answer = [](const TPromptRequest&) { return mrYes; };
      Form->CrashOpen(true);
      EXPECT_EQ(Questions(), sessionEnd && start[0] == 'f' ? 0 : 1);
      ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 1);
      TQvMemo* restored = Form->GetMemoControl(0);
      EXPECT_EQ(restored->GetLines()->GetLineString(150), L"typed row 150");
      EXPECT_TRUE(restored->GetModified());
      EXPECT_EQ(restored->GetCurY(), 150);
      EXPECT_EQ(restored->GetCurX(), 6);
      EXPECT_EQ(restored->GetTopLine(), 140) << "the rows above the caret stay in view";
      // Killed again before any pass of its own.
      Crash();
    }
    Create();
    Answer = [](const TPromptRequest&) { return mrNo; };
    Form->CrashOpen(true);
    Answer = nullptr;
    delete Form;
    Form = nullptr;
  }
}

// A list whose instance still runs (closing, say) is no crash's leftover: a start meanwhile
// asks nothing and writes no pass of its own, and looks again once that instance has gone. After
// a normal end it finds the folder emptied; after a crash (the mutex abandoned) it asks.
TEST_F(SessionRecovery, AListWhoseInstanceStillRunsIsNoCrashsLeftover) {
  for (const bool crashes : {false, true}) {
    SCOPED_TRACE(crashes ? "the other instance crashes" : "the other instance ends normally");
    Create();
    Type(*Open(MakeFile(L"a.txt", "text")), L"typed ");
    Clock.Idle(60000);
    ASSERT_TRUE(Form->TempSaveDocuments());
    Crash();
    ASSERT_TRUE(RecoveryFolderFor(Folder).HasList());

    // The other instance: a thread that holds the folder's mutex until it is told to end.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr), end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
      HANDLE owner = CreateMutexW(nullptr, FALSE, RecoveryOwnerName(Folder).c_str());
      WaitForSingleObject(owner, INFINITE);
      SetEvent(held);
      WaitForSingleObject(end, INFINITE);
      if (!crashes) {
        RecoveryFolderFor(Folder).Clear();
        ReleaseMutex(owner);
      }
      CloseHandle(owner);  // a crash: the thread ends holding it
    });
    WaitForSingleObject(held, INFINITE);

    Create();
    Asked.clear();
    Form->ArmStartTimers();
    Form->CrashOpenTimerTimer(nullptr);
    EXPECT_EQ(Questions(), 0);
    EXPECT_TRUE(Form->GetCrashOpenTimer()->GetEnabled()) << "it looks again later";
    EXPECT_FALSE(Form->GetTempSaveTimer()->GetEnabled()) << "no pass into a folder another instance holds";

    SetEvent(end);
    other.join();
    Form->CrashOpenTimerTimer(nullptr);
    EXPECT_EQ(Questions(), crashes ? 1 : 0);
    EXPECT_FALSE(Form->GetCrashOpenTimer()->GetEnabled());
    EXPECT_TRUE(Form->GetTempSaveTimer()->GetEnabled());
    CloseHandle(held);
    CloseHandle(end);
    Form->CloseAllDocuments(false);
    delete Form;
    Form = nullptr;
  }
}

TEST_F(SessionRecovery, AnIncompleteRestoreOpensWhatItCanAndDeletesNothing) {
  Create();
  TQvMemo* a = Open(MakeFile(L"a.txt", "aaa"));
  Type(*a, L"1");
  TQvMemo* b = Open(MakeFile(L"b.txt", "bbb"));
  Type(*b, L"2");
  Clock.Idle(60000);
  ASSERT_TRUE(Form->TempSaveDocuments());
  Crash();
  // b's copy is lost.
  std::vector<TRecoveryEntry> entries;
  ASSERT_TRUE(RecoveryFolderFor(Folder).ReadList(entries));
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_TRUE(DeleteFile(TempFolder() + L"\\" + entries[1].Name));
  const std::string copyA = testsupport::ReadBytes(TempFolder() + L"\\" + entries[0].Name);

  Create();
  Form->CrashOpen(false);
  // The copy comes back; the document without one opens as its file is.
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 2);
  EXPECT_EQ(Form->GetMemoControl(0)->GetLines()->GetLineString(0), L"1aaa");
  EXPECT_EQ(Form->GetMemoControl(1)->GetLines()->GetLineString(0), L"bbb");
  EXPECT_FALSE(Form->GetMemoControl(1)->GetModified());
  // The list and the copy it had are kept aside, where no later pass replaces them.
  const std::wstring kept = TempFolder() + L"\\Unrestored 1";
  EXPECT_TRUE(FileExists(kept + L"\\_left.ini"));
  EXPECT_EQ(testsupport::ReadBytes(kept + L"\\" + entries[0].Name), copyA);
  // The list stays too, until this run's own pass: a second crash before it restores again.
  EXPECT_TRUE(RecoveryFolderFor(Folder).HasList());
}

// A copy comes back under the file's own path and name: already while it is read (the
// highlighter question is asked over it; the project settings are the file's folder's), also
// when the file was opened again before the restore ran (from the next start's command line),
// and a save writes the file, never the copy in the folder the restore empties.
TEST_F(SessionRecovery, ACopyComesBackUnderItsFilesPathAndName) {
  const std::wstring syntax = Folder + L"\\Syntax";
  ASSERT_TRUE(ForceDirectories(syntax));
  ASSERT_TRUE(testsupport::WriteBytes(syntax + L"\\_list.ver",
                                      "\xFF\xFE" + testsupport::Utf16LE(L"[Cpp]\r\nExtensions=.cpp|\r\nName=C++\r\n")));
  Create();
  const std::wstring path = MakeFile(L"w.cpp", "int x;");
  Type(*Open(path), L"typed ");
  Clock.Idle(60000);
  ASSERT_TRUE(Form->TempSaveDocuments());
  Crash();

  Create();
  ASSERT_NE(Open(path), nullptr);
  std::vector<std::wstring> seen;
  Answer = [&](const TPromptRequest& R) {
    if (R.Kind == TPromptKind::pkMessage && R.Text.find(L"[Cpp]") != std::wstring::npos) {
      TElPageControl& tabs = *Form->GetPageControl();
      TQvMemo* memo = Form->GetMemoControl(-1);
      seen.push_back(tabs.GetActivePage()->GetCaption() + L" " + (memo ? memo->GetFilePath() : L"-"));
    }
    return mrNo;
  };
  Form->CrashOpen(false);
  Answer = nullptr;
  EXPECT_FALSE(seen.empty());
  for (const std::wstring& s : seen) EXPECT_EQ(s, L"w.cpp " + path);
  int withCopy = 0;
  for (int page = 0; page < Form->GetPageControl()->GetPageCount(); ++page) {
    TQvMemo* memo = Form->GetMemoControl(page);
    ASSERT_NE(memo, nullptr);
    SCOPED_TRACE(testing::Message() << "tab " << page);
    EXPECT_EQ(Form->GetPageControl()->GetPage(page)->GetCaption(), L"w.cpp");
    EXPECT_EQ(memo->GetFilePath(), path);
    if (memo->GetLines()->GetLineString(0) != L"typed int x;") continue;
    ++withCopy;
    EXPECT_TRUE(memo->GetModified());
    EXPECT_TRUE(Form->FileSave(memo));
    EXPECT_EQ(testsupport::ReadBytes(path), "typed int x;");
  }
  EXPECT_EQ(withCopy, 1);
}

TEST_F(SessionRecovery, ACopyOfAFileChangedSinceAsksWhichToOpen) {
  for (const TModalResult answer : {mrYes, mrNo}) {
    SCOPED_TRACE(answer == mrYes ? "Yes: the file" : "No: the copy");
    Create();
    const std::wstring path = MakeFile(L"a.txt", "text");
    TQvMemo* memo = Open(path);
    Type(*memo, L"typed ");
    Clock.Idle(60000);
    ASSERT_TRUE(Form->TempSaveDocuments());
    Crash();
    // Edited elsewhere a minute later.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "other", 5, &written, nullptr);
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
    t.QuadPart += 600000000ull;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);

    Create();
    Asked.clear();
    Answer = [answer](const TPromptRequest&) { return answer; };
    Form->CrashOpen(false);
    EXPECT_EQ(Questions(), 1);
    ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 1);
    TQvMemo* back = Form->GetMemoControl(0);
    EXPECT_EQ(back->GetLines()->GetLineString(0), answer == mrYes ? L"other" : L"typed text");
    EXPECT_EQ(back->GetModified(), answer == mrNo);
    Answer = nullptr;
    Form->CloseAllDocuments(false);
    delete Form;
    Form = nullptr;
  }
}

TEST_F(SessionRecovery, AReopenedFileGetsBackItsCaretBookmarksWrapAndEncoding) {
  WriteSettings(L"[Customize]\r\nStoreEncoding=1\r\n");
  Create();
  std::string text;
  for (int i = 0; i < 30; ++i) text += "row " + std::to_string(i) + "\r\n";
  const std::wstring path = MakeFile(L"a.txt", text);
  TQvMemo* memo = Open(path, 1252);
  memo->SetCanSaveFileInfo(true);
  memo->SetCursor(3, 12, false);
  memo->GetLineAttributes(7)->Bookmark = 2;
  memo->GetLineAttributes(9)->SetLinemark(true);
  memo->SetWordWrap(true);
  ASSERT_TRUE(Form->CloseTab(nullptr, nullptr, memo));
  ASSERT_TRUE(FileExists(Folder + L"\\Data\\FileInfo.xml"));
  delete Form;
  Form = nullptr;

  Create();
  TQvMemo* again = Open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetLines()->GetCodePage(), 1252u) << "the remembered code page, not detection";
  EXPECT_TRUE(again->GetWordWrap());
  // The editor applies them as soon as it may (a document with folds once they are known).
  for (int i = 0; i < 100 && again->GetCurY() != 12; ++i) {
    Application->ProcessMessages();
    Sleep(20);
  }
  EXPECT_EQ(again->GetCurY(), 12);
  EXPECT_EQ(again->GetCurX(), 3);
  EXPECT_EQ(again->GetLineAttributes(7)->Bookmark, 2);
  EXPECT_TRUE(again->GetLineAttributes(9)->GetLinemark());
}

TEST_F(SessionRecovery, TheSessionListsSavedFilesAndReopensThem) {
  WriteSettings(L"[EditorMisc]\r\nReopenLastDoc=1\r\n");
  Create();
  const std::wstring a = MakeFile(L"a.txt", "a"), b = MakeFile(L"b.txt", "b");
  Open(a);
  Form->NewDocument(L"New1.txt", 65001);
  Open(b);
  Form->GetPageControl()->SetActivePageIndex(1);
  Form->SaveSession();
  EXPECT_EQ(SettingsIni->ReadString(L"Window", L"OpenFiles", L""), a + L"|" + b);
  EXPECT_EQ(SettingsIni->ReadInteger(L"Window", L"LastPage", -1), 1);
  Form->CloseAllDocuments(false);
  SettingsIni->WriteInteger(L"Window", L"LastPage", 1);
  Form->LoadSession();
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 2);
  EXPECT_EQ(Form->GetPageControl()->GetActivePageIndex(), 1);
  EXPECT_EQ(Form->GetMemoControl(1)->GetFilePath(), b);
}

// A document never saved before the active tab is not reopened: the active file is found among
// the files that are.
TEST_F(SessionRecovery, TheActiveFileComesBackActiveAfterADocumentNeverSaved) {
  WriteSettings(L"[EditorMisc]\r\nReopenLastDoc=1\r\n");
  Create();
  const std::wstring a = MakeFile(L"a.txt", "a"), b = MakeFile(L"b.txt", "b"), c = MakeFile(L"c.txt", "c");
  Form->NewDocument(L"New1.txt", 65001);
  Open(a);
  Open(b);
  Open(c);
  Form->GetPageControl()->SetActivePageIndex(2);
  Form->SaveSession();
  Form->CloseAllDocuments(false);
  Form->LoadSession();
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 3);
  EXPECT_EQ(Form->GetMemoControl(-1)->GetFilePath(), b);
}

TEST_F(SessionRecovery, OneListCoversTheDocumentsOfEveryMainWindow) {
  Create();
  TMainForm* second = new TMainForm(nullptr);
  TQvMemo* a = Open(MakeFile(L"a.txt", "aaa"));
  Type(*a, L"1");
  ASSERT_TRUE(second->LoadFile(MakeFile(L"b.txt", "bbb"), 50001));
  Type(*second->GetMemoControl(-1), L"2");
  Clock.Idle(60000);
  for (TMainForm* window : {Form, second}) {
    SCOPED_TRACE(window == Form ? "first window's pass" : "second window's pass");
    ASSERT_TRUE(window->TempSaveDocuments());
    std::vector<TRecoveryEntry> entries;
    ASSERT_TRUE(RecoveryFolderFor(Folder).ReadList(entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Path, Dir.File(L"a.txt"));
    EXPECT_EQ(entries[1].Path, Dir.File(L"b.txt"));
    EXPECT_TRUE(entries[0].HasCopy && entries[1].HasCopy);
  }
  second->GetMemoControl(-1)->SetModified(false);
  delete second;
}

TEST_F(SessionRecovery, FoldsComeBackOnlyToAnUnchangedFile) {
  const std::wstring path = MakeFile(L"f.txt", "a\r\nb\r\nc\r\nd\r\n");
  FILETIME ft{};
  ASSERT_TRUE(FileAge(path, ft));
  const double days =
      static_cast<double>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 864000000000.0 - 109205.0;
  const struct {
    const char* Name;
    // Of the stored time from the file's, in days. The file keeps whole seconds, so a stored
    // time moves by up to half a second from what the test gives.
    double Offset;
    bool Folds;
  } cases[] = {{"unchanged", 0, true}, {"within 4 seconds", 3.0 / 86400, true}, {"changed an hour later", 1.0 / 24, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      TFileQue q(Folder);
      TFileInfo e;
      e.LocalFile = path;
      e.DateTime = days - c.Offset;
      e.FoldLines = L"1|";
      e.BookmarkLines = L"2=4|";
      q.Remember(e);
      q.SaveFile();
    }
    Create();
    TQvMemo* memo = Open(path);
    ASSERT_NE(memo, nullptr);
    // Bookmarks come back either way; folds wait for the worker, which has not run yet.
    EXPECT_EQ(memo->GetFoldLines(), c.Folds ? L"1|" : L"");
    if (!c.Folds) {
      EXPECT_EQ(memo->GetLineAttributes(2)->Bookmark, 4);
    }
    delete Form;
    Form = nullptr;
  }
}

TEST_F(SessionRecovery, ABinaryDocumentComesBackInTheHexView) {
  Create();
  // Bytes that detection would take for text: only the recorded mode makes the copy binary.
  const std::wstring path = MakeFile(L"data.bin", "plain bytes");
  Form->SetOpenAs(oaBinary);
  TQvMemo* memo = Open(path);
  ASSERT_TRUE(memo->GetBinaryMode());
  memo->ClearAndSetModified(false, false);
  Clock.Idle(60000);
  ASSERT_TRUE(Form->TempSaveDocuments());
  Crash();
  Create();
  Form->CrashOpen(false);
  ASSERT_EQ(Form->GetPageControl()->GetPageCount(), 1);
  TQvMemo* restored = Form->GetMemoControl(0);
  EXPECT_TRUE(restored->GetBinaryMode());
  EXPECT_EQ(restored->GetFilePath(), path);
  EXPECT_TRUE(restored->GetModified());
}

TEST_F(SessionRecovery, AReopenedFileShowsTheRowsTheUserSaw) {
  std::string rows;
  for (int i = 0; i < 300; ++i) rows += "row " + std::to_string(i) + "\r\n";
  const std::wstring path = MakeFile(L"long.txt", rows);
  Create();
  Form->Show();
  // The test program's own arguments are no files for the window.
  Form->GetParamsTimer()->SetEnabled(false);
  Form->SetParamStrings(std::wstring());
  TQvMemo* memo = Open(path);
  memo->SetCursor(0, 150, true);
  memo->SetTopLine(140);
  ASSERT_EQ(memo->GetTopLine(), 140);
  Form->CloseTab(nullptr, nullptr, memo);
  memo = Open(path);
  EXPECT_EQ(memo->GetCurY(), 150);
  EXPECT_EQ(memo->GetTopLine(), 140);
}

}  // namespace

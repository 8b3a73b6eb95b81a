// Opening files into tabs: what the new tab's editor holds (text, code page, byte-order mark,
// line breaks, modes), the window's caption, missing and already open files, read-only files,
// EditorConfig's charset, line break, indentation and final line break, and failed opens, which
// never leave a tab behind.
#include "DocumentWindow.h"

#include "app/EditorConfigTarget.h"
#include "app/OpenSaveDlg.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"

namespace {

class OpenFile : public DocumentWindow {
 protected:
  int Tabs() { return Form->GetPageControl()->GetPageCount(); }
  // Joins the lines with "|". A line break at the end of the file leaves an empty last line, so
  // "a\r\n" gives "a|" and "a" gives "a".
  std::wstring Text(TQvMemo& Memo) {
    std::wstring out;
    TQvMemoStrings* lines = Memo.GetLines();
    for (int i = 0; i < lines->GetCount(); ++i) out += (i ? L"|" : L"") + lines->Get(i);
    return out;
  }
};

TEST_F(OpenFile, EachEncodingAndLineBreakShapeOpensIntoItsOwnTab) {
  // 50001 asks for detection, and any other number is used as given. A mark shows in BOM and never
  // in the text. In the DOS art row the code page is 437, but the bytes DB B2 are held as the
  // characters U+00DB and U+00B2, not as the block characters 437 assigns to them.
  struct TCase {
    const char* Name;
    const wchar_t* File;
    std::string Bytes;
    int CodePage;  // what the caller asks for
    std::wstring Text;
    uint32_t ExpectedCodePage;
    bool BOM;
    TSysTextType Breaks;
  } cases[] = {
      {"UTF-8", L"u8.txt", "h\xC3\xA9llo\r\nw\xC3\xB6rld\r\n", 50001, L"h\u00E9llo|w\u00F6rld|", 65001, false, sttWindows},
      {"UTF-8 with a mark", L"u8bom.txt", "\xEF\xBB\xBFone\ntwo", 50001, L"one|two", 65001, true, sttUnix},
      {"UTF-16 LE with a mark", L"u16le.txt", "\xFF\xFE" + testsupport::Utf16LE(L"\u0416ab\r\ncd"), 50001,
       L"\u0416ab|cd", 1200, true, sttWindows},
      {"UTF-16 BE with a mark", L"u16be.txt", "\xFE\xFF" + testsupport::Utf16BE(L"xy\r\n\u20AC"), 50001, L"xy|\u20AC",
       1201, true, sttWindows},
      {"UTF-16 LE without a mark", L"u16bare.txt", testsupport::Utf16LE(L"Plain words here.\r\nAnd more of them.\r\n"),
       50001, L"Plain words here.|And more of them.|", 1200, false, sttWindows},
      {"code page 1252 named by the caller", L"w.txt", "caf\xE9\rna\xEFve", 1252, L"caf\u00E9|na\u00EFve", 1252, false,
       sttMac},
      {"code page 932 named by the caller", L"j.txt", "\x82\xA0\x82\xA2\r\n", 932, L"\u3042\u3044|", 932, false,
       sttWindows},
      {"mixed line breaks", L"mixed.txt", "a\r\nb\nc\r\nd", 1252, L"a|b|c|d", 1252, false, sttMixedWindows},
      {"DOS art", L"art.nfo", "\xDB\xB2\r\n", 50001, L"\xDB\xB2|", 437, false, sttWindows},
  };
  Create();
  // The files open into one window, so each row must add exactly one tab. The new tab comes last
  // and is the active one, which is why index -1 and index tabs - 1 give the same editor.
  int tabs = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring path = MakeFile(c.File, c.Bytes);
    ASSERT_TRUE(Form->LoadFile(path, c.CodePage));
    EXPECT_EQ(Tabs(), ++tabs);
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo, Form->GetMemoControl(tabs - 1));
    EXPECT_EQ(memo->GetFilePath(), path);
    EXPECT_EQ(Text(*memo), c.Text);
    EXPECT_EQ(memo->GetLines()->GetCodePage(), c.ExpectedCodePage);
    EXPECT_EQ(memo->GetUseBOM(), c.BOM);
    EXPECT_EQ(memo->GetLines()->GetSysTextType(), c.Breaks);
    // In this table only the DOS art row has code page 437, so the flag must be off in the others.
    EXPECT_EQ(memo->GetIsASCII(), c.ExpectedCodePage == 437);
    EXPECT_FALSE(memo->GetReadOnly());
    EXPECT_FALSE(memo->GetModified());
    EXPECT_TRUE(memo->GetHasLoaded());
    EXPECT_NE(memo->GetFileTimeStamp(), 0.0);
    EXPECT_EQ(Form->GetCaption(), L"Fenwix - " + path);
    EXPECT_EQ(Form->GetPageControl()->GetActivePage()->GetCaption(), std::wstring(c.File));
    EXPECT_EQ(Form->GetOpenAs(), oaNone) << "every open ends in detection mode";
  }
  EXPECT_TRUE(Asked.empty());
}

TEST_F(OpenFile, ABinaryFileOpensInBinaryMode) {
  Create();
  // The length 12 keeps the bytes after the first zero. The listed extension together with a
  // control byte selects binary mode, although the caller asks for detection.
  const std::wstring path = MakeFile(L"tool.exe", std::string("MZ\x90\0\x03\0\0\0text", 12));
  ASSERT_TRUE(Form->LoadFile(path, 50001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->GetBinaryMode());
  EXPECT_TRUE(memo->GetIsOpenedAsBinaryFile());
  EXPECT_FALSE(memo->GetIsASCII());
}

TEST_F(OpenFile, AnAmpersandInTheNameShowsInTheTabCaption) {
  Create();
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"R&D.txt", "x"), 50001));
  // In a caption a single & marks an access key, so it is doubled to appear as itself.
  EXPECT_EQ(Form->GetPageControl()->GetActivePage()->GetCaption(), L"R&&D.txt");
}

TEST_F(OpenFile, AFileAlreadyOpenInAnotherLetterCaseOnlyActivatesItsTab) {
  Create();
  const std::wstring first = MakeFile(L"first.txt", "one");
  const std::wstring second = MakeFile(L"second.txt", "two");
  ASSERT_TRUE(Form->LoadFile(first, 50001));
  ASSERT_TRUE(Form->LoadFile(second, 50001));
  TQvMemo* firstMemo = Form->GetMemoControl(0);
  // The edit exists in memory alone, so the text shows later whether the file was read again:
  // "edited" if not, "one" if so.
  firstMemo->GetLines()->Put(0, L"edited");
  std::wstring upper = first;
  // The whole path is put in capitals, folders included. It must still match tab 0, since Windows
  // file names ignore case.
  for (auto& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
  EXPECT_EQ(Form->FindDocMemo(upper), 0);
  EXPECT_TRUE(Form->LoadFile(upper, 50001));
  EXPECT_EQ(Tabs(), 2);
  EXPECT_EQ(Form->GetPageControl()->GetActivePageIndex(), 0);
  EXPECT_EQ(Form->GetMemoControl(-1), firstMemo);
  EXPECT_EQ(Text(*firstMemo), L"edited") << "not read again without Reload";

  // The last argument is Reload. It uses the tab that is already open and replaces the edited text
  // with the file's.
  EXPECT_TRUE(Form->LoadFile(first, 50001, false, false, true));
  EXPECT_EQ(Tabs(), 2);
  // The editor is fetched again by index, so the check does not rely on Reload keeping the same
  // object.
  EXPECT_EQ(Text(*Form->GetMemoControl(0)), L"one") << "Reload reads the file again";
  EXPECT_EQ(Form->FindDocMemo(Dir.File(L"third.txt")), -1);
}

// LoadFile returns false in each row, even when a tab was made: its result tells whether a file
// was read, not whether a document is open. In the last row the answer would be no, so the tab
// proves that nobody was asked.
TEST_F(OpenFile, AMissingFileIsOfferedAsANewDocument) {
  struct TCase {
    const char* Name;
    const wchar_t* File;
    bool CreateIfMissing;
    TModalResult Answer;
    int Tabs;
    const wchar_t* Caption;  // of the new tab
    size_t Questions;
  } cases[] = {
      {"asked, yes", L"wanted.txt", false, mrYes, 1, L"wanted.txt", 1},
      {"asked, no", L"unwanted.txt", false, mrNo, 0, L"", 1},
      {"created without a question", L"made.txt", true, mrNo, 1, L"made.txt", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Create();
    Asked.clear();
    Answer = [&](const TPromptRequest&) { return c.Answer; };
    const std::wstring path = Dir.File(c.File);
    // A mode other than oaNone is set first, so the check after the call shows that LoadFile
    // resets it on this path too.
    Form->SetOpenAs(oaUTF8);
    EXPECT_FALSE(Form->LoadFile(path, 50001, false, false, false, false, std::wstring(), c.CreateIfMissing));
    EXPECT_EQ(Form->GetOpenAs(), oaNone);
    EXPECT_EQ(Asked.size(), c.Questions);
    if (!Asked.empty()) {
      EXPECT_NE(Asked[0].Text.find(L"\"" + path + L"\""), std::wstring::npos);
    }
    ASSERT_EQ(Tabs(), c.Tabs);
    if (c.Tabs) {
      TQvMemo* memo = Form->GetMemoControl(-1);
      ASSERT_NE(memo, nullptr);
      EXPECT_EQ(Form->GetPageControl()->GetActivePage()->GetCaption(), c.Caption);
      EXPECT_EQ(memo->GetFilePath(), path);
      EXPECT_TRUE(memo->GetNewDocument());
      EXPECT_TRUE(memo->GetUseBOM());
      // A new document starts in the system's ANSI code page although detection was asked for, as
      // there are no bytes to look at. Its mark flag is on all the same.
      EXPECT_EQ(memo->GetLines()->GetCodePage(), GetACP());
      EXPECT_EQ(Text(*memo), L"");
    }
    EXPECT_FALSE(FileExists(path)) << "nothing is written before a save";
    delete Form;
    Form = nullptr;
  }
}

TEST_F(OpenFile, AnUnusableMissingNameGetsANumberedNewName) {
  Create();
  Answer = [](const TPromptRequest&) { return mrYes; };
  // Windows allows no "?" in a file name. The yes still produces a tab, but under a numbered name
  // without a folder instead of the path that was asked for.
  EXPECT_FALSE(Form->LoadFile(Dir.File(L"what?.txt"), 50001));
  ASSERT_EQ(Tabs(), 1);
  EXPECT_EQ(Form->GetMemoControl(-1)->GetFilePath(), L"New1.txt");
}

TEST_F(OpenFile, AFileThatCannotBeReadLeavesNoTabAndIsReported) {
  Create();
  // A document is open before the failures, so the test can tell that the failed open removes its
  // own tab and goes back to this one.
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"kept.txt", "kept"), 50001));
  TQvMemo* kept = Form->GetMemoControl(-1);
  const std::wstring locked = MakeFile(L"locked.txt", "secret");
  HANDLE held = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The two rows fail at different stages. With oaNone the look at the first bytes meets the lock;
  // with oaUTF8 that look is skipped and the read meets it. Both must end the same way: one error
  // message, no new tab, the mode back at oaNone and the creating flag off.
  struct TCase {
    const char* Name;
    TOpenAs Mode;  // oaNone: the first bytes are looked at first
  } cases[] = {{"the look at the first bytes fails", oaNone}, {"the read itself fails", oaUTF8}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Asked.clear();
    Form->SetOpenAs(c.Mode);
    EXPECT_FALSE(Form->LoadFile(locked, 50001));
    EXPECT_EQ(Tabs(), 1);
    EXPECT_EQ(Form->GetMemoControl(-1), kept) << "the current document stays";
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(Form->GetOpenAs(), oaNone);
    EXPECT_FALSE(Form->GetIsCreatingNewDocument());
  }
  CloseHandle(held);
}

// The editor is read-only if the caller asks, if the file has the attribute, or if the dialog's
// box is ticked and the caller wants the dialog used. The fourth row ticks the box without that
// wish and stays writable.
TEST_F(OpenFile, ReadOnlyComesFromTheCallerTheDialogOrTheFile) {
  Create();
  const std::wstring plain = MakeFile(L"plain.txt", "a");
  const std::wstring protectedFile = MakeFile(L"protected.txt", "b");
  ASSERT_TRUE(SetFileAttributesW(protectedFile.c_str(), FILE_ATTRIBUTE_READONLY));
  struct TCase {
    const char* Name;
    const std::wstring& Path;
    bool ReadOnly, UseDialog, DialogBox;
    bool Expected;
  } cases[] = {
      {"a plain file", plain, false, false, false, false},
      {"the caller asks", plain, true, false, false, true},
      {"the dialog's box, when asked to use it", plain, false, true, true, true},
      {"the dialog's box alone counts for nothing", plain, false, false, true, false},
      {"the file's attribute", protectedFile, false, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Set in each row, because the dialog belongs to the window and would keep the last row's
    // value.
    Form->GetOpenSaveDialog()->SetReadOnly(c.DialogBox);
    ASSERT_TRUE(Form->LoadFile(c.Path, 50001, c.ReadOnly, c.UseDialog));
    EXPECT_EQ(Form->GetMemoControl(-1)->GetReadOnly(), c.Expected);
    // The tab is removed because several rows open the same path, and a file that is still open
    // would only be activated, keeping its earlier read-only state.
    delete Form->GetPageControl()->GetActivePage();
  }
  // Windows does not delete a file that has the read-only attribute, so it is taken off again for
  // the clean-up.
  SetFileAttributesW(protectedFile.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(OpenFile, EditorConfigsCharsetDecidesOnlyWhenItIsKnown) {
  // A known charset overrules the file in both directions. "utf-8-bom" turns the mark on for a
  // file without one, "utf-8" turns it off for a file that has one, and "utf-16le" turns it on as
  // well. "latin1" reads through the system's ANSI code page, so the two bytes C3 BC become two
  // characters instead of one.
  struct TCase {
    const char* Charset;
    std::string Bytes;
    uint32_t CodePage;
    bool BOM;
    std::wstring Text;
  } cases[] = {
      // Unknown values (case counts) leave the file's own encoding alone.
      {"UTF-8", "gr\xC3\xBC\xC3\x9F", 65001, false, L"gr\u00FC\u00DF"},
      {"koi8-r", "gr\xC3\xBC\xC3\x9F", 65001, false, L"gr\u00FC\u00DF"},
      {"latin1", "gr\xC3\xBC", GetACP(), false, L"gr\u00C3\u00BC"},
      {"utf-8-bom", "gr\xC3\xBC", 65001, true, L"gr\u00FC"},
      {"utf-8", "\xEF\xBB\xBFgr\xC3\xBC", 65001, false, L"gr\u00FC"},
      {"utf-16le", testsupport::Utf16LE(L"hi"), 1200, true, L"hi"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Charset);
    // Each row has a project folder of its own. The line root = true ends the search there, so an
    // .editorconfig in a parent folder of the temporary one cannot change the result.
    testsupport::TempDir project;
    ASSERT_TRUE(testsupport::WriteBytes(project.File(L".editorconfig"),
                                        std::string("root = true\n[*]\ncharset = ") + c.Charset + "\n"));
    const std::wstring path = project.File(L"doc.txt");
    ASSERT_TRUE(testsupport::WriteBytes(path, c.Bytes));
    Create();
    ASSERT_TRUE(Form->LoadFile(path, 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    EXPECT_EQ(memo->GetLines()->GetCodePage(), c.CodePage);
    EXPECT_EQ(memo->GetUseBOM(), c.BOM);
    EXPECT_EQ(Text(*memo), c.Text);
    delete Form;
    Form = nullptr;
  }
}

TEST_F(OpenFile, EditorConfigsLineBreakWinsOverTheFilesOwn) {
  testsupport::TempDir project;
  ASSERT_TRUE(testsupport::WriteBytes(project.File(L".editorconfig"), "root = true\n[*.txt]\nend_of_line = lf\n"));
  const std::wstring path = project.File(L"doc.txt");
  ASSERT_TRUE(testsupport::WriteBytes(path, "a\r\nb\r\n"));
  Create();
  ASSERT_TRUE(Form->LoadFile(path, 50001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  EXPECT_EQ(memo->GetLines()->GetSysTextType(), sttUnix);
  // Each line's break reads as the one a save writes.
  memo->SetCursor(1, 0, false);
  EXPECT_EQ(-10, memo->CharValueAtCursor());
}

// The first two rows set the indentation against what the settings say: three spaces instead of
// tabs of 5, and tabs of 8, where tab_width beats indent_size. The third row names no indentation,
// so the settings' tabs of 5 stay, and its final break shows up when the file is saved.
TEST_F(OpenFile, EditorConfigsIndentationOutlastsTheSettingsAndItsFinalBreakIsSaved) {
  struct TCase {
    const char* Name;
    std::string Config;
    const wchar_t* Settings;
    bool TabAsSpaces;
    int TabSize;
    std::wstring Tabbed;  // the line after a Tab at its start
    std::string Saved;
  } cases[] = {
      {"spaces over the settings' tabs", "indent_style = space\nindent_size = 3\n", L"TabAsSpaces=0\r\nTabSize=5",
       true, 3, L"   a", "   a\nb"},
      {"tabs as wide as tab_width, not indent_size", "indent_style = tab\nindent_size = 4\ntab_width = 8\n",
       L"TabAsSpaces=1\r\nTabSize=5", false, 8, L"\ta", "\ta\nb"},
      {"a final line break", "insert_final_newline = true\n", L"TabAsSpaces=0\r\nTabSize=5", false, 5, L"\ta",
       "\ta\nb\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir project;
    ASSERT_TRUE(testsupport::WriteBytes(project.File(L".editorconfig"), "root = true\n[*.txt]\n" + c.Config));
    const std::wstring path = project.File(L"doc.txt");
    ASSERT_TRUE(testsupport::WriteBytes(path, "a\nb"));
    WriteSettings(std::wstring(L"[Text]\r\n") + c.Settings + L"\r\n");
    Create();
    ASSERT_TRUE(Form->LoadFile(path, 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    // Opening applies the settings after EditorConfig; a change of the settings applies them again.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "opened" : "settings applied again");
      // Applies the window's settings to the editor once more. The values from EditorConfig must
      // survive this, or a change in the options would undo them.
      if (pass == 1) Form->SetMemoOptions(memo);
      EXPECT_EQ(memo->GetTabAsSpaces(), c.TabAsSpaces);
      EXPECT_EQ(memo->GetTabSize(), c.TabSize);
    }
    memo->SetTextCursor(0, 0, true);
    memo->InsertTab();
    EXPECT_EQ(memo->GetLines()->Get(0), c.Tabbed);
    ASSERT_TRUE(Form->SaveFile(memo));
    EXPECT_EQ(testsupport::ReadBytes(path), c.Saved);
    // Saved under a name where no EditorConfig applies, the file is saved as the settings say.
    testsupport::TempDir elsewhere;
    const std::wstring other = elsewhere.File(L"doc.txt");
    ASSERT_TRUE(testsupport::WriteBytes(other, ""));
    // Changing the path does not by itself fetch new properties here: ReadPropertiesFor looks them
    // up for the new path and hands them to the editor through the target.
    memo->SetFilePath(other);
    TEditorConfig config;
    TMemoEditorConfigTarget target(*memo);
    config.ReadPropertiesFor(&target);
    // The last line is looked up after the save because the final break also adds an empty line to
    // the editor. In the third row "c" therefore lands behind "b\n", giving "\ta\nb\nc", and no
    // further break follows, as insert_final_newline no longer applies.
    const int last = memo->GetLines()->GetCount() - 1;
    memo->SetTextCursor(static_cast<int>(memo->GetLines()->Get(last).size()), last, true);
    memo->InsertText(L"c");
    ASSERT_TRUE(Form->SaveFile(memo));
    EXPECT_EQ(testsupport::ReadBytes(other), c.Saved + "c");
    delete Form;
    Form = nullptr;
  }
}

TEST_F(OpenFile, ANameOnTheCommandLineIsTakenInTheCurrentFolder) {
  Create();
  MakeFile(L"here.txt", "here");
  wchar_t before[MAX_PATH];
  // The current folder belongs to the whole process, so it is noted here and put back before the
  // checks, where a failure could end the test early.
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(Dir.Path().c_str()));
  // Both names are relative and must come out as full paths in that folder. The first file exists
  // and is read; the second does not and becomes a new document.
  Form->OpenParamFile(L"here.txt", 50001, false, false, false, false);
  Form->OpenParamFile(L"nothere.txt", 50001, false, false, false, false);
  SetCurrentDirectoryW(before);
  ASSERT_EQ(Tabs(), 2);
  EXPECT_EQ(Form->GetMemoControl(0)->GetFilePath(), Dir.File(L"here.txt"));
  EXPECT_EQ(Text(*Form->GetMemoControl(0)), L"here");
  EXPECT_EQ(Form->GetMemoControl(1)->GetFilePath(), Dir.File(L"nothere.txt"));
  EXPECT_TRUE(Asked.empty()) << "a missing file named on the command line is made without a question";
}

TEST_F(OpenFile, AClosingEditorIsNoLongerFound) {
  Create();
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"a.txt", "a"), 50001));
  TQvMemo* memo = Form->GetMemoControl(0);
  // The editor is stopped but not deleted here, and from then on its index gives null. An index
  // past the last tab gives null as well, so callers have to check the result.
  memo->StopTimersAndThreads(false);
  EXPECT_EQ(Form->GetMemoControl(0), nullptr);
  EXPECT_EQ(Form->GetMemoControl(5), nullptr);
}

}  // namespace

namespace {

// The name decides first: .NFO in any case means code page 437 and the ASCII flag. The settings
// choose the line break, with Unix tested before Mac when both keys are 1 and Windows breaks when
// neither is set.
TEST_F(OpenFile, ANewDocumentTakesItsEncodingAndLineBreaksFromItsNameAndTheSettings) {
  struct TCase {
    const char* Name;
    const wchar_t* Settings;
    const wchar_t* File;
    uint32_t CodePage;
    bool Ascii;
    TSysTextType Breaks;
  } cases[] = {
      {"plain text", L"", L"a.txt", GetACP(), false, sttWindows},
      {"DOS art", L"", L"b.NFO", 437, true, sttWindows},
      {"Unix wins over Mac", L"[EditorMisc]\r\nTypeUnix=1\r\nTypeMac=1\r\n", L"c.txt", GetACP(), false, sttUnix},
      {"Mac", L"[EditorMisc]\r\nTypeMac=1\r\n", L"d.txt", GetACP(), false, sttMac},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteSettings(c.Settings);
    Create();
    // The last argument creates the missing file's document without asking. The result is false
    // because no file was read.
    EXPECT_FALSE(Form->LoadFile(Dir.File(c.File), 50001, false, false, false, false, std::wstring(), true));
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->GetLines()->GetCodePage(), c.CodePage);
    EXPECT_EQ(memo->GetIsASCII(), c.Ascii);
    EXPECT_EQ(memo->GetLines()->GetSysTextType(), c.Breaks);
    EXPECT_FALSE(Form->GetIsCreatingNewDocument());
    delete Form;
    Form = nullptr;
  }
}

}  // namespace

namespace {

TEST_F(OpenFile, OpeningRunsNoTabChangeHandlerAndLeavesItConnected) {
  Create();
  int changes = 0;
  // Replaces the window's own handler with a counter. Opening a file and creating a document both
  // switch tabs, yet neither may count.
  Form->GetPageControl()->SetOnChange([&](TObject*) { ++changes; });
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"a.txt", "a"), 50001));
  EXPECT_FALSE(Form->LoadFile(Dir.File(L"new.txt"), 50001, false, false, false, false, std::wstring(), true));
  EXPECT_EQ(changes, 0) << "the callers run the handler once";
  // The new document's tab is active by now, so going back to tab 0 is a real change and must
  // reach the handler exactly once. This shows that the handler was connected again after the
  // opens.
  Form->GetPageControl()->SetActivePageIndex(0);
  EXPECT_EQ(changes, 1);
}

}  // namespace

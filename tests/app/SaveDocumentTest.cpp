// Saving documents from the main window: Save writes the file byte for byte in its own
// encoding, mark and line breaks; Save as writes under a new name and, when chosen, in another
// encoding; text the code page cannot hold is asked about before it is lost; a file that cannot
// be written is reported and left whole, and the document stays modified.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "app/MainForm.h"
#include "FileDialogAnswers.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"

namespace {

// What a test answers to the save-as question: the name (empty: cancel) and, when set, the
// encoding.
struct TSaveAsAnswer {
  std::wstring FileName;
  int CodePage = -1;
  bool UnicodeBOM = false;
};

class SaveDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    OverrideSettingsFolder(Dir.Path() + L"\\Settings");
    Previous = SetPromptAnswerer([this](const TPromptRequest& R) -> TModalResult {
      Asked.push_back(R);
      if (Watched) HaltedWhenAsked.push_back(Watched->GetHaltBkThread());
      if (!ReadWhenAsked.empty()) BytesWhenAsked.push_back(testsupport::ReadBytes(ReadWhenAsked));
      if (R.Kind == TPromptKind::pkFileDialog) {
        TFileDialog& dialog = *R.FileDialog;
        Proposed.push_back(ProposedPath(dialog));
        Preselected.push_back(dialog.GetSelected(TOpenSaveDialog::kEncodingCombo));
        if (SaveAs.FileName.empty()) return mrCancel;
        dialog.SetResultFiles({SaveAs.FileName});
        if (SaveAs.CodePage >= 0) {
          const int row = EncodingRow(dialog, SaveAs.CodePage, SaveAs.UnicodeBOM);
          EXPECT_GE(row, 0) << "no row for code page " << SaveAs.CodePage;
          dialog.SetSelected(TOpenSaveDialog::kEncodingCombo, row);
        }
        return mrOk;
      }
      if (Answers.empty()) return mrOk;
      const TModalResult answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    });
    Form = new TMainForm(Application);
  }
  void TearDown() override {
    delete Form;
    SetPromptAnswerer(Previous);
    SetUseUserSettingsFolder(true);
  }

  // A document over a file of these bytes, read in code page Cp (the editor's own detection
  // for 50001).
  TQvMemo& Open(const std::wstring& Name, const std::string& Bytes, uint32_t Cp) {
    const std::wstring path = File(Name);
    EXPECT_TRUE(testsupport::WriteBytes(path, Bytes));
    TQvMemo* memo = TQvMemo::Create(Form);
    memo->SetParent(Form);
    memo->GetLines()->SetCodePage(Cp);
    memo->GetLines()->LoadFromFile(path, true);
    memo->SetFilePath(path);
    memo->SetModified(false);
    return *memo;
  }
  void Type(TQvMemo& Memo, const std::wstring& Text) {
    Memo.SetCursor(0, 0, false);
    Memo.InsertText(Text);
    ASSERT_TRUE(Memo.GetModified());
  }
  std::wstring File(const std::wstring& Name) const { return Dir.Path() + L"\\" + Name; }
  int Errors() const {
    int n = 0;
    for (const auto& r : Asked) n += r.Kind == TPromptKind::pkMessage && r.Type == TMsgDlgType::mtError;
    return n;
  }

  testsupport::TempDir Dir;
  TMainForm* Form = nullptr;
  std::vector<TPromptRequest> Asked;
  std::vector<TModalResult> Answers;  // to message boxes, in order; OK once used up
  std::vector<std::wstring> Proposed;  // names the save-as question started with
  std::vector<int> Preselected;        // the encoding rows it started with
  TSaveAsAnswer SaveAs;
  TPromptAnswerer Previous;
  TQvMemo* Watched = nullptr;            // its worker's halt noted at each question
  std::vector<bool> HaltedWhenAsked;
  std::wstring ReadWhenAsked;            // this file's bytes noted at each question
  std::vector<std::string> BytesWhenAsked;
};

TEST_F(SaveDocument, SaveWritesBackTheSameBytesInEveryEncoding) {
  const struct {
    const char* Name;
    std::string Bytes;
    uint32_t Cp;
  } cases[] = {
      {"UTF-8", "caf\xC3\xA9\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n", 65001},
      {"UTF-8 with mark", "\xEF\xBB\xBFone\r\ntwo", 65001},
      {"UTF-16 LE", "\xFF\xFE" + testsupport::Utf16LE(L"\u0416\u00e9\r\n\U0001F600"), 1200},
      {"UTF-16 BE", "\xFE\xFF" + testsupport::Utf16BE(L"a\nb\n"), 1201},
      {"1252", "na\xEFve \x80 caf\xE9\r\n", 1252},
      {"932", "\x93\xfa\x96\x7b\x8c\xea\r\nabc\r\n", 932},
      {"mixed breaks", "one\r\ntwo\nthree\rfour\n", 65001},
      {"empty", "", 1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemo& memo = Open(L"doc.txt", c.Bytes, c.Cp);
    EXPECT_TRUE(Form->FileSave(&memo));
    EXPECT_EQ(testsupport::ReadBytes(memo.GetFilePath()), c.Bytes);
    EXPECT_FALSE(memo.GetModified());
    EXPECT_GT(memo.GetFileTimeStamp(), 0.0);
  }
  EXPECT_TRUE(Asked.empty());
}

TEST_F(SaveDocument, TypedTextIsWrittenInTheDocumentsEncodingAndLineBreaks) {
  TQvMemo& memo = Open(L"unix.txt", "\xEF\xBB\xBF" "a\nb\n", 65001);
  Type(memo, L"\u00e9");
  EXPECT_TRUE(Form->FileSave(&memo));
  EXPECT_EQ(testsupport::ReadBytes(memo.GetFilePath()), "\xEF\xBB\xBF\xC3\xA9" "a\nb\n");
  EXPECT_FALSE(memo.GetModified());
}

TEST_F(SaveDocument, SaveAsWritesUnderTheChosenNameAndEncoding) {
  TQvMemo& memo = Open(L"old.txt", "a\r\n\xE9", 1252);
  Type(memo, L"x");
  SaveAs = {File(L"new.txt"), 1200, true};
  EXPECT_TRUE(Form->SaveFileAs(L"", &memo));
  ASSERT_EQ(Proposed.size(), 1u);
  EXPECT_EQ(Proposed[0], File(L"old.txt"));
  EXPECT_EQ(testsupport::ReadBytes(File(L"new.txt")), "\xFF\xFE" + testsupport::Utf16LE(L"xa\r\n\u00e9"));
  EXPECT_EQ(testsupport::ReadBytes(File(L"old.txt")), "a\r\n\xE9") << "the old file stays";
  EXPECT_EQ(memo.GetFilePath(), File(L"new.txt"));
  EXPECT_EQ(memo.GetLines()->GetCodePage(), 1200u);
  EXPECT_FALSE(memo.GetModified());
  EXPECT_EQ(Form->GetCaption(), L"Fenwix - " + File(L"new.txt"));

  // Save then writes the new file in the new encoding.
  Type(memo, L"y");
  EXPECT_TRUE(Form->FileSave(&memo));
  EXPECT_EQ(testsupport::ReadBytes(File(L"new.txt")), "\xFF\xFE" + testsupport::Utf16LE(L"yxa\r\n\u00e9"));
}

TEST_F(SaveDocument, EachRowOfTheSaveDialogWritesItsEncoding) {
  const std::wstring text = L"a\r\n\u00e9";
  const struct {
    const char* Name;
    int Cp;
    bool Bom;
    std::string Bytes;
  } cases[] = {
      {"ANSI", 0, true, "a\r\n\xE9"},
      {"UTF-8", 65001, true, "\xEF\xBB\xBF" "a\r\n\xC3\xA9"},
      {"UTF-8 without mark", 65001, false, "a\r\n\xC3\xA9"},
      {"UTF-16 LE", 1200, true, "\xFF\xFE" + testsupport::Utf16LE(text)},
      {"UTF-16 LE without mark", 1200, false, testsupport::Utf16LE(text)},
      {"UTF-16 BE", 1201, true, "\xFE\xFF" + testsupport::Utf16BE(text)},
      {"UTF-16 BE without mark", 1201, false, testsupport::Utf16BE(text)},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemo& memo = Open(L"src" + std::to_wstring(n) + L".txt", "a\r\n\xE9", 1252);
    const std::wstring target = File(L"out" + std::to_wstring(n++) + L".txt");
    SaveAs = {target, c.Cp, c.Bom};
    ASSERT_TRUE(Form->SaveFileAs(L"", &memo));
    EXPECT_EQ(testsupport::ReadBytes(target), c.Bytes);

    // The document now holds that encoding: the next dialog starts on the same row.
    Preselected.clear();
    SaveAs = {};
    EXPECT_FALSE(Form->SaveFileAs(L"", &memo));
    ASSERT_EQ(Preselected.size(), 1u);
    EXPECT_EQ(Preselected[0], Asked.back().FileDialog ? EncodingRow(*Asked.back().FileDialog, c.Cp, c.Bom) : -2);
  }
}

TEST_F(SaveDocument, SaveAsGivesASeveralLineDocumentTheProjectsLineBreaks) {
  SettingsIni->WriteBool(L"EditorMisc", L"CheckForEditorConfig", false);
  const struct {
    const char* Bytes;
    bool Modified;
  } cases[] = {{"a\nb\nc", true}, {"one", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    TQvMemo& memo = Open(L"lf" + std::to_wstring(n) + L".txt", c.Bytes, 65001);
    memo.GetLines()->SetSysTextType(sttUnix);
    SaveAs = {File(L"lfout" + std::to_wstring(n++) + L".txt")};
    ASSERT_TRUE(Form->SaveFileAs(L"", &memo));
    EXPECT_EQ(testsupport::ReadBytes(SaveAs.FileName), c.Bytes) << "written as it was";
    EXPECT_EQ(memo.GetLines()->GetSysTextType(), sttWindows) << "the next save writes CR LF";
    EXPECT_EQ(memo.GetModified(), c.Modified);
  }
}

TEST_F(SaveDocument, CancelledOrFailedSaveAsChangesNothing) {
  TQvMemo& memo = Open(L"keep.txt", "abc", 1252);
  Type(memo, L"x");
  const TDateTime stamp = memo.GetFileTimeStamp();
  SaveAs = {};  // cancel
  EXPECT_FALSE(Form->SaveFileAs(L"", &memo));
  SaveAs = {File(L"no such folder\\x.txt"), 65001, false};
  EXPECT_FALSE(Form->SaveFileAs(L"", &memo));
  EXPECT_EQ(Errors(), 1) << "the failed write is reported";
  EXPECT_EQ(memo.GetFilePath(), File(L"keep.txt"));
  EXPECT_EQ(memo.GetLines()->GetCodePage(), 1252u) << "the chosen encoding goes back";
  EXPECT_TRUE(memo.GetModified());
  EXPECT_EQ(memo.GetFileTimeStamp(), stamp);
  EXPECT_EQ(testsupport::ReadBytes(File(L"keep.txt")), "abc");
}

TEST_F(SaveDocument, ADocumentWithoutAFileAsksForAName) {
  TQvMemo& memo = Open(L"gone.php", "<?php", 65001);
  DeleteFileW(memo.GetFilePath().c_str());
  SaveAs = {File(L"found.php")};
  EXPECT_TRUE(Form->FileSave(&memo));
  ASSERT_EQ(Proposed.size(), 1u);
  EXPECT_EQ(testsupport::ReadBytes(File(L"found.php")), "<?php");
  EXPECT_EQ(memo.GetFilePath(), File(L"found.php"));
}

TEST_F(SaveDocument, AReadOnlyFileGoesToSaveAsUnlessOverwritingIsAllowed) {
  TQvMemo& memo = Open(L"ro.txt", "old", 1252);
  const std::wstring path = memo.GetFilePath();
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  Type(memo, L"new ");
  SaveAs = {};  // the question opens on the same name; cancelled
  EXPECT_FALSE(Form->FileSave(&memo));
  ASSERT_EQ(Proposed.size(), 1u);
  EXPECT_EQ(Proposed[0], path);
  EXPECT_EQ(testsupport::ReadBytes(path), "old");

  SettingsIni->WriteBool(L"EditorMisc", L"OverwriteReadOnly", true);
  EXPECT_TRUE(Form->FileSave(&memo));
  EXPECT_EQ(testsupport::ReadBytes(path), "new old");
  EXPECT_EQ(Proposed.size(), 1u);
  EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) << "the file stays read-only";
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SaveDocument, CharactersTheCodePageLacksAreAskedAboutBeforeWriting) {
  const struct {
    const char* Name;
    TModalResult Answer;
    bool Saved;
    std::string Bytes;  // the file afterwards
    uint32_t Cp;        // the document's code page afterwards
  } cases[] = {
      {"UTF-8 instead", mrYes, true, "caf\xC3\xA9 \xD0\x96\r\nz", 65001},
      {"write anyway", mrNo, true, "caf\xE9 ?\r\nz", 1252},
      {"cancel", mrCancel, false, "z", 1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Asked.clear();
    TQvMemo& memo = Open(L"cp.txt", "z", 1252);
    Type(memo, L"caf\u00e9 \u0416\r\n");
    Answers = {c.Answer};
    EXPECT_EQ(Form->FileSave(&memo), c.Saved);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_NE(Asked[0].Text.find(L"line 1"), std::wstring::npos) << "the question names the line";
    EXPECT_EQ(testsupport::ReadBytes(memo.GetFilePath()), c.Bytes);
    EXPECT_EQ(memo.GetLines()->GetCodePage(), c.Cp);
    EXPECT_EQ(memo.GetModified(), !c.Saved);
  }
}

// The write finds the character its code page lacks; the question names that character's
// line, and until it is answered the file is as it was.
TEST_F(SaveDocument, TheQuestionNamesTheFirstLineThatWouldBeLost) {
  const std::wstring many = [] {
    std::wstring s;
    for (int i = 0; i < 30000; ++i) s += L"row " + std::to_wstring(i) + L" caf\u00e9\r\n";
    return s;
  }();
  const struct {
    std::wstring Text;
    uint32_t Cp;
    int Line;  // from 1; 0: nothing lost
  } cases[] = {
      {L"plain\r\ncaf\u00e9", 1252, 0},
      {L"a\r\nb\r\n\u0101", 1252, 3},          // a look-alike "a" is a loss too
      {L"\u65e5\u672c\r\n\U0001F600", 932, 2},  // a pair outside the code page
      {L"\u65e5\u672c", 932, 0},
      {L"\u0416", 20127, 1},
      {many + L"\u0416", 1252, 30001},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Cp << " " << c.Line);
    Asked.clear();
    BytesWhenAsked.clear();
    TQvMemo& memo = Open(L"lost" + std::to_wstring(n++) + L".txt", "before", c.Cp);
    memo.GetLines()->SetTextStr(c.Text);
    memo.SetModified(true);
    Answers = {mrCancel};
    ReadWhenAsked = memo.GetFilePath();
    EXPECT_EQ(Form->FileSave(&memo), c.Line == 0);
    if (c.Line == 0) {
      EXPECT_TRUE(Asked.empty());
      continue;
    }
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_NE(Asked[0].Text.find(L"(the first one on line " + std::to_wstring(c.Line) + L")"), std::wstring::npos)
        << UTF8Encode(Asked[0].Text);
    EXPECT_EQ(BytesWhenAsked, std::vector<std::string>{"before"});
    EXPECT_EQ(testsupport::ReadBytes(memo.GetFilePath()), "before");
  }
}

// The background analysis stops before the save's first pass over the text (the zero-width
// check, the write that looks for lost characters) and stays halted through every question,
// so that it copies no rows beside them; it runs again once the save is over.
TEST_F(SaveDocument, TheAnalysisIsHaltedFromTheFirstCheckToTheEndOfTheSave) {
  SettingsIni->WriteBool(L"Save", L"CheckForZWSP", true);
  TQvMemo& memo = Open(L"halt.txt", "z", 1252);
  Type(memo, L"a\u200Bb \u0416\r\n");
  memo.SuspendThread(false);
  ASSERT_FALSE(memo.GetHaltBkThread());
  Watched = &memo;
  Answers = {mrNo, mrNo};  // keep the zero-width space; write the lost character anyway
  EXPECT_TRUE(Form->FileSave(&memo));
  EXPECT_EQ(HaltedWhenAsked, (std::vector<bool>{true, true}));
  EXPECT_NE(testsupport::ReadBytes(memo.GetFilePath()), "z") << "written";
  EXPECT_FALSE(memo.GetHaltBkThread()) << "the analysis runs again";
  Watched = nullptr;
}

TEST_F(SaveDocument, AFileHeldOpenByAnotherProgramIsReportedAndLeftWhole) {
  TQvMemo& memo = Open(L"locked.txt", "original", 1252);
  Type(memo, L"changed ");
  const TDateTime stamp = memo.GetFileTimeStamp();
  HANDLE held = CreateFileW(memo.GetFilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Form->FileSave(&memo));
  CloseHandle(held);
  EXPECT_EQ(Errors(), 1);
  EXPECT_EQ(testsupport::ReadBytes(memo.GetFilePath()), "original");
  EXPECT_TRUE(memo.GetModified());
  EXPECT_EQ(memo.GetFileTimeStamp(), stamp);
}

}  // namespace

#include "ScriptedDocuments.h"

namespace {

using SaveAllDocuments = ScriptedDocuments;

TEST_F(SaveAllDocuments, ANewDocumentTakesItsNameOnlyOnceItsTextIsWritten) {
  TQvMemo* named = OpenModified(L"a.txt");
  TQvMemo* unnamed = Form->NewDocument(L"New1.txt", 65001);
  ASSERT_NE(unnamed, nullptr);
  unnamed->InsertText(L"fresh");
  SaveAsName = File(L"no such folder\\b.txt");
  EXPECT_FALSE(Form->SaveAll());
  EXPECT_EQ(testsupport::ReadBytes(File(L"a.txt")), "new text") << "the others are saved all the same";
  EXPECT_FALSE(named->GetModified());
  EXPECT_EQ(SaveAsProposed.size(), 1u);
  EXPECT_EQ(unnamed->GetFilePath(), L"New1.txt") << "a failed write leaves the name";
  EXPECT_TRUE(unnamed->GetModified());

  SaveAsName = File(L"b.txt");
  EXPECT_TRUE(Form->SaveAll());
  EXPECT_EQ(testsupport::ReadBytes(File(L"b.txt")), "\xEF\xBB\xBF" "fresh");
  EXPECT_EQ(unnamed->GetFilePath(), File(L"b.txt"));
  EXPECT_FALSE(unnamed->GetModified());
  EXPECT_EQ(Tabs().GetActivePage()->GetCaption(), L"b.txt");
}

// Saving all writes a read-only file no more than saving it alone does: the name is asked for,
// starting from the same one, unless the settings allow overwriting.
TEST_F(SaveAllDocuments, AReadOnlyFileIsNotWrittenOver) {
  TQvMemo* other = OpenModified(L"a.txt");
  TQvMemo* kept = OpenModified(L"ro.txt");
  const std::wstring path = File(L"ro.txt");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Form->SaveAll());  // the question is cancelled
  EXPECT_EQ(SaveAsProposed, std::vector<std::wstring>{path});
  EXPECT_EQ(testsupport::ReadBytes(path), "text");
  EXPECT_TRUE(kept->GetModified());
  EXPECT_FALSE(other->GetModified()) << "the others are saved all the same";

  SettingsIni->WriteBool(L"EditorMisc", L"OverwriteReadOnly", true);
  EXPECT_TRUE(Form->SaveAll());
  EXPECT_EQ(testsupport::ReadBytes(path), "new text");
  EXPECT_FALSE(kept->GetModified());
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

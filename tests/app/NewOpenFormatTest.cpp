// The File menu's New and Open commands and the Format menu's encoding and line-break commands
// on a real main window: names and modes of new documents, the open dialog's rows and boxes,
// the order of files chosen together, the recent-files menu, and which commands leave a
// document modified.
#include <algorithm>

#include "ScriptedDocuments.h"
#include "TestSupport.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"

namespace {

class NewOpenFormat : public ScriptedDocuments {
 protected:
  std::vector<std::wstring> Captions() {
    std::vector<std::wstring> out;
    for (int i = 0; i < Tabs().GetPageCount(); ++i) out.push_back(Tabs().GetPage(i)->GetCaption());
    return out;
  }
  TMenuItem* NewTypeEntry(const std::wstring& Ext) {
    Form->emFileClick(nullptr);
    return Find(Form->GetNewFileTypeMenu(), Ext);
  }
  // The first entry of that caption in the menu or its submenus.
  static TMenuItem* Find(TMenuItem* Menu, const std::wstring& Caption) {
    for (int i = 0; i < Menu->GetCount(); ++i) {
      if (Menu->GetItem(i)->GetCaption() == Caption) return Menu->GetItem(i);
      if (TMenuItem* found = Find(Menu->GetItem(i), Caption)) return found;
    }
    return nullptr;
  }
  // The open dialog answered with these files, encoding row and boxes.
  void AnswerOpen(std::vector<std::wstring> Files, int Row, bool Binary = false, bool ReadOnly = false,
                  bool Recent = true) {
    FileDialogAnswer = [=](TFileDialog& D) -> TModalResult {
      if (D.GetKind() != TFileDialog::TKind::fdOpen) return mrCancel;
      D.SetSelected(TOpenSaveDialog::kEncodingCombo, Row);
      D.SetChecked(TOpenSaveDialog::kBinaryBox, Binary);
      D.SetChecked(TOpenSaveDialog::kReadOnlyBox, ReadOnly);
      D.SetChecked(TOpenSaveDialog::kRecentBox, Recent);
      D.SetResultFiles(Files);
      return mrOk;
    };
  }
};

TEST_F(NewOpenFormat, NewDocumentsAreNumberedAndTakeTheirTypesMode) {
  Form->emfNewClick(nullptr);
  Form->emfNewClick(nullptr);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"New1.txt", L"New2.txt"}));

  const struct {
    const wchar_t* Ext;
    bool Ascii, Binary;
    uint32_t CodePage;  // 0: the default encoding
  } cases[] = {
      {L".txt", false, false, 0},
      {L".nfo", true, false, 437},
      {L".diz", true, false, 437},
      {L".bin", false, true, 0},
  };
  int number = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ext);
    TMenuItem* entry = NewTypeEntry(c.Ext);
    ASSERT_NE(entry, nullptr);
    entry->Click();
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->GetFilePath(), L"New" + std::to_wstring(number++) + c.Ext);
    EXPECT_EQ(memo->GetIsASCII(), c.Ascii);
    EXPECT_EQ(memo->GetBinaryMode(), c.Binary);
    EXPECT_EQ(memo->GetLines()->GetCodePage(), c.CodePage ? c.CodePage : GetACP());
    EXPECT_TRUE(memo->GetNewDocument());
  }
}

// A new document's name chooses its highlighter, as an opened file's does: a New menu entry of
// a highlighter's extension and a clone of a highlighted document are coloured from the start,
// and the status bar names their type.
TEST_F(NewOpenFormat, NewDocumentsAndClonesTakeTheHighlighterOfTheirName) {
  const std::wstring syntax = Folder + L"\\Syntax";
  ASSERT_TRUE(ForceDirectories(syntax));
  const std::wstring from = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\css.syx";
  ASSERT_TRUE(CopyFileW(from.c_str(), (syntax + L"\\css.syx").c_str(), FALSE));
  SettingsIni->WriteString(L"css", L"File", L"css.syx");
  SettingsIni->WriteString(L"FileExt", L".css", L"css");
  TQvMemo* sheet = Form->NewDocument(L"New1.css", 65001);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetSyntaxType(), L"css");
  EXPECT_NE(sheet->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(Form->GetStatusBar()->GetPanel(1)->GetText().rfind(L"css ", 0), 0u)
      << testing::PrintToString(Form->GetStatusBar()->GetPanel(1)->GetText());
  sheet->InsertText(L"a { color: red; }");
  TQvMemo* clone = Form->NewDocument(L"New1.css (1).css", 50001, sheet, true);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetSyntaxType(), L"css");
  EXPECT_NE(clone->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(clone->GetLines()->Get(0), L"a { color: red; }");
  TQvMemo* plain = Form->NewDocument(L"New2.txt", 65001);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetSyntaxStyles(), nullptr);
}

TEST_F(NewOpenFormat, NewDocumentsTakeTheirLineBreaksAndWrapFromTheSettings) {
  const struct {
    bool Unix, Mac;
    TSysTextType Breaks;
  } cases[] = {{false, false, sttWindows}, {false, true, sttMac}, {true, false, sttUnix}, {true, true, sttUnix}};
  for (const auto& c : cases) {
    SettingsIni->WriteBool(L"EditorMisc", L"TypeUnix", c.Unix);
    SettingsIni->WriteBool(L"EditorMisc", L"TypeMac", c.Mac);
    Form->emfNewClick(nullptr);
    EXPECT_EQ(Form->GetMemoControl(-1)->GetLines()->GetSysTextType(), c.Breaks) << c.Unix << c.Mac;
  }
  // A clone keeps its source's wrap and code page; the wrap setting is for empty documents.
  SettingsIni->WriteBool(L"EditorMisc", L"Wordwrap", true);
  TQvMemo* source = Form->NewDocument(L"source.txt", 1251);
  ASSERT_TRUE(source->GetWordWrap());
  source->SetWordWrap(false);
  source->InsertText(L"text");
  TQvMemo* clone = Form->NewDocument(L"clone.txt", 50001, source, true);
  ASSERT_NE(clone, nullptr);
  EXPECT_FALSE(clone->GetWordWrap());
  EXPECT_EQ(clone->GetLines()->GetCodePage(), 1251u);
}

TEST_F(NewOpenFormat, TheOpenDialogsRowOrBinaryBoxDecidesTheMode) {
  const std::string bytes = "caf\xC3\xA9\r\nx";
  const struct {
    const char* Name;
    int Row;
    bool Binary;
    uint32_t CodePage;
    bool BinaryMode;
  } cases[] = {
      {"detect", 0, false, 65001, false}, {"ANSI", 1, false, GetACP(), false},
      {"UTF-8", 2, false, 65001, false},  {"UTF-16 LE", 3, false, 1200, false},
      {"UTF-16 BE", 4, false, 1201, false}, {"binary box", 2, true, 65001, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring path = MakeFile(L"mode" + std::to_wstring(n++) + L".txt", bytes);
    AnswerOpen({path}, c.Row, c.Binary);
    Form->emfOpenClick(nullptr);
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->GetFilePath(), path);
    EXPECT_EQ(memo->GetLines()->GetCodePage(), c.CodePage);
    EXPECT_EQ(memo->GetBinaryMode(), c.BinaryMode);
    EXPECT_EQ(Form->GetOpenAs(), oaNone) << "the mode serves one command";
  }
}

TEST_F(NewOpenFormat, TheOpenDialogsBoxesAndOrderAreHonoured) {
  ASSERT_TRUE(ForceDirectories(Dir.File(L"one")));
  ASSERT_TRUE(ForceDirectories(Dir.File(L"two")));
  const std::wstring b = MakeFile(L"one\\b.txt", "b"), c = MakeFile(L"one\\c.txt", "c"),
                     a = MakeFile(L"two\\a.txt", "a");
  AnswerOpen({c, b, a}, 0, false, true, false);
  Form->emfOpenClick(nullptr);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.txt"})) << "by name, not by folder";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Form->GetMemoControl(i)->GetReadOnly()) << "the read-only box";
    EXPECT_FALSE(Form->GetMemoControl(i)->GetAddToMRU()) << "the recent-files box";
  }

  // Cancelled: nothing opens and the dialog's record stays.
  const std::wstring d = MakeFile(L"d.txt", "d");
  FileDialogAnswer = [&](TFileDialog& D) -> TModalResult {
    D.SetResultFiles({d});
    return mrCancel;
  };
  Form->emfOpenClick(nullptr);
  EXPECT_EQ(Tabs().GetPageCount(), 3);
}

TEST_F(NewOpenFormat, EncodingCommandsChangeOnlyAnotherEncoding) {
  TQvMemo* memo = Open(L"utf8.txt", "\xEF\xBB\xBFone\r\ntwo");
  ASSERT_EQ(memo->GetLines()->GetCodePage(), 65001u);
  ASSERT_TRUE(memo->GetUseBOM());
  Form->emFormatClick(nullptr);
  EXPECT_TRUE(Form->GetEncodingMenuItem(65001, true)->GetChecked());

  Form->emfUTF8Click(nullptr);  // the checked entry
  EXPECT_FALSE(memo->GetModified());

  Form->emfUTF16BEwoClick(nullptr);
  EXPECT_EQ(memo->GetLines()->GetCodePage(), 1201u);
  EXPECT_FALSE(memo->GetUseBOM());
  EXPECT_TRUE(memo->GetModified());
  EXPECT_TRUE(Form->GetEncodingMenuItem(1201, false)->GetChecked());
  EXPECT_FALSE(Form->GetEncodingMenuItem(65001, true)->GetChecked()) << "one radio group";

  // A binary document only moves the check to ANSI.
  TMenuItem* entry = NewTypeEntry(L".bin");
  entry->Click();
  TQvMemo* binary = Form->GetMemoControl(-1);
  Form->emfUTF8Click(nullptr);
  EXPECT_EQ(binary->GetLines()->GetCodePage(), GetACP());
  EXPECT_FALSE(binary->GetModified());
  EXPECT_TRUE(Form->GetEncodingMenuItem(GetACP(), false)->GetChecked());
}

TEST_F(NewOpenFormat, LineBreakCommandsModifyOnlyDocumentsOfSeveralLines) {
  const struct {
    const char* Bytes;
    bool Modified;
  } cases[] = {{"a\nb\nc", true}, {"one line", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    TQvMemo* memo = Open(L"unix" + std::to_wstring(n++) + L".txt", c.Bytes);
    memo->GetLines()->SetSysTextType(sttUnix);
    Form->emfLFClick(nullptr);  // already Unix
    EXPECT_FALSE(memo->GetModified());
    Form->emfCRLFClick(nullptr);
    EXPECT_EQ(memo->GetLines()->GetSysTextType(), sttWindows);
    EXPECT_EQ(memo->GetModified(), c.Modified);
    EXPECT_TRUE(Form->GetNewlineMenuItem(sttWindows)->GetChecked());
    EXPECT_NE(Form->GetStatusBar()->GetPanel(1)->GetText().find(L"(Windows)"), std::wstring::npos);
  }
}

// A line-break command gives every line the new break: the caret's panel and the shown breaks
// read each line's own, which must not stay the breaks the file had (a file of mixed breaks too).
TEST_F(NewOpenFormat, ALineBreakCommandGivesEveryLineTheNewBreak) {
  const struct {
    const char* Name;
    void (TMainForm::*Command)(TObject*);
    int Code;
    const char* Saved;
  } cases[] = {{"to Unix", &TMainForm::emfLFClick, -10, "a\nb\nc\nd"},
               {"to Macintosh", &TMainForm::emfCRClick, -13, "a\rb\rc\rd"},
               {"to Windows", &TMainForm::emfCRLFClick, -20, "a\r\nb\r\nc\r\nd"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring name = L"breaks" + std::to_wstring(n++) + L".txt";
    TQvMemo* memo = Open(name, "a\r\nb\nc\rd");
    (Form->*c.Command)(nullptr);
    for (int row = 0; row < 3; ++row) {
      memo->SetCursor(1, row, false);
      EXPECT_EQ(c.Code, memo->CharValueAtCursor()) << "the break after line " << row + 1;
    }
    ASSERT_TRUE(Form->FileSave(memo));
    EXPECT_EQ(c.Saved, testsupport::ReadBytes(memo->GetFilePath()));
  }
}

// The type panel's name may hold blanks ("Text file"): a line-break command replaces the breaks'
// text after it and keeps the whole name. It used to keep the name's first word only.
TEST_F(NewOpenFormat, ALineBreakCommandKeepsATypeNameWithBlanks) {
  SettingsIni->WriteString(L"FileExt", L".txt", L"Plain text file");
  TQvMemo* memo = Open(L"named.txt", "a\nb\n");
  memo->GetLines()->SetSysTextType(sttUnix);
  Form->GetStatusBar()->GetPanel(1)->SetText(L"Plain text file (Unix)");
  Form->emfCRLFClick(nullptr);
  EXPECT_EQ(L"Plain text file (Windows)", Form->GetStatusBar()->GetPanel(1)->GetText());
  Form->emfCRClick(nullptr);
  EXPECT_EQ(L"Plain text file (Macintosh)", Form->GetStatusBar()->GetPanel(1)->GetText());
}

TEST_F(NewOpenFormat, ARecentFileEntryOpensItsFile) {
  TQvMemo* memo = Open(L"recent.txt", "r");
  const std::wstring path = memo->GetFilePath();
  ASSERT_TRUE(Form->CloseTab(nullptr, nullptr, memo));
  ASSERT_EQ(Tabs().GetPageCount(), 0);
  Form->emFileClick(nullptr);
  TMenuItem* recent = Form->GetRecentMenu();
  ASSERT_GE(recent->GetCount(), 3) << "files, a separator and the clear entry";
  EXPECT_EQ(recent->GetItem(recent->GetCount() - 2)->GetCaption(), L"-");
  TMenuItem* entry = recent->GetItem(0);
  ASSERT_NE(entry->GetCaption().find(path), std::wstring::npos);
  entry->Click();
  ASSERT_EQ(Tabs().GetPageCount(), 1);
  EXPECT_EQ(Form->GetMemoControl(-1)->GetFilePath(), path);
}

// The submenu is the recent-files list's own: a file that is gone leaves it (and the list), the
// entries take the access keys 0-9 and then A-Z, none twice, and an entry opens its file even
// when the name holds an "&" (shown doubled in the caption).
TEST_F(NewOpenFormat, TheRecentFilesMenuDropsFilesThatAreGoneAndGivesEachEntryItsOwnKey) {
  TQvMRUList& mru = *Form->GetMRU();
  mru.SetCapacity(20);
  mru.SetRemoveInvalid(true);
  std::vector<std::wstring> files;  // newest first, as the menu lists them
  for (int i = 1; i <= 12; ++i) {
    const std::wstring name = i == 1 ? L"a&b.txt" : L"recent" + std::to_wstring(i) + L".txt";
    files.insert(files.begin(), MakeFile(name, "r"));
    mru.AddFile(files.front());
  }
  const std::wstring gone = files[1];
  ASSERT_TRUE(DeleteFileW(gone.c_str()));
  files.erase(files.begin() + 1);

  Form->emFileClick(nullptr);
  TMenuItem* recent = Form->GetRecentMenu();
  ASSERT_EQ(recent->GetCount(), static_cast<int>(files.size()) + 2) << "files, a separator and the clear entry";
  const std::wstring keys = L"0123456789A";
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(recent->GetItem(static_cast<int>(i))->GetCaption(),
              L"&" + std::wstring(1, keys[i]) + L" " + StringReplace(files[i], L"&", L"&&", rfReplaceAll));
  EXPECT_FALSE(InRecentFiles(gone));

  recent->GetItem(static_cast<int>(files.size()) - 1)->Click();
  ASSERT_EQ(Tabs().GetPageCount(), 1);
  EXPECT_EQ(Form->GetMemoControl(-1)->GetFilePath(), files.back()) << "the file whose name holds an \"&\"";
}

// A Shift-JIS file read by default in the ANSI code page (detection of 8-bit code pages is off):
// the encoding panel says its code page was not detected, and Format > Encoding > Reload with
// encoding reads it again in the code page chosen there, keeping the caret. A modified document
// is asked about first; Cancel keeps it as it is.
TEST_F(NewOpenFormat, AFileReadWithoutDetectionIsMarkedAndReadAgainInTheCodePageChosen) {
  const std::string shiftJis = "\x93\xFA\x96\x7B\x8C\xEA\r\n\x82\xA0\x82\xA2\r\n";  // 日本語, あい
  const std::wstring path = MakeFile(L"sjis.txt", shiftJis);
  ASSERT_TRUE(Form->LoadFile(path, 50001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_EQ(memo->GetLines()->GetCodePage(), GetACP());
  const std::wstring notice = L"(not detected)";
  const std::wstring panel = Form->GetStatusBar()->GetPanel(7)->GetText();
  EXPECT_NE(panel.find(notice), std::wstring::npos) << testing::PrintToString(std::vector<int>(panel.begin(), panel.end()));

  Form->emFormatClick(nullptr);
  TMenuItem* entry = nullptr;
  TMenuItem* menu = Form->GetReloadEncodingMenu();
  ASSERT_TRUE(menu->GetEnabled());
  for (int i = 0; i < menu->GetCount(); ++i)
    if (menu->GetItem(i)->GetTag() == 932) entry = menu->GetItem(i);
  ASSERT_NE(entry, nullptr) << "the code page is offered";
  EXPECT_TRUE(menu->GetItem(0)->GetChecked()) << "the ANSI code page, first, is the document's";
  EXPECT_EQ(menu->GetItem(0)->GetTag(), static_cast<intptr_t>(GetACP()));

  // Modified: Cancel keeps the document and its text.
  memo->SetCursor(0, 1, false);
  memo->InsertText(L"x");
  const std::wstring typed = memo->GetMemoText();
  Answers = {mrCancel};
  entry->Click();
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(memo->GetMemoText(), typed);
  EXPECT_EQ(memo->GetLines()->GetCodePage(), GetACP());
  // No gives the edit up and reads the file in the code page chosen.
  Answers = {mrNo};
  entry->Click();
  EXPECT_EQ(Questions(), 2);
  EXPECT_EQ(memo->GetMemoText(), L"\u65E5\u672C\u8A9E\r\n\u3042\u3044\r\n");
  EXPECT_EQ(memo->GetLines()->GetCodePage(), 932u);
  EXPECT_FALSE(memo->GetModified());
  EXPECT_EQ(memo->GetCurY(), 1) << "the caret stays on its row";
  EXPECT_EQ(Form->GetStatusBar()->GetPanel(7)->GetText().find(notice), std::wstring::npos) << Form->GetStatusBar()->GetPanel(7)->GetText();
  // An unmodified document is read again without a question; saving writes the file's bytes.
  Form->emFormatClick(nullptr);
  for (int i = 0; i < menu->GetCount(); ++i)
    if (menu->GetItem(i)->GetTag() == 932) EXPECT_TRUE(menu->GetItem(i)->GetChecked());
  ASSERT_TRUE(Form->ReloadDocumentAs(932));
  EXPECT_EQ(Questions(), 2);
  memo->SetModified(true);
  ASSERT_TRUE(Form->FileSave(memo));
  EXPECT_EQ(testsupport::ReadBytes(path), shiftJis);

  // A new document has no file to read again.
  Form->emfNewClick(nullptr);
  Form->emFormatClick(nullptr);
  EXPECT_FALSE(menu->GetEnabled());
  EXPECT_FALSE(Form->ReloadDocumentAs(932));
}

}  // namespace

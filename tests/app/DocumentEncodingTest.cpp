// The current document's encoding as the encoding commands change it: another code page and
// byte-order mark for the next save, as one undo step, the text in memory untouched; a DOS
// document leaves its DOS characters. And whether the current document is a binary file.
#include "FileDialogAnswers.h"
#include "ScriptedDocuments.h"
#include "TestSupport.h"

namespace {

class DocumentEncoding : public ScriptedDocuments {
 protected:
  std::wstring Text(TQvMemo& Memo) {
    std::wstring out;
    for (int i = 0; i < Memo.GetLines()->GetCount(); ++i) out += (i ? L"|" : L"") + Memo.GetLines()->Get(i);
    return out;
  }
};

TEST_F(DocumentEncoding, AnotherCodePageAndMarkAreOneUndoStepThatLeavesTheTextAlone) {
  TQvMemo* memo = Open(L"u.txt", "h\xC3\xA9llo\r\n");
  ASSERT_NE(memo, nullptr);
  ASSERT_EQ(memo->GetLines()->GetCodePage(), 65001u);
  ASSERT_FALSE(memo->GetModified());
  Form->ChangeEncoding(1200, true);
  EXPECT_EQ(memo->GetLines()->GetCodePage(), 1200u);
  EXPECT_TRUE(memo->GetUseBOM());
  EXPECT_TRUE(memo->GetModified());
  EXPECT_EQ(Text(*memo), L"h\u00E9llo|");
  memo->Undo();
  EXPECT_EQ(memo->GetLines()->GetCodePage(), 65001u) << "undo gives the old code page back";
  EXPECT_FALSE(memo->GetUseBOM());
  EXPECT_EQ(Text(*memo), L"h\u00E9llo|");

  // The next save writes the new form.
  memo->Redo();
  ASSERT_EQ(memo->GetLines()->GetCodePage(), 1200u);
  ASSERT_TRUE(Form->FileSave(nullptr));
  EXPECT_EQ(testsupport::ReadBytes(File(L"u.txt")), "\xFF\xFE" + testsupport::Utf16LE(L"h\u00E9llo\r\n"));
}

TEST_F(DocumentEncoding, ADosDocumentLeavesItsDosCharacters) {
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"art.nfo", "\xDB\xB2\r\n"), 50001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->GetIsASCII());
  Form->ChangeEncoding(65001, false);
  EXPECT_FALSE(memo->GetIsASCII());
  EXPECT_EQ(Text(*memo), L"\u2588\u2593|") << "the DOS block characters as text";
  EXPECT_EQ(memo->GetLines()->GetCodePage(), 65001u);
  EXPECT_TRUE(memo->GetModified());
}

TEST_F(DocumentEncoding, OnlyTheCurrentDocumentChangesAndNothingWithoutOne) {
  Form->ChangeEncoding(1200, true);  // no document: nothing to change
  EXPECT_FALSE(Form->IsBinaryOrHexView(false));
  TQvMemo* first = Open(L"a.txt");
  TQvMemo* second = Open(L"b.txt");
  Form->ChangeEncoding(1252, false);
  EXPECT_EQ(second->GetLines()->GetCodePage(), 1252u);
  EXPECT_EQ(first->GetLines()->GetCodePage(), 65001u);
  EXPECT_FALSE(first->GetModified());
}

TEST_F(DocumentEncoding, BinaryIsTheCurrentDocumentsMode) {
  Open(L"a.txt");
  EXPECT_FALSE(Form->IsBinaryOrHexView(false));
  EXPECT_FALSE(Form->IsBinaryOrHexView(true));
  ASSERT_NE(Form->NewDocument(L"b.bin", -1, nullptr, false, true), nullptr);
  EXPECT_TRUE(Form->IsBinaryOrHexView(false));
}

// A DOS document holds its file's bytes as characters. Saved as another encoding it writes the
// characters those bytes show, as the encoding command would give them; a save as that writes
// nothing leaves the document as it was, bytes and all.
TEST_F(DocumentEncoding, ADosDocumentSavedInAnotherEncodingWritesTheCharactersItShows) {
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"art.nfo", "\xDB\xB2 A\r\n\xB0"), 50001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->GetIsASCII());
  const std::wstring bytes = Text(*memo);
  const uint32_t oemCp = memo->GetLines()->GetCodePage();
  std::wstring target;
  FileDialogAnswer = [&](TFileDialog& Dialog) {
    Dialog.SetResultFiles({target});
    Dialog.SetSelected(TOpenSaveDialog::kEncodingCombo, EncodingRow(Dialog, 65001, false));
    return mrOk;
  };
  // A folder that is not there: nothing is written, and nothing of the document changes.
  target = File(L"no such folder\\art.txt");
  EXPECT_FALSE(Form->SaveFileAs(std::wstring(), nullptr));
  EXPECT_TRUE(memo->GetIsASCII());
  EXPECT_EQ(Text(*memo), bytes);
  EXPECT_EQ(memo->GetLines()->GetCodePage(), oemCp);

  target = File(L"art.txt");
  ASSERT_TRUE(Form->SaveFileAs(std::wstring(), nullptr));
  EXPECT_EQ(testsupport::ReadBytes(target), "\xE2\x96\x88\xE2\x96\x93 A\r\n\xE2\x96\x91");
  EXPECT_FALSE(memo->GetIsASCII());
  EXPECT_EQ(Text(*memo), L"\u2588\u2593 A|\u2591") << "the document shows what its file now holds";
  EXPECT_EQ(memo->GetLines()->GetCodePage(), 65001u);
}

// A character typed into a DOS document above the byte range has no byte of its own there: the
// save asks, as for any code page that lacks a character, instead of writing its low byte.
TEST_F(DocumentEncoding, ACharacterTypedIntoADosDocumentBeyondItsBytesIsAskedAbout) {
  const struct {
    const char* Name;
    TModalResult Answer;
    bool Saved;
    std::string Bytes;  // the file afterwards
    bool DosView;       // the document afterwards
  } cases[] = {
      {"UTF-8 instead", mrYes, true, "\xE4\xB8\xAD\xE2\x96\x88\r\n", false},
      {"write anyway", mrNo, true, "\x2D\xDB\r\n", true},
      {"cancel", mrCancel, false, "\xDB\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring path = MakeFile(std::wstring(L"t") + static_cast<wchar_t>(L'0' + (&c - cases)) + L".nfo", "\xDB\r\n");
    ASSERT_TRUE(Form->LoadFile(path, 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_TRUE(memo->GetIsASCII());
    memo->SetCursor(0, 0, false);
    memo->InsertText(L"\u4E2D");
    Asked.clear();
    Answers = {c.Answer};
    EXPECT_EQ(Form->FileSave(nullptr), c.Saved);
    int questions = 0;
    for (const TPromptRequest& r : Asked) questions += r.Kind == TPromptKind::pkMessage;
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(testsupport::ReadBytes(path), c.Bytes);
    EXPECT_EQ(memo->GetIsASCII(), c.DosView);
    EXPECT_EQ(std::vector<int>({memo->GetCurX(), memo->GetCurY()}), std::vector<int>({1, 0}))
        << "the caret stays after what was typed";
    EXPECT_EQ(memo->GetModified(), !c.Saved);
  }
}

}  // namespace

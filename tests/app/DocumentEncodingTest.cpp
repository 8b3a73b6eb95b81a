// The current document's encoding as the encoding commands change it: another code page and
// byte-order mark for the next save, as one undo step, the text in memory untouched; a DOS
// document leaves its DOS characters. And whether the current document is a binary file.
#include "ScriptedDocuments.h"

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

}  // namespace

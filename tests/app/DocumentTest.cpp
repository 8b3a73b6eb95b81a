// A document without a main window: a tab sheet on a plain form, its editor and the document
// object. Opening reads the file in the encoding the decision names; a change makes it modified;
// a save writes the text back in the file's own encoding, mark and line breaks; a reload reads
// what the disk now holds. The document is found from its tab and its editor, and goes with them.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "app/Document.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"

namespace {

// The bytes of a literal, zero bytes included.
template <size_t N>
std::string Bytes(const char (&Literal)[N]) {
  return std::string(Literal, N - 1);
}

std::wstring Text(TQvMemo& Memo) {
  std::wstring out;
  TQvMemoStrings* lines = Memo.GetLines();
  for (int i = 0; i < lines->GetCount(); ++i) out += (i ? L"|" : L"") + lines->Get(i);
  return out;
}

// A tab bar on a hidden form with one tab holding an editor and its document.
struct TTabFixture {
  TTabFixture() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 500, 400);
    Tabs = new TElPageControl(Form.get());
    Tabs->SetParent(Form.get());
    Tabs->SetAlign(TAlign::alClient);
    Sheet = new TElTabSheet(Form.get());
    Sheet->SetPageControl(Tabs);
    Memo = TQvMemo::Create(Sheet);
    Memo->SetParent(Sheet);
    Memo->SetAlign(TAlign::alClient);
    Document = new TDocument(*Sheet, *Memo);
  }
  std::unique_ptr<TForm> Form;
  TElPageControl* Tabs = nullptr;
  TElTabSheet* Sheet = nullptr;
  TQvMemo* Memo = nullptr;
  TDocument* Document = nullptr;
};

TOpenRequest RequestFor(const std::wstring& Path, TOpenAs Mode) {
  TOpenRequest r;
  r.Path = Path;
  r.Mode = Mode;
  return r;
}

// Opens Path as the window would: the first bytes decide when no mode is given.
void OpenAs(TDocument& Document, const std::wstring& Path, TOpenAs Mode) {
  const TOpenRequest request = RequestFor(Path, Mode);
  const std::string first = Mode == oaNone ? testsupport::ReadBytes(Path).substr(0, kOpenSniffBytes) : std::string();
  TDocumentOpen how;
  how.LineBreaks = sttWindows;
  Document.Open(request, DecideOpen(request, first, TOpenSettings()), how);
}

TEST(Document, OpensModifiesSavesAndReloadsAFileInItsOwnEncodingAndLineBreaks) {
  struct TCase {
    const char* Name;
    TOpenAs Mode;
    std::string Bytes;        // the file as it starts
    uint32_t CodePage;        // the encoding the document reads it in
    TSysTextType Breaks;      // the breaks it finds
    std::wstring Read;        // the rows, joined with "|"
    std::string Saved;        // the file after "X" is typed at the start and the document saved
  } cases[] = {
      {"UTF-16 with its mark, CR LF", oaNone, "\xFF\xFE" + testsupport::Utf16LE(L"h\u00e9llo\r\nw\u00f6rld"), 1200,
       sttWindows, L"h\u00e9llo|w\u00f6rld", "\xFF\xFE" + testsupport::Utf16LE(L"Xh\u00e9llo\r\nw\u00f6rld")},
      {"UTF-8 without a mark, LF", oaUTF8, "caf\xC3\xA9\nna\xC3\xAFve", 65001, sttUnix, L"caf\u00e9|na\u00efve",
       "Xcaf\xC3\xA9\nna\xC3\xAFve"},
      {"UTF-16 big-endian chosen, CR", oaUnicodeBE, Bytes("\xFE\xFF\0a\0\r\0b"), 1201, sttMac, L"a|b",
       Bytes("\xFE\xFF\0X\0a\0\r\0b")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"doc.txt");
    ASSERT_TRUE(testsupport::WriteBytes(path, c.Bytes));
    TTabFixture tab;
    TDocument& doc = *tab.Document;
    OpenAs(doc, path, c.Mode);
    EXPECT_EQ(Text(*tab.Memo), c.Read);
    EXPECT_EQ(doc.GetPath(), path);
    EXPECT_EQ(doc.GetCodePage(), c.CodePage);
    EXPECT_EQ(doc.GetLineBreaks(), c.Breaks);
    EXPECT_FALSE(doc.GetModified());
    EXPECT_FALSE(doc.GetReadOnly());

    tab.Memo->SetCursor(0, 0, false);
    tab.Memo->SmartPasteText(L"X", false, true, -1, false);
    EXPECT_TRUE(doc.GetModified());
    ASSERT_TRUE(doc.Save(path, TDocumentSave()));
    EXPECT_EQ(testsupport::ReadBytes(path), c.Saved);
    EXPECT_FALSE(doc.GetModified());
    EXPECT_EQ(doc.GetCodePage(), c.CodePage) << "a save keeps the encoding";

    // Another program changes the file: the reload shows its text, not modified.
    tab.Memo->SmartPasteText(L"Y", false, true, -1, false);
    ASSERT_TRUE(testsupport::WriteBytes(path, c.Bytes));
    doc.Reload();
    EXPECT_EQ(Text(*tab.Memo), c.Read);
    EXPECT_FALSE(doc.GetModified());
  }
}

TEST(Document, SaveUnderANewNameMakesItTheDocumentsFileAndAWrittenCopyDoesNot) {
  testsupport::TempDir dir;
  const std::wstring path = dir.File(L"a.txt");
  ASSERT_TRUE(testsupport::WriteBytes(path, "one\r\ntwo"));
  TTabFixture tab;
  TDocument& doc = *tab.Document;
  OpenAs(doc, path, oaNone);
  tab.Memo->SmartPasteText(L"X", false, true, -1, false);

  const std::wstring copy = dir.File(L"copy.txt");
  ASSERT_TRUE(doc.Write(copy, TDocumentSave()));
  EXPECT_EQ(testsupport::ReadBytes(copy), "Xone\r\ntwo");
  EXPECT_EQ(doc.GetPath(), path) << "a copy is not the document's file";
  EXPECT_EQ(testsupport::ReadBytes(path), "one\r\ntwo");

  const std::wstring renamed = dir.File(L"b.txt");
  ASSERT_TRUE(doc.Save(renamed, TDocumentSave()));
  EXPECT_EQ(doc.GetPath(), renamed);
  EXPECT_FALSE(doc.GetModified());
  EXPECT_EQ(testsupport::ReadBytes(renamed), "Xone\r\ntwo");
}

TEST(Document, AskedAboutTextItsCodePageCannotHoldBeforeTheFileIsTouched) {
  testsupport::TempDir dir;
  const std::wstring path = dir.File(L"latin.txt");
  struct TCase {
    const char* Name;
    bool Answer;         // what the question answers
    bool AsItIs;         // the answer clears the check: written with the character lost
    bool Written;
  } cases[] = {{"refused", false, false, false}, {"written as it is", true, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(testsupport::WriteBytes(path, "caf\xE9"));
    TTabFixture tab;
    TDocument& doc = *tab.Document;
    OpenAs(doc, path, oaAnsi);
    tab.Memo->SetCursor(0, 0, false);
    tab.Memo->SmartPasteText(L"\u4e2d", false, true, -1, false);
    int askedLine = -1;
    TDocumentSave options;
    options.Unencodable = [&](int Line, bool& Check) {
      askedLine = Line;
      if (c.AsItIs) Check = false;
      return c.Answer;
    };
    EXPECT_EQ(doc.Save(path, options), c.Written);
    EXPECT_EQ(askedLine, 0);
    EXPECT_EQ(doc.GetModified(), !c.Written);
    EXPECT_EQ(testsupport::ReadBytes(path), c.Written ? std::string("?caf\xE9") : std::string("caf\xE9"));
  }
}

TEST(Document, IsFoundByItsTabAndEditorAndGoesWithThem) {
  TTabFixture tab;
  EXPECT_EQ(TDocument::OfTab(tab.Sheet), tab.Document);
  EXPECT_EQ(TDocument::OfEditor(tab.Memo), tab.Document);
  EXPECT_EQ(&tab.Document->GetSheet(), tab.Sheet);
  EXPECT_EQ(tab.Document->GetEditor(), tab.Memo);
  // Neither is found by the other's key, nor by anything else.
  EXPECT_EQ(TDocument::OfTab(tab.Memo), nullptr);
  EXPECT_EQ(TDocument::OfEditor(tab.Sheet), nullptr);
  EXPECT_EQ(TDocument::OfTab(tab.Form.get()), nullptr);
  EXPECT_EQ(TDocument::OfTab(nullptr), nullptr);

  // An editor freed before its tab leaves a document without an editor.
  TObject* const editor = tab.Memo;
  delete tab.Memo;
  EXPECT_EQ(TDocument::OfEditor(editor), nullptr);
  EXPECT_EQ(tab.Document->GetEditor(), nullptr);
  EXPECT_EQ(tab.Document->GetPath(), L"");
  EXPECT_FALSE(tab.Document->Write(L"x", TDocumentSave()));

  // Closing removes the tab and the document.
  TObject* const sheet = tab.Sheet;
  tab.Document->Close();
  EXPECT_EQ(TDocument::OfTab(sheet), nullptr);
  EXPECT_EQ(tab.Tabs->GetPageCount(), 0);
}

}  // namespace

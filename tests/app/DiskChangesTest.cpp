// Files changed or deleted by other programs while their documents are open: which differences
// count, what each answer does, that a document with edits of its own is never reloaded
// unasked, and the charset declarations opening reads from HTML and XML text.
#include "ScriptedDocuments.h"
#include "app/Language.h"

namespace {

// The tests make a file differ from what its document remembers, queue the replies in Answers, run
// CheckFileTimeStamps and then look at the questions recorded in Asked and at the documents' text.
class DiskChanges : public ScriptedDocuments {
 protected:
  // Moves the file's last-write time Seconds past the time the document remembers.
  void Touch(TQvMemo* Memo, double Seconds) {
    FILETIME ft{};
    // The shift starts from the time now on the file. That equals the remembered time only while
    // nothing has written the file since it was opened; after Rewrite it is the time of that
    // write.
    ASSERT_TRUE(FileAge(Memo->GetFilePath(), ft));
    ULARGE_INTEGER t{};
    // FILETIME holds its count in two 32-bit halves. Joining them in one 64-bit number lets the
    // addition carry from the low half into the high one.
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    // File times count units of 100 nanoseconds, ten million to the second, so 10 seconds add
    // 100,000,000.
    t.QuadPart += static_cast<ULONGLONG>(Seconds * 1e7);
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    // Changing the times needs only the right to write attributes, and OPEN_EXISTING makes a
    // missing file fail here instead of creating an empty one.
    HANDLE h = CreateFileW(Memo->GetFilePath().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A failure here is recorded without leaving the function, so the handle is still closed.
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
  }
  // Rewrites the file with Bytes and a time Seconds later.
  void Rewrite(TQvMemo* Memo, const std::string& Bytes, double Seconds = 60) {
    // The bytes go first because writing sets the last-write time itself and would undo an earlier
    // Touch.
    ASSERT_TRUE(testsupport::WriteBytes(Memo->GetFilePath(), Bytes));
    Touch(Memo, Seconds);
  }
  // Asked keeps growing until a test clears it, so the result is a running total and not the count
  // of the latest pass. Prompts of other kinds are left out.
  int TaskQuestions() const {
    int n = 0;
    for (const auto& r : Asked) n += r.Kind == TPromptKind::pkTaskDialog;
    return n;
  }
  std::wstring Text(TQvMemo* Memo) { return Memo->GetLines()->GetTextStr(); }
};

// Both directions count: a file 10 seconds older is asked about just like a newer one, while 5
// seconds either way is ignored. The exact limit between the two is not fixed here.
TEST_F(DiskChanges, OnlyADifferenceOfMoreThanAFewSecondsIsAsked) {
  const struct {
    double Seconds;
    int Questions;
  } cases[] = {{5, 0}, {-5, 0}, {10, 1}, {-10, 1}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Seconds);
    TQvMemo* memo = Open(L"t" + std::to_wstring(n++) + L".txt", "old");
    Asked.clear();
    Touch(memo, c.Seconds);
    Answers = {Form->dqNo};
    Form->CheckFileTimeStamps();
    EXPECT_EQ(TaskQuestions(), c.Questions);
    EXPECT_EQ(Text(memo), L"old");
    // Closing the tab leaves the next case's pass with a single document to check.
    Form->CloseTab(nullptr, nullptr, memo);
  }
}

TEST_F(DiskChanges, YesToAllReloadsButADocumentWithEditsIsStillAsked) {
  TQvMemo* edited = OpenModified(L"a.txt");  // "new text"
  TQvMemo* b = Open(L"b.txt", "b");
  TQvMemo* c = Open(L"c.txt", "c");
  for (TQvMemo* m : {edited, b, c}) Rewrite(m, "disk");
  // The last tab is asked first.
  Answers = {Form->dqYesToAll, Form->dqNo};
  Form->CheckFileTimeStamps();
  // Three files changed but two questions came: c.txt, the last tab, took Yes to all, b.txt was
  // reloaded on the strength of it, and a.txt with its edits was asked about separately and got
  // No.
  ASSERT_EQ(TaskQuestions(), 2);
  EXPECT_NE(Asked.back().Text.find(LanguageText(L"Messages", L"067")), std::wstring::npos)
      << "the question names the edits that would be lost";
  EXPECT_NE(Asked.back().Text.find(L"a.txt"), std::wstring::npos);
  EXPECT_EQ(Text(b), L"disk");
  EXPECT_EQ(Text(c), L"disk");
  EXPECT_EQ(Text(edited), L"new text") << "the edits stay";
  EXPECT_TRUE(edited->GetModified());
  EXPECT_FALSE(b->GetModified());

  // Every remembered time follows its file now: the next pass asks nothing.
  Form->CheckFileTimeStamps();
  // The total is still 2, so the No for a.txt also brought its remembered time up to date,
  // although its text was not reloaded.
  EXPECT_EQ(TaskQuestions(), 2);
}

// The second case expects a question again after the first was answered with Always, so that
// answer lasts for its own pass only.
TEST_F(DiskChanges, AlwaysAndNoToAllHoldForTheRestOfThePass) {
  const struct {
    int Answer;
    const wchar_t* Text;
  } cases[] = {{TMainForm::dqAlways, L"disk"},
               {TMainForm::dqNoToAll, L"x"}};
  int n = 0;
  for (const auto& c : cases) {
    // Documents of the first case stay open during the second, hence the numbered names. Their
    // times were already brought up to date, so they add no question.
    TQvMemo* one = Open(L"one" + std::to_wstring(n) + L".txt", "x");
    TQvMemo* two = Open(L"two" + std::to_wstring(n++) + L".txt", "x");
    Rewrite(one, "disk");
    Rewrite(two, "disk");
    Asked.clear();
    Answers = {c.Answer};
    Form->CheckFileTimeStamps();
    EXPECT_EQ(TaskQuestions(), 1);
    EXPECT_EQ(Text(one), c.Text);
    EXPECT_EQ(Text(two), c.Text);
  }
}

TEST_F(DiskChanges, ADeletedFileIsAskedOnceYesClosesNoKeepsItModified) {
  TQvMemo* kept = Open(L"kept.txt", "kept");
  DeleteFileW(kept->GetFilePath().c_str());
  Answers = {Form->dqNo};
  Form->CheckFileTimeStamps();
  EXPECT_EQ(TaskQuestions(), 1);
  EXPECT_EQ(Tabs().GetPageCount(), 1);
  // Keeping the document marks it modified although nobody typed in it.
  EXPECT_TRUE(kept->GetModified()) << "its text exists nowhere else";
  Form->CheckFileTimeStamps();
  EXPECT_EQ(TaskQuestions(), 1) << "asked once";

  TQvMemo* closed = Open(L"closed.txt", "closed");
  DeleteFileW(closed->GetFilePath().c_str());
  Answers = {Form->dqYes};
  Form->CheckFileTimeStamps();
  // One more question than before: the kept document's missing file is not raised again beside the
  // new one.
  EXPECT_EQ(TaskQuestions(), 2);
  EXPECT_EQ(Tabs().GetPageCount(), 1);
  EXPECT_EQ(Form->GetMemoControl(0), kept);
}

TEST_F(DiskChanges, NewDocumentsAndTheSwitchOffNeverAsk) {
  // This document has no file behind it, which must not be mistaken for a deleted file.
  Form->NewDocument(L"New1.txt", 0);
  TQvMemo* memo = Open(L"f.txt", "f");
  Rewrite(memo, "disk");
  SettingsIni->WriteBool(L"EditorMisc", L"WarnChange", false);
  Form->CheckFileTimeStamps();
  EXPECT_EQ(TaskQuestions(), 0);
  // The pass with the switch off left the remembered time alone, so the same change is still found
  // once WarnChange is on again.
  SettingsIni->WriteBool(L"EditorMisc", L"WarnChange", true);
  Answers = {Form->dqYes};
  Form->CheckFileTimeStamps();
  EXPECT_EQ(TaskQuestions(), 1) << "only the file";
}

TEST_F(DiskChanges, SaveAsLeavesTheActivationCheckAttached) {
  TQvMemo* memo = OpenModified(L"s.txt");
  SaveAsName = File(L"s2.txt");
  ASSERT_TRUE(Form->SaveFileAs(L"", memo));
  Form->ApplicationActivated(false);
  // The timer has to be off first; otherwise finding it on after the activation would prove
  // nothing.
  EXPECT_FALSE(Form->GetTimerExternal()->GetEnabled());
  Form->ApplicationActivated(true);
  EXPECT_TRUE(Form->GetTimerExternal()->GetEnabled()) << "changes on disk are still noticed";
  // Deactivating once more stops the timer before the test ends.
  Form->ApplicationActivated(false);
}

TEST_F(DiskChanges, OpeningMarkupReadsTheCharsetItDeclares) {
  // The bytes above 0x7F in both files are not valid UTF-8, so the text itself gives no support
  // for that encoding. The HTML charset is written without quotes because a leading quote would
  // become part of the name.
  const struct {
    const wchar_t* Name;
    const char* Bytes;
    uint32_t CodePage;
  } cases[] = {
      {L"page.html", "<html><head><meta charset=windows-1251></head>\xC0\xE1\xE2\xE3 \xE4\xE5", 1251},
      {L"data.xml", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\x8A\x9A</a>", 1250},
  };
  for (const auto& c : cases) {
    const std::wstring path = MakeFile(c.Name, c.Bytes);
    ASSERT_TRUE(Form->LoadFile(path, 50001));
    EXPECT_EQ(Form->GetMemoControl(-1)->GetLines()->GetCodePage(), c.CodePage);
  }
}

TEST_F(DiskChanges, ReloadingTheCurrentDocumentAsksAboutItsEditsFirst) {
  const struct {
    TModalResult Answer;  // to the save question
    const wchar_t* Text;
    bool Modified;
  } cases[] = {{mrCancel, L"new text", true}, {mrNo, L"disk", false}};
  int n = 0;
  for (const auto& c : cases) {
    TQvMemo* memo = OpenModified(L"r" + std::to_wstring(n++) + L".txt");
    // No Touch is needed: the reload is ordered directly and does not wait for CheckFileTimeStamps
    // to notice a newer time.
    ASSERT_TRUE(testsupport::WriteBytes(memo->GetFilePath(), "disk"));
    // Cancel stops the reload and keeps the edits; No gives them up, and the document then matches
    // the disk and is unmodified.
    Answers = {c.Answer};
    Form->ReloadCurrentDocument();
    EXPECT_EQ(Text(memo), c.Text);
    EXPECT_EQ(memo->GetModified(), c.Modified);
  }
}

// There are three outcomes. A usable declaration gives its code page, one that is found but can't
// be used gives back the code page passed in, and no declaration gives -1. With 1252 passed in,
// charset=utf-16 returns 1252 and plain text returns -1. In HTML the last meta within the head
// wins, so utf-8 followed by windows-1250 gives 1250 and the koi8-r after the head is ignored. A
// current code page of 1200 is kept even against utf-8. In XML the value needs double quotes,
// closing one included.
TEST(CharsetDeclarations, HtmlAndXmlNameTheirCodePage) {
  const struct {
    bool Xml;
    const wchar_t* Text;
    int CodePage;
    int Expected;
  } cases[] = {
      {false, L"<html><head><meta charset=\"utf-8\"></head>", 1252, 1252},  // the quote stays in the value
      {false, L"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>", 1252, 65001},
      {false, L"<HEAD><META content=\"x; CHARSET=windows-1251\">", 0, 1251},
      {false, L"<head><meta content='x; charset=windows-1251'>", 1252, 1252},  // the quote stays too
      {false, L"<head><meta charset=utf-8><meta charset=windows-1250></head><meta charset=koi8-r>", 0, 1250},
      {false, L"<head></head><body><meta charset=windows-1251>", 0, 1251},  // only one, after the head
      {false, L"<head><p charset=utf-8></head>", 0, -1},
      {false, L"<head><meta charset=utf-16></head>", 1252, 1252},
      {false, L"<head><meta charset=utf-8></head>", 1200, 1200},
      {false, L"<head><meta charset=us-ascii></head>", 1252, 1252},
      {false, L"no declaration", 1252, -1},
      {false, L"charset=", 1252, -1},
      {false, L"<meta charset=", 1252, 1252},
      {true, L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 1252, 65001},
      {true, L"<?xml version='1.0' encoding='UTF-8'?>", 1252, -1},
      {true, L"<?xml version='1.0' encoding='x'?><a b=\"windows-1251\"/>", 1252, 1251},
      {true, L"<?XML encoding=\"windows-1252", 0, -1},
      {true, L"<root encoding=\"utf-8\"/>", 0, -1},
      {true, L"<?xml encoding=\"\"?>", 1251, 1251},
  };
  for (const auto& c : cases) {
    // Copying each wide character into a narrow one is enough for the trace, as the texts in the
    // table are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.Text, c.Text + wcslen(c.Text)));
    EXPECT_EQ(c.Xml ? TMainForm::CheckXMLTagEncoding(c.Text, c.CodePage) : TMainForm::CheckHTMLTagEncoding(c.Text, c.CodePage),
              c.Expected);
  }
}

}  // namespace

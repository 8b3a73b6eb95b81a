// Closing documents: one tab with the three-way question, every tab with "to all", and the
// window's close. A cancelled question or a failed save keeps the documents; the recent-files
// list gains only documents closed without unsaved changes.
#include "ScriptedDocuments.h"

namespace {

using CloseDocument = ScriptedDocuments;

// The file holds "text" and the editor "new text", so the bytes on disk tell whether the answer
// saved. Yes leaves nothing unsaved, which is why that document alone enters the recent files.
TEST_F(CloseDocument, ClosingAModifiedTabAsksFirst) {
  const struct {
    const char* Name;
    TModalResult Answer;
    bool Closed;
    std::string File;  // afterwards
    bool Recent;
  } cases[] = {
      {"Yes saves and closes", mrYes, true, "new text", true},
      {"No closes without saving", mrNo, true, "text", false},
      {"Cancel keeps it", mrCancel, false, "text", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring name = L"doc" + std::to_wstring(++n) + L".txt";
    TQvMemo* memo = OpenModified(name);
    Form->GetMRU()->GetStrings().Clear();  // opening put it there
    Asked.clear();
    Answers = {c.Answer};
    EXPECT_EQ(Form->CloseTab(nullptr, nullptr, memo), c.Closed);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(Tabs().GetPageCount(), c.Closed ? 0 : 1);
    EXPECT_EQ(testsupport::ReadBytes(File(name)), c.File);
    EXPECT_EQ(InRecentFiles(File(name)), c.Recent);
    if (!c.Closed) {
      EXPECT_TRUE(Form->GetMemoControl(-1)->GetModified());
    }
    // Only a cancelled case still has its tab here; left open, it would spoil the tab count of any
    // case that follows it.
    Form->CloseAllDocuments(false);
  }
}

TEST_F(CloseDocument, AnUnmodifiedTabClosesWithoutAQuestionAndIsRemembered) {
  Open(L"a.txt");
  Open(L"b.txt");
  Form->GetMRU()->GetStrings().Clear();
  // With no document or tab named, the active tab closes, here b.txt as the last one opened.
  EXPECT_TRUE(Form->CloseTab(nullptr, nullptr, nullptr));
  EXPECT_EQ(Tabs().GetPageCount(), 1);
  EXPECT_EQ(Form->GetMemoControl(-1)->GetFilePath(), File(L"a.txt")) << "the active tab went";
  EXPECT_TRUE(InRecentFiles(File(L"b.txt")));
  EXPECT_EQ(Questions(), 0);
  EXPECT_TRUE(Form->CloseTab(nullptr, nullptr, nullptr));
  EXPECT_EQ(Form->GetCaption(), L"Fenwix");
}

TEST_F(CloseDocument, ADocumentOfAnotherTabClosesItsOwnTab) {
  // The first document lies behind b.txt, so a close that went by the active tab would remove the
  // wrong one.
  TQvMemo* first = Open(L"a.txt");
  Open(L"b.txt");
  EXPECT_TRUE(Form->CloseTab(first, nullptr, nullptr));
  ASSERT_EQ(Tabs().GetPageCount(), 1);
  EXPECT_EQ(Form->GetMemoControl(0)->GetFilePath(), File(L"b.txt"));
}

TEST_F(CloseDocument, CloseAllAsksEveryModifiedDocumentWithToAll) {
  const struct {
    const char* Name;
    std::vector<TModalResult> Answers;
    bool Closed;
    int Questions;
    // "n" stands for the saved "new text" and "t" for the untouched "text": Yes, No, Yes gives
    // "ntn". A cancel at the second question also keeps the first document, already answered with
    // No, and leaves the second tab, index 1, active.
    std::string Files;  // afterwards, each file's first letter
    int ActiveTab;      // when not closed
  } cases[] = {
      {"Yes to all saves the rest without asking", {mrYesToAll}, true, 1, "nnn", -1},
      {"No to all closes the rest unsaved", {mrNoToAll}, true, 1, "ttt", -1},
      {"Yes, No, Yes", {mrYes, mrNo, mrYes}, true, 3, "ntn", -1},
      {"Cancel at the second keeps all open", {mrNo, mrCancel}, false, 2, "ttt", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const wchar_t* name : {L"1.txt", L"2.txt", L"3.txt"}) OpenModified(name);
    Asked.clear();
    Answers = c.Answers;
    EXPECT_EQ(Form->CloseAllDocuments(true), c.Closed);
    EXPECT_EQ(Questions(), c.Questions);
    std::string files;
    for (const wchar_t* name : {L"1.txt", L"2.txt", L"3.txt"}) files += testsupport::ReadBytes(File(name))[0];
    EXPECT_EQ(files, c.Files);
    EXPECT_EQ(Tabs().GetPageCount(), c.Closed ? 0 : 3);
    if (!c.Closed) {
      EXPECT_EQ(Tabs().GetActivePageIndex(), c.ActiveTab);
    }
    // After a cancel three modified documents are still open, and this answer lets them go
    // unsaved.
    Answers = {mrNoToAll};
    Form->CloseAllDocuments(false);
  }
}

TEST_F(CloseDocument, ASaveThatFailsStopsTheCloseOfAll) {
  OpenModified(L"1.txt");
  TQvMemo* locked = OpenModified(L"2.txt");
  // A share mode of 0 denies any other open of the file while this handle lives, so saving 2.txt
  // fails.
  HANDLE held = CreateFileW(locked->GetFilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Answers = {mrYesToAll};
  EXPECT_FALSE(Form->CloseAllDocuments(true));
  CloseHandle(held);
  // The first document was saved before the failure, yet its tab is still there: no tab closes
  // until every save has succeeded. The document that failed becomes the active one.
  EXPECT_EQ(Tabs().GetPageCount(), 2);
  EXPECT_EQ(testsupport::ReadBytes(File(L"1.txt")), "new text");
  EXPECT_TRUE(locked->GetModified());
  EXPECT_EQ(Form->GetMemoControl(-1), locked);
  Answers = {mrNoToAll};
}

TEST_F(CloseDocument, TheWindowStaysWhenItsCloseIsCancelled) {
  Form->Show();
  Open(L"2.txt");
  OpenModified(L"1.txt");
  Form->GetMRU()->GetStrings().Clear();
  Answers = {mrCancel};
  EXPECT_FALSE(Form->CloseQuery());
  EXPECT_EQ(Tabs().GetPageCount(), 2);
  // Only 1.txt is modified, so a single answer is enough for both documents.
  Answers = {mrNo};
  EXPECT_TRUE(Form->CloseQuery());
  EXPECT_EQ(Tabs().GetPageCount(), 0);
  // 2.txt had no changes, so closing its tab by itself would have listed it.
  EXPECT_FALSE(InRecentFiles(File(L"2.txt"))) << "closing the window leaves the recent files alone";
}

}  // namespace

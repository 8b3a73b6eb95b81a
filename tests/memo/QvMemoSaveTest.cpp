// Saving through the editor: a save marks the changed rows saved and leaves every other row as
// it was, without an attribute object of its own, so that saving a huge document costs no
// memory per row.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"

using memotest::NewMemo;

TEST(QvMemoSave, MarksChangedRowsSavedWithoutGivingOtherRowsAttributes) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i) + "\r\n";
  text += "last";
  const int changed[] = {0, 7, 2500, 5000};
  for (bool throughFile : {true, false}) {
    SCOPED_TRACE(throughFile ? "SaveToFile" : "Saved");
    testsupport::TempDir dir;
    const std::wstring file = dir.File(L"doc.txt");
    ASSERT_TRUE(testsupport::WriteBytes(file, text));
    auto m = NewMemo();
    TQvMemoStrings& lines = *m->GetLines();
    lines.LoadFromFile(file, true);
    ASSERT_EQ(5001, lines.GetCount());
    m->SetModified(false);
    for (int row : changed) {
      m->ChangeLineHistory(row);
      m->ChangeLineHistory(row);
    }
    m->GetLines()->GetLineAttribute(100)->Bookmark = 1;  // a row with an attribute, not changed
    const int before = lines.GetOwnAttributeCount();
    ASSERT_LT(before, 100) << "the rows were given attributes before the save";

    if (throughFile)
      ASSERT_TRUE(m->SaveToFile(file, false, false, true, false, L"", false, false));
    else
      m->Saved(true);

    EXPECT_EQ(before, lines.GetOwnAttributeCount());
    EXPECT_FALSE(m->GetModified());
    for (int row : changed) {
      SCOPED_TRACE(row);
      const TAttribute& a = *lines.GetLineAttribute(row);
      EXPECT_TRUE(a.GetChanged());
      EXPECT_TRUE(a.GetChangeSaved());
      EXPECT_EQ(a.ChangeHistory, a.ChangeLastSavedAt);
    }
    const TAttribute& untouched = *lines.GetLineAttribute(100);
    EXPECT_FALSE(untouched.GetChangeSaved());
    EXPECT_EQ(-100, untouched.ChangeLastSavedAt);
    // A row never written to still reads as the line reset: neither changed nor saved.
    const TMemoRowItem* item = lines.GetPointerToListItem(3000);
    ASSERT_NE(nullptr, item);
    EXPECT_FALSE(item->FObject->GetChangeSaved());
    EXPECT_EQ(-100, item->FObject->ChangeLastSavedAt);
  }
}

TEST(QvMemoSave, ReloadKeepsMarksFoundOnlyOnRowsWithAttributes) {
  testsupport::TempDir dir;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "row\r\n";
  const std::wstring file = dir.File(L"doc.txt");
  ASSERT_TRUE(testsupport::WriteBytes(file, text));
  auto m = NewMemo();
  TQvMemoStrings& lines = *m->GetLines();
  lines.LoadFromFile(file, true);
  m->SetFilePath(file);
  lines.GetLineAttribute(5)->SetLinemark(true);
  m->SetBookmark(2500, 2);
  m->ReloadFile(false);
  EXPECT_TRUE(lines.GetPointerToListItem(5)->FObject->GetLinemark());
  EXPECT_EQ(2, lines.GetPointerToListItem(2500)->FObject->Bookmark);
  EXPECT_TRUE(m->GetBookmarkListValue(2));
  EXPECT_LT(lines.GetOwnAttributeCount(), 10);
}

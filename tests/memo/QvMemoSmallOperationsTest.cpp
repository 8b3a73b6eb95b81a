// The overwriting paste and the hex-edit notifications.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

TEST(QvMemoSmallOperations, OverwriteCoversAtMostTheRestOfTheRow) {
  struct TCase {
    const wchar_t* text;
    int col;
    const wchar_t* paste;
    const wchar_t* want;
  } cases[] = {
      {L"abcdef", 1, L"XY\r\nZ", L"aXY\r\nZdef"},  // two characters covered, the rest new rows
      {L"", 0, L"ab", L"ab"},                      // an empty row: nothing covered
      {L"abc", 2, L"WXYZ", L"abWXYZ"},              // only the row's last character covered
      {L"abc\r\nnext", 1, L"Q", L"aQc\r\nnext"},
  };
  for (const TCase& c : cases) {
    auto m = NewMemo(c.text);
    m->SetCursor(c.col, 0, true);
    m->OverwriteWithString(c.paste);
    EXPECT_EQ(c.want, m->GetMemoText()) << c.text << " " << c.col;
  }
  // A start in the blanks after the row's end covers nothing: the row's text stays.
  auto m = NewMemo(L"abc\r\nnext");
  m->SetCursor(5, 0, true);
  m->OverwriteWithString(L"WX");
  const std::wstring t = m->GetMemoText();
  EXPECT_EQ(0u, t.find(L"abc"));
  EXPECT_NE(std::wstring::npos, t.find(L"WX\r\nnext"));
}

TEST(QvMemoSmallOperations, HexEditNotifications) {
  auto m = NewMemo(L"x");
  std::vector<bool> seen;
  m->OnEndHexEdit();  // unassigned: nothing
  m->SetOnHexEditChange([&](TObject* Sender, bool bBegin) {
    EXPECT_EQ(m.get(), Sender);
    seen.push_back(bBegin);
  });
  m->OnBeginHexEdit();
  m->OnEndHexEdit();
  EXPECT_EQ((std::vector<bool>{true, false}), seen);
}

}  // namespace

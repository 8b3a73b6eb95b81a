// The standard edit-control messages, sent to the editor's window as other programs send them.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;

namespace {

// Rows of 10 characters: offsets 0..9 on row 0, 12..21 on row 1 (CR LF counts two).
const wchar_t kText[] = L"0123456789\r\nabcdefghij\r\nklmnopqrst";

TEST(QvMemoMessages, GetSelReportsOrderedEndsAndWritesThroughPointers) {
  auto f = NewMemoOnForm(kText);
  HWND wnd = f.Memo->GetHandle();
  // Anchor at offset 20 (row 1, column 8), caret at offset 10 (end of row 0).
  f.Memo->SetSelection2(8, 1, 10, 0, false, false);
  DWORD start = 0xDEAD, end = 0xBEEF;
  const LRESULT r = SendMessageW(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(10u, LOWORD(r));
  EXPECT_EQ(20u, HIWORD(r));
  EXPECT_EQ(10u, start);
  EXPECT_EQ(20u, end);
  EXPECT_EQ(MAKELONG(10, 20), SendMessageW(wnd, EM_GETSEL, 0, 0));
}

TEST(QvMemoMessages, SetSelSelectsTheSameCharactersEitherWay) {
  struct Case {
    int Start, End;
    int WantStart, WantEnd;  // what EM_GETSEL reads back
    const wchar_t* Text;
  } cases[] = {
      {20, 10, 10, 20, L"\r\nabcdefgh"},
      {10, 20, 10, 20, L"\r\nabcdefgh"},
      {5, 5, 0, 0, L""},               // equal: collapsed at the caret
      {0, -1, 0, 34, kText},           // all
      {30, -1, 30, 34, L"qrst"},       // -1 is the end also with another start
      {25, 9999, 25, 34, L"lmnopqrst"},  // clamped to the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Start << ", " << c.End);
    auto f = NewMemoOnForm(kText);
    HWND wnd = f.Memo->GetHandle();
    SendMessageW(wnd, EM_SETSEL, static_cast<WPARAM>(c.Start), static_cast<LPARAM>(c.End));
    const LRESULT r = SendMessageW(wnd, EM_GETSEL, 0, 0);
    EXPECT_EQ(c.WantStart, LOWORD(r));
    EXPECT_EQ(c.WantEnd, HIWORD(r));
    EXPECT_EQ(c.Text, f.Memo->GetSelText());
  }
}

TEST(QvMemoMessages, LineCountLineAndPositions) {
  auto f = NewMemoOnForm(L"abcdef\r\nxy\r\n");
  HWND wnd = f.Memo->GetHandle();
  EXPECT_EQ(3, SendMessageW(wnd, EM_GETLINECOUNT, 0, 0));

  wchar_t buffer[16] = {};
  buffer[0] = 3;  // room for three characters
  EXPECT_EQ(3, SendMessageW(wnd, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)));
  EXPECT_EQ(std::wstring(L"abc"), std::wstring(buffer, 3));
  EXPECT_EQ(0, buffer[3]);  // no terminating zero is written, nothing beyond

  buffer[0] = 10;
  EXPECT_EQ(2, SendMessageW(wnd, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)));
  EXPECT_EQ(std::wstring(L"xy"), std::wstring(buffer, 2));
  buffer[0] = 10;
  EXPECT_EQ(0, SendMessageW(wnd, EM_GETLINE, 7, reinterpret_cast<LPARAM>(buffer)));
  EXPECT_EQ(0, SendMessageW(wnd, EM_GETLINE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buffer)));
  EXPECT_EQ(0, SendMessageW(wnd, EM_GETLINE, 0, 0));

  EXPECT_EQ(0, SendMessageW(wnd, EM_LINEFROMCHAR, 5, 0));
  EXPECT_EQ(1, SendMessageW(wnd, EM_LINEFROMCHAR, 9, 0));
  EXPECT_EQ(MAKELONG(1, 1), SendMessageW(wnd, EM_POSFROMCHAR, 9, 0));  // row 1 high, column 1 low
}

}  // namespace

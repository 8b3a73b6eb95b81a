// Real key events from the display: the X server's test extension (through xdotool) types into
// a shown editor, and the text must arrive in the rows. This proves the whole road from the
// display through Wine's keyboard translation, the window procedure and the dispatcher.
// The display's input focus must belong to this test alone, so it runs only in its own test
// entry (memo_real_keys, in an X display of its own, which sets FENWIX_REAL_KEYS); it is skipped elsewhere and where
// xdotool is missing.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "platform/Application.h"

using memotest::NewMemoOnForm;

namespace {

using testsupport::kXdotool;

bool RunXdotool(const std::wstring& Args) {
  return testsupport::RunXdotool(Args, [] { Application->ProcessMessages(); });
}

// Serves messages until the editor holds Want or a few seconds have passed.
std::wstring WaitForText(TQvMemo& m, const std::wstring& Want) {
  const DWORD start = GetTickCount();
  while (m.GetMemoText() != Want && GetTickCount() - start < 3000) {
    Application->ProcessMessages();
    Sleep(10);
  }
  return m.GetMemoText();
}

TEST(QvMemoRealKeys, TypedKeysFromTheDisplayReachTheRows) {
  if (!GetEnvironmentVariableW(L"FENWIX_REAL_KEYS", nullptr, 0)) GTEST_SKIP() << "runs in memo_real_keys only";
  if (GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "xdotool is not installed";
  auto f = NewMemoOnForm(L"");
  TQvMemo& m = *f.Memo;
  m.SetAutoIndent(true);
  m.SetProcessShortcuts(true);
  SetWindowTextW(f.Form->GetHandle(), L"Fenwix real keys");
  f.Form->Show();
  SetForegroundWindow(f.Form->GetHandle());
  m.SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(m.GetHandle(), GetFocus());
  // The X input focus goes to the form's window first (there is no window manager to give it).
  ASSERT_TRUE(RunXdotool(L"search --sync --name \"Fenwix real keys\" windowfocus --sync"));

  // Characters, shifted ones included.
  ASSERT_TRUE(RunXdotool(L"type --delay 30 \"  Ab (c\""));
  EXPECT_EQ(L"  Ab (c", WaitForText(m, L"  Ab (c"));
  // Enter keeps the indent; Backspace takes it back character by character.
  ASSERT_TRUE(RunXdotool(L"key --delay 30 Return"));
  EXPECT_EQ(L"  Ab (c\r\n  ", WaitForText(m, L"  Ab (c\r\n  "));
  ASSERT_TRUE(RunXdotool(L"key --delay 30 BackSpace BackSpace BackSpace"));
  EXPECT_EQ(L"  Ab (c", WaitForText(m, L"  Ab (c"));
  // Arrows and Delete; then Shift+Home from the row end selects to column 0.
  ASSERT_TRUE(RunXdotool(L"key --delay 30 Left Left Delete Delete"));
  EXPECT_EQ(L"  Ab ", WaitForText(m, L"  Ab "));
  ASSERT_TRUE(RunXdotool(L"key --delay 30 shift+Home"));
  WaitForText(m, L"");
  EXPECT_EQ(L"  Ab ", m.GetSelText());
}

}  // namespace

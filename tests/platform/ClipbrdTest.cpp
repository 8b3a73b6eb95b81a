// Clipboard round trips of text and of the registered formats, and opening while another
// program holds the clipboard.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WindowTestSupport.h"
#include "platform/Clipbrd.h"

namespace {

// Writes to the real system clipboard and reads it back, as text and as the raw bytes of the RTF
// and HTML formats, and checks how opening behaves while another window has the clipboard open.
// Formats set between one Open and Close stand side by side, whereas a lone SetAsText replaces
// them all. The last two tests let HoldClipboard occupy the clipboard on a second thread and wait
// for its flag before they try to open it.
TEST(ClipbrdTest, TextAndBothRegisteredFormatsRoundTripTogether) {
  const std::wstring text = L"Line one\r\nzwei \x00FC\x20AC \xD83D\xDE00";
  const std::string rtf = "{\\rtf1\\ansi Hello}";
  const std::string html =
      "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\n<html><body>\xC3\xBC</body></html>";
  TClipboard& c = Clipboard();
  c.Open();
  c.SetAsText(text);
  c.SetAsBytes(TClipboard::RtfFormat(), rtf);
  c.SetAsBytes(TClipboard::HtmlFormat(), html);
  c.Close();
  EXPECT_TRUE(c.HasFormat(CF_UNICODETEXT));
  EXPECT_TRUE(c.HasFormat(TClipboard::RtfFormat()));
  EXPECT_EQ(c.GetAsText(), text);
  EXPECT_EQ(c.GetAsBytes(TClipboard::RtfFormat()), rtf);
  EXPECT_EQ(c.GetAsBytes(TClipboard::HtmlFormat()), html);

  // Setting text alone (outside an Open block) replaces everything that was there.
  c.SetAsText(L"plain");
  EXPECT_EQ(c.GetAsText(), L"plain");
  EXPECT_FALSE(c.HasFormat(TClipboard::RtfFormat()));
  // A format that is not on the clipboard reads as an empty string and does not throw.
  EXPECT_EQ(c.GetAsBytes(TClipboard::HtmlFormat()), "");
  c.Clear();
  EXPECT_EQ(c.GetAsText(), L"");
}

TEST(ClipbrdTest, RegisteredFormatsHaveTheirSystemNames) {
  wchar_t name[64] = {};
  GetClipboardFormatNameW(TClipboard::RtfFormat(), name, 64);
  EXPECT_STREQ(name, L"Rich Text Format");
  GetClipboardFormatNameW(TClipboard::HtmlFormat(), name, 64);
  EXPECT_STREQ(name, L"HTML Format");
}

// Another thread opens the clipboard and holds it for Ms milliseconds.
void HoldClipboard(std::atomic<bool>& Held, DWORD Ms) {
  // A message-only window is enough to open the clipboard with, and it never appears on screen.
  HWND wnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (OpenClipboard(wnd)) {
    Held = true;
    Sleep(Ms);
    CloseClipboard();
  }
  // Set even when the clipboard could not be opened, since the test spins on this flag and would
  // otherwise never go on.
  Held = true;
  DestroyWindow(wnd);
}

TEST(ClipbrdTest, OpeningWaitsWhileAnotherProgramHoldsTheClipboard) {
  std::atomic<bool> held{false};
  std::thread holder(HoldClipboard, std::ref(held), 100);
  while (!held) Sleep(1);
  EXPECT_NO_THROW(Clipboard().SetAsText(L"after the wait"));
  holder.join();
  EXPECT_EQ(Clipboard().GetAsText(), L"after the wait");
}

TEST(ClipbrdTest, OpeningGivesUpWhenTheClipboardStaysHeld) {
  std::atomic<bool> held{false};
  // Outlasts the full span of retries by 300 ms, so the last attempt still finds the clipboard
  // held.
  DWORD longer = TClipboard::kOpenAttempts * TClipboard::kOpenRetryDelayMs + 300;
  std::thread holder(HoldClipboard, std::ref(held), longer);
  while (!held) Sleep(1);
  EXPECT_THROW(Clipboard().SetAsText(L"never"), EClipboardException);
  holder.join();
}

}  // namespace

// The real program started with a large file: its first rows are on the screen while the rest is
// still read, beside the read's progress in the status bar, and a close that another program
// sends in the middle of the read ends the program cleanly. The screen is read back (the bar's
// text as the ink of its font, the editor's rows as ink on its background) and shots are kept for
// looking at.
#include <string>
#include <vector>

#include "EndToEnd.h"

namespace {

using namespace e2e;
using EditorEndToEndLoad = EditorEndToEnd;

// Rows of 10 bytes, the most rows a byte: the read lasts long enough to be looked at midway. A
// block of 100000 numbered rows, repeated.
std::string ShortRows(size_t Blocks) {
  std::string block;
  char row[16];
  for (unsigned n = 0; n < 100000; ++n) {
    std::snprintf(row, sizeof row, "%08u\r\n", n);
    block += row;
  }
  std::string text;
  text.reserve(block.size() * Blocks);
  for (size_t i = 0; i < Blocks; ++i) text += block;
  return text;
}

// Rows of ink in the top part of a shot: pixel rows that hold a colour other than the shot's
// background (its top-left pixel colour in the text area) beyond the gutter's left part.
int InkRows(const TScreenShot& Shot, int Height) {
  if (Shot.Pixels.empty()) return 0;
  const uint32_t back = Shot.At(Shot.Width - 40, Shot.Height - 4);
  int rows = 0;
  for (int y = 0; y < std::min(Height, Shot.Height); ++y) {
    bool ink = false;
    for (int x = Shot.Width / 8; x < Shot.Width / 2 && !ink; ++x) ink = Shot.At(x, y) != back;
    rows += ink;
  }
  return rows;
}

void Keep(const TScreenShot& Shot, const testsupport::TempDir& Dir, const std::wstring& Name) {
  SaveShot(Shot, Dir.File(Name));
  wchar_t keep[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"FENWIX_SHOTS", keep, MAX_PATH)) SaveShot(Shot, std::wstring(keep) + L"\\" + Name);
}

TEST_F(EditorEndToEndLoad, TheFirstRowsShowWhileALargeFileIsReadAndACloseMidwayEndsTheProgram) {
  const std::wstring path = File(L"big.txt", ShortRows(64));
  TFenwixProcess fenwix;
  ASSERT_TRUE(fenwix.Start(Exe, {path}));
  // Looked at as soon as the editor shows: no pause between the looks, the read goes on meanwhile.
  HWND main = nullptr, editor = nullptr;
  for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < fenwixtest::kStartGuard;) {
    if (!main) main = MainWindowOf(fenwix.ProcessID());
    if (main && (editor = DocumentEditorOf(main)) != nullptr) break;
    fenwixtest::PumpMessages();
    Sleep(1);
  }
  ASSERT_NE(editor, nullptr) << "no editor came";
  HWND bar = StatusBarOf(main);
  ASSERT_NE(bar, nullptr);
  // The editor first, once its rows are painted, then the bar: a bar still showing the read
  // proves the rows came before its end.
  TScreenShot rows;
  for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < kWait;) {
    rows = ShootClient(editor);
    if (InkRows(rows, 200) > 20) break;
    fenwixtest::PumpMessages();
    Sleep(1);
  }
  const TScreenShot progress = ShootClient(bar);
  const TScreenShot whole = ShootClient(main);
  Keep(whole, Dir, L"loading.bmp");
  EXPECT_TRUE(Shows(progress, L"Loading \"big.txt\"...")) << "the read was over (or showed no progress) when looked at";
  EXPECT_GT(InkRows(rows, 200), 20) << "the editor showed no rows while the file was read";

  // Another program closes the window while the read still runs (a sent message, which the
  // reading thread serves): the program ends, cleanly.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(main, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &answer);
  EXPECT_EQ(fenwix.WaitForExit(), 0) << "the program did not end cleanly after a close during the read";
}

}  // namespace

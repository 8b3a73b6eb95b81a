// Word wrap in the real program: with wrapping switched on in the settings (for new and for
// opened documents), sizing the main
// window from outside (xdotool) makes the rows follow the new width (the vertical bar's range
// and the text on the display), letters typed into a wrapped document are drawn at once, and the
// file saved afterwards holds the lines as they were.
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

// The range of the editor's shown vertical bar: -1 without one.
int VerticalRange(HWND Editor) {
  const HWND bar = VerticalBarOf(Editor);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE;
  return bar && GetScrollInfo(bar, SB_CTL, &si) ? si.nMax : -1;
}

// The right-most column of the editor's client area that shows text (dark pixels) on the
// display; -1 when none does.
int RightmostText(HWND Editor) {
  const TScreenShot shot = ShootClient(Editor);
  int right = -1;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = shot.Width - 30; x > right && x >= 0; --x) {
      const uint32_t px = shot.At(x, y);
      if (((px >> 16) & 0xFF) < 96 && ((px >> 8) & 0xFF) < 96 && (px & 0xFF) < 96) right = x;
    }
  return right;
}

// The pixels of the editor's client area that show text on the display: dark ones, with the
// edges of smoothed letters (the change bar's yellow and the caret row's tint are not).
int TextPixels(HWND Editor) {
  const TScreenShot shot = ShootClient(Editor);
  int n = 0;
  for (uint32_t px : shot.Pixels) n += ((px >> 16) & 0xFF) < 160 && ((px >> 8) & 0xFF) < 160 && (px & 0xFF) < 160;
  return n;
}

int ClientWidth(HWND Wnd) {
  RECT r{};
  GetClientRect(Wnd, &r);
  return r.right;
}

bool SizeWindow(HWND Main, int Width, int Height) {
  const auto xid = reinterpret_cast<uintptr_t>(GetPropW(Main, L"__wine_x11_whole_window"));
  return xid != 0 &&
         RunXdotool(L"windowsize --sync " + std::to_wstring(xid) + L" " + std::to_wstring(Width) + L" " + std::to_wstring(Height));
}

TEST_F(EditorEndToEnd, WordWrapFollowsTheWindowWidthAndSavesTheLinesWhole) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), UnicodeIni("[EditorMisc]\r\nWordwrap=1\r\nOpenWithWordwrap=1\r\n")));
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += "line " + std::to_string(i) + ":";
    for (int k = 0; k < 40; ++k) text += " word" + std::to_string(k % 7);
    text += "\r\n";
  }
  const std::wstring path = File(L"long.txt", text);
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));

  // Narrow, wide, narrow again: more rows in a narrower window, and the text reaches further
  // right in a wider one.
  struct Step {
    int Width;
  } steps[] = {{700}, {1100}, {600}};
  int lastRange = -2, lastRight = -1;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].Width);
    ASSERT_TRUE(SizeWindow(main, steps[i].Width, 600));
    if (i > 0) {
      const bool wider = steps[i].Width > steps[i - 1].Width;
      EXPECT_TRUE(WaitUntil([&] {
        const int range = VerticalRange(editor);
        return wider ? range >= 0 && range < lastRange : range > lastRange;
      })) << "range " << VerticalRange(editor) << " after " << lastRange << ", editor width " << ClientWidth(editor)
           << ", window maximized " << IsZoomed(main);
      WaitUntil([] { return false; }, 400);
      const int right = RightmostText(editor);
      if (wider)
        EXPECT_GT(right, lastRight + 200) << "the rows were not cut at the new width";
      else
        EXPECT_LT(right, lastRight);
    } else {
      WaitUntil([&] { return VerticalRange(editor) > 30; });
      WaitUntil([] { return false; }, 400);
    }
    RECT client{};
    GetClientRect(editor, &client);
    lastRange = VerticalRange(editor);
    lastRight = RightmostText(editor);
    EXPECT_GT(lastRange, 30) << "every line takes more than one row";
    EXPECT_LT(lastRight, client.right);
  }

  // A character typed at the start and saved: the rows go back to the file as its lines.
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  // A pause after each key: a Ctrl the program has not seen released yet would otherwise
  // hold for the next key.
  const auto pause = [] { WaitUntil([] { return false; }, 400); };
  ASSERT_TRUE(FocusOnDisplay(main));
  pause();
  // Letters typed into the last row of the narrow window are drawn at once, without a resize
  // or a scroll bringing a full repaint.
  ASSERT_TRUE(Keys(L"ctrl+End"));
  pause();
  const int before = TextPixels(editor);
  ASSERT_TRUE(Type(L"WWWWWWWW"));
  pause();
  EXPECT_TRUE(WaitUntil([&] { return TextPixels(editor) > before + 80; }))
      << before << " text pixels before typing, " << TextPixels(editor) << " after";
  ASSERT_TRUE(Keys(L"ctrl+Home"));
  pause();
  ASSERT_TRUE(Type(L"x"));
  pause();
  ASSERT_TRUE(Keys(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "x" + text + "WWWWWWWW")) << testing::PrintToString(testsupport::ReadBytes(path).substr(0, 200));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

// The status bar of the real program, as the display shows it, after real X keys: the panels of
// the first document are there as soon as it opens, the encoding's name is whole, the position
// follows the arrows and the character panel names the character now under the caret after
// Backspace (not the one deleted), and after a second start's hand-over the panels describe the
// document it brought.
//
// The bar is the program's own control, so no message reads its texts from another process.
// The test reads the display instead: it draws the text a panel must show with the bar's font
// (the window layer's default font, as the program draws it) and looks for exactly that ink in
// the bar's pixels. A text cut off at a panel's edge, or another text, is not found.
#include <string>
#include <vector>

#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, TheStatusBarShowsThePanelsOfTheDocumentAfterEveryKey) {
  // A French text in Windows-1252: the encoding panel's name is a long one.
  const std::wstring path = File(L"french.txt", "caf\xE9 cr\xE8me\r\nna\xEFve\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {L"/CP=1252", path});
  ASSERT_NE(main, nullptr);
  HWND bar = StatusBarOf(main);
  ASSERT_NE(bar, nullptr);
  const auto showsAll = [&](const std::vector<std::wstring>& Texts) {
    return WaitUntil([&] {
      const TScreenShot shot = ShootClient(bar);
      for (const std::wstring& t : Texts)
        if (!Shows(shot, t)) return false;
      return true;
    });
  };
  const auto failure = [&](const wchar_t* Name) {
    SaveShot(ShootClient(bar), Dir.File(Name));
    return testing::PrintToString(Dir.File(Name));
  };

  // The first document, before any key: every panel is there, the encoding's name whole.
  EXPECT_TRUE(showsAll({L"Insert", L"Row", L"Ln 1, Col 1 c ($63=99)", L"Western European (Windows)"}))
      << "bar at the start: " << failure(L"start.bmp");
  // The negative check: a text the bar does not show is not found.
  EXPECT_FALSE(Shows(ShootClient(bar), L"Ln 9, Col 9"));

  const auto press = [](const wchar_t* Key) {
    const bool sent = Keys(Key);
    WaitUntil([] { return false; }, 150);
    return sent;
  };
  for (const wchar_t* key : {L"Right", L"Right", L"Right"}) ASSERT_TRUE(press(key));
  EXPECT_TRUE(showsAll({L"Ln 1, Col 4 \u00E9 ($E9=233)"})) << "bar after three Right: " << failure(L"right.bmp");
  // Backspace deletes the "f": the caret is before the "é" it had under it before.
  ASSERT_TRUE(press(L"BackSpace"));
  EXPECT_TRUE(showsAll({L"Ln 1, Col 3 \u00E9 ($E9=233)", L"Insert", L"Western European (Windows)"}))
      << "bar after Backspace: " << failure(L"backspace.bmp");
  ASSERT_TRUE(press(L"Down"));
  EXPECT_TRUE(showsAll({L"Ln 2, Col 3 \u00EF ($EF=239)"})) << "bar after Down: " << failure(L"down.bmp");
  ASSERT_TRUE(press(L"End"));
  EXPECT_TRUE(showsAll({L"Ln 2, Col 6 \u00B6 (CRLF)"})) << "bar after End: " << failure(L"end.bmp");

  // A second start hands over a file: the panels describe the new document, not the one before.
  const std::wstring other = File(L"mod.py", "def f():\n    return 1\n");
  ASSERT_TRUE(fenwixtest::WaitUntilRegistered(main));
  TFenwixProcess second;
  ASSERT_TRUE(second.Start(Exe, {other}));
  EXPECT_EQ(second.WaitForExit(), 0);
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 2; }));
  EXPECT_TRUE(showsAll({L"Ln 1, Col 1 d ($64=100)", L"(Unix)", L"Insert", L"Row"}))
      << "bar after the hand-over: " << failure(L"handover.bmp");
  EXPECT_FALSE(Shows(ShootClient(bar), L"Ln 2, Col 6")) << "the previous tab's position is gone";

  // Closing asks about the changed document; Return answers Yes (save it).
  auto question = [&] {
    const std::vector<HWND> boxes = TopWindows(fenwix.ProcessID(), L"#32770");
    return boxes.empty() ? nullptr : boxes.front();
  };
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return question() != nullptr; })) << "no question";
  ASSERT_TRUE(FocusOnDisplay(question()));
  ASSERT_TRUE(Keys(L"Return"));
  EXPECT_EQ(fenwix.WaitForExit(), 0);
  EXPECT_EQ(testsupport::ReadBytes(path), "ca\xE9 cr\xE8me\r\nna\xEFve\r\n");
}

}  // namespace

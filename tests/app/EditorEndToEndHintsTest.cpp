// The hints and small popups in the real program, driven by real keys and a real pointer: the
// parameter hint of printf in a C file (its first argument in bold, then its second once "1, "
// is typed), the colour hint over a CSS colour (its swatch in exactly that colour), the rows a
// closed fold hides shown under its glyph, and the mini tool bar over a mouse selection whose
// Copy button copies. The popups are found as the program's shown top-level windows other than
// the main window, and read from the screen; every shot is kept in the test's folder (and in
// FENWIX_SHOTS when set) to be looked at. Runs with FENWIX_REAL_KEYS only (see EndToEnd.h).
#include <algorithm>
#include <string>
#include <vector>

#include "EndToEnd.h"

namespace {

using namespace e2e;

using EditorEndToEndHints = EditorEndToEndWithSyntax;

bool Mouse(const std::wstring& Args) {
  const bool sent = RunXdotool(Args);
  WaitUntil([] { return false; }, 300);
  return sent;
}

std::wstring At(int X, int Y) { return std::to_wstring(X) + L" " + std::to_wstring(Y); }

// The caret in screen coordinates (empty when the program shows none).
RECT ScreenCaret(HWND Main) {
  HWND editor = DocumentEditorOf(Main);
  RECT r = CaretRect(editor);
  MapWindowPoints(editor, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The program's shown top-level windows other than its main window that Accept takes.
template <typename TAccept>
std::vector<HWND> Popups(DWORD ProcessID, HWND Main, TAccept Accept) {
  struct TFind {
    DWORD ProcessID;
    HWND Main;
    std::vector<HWND> Found;
  } find{ProcessID, Main, {}};
  EnumWindows(
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        DWORD pid = 0;
        GetWindowThreadProcessId(Wnd, &pid);
        RECT r{};
        GetWindowRect(Wnd, &r);
        if (pid == f->ProcessID && Wnd != f->Main && IsWindowVisible(Wnd) && r.right - r.left > 4 && r.bottom - r.top > 4)
          f->Found.push_back(Wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  std::vector<HWND> taken;
  for (HWND w : find.Found)
    if (Accept(w)) taken.push_back(w);
  return taken;
}

RECT WindowBox(HWND Wnd) {
  RECT r{};
  GetWindowRect(Wnd, &r);
  return r;
}

// The pixels of a shot that are not its most common colour (the background): its ink, counted
// in the columns [X1, X2) of the band of rows [Y1, Y2).
int InkIn(const TScreenShot& Shot, int X1, int X2, int Y1, int Y2) {
  const uint32_t back = MostOf(Shot, RECT{0, 0, Shot.Width, Shot.Height});
  int n = 0;
  for (int y = std::max(Y1, 1); y < std::min(Y2, Shot.Height - 1); ++y)
    for (int x = std::max(X1, 1); x < std::min(X2, Shot.Width - 1); ++x) n += Shot.At(x, y) != back;
  return n;
}

// The first line of text of a hint: from its first row with ink to the next row without.
std::pair<int, int> FirstTextBand(const TScreenShot& Shot) {
  int top = -1;
  for (int y = 2; y < Shot.Height - 1; ++y) {
    const bool ink = InkIn(Shot, 2, Shot.Width - 2, y, y + 1) > 0;
    if (ink && top < 0) top = y;
    if (!ink && top >= 0) return {top, y};
  }
  return {top, Shot.Height - 1};
}

// The rightmost column with ink in a band.
int LastInkColumn(const TScreenShot& Shot, int Y1, int Y2) {
  for (int x = Shot.Width - 2; x > 1; --x)
    if (InkIn(Shot, x, x + 1, Y1, Y2) > 0) return x;
  return -1;
}

TEST_F(EditorEndToEndHints, PrintfShowsItsSignatureWithTheArgumentBeingTypedInBold) {
  TFenwixProcess fenwix;
  const std::wstring path = File(L"main.c", "int main(void)\r\n{\r\n  \r\n  return 0;\r\n}\r\n");
  HWND main = StartAndActivate(fenwix, path);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(FocusOnDisplay(main));
  ASSERT_TRUE(Press(L"ctrl+Home"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Press(L"End"));
  ASSERT_TRUE(Type(L"printf("));
  const RECT caret = ScreenCaret(main);
  const int h = std::max<int>(caret.bottom - caret.top, 8);
  // The hint: a small window of the program just above or below the caret's row, without
  // controls of its own (the completion list holds one).
  auto hint = [&](HWND w) {
    const RECT r = WindowBox(w);
    return GetWindow(w, GW_CHILD) == nullptr && r.bottom - r.top < 12 * h && r.top <= caret.bottom + 4 * h &&
           r.bottom >= caret.top - 4 * h && r.left <= caret.left + 4 && r.right > caret.left;
  };
  HWND first = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<HWND> found = Popups(fenwix.ProcessID(), main, hint);
    return (first = found.empty() ? nullptr : found.front()) != nullptr;
  })) << "no parameter hint after \"printf(\"";
  WaitUntil([] { return false; }, 300);
  const TScreenShot a = ShootClient(first);
  KeepShot(a, L"hint-printf.bmp", Dir);
  KeepShot(ShootClient(DocumentEditorOf(main)), L"hint-printf-editor.bmp", Dir);
  ASSERT_FALSE(a.Pixels.empty());
  EXPECT_EQ(CaretEditor(main), DocumentEditorOf(main)) << "the hint took the focus";

  ASSERT_TRUE(Type(L"1, "));
  HWND second = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<HWND> found = Popups(fenwix.ProcessID(), main, hint);
    return (second = found.empty() ? nullptr : found.front()) != nullptr;
  })) << "the hint went while the arguments were typed";
  WaitUntil([] { return false; }, 300);
  const TScreenShot b = ShootClient(second);
  KeepShot(b, L"hint-printf-second.bmp", Dir);
  ASSERT_FALSE(b.Pixels.empty());

  // The signature's first line: at first its first parameter is bold (more ink at the start),
  // then its second (more ink at the end, where the first one's text now stands in plain type).
  const auto [aTop, aBottom] = FirstTextBand(a);
  const auto [bTop, bBottom] = FirstTextBand(b);
  ASSERT_GE(aTop, 0) << "no text in the hint";
  ASSERT_GE(bTop, 0) << "no text in the hint";
  const int head = 40;  // the first characters of "const char *format,"
  const int aHead = InkIn(a, 3, 3 + head, aTop, aBottom), bHead = InkIn(b, 3, 3 + head, bTop, bBottom);
  EXPECT_GT(aHead, bHead) << "the first argument is not bold after \"printf(\", or still bold after \"1, \"";
  const int aEnd = LastInkColumn(a, aTop, aBottom), bEnd = LastInkColumn(b, bTop, bBottom);
  const int tail = 14;  // the last characters of the signature
  EXPECT_GT(InkIn(b, bEnd - tail, bEnd + 1, bTop, bBottom), InkIn(a, aEnd - tail, aEnd + 1, aTop, aBottom))
      << "the second argument is not bold after \"1, \"";
  // Saved, so that closing asks nothing; the typed text reached the file whole.
  ASSERT_TRUE(Keys(L"Escape ctrl+s"));
  EXPECT_TRUE(WaitUntil([&] { return testsupport::ReadBytes(path).find("  printf(1, ") != std::string::npos; }))
      << testsupport::ReadBytes(path);
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndHints, TheColourHintOverACssColourShowsThatColour) {
  TFenwixProcess fenwix;
  const std::wstring path = File(L"style.css", "a {\r\n  color: #3a7bd5;\r\n}\r\n");
  HWND main = StartAndActivate(fenwix, path);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(FocusOnDisplay(main));
  ASSERT_TRUE(Press(L"ctrl+Home"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Press(L"End"));
  const RECT end = ScreenCaret(main);   // after "#3a7bd5;"
  ASSERT_TRUE(Press(L"Home"));
  ASSERT_TRUE(Press(L"End"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Press(L"Left"));
  const RECT inside = ScreenCaret(main);  // between "3a7b" and "d5;"
  ASSERT_LT(inside.left, end.left);
  // The pointer rests on the colour's text (off the caret) for well over the hint's 800 ms.
  ASSERT_TRUE(Mouse(L"mousemove --sync " + At(inside.left - 4, (inside.top + inside.bottom) / 2)));
  constexpr uint32_t kColour = 0x3A7BD5;
  HWND swatch = nullptr;
  const bool shown = WaitUntil([&] {
    for (HWND w : Popups(fenwix.ProcessID(), main, [](HWND) { return true; })) {
      const TScreenShot shot = ShootClient(w);
      if (PixelsOf(shot, RECT{0, 0, shot.Width, shot.Height}, kColour) >= 36) {
        swatch = w;
        return true;
      }
    }
    return false;
  });
  KeepShot(ShootClient(DocumentEditorOf(main)), L"colour-hint-editor.bmp", Dir);
  ASSERT_TRUE(shown) << "no popup shows #3a7bd5";
  KeepShot(ShootClient(swatch), L"colour-hint.bmp", Dir);
  EXPECT_EQ(CaretEditor(main), DocumentEditorOf(main)) << "the hint took the focus";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndHints, AClosedFoldsGlyphShowsTheRowsItHides) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::wstring path = File(L"fold.txt", text);
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(Press(L"ctrl+Home"));
  const int row0 = ScreenCaret(main).top;
  ASSERT_TRUE(Press(L"Down"));
  const RECT row1 = ScreenCaret(main);
  const int h = row1.top - row0;
  ASSERT_GT(h, 0);
  // Rows 1 to 4 made a fold and closed: rows 2 to 4 hide under the head.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Press(L"shift+Down"));
  ASSERT_TRUE(Press(L"ctrl+shift+KP_Multiply"));
  // The pointer on the head's glyph in the gutter, at rest.
  ASSERT_TRUE(Mouse(L"mousemove --sync " + At(row1.left - 9, (row1.top + row1.bottom) / 2)));
  HWND preview = nullptr;
  const bool shown = WaitUntil([&] {
    const std::vector<HWND> found = Popups(fenwix.ProcessID(), main, [&](HWND w) {
      const RECT r = WindowBox(w);
      // Under the head: the hint's top lies two rows below the head row's top (plus a margin).
      return r.top >= row1.top && r.top <= row1.bottom + 2 * h && r.bottom - r.top >= 3 * h - 2;
    });
    return (preview = found.empty() ? nullptr : found.front()) != nullptr;
  });
  KeepShot(ShootClient(DocumentEditorOf(main)), L"fold-hint-editor.bmp", Dir);
  std::string seen;
  for (HWND w : Popups(fenwix.ProcessID(), main, [](HWND) { return true; })) {
    const RECT r = WindowBox(w);
    seen += " [" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + "]";
  }
  ASSERT_TRUE(shown) << "no preview of the three hidden rows under the fold's head; row " << row1.top << ".."
                     << row1.bottom << " at x " << row1.left << ", popups:" << seen;
  const TScreenShot shot = ShootClient(preview);
  KeepShot(shot, L"fold-hint.bmp", Dir);
  // Three rows of text, each with ink of its own.
  int bands = 0;
  for (int y = 0, inBand = 0; y < shot.Height; ++y) {
    const bool ink = InkIn(shot, 2, shot.Width - 2, y, y + 1) > 0;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  EXPECT_GE(bands, 3) << "the hidden rows are not all shown";
  // Moving off the glyph hides it.
  ASSERT_TRUE(Mouse(L"mousemove --sync " + At(row1.left + 200, row1.top - 3 * h)));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(preview); }));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndHints, TheMiniToolbarShowsOverAMouseSelectionAndItsCopyCopies) {
  const std::wstring path = File(L"mini.txt", "alpha beta\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "no Save command on Ctrl+S";
  ASSERT_TRUE(Press(L"End"));
  const RECT end = ScreenCaret(main);
  ASSERT_TRUE(Press(L"Home"));
  const RECT home = ScreenCaret(main);
  const int cw = (end.left - home.left) / 10;
  ASSERT_GT(cw, 0);
  const int y = (home.top + home.bottom) / 2;
  // "alpha" selected with the pointer.
  ASSERT_TRUE(Mouse(L"mousemove --sync " + At(home.left + 1, y)));
  ASSERT_TRUE(Mouse(L"mousedown 1"));
  ASSERT_TRUE(Mouse(L"mousemove --sync " + At(home.left + 5 * cw + 1, y)));
  ASSERT_TRUE(Mouse(L"mouseup 1"));
  // The bar: a small window of the program near the release point, two rows of buttons.
  HWND bar = nullptr;
  const bool shown = WaitUntil(
      [&] {
        const std::vector<HWND> found = Popups(fenwix.ProcessID(), main, [&](HWND w) {
          const RECT r = WindowBox(w);
          return r.right - r.left > 120 && r.right - r.left < 400 && r.bottom - r.top > 40 && r.bottom - r.top < 120;
        });
        return (bar = found.empty() ? nullptr : found.front()) != nullptr;
      },
      1500);
  KeepShot(ShootClient(DocumentEditorOf(main)), L"mini-toolbar-editor.bmp", Dir);
  ASSERT_TRUE(shown) << "no mini tool bar after the mouse selection";
  KeepShot(ShootClient(bar), L"mini-toolbar.bmp", Dir);
  // Copy: the second button of the first row.
  const RECT box = WindowBox(bar);
  ASSERT_TRUE(Mouse(L"mousemove --sync " + At(box.left + 40, box.top + 15) + L" click 1"));
  EXPECT_EQ(CaretEditor(main), DocumentEditorOf(main)) << "the bar took the focus";
  // What was copied, pasted at the row's end and saved.
  ASSERT_TRUE(Press(L"End"));
  ASSERT_TRUE(Press(L"ctrl+v"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "alpha betaalpha\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  // A key closed the bar.
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

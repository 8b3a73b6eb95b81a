// The view of the real program as the display shows it, driven by real X keys and clicks: the
// blinking caret is drawn where the editor's caret stands after every key, click and typed
// character (read back from the screen: the only pixels of the editor that change while nothing
// happens are the caret's, inside the rectangle the system reports for it); the scroll bars'
// thumbs stand at the top row and the left column after keys, the wheel and the command line;
// the caret row lies whole above the horizontal bar; the far end of a very long line shows one
// caret, in view. Each program start costs seconds, so one start carries many checks.
#include <algorithm>
#include <climits>
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

// The editor's shown scroll bar of one direction.
HWND BarOf(HWND Editor, bool Vertical) {
  struct TFind {
    bool Vertical;
    HWND Found;
  } find{Vertical, nullptr};
  EnumChildWindows(
      Editor,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        if (!IsShownBar(Wnd)) return TRUE;
        const bool vertical = (GetWindowLongW(Wnd, GWL_STYLE) & SBS_VERT) != 0;
        if (vertical != f->Vertical) return TRUE;
        f->Found = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// The thumb's position of a bar; -1 without the bar.
int Thumb(HWND Editor, bool Vertical) {
  HWND bar = BarOf(Editor, Vertical);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_POS;
  return bar && GetScrollInfo(bar, SB_CTL, &si) ? si.nPos : -1;
}

// A bar's rectangle in the editor's client coordinates (empty without the bar).
RECT BarRect(HWND Editor, bool Vertical) {
  RECT r{};
  HWND bar = BarOf(Editor, Vertical);
  if (!bar) return r;
  GetWindowRect(bar, &r);
  MapWindowPoints(nullptr, Editor, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The box around the editor's pixels that change over a second and a half while nothing happens:
// the blinking caret's, when it is drawn once. Empty when nothing blinks.
RECT BlinkingBox(HWND Editor) {
  const TScreenShot first = ShootClient(Editor);
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int i = 0; i < 14; ++i) {
    WaitUntil([] { return false; }, 110);
    const TScreenShot shot = ShootClient(Editor);
    if (shot.Width != first.Width || shot.Height != first.Height) continue;
    for (int y = 0; y < shot.Height; ++y)
      for (int x = 0; x < shot.Width; ++x)
        if (shot.At(x, y) != first.At(x, y)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
  }
  return box.left == INT_MAX ? RECT{} : box;
}

std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// The caret blinks on the display, exactly where the system caret stands, and nowhere else.
testing::AssertionResult DrawnCaretAt(HWND Editor, const RECT& Caret) {
  if (Caret.right <= Caret.left) return testing::AssertionFailure() << "the editor has no caret";
  const RECT box = BlinkingBox(Editor);
  if (box.right <= box.left) return testing::AssertionFailure() << "nothing blinks; the caret should at " << Show(Caret);
  if (box.left < Caret.left || box.top < Caret.top || box.right > Caret.right || box.bottom > Caret.bottom)
    return testing::AssertionFailure() << "pixels blink in " << Show(box) << ", the caret stands at " << Show(Caret);
  return testing::AssertionSuccess();
}

// Pauses after a key so that the program has drawn what it did.
void Settle() { WaitUntil([] { return false; }, 350); }

// One key a run, with a pause after each: a key of one run, not yet seen by the program when
// the next run starts, could otherwise be taken with the next one's modifiers.
bool Press(const std::wstring& Key, int Times = 1) {
  for (int i = 0; i < Times; ++i) {
    if (!Keys(Key)) return false;
    WaitUntil([] { return false; }, 150);
  }
  Settle();
  return true;
}

bool ClickAt(HWND Wnd, POINT ClientPoint, const wchar_t* Button = L"1") {
  ClientToScreen(Wnd, &ClientPoint);
  const bool ok = RunXdotool(L"mousemove --sync " + std::to_wstring(ClientPoint.x) + L" " +
                             std::to_wstring(ClientPoint.y) + L" click " + Button);
  Settle();
  return ok;
}

// Takes the pointer off the editor: a tooltip or hover effect would change pixels too.
bool PointerAway(HWND Main) {
  RECT r{};
  GetWindowRect(Main, &r);
  return RunXdotool(L"mousemove --sync " + std::to_wstring(r.right + 40) + L" " + std::to_wstring(r.bottom + 40));
}

// 300 rows: 60 rows of 60 digits that fit the window (digits are as wide as one another in any
// face, so a caret moved by n characters moves by n digit widths), then rows of C wider than the
// window, without a line break after the last. The first screen needs no horizontal bar; the
// rows at the end do, once they are painted.
std::string GeneratedRows() {
  std::string s;
  for (int i = 0; i < 300; ++i) {
    if (i < 60) {
      for (int k = 0; k < 6; ++k) s += "0123456789";
    } else {
      const std::string n = std::to_string(i);
      s += "int function_" + n + "(int a, int b) { return a + b * " + n + "; } /* row " + n +
           " of the generated header file, padded to be long enough to scroll sideways */";
    }
    if (i < 299) s += "\r\n";
  }
  return s;
}

TEST_F(EditorEndToEnd, CaretAndThumbsFollowKeysClicksAndTheWheel) {
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {L"/L:300", File(L"generated.c", GeneratedRows())});
  ASSERT_NE(main, nullptr);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));
  ASSERT_TRUE(PointerAway(main));
  Settle();

  // The command line's row (the last) is shown whole above the horizontal bar that its width
  // brought, the thumb at the top row (the last row less the caret's screen row) and the caret
  // drawn on it.
  ASSERT_TRUE(WaitUntil([&] { return BarOf(editor, false) != nullptr; })) << "the last rows are wider than the window";
  RECT caret = CaretRect(editor);
  ASSERT_GT(caret.bottom, caret.top);
  const int H = caret.bottom - caret.top + 2;  // the caret leaves a pixel of its row free above and below
  const RECT hbar = BarRect(editor, false);
  EXPECT_LE(caret.bottom + 1, hbar.top) << "the caret row " << Show(caret) << " reaches under the bar " << Show(hbar);
  int screenRow = (caret.top - 1) / H;
  EXPECT_EQ(299 - screenRow, Thumb(editor, true)) << "after /L:300";
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after /L:300";

  // Ctrl+Home: row 0 at the top, the thumbs at the start.
  ASSERT_TRUE(Press(L"ctrl+Home"));
  const RECT home = CaretRect(editor);
  EXPECT_EQ(1, home.top);
  EXPECT_EQ(0, Thumb(editor, true));
  EXPECT_LE(Thumb(editor, false), 0);
  EXPECT_TRUE(DrawnCaretAt(editor, home)) << "after Ctrl+Home";

  // Right x10 on row 0 measures ten digits; a click in row 3 and Right x10 there move the caret
  // by as much (give or take a pixel of rounding).
  ASSERT_TRUE(Press(L"Right", 10));
  caret = CaretRect(editor);
  const int tenDigits = caret.left - home.left;
  ASSERT_GT(tenDigits, 0) << "Right did not move the caret";
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after Right x10";
  ASSERT_TRUE(ClickAt(editor, POINT{home.left + 2 * tenDigits + 1, home.top + 3 * H + H / 2}));
  ASSERT_TRUE(PointerAway(main));
  const RECT click = CaretRect(editor);
  EXPECT_EQ(home.top + 3 * H, click.top);
  EXPECT_NEAR(home.left + 2 * tenDigits, click.left, 1);
  EXPECT_TRUE(DrawnCaretAt(editor, click)) << "after the click";
  ASSERT_TRUE(Press(L"Right", 10));
  caret = CaretRect(editor);
  EXPECT_NEAR(click.left + tenDigits, caret.left, 1);
  EXPECT_EQ(click.top, caret.top);
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after Right x10";

  // End of the row of 60 digits, then two typed digits.
  ASSERT_TRUE(Press(L"End"));
  caret = CaretRect(editor);
  EXPECT_NEAR(home.left + 6 * tenDigits, caret.left, 1);
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after End";
  ASSERT_TRUE(Type(L"12"));
  Settle();
  caret = CaretRect(editor);
  EXPECT_NEAR(home.left + 6 * tenDigits + tenDigits / 5, caret.left, 1);
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after typing";
  ASSERT_TRUE(Press(L"Home"));
  caret = CaretRect(editor);
  EXPECT_EQ(home.left, caret.left);
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after Home";

  // Page Down twice: the text and the thumb move.
  ASSERT_TRUE(Press(L"Next", 2));
  const int paged = Thumb(editor, true);
  EXPECT_GT(paged, 0);
  EXPECT_TRUE(DrawnCaretAt(editor, CaretRect(editor))) << "after Page Down";
  // A click in the track below the thumb pages on, not back.
  const RECT vbar = BarRect(editor, true);
  ASSERT_TRUE(ClickAt(editor, POINT{(vbar.left + vbar.right) / 2, vbar.bottom - 30}));
  const int tracked = Thumb(editor, true);
  EXPECT_GT(tracked, paged);
  // The wheel over the text scrolls on, and the thumb with it.
  ASSERT_TRUE(ClickAt(editor, POINT{200, 200}, L"5"));
  ASSERT_TRUE(ClickAt(editor, POINT{200, 200}, L"5"));
  EXPECT_GT(Thumb(editor, true), tracked);
  ASSERT_TRUE(PointerAway(main));

  // Ctrl+End: the end of the last (wide) row; the view goes sideways and down, the last row
  // whole above the bar, the thumbs at the top row and the left column, the caret drawn there.
  ASSERT_TRUE(Press(L"ctrl+End"));
  caret = CaretRect(editor);
  EXPECT_LE(caret.bottom + 1, BarRect(editor, false).top) << Show(caret);
  EXPECT_LT(caret.right, BarRect(editor, true).left) << Show(caret);
  EXPECT_GT(caret.left, home.left) << Show(caret);
  screenRow = (caret.top - 1) / H;
  EXPECT_EQ(299 - screenRow, Thumb(editor, true)) << "after Ctrl+End, the caret at " << Show(caret);
  EXPECT_GT(Thumb(editor, false), 0);
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after Ctrl+End";
  // Home: the row's start again, the horizontal thumb back at 0.
  ASSERT_TRUE(Press(L"Home"));
  caret = CaretRect(editor);
  EXPECT_EQ(home.left, caret.left);
  EXPECT_EQ(0, Thumb(editor, false));
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after Home";
  // The typed digits are not saved: the process ends with the test.
}

// Two documents: the one shown at the start is the last opened. A click on the first tab shows
// the other document with its caret drawn; there, on lines of 100,000 characters (cut into
// rows), End on the first row shows the row's end, with one caret, drawn there, inside the text
// area.
TEST_F(EditorEndToEnd, TabSwitchAndTheEndOfAVeryLongLineShowOneCaretInView) {
  std::string text;
  for (char c : {'0', '1', '2'}) text += std::string(100000, c) + "\n";
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {File(L"a-long.txt", text), File(L"b-short.txt", "short\r\ntext\r\n")}, 2);
  ASSERT_NE(main, nullptr);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));
  ASSERT_TRUE(PointerAway(main));
  Settle();
  EXPECT_TRUE(DrawnCaretAt(editor, CaretRect(editor))) << "at the start";

  // The first tab lies at the left end of the tab row, above the sheet that holds the editor.
  HWND sheet = GetParent(editor), tabs = GetParent(sheet);
  RECT sheetRect{}, tabsRect{};
  GetWindowRect(sheet, &sheetRect);
  GetWindowRect(tabs, &tabsRect);
  ASSERT_GT(sheetRect.top, tabsRect.top);
  POINT tab{tabsRect.left + 20, (tabsRect.top + sheetRect.top) / 2};
  ScreenToClient(editor, &tab);
  ASSERT_TRUE(ClickAt(editor, tab));
  ASSERT_TRUE(PointerAway(main));
  HWND other = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (other = DocumentEditorOf(main)) != nullptr && other != editor; }));
  editor = other;
  Settle();
  const RECT home = CaretRect(editor);
  EXPECT_TRUE(DrawnCaretAt(editor, home)) << "after the tab switch";
  // A click on the tab already shown leaves the keys and the caret with its editor.
  ASSERT_TRUE(ClickAt(editor, tab));
  ASSERT_TRUE(PointerAway(main));
  EXPECT_TRUE(DrawnCaretAt(editor, CaretRect(editor))) << "after a click on the active tab";

  ASSERT_TRUE(Press(L"End"));
  const RECT caret = CaretRect(editor);
  EXPECT_EQ(home.top, caret.top);
  EXPECT_GT(caret.left, home.left);
  const RECT vbar = BarRect(editor, true);
  EXPECT_LT(caret.right, vbar.right > vbar.left ? vbar.left : 100000) << Show(caret);
  EXPECT_GT(Thumb(editor, false), 0);
  EXPECT_TRUE(DrawnCaretAt(editor, caret)) << "after End";
  fenwix.CloseAndWait(main);
}

}  // namespace

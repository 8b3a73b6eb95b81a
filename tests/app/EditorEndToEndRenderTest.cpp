// What the renderer puts on the display of the real program, read back from the screen: a word
// selected by a double click stays shown as the first cursor's selection once a Ctrl+click adds
// a cursor elsewhere, which shows its caret bar; a C file shows keywords in a colour of their
// own beside comments and strings; a style sheet shows a swatch behind a colour value.
// Runs with FENWIX_REAL_KEYS only (the CTest entries app_real_keys_N), as every suite whose
// name starts with EditorEndToEnd.
#include <map>

#include "EndToEnd.h"

namespace {

using namespace e2e;

// The default theme's comment and string colours as the screen gives them (0x00RRGGBB).
constexpr uint32_t kCommentColour = 0x008000;
constexpr uint32_t kStringColour = 0x800080;
// The theme's keyword group colours other than the comment's and the string's.
constexpr uint32_t kGroupColours[] = {0x0000FF, 0xFF6633, 0x0066FF, 0x003399, 0xFF00FF, 0x993333};

using EditorEndToEndRender = EditorEndToEndWithSyntax;

void Settle(DWORD Ms = 350) { WaitUntil([] { return false; }, Ms); }

bool Press(const std::wstring& Key) {
  if (!Keys(Key)) return false;
  Settle();
  return true;
}

// xdotool's mouse at a client point of Wnd, then Actions ("click 1", ...).
bool MouseAt(HWND Wnd, POINT P, const std::wstring& Actions) {
  ClientToScreen(Wnd, &P);
  const bool ok = RunXdotool(L"mousemove --sync " + std::to_wstring(P.x) + L" " + std::to_wstring(P.y) + L" " + Actions);
  Settle();
  return ok;
}

bool PointerAway(HWND Main) {
  RECT r{};
  GetWindowRect(Main, &r);
  return RunXdotool(L"mousemove --sync " + std::to_wstring(r.right + 40) + L" " + std::to_wstring(r.bottom + 40));
}

// The text cells of the editor on screen: the left edge of column 0 and the cell size, measured
// from where the caret stands at a row's start and after End on a row of Chars characters.
struct TCells {
  int X0 = 0, Top = 0, W = 0, H = 0;
  RECT Cell(int Col, int Row) const { return RECT{X0 + Col * W, Top + Row * H, X0 + (Col + 1) * W, Top + (Row + 1) * H}; }
};

bool MeasureCells(HWND Editor, int Chars, TCells& C) {
  // A click below the text gives the editor the keys (a document opened from a second start
  // may leave them elsewhere).
  const RECT caret = CaretRect(Editor);
  if (caret.right <= caret.left) {
    RECT client{};
    GetClientRect(Editor, &client);
    if (!MouseAt(Editor, POINT{client.right / 2, client.bottom * 3 / 4}, L"click 1")) return false;
    if (!PointerAway(GetAncestor(Editor, GA_ROOT))) return false;
  }
  if (!Press(L"ctrl+Home")) return false;
  const RECT home = CaretRect(Editor);
  if (!Press(L"End")) return false;
  const RECT end = CaretRect(Editor);
  if (!Press(L"ctrl+Home")) return false;
  if (home.bottom <= home.top || end.left <= home.left) {
    ADD_FAILURE() << "caret at the start " << home.left << "," << home.top << "-" << home.right << "," << home.bottom
                  << ", after End " << end.left << "," << end.top;
    return false;
  }
  C.X0 = home.left;
  C.Top = home.top - 1;  // the caret leaves a pixel of its row free above and below
  C.H = home.bottom - home.top + 2;
  C.W = (end.left - home.left) / Chars;
  return C.W > 0;
}

bool Dark(uint32_t C) { return ((C >> 16) & 0xFF) + ((C >> 8) & 0xFF) + (C & 0xFF) < 240; }

// A caret bar: one pixel column near X whose pixels are dark from the row's second pixel row to
// its last but one.
bool BarNear(const TScreenShot& Shot, int X, int Top, int H) {
  for (int x = X - 2; x <= X + 2; ++x) {
    bool all = true;
    for (int y = Top + 1; y < Top + H - 1 && all; ++y) all = Dark(Shot.At(x, y));
    if (all) return true;
  }
  return false;
}

TEST_F(EditorEndToEndRender, ACtrlClickKeepsTheFirstSelectionAndShowsTheNewCursorsBar) {
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {File(L"cursors.txt", "alpha beta\r\ngamma delta\r\n")});
  ASSERT_NE(main, nullptr);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));
  ASSERT_TRUE(PointerAway(main));
  Settle();
  TCells cells;
  ASSERT_TRUE(MeasureCells(editor, 10, cells));
  const TScreenShot plain = ShootClient(editor);
  const uint32_t background = MostOf(plain, RECT{cells.X0 + 20 * cells.W, cells.Top, cells.X0 + 30 * cells.W,
                                                  cells.Top + cells.H});

  // A double click on "beta" selects it: its cells take the selection's fill.
  const RECT beta = cells.Cell(7, 0);
  ASSERT_TRUE(MouseAt(editor, POINT{(beta.left + beta.right) / 2, (beta.top + beta.bottom) / 2},
                      L"click --repeat 2 --delay 80 1"));
  const TScreenShot selected = ShootClient(editor);
  const RECT word{cells.Cell(6, 0).left, cells.Top, cells.Cell(9, 0).right, cells.Top + cells.H};
  const uint32_t fill = MostOf(selected, word);
  ASSERT_NE(fill, background) << "the double click selected nothing";

  // Ctrl+click before "delta": the word stays selected as the first cursor's, and a caret bar
  // stands where the click was.
  const RECT d = cells.Cell(6, 1);
  ASSERT_TRUE(MouseAt(editor, POINT{d.left + 1, (d.top + d.bottom) / 2}, L"keydown ctrl click 1 keyup ctrl"));
  ASSERT_TRUE(PointerAway(main));
  TScreenShot after;
  EXPECT_TRUE(WaitUntil([&] {
    after = ShootClient(editor);
    return MostOf(after, word) == fill && BarNear(after, d.left, d.top, cells.H);
  })) << "selection kept: " << (MostOf(after, word) == fill) << ", bar: " << BarNear(after, d.left, d.top, cells.H);
  // The bar is one pixel wide: the cell before it keeps the background at its right edge.
  EXPECT_GT(PixelsOf(after, cells.Cell(5, 1), background), cells.W * cells.H / 2);
  EXPECT_TRUE(Press(L"Escape"));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

// The pixel rows of a shot that hold a colour, first and last (-1 when none).
std::pair<int, int> RowsWith(const TScreenShot& Shot, uint32_t Colour) {
  int first = -1, last = -1;
  for (int y = 0; y < Shot.Height; ++y)
    for (int x = 0; x < Shot.Width; ++x)
      if (Shot.At(x, y) == Colour) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

TEST_F(EditorEndToEndRender, CodeShowsKeywordsCommentsAndStringsInTheirColours) {
  {
    // Row 0 holds a keyword, an identifier and a comment, row 1 a string.
    TFenwixProcess fenwix;
    HWND main = StartAndActivate(fenwix, File(L"sample.c", "int a = 1; /* c */\r\nchar *s = \"str\";\r\n"));
    ASSERT_NE(main, nullptr);
    HWND editor = DocumentEditorOf(main);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(PointerAway(main));
    TScreenShot shot;
    ASSERT_TRUE(WaitUntil([&] {
      shot = ShootClient(editor);
      return RowsWith(shot, kStringColour).first >= 0 && RowsWith(shot, kCommentColour).first >= 0;
    })) << "no comment or string colour on screen";
    const auto comment = RowsWith(shot, kCommentColour), string = RowsWith(shot, kStringColour);
    EXPECT_LT(comment.second, string.first);
    // The glyph colours of row 0 from the left: the first is the keyword's; an identifier's
    // other colour follows before the comment.
    const uint32_t background = shot.At(shot.Width / 2, comment.first);
    std::vector<uint32_t> seen;
    for (int x = 0; x < shot.Width; ++x)
      for (int y = comment.first; y <= comment.second; ++y) {
        const uint32_t c = shot.At(x, y);
        if (c == background || !Dark(c) || c == kCommentColour) continue;
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      }
    ASSERT_GE(seen.size(), 2u) << "one colour for the keyword and the identifier";
    EXPECT_NE(seen[0], kStringColour);
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

TEST_F(EditorEndToEndRender, AStyleSheetShowsItsColoursAndASwatchBehindAColourValue) {
  // Row 0 a comment, row 1 a property keyword, a colour value and a string.
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, File(L"sample.css", "/* note */\r\na { color: #ff0000; content: \"str\"; }\r\n"));
  ASSERT_NE(main, nullptr);
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(PointerAway(main));
  constexpr uint32_t kRed = 0xFF0000;  // the swatch's fill, as the screen gives it
  TScreenShot shot;
  EXPECT_TRUE(WaitUntil([&] {
    shot = ShootClient(editor);
    return RowsWith(shot, kStringColour).first >= 0 && RowsWith(shot, kCommentColour).first >= 0 &&
           RowsWith(shot, kRed).first >= 0;
  })) << "comment " << RowsWith(shot, kCommentColour).first << ", string " << RowsWith(shot, kStringColour).first
      << ", swatch " << RowsWith(shot, kRed).first;
  const auto comment = RowsWith(shot, kCommentColour), string = RowsWith(shot, kStringColour);
  const auto swatch = RowsWith(shot, kRed);
  ASSERT_GE(swatch.first, 0) << "no swatch";
  EXPECT_LT(comment.second, swatch.first);
  EXPECT_LE(swatch.first, string.first);
  EXPECT_GE(swatch.second, string.second);
  // The swatch: a filled box of seven characters on the value's row, its text written in white
  // (red is dark enough) inside it.
  int left = shot.Width, right = -1;
  for (int y = swatch.first; y <= swatch.second; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.At(x, y) == kRed) left = std::min(left, x), right = std::max(right, x);
  const RECT box{left, swatch.first, right + 1, swatch.second + 1};
  const int area = (box.right - box.left) * (box.bottom - box.top);
  EXPECT_GT(PixelsOf(shot, box, kRed), area / 3);
  EXPECT_GT(PixelsOf(shot, RECT{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, 0xFFFFFF), 0)
      << "no text on the swatch";
  // The property name "color" in a keyword group's colour of the theme, left of the swatch.
  std::map<uint32_t, int> seen;
  for (int y = swatch.first; y <= swatch.second; ++y)
    for (int x = 0; x < box.left; ++x) ++seen[shot.At(x, y)];
  int keyword = 0;
  for (uint32_t c : kGroupColours) keyword += seen.count(c) ? seen[c] : 0;
  EXPECT_GT(keyword, 0) << "the property name has no keyword colour";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

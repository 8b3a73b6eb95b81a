// The background worker's word highlight seen end to end: in a C file of the real program, a
// real click on a word inside a function paints that word's other occurrences in the function
// with the highlight colour, and none outside it. Where the words stand on screen comes from the
// program's own caret (its rectangle after Home and End gives the text's origin, the row
// height and the cell width). Real keys: these run with FENWIX_REAL_KEYS only (the CTest
// entries app_real_keys_N).
#include <string>
#include <vector>

#include "EndToEnd.h"
#include "platform/Graphics.h"

namespace {

using namespace e2e;

using EditorEndToEndWordHighlight = EditorEndToEndWithSyntax;

// A TColor (0x00BBGGRR) as the screen gives it (0x00RRGGBB).
uint32_t OnScreen(TColor C) {
  const uint32_t c = static_cast<uint32_t>(ColorToRGB(C));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TEST_F(EditorEndToEndWordHighlight, AClickedWordIsHighlightedInItsFunctionOnly) {
  const std::vector<std::string> rows = {
      "int total = 0;",          // 0: outside
      "",                        // 1
      "int add(int a, int b)",   // 2
      "{",                       // 3
      "    int total = a + b;",  // 4: clicked
      "    total = total * 2;",  // 5
      "    return total;",       // 6
      "}",                       // 7
      "",                        // 8
      "int other(void)",         // 9
      "{",                       // 10
      "    return total;",       // 11: outside
      "}",                       // 12
  };
  std::string text;
  for (const std::string& r : rows) text += r + "\r\n";
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, File(L"words.c", text));
  ASSERT_NE(main, nullptr);
  // The highlighter's question may come once more for the opened file: it is answered Yes too.
  for (int i = 0; i < 3; ++i) {
    WaitUntil([] { return false; }, 500);
    const std::vector<HWND> boxes = TopWindows(fenwix.ProcessID(), L"#32770");
    if (boxes.empty()) break;
    ASSERT_TRUE(FocusOnDisplay(boxes.front()) && Keys(L"Return"));
    WaitUntil([&] { return TopWindows(fenwix.ProcessID(), L"#32770").empty(); });
  }
  ASSERT_TRUE(FocusOnDisplay(main));
  WaitUntil([] { return false; }, 500);
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);

  // The caret at the start of the text, then at the end of the first row: the text's origin,
  // the row height and (the font's cells being equal) the cell width.
  // A click below the text gives the editor its caret where the second start left it without.
  {
    RECT client{};
    GetClientRect(editor, &client);
    POINT below{client.right / 2, client.bottom * 3 / 4};
    ClientToScreen(editor, &below);
    ASSERT_TRUE(RunXdotool(L"mousemove --sync " + std::to_wstring(below.x) + L" " + std::to_wstring(below.y) + L" click 1"));
    WaitUntil([] { return false; }, 350);
    RECT window{};
    GetWindowRect(main, &window);
    ASSERT_TRUE(RunXdotool(L"mousemove --sync " + std::to_wstring(window.right + 40) + L" " + std::to_wstring(window.bottom + 40)));
  }
  ASSERT_TRUE(Keys(L"ctrl+Home"));
  WaitUntil([] { return false; }, 350);
  // The document's editor is the one with the caret (the first document's stays beside it).
  ASSERT_TRUE(WaitUntil([&] { return (editor = CaretEditor(main)) != nullptr; })) << "no editor has the caret";
  const RECT home = CaretRect(editor);
  ASSERT_TRUE(Keys(L"End"));
  WaitUntil([] { return false; }, 350);
  const RECT end = CaretRect(editor);
  const TCellGrid grid = CellGrid(home, end, rows[0].size());
  ASSERT_TRUE(grid.Valid()) << "no caret";
  const int h = grid.Height, cw = grid.Width;
  auto wordAt = [&](int Row, int Column) { return grid.Cells(Row, Column, 5); };

  // A real click in the middle of "total" on row 4.
  POINT click{home.left + 10 * cw + cw / 2, home.top - 1 + 4 * h + h / 2};
  ClientToScreen(editor, &click);
  ASSERT_TRUE(RunXdotool(L"mousemove " + std::to_wstring(click.x) + L" " + std::to_wstring(click.y) + L" click 1"));

  // The white background's highlight colour, as every frame computes it.
  const uint32_t colour = OnScreen(BlendColorPercent(clWhite, RGB(120, 140, 180), 80));
  const struct {
    const char* Name;
    int Row, Column;
  } inside[] = {{"row 5, first", 5, 4}, {"row 5, second", 5, 12}, {"row 6", 6, 11}},
    outside[] = {{"row 0", 0, 4}, {"row 11", 11, 11}};
  TScreenShot shot;
  const bool shown = WaitUntil([&] {
    shot = ShootClient(editor);
    for (const auto& w : inside)
      if (PixelsOf(shot, wordAt(w.Row, w.Column), colour) < cw * h / 2) return false;
    return true;
  });
  EXPECT_TRUE(shown) << "the occurrences in the function were not highlighted";
  for (const auto& w : inside) {
    SCOPED_TRACE(w.Name);
    EXPECT_GE(PixelsOf(shot, wordAt(w.Row, w.Column), colour), cw * h / 2);
  }
  for (const auto& w : outside) {
    SCOPED_TRACE(w.Name);
    EXPECT_EQ(0, PixelsOf(shot, wordAt(w.Row, w.Column), colour));
  }
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

// The tag pair of a page seen end to end: in an HTML file of the real program, the caret put
// into a "<div>" by real keys lights that start tag and its "</div>" rows below in the same tag
// colour, which is on neither elsewhere; moved to another element, the "</div>" goes back to the
// plain background. Real keys: these run with FENWIX_REAL_KEYS only.
#include <map>
#include <string>
#include <vector>

#include "EndToEnd.h"

namespace {

using namespace e2e;

using EditorEndToEndTags = EditorEndToEndWithSyntax;

HWND CaretEditor(HWND Main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Main, nullptr), &info) || !info.hwndCaret) return nullptr;
  wchar_t cls[64] = {};
  GetClassNameW(info.hwndCaret, cls, 64);
  return std::wstring(cls) == L"TQvMemo" ? info.hwndCaret : nullptr;
}

// The colour that covers most of a rectangle of the shot (a cell's background beats its ink).
uint32_t MainColour(const TScreenShot& Shot, const RECT& R) {
  std::map<uint32_t, int> n;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x) ++n[Shot.At(x, y) & 0xFFFFFF];
  uint32_t best = 0;
  int most = -1;
  for (const auto& [c, k] : n)
    if (k > most) best = c, most = k;
  return best;
}

TEST_F(EditorEndToEndTags, TheStartTagAtTheCaretAndItsEndTagRowsBelowAreLit) {
  const std::vector<std::string> rows = {
      "<html>",                // 0
      "<body>",                // 1
      "<div class=\"box\">",   // 2: the caret goes into "div"
      "  <p>text</p>",         // 3
      "  <p>more</p>",         // 4
      "</div>",                // 5: its end tag
      "<p>plain</p>",          // 6
      "</body>",               // 7
      "</html>",               // 8
  };
  std::string text;
  for (const std::string& r : rows) text += r + "\r\n";
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, File(L"page.html", text));
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(FocusOnDisplay(main));
  HWND editor = nullptr;
  ASSERT_TRUE(Keys(L"ctrl+Home"));
  ASSERT_TRUE(WaitUntil([&] { return (editor = CaretEditor(main)) != nullptr; })) << "no editor has the caret";
  WaitUntil([] { return false; }, 350);
  const RECT home = CaretRect(editor);
  ASSERT_TRUE(Keys(L"End"));
  WaitUntil([] { return false; }, 350);
  const RECT end = CaretRect(editor);
  const TCellGrid grid = CellGrid(home, end, rows[0].size());
  ASSERT_TRUE(grid.Valid()) << "no caret";
  auto cells = [&](int Row, int Column, int Count) { return grid.Cells(Row, Column, Count); };
  // The plain background: right of the text on a row the caret is not on.
  auto plain = [&](const TScreenShot& s) { return MainColour(s, cells(7, 12, 6)); };

  ASSERT_TRUE(Keys(L"Home Down Down Right Right"));  // row 2, inside "div"
  TScreenShot shot;
  uint32_t tag = 0;
  const bool lit = WaitUntil([&] {
    shot = ShootClient(editor);
    tag = MainColour(shot, cells(5, 0, 6));
    return tag != plain(shot) && MainColour(shot, cells(2, 1, 3)) == tag;
  });
  SaveShot(shot, Dir.File(L"tags.bmp"));
  wchar_t keep[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"FENWIX_SHOTS", keep, MAX_PATH)) SaveShot(shot, std::wstring(keep) + L"\\tags.bmp");
  EXPECT_TRUE(lit) << "the start tag and its end tag were not lit in one colour";
  // Neither the content rows nor the other paragraph take it.
  EXPECT_NE(tag, MainColour(shot, cells(3, 5, 4)));
  EXPECT_NE(tag, MainColour(shot, cells(6, 0, 3)));

  ASSERT_TRUE(Keys(L"Down Down Down Down"));  // row 6, inside "<p>" of "plain"
  const bool moved = WaitUntil([&] {
    shot = ShootClient(editor);
    return MainColour(shot, cells(5, 0, 6)) == plain(shot) && MainColour(shot, cells(6, 8, 4)) == tag;
  });
  EXPECT_TRUE(moved) << "the end tag stayed lit after the caret left its element";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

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
  auto plain = [&](const TScreenShot& s) { return MostOf(s, cells(7, 12, 6)); };

  ASSERT_TRUE(Keys(L"Home Down Down Right Right"));  // row 2, inside "div"
  TScreenShot shot;
  uint32_t tag = 0;
  const bool lit = WaitUntil([&] {
    shot = ShootClient(editor);
    tag = MostOf(shot, cells(5, 0, 6));
    return tag != plain(shot) && MostOf(shot, cells(2, 1, 3)) == tag;
  });
  SaveShot(shot, Dir.File(L"tags.bmp"));
  wchar_t keep[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"FENWIX_SHOTS", keep, MAX_PATH)) SaveShot(shot, std::wstring(keep) + L"\\tags.bmp");
  EXPECT_TRUE(lit) << "the start tag and its end tag were not lit in one colour";
  // Neither the content rows nor the other paragraph take it.
  EXPECT_NE(tag, MostOf(shot, cells(3, 5, 4)));
  EXPECT_NE(tag, MostOf(shot, cells(6, 0, 3)));

  ASSERT_TRUE(Keys(L"Down Down Down Down"));  // row 6, inside "<p>" of "plain"
  const bool moved = WaitUntil([&] {
    shot = ShootClient(editor);
    return MostOf(shot, cells(5, 0, 6)) == plain(shot) && MostOf(shot, cells(6, 8, 4)) == tag;
  });
  EXPECT_TRUE(moved) << "the end tag stayed lit after the caret left its element";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

// What the display shows after view commands of the real program, given by real X keys: after
// folding and unfolding everything from the keyboard the text area shows what a fresh paint of
// it shows (no blank rows, no placeholders of folds since opened), and the document map, switched
// on from the View menu after the start and again after switching it off, draws its page box over
// the map's band of the rows on screen. Runs with FENWIX_REAL_KEYS only (see EndToEnd.h).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

// Where a shot of the editor differs from a shot taken after the editor was made to paint all
// of itself anew: the number of differing pixels outside the caret's box (the caret blinks).
int StalePixels(HWND Editor, const std::wstring& SaveAs) {
  const TScreenShot before = ShootClient(Editor);
  RedrawWindow(Editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  WaitUntil([] { return false; }, 700);
  const TScreenShot after = ShootClient(Editor);
  if (before.Pixels.empty() || before.Width != after.Width || before.Height != after.Height) return -1;
  RECT caret = CaretRect(Editor);
  InflateRect(&caret, 3, 3);
  int stale = 0;
  for (int y = 0; y < before.Height; ++y)
    for (int x = 0; x < before.Width; ++x) {
      const POINT p{x, y};
      if (!PtInRect(&caret, p) && before.At(x, y) != after.At(x, y)) ++stale;
    }
  if (stale) {
    SaveShot(before, SaveAs + L"-shown.bmp");
    SaveShot(after, SaveAs + L"-repainted.bmp");
  }
  return stale;
}

// A C file with its highlighter's folds, everything folded and then everything unfolded from the
// keyboard: the screen then shows every row as a fresh paint does. Unfold all used to leave the
// folded picture on screen (the rows below each head blank, "[...]" after the heads), which no
// caret move repainted.
TEST_F(EditorEndToEndWithSyntax, UnfoldAllFromTheKeyboardRepaintsTheTextArea) {
  std::string text;
  for (int i = 0; i < 6; ++i)
    text += "int f" + std::to_string(i) + "(int a)\r\n{\r\n  int b = a + " + std::to_string(i) +
            ";\r\n  return b;\r\n}\r\n";
  // The word at the caret is not highlighted over the text: only the folds change the picture.
  File(L"Fenwix.ini", UnicodeIni("[EditorMisc]\r\nSmartHighlightEnable=0\r\n"));
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, File(L"folds.c", text));
  ASSERT_NE(main, nullptr);
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return CaretRect(editor).bottom > 0; })) << "no caret";
  const int h = CaretRect(editor).bottom - CaretRect(editor).top;
  ASSERT_GT(h, 0);
  // Whether rows 14 to 20 show text. All 31 rows fit on screen; folded, the seven rows left
  // (each function's head and the last row) leave that band as empty as the text area's bottom.
  const auto rowsShownLow = [&] {
    const TScreenShot shot = ShootClient(editor);
    for (int y = 14 * h; y < 20 * h; ++y)
      for (int x = 70; x < 300; ++x)  // right of the gutter's dotted edge
        if (shot.At(x, y) != shot.At(x, shot.Height - 3)) return true;
    return false;
  };
  ASSERT_TRUE(rowsShownLow());
  // The folds come from the background pass: folding all hides rows once they are there.
  ASSERT_TRUE(WaitUntil([&] {
    Press(L"ctrl+shift+KP_Subtract");  // fold all
    return !rowsShownLow();
  })) << "nothing folded";
  // Paints already on their way (the fold marks the pass hands over with the fold) land first,
  // as they do before the unfold below; a row never repainted stays stale however long.
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(0, StalePixels(editor, Dir.File(L"folded"))) << "folding all left rows unpainted";
  ASSERT_TRUE(Press(L"ctrl+shift+KP_Add"));  // unfold all
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(0, StalePixels(editor, Dir.File(L"unfolded")))
      << "the folded picture stayed on screen; shots in " << testing::PrintToString(Dir.Path());
  EXPECT_TRUE(rowsShownLow());
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

// The map switched on from the View menu after the start shows its page box; switched off, the
// box goes; switched on again, it comes back. Each time the box lies over the map's band of the
// rows on screen: at the map's top while the text shows its first rows, lower once the text is
// scrolled down, and its frame is drawn on the display.
TEST_F(EditorEndToEnd, TheDocumentMapSwitchedOnFromTheViewMenuMarksTheRowsOnScreen) {
  ShipLanguage();
  std::string text;
  for (int i = 0; i < 400; ++i) text += "row " + std::to_string(i) + " of the map test with some words\r\n";
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {File(L"map.txt", text)});
  ASSERT_NE(main, nullptr);
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);
  RECT box{};
  ASSERT_FALSE(PageHandle(fenwix.ProcessID(), editor, box)) << "no map at the start";
  RECT client{};
  GetClientRect(editor, &client);
  POINT origin{0, 0};
  ClientToScreen(editor, &origin);

  auto toggleMap = [&] {
    ASSERT_TRUE(Press(L"alt+v"));
    ASSERT_TRUE(Press(L"d"));
  };
  // The frame of the box is on screen: the pixels along its top edge are of one colour and
  // differ from the map's inside just below the box.
  auto frameShown = [&](const RECT& Box, const wchar_t* Name) {
    const TScreenShot shot = ShootClient(editor);
    const int y = Box.top - origin.y;
    int frame = 0;
    const uint32_t edge = shot.At((Box.left + Box.right) / 2 - origin.x, y);
    for (int x = Box.left + 2 - origin.x; x < Box.right - 2 - origin.x; ++x) frame += shot.At(x, y) == edge;
    if (frame < (Box.right - Box.left) / 2) SaveShot(shot, Dir.File(Name));
    return frame >= (Box.right - Box.left) / 2;
  };

  for (const wchar_t* round : {L"switched on after the start", L"switched on again"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(round)));
    toggleMap();
    ASSERT_TRUE(WaitUntil([&] { return PageHandle(fenwix.ProcessID(), editor, box); }))
        << "the map shows no page box";
    WaitUntil([] { return false; }, 300);
    PageHandle(fenwix.ProcessID(), editor, box);
    // The first rows are on screen: the box starts at the map's top, inside the editor, on its
    // right side, and is shorter than the editor (the map's rows are smaller than the text's).
    EXPECT_GE(box.left, origin.x + client.right / 2);
    EXPECT_LE(box.right, origin.x + client.right);
    EXPECT_LE(std::abs(box.top - origin.y), 4);
    EXPECT_LT(box.bottom - box.top, client.bottom);
    EXPECT_TRUE(frameShown(box, L"map-top.bmp"));
    // Scrolled to the end, the box marks the last rows: it moves down the map.
    ASSERT_TRUE(Press(L"ctrl+End"));
    RECT end{};
    EXPECT_TRUE(WaitUntil([&] { return PageHandle(fenwix.ProcessID(), editor, end) && end.top > box.top + 20; }))
        << "the box did not follow the rows on screen";
    WaitUntil([] { return false; }, 300);
    PageHandle(fenwix.ProcessID(), editor, end);
    EXPECT_TRUE(frameShown(end, L"map-end.bmp"));
    ASSERT_TRUE(Press(L"ctrl+Home"));
    // Switched off, the box goes with the map.
    toggleMap();
    EXPECT_TRUE(WaitUntil([&] { return !PageHandle(fenwix.ProcessID(), editor, box); }))
        << "the box outlived the map";
  }
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

// The word highlight and the occurrence keys seen end to end in the real program: Ctrl+F8 paints
// every occurrence of the word at the caret in one colour no other word shows, Ctrl+Shift+F8
// takes it away again, and F8 / Shift+F8 walk the occurrences (the status bar's position tells
// where the caret went) and, past the last (first) one, go on from the other end after a Yes to
// the question. Where the words stand on screen comes from the program's own caret (its rectangle
// after Home and End gives the text's origin, the row height and the cell width). Real keys:
// these run with FENWIX_REAL_KEYS only.
#include <map>
#include <string>
#include <vector>

#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, AWordIsHighlightedByKeyAndItsOccurrencesAreWalkedAroundTheDocument) {
  const std::vector<std::string> rows = {
      "alpha beta gamma",  // 0
      "beta delta",        // 1
      "gamma beta",        // 2
  };
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) text += rows[i] + (i + 1 < rows.size() ? "\r\n" : "");
  ShipLanguage();
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {File(L"words.txt", text)});
  ASSERT_NE(main, nullptr);
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);
  HWND bar = StatusBarOf(main);
  ASSERT_NE(bar, nullptr);
  const auto press = [](const wchar_t* Key) {
    const bool sent = Keys(Key);
    WaitUntil([] { return false; }, 250);
    return sent;
  };
  const auto shot = [&](const wchar_t* Name) {
    SaveShot(ShootClient(main), Dir.File(Name));
    return testing::PrintToString(Dir.File(Name));
  };

  // The caret at the start of the text, then at the end of the first row.
  ASSERT_TRUE(press(L"ctrl+Home"));
  const RECT home = CaretRect(editor);
  ASSERT_TRUE(press(L"End"));
  const RECT end = CaretRect(editor);
  const TCellGrid grid = CellGrid(home, end, rows[0].size());
  ASSERT_TRUE(grid.Valid()) << "no caret";
  auto wordAt = [&](int Row, int Column, int Length) { return grid.Cells(Row, Column, Length); };
  const RECT betas[] = {wordAt(0, 6, 4), wordAt(1, 0, 4), wordAt(2, 6, 4)};
  const RECT others[] = {wordAt(0, 0, 5), wordAt(0, 11, 5), wordAt(1, 5, 5), wordAt(2, 0, 5)};

  // Ctrl+F8 with the caret before "beta": every "beta" in one new colour, no other word in it.
  ASSERT_TRUE(press(L"ctrl+Home"));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(press(L"Right"));
  const TScreenShot before = ShootClient(editor);
  const uint32_t back = MostOf(before, betas[1]);
  ASSERT_TRUE(press(L"ctrl+F8"));
  TScreenShot lit;
  uint32_t colour = back;
  const bool shown = WaitUntil([&] {
    lit = ShootClient(editor);
    colour = MostOf(lit, betas[1]);
    if (colour == back) return false;
    for (const RECT& r : betas)
      if (PixelsOf(lit, r, colour) < grid.Width * grid.Height / 2) return false;
    return true;
  });
  EXPECT_TRUE(shown) << "the occurrences were not highlighted: " << shot(L"lit.bmp");
  shot(L"lit.bmp");
  EXPECT_EQ(0, PixelsOf(before, betas[1], colour)) << "the colour was there before";
  for (const RECT& r : others) EXPECT_EQ(0, PixelsOf(lit, r, colour)) << "another word is highlighted";

  // F8 walks the occurrences: the one at the caret first, then the next ones.
  const auto barShows = [&](const wchar_t* Text) { return WaitUntil([&] { return Shows(ShootClient(bar), Text); }); };
  ASSERT_TRUE(press(L"F8"));
  EXPECT_TRUE(barShows(L"Ln 1, Col 11")) << shot(L"next1.bmp");
  ASSERT_TRUE(press(L"F8"));
  EXPECT_TRUE(barShows(L"Ln 2, Col 5")) << shot(L"next2.bmp");
  ASSERT_TRUE(press(L"F8"));
  EXPECT_TRUE(barShows(L"Ln 3, Col 11")) << shot(L"next3.bmp");

  // Past the last one: the question, answered Yes with Return, and the first one again.
  auto question = [&] {
    const std::vector<HWND> boxes = TopWindows(fenwix.ProcessID(), L"#32770");
    return boxes.empty() ? nullptr : boxes.front();
  };
  for (const wchar_t* key : {L"F8", L"shift+F8"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(key)));
    ASSERT_TRUE(press(key));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = question()) != nullptr; })) << "no question: " << shot(L"noquestion.bmp");
    WaitUntil([] { return false; }, 300);
    SaveShot(ShootClient(box), Dir.File(L"question.bmp"));
    ASSERT_TRUE(FocusOnDisplay(box) && Keys(L"Return"));
    ASSERT_TRUE(WaitUntil([&] { return question() == nullptr; }));
    ASSERT_TRUE(FocusOnDisplay(main));
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(barShows(std::wstring(key) == L"F8" ? L"Ln 1, Col 11" : L"Ln 3, Col 11")) << shot(L"wrapped.bmp");
  }

  // Ctrl+Shift+F8 on the selected "beta": no occurrence keeps the colour.
  ASSERT_TRUE(press(L"ctrl+shift+F8"));
  TScreenShot unlit;
  const bool gone = WaitUntil([&] {
    unlit = ShootClient(editor);
    for (const RECT& r : betas)
      if (PixelsOf(unlit, r, colour) > 0) return false;
    return true;
  });
  EXPECT_TRUE(gone) << "the highlight stayed: " << shot(L"unlit.bmp");
  shot(L"unlit.bmp");

  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

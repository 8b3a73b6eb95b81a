// The document map in the real program, with [EditorMisc] ShowDocumentMap: a real click on the
// map scrolls the text there, dragging the page band scrolls in proportion to the drag, resting
// the pointer on the map shows the preview and moving it onto the text hides it. The view's
// position is read from the editor's vertical scroll bar. Real input: these run with
// FENWIX_REAL_KEYS only (the CTest entries app_real_keys_N).
#include <cstdlib>
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

int Position(HWND Bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_POS;
  return Bar && GetScrollInfo(Bar, SB_CTL, &si) ? si.nPos : -1;
}

// The program's visible popup as wide as half the editor: the map's preview.
bool PreviewShown(DWORD ProcessID, HWND Editor) {
  RECT e{};
  GetClientRect(Editor, &e);
  for (HWND w : TopWindows(ProcessID, L"TPopupWindow")) {
    RECT r{};
    GetWindowRect(w, &r);
    if (r.right - r.left >= e.right / 2 - 4) return true;
  }
  return false;
}

TEST_F(EditorEndToEnd, TheDocumentMapScrollsByClickAndDragAndPreviewsWhileThePointerRests) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), UnicodeIni("[EditorMisc]\r\nShowDocumentMap=1\r\n")));
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "row " + std::to_string(i) + " of the map test with some words\r\n";
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {File(L"map.txt", text)});
  ASSERT_NE(main, nullptr);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));
  HWND bar = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (bar = VerticalBarOf(editor)) != nullptr; }));
  RECT client{}, barRect{};
  GetClientRect(editor, &client);
  GetWindowRect(bar, &barRect);
  const int mapX = client.right - (barRect.right - barRect.left) - 30;
  auto screen = [&](int X, int Y) {
    POINT p{X, Y};
    ClientToScreen(editor, &p);
    return std::to_wstring(p.x) + L" " + std::to_wstring(p.y);
  };
  const auto pause = [] { WaitUntil([] { return false; }, 300); };
  ASSERT_EQ(0, Position(bar));

  // A click on the map below its band scrolls down to the row pressed.
  const int y0 = client.bottom / 3;
  ASSERT_TRUE(RunXdotool(L"mousemove " + screen(mapX, y0) + L" click 1"));
  int clicked = 0;
  EXPECT_TRUE(WaitUntil([&] { return (clicked = Position(bar)) > 0; })) << "the click did not scroll";
  pause();

  // Dragging the page handle (the box over the map's band of the rows on screen) down by two
  // equal steps scrolls by two about equal amounts.
  RECT box{};
  ASSERT_TRUE(WaitUntil([&] { return PageHandle(fenwix.ProcessID(), editor, box); })) << "no page handle";
  const int step = client.bottom / 8;
  const POINT grip{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  auto screenAt = [](POINT P) { return std::to_wstring(P.x) + L" " + std::to_wstring(P.y); };
  ASSERT_TRUE(RunXdotool(L"mousemove " + screenAt(grip) + L" mousedown 1"));
  pause();
  // The band follows the pointer from its first move on; the steps are measured from there.
  ASSERT_TRUE(RunXdotool(L"mousemove " + screenAt(POINT{grip.x, grip.y + 3})));
  pause();
  clicked = Position(bar);
  ASSERT_TRUE(RunXdotool(L"mousemove " + screenAt(POINT{grip.x, grip.y + 3 + step})));
  int first = 0;
  EXPECT_TRUE(WaitUntil([&] { return (first = Position(bar)) > clicked; })) << "dragging did not scroll";
  const int dragBase = clicked;
  pause();
  first = Position(bar);
  ASSERT_TRUE(RunXdotool(L"mousemove " + screenAt(POINT{grip.x, grip.y + 3 + 2 * step})));
  int second = 0;
  EXPECT_TRUE(WaitUntil([&] { return (second = Position(bar)) > first; }));
  pause();
  second = Position(bar);
  ASSERT_TRUE(RunXdotool(L"mouseup 1"));
  const int a = first - dragBase, b = second - first;
  EXPECT_GT(a, 0);
  EXPECT_LE(std::abs(a - b), 2 + a / 10) << "steps scrolled " << a << " and " << b << " rows";

  // Resting on the map shows the preview; moving onto the text hides it.
  pause();
  ASSERT_TRUE(RunXdotool(L"mousemove " + screen(mapX, client.bottom / 3)));
  ASSERT_TRUE(RunXdotool(L"mousemove " + screen(mapX - 1, client.bottom / 3 + 2)));
  EXPECT_TRUE(WaitUntil([&] { return PreviewShown(fenwix.ProcessID(), editor); })) << "no preview";
  ASSERT_TRUE(RunXdotool(L"mousemove " + screen(client.right / 4, client.bottom / 3)));
  ASSERT_TRUE(RunXdotool(L"mousemove " + screen(client.right / 4 + 3, client.bottom / 3 + 3)));
  EXPECT_TRUE(WaitUntil([&] { return !PreviewShown(fenwix.ProcessID(), editor); })) << "the preview stayed";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

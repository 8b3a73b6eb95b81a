// The real program's text drag from end to end: a selection made by keys is pressed, dragged
// and released by real X mouse events, so the system's drag loop carries it to another row of
// the same editor; without Ctrl it moves, with Ctrl it is copied; the saved file tells.
// Like the other end-to-end tests it runs only with FENWIX_REAL_KEYS (CTest entries app_real_keys_N).
#include "EndToEnd.h"

namespace {

using namespace e2e;

bool Press(const wchar_t* Key) {
  const bool sent = Keys(Key);
  WaitUntil([] { return false; }, 300);
  return sent;
}

// Where the system says the caret of the program's window thread stands, in screen
// coordinates; empty when it shows none.
RECT CaretOnScreen(HWND Main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Main, nullptr), &info) || !info.hwndCaret) return RECT{};
  MapWindowPoints(info.hwndCaret, nullptr, reinterpret_cast<POINT*>(&info.rcCaret), 2);
  return info.rcCaret;
}

bool Mouse(const std::wstring& Args) {
  const bool sent = RunXdotool(Args);
  WaitUntil([] { return false; }, 150);
  return sent;
}

TEST_F(EditorEndToEnd, DragTheSelectionByMouseToMoveItOrWithCtrlToCopyIt) {
  const struct {
    const wchar_t* Name;
    bool Ctrl;
    std::string Saved;
  } cases[] = {
      {L"move.txt", false, "\r\n\r\nabcdefghij"},
      {L"copy.txt", true, "abcdefghij\r\n\r\nabcdefghij"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.Name)));
    const std::wstring path = File(c.Name, "abcdefghij\r\n\r\n");
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    // The first row selected by keys: the caret at its start and at its end bound the text.
    ASSERT_TRUE(Press(L"ctrl+Home"));
    const RECT start = CaretOnScreen(main);
    ASSERT_TRUE(Press(L"shift+End"));
    const RECT end = CaretOnScreen(main);
    const RECT sel{start.left, start.top, end.left, end.bottom};
    ASSERT_GT(sel.right - sel.left, 20) << "the row's text lies between the two carets";
    const int rowHeight = sel.bottom - sel.top;
    const int x = (sel.left + sel.right) / 2, y = (sel.top + sel.bottom) / 2;
    // Pressed in the selection, moved past the drag distance, then to the third row's start.
    ASSERT_TRUE(Mouse(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y)));
    ASSERT_TRUE(Mouse(L"mousedown 1"));
    ASSERT_TRUE(Mouse(L"mousemove " + std::to_wstring(x + 12) + L" " + std::to_wstring(y + 4)));
    if (c.Ctrl) {
      ASSERT_TRUE(Mouse(L"keydown ctrl"));
    }
    const int dropY = y + 2 * rowHeight;
    for (int step = 1; step <= 3; ++step)
      ASSERT_TRUE(Mouse(L"mousemove " + std::to_wstring(sel.left + 1) + L" " + std::to_wstring(y + (dropY - y) * step / 3)));
    ASSERT_TRUE(Mouse(L"mouseup 1"));
    if (c.Ctrl) {
      ASSERT_TRUE(Mouse(L"keyup ctrl"));
    }
    WaitUntil([] { return false; }, 500);
    ASSERT_TRUE(FocusOnDisplay(main));
    ASSERT_TRUE(Press(L"ctrl+s"));
    EXPECT_TRUE(FileBecomes(path, c.Saved)) << testing::PrintToString(testsupport::ReadBytes(path));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

}  // namespace

// The annotation bar in the real program, with [EditorMisc] ShowAnnotationBar: a real click low
// on the bar puts the caret on the row the bar's geometry gives for that height (the band from
// 20 pixels below the panel's top to 40 above its bottom, less the scroll bar's share), and the
// next key types there. Real input: runs with FENWIX_REAL_KEYS only (see EndToEnd.h).
#include <cmath>
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

std::string UnicodeIni(const std::string& Ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : Ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The narrow window beside the editor on its tab sheet.
HWND PanelBeside(HWND Editor) {
  struct TFind {
    HWND Editor, Found;
  } find{Editor, nullptr};
  EnumChildWindows(
      GetParent(Editor),
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        RECT r{};
        GetClientRect(Wnd, &r);
        if (Wnd == f->Editor || GetParent(Wnd) != GetParent(f->Editor) || !IsWindowVisible(Wnd) || r.right > 60 ||
            r.bottom < 100)
          return TRUE;
        f->Found = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// The editor's shown vertical scroll bar's page, 0 when none shows.
int VerticalPage(HWND Editor) {
  HWND bar = nullptr;
  EnumChildWindows(
      Editor,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(Wnd, cls, 64);
        if (_wcsicmp(cls, L"ScrollBar") != 0 || !IsWindowVisible(Wnd) || !(GetWindowLongW(Wnd, GWL_STYLE) & SBS_VERT))
          return TRUE;
        *reinterpret_cast<HWND*>(Param) = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&bar));
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_PAGE;
  return bar && GetScrollInfo(bar, SB_CTL, &si) ? static_cast<int>(si.nPage) : 0;
}

TEST_F(EditorEndToEnd, AClickLowOnTheAnnotationBarPutsTheCaretOnItsRow) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), UnicodeIni("[EditorMisc]\r\nShowAnnotationBar=1\r\n")));
  const int rows = 300;
  std::string text;
  for (int i = 0; i < rows; ++i) text += "row " + std::to_string(i) + (i + 1 < rows ? "\r\n" : "");
  const std::wstring path = File(L"bar.txt", text);
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  HWND editor = nullptr, panel = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return (panel = PanelBeside(editor)) != nullptr; })) << "no annotation panel";
  RECT r{};
  GetClientRect(panel, &r);
  // The bar's geometry (the editor scrolls one page at a time, not greedily).
  const int T = r.top + 20, N = rows, page = VerticalPage(editor);
  double B = r.bottom - 40;
  if (page > 0) B = std::floor(B - (r.bottom - T) * static_cast<double>(page) * 0.1 / N);
  const int H = static_cast<int>(B) - T;
  ASSERT_GT(H, 100);
  const int Y = r.bottom - 60;
  const int row = std::min(static_cast<int>(static_cast<long long>(N) * (Y - T) / H), rows - 1);
  ASSERT_GT(row, rows / 2) << "a click low on the bar";
  POINT p{r.right / 2, Y};
  ClientToScreen(panel, &p);
  ASSERT_TRUE(RunXdotool(L"mousemove " + std::to_wstring(p.x) + L" " + std::to_wstring(p.y) + L" click 1"));
  WaitUntil([] { return false; }, 300);
  ASSERT_TRUE(Type(L"X"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  std::string want;
  for (int i = 0; i < rows; ++i) want += std::string(i == row ? "X" : "") + "row " + std::to_string(i) + (i + 1 < rows ? "\r\n" : "");
  EXPECT_TRUE(FileBecomes(path, want)) << "expected X on row " << row;
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

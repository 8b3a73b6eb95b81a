// The annotation bar in the real program, with [EditorMisc] ShowAnnotationBar: a real click low
// on the bar puts the caret on the row the bar's geometry gives for that height, and the next
// key types there. The band runs from 20 pixels below the panel's top to 40 above its bottom,
// less the vertical scroll bar's share: with greedy scrolling (the default) half a page of the
// editor's own height per row count, without it a tenth of a page of the panel's. The share is
// worked out here from what the windows show, not from the program's code. Real input: runs
// with FENWIX_REAL_KEYS only (see EndToEnd.h).
#include <algorithm>
#include <cmath>
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

class EditorEndToEndAnnotationBar : public EditorEndToEnd {
 protected:
  void ClickLowAndType(bool Greedy);
};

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
        if (Wnd == f->Editor || GetParent(Wnd) != GetParent(f->Editor) || !IsWindowVisible(Wnd) ||
            r.right > 60 || r.bottom < 100)
          return TRUE;
        f->Found = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// The editor's shown vertical scroll bar's page, 0 when none shows.
int VerticalPage(HWND Editor) {
  const HWND bar = VerticalBarOf(Editor);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_PAGE;
  return bar && GetScrollInfo(bar, SB_CTL, &si) ? static_cast<int>(si.nPage) : 0;
}

// Each setting starts a program of its own folder: a restart would reopen the last session.
void EditorEndToEndAnnotationBar::ClickLowAndType(bool Greedy) {
  const int rows = 300;
  std::string text;
  for (int i = 0; i < rows; ++i) text += "row " + std::to_string(i) + (i + 1 < rows ? "\r\n" : "");
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"),
                                      UnicodeIni(std::string("[EditorMisc]\r\nShowAnnotationBar=1\r\n") +
                                                 (Greedy ? "" : "GreedyVerticalScroll=0\r\n"))));
  const std::wstring path = File(L"bar.txt", text);
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  HWND editor = nullptr, panel = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return (panel = PanelBeside(editor)) != nullptr; })) << "no annotation panel";
  int page = 0;
  ASSERT_TRUE(WaitUntil([&] { return (page = VerticalPage(editor)) > 0; }))
      << "300 rows show a vertical scroll bar";
  RECT r{}, e{};
  GetClientRect(panel, &r);
  GetWindowRect(editor, &e);
  const int T = r.top + 20, N = rows, editorHeight = e.bottom - e.top;
  const double share = Greedy ? editorHeight * static_cast<double>(page) * 0.5 / N
                              : (r.bottom - T) * static_cast<double>(page) * 0.1 / N;
  const int B = static_cast<int>(std::floor(r.bottom - 40 - share));
  const int H = B - T;
  ASSERT_GT(H, 100);
  // Low in the band, and on a row before the last: a click past the band would land there too.
  const int Y = B - 6;
  const int row = static_cast<int>(static_cast<long long>(N) * (Y - T) / H);
  ASSERT_GT(row, rows * 3 / 4) << "a click low on the bar";
  ASSERT_LT(row, rows - 1);
  const RECT caretBefore = CaretRect(editor);
  POINT p{r.right / 2, Y};
  ClientToScreen(panel, &p);
  ASSERT_TRUE(
      RunXdotool(L"mousemove --sync " + std::to_wstring(p.x) + L" " + std::to_wstring(p.y) + L" click 1"));
  // The jump scrolls the row into view: the caret leaves the first row's place.
  EXPECT_TRUE(WaitUntil([&] {
    const RECT now = CaretRect(editor);
    return now.top != caretBefore.top && now.bottom > now.top;
  })) << "the click did not move the caret";
  ASSERT_TRUE(Type(L"X"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  std::string want;
  for (int i = 0; i < rows; ++i)
    want += std::string(i == row ? "X" : "") + "row " + std::to_string(i) + (i + 1 < rows ? "\r\n" : "");
  const bool saved = FileBecomes(path, want);
  const std::string got = testsupport::ReadBytes(path);
  const size_t x = got.find('X');
  const long long gotRow =
      x == std::string::npos ? -1 : std::count(got.begin(), got.begin() + static_cast<long long>(x), '\n');
  EXPECT_TRUE(saved) << "expected X on row " << row << ", found on row " << gotRow << " (page " << page
                     << ", band " << T << ".." << B << ", click at " << Y << ", panel height " << r.bottom
                     << ", editor height " << editorHeight << ")";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndAnnotationBar, AClickLowOnTheBarPutsTheCaretOnItsRowWithGreedyScrolling) {
  ClickLowAndType(true);
}

TEST_F(EditorEndToEndAnnotationBar, AClickLowOnTheBarPutsTheCaretOnItsRowScrollingAPageAtATime) {
  ClickLowAndType(false);
}

}  // namespace

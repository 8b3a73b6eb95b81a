// Finding in files and replacing all in the real program from the keyboard and the mouse:
// Ctrl+Shift+F with the text, the folder scope, a mask and a folder typed into the dialog lists
// the folder's matches in the results tree (read back from the screen: file nodes in their
// green, match rows with the match in orange); a row double-clicked opens its file with the
// match selected, a typed letter replaces it and Ctrl+S writes the file in its own encoding
// (UTF-16 and Windows-1252: a file node double-clicked opens the other file's first match);
// then the replace bar's All replaces every match as one step that one Ctrl+Z takes back.
#include <algorithm>

#include "EndToEnd.h"

namespace {

using namespace e2e;

class EditorEndToEndFindInFiles : public EditorEndToEnd {};

// The visible children of Parent of a class (and a caption, when one is given), top to bottom.
std::vector<HWND> ChildrenOf(HWND Parent, const wchar_t* Class, const wchar_t* Caption = nullptr) {
  struct TFind {
    const wchar_t* Class;
    const wchar_t* Caption;
    std::vector<HWND> Found;
  } find{Class, Caption, {}};
  EnumChildWindows(
      Parent,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        wchar_t cls[64] = {}, text[128] = {};
        GetClassNameW(Wnd, cls, 64);
        GetWindowTextW(Wnd, text, 128);
        if (IsWindowVisible(Wnd) && _wcsicmp(cls, f->Class) == 0 && (!f->Caption || std::wstring(text) == f->Caption))
          f->Found.push_back(Wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  auto top = [](HWND W) {
    RECT r{};
    GetWindowRect(W, &r);
    return r.top;
  };
  std::stable_sort(find.Found.begin(), find.Found.end(), [&](HWND a, HWND b) { return top(a) < top(b); });
  return find.Found;
}

// Clicks (Count times) at a point of the screen.
bool ClickAtScreen(int X, int Y, int Count = 1) {
  const bool sent = RunXdotool(L"mousemove " + std::to_wstring(X) + L" " + std::to_wstring(Y) + L" click --repeat " +
                               std::to_wstring(Count) + L" --delay 120 1");
  WaitUntil([] { return false; }, 300);
  return sent;
}

// Typed as the user types it; a backslash by its key name (inside xdotool's quoted argument it
// would escape the closing quote).
bool TypePath(const std::wstring& Text) {
  for (wchar_t c : Text)
    if (!(c == L'\\' ? Keys(L"backslash") : Type(std::wstring(1, c)))) return false;
  return true;
}

// The runs of pixel rows of a shot, from row From on, in which some pixel satisfies Is: one run
// per line of text of that colour. Each run keeps its first row, its last and a column where the
// colour shows.
struct TBand {
  int Top, Bottom, X;
};
template <typename TIs>
std::vector<TBand> Bands(const TScreenShot& Shot, int From, TIs Is) {
  std::vector<TBand> bands;
  for (int y = std::max(From, 0); y < Shot.Height; ++y) {
    int x = -1;
    for (int i = 0; i < Shot.Width && x < 0; ++i)
      if (Is(Shot.At(i, y))) x = i;
    if (x < 0) continue;
    if (!bands.empty() && bands.back().Bottom >= y - 1)
      bands.back().Bottom = y;
    else
      bands.push_back({y, y, x});
  }
  return bands;
}

int Red(uint32_t P) { return static_cast<int>((P >> 16) & 0xFF); }
int Green(uint32_t P) { return static_cast<int>((P >> 8) & 0xFF); }
int Blue(uint32_t P) { return static_cast<int>(P & 0xFF); }
// The file nodes' green and the matches' orange, also where smoothing mixed them with white.
bool FileGreen(uint32_t P) { return Green(P) > Red(P) + 40 && Green(P) > Blue(P) + 30; }
bool MatchOrange(uint32_t P) { return Red(P) > Green(P) + 40 && Green(P) > Blue(P) + 30; }

std::string Wide(const std::wstring& Text) { return "\xFF\xFE" + testsupport::Utf16LE(Text); }

TEST_F(EditorEndToEndFindInFiles, TheTreeListsTheMatchesARowOpensOneAndReplaceAllIsOneUndoStep) {
  const std::wstring folder = Dir.File(L"found");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // Two files of the mask with matches (UTF-16 with its mark, and Windows-1252 with a letter
  // outside ASCII), one without, and one the mask leaves out.
  const struct {
    std::wstring Name;
    std::string Bytes;
    int Matches;
    std::string AfterLetter, AfterReplaceAll;
  } files[] = {
      {L"wide.txt", Wide(L"one beta\r\nbeta two\r\n"), 2, Wide(L"one Q\r\nbeta two\r\n"), Wide(L"one Q\r\nbetAA two\r\n")},
      {L"ansi.txt", "caf\xE9 beta\r\n", 1, "caf\xE9 Q\r\n", "cAAf\xE9 Q\r\n"},
  };
  for (const auto& f : files) ASSERT_TRUE(testsupport::WriteBytes(folder + L"\\" + f.Name, f.Bytes));
  ASSERT_TRUE(testsupport::WriteBytes(folder + L"\\none.txt", "nothing here\r\n"));
  ASSERT_TRUE(testsupport::WriteBytes(folder + L"\\left.log", "beta beta beta\r\n"));

  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {File(L"first.txt", "first\r\n")});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";

  ASSERT_TRUE(Press(L"ctrl+shift+f"));
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<HWND> forms = TopWindows(fenwix.ProcessID(), L"TForm");
    return (dialog = forms.empty() ? nullptr : forms.front()) != nullptr;
  })) << "no find-in-files dialog";
  ASSERT_TRUE(FocusOnDisplay(dialog));
  std::vector<HWND> boxes = ChildrenOf(dialog, L"ComboBox");
  ASSERT_EQ(3u, boxes.size()) << "the text, the mask and the folder";
  ASSERT_TRUE(ClickOn(boxes[0]));
  ASSERT_TRUE(Type(L"beta"));
  const std::vector<HWND> scope = ChildrenOf(dialog, L"Button", L"Folder");
  ASSERT_EQ(1u, scope.size());
  ASSERT_TRUE(ClickOn(scope.front()));
  ASSERT_TRUE(ClickOn(boxes[1]));
  ASSERT_TRUE(TypePath(L"*.txt"));
  ASSERT_TRUE(ClickOn(boxes[2]));
  ASSERT_TRUE(TypePath(folder));
  ASSERT_TRUE(Press(L"Return"));
  ASSERT_TRUE(WaitUntil([&] { return TopWindows(fenwix.ProcessID(), L"TForm").empty(); })) << "the dialog stays";
  ASSERT_TRUE(FocusOnDisplay(main));

  // The results area stands below the document: two file nodes (the .log is left out), the
  // first opened, its match rows under it. Which file comes first is the file system's order:
  // the number of its rows tells.
  RECT editor{};
  ASSERT_TRUE(GetWindowRect(DocumentEditorOf(main), &editor));
  POINT below{0, editor.bottom};
  ScreenToClient(main, &below);
  TScreenShot shot;
  std::vector<TBand> nodes, matches;
  ASSERT_TRUE(WaitUntil([&] {
    shot = ShootClient(main);
    nodes = Bands(shot, below.y, FileGreen);
    matches = Bands(shot, below.y, MatchOrange);
    return nodes.size() == 2 && !matches.empty();
  })) << nodes.size() << " file nodes, " << matches.size() << " match rows";
  int first = -1;
  for (int i = 0; i < 2; ++i)
    if (files[i].Matches == static_cast<int>(matches.size())) first = i;
  ASSERT_GE(first, 0) << matches.size() << " match rows under the first node";
  for (const TBand& m : matches) {
    EXPECT_GT(m.Top, nodes[0].Bottom);
    EXPECT_LT(m.Bottom, nodes[1].Top);
  }
  const auto& opened = files[first];
  const auto& other = files[1 - first];
  const std::wstring openedPath = folder + L"\\" + opened.Name, otherPath = folder + L"\\" + other.Name;

  // The first row, double-clicked: its file opens with the match selected, and the letter typed
  // next replaces it.
  POINT at{matches[0].X + 2, (matches[0].Top + matches[0].Bottom) / 2};
  ClientToScreen(main, &at);
  ASSERT_TRUE(ClickAtScreen(at.x, at.y, 2));
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 2; })) << "the row's file did not open";
  WaitUntil([] { return false; }, 500);
  ASSERT_TRUE(Type(L"Q"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(openedPath, opened.AfterLetter)) << testing::PrintToString(testsupport::ReadBytes(openedPath));

  // The other file's node, double-clicked, stands for its first row: the other encoding.
  shot = ShootClient(main);
  nodes = Bands(shot, below.y, FileGreen);
  ASSERT_EQ(2u, nodes.size());
  at = POINT{nodes[1].X + 2, (nodes[1].Top + nodes[1].Bottom) / 2};
  ClientToScreen(main, &at);
  ASSERT_TRUE(ClickAtScreen(at.x, at.y, 2));
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 3; })) << "the node's file did not open";
  WaitUntil([] { return false; }, 500);
  ASSERT_TRUE(Type(L"Q"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(otherPath, other.AfterLetter)) << testing::PrintToString(testsupport::ReadBytes(otherPath));
  const std::wstring path = otherPath;
  const auto& active = other;

  // Replace all of "a" by "AA" from the replace bar: one step, written in the file's encoding.
  ASSERT_TRUE(Press(L"ctrl+r"));
  ASSERT_TRUE(WaitUntil([&] { return !ChildrenOf(main, L"Button", L"Replace").empty(); })) << "no replace bar";
  for (const wchar_t* key : {L"End", L"shift+Home"}) ASSERT_TRUE(Press(key));
  ASSERT_TRUE(Type(L"a"));
  ASSERT_TRUE(Press(L"Tab"));
  for (const wchar_t* key : {L"End", L"shift+Home"}) ASSERT_TRUE(Press(key));
  ASSERT_TRUE(Type(L"AA"));
  // The replace bar's All stands below the find bar's.
  const std::vector<HWND> all = ChildrenOf(main, L"Button", L"All");
  ASSERT_EQ(2u, all.size());
  ASSERT_TRUE(ClickOn(all.back()));
  // The run goes on a worker: the file is saved until it shows the replacements.
  bool replaced = false;
  for (int i = 0; i < 5 && !replaced; ++i) {
    ASSERT_TRUE(Press(L"ctrl+s"));
    replaced = WaitUntil([&] { return testsupport::ReadBytes(path) == active.AfterReplaceAll; }, 2000);
  }
  EXPECT_TRUE(replaced) << testing::PrintToString(testsupport::ReadBytes(path));
  for (const wchar_t* key : {L"ctrl+z", L"ctrl+s"}) ASSERT_TRUE(Press(key));
  EXPECT_TRUE(FileBecomes(path, active.AfterLetter)) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(opened.AfterLetter, testsupport::ReadBytes(openedPath)) << "replace all went to the active document only";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

// The real program started with files, again with more, after a normal end and after a crash:
// which line each file opens at, in which order the tabs stand and the questions come, which
// rows each tab shows when a session comes back, and what a second crash right after a restore
// leaves. The screen is read back: the status bar's position panel (the ink of its text, drawn
// with the bar's font), the caret the system shows, and shots kept for looking at.
#include <string>
#include <vector>

#include "EndToEnd.h"
#include "platform/Graphics.h"

namespace {

using namespace e2e;
using EditorEndToEndStart = EditorEndToEnd;
using EditorEndToEndStartWithSyntax = EditorEndToEndWithSyntax;

// The position panel shows "Ln <Line>, Col <Column>".
bool BarShowsLine(HWND Main, int Line, int Column = 1) {
  HWND bar = StatusBarOf(Main);
  const std::wstring text = L"Ln " + std::to_wstring(Line) + L", Col " + std::to_wstring(Column);
  return bar && WaitUntil([&] { return Shows(ShootClient(bar), text); });
}

// The row (from 0, counted from the top of the text area) the caret stands in on the display,
// and the rows the editor shows; -1 when the editor shows no caret.
struct TCaretRow {
  int Row = -1;
  int Rows = 0;
};

TCaretRow CaretRowOf(HWND Main) {
  HWND editor = DocumentEditorOf(Main);
  const RECT caret = CaretRect(editor);
  RECT client{};
  if (!editor || caret.bottom <= caret.top || !GetClientRect(editor, &client)) return {};
  const int height = caret.bottom - caret.top;
  return {caret.top / height, client.bottom / height};
}

// The caption of the main window names the current document.
std::wstring CaptionOf(HWND Main) {
  wchar_t text[1024] = {};
  GetWindowTextW(Main, text, 1024);
  return text;
}

bool CaptionNames(HWND Main, const std::wstring& Path) {
  return WaitUntil([&] {
    const std::wstring caption = CaptionOf(Main);
    return caption.size() >= Path.size() && caption.compare(caption.size() - Path.size(), Path.size(), Path) == 0;
  });
}

// Keeps what the main window shows for looking at (also in the folder FENWIX_SHOTS names, which
// outlives the test); its name for a failure message.
std::string Shot(HWND Main, const testsupport::TempDir& Dir, const std::wstring& Name) {
  const TScreenShot shot = ShootClient(Main);
  SaveShot(shot, Dir.File(Name));
  wchar_t keep[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"FENWIX_SHOTS", keep, MAX_PATH)) SaveShot(shot, std::wstring(keep) + L"\\" + Name);
  return testing::PrintToString(Dir.File(Name));
}

std::string Rows(int Count) {
  std::string text;
  for (int i = 1; i <= Count; ++i) text += "row " + std::to_string(i) + "\r\n";
  return text;
}

// "/L:50" belongs to the file of its own command line: a later start's file, never opened
// before, opens at its first line, and the earlier file keeps its line.
TEST_F(EditorEndToEndStart, ALineSwitchReachesOnlyTheFilesOfItsOwnCommandLine) {
  const std::wstring a = File(L"a.h", Rows(200));
  const std::wstring b = File(L"b.py", Rows(200));
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {L"/L:50", a});
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(BarShowsLine(main, 50));
  Shot(main, Dir, L"line50.bmp");
  const TCaretRow first = CaretRowOf(main);
  EXPECT_GE(first.Row, 0) << "the caret of line 50 is on the screen";
  EXPECT_LT(first.Row, first.Rows);

  ASSERT_TRUE(fenwixtest::WaitUntilRegistered(main));
  TFenwixProcess second;
  ASSERT_TRUE(second.Start(Exe, {b}));
  EXPECT_EQ(second.WaitForExit(), 0);
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 2; }));
  ASSERT_TRUE(CaptionNames(main, b));
  ASSERT_TRUE(FocusOnDisplay(main));
  EXPECT_TRUE(BarShowsLine(main, 1));
  Shot(main, Dir, L"second-start.bmp");
  EXPECT_EQ(CaretRowOf(main).Row, 0) << "the new file shows its first row with the caret in it";
  // Back in the first file: still at its line.
  ASSERT_TRUE(Press(L"ctrl+Tab"));
  ASSERT_TRUE(CaptionNames(main, a));
  EXPECT_TRUE(BarShowsLine(main, 50)) << Shot(main, Dir, L"back.bmp");
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

// The text of a message box of the program (its static text).
std::wstring QuestionText(HWND Box) {
  wchar_t text[1024] = {};
  HWND label = GetDlgItem(Box, 0xFFFF);
  if (label) GetWindowTextW(label, text, 1024);
  return text;
}

// Files named on the command line open in the order of their names, each asking its own
// question in that order (here the offer of each file type's highlighter), and their tabs stand
// in that order from left to right, the last one current: at the first start, and from a second
// start that names them in another order and hands them to the running window.
TEST_F(EditorEndToEndStartWithSyntax, FilesOfTheCommandLineOpenAndAskInTheirOrder) {
  for (const bool handedOver : {false, true}) {
    SCOPED_TRACE(handedOver ? "handed over by a second start" : "first start");
    const std::wstring n = handedOver ? L"2" : L"1";
    const std::vector<std::wstring> files = {File(L"a" + n + L".c", "int a;\r\n"), File(L"b" + n + L".py", "b = 1\r\n"),
                                             File(L"c" + n + L".js", "var c;\r\n")};
    TFenwixProcess fenwix, second;
    HWND main = nullptr;
    if (handedOver) {
      main = StartWith(fenwix, {File(L"first.txt", "first\r\n")});
      ASSERT_NE(main, nullptr);
      ASSERT_TRUE(fenwixtest::WaitUntilRegistered(main));
      ASSERT_TRUE(second.Start(Exe, {files[2], files[0], files[1]}));
    } else {
      ASSERT_TRUE(fenwix.Start(Exe, files));
    }
    std::vector<std::wstring> asked;
    for (int i = 0; i < 3; ++i) {
      HWND box = nullptr;
      ASSERT_TRUE(WaitUntil(
          [&] {
            const std::vector<HWND> boxes = TopWindows(fenwix.ProcessID(), L"#32770");
            return (box = boxes.empty() ? nullptr : boxes.front()) != nullptr && !QuestionText(box).empty();
          },
          fenwixtest::kStartGuard))
          << "question " << i + 1 << " did not come";
      const std::wstring text = QuestionText(box);
      asked.push_back(text.substr(text.rfind(L'[')));
      ASSERT_TRUE(FocusOnDisplay(box));
      ASSERT_TRUE(Keys(L"n"));
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    }
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"[Cpp]", L"[python]", L"[JScript]"}));
    const int editors = handedOver ? 4 : 3;
    ASSERT_TRUE(WaitUntil([&] { return (main = MainWindowOf(fenwix.ProcessID())) && EditorCount(main) == editors; }));
    ASSERT_TRUE(CaptionNames(main, files[2]));
    ASSERT_TRUE(FocusOnDisplay(main));
    WaitUntil([] { return false; }, 500);
    // The shot for looking at, once the answered question's place is painted again.
    WaitUntil([] { return false; }, 1000);
    Shot(main, Dir, L"tabs" + n + L".bmp");
    // Ctrl+Tab steps right from the current (last) tab, round to the first: the caption names
    // each tab in turn from the left.
    std::vector<std::wstring> order;
    for (int i = 0; i < editors; ++i) {
      const std::wstring before = CaptionOf(main);
      ASSERT_TRUE(Press(L"ctrl+Tab"));
      // The caption names a document once the change has settled.
      std::wstring caption;
      WaitUntil([&] {
        const std::wstring now = CaptionOf(main);
        const bool settled = now == caption && now != before && now.find(L" - ") != std::wstring::npos;
        caption = now;
        if (!settled) Sleep(200);
        return settled;
      });
      order.push_back(caption.substr(caption.find_last_of(L"\\") + 1));
    }
    std::vector<std::wstring> expected;
    if (handedOver) expected.push_back(L"first.txt");
    for (const std::wstring& f : files) expected.push_back(f.substr(f.find_last_of(L"\\") + 1));
    EXPECT_EQ(order, expected) << "the tabs from the left";
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

// A session of three files, each left far down: every tab comes back showing the caret's row,
// the background ones too, at the line the position panel names.
TEST_F(EditorEndToEndStartWithSyntax, EverySessionTabComesBackShowingItsCaret) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"),
                                      "\xFF\xFE" + testsupport::Utf16LE(L"[EditorMisc]\r\nReopenLastDoc=1\r\n")));
  const std::vector<std::wstring> files = {File(L"s1.txt", Rows(300)), File(L"s2.h", Rows(300)),
                                           File(L"s3.py", Rows(80))};
  const int lines[] = {120, 150, 50};
  {
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {L"/L:120", files[0]});
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(fenwixtest::WaitUntilRegistered(main));
    for (int i = 1; i < 3; ++i) {
      TFenwixProcess next;
      ASSERT_TRUE(next.Start(Exe, {L"/L:" + std::to_wstring(lines[i]), files[i]}));
      // Its highlighter is offered and taken.
      HWND question = nullptr;
      ASSERT_TRUE(WaitUntil([&] {
        const std::vector<HWND> boxes = TopWindows(fenwix.ProcessID(), L"#32770");
        return (question = boxes.empty() ? nullptr : boxes.front()) != nullptr;
      }));
      ASSERT_TRUE(FocusOnDisplay(question));
      ASSERT_TRUE(Keys(L"Return"));
      EXPECT_EQ(next.WaitForExit(), 0);
      ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == i + 1 && TopWindows(fenwix.ProcessID(), L"#32770").empty(); }));
      ASSERT_TRUE(CaptionNames(main, files[i]));
    }
    // The first tab is left current.
    ASSERT_TRUE(FocusOnDisplay(main));
    ASSERT_TRUE(Press(L"ctrl+Tab"));
    ASSERT_TRUE(CaptionNames(main, files[0]));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
  // The second and third files were left with their caret's row at the top of the view.
  std::string info = testsupport::ReadBytes(Dir.File(L"Data\\FileInfo.xml"));
  for (int i = 1; i < 3; ++i) {
    const std::string name = "s" + std::to_string(i + 1) + (i == 1 ? ".h\"" : ".py\"");
    const size_t entry = info.find(name);
    ASSERT_NE(entry, std::string::npos) << info;
    const size_t top = info.find("TopLine=\"", entry) + 9;
    info.replace(top, info.find('"', top) - top, std::to_string(lines[i] - 1));
    const size_t wrap = info.find("Wordwrap=\"", entry) + 10;
    info.replace(wrap, info.find('"', wrap) - wrap, "true");
  }
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Data\\FileInfo.xml"), info));
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {}, 3);
  ASSERT_NE(main, nullptr) << "the session did not come back";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "tab " << i + 1);
    ASSERT_TRUE(CaptionNames(main, files[i]));
    EXPECT_TRUE(BarShowsLine(main, lines[i]));
    Shot(main, Dir, L"session" + std::to_wstring(i + 1) + L".bmp");
    TCaretRow caret;
    WaitUntil([&] { return (caret = CaretRowOf(main)).Row >= 0; });
    EXPECT_GE(caret.Row, 0) << "no caret on the screen: " << Shot(main, Dir, L"nocaret.bmp");
    EXPECT_LT(caret.Row, caret.Rows) << "the caret's row is off the screen";
    // A key goes in where the caret is, without the view jumping.
    ASSERT_TRUE(Type(L"X"));
    EXPECT_EQ(CaretRowOf(main).Row, caret.Row) << Shot(main, Dir, L"typed.bmp");
    ASSERT_TRUE(Press(L"ctrl+Tab"));
  }
  fenwix.Kill();
}

HWND Question(DWORD ProcessID) {
  const std::vector<HWND> boxes = TopWindows(ProcessID, L"#32770");
  return boxes.empty() ? nullptr : boxes.front();
}

// The settings of a start: the autosave quick (a pass a second after the last key) or as
// shipped (the first pass after ten seconds).
std::string Settings(bool Quick) {
  const std::wstring text = Quick ? L"[EditorMisc]\r\nTempSaveFirstInterval=500\r\nTempSaveBusyInterval=500\r\n"
                                    L"TempSaveIdleInterval=500\r\nTempSaveIdleSeconds=1\r\n"
                                  : L"";
  return "\xFF\xFE" + testsupport::Utf16LE(text);
}

// Killed once after a pass, restored, killed again two seconds later (before the restored
// run's first pass of its own): the next start asks again and gives the text back, with the
// rows above the caret still in view.
TEST_F(EditorEndToEndStart, ASecondKillRightAfterARestoreLosesNothing) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), Settings(true)));
  const std::wstring path = File(L"kept.txt", Rows(300));
  {
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {L"/L:150", path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    ASSERT_TRUE(BarShowsLine(main, 150));
    ASSERT_TRUE(Type(L"Hi "));
    ASSERT_TRUE(WaitUntil(
        [&] {
          const std::string list = testsupport::ReadBytes(Dir.File(L"temp\\_left.ini"));
          return list.find("Copy=-1") != std::string::npos;
        },
        20000))
        << "no pass after a pause";
    ASSERT_TRUE(fenwix.Kill());
  }
  const std::string expected = [] {
    std::string text = Rows(300);
    text.insert(text.find("row 150\r\n"), "Hi ");
    return text;
  }();
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "restore after the second kill" : "restore after the first kill");
    // As shipped: the restored run writes nothing of its own before the kill.
    ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), Settings(false)));
    TFenwixProcess fenwix;
    ASSERT_TRUE(fenwix.Start(Exe));
    ASSERT_TRUE(WaitUntil([&] { return Question(fenwix.ProcessID()) != nullptr; }, 20000)) << "no restore question";
    ASSERT_TRUE(FocusOnDisplay(Question(fenwix.ProcessID())));
    ASSERT_TRUE(Keys(L"Return"));
    HWND main = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (main = MainWindowOf(fenwix.ProcessID())) && EditorCount(main) == 1; }));
    ASSERT_TRUE(FocusOnDisplay(main));
    EXPECT_TRUE(BarShowsLine(main, 150, 4));
    Shot(main, Dir, again ? L"restored2.bmp" : L"restored1.bmp");
    TCaretRow caret;
    WaitUntil([&] { return (caret = CaretRowOf(main)).Row >= 0; });
    EXPECT_GT(caret.Row, 0) << "the rows above the caret are hidden: " << Shot(main, Dir, L"restored-top.bmp");
    EXPECT_LT(caret.Row, caret.Rows);
    if (!again) {
      // Two seconds, then the second kill.
      WaitUntil([] { return false; }, 2000);
      ASSERT_TRUE(fenwix.Kill());
      continue;
    }
    ASSERT_TRUE(Press(L"ctrl+s"));
    EXPECT_TRUE(FileBecomes(path, expected)) << testing::PrintToString(testsupport::ReadBytes(path).substr(0, 200));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

}  // namespace

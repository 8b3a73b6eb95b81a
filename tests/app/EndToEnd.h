#pragma once
// What the end-to-end tests of the real program share: real X input through xdotool, waiting
// while serving messages, finding the program's windows and giving them the display's focus,
// and the fixture that starts a portable copy of Fenwix.exe. Real keys need the display's
// input focus to themselves, so these tests run only where FENWIX_REAL_KEYS is set (the CTest
// entries app_real_keys_N, each in an X display of its own, share out every suite whose name
// starts with EditorEndToEnd);
// elsewhere, and where xdotool is missing, they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "FenwixProcess.h"
#include "TestSupport.h"
#include "platform/Graphics.h"

namespace e2e {

using fenwixtest::TFenwixProcess;

using testsupport::kXdotool;
inline constexpr DWORD kWait = 10000;  // for what the program does on its own after a key or a start

inline bool RunXdotool(const std::wstring& Args) {
  return testsupport::RunXdotool(Args, [] { fenwixtest::PumpMessages(); }, kWait);
}

// Polls Check every 20 ms (serving messages) until it holds or Timeout has passed.
template <typename TCheck>
inline bool WaitUntil(TCheck Check, DWORD Timeout = kWait) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < Timeout;) {
    if (Check()) return true;
    fenwixtest::PumpMessages();
    Sleep(20);
  }
  return Check();
}

// The top-level windows of a process with the given class ("#32770" is a message box).
inline std::vector<HWND> TopWindows(DWORD ProcessID, const wchar_t* Class) {
  struct TFind {
    DWORD ProcessID;
    const wchar_t* Class;
    std::vector<HWND> Found;
  } find{ProcessID, Class, {}};
  EnumWindows(
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        DWORD pid = 0;
        GetWindowThreadProcessId(Wnd, &pid);
        wchar_t cls[64] = {};
        GetClassNameW(Wnd, cls, 64);
        if (pid == f->ProcessID && IsWindowVisible(Wnd) && std::wstring(cls) == f->Class) f->Found.push_back(Wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

inline HWND MainWindowOf(DWORD ProcessID) {
  const std::vector<HWND> found = TopWindows(ProcessID, L"TMainForm");
  return found.empty() ? nullptr : found.front();
}

// The documents inside a main window: the tab sheets that hold an editor (an editor may have
// helpers of its own class beside it on its sheet).
inline int EditorCount(HWND Main) {
  std::vector<HWND> sheets;
  EnumChildWindows(
      Main,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* found = reinterpret_cast<std::vector<HWND>*>(Param);
        wchar_t cls[64] = {};
        GetClassNameW(Wnd, cls, 64);
        if (std::wstring(cls) == L"TQvMemo" && std::find(found->begin(), found->end(), GetParent(Wnd)) == found->end())
          found->push_back(GetParent(Wnd));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&sheets));
  return static_cast<int>(sheets.size());
}

// Gives the display's input focus to a window of the program: Wine keeps each top-level
// window's X window in a property that every process can read.
inline bool FocusOnDisplay(HWND Wnd) {
  const auto xid = reinterpret_cast<uintptr_t>(GetPropW(Wnd, L"__wine_x11_whole_window"));
  return xid != 0 && RunXdotool(L"windowfocus --sync " + std::to_wstring(xid));
}

// One xdotool run per key, each followed by a pause: on a loaded machine a key of a longer run
// reached the program before the one ahead of it had its effect (a menu not yet open took its
// entry's letter as typed text).
inline bool Keys(const std::wstring& Keys) {
  std::wistringstream in(Keys);
  for (std::wstring key; in >> key;) {
    if (!RunXdotool(L"key " + key)) return false;
    WaitUntil([] { return false; }, 100);
  }
  return true;
}

// One key a run, with a pause after it: a modifier of one key, released but not yet seen by the
// program, would otherwise still hold for the next (ctrl+Home then Down scrolled).
inline bool Press(const wchar_t* key) {
  const bool sent = Keys(key);
  WaitUntil([] { return false; }, 300);
  return sent;
}
// One xdotool run per character: within one run started from this process, only the first
// typed character reached the program. A pause follows each one: a Shift that xdotool pressed
// for a capital, released but not yet seen by the program, would otherwise still hold for the
// next character ("Hi" arrived as "HI").
inline bool Type(const std::wstring& Text) {
  for (wchar_t c : Text) {
    if (!RunXdotool(std::wstring(L"type \"") + c + L"\"")) return false;
    WaitUntil([] { return false; }, 150);
  }
  return true;
}

// What the display shows inside a window's client area, read back from the screen (not from
// the program's own buffers), as 0x00RRGGBB pixels row by row. Empty when it cannot be read.
struct TScreenShot {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int X, int Y) const {
    return X >= 0 && Y >= 0 && X < Width && Y < Height ? Pixels[static_cast<size_t>(Y) * Width + X] : 0;
  }
};

inline TScreenShot ShootClient(HWND Wnd) {
  TScreenShot shot;
  RECT r{};
  if (!GetClientRect(Wnd, &r)) return shot;
  POINT origin{0, 0};
  ClientToScreen(Wnd, &origin);
  shot.Width = r.right;
  shot.Height = r.bottom;
  if (shot.Width <= 0 || shot.Height <= 0) return TScreenShot();
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = shot.Width;
  bi.bmiHeader.biHeight = -shot.Height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    ok = BitBlt(mem, 0, 0, shot.Width, shot.Height, screen, origin.x, origin.y, SRCCOPY) != 0;
    GdiFlush();
    if (ok) {
      const auto* p = static_cast<const uint32_t*>(bits);
      shot.Pixels.assign(p, p + static_cast<size_t>(shot.Width) * shot.Height);
      for (uint32_t& px : shot.Pixels) px &= 0x00FFFFFF;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok ? shot : TScreenShot();
}

// Saves a shot as a 24-bit BMP (for looking at a failure by eye).
inline bool SaveShot(const TScreenShot& Shot, const std::wstring& Path) {
  if (Shot.Pixels.empty()) return false;
  const int stride = (Shot.Width * 3 + 3) & ~3;
  std::string bytes(54 + static_cast<size_t>(stride) * Shot.Height, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(Shot.Width));
  put32(22, static_cast<uint32_t>(-Shot.Height));
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < Shot.Height; ++y)
    for (int x = 0; x < Shot.Width; ++x) {
      const uint32_t px = Shot.At(x, y);
      const size_t at = 54 + static_cast<size_t>(y) * stride + x * 3;
      bytes[at] = static_cast<char>(px & 0xFF);
      bytes[at + 1] = static_cast<char>((px >> 8) & 0xFF);
      bytes[at + 2] = static_cast<char>((px >> 16) & 0xFF);
    }
  return testsupport::WriteBytes(Path, bytes);
}

// Keeps a shot in the test's folder and, when FENWIX_SHOTS names a folder, there too, to be
// looked at after the run.
inline void KeepShot(const TScreenShot& Shot, const std::wstring& Name, const testsupport::TempDir& Dir) {
  SaveShot(Shot, Dir.File(Name));
  wchar_t keep[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"FENWIX_SHOTS", keep, MAX_PATH)) SaveShot(Shot, std::wstring(keep) + L"\\" + Name);
}

// A visible child window of Main of a class with a caption (a panel button), or nullptr.
inline HWND ChildWith(HWND Main, const wchar_t* Class, const wchar_t* Caption) {
  struct TFind {
    const wchar_t* Class;
    const wchar_t* Caption;
    HWND Found = nullptr;
  } find{Class, Caption};
  EnumChildWindows(
      Main,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        wchar_t cls[64] = {}, text[64] = {};
        GetClassNameW(Wnd, cls, 64);
        GetWindowTextW(Wnd, text, 64);
        if (IsWindowVisible(Wnd) && _wcsicmp(cls, f->Class) == 0 && std::wstring(text) == f->Caption) {
          f->Found = Wnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// A click in the middle of a window, where the user would click.
inline bool ClickOn(HWND Wnd) {
  RECT r{};
  if (!Wnd || !GetWindowRect(Wnd, &r)) return false;
  const bool sent = RunXdotool(L"mousemove " + std::to_wstring((r.left + r.right) / 2) + L" " +
                               std::to_wstring((r.top + r.bottom) / 2) + L" click 1");
  WaitUntil([] { return false; }, 300);
  return sent;
}

// A settings file's bytes in UTF-16 with its mark, as the program writes its settings, from ASCII text.
inline std::string UnicodeIni(const std::string& Ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : Ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The document map's page handle: the program's visible popup narrower than a third of the
// editor (the map is wider); the page handle, its screen rectangle.
inline bool PageHandle(DWORD ProcessID, HWND Editor, RECT& Box) {
  RECT e{};
  GetClientRect(Editor, &e);
  for (HWND w : TopWindows(ProcessID, L"TPopupWindow")) {
    RECT r{};
    GetWindowRect(w, &r);
    if (r.right - r.left > 10 && r.right - r.left < e.right / 3 && r.bottom - r.top > 2) {
      Box = r;
      return true;
    }
  }
  return false;
}

// The document's editor of a main window: the largest visible one (a page may hold hidden
// helpers of the same class, without a size).
inline HWND DocumentEditorOf(HWND Main) {
  HWND found = nullptr;
  EnumChildWindows(
      Main,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(Wnd, cls, 64);
        RECT r{}, best{};
        HWND& found = *reinterpret_cast<HWND*>(Param);
        if (std::wstring(cls) != L"TQvMemo" || !IsWindowVisible(Wnd) || !GetClientRect(Wnd, &r)) return TRUE;
        if (found) GetClientRect(found, &best);
        if (!found || r.right * r.bottom > best.right * best.bottom) found = Wnd;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Whether a window is one of the editor's shown bars: a system scroll bar made from the bar
// control's own class.
inline bool IsShownBar(HWND Wnd) {
  wchar_t cls[64] = {};
  GetClassNameW(Wnd, cls, 64);
  return _wcsicmp(cls, L"TScrollBar") == 0 && IsWindowVisible(Wnd);
}

// The editor's shown vertical scroll bar: null when none shows.
inline HWND VerticalBarOf(HWND Editor) {
  HWND bar = nullptr;
  EnumChildWindows(
      Editor,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        if (!IsShownBar(Wnd) || !(GetWindowLongW(Wnd, GWL_STYLE) & SBS_VERT)) return TRUE;
        *reinterpret_cast<HWND*>(Param) = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&bar));
  return bar;
}

// Where the system says the caret of the editor's thread stands (editor client coordinates);
// empty when the editor has none.
inline RECT CaretRect(HWND Editor) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Editor, nullptr), &info) || info.hwndCaret != Editor) return RECT{};
  return info.rcCaret;
}

// The character cells of an editor's text, measured from the caret at the start of its first row
// (Home) and at its end, Length characters later (End). The caret leaves a pixel of its row free
// above and below.
struct TCellGrid {
  RECT Home{};
  int Height = 0, Width = 0;
  bool Valid() const { return Height > 2 && Width > 0; }
  RECT Cells(int Row, int Column, int Count) const {
    const int top = Home.top - 1;
    return RECT{Home.left + Column * Width, top + Row * Height, Home.left + (Column + Count) * Width,
                top + (Row + 1) * Height};
  }
};

inline TCellGrid CellGrid(const RECT& Home, const RECT& End, size_t Length) {
  TCellGrid g;
  g.Home = Home;
  g.Height = Home.bottom - Home.top + 2;
  g.Width = Length ? (End.left - Home.left) / static_cast<int>(Length) : 0;
  return g;
}

// The pixels of Colour inside a rectangle of the shot.
inline int PixelsOf(const TScreenShot& Shot, const RECT& R, uint32_t Colour) {
  int n = 0;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x)
      if (Shot.At(x, y) == Colour) ++n;
  return n;
}

// The colour that covers most of a rectangle of the shot (a cell's background beats its ink).
inline uint32_t MostOf(const TScreenShot& Shot, const RECT& R) {
  std::map<uint32_t, int> counts;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x) ++counts[Shot.At(x, y)];
  uint32_t best = 0;
  int most = -1;
  for (const auto& [c, n] : counts)
    if (n > most) best = c, most = n;
  return best;
}

// The editor that holds the program's caret; null when none does.
inline HWND CaretEditor(HWND Main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Main, nullptr), &info) || !info.hwndCaret) return nullptr;
  wchar_t cls[64] = {};
  GetClassNameW(info.hwndCaret, cls, 64);
  return std::wstring(cls) == L"TQvMemo" ? info.hwndCaret : nullptr;
}

// The program's status bar: the child of the main window that spans its bottom edge.
inline HWND StatusBarOf(HWND Main) {
  struct TFind {
    HWND Main;
    HWND Found = nullptr;
  } find{Main};
  EnumChildWindows(
      Main,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        if (GetParent(Wnd) != f->Main || !IsWindowVisible(Wnd)) return TRUE;
        RECT main{}, r{};
        GetClientRect(f->Main, &main);
        GetWindowRect(Wnd, &r);
        POINT bottomRight{r.right, r.bottom};
        ScreenToClient(f->Main, &bottomRight);
        const int height = r.bottom - r.top;
        if (bottomRight.y == main.bottom && r.right - r.left == main.right && height > 10 && height < 40) {
          f->Found = Wnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// Where a pixel is not the background: ink of a text.
using TInk = std::vector<std::vector<bool>>;

// Text drawn with the window layer's default font, as its ink. The status bar draws with that
// font: the program's bar is its own control, so no message reads its texts from another
// process, and a test looks for exactly this ink in the bar's pixels instead.
inline TInk InkOf(const std::wstring& Text) {
  TBitmap bitmap;
  TCanvas& c = bitmap.Canvas();
  const SIZE extent = c.TextExtent(Text);
  bitmap.SetSize(extent.cx + 2, extent.cy);
  c.Brush().SetColor(clWhite);
  c.FillRect(RECT{0, 0, extent.cx + 2, extent.cy});
  c.Font().SetColor(clBlack);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.TextOut(1, 0, Text);
  TInk ink(static_cast<size_t>(extent.cy), std::vector<bool>(static_cast<size_t>(extent.cx + 2)));
  for (int y = 0; y < extent.cy; ++y)
    for (int x = 0; x < extent.cx + 2; ++x) ink[y][x] = bitmap.GetPixel(x, y) != clWhite;
  return ink;
}

// The ink of Text is somewhere in the shot, pixel for pixel, on the shot's background.
inline bool Shows(const TScreenShot& Shot, const std::wstring& Text) {
  if (Shot.Pixels.empty()) return false;
  const TInk ink = InkOf(Text);
  const int h = static_cast<int>(ink.size()), w = h ? static_cast<int>(ink[0].size()) : 0;
  // The bar's background: the colour most of its last row but one shows.
  const uint32_t back = Shot.At(Shot.Width / 2, Shot.Height - 2);
  for (int top = 0; top + h <= Shot.Height; ++top)
    for (int left = 0; left + w <= Shot.Width; ++left) {
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) same = ink[y][x] == (Shot.At(left + x, top + y) != back);
      if (same) return true;
    }
  return false;
}

// A portable copy of the program in a folder of the test, with the files the test writes there.
class EditorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GetEnvironmentVariableW(L"FENWIX_REAL_KEYS", nullptr, 0)) GTEST_SKIP() << "runs with FENWIX_REAL_KEYS only";
    if (GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "xdotool is not installed";
    Exe = fenwixtest::PortableCopy(Dir);
    ASSERT_FALSE(Exe.empty());
  }

  // Starts the program with Args and waits until its window shows Editors documents and has the
  // display's focus.
  HWND StartWith(TFenwixProcess& Process, const std::vector<std::wstring>& Args, int Editors = 1) {
    if (!Process.Start(Exe, Args)) return nullptr;
    // Found by its class alone: the caption names the document once it is open.
    HWND main = nullptr;
    if (!WaitUntil([&] { return (main = MainWindowOf(Process.ProcessID())) != nullptr; }, fenwixtest::kStartGuard)) return nullptr;
    if (!WaitUntil([&] { return EditorCount(main) == Editors; }) || !FocusOnDisplay(main)) return nullptr;
    // Keys sent while the new window still settles its activation can be lost.
    WaitUntil([] { return false; }, 500);
    return main;
  }

  // Saving by key needs the program's Save command on Ctrl+S; its shortcut file (written at the
  // first start) tells. A program without it cannot be typed into and saved from outside.
  bool HasSaveKey() { return testsupport::ReadBytes(Dir.File(L"Data\\Fenwix.kb")).find("=Ctrl+S") != std::string::npos; }

  std::wstring File(const std::wstring& Name, const std::string& Bytes) {
    EXPECT_TRUE(testsupport::WriteBytes(Dir.File(Name), Bytes));
    return Dir.File(Name);
  }

  // The shipped language beside the portable copy: it gives menu entries their letters.
  void ShipLanguage() {
    ASSERT_TRUE(CreateDirectoryW(Dir.File(L"Language").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyFileW((testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Language\\eng.ini").c_str(),
                          Dir.File(L"Language\\eng.ini").c_str(), FALSE));
  }

  bool FileBecomes(const std::wstring& Path, const std::string& Bytes) {
    return WaitUntil([&] { return testsupport::ReadBytes(Path) == Bytes; });
  }

  testsupport::TempDir Dir;
  std::wstring Exe;
};

// The same with the shipped syntax folder beside the copy, so that source files are offered
// their highlighter.
class EditorEndToEndWithSyntax : public EditorEndToEnd {
 protected:
  void SetUp() override {
    EditorEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::wstring from = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
    const std::wstring to = Dir.File(L"Syntax") + L"\\";
    ASSERT_TRUE(CreateDirectoryW(to.c_str(), nullptr));
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((from + L"*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ASSERT_TRUE(CopyFileW((from + fd.cFileName).c_str(), (to + fd.cFileName).c_str(), FALSE));
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }

  // Starts the program, then opens Path by a second start (the window is fully shown by then),
  // answers the question whether to activate the file type's highlighter with Return (Yes) and
  // waits until the document is shown with the display's focus. The question is modal: keys
  // typed while it shows are its own, not the document's.
  HWND StartAndActivate(TFenwixProcess& Process, const std::wstring& Path, DWORD QuestionTimeout = kWait) {
    HWND main = StartWith(Process, {File(L"first.txt", "first\r\n")});
    if (!main || !fenwixtest::WaitUntilRegistered(main)) return nullptr;
    TFenwixProcess second;
    if (!second.Start(Exe, {Path})) return nullptr;
    HWND question = nullptr;
    if (!WaitUntil(
            [&] {
              const std::vector<HWND> boxes = TopWindows(Process.ProcessID(), L"#32770");
              return (question = boxes.empty() ? nullptr : boxes.front()) != nullptr;
            },
            QuestionTimeout)) {
      ADD_FAILURE() << "no question whether to activate the highlighter";
      return nullptr;
    }
    if (!FocusOnDisplay(question) || !Keys(L"Return")) return nullptr;
    if (!WaitUntil([&] { return TopWindows(Process.ProcessID(), L"#32770").empty(); }) || second.WaitForExit() != 0)
      return nullptr;
    if (!WaitUntil([&] { return EditorCount(main) == 2; }) || !FocusOnDisplay(main)) return nullptr;
    WaitUntil([] { return false; }, 500);
    return main;
  }
};

}  // namespace e2e

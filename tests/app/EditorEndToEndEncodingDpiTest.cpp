// The real program's encoding and DPI as the display shows them, driven by real X keys.
//
// A Shift-JIS file opens, with detection of 8-bit code pages off (as the settings start), in the
// ANSI code page: the encoding panel says the code page was not detected, and the Format menu's
// Encoding > Reload with encoding reads the file again in Japanese (Shift-JIS), after which the
// text is the file's Japanese (read back through the clipboard) and the notice is gone.
//
// At 144 DPI (Wine's LogPixels, set for the one start of the program and put back at once) the
// editor's text is drawn at the size its 10 points have at that DPI: the row pitch and the cell
// width measured on the screen are those of the font at 20 pixels, not at 13, and the caret and
// the scroll bar have their 144-DPI sizes.
#include <algorithm>
#include <string>
#include <vector>

#include "EndToEnd.h"
#include "common/CharsetMap.h"
#include "platform/StringList.h"

namespace {

using namespace e2e;

// The clipboard's text as another program of the same session reads it.
std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Where the Reload with encoding submenu lists a code page: the program lists the catalogue's
// names in the order of the encoding list, without the detection entry.
int ReloadMenuIndexOf(int CodePage) {
  TStringList names;
  CharsetMap::FillEncodingList(names, false);
  int index = 0;
  for (int i = 0; i < names.GetCount(); ++i) {
    const int cp = CharsetMap::CharsetNameToCodePage(names.Get(i), -1);
    if (cp <= 0 || cp == 50001) continue;
    if (cp == CodePage) return index;
    ++index;
  }
  return -1;
}

TEST_F(EditorEndToEnd, AShiftJisFileIsMarkedUndetectedAndReadAgainFromTheEncodingMenu) {
  ShipLanguage();
  // "日本語のテキスト" and "あいう" in code page 932.
  const std::string shiftJis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\r\n\x82\xA0\x82\xA2\x82\xA4\r\n";
  const std::wstring japanese = L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\r\n\u3042\u3044\u3046\r\n";
  const std::wstring path = File(L"sjis.txt", shiftJis);
  const int entry = ReloadMenuIndexOf(932);
  ASSERT_GE(entry, 0) << "the catalogue has no Shift-JIS";
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  HWND bar = StatusBarOf(main);
  ASSERT_NE(bar, nullptr);
  const std::wstring notice = L"(not detected)";
  const std::wstring ansiName = CharsetMap::CodePageToCharsetName(static_cast<int>(GetACP()));
  const auto failure = [&](const wchar_t* Name) {
    SaveShot(ShootClient(main), Dir.File(Name));
    return testing::PrintToString(Dir.File(Name));
  };
  EXPECT_TRUE(WaitUntil([&] { return Shows(ShootClient(bar), ansiName + L" " + notice); }))
      << "the encoding panel says the code page was not detected: " << failure(L"opened.bmp");

  // Format > Encoding > Reload with encoding (the last entry: Up from the first) > Japanese
  // (Shift-JIS); a submenu opens with its first entry selected.
  ASSERT_TRUE(Keys(L"alt+o e Up Right"));
  for (int i = 0; i < entry; ++i) ASSERT_TRUE(Keys(L"Down"));
  ASSERT_TRUE(Press(L"Return"));
  const std::wstring sjisName = CharsetMap::CodePageToCharsetName(932);
  EXPECT_TRUE(WaitUntil([&] {
    const TScreenShot shot = ShootClient(bar);
    return Shows(shot, sjisName) && !Shows(shot, notice);
  })) << "the panel names the code page chosen, without the notice: " << failure(L"reloaded.bmp");

  // The text is the file's Japanese: select all and copy, read by this program.
  ASSERT_TRUE(Press(L"ctrl+a"));
  ASSERT_TRUE(Press(L"ctrl+c"));
  std::wstring copied;
  EXPECT_TRUE(WaitUntil([&] { return (copied = ClipboardText()) == japanese; }))
      << "copied: " << testing::PrintToString(std::vector<int>(copied.begin(), copied.end()));
  // Nothing was changed: the window closes without a question.
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(fenwix.WaitForExit(), 0);
  EXPECT_EQ(testsupport::ReadBytes(path), shiftJis);
}

// The DPI the system reports to programs started from now on (Wine reads it at each start),
// put back as it was when the scope ends.
class TLogPixels {
 public:
  explicit TLogPixels(DWORD Dpi) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &FKey, nullptr) != ERROR_SUCCESS) {
      FKey = nullptr;
      return;
    }
    DWORD size = sizeof(FOld), type = 0;
    FHadOld = RegQueryValueExW(FKey, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&FOld), &size) ==
                  ERROR_SUCCESS &&
              type == REG_DWORD;
    FSet = RegSetValueExW(FKey, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Dpi), sizeof(Dpi)) ==
           ERROR_SUCCESS;
  }
  ~TLogPixels() { Restore(); }
  TLogPixels(const TLogPixels&) = delete;
  TLogPixels& operator=(const TLogPixels&) = delete;

  bool Set() const { return FSet; }
  void Restore() {
    if (!FKey) return;
    if (FHadOld)
      RegSetValueExW(FKey, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&FOld), sizeof(FOld));
    else
      RegDeleteValueW(FKey, L"LogPixels");
    RegCloseKey(FKey);
    FKey = nullptr;
  }

 private:
  HKEY FKey = nullptr;
  DWORD FOld = 0;
  bool FHadOld = false, FSet = false;
};

// A dark pixel: ink of the text on the editor's white.
bool Dark(uint32_t Pixel) {
  const int r = (Pixel >> 16) & 0xFF, g = (Pixel >> 8) & 0xFF, b = Pixel & 0xFF;
  return r + g + b < 3 * 128;
}

// The rows of the shot (within its columns Left..Right) that hold ink, as bands [top, bottom).
std::vector<std::pair<int, int>> InkBands(const TScreenShot& Shot, int Left, int Right, int Bottom) {
  std::vector<std::pair<int, int>> bands;
  bool in = false;
  for (int y = 0; y < Bottom; ++y) {
    bool ink = false;
    for (int x = Left; x < Right && !ink; ++x) ink = Dark(Shot.At(x, y));
    if (ink && !in) bands.emplace_back(y, y);
    if (!ink && in) bands.back().second = y;
    in = ink;
  }
  if (in) bands.back().second = Bottom;
  return bands;
}

TEST_F(EditorEndToEnd, At144DpiTheEditorsTextCaretAndBarsHaveTheirSizeAtThatDpi) {
  // No line numbers: the only ink in the editor is the text. Rows of "M" in a fixed-pitch face.
  // The window's size is kept at 96 DPI and grows by half: this one stays on the screen.
  ASSERT_TRUE(testsupport::WriteBytes(
      Dir.File(L"Fenwix.ini"),
      UnicodeIni("[EditorMisc]\r\nShowLineNumbers=0\r\n[Window]\r\nLeft=0\r\nTop=0\r\nWidth=600\r\nHeight=500\r\n")));
  std::string text;
  for (int i = 0; i < 80; ++i) text += std::string(20, 'M') + "\r\n";
  const std::wstring path = File(L"rows.txt", text);
  TLogPixels dpi(144);
  ASSERT_TRUE(dpi.Set());
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  dpi.Restore();
  ASSERT_NE(main, nullptr);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editor = DocumentEditorOf(main)) != nullptr; }));

  // What the program's 10-point face measures at 144 DPI: 20 pixels high. The face it asks for
  // is missing here; the font mapper gives the same fixed-pitch stand-in to this program.
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, L"Consolas");
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE w{};
  GetTextExtentPoint32W(dc, L"W", 1, &w);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  ASSERT_GT(tm.tmHeight, 18);

  // The shot of the editor: row pitch from the tops of the text bands, cell width from the ink
  // of one row of 20 letters.
  RECT client{};
  GetClientRect(editor, &client);
  const HWND vbar = VerticalBarOf(editor);
  RECT barRect{};
  if (vbar) GetWindowRect(vbar, &barRect);
  // Only what lies on the screen is read (the rest of a shot is black).
  POINT origin{0, 0};
  ClientToScreen(editor, &origin);
  const int onScreenRight = GetSystemMetrics(SM_CXSCREEN) - origin.x;
  const int onScreenBottom = GetSystemMetrics(SM_CYSCREEN) - origin.y;
  const int right = std::min<int>(vbar ? client.right - (barRect.right - barRect.left) : client.right, onScreenRight);
  const int bottom = std::min<int>(client.bottom - 30, onScreenBottom);
  TScreenShot shot;
  std::vector<std::pair<int, int>> bands;
  ASSERT_TRUE(WaitUntil([&] {
    shot = ShootClient(editor);
    bands = shot.Pixels.empty() ? decltype(bands){} : InkBands(shot, 0, right, bottom);
    return bands.size() >= 5;
  })) << "no rows of text on the screen";
  const std::wstring shotPath = Dir.File(L"dpi144.bmp");
  SaveShot(ShootClient(main), shotPath);
  const int pitch = bands[3].first - bands[2].first;
  EXPECT_NEAR(pitch, tm.tmHeight, 1) << "row pitch on the screen; shot: " << testing::PrintToString(shotPath);
  int first = -1, last = -1;
  for (int y = bands[2].first; y < bands[2].second; ++y)
    for (int x = 0; x < right; ++x)
      if (Dark(shot.At(x, y))) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  // Twenty cells less the bearings of the first and last letter: within one cell of 20 widths.
  EXPECT_NEAR(last - first + 1, 20 * w.cx, w.cx) << "ink of 20 letters; shot: " << testing::PrintToString(shotPath);

  // The caret (typing puts it on the screen) is as high as a row, less two, and two pixels wide
  // (one pixel at 96 DPI); the vertical bar is 26 pixels thick (17 at 96 DPI).
  ASSERT_TRUE(Press(L"End"));
  RECT caret{};
  EXPECT_TRUE(WaitUntil([&] {
    caret = CaretRect(editor);
    return caret.bottom > caret.top;
  }));
  EXPECT_EQ(caret.bottom - caret.top, pitch - 2);
  EXPECT_EQ(caret.right - caret.left, 2);
  ASSERT_NE(vbar, nullptr) << "80 rows show a vertical bar";
  EXPECT_EQ(barRect.right - barRect.left, 26);
}

}  // namespace

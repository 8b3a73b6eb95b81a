// Bracket pairs seen end to end: the real program, a real C file whose function body spans 300
// rows, the caret put after the body's "}" by keys. The "}" and, once the jump key has taken the
// caret to its partner, the "{" show on the pair's background, in both bracket modes (the pair
// around the caret, the default; only a bracket beside the caret, chosen in the settings file),
// and the status bar tells where the jump landed. A plain text document lights its pair too.
// Runs with FENWIX_REAL_KEYS only (see EndToEnd.h). With FENWIX_SHOTS set to a folder, the
// shots are kept there to be looked at.
#include <algorithm>
#include <cstring>
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

// The default theme's bracket-pair background (0x00BBGGRR 0xCC6734), as the screen gives it.
constexpr uint32_t kPairBack = 0x3467CC;

// The position panel shows "Ln <Line>, Col <Column>".
bool BarShows(HWND Main, int Line, int Column) {
  HWND bar = StatusBarOf(Main);
  const std::wstring text = L"Ln " + std::to_wstring(Line) + L", Col " + std::to_wstring(Column);
  return bar && WaitUntil([&] { return Shows(ShootClient(bar), text); });
}

// Pixels of the pair's background in the caret's row, within two cells left (Side < 0) or right
// (Side > 0) of the caret: where the bracket beside it stands.
int PairPixelsBesideCaret(const TScreenShot& Shot, const RECT& Caret, int Side) {
  const int cell = Caret.bottom - Caret.top;  // wider than a character of the font
  const int from = Side < 0 ? Caret.left - 2 * cell : Caret.left, to = Side < 0 ? Caret.left : Caret.left + 2 * cell;
  int n = 0;
  for (int y = Caret.top; y < Caret.bottom; ++y)
    for (int x = from; x < to; ++x) n += Shot.At(x, y) == kPairBack;
  return n;
}

// Whether every pixel of the pair's background on the editor lies beside the caret (Side as
// above), in its row: the bracket there is the only one lit on screen.
bool OnlyBesideCaret(const TScreenShot& Shot, const RECT& Caret, int Side, POINT& Stray) {
  const int cell = Caret.bottom - Caret.top;
  for (int y = 0; y < Shot.Height; ++y)
    for (int x = 0; x < Shot.Width; ++x) {
      if (Shot.At(x, y) != kPairBack) continue;
      const bool row = y >= Caret.top - cell / 2 && y < Caret.bottom + cell / 2;
      // A lit cell may reach a pixel or two past the caret's line.
      const bool side = Side < 0 ? x >= Caret.left - 2 * cell && x <= Caret.left + 2 : x >= Caret.left - 2 && x < Caret.left + 2 * cell;
      if (!row || !side) {
        Stray = POINT{x, y};
        return false;
      }
    }
  return true;
}

// Pixels of the pair's background anywhere on the editor.
int PairPixels(const TScreenShot& Shot) {
  int n = 0;
  for (uint32_t p : Shot.Pixels) n += p == kPairBack;
  return n;
}

class EditorEndToEndBraces : public EditorEndToEndWithSyntax {
 protected:
  void Keep(HWND Wnd, const std::wstring& Name) {
    wchar_t keep[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"FENWIX_SHOTS", keep, MAX_PATH))
      SaveShot(ShootClient(Wnd), std::wstring(keep) + L"\\" + Name);
  }
};

TEST_F(EditorEndToEndBraces, ThePairOfAFunctionBodyIsLitAtBothEndsAndTheJumpKeyLandsOnThePartner) {
  // pcre2_valid_utf.c: the body of valid_utf opens on line 95 and closes on line 395, alone on
  // their rows; the file has 398 lines and an empty row after them.
  const std::string source =
      testsupport::ReadBytes(testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\.deps\\src\\pcre2-10.42\\src\\pcre2_valid_utf.c");
  if (source == "<missing>") GTEST_SKIP() << "no .deps/src: run scripts/setup.sh";
  ASSERT_EQ(398, std::count(source.begin(), source.end(), '\n'));
  const struct {
    const char* Name;
    const char* Settings;
  } modes[] = {
      {"around", "[EditorMisc]\r\nSmartHighlightEnable=0\r\n"},
      {"beside", "[EditorMisc]\r\nSmartHighlightEnable=0\r\nAlwaysHighlightBraces=0\r\n"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.Name);
    const std::wstring name(mode.Name, mode.Name + strlen(mode.Name));
    File(L"Fenwix.ini", UnicodeIni(mode.Settings));
    TFenwixProcess fenwix;
    HWND main = StartAndActivate(fenwix, File(L"valid_utf.c", source));
    ASSERT_NE(main, nullptr);
    HWND editor = DocumentEditorOf(main);
    ASSERT_NE(editor, nullptr);
    // The empty row after the last line, four up, then after the "}".
    for (const wchar_t* key : {L"ctrl+End", L"Up", L"Up", L"Up", L"Up", L"End"}) ASSERT_TRUE(Press(key));
    ASSERT_TRUE(BarShows(main, 395, 2)) << "the caret is not after the body's \"}\"";
    TScreenShot shot;
    EXPECT_TRUE(WaitUntil([&] { return PairPixelsBesideCaret(shot = ShootClient(editor), CaretRect(editor), -1) > 20; }))
        << "the \"}\" is not lit";
    Keep(editor, name + L"-close.bmp");
    // Its partner is far above: nothing else on the screen shows the pair's colour.
    POINT stray{};
    RECT caret = CaretRect(editor);
    EXPECT_TRUE(OnlyBesideCaret(shot, caret, -1, stray))
        << "the pair's colour at " << stray.x << "," << stray.y << ", the caret at " << caret.left << "," << caret.top
        << "-" << caret.bottom;

    ASSERT_TRUE(Press(L"ctrl+period"));
    EXPECT_TRUE(BarShows(main, 95, 1)) << "the jump key did not land before the \"{\"";
    EXPECT_TRUE(WaitUntil([&] { return PairPixelsBesideCaret(shot = ShootClient(editor), CaretRect(editor), 1) > 20; }))
        << "the \"{\" is not lit";
    Keep(editor, name + L"-open.bmp");
    caret = CaretRect(editor);
    EXPECT_TRUE(OnlyBesideCaret(shot, caret, 1, stray))
        << "the pair's colour at " << stray.x << "," << stray.y << ", the caret at " << caret.left << "," << caret.top
        << "-" << caret.bottom;
    // Back again: the jump from the "{" lands after the "}".
    ASSERT_TRUE(Press(L"ctrl+period"));
    EXPECT_TRUE(BarShows(main, 395, 2)) << "the jump key did not land after the \"}\"";
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

// A document without a syntax: the caret beside "(" lights it and its ")" a row below.
TEST_F(EditorEndToEndBraces, APlainTextDocumentLightsThePairBesideTheCaret) {
  const struct {
    const char* Name;
    const char* Settings;
  } modes[] = {
      {"around", "[EditorMisc]\r\nSmartHighlightEnable=0\r\n"},
      {"beside", "[EditorMisc]\r\nSmartHighlightEnable=0\r\nAlwaysHighlightBraces=0\r\n"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.Name);
    File(L"Fenwix.ini", UnicodeIni(mode.Settings));
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {File(L"notes.txt", "see call(a,\r\n  b) here\r\n")});
    ASSERT_NE(main, nullptr);
    HWND editor = DocumentEditorOf(main);
    ASSERT_NE(editor, nullptr);
    for (const wchar_t* key : {L"ctrl+Home", L"Right", L"Right", L"Right", L"Right", L"Right", L"Right", L"Right",
                               L"Right"})
      ASSERT_TRUE(Press(key));
    ASSERT_TRUE(BarShows(main, 1, 9)) << "the caret is not before the \"(\"";
    TScreenShot shot;
    const auto pairShown = [&] {
      shot = ShootClient(editor);
      const RECT caret = CaretRect(editor);
      const int h = caret.bottom - caret.top;
      int below = 0;  // the ")" a row down
      for (int y = caret.bottom; y < caret.bottom + h; ++y)
        for (int x = 0; x < shot.Width; ++x) below += shot.At(x, y) == kPairBack;
      return PairPixelsBesideCaret(shot, caret, 1) > 20 && below > 20;
    };
    EXPECT_TRUE(WaitUntil(pairShown)) << "the \"(\" and its \")\" are not both lit: " << PairPixels(shot)
                                      << " pixels of the pair colour";
    Keep(editor, std::wstring(mode.Name, mode.Name + strlen(mode.Name)) + L"-plain.bmp");
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

}  // namespace

// Colours seen end to end: a portable Fenwix.exe with the shipped syntax folder is running, a
// C, a Python and an HTML file are opened into its window by a second start, the question
// whether to activate the file type's highlighter is answered Yes by key, and the screen shows
// the comment and string colours where the files have comments and strings. Typing "/*"
// recolours the rows below, undo restores them, and the settings file afterwards maps the
// extension to the highlighter.
// Runs with FENWIX_REAL_KEYS only (the CTest entries app_real_keys_N), as every suite whose
// name starts with EditorEndToEnd.
#include <map>

#include "EndToEnd.h"

namespace {

using namespace e2e;

// The default theme's comment and string colours, as the screen gives them (0x00RRGGBB; both
// read the same in the editor's 0x00BBGGRR).
constexpr uint32_t kCommentColour = 0x008000;
constexpr uint32_t kStringColour = 0x800080;

using EditorEndToEndSyntax = EditorEndToEndWithSyntax;

// The screen rows of the editor that show a pixel of the colour, first and last (-1 when none).
struct TBand {
  int First = -1, Last = -1, Rows = 0;
};
TBand BandOf(const TScreenShot& Shot, uint32_t Colour) {
  TBand b;
  for (int y = 0; y < Shot.Height; ++y)
    for (int x = 0; x < Shot.Width; ++x)
      if (Shot.At(x, y) == Colour) {
        if (b.First < 0) b.First = y;
        b.Last = y;
        ++b.Rows;
        break;
      }
  return b;
}

// The colours of a shot, most frequent first (for a failure message).
std::string Colours(const TScreenShot& Shot) {
  std::map<uint32_t, int> n;
  for (uint32_t p : Shot.Pixels) ++n[p];
  std::vector<std::pair<int, uint32_t>> v;
  for (auto& [c, k] : n) v.emplace_back(k, c);
  std::sort(v.rbegin(), v.rend());
  std::string o;
  char buf[32];
  for (size_t i = 0; i < v.size() && i < 12; ++i) {
    snprintf(buf, sizeof buf, " %06X:%d", v[i].second, v[i].first);
    o += buf;
  }
  return o;
}

// The editor's colours once the program has painted them (the highlighter may come a moment
// after the question is answered).
TScreenShot ShotWith(HWND Editor, uint32_t Colour) {
  TScreenShot shot;
  WaitUntil([&] {
    shot = ShootClient(Editor);
    return BandOf(shot, Colour).First >= 0;
  });
  return shot;
}

TEST_F(EditorEndToEndSyntax, CommentsAndStringsShowInTheirColoursOnceTheHighlighterIsActive) {
  const struct {
    const wchar_t* Name;
    const char* Text;
  } cases[] = {
      {L"sample.py", "x = 1\r\n# a comment\r\ns = \"a string\"\r\ny = 2\r\n"},
      {L"sample.html",
       "<p>text</p>\r\n<!-- a comment -->\r\n<script>\r\nvar s = \"a string\";\r\n</script>\r\n<p>more</p>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.Name)));
    TFenwixProcess fenwix;
    HWND main = StartAndActivate(fenwix, File(c.Name, c.Text));
    ASSERT_NE(main, nullptr);
    HWND editor = DocumentEditorOf(main);
    ASSERT_NE(editor, nullptr);
    const TScreenShot shot = ShotWith(editor, kStringColour);
    const TBand comment = BandOf(shot, kCommentColour), string = BandOf(shot, kStringColour);
    ASSERT_GE(comment.First, 0) << "no comment colour on screen " << shot.Width << "x" << shot.Height << Colours(shot);
    ASSERT_GE(string.First, 0) << "no string colour on screen";
    EXPECT_LT(comment.Last, string.First) << "the comment's row is above the string's";
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

TEST_F(EditorEndToEndSyntax, TypingACommentStartRecoloursTheRowsBelowAndUndoRestoresThem) {
  const std::string text = "int a = 1;\r\n/* a comment */\r\nchar *s = \"a string\";\r\nint b = 2;\r\nint c = 3;\r\n";
  const std::wstring path = File(L"sample.c", text);
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, path);
  ASSERT_NE(main, nullptr);
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);
  const TScreenShot before = ShotWith(editor, kStringColour);
  const TBand comment = BandOf(before, kCommentColour), string = BandOf(before, kStringColour);
  ASSERT_GE(comment.First, 0) << "no comment colour on screen";
  ASSERT_GE(string.First, 0) << "no string colour on screen";
  ASSERT_LT(comment.Last, string.First);

  // "/*" at the start of the string's row: that row and every row below turn comment.
  // One key a run with a pause after it: a Ctrl released but not yet seen by the program would
  // turn the next Down into a scroll.
  for (const wchar_t* key : {L"ctrl+Home", L"Down", L"Down"}) {
    ASSERT_TRUE(Keys(key));
    WaitUntil([] { return false; }, 300);
  }
  ASSERT_TRUE(Type(L"/*"));
  TScreenShot after;
  EXPECT_TRUE(WaitUntil([&] {
    after = ShootClient(editor);
    return BandOf(after, kCommentColour).Last > string.Last && BandOf(after, kStringColour).First < 0;
  })) << "the rows below did not turn comment: comment " << BandOf(after, kCommentColour).First << "-"
         << BandOf(after, kCommentColour).Last << " string " << BandOf(after, kStringColour).First << " before "
         << comment.First << "-" << comment.Last << " / " << string.First << "-" << string.Last;

  // Undo takes the two characters back: the colours are those of the file again.
  for (int i = 0; i < 2 && BandOf(ShootClient(editor), kStringColour).First < 0; ++i) {
    ASSERT_TRUE(Keys(L"ctrl+z"));
    WaitUntil([] { return false; }, 300);
    WaitUntil([&] { return BandOf(ShootClient(editor), kStringColour).First >= 0; }, 2000);
  }
  EXPECT_TRUE(WaitUntil([&] {
    const TScreenShot shot = ShootClient(editor);
    const TBand c = BandOf(shot, kCommentColour), s = BandOf(shot, kStringColour);
    return c.First == comment.First && c.Last == comment.Last && s.First == string.First && s.Last == string.Last;
  })) << "undo did not restore the colours";
  if (HasSaveKey()) {
    ASSERT_TRUE(Keys(L"ctrl+s"));
    EXPECT_TRUE(FileBecomes(path, text));
  }
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);

  // The answer is remembered: the settings map the extension to the highlighter.
  const std::string ini = testsupport::ReadBytes(Dir.File(L"Fenwix.ini"));
  std::string plain;
  for (size_t i = 0; i < ini.size(); ++i)
    if (ini[i] != '\0') plain += ini[i];
  EXPECT_NE(plain.find(".c=Cpp"), std::string::npos) << plain;
}

}  // namespace

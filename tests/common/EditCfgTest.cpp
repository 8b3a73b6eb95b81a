#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/EditCfg.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {

// A folder tree in a temporary folder with .editorconfig files written as UTF-8.
class EditCfgTree : public testing::Test {
protected:
  std::wstring Dir(const std::wstring& rel) {
    std::wstring path = FTemp.Path();
    if (rel.empty()) return path;
    size_t start = 0;
    for (;;) {
      size_t sep = rel.find(L'\\', start);
      path = FTemp.Path() + L"\\" + rel.substr(0, sep);
      CreateDirectoryW(path.c_str(), nullptr);
      if (sep == std::wstring::npos) break;
      start = sep + 1;
    }
    return path;
  }

  void WriteBytes(const std::wstring& file, const std::string& bytes) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
  }

  // Writes the .editorconfig of a folder (relative to the temporary folder); returns its name.
  std::wstring Config(const std::wstring& rel, const std::wstring& text) {
    std::wstring name = Dir(rel) + L"\\.editorconfig";
    WriteBytes(name, UTF8Encode(text));
    return name;
  }

  std::wstring Doc(const std::wstring& rel, const std::wstring& name) { return Dir(rel) + L"\\" + name; }

  testsupport::TempDir FTemp;
  TEditorConfig FConfig;
};

// Records what the reader does to an editor.
class TRecordingTarget : public TEditorConfigTarget {
public:
  explicit TRecordingTarget(std::wstring path) : FPath(std::move(path)) {}
  std::wstring GetFilePath() const override { return FPath; }
  void ClearEditorConfigProperties() override { Calls.push_back(L"clear"); }
  void SetEdCfg_IndentStyle(const std::wstring& v) override { Calls.push_back(L"indent_style=" + v); }
  void SetEdCfg_IndentSize(int v) override { Calls.push_back(L"indent_size=" + std::to_wstring(v)); }
  void SetEdCfg_TabWidth(int v) override { Calls.push_back(L"tab_width=" + std::to_wstring(v)); }
  void SetEdCfg_EndOfLine(const std::wstring& v) override { Calls.push_back(L"end_of_line=" + v); }
  void SetEdCfg_Charset(const std::wstring& v) override { Calls.push_back(L"charset=" + v); }
  void SetEdCfg_TrimTrailingWhitespace(const std::wstring& v) override { Calls.push_back(L"trim=" + v); }
  void SetEdCfg_InsertFinalNewline(const std::wstring& v) override { Calls.push_back(L"final_newline=" + v); }

  std::vector<std::wstring> Calls;

private:
  std::wstring FPath;
};

// Sets a file's last-write time to a given number of seconds after a fixed moment.
void SetWriteTime(const std::wstring& file, int seconds) {
  HANDLE h = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ULARGE_INTEGER t;
  t.QuadPart = 133000000000000000ULL + uint64_t(seconds) * 10000000ULL;  // a day in 2022
  FILETIME ft{t.LowPart, t.HighPart};
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
}

}  // namespace

TEST_F(EditCfgTree, RootInThePreambleStopsTheWalk) {
  Config(L"", L"[*]\ncharset = latin1\nindent_size = 8\n");
  Config(L"a", L"root = true\n\n[*]\nindent_size = 2\n");
  TEditorConfigValues v = FConfig.GetValuesFor(Doc(L"a", L"x.txt"));
  EXPECT_EQ(v.IndentSize, 2);
  EXPECT_EQ(v.Charset, L"");  // the parent folder's file was not read
}

TEST_F(EditCfgTree, RootCountsOnlyAsExactTrueBeforeTheFirstSection) {
  Config(L"", L"[*]\ncharset = latin1\n");
  struct TCase {
    const wchar_t* Text;
    bool Stops;
  } cases[] = {
      {L"root = true\n[*]\nindent_size = 2\n", true},
      {L"root=true\n[*]\nindent_size = 2\n", true},
      {L"root = True\n[*]\nindent_size = 2\n", false},
      {L"root = true\nroot = false\n[*]\nindent_size = 2\n", false},  // the last line wins
      {L"[*]\nroot = true\nindent_size = 2\n", false},                // inside a section: unknown key
      {L"[*.c]\nindent_size = 2\n\nroot = true\n", false},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Text)));
    std::wstring folder = L"case" + std::to_wstring(++n);
    Config(folder, c.Text);
    EXPECT_EQ(FConfig.GetValuesFor(Doc(folder, L"x.txt")).Charset, c.Stops ? L"" : L"latin1");
  }
}

TEST_F(EditCfgTree, NearerFileWinsPerPropertyAndZeroSizesNeverReplace) {
  Config(L"", L"[*]\nindent_style = space\nindent_size = 4\ntab_width = 4\nend_of_line = lf\n");
  Config(L"p", L"[*.txt]\nindent_size = 2\ntab_width = 0\n");
  Config(L"p\\q", L"[*.txt]\nend_of_line = crlf\nindent_size = 0\n");
  TEditorConfigValues v = FConfig.GetValuesFor(Doc(L"p\\q", L"x.txt"));
  EXPECT_EQ(v.IndentStyle, L"space");
  EXPECT_EQ(v.IndentSize, 2);  // the nearest size above 0
  EXPECT_EQ(v.TabWidth, 4);
  EXPECT_EQ(v.EndOfLine, L"crlf");
  EXPECT_EQ(FConfig.CollectProperties(Doc(L"p\\q", L"x.txt")).size(), 3u);
}

TEST_F(EditCfgTree, SectionsLaterLinesAndKeysAsTheFileWritesThem) {
  Config(L"",
         L"; comment\n# comment\n"
         L"[*]\nindent_size = 8\nIndent_Style = tab\ncolour = blue\n"
         L"[*.txt]\nindent_size = 3\ntrim_trailing_whitespace = True\ninsert_final_newline = false\n"
         L"[*.c]\nindent_size = 5\n"
         L"[x.*]\nindent_size = 4\n\n"
         L"charset = utf-8\n");
  TEditorConfigValues txt = FConfig.GetValuesFor(Doc(L"", L"x.txt"));
  EXPECT_EQ(txt.IndentSize, 4);         // the later matching section wins
  EXPECT_EQ(txt.IndentStyle, L"");      // keys are compared with case
  EXPECT_EQ(txt.TrimTrailingWhitespace, L"");  // only "true" and "false" count
  EXPECT_EQ(txt.InsertFinalNewline, L"false");
  EXPECT_EQ(txt.Charset, L"utf-8");     // a blank line does not end the section
  TEditorConfigValues c = FConfig.GetValuesFor(Doc(L"", L"y.c"));
  EXPECT_EQ(c.IndentSize, 5);           // a header right after a property line starts a section
  EXPECT_EQ(c.Charset, L"");
}

TEST_F(EditCfgTree, HeaderGlobIsTheLineWithoutItsBrackets) {
  Config(L"a", L"[ * ]\nindent_size = 2\n");
  Config(L"b", L"[*.txt] \nindent_size = 2\n");  // the blank is dropped and "]" stays in the glob
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"a", L"x.txt")).IndentSize, 2);
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"b", L"x.txt")).IndentSize, -1);
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"b", L"x.txt]")).IndentSize, 2);
}

// The format caps section names at 4096 characters and values at 4096; longer ones are ignored
// (a section with its properties). A project folder may hold any file, and a section name of
// megabytes would otherwise be compiled and matched for every file opened below it.
TEST_F(EditCfgTree, OverlongSectionNamesAndValuesAreIgnored) {
  // Globs that match any .txt name, of a chosen length.
  auto glob = [](size_t length) {
    const size_t groups = (length - 5) / 4;
    std::wstring g(length - 4 - 4 * groups, L'*');
    g.reserve(length);
    for (size_t i = 0; i < groups; ++i) g += L"{,x}";
    return g + L".txt";
  };
  ASSERT_EQ(glob(4096).size(), 4096u);
  ASSERT_EQ(glob(4097).size(), 4097u);
  ASSERT_TRUE(GlobMatch(glob(4097), L"a.txt"));
  struct TCase {
    const char* Name;
    std::wstring Text;
    int IndentSize;
    std::wstring Charset;
  } cases[] = {
      {"a section name of 4096 characters counts", L"[" + glob(4096) + L"]\nindent_size = 3\n", 3, L""},
      {"one of 4097 is ignored with its properties",
       L"[*]\nindent_size = 2\n[" + glob(4097) + L"]\nindent_size = 3\ncharset = latin1\n", 2, L""},
      {"one of 9 MB as well", L"[" + glob(9000000) + L"]\nindent_size = 3\n", -1, L""},
      {"a value of 4096 characters counts", L"[*]\ncharset = " + std::wstring(4096, L'c') + L"\n", -1,
       std::wstring(4096, L'c')},
      {"a longer value is ignored", L"[*]\ncharset = utf-8\ncharset = " + std::wstring(4097, L'c') + L"\n", -1,
       L"utf-8"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring folder = L"limits" + std::to_wstring(++n);
    Config(folder, c.Text);
    const TEditorConfigValues v = FConfig.GetValuesFor(Doc(folder, L"a.txt"));
    EXPECT_EQ(v.IndentSize, c.IndentSize);
    EXPECT_TRUE(v.Charset == c.Charset) << "charset of " << v.Charset.size() << " characters";
  }
}

TEST_F(EditCfgTree, IndentSizeTabFollowsTabWidth) {
  struct TCase {
    const wchar_t* Parent;
    const wchar_t* Child;
    int IndentSize, TabWidth;
  } cases[] = {
      {L"", L"[*]\nindent_size = tab\ntab_width = 8\n", 8, 8},
      {L"", L"[*]\nindent_style = tab\nindent_size = Tab\n", -1, -1},  // the editor keeps its own
      {L"[*]\nindent_size = 2\ntab_width = 4\n", L"[*]\nindent_size = tab\n", 4, 4},
      {L"[*]\nindent_size = tab\ntab_width = 4\n", L"[*]\nindent_size = 3\n", 3, 4},
      {L"[*]\nindent_size = 4\ntab_width = 4\n", L"[*]\nindent_size = -2\n", 4, 4},  // not "tab"
      {L"", L"[*]\nindent_size = unset\ntab_width = UNSET\nindent_style = tab\n", -1, -1},  // no error
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Child)));
    std::wstring parent = L"t" + std::to_wstring(++n);
    Config(parent, std::wstring(L"root = true\n") + c.Parent);
    Config(parent + L"\\c", c.Child);
    TEditorConfigValues v;
    ASSERT_NO_THROW(v = FConfig.GetValuesFor(Doc(parent + L"\\c", L"x.txt")));
    EXPECT_EQ(v.IndentSize, c.IndentSize);
    EXPECT_EQ(v.TabWidth, c.TabWidth);
  }
}

// "unset" removes a value: a nearer file (or a later line) that unsets a property wins over a
// farther value like any other nearer value, and the editor gets the property unset.
TEST_F(EditCfgTree, UnsetCancelsAFartherOrEarlierValue) {
  Config(L"", L"root = true\n[*]\nindent_style = space\nindent_size = 4\ntab_width = 8\nend_of_line = lf\n"
              L"charset = utf-8\ntrim_trailing_whitespace = true\ninsert_final_newline = false\n");
  Config(L"sub", L"[*]\nindent_style = unset\nindent_size = unset\ntab_width = Unset\nend_of_line = unset\n"
                 L"charset = unset\ntrim_trailing_whitespace = unset\ninsert_final_newline = UNSET\n");
  EXPECT_TRUE(FConfig.GetValuesFor(Doc(L"sub", L"x.txt")).IsEmpty());

  // A still nearer file sets one property again; the others stay unset.
  Config(L"sub\\deeper", L"[*]\nindent_size = 2\n");
  TEditorConfigValues deeper = FConfig.GetValuesFor(Doc(L"sub\\deeper", L"x.txt"));
  EXPECT_EQ(deeper.IndentSize, 2);
  EXPECT_EQ(deeper.TabWidth, -1);
  EXPECT_EQ(deeper.IndentStyle, L"");

  // Within one file the later line decides, whichever it is.
  Config(L"one", L"root = true\n[*]\nindent_size = 4\ncharset = latin1\n[*.txt]\nindent_size = unset\n"
                 L"[*.md]\ncharset = unset\n[*.md]\ncharset = utf-8\n");
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"one", L"x.txt")).IndentSize, -1);
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"one", L"x.c")).IndentSize, 4);
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"one", L"x.md")).Charset, L"utf-8");

  // "indent_size = tab" nearer than an unset tab width leaves the editor its own size.
  Config(L"tab", L"root = true\n[*]\ntab_width = 4\n");
  Config(L"tab\\c", L"[*]\nindent_size = tab\ntab_width = unset\n");
  TEditorConfigValues tab = FConfig.GetValuesFor(Doc(L"tab\\c", L"x.txt"));
  EXPECT_EQ(tab.IndentSize, -1);
  EXPECT_EQ(tab.TabWidth, -1);
}

// Every editor reads the same .editorconfig files: a glob without "/" matches the name in any
// folder below the file, a glob with "/" the path relative to the file's own folder.
TEST_F(EditCfgTree, GlobsWithASlashMatchThePathBelowTheirFile) {
  Config(L"", L"root = true\n"
              L"[src/*.c]\nindent_size = 2\n\n"
              L"[/top.txt]\nindent_size = 3\n\n"
              L"[**/x.txt]\nindent_size = 4\n\n"
              L"[lib/**.h]\nindent_size = 5\n\n"
              L"[*.md]\nindent_size = 6\n\n"
              L"[{docs/*.rst,y.rst}]\nindent_size = 7\n");
  Config(L"p", L"[q/*.txt]\ntab_width = 8\n");
  struct TCase {
    const wchar_t* Folder;
    const wchar_t* Name;
    int IndentSize;
  } cases[] = {
      {L"src", L"a.c", 2},         {L"src\\deep", L"a.c", -1}, {L"other\\src", L"a.c", -1},
      {L"", L"a.c", -1},           {L"", L"top.txt", 3},        {L"sub", L"top.txt", -1},
      {L"", L"x.txt", 4},          {L"a\\b", L"x.txt", 4},      {L"lib\\a\\b", L"y.h", 5},
      {L"lib", L"y.h", 5},         {L"any\\where", L"r.md", 6}, {L"docs", L"z.rst", 7},
      {L"deep\\docs", L"z.rst", -1}, {L"", L"y.rst", 7},          {L"deep", L"y.rst", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Folder) + L"\\" + c.Name));
    EXPECT_EQ(FConfig.GetValuesFor(Doc(c.Folder, c.Name)).IndentSize, c.IndentSize);
  }
  // A nearer file's globs are relative to its own folder.
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"p\\q", L"z.txt")).TabWidth, 8);
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"q", L"z.txt")).TabWidth, -1);
  EXPECT_EQ(FConfig.GetValuesFor(Doc(L"p\\r\\q", L"z.txt")).TabWidth, -1);
}

TEST_F(EditCfgTree, ReadPropertiesForClearsThenCallsTheSettersInOrder) {
  Config(L"", L"root = true\n[*]\nindent_style = space\nindent_size = 2\ntab_width = 8\nend_of_line = lf\n"
              L"charset = utf-8-bom\ntrim_trailing_whitespace = true\ninsert_final_newline = true\n");
  TRecordingTarget memo(Doc(L"", L"x.txt"));
  EXPECT_FALSE(FConfig.ReadPropertiesFor(&memo));
  EXPECT_EQ(memo.Calls, (std::vector<std::wstring>{L"clear", L"indent_style=space", L"indent_size=2",
                                                   L"tab_width=8", L"end_of_line=lf", L"charset=utf-8-bom",
                                                   L"trim=true", L"final_newline=true"}));
  EXPECT_FALSE(FConfig.ReadPropertiesFor(nullptr));

  // Nothing applies: the overrides are still cleared and handed over unset.
  TRecordingTarget other(Doc(L"", L"x.txt"));
  Config(L"", L"root = true\n[*.c]\nindent_size = 2\n");
  SetWriteTime(FTemp.File(L".editorconfig"), 100);
  FConfig.ReadPropertiesFor(&other);
  EXPECT_EQ(other.Calls, (std::vector<std::wstring>{L"clear", L"indent_style=", L"indent_size=-1", L"tab_width=-1",
                                                    L"end_of_line=", L"charset=", L"trim=", L"final_newline="}));
}

TEST_F(EditCfgTree, BadNumberRaisesAfterClearingAndKeepsTheFileCached) {
  Config(L"", L"root = true\n[*]\nindent_style = tab\ntab_width = wide\n");
  TRecordingTarget memo(Doc(L"", L"x.txt"));
  try {
    FConfig.ReadPropertiesFor(&memo);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), L"'wide' is not a valid integer value");
  }
  EXPECT_EQ(memo.Calls, std::vector<std::wstring>{L"clear"});
  EXPECT_EQ(FConfig.GetCacheCount(), 1);
}

TEST_F(EditCfgTree, CacheReadsAgainOnlyWhenTheTimeStampMoves) {
  std::wstring name = Config(L"", L"root = true\n[*]\nindent_size = 2\n");
  SetWriteTime(name, 0);
  std::wstring doc = Doc(L"", L"x.txt");
  EXPECT_EQ(FConfig.GetValuesFor(doc).IndentSize, 2);

  Config(L"", L"root = true\n[*]\nindent_size = 4\n");
  SetWriteTime(name, 0);
  EXPECT_EQ(FConfig.GetValuesFor(doc).IndentSize, 2);  // same time: the cached lines
  SetWriteTime(name, 5);
  EXPECT_EQ(FConfig.GetValuesFor(doc).IndentSize, 2);  // within the tolerance
  SetWriteTime(name, 60);
  EXPECT_EQ(FConfig.GetValuesFor(doc).IndentSize, 4);
  EXPECT_EQ(FConfig.GetCacheCount(), 1);

  // A second document in the same folder uses the same cached file.
  FConfig.GetValuesFor(Doc(L"", L"y.txt"));
  EXPECT_EQ(FConfig.GetCacheCount(), 1);
}

TEST_F(EditCfgTree, ReadsByteOrderMarksAndUtf8WithoutOne) {
  std::wstring text = L"root = true\r\n[\u00FC*.txt]\r\nindent_size = 6\r\n";
  std::string utf16 = "\xFF\xFE";
  for (wchar_t c : text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  WriteBytes(Dir(L"u16") + L"\\.editorconfig", utf16);
  WriteBytes(Dir(L"u8") + L"\\.editorconfig", UTF8Encode(text));
  WriteBytes(Dir(L"u8bom") + L"\\.editorconfig", "\xEF\xBB\xBF" + UTF8Encode(text));
  for (const wchar_t* folder : {L"u16", L"u8", L"u8bom"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(folder)));
    EXPECT_EQ(FConfig.GetValuesFor(Doc(folder, L"\u00FCber.txt")).IndentSize, 6);
  }
}

TEST(EditCfgMerge, NearestSetValueWins) {
  TProperties nearest, farthest;
  farthest.Indent_style = L"space";
  farthest.Indent_size = 4;
  farthest.Insert_final_newline = L"true";
  nearest.Indent_size = 0;
  nearest.Insert_final_newline = L"false";
  TEditorConfigValues v = TEditorConfig::MergeProperties({nearest, farthest});
  EXPECT_EQ(v.IndentStyle, L"space");
  EXPECT_EQ(v.IndentSize, 4);
  EXPECT_EQ(v.InsertFinalNewline, L"false");
  EXPECT_TRUE(TEditorConfig::MergeProperties({}).IsEmpty());
}

// The syntax files Fenwix ships: every one loads into an editor, names its style set, and reads
// a plain row of its language with comments and strings where a programmer sees them.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/FileUtils.h"

using memotest::Kinds;
using memotest::NewMemo;

namespace {

// The shipped syntax folder: beside the test executables after a build, else in the sources.
std::wstring SyntaxFolder() {
  const std::wstring built = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
  if (FileExists(built + L"Cpp.syx")) return built;
  return testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\data\\Syntax\\";
}


}  // namespace

TEST(ShippedSyntax, EveryFileLoadsAndReadsItsCommentsAndStrings) {
  const struct {
    const wchar_t* File;
    const wchar_t* Row;
    const char* Kinds;  // nullptr: only the load is checked
  } cases[] = {
      {L"Cpp.syx", L"x = \"s\"; // c", "....sss..cccc"},
      {L"CSharp.syx", L"x = \"s\"; // c", "....sss..cccc"},
      {L"Java.syx", L"x = \"s\"; // c", "....sss..cccc"},
      {L"JScript.syx", L"x = \"s\"; // c", "....sss..cccc"},
      {L"TypeScript.syx", L"x = \"s\"; // c", "....sss..cccc"},
      {L"Rust.syx", L"x = \"s\"; // c", "....sss..cccc"},
      {L"Go.syx", L"x = \"s\" // c", "....sss.cccc"},
      {L"python.syx", L"x = \"s\" # c", "....sss.ccc"},
      {L"Shell.syx", L"echo \"s\" # c", ".....sss.ccc"},
      {L"Perl.syx", L"$x = \"s\"; # c", ".....sss..ccc"},
      {L"Lua.syx", L"x = \"s\" -- c", "....sss.cccc"},
      {L"Lua.syx", L"x -- c", "..cccc"},
      {L"YAML.syx", L"a: \"s\" # c", "...sss.ccc"},
      {L"Makefile.syx", L"x = y # c", "......ccc"},
      {L"INI.syx", L"; c", "ccc"},
      {L"Pascal.syx", L"x; // c", "...cccc"},
      {L"SQL.syx", L"x -- c", "..cccc"},
      {L"css.syx", L"a { b: c; } /* d */", nullptr},
      {L"Html.syx", L"<p>text</p>", nullptr},
      {L"XML.syx", L"<a b=\"c\"/>", nullptr},
      {L"JSON.syx", L"{\"a\": 1}", nullptr},
      {L"PHP.syx", L"<?php echo 1; ?>", nullptr},
      {L"Markdown.syx", L"# Title", nullptr},
      {L"Batch.syx", L"echo x", nullptr},
      {L"PlainText.syx", L"text", nullptr},
  };
  TQvSyntax loader;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.File, c.File + std::wcslen(c.File)));
    auto m = NewMemo(c.Row);
    ASSERT_NO_THROW(loader.LoadStyleFromFile(m.get(), SyntaxFolder() + c.File, c.File, 1, L""));
    ASSERT_NE(m->GetSyntaxStyles(), nullptr);
    EXPECT_EQ(m->GetSyntaxStyles()->GetSyntaxName(), c.File);
    if (c.Kinds) EXPECT_EQ(c.Kinds, Kinds(*m, 0));
  }
}

// The HTML file brings the languages embedded in a page: script, style sheet, PHP and SVG.
TEST(ShippedSyntax, HtmlLoadsItsEmbeddedLanguages) {
  TQvSyntax loader;
  auto m = NewMemo(L"<p>");
  loader.LoadStyleFromFile(m.get(), SyntaxFolder() + L"html.syx", L"Html", 1, L"");
  ASSERT_NE(m->GetSyntaxStyles(), nullptr);
  EXPECT_NE(m->GetHtmlStyleJS(), nullptr);
  EXPECT_NE(m->GetHtmlStyleCSS(), nullptr);
  EXPECT_NE(m->GetHtmlStylePHP(), nullptr);
  EXPECT_NE(m->GetHtmlStyleSVG(), nullptr);
}



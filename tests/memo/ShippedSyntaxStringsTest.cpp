// Strings, comments and the blocks drawn like strings in the shipped syntaxes, row by row, as
// the tokenizer's row states give them and as the renderer draws them: both must read every
// case as the language does. c comment, s string, b a block drawn in its own colour (raw
// strings, template strings, regular expressions), . code; ? where the two differ by design (the
// tokenizer marks a block from the text after its opening, the renderer from the opening on).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "SyntaxClasses.h"

using memotest::NewMemo;

namespace {

// Keeps the low byte of each wide character, which is enough for the ASCII rows of the table. It
// only feeds the failure trace, so a character beyond one byte would garble the message and leave
// the comparison as it is.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Expected against got, '?' in Expected taking anything.
bool Matches(const std::string& Expected, const std::string& Got) {
  // Sizes are compared first because a '?' stands for exactly one column, and because the loop
  // below runs to the size of Got and would index past the end of a shorter Expected.
  if (Expected.size() != Got.size()) return false;
  for (size_t k = 0; k < Got.size(); ++k)
    if (Expected[k] != '?' && Expected[k] != Got[k]) return false;
  return true;
}

}  // namespace

// Each case gets a fresh memo, so no row state carries over from one case to the next. Tokenizer
// and renderer are each held against the same wanted string rather than against each other, so a
// mistake they share still fails, except in a '?' column, where any class passes.
TEST(ShippedSyntaxStrings, TokenizerAndRendererReadStringsCommentsAndBlocksAsTheLanguage) {
  const struct {
    const char* What;
    const wchar_t* Syntax;
    std::vector<std::wstring> Rows;
    // One string for each entry of Rows, since the loop indexes both with the same r, and one
    // character for each character of the row once the C++ escapes are resolved. L"s = \"a\\\\"
    // holds eight characters, hence the eight of "....ssss".
    std::vector<std::string> Want;
  } cases[] = {
      {"C: a string ended by an escape at the row end goes on",
       L"Cpp.syx",
       {L"s = \"foo(i,j)\\n\\", L"Return the sum.\";", L"x = 1;"},
       {"....ssssssssssss", "ssssssssssssssss.", "......"}},
      {"C: an even run of escapes ends the string with the row",
       L"Cpp.syx",
       {L"s = \"a\\\\", L"b\";"},
       {"....ssss", ".ss"}},
      {"C: a line comment ended by an escape goes on, markers in it are text",
       L"Cpp.syx",
       {L"x; // a \\", L"y /* z */ w = \"q", L"v;"},
       {"...cccccc", "cccccccccccccccc", ".."}},
      {"Python: a string continued by an escape",
       L"python.syx",
       {L"x = 'a\\", L"b' + y"},
       {"....sss", "ss...."}},
      {"Python: a comment ended by an escape does not go on",
       L"python.syx",
       {L"# a \\", L"b = 1"},
       {"ccccc", "....."}},
      {"JavaScript: a string continued by an escape",
       L"JScript.syx",
       {L"var s = \"a\\", L"b\";"},
       {"........sss", "ss."}},
      {"CSS: a string continued by an escape",
       L"css.syx",
       {L"a { content: \"x\\", L"y\"; }"},
       {".............sss", "ss..."}},
      {"Java keeps strings to their row",
       L"Java.syx",
       {L"s = \"a\\", L"b\";"},
       {"....sss", ".ss"}},
      {"JavaScript: a pattern holding a comment start",
       L"JScript.syx",
       {L"s = s.replace(/\\/*$/, '');", L"y = \"a\";"},
       {"..............?bbbbb..ss..", "....sss."}},
      {"JavaScript: a pattern holding quotes",
       L"JScript.syx",
       {L"r = /^\\\"(.*)\\\"$/;", L"z = \"a\";"},
       {"....?bbbbbbbbbbb.", "....sss."}},
      {"JavaScript: a division is no pattern",
       L"JScript.syx",
       {L"a = b / c / d; e = \"/\";"},
       {"...................sss."}},
      {"TypeScript: a pattern with flags",
       L"TypeScript.syx",
       {L"let t = x.split(/'/g); u = 'v';"},
       {"................?bbb.......sss."}},
      {"Python: a raw string keeps an escaped quote",
       L"python.syx",
       {L"p = r\"\\d+\\\"\"", L"q = \"a\""},
       {"....??bbbbbb", "....sss"}},
      {"Python: a raw string after a word",
       L"python.syx",
       {L"return r'\\'' + x"},
       {".......??bbb...."}},
      {"Shell: a hash inside a word starts no comment",
       L"Shell.syx",
       {L"echo a#b", L"curl http://h/p#top # c", L"x=1 #c"},
       {"........", "....................ccc", "....cc"}},
      {"Shell: single quotes take no escapes",
       L"Shell.syx",
       {L"IFS='\\'", L"echo \"x\"", L"a='\\' b=\"c\""},
       {"....sss", ".....sss", "..sss...sss"}},
      {"Shell: a quote right after a word or a dollar opens a string",
       L"Shell.syx",
       {L"printf $'\\n'", L"echo x'y' z", L"echo 1"},
       {"........ssss", "......sss..", "......"}},
      {"C++: a raw string with a delimiter",
       L"Cpp.syx",
       {L"s = R\"xy( )\" )xy\"; t = \"a\";"},
       {"....??bbbbbbbbbbb......sss."}},
      {"C++: a raw string over rows",
       L"Cpp.syx",
       {L"s = R\"(", L"a \"b", L")\"; c = \"d\";"},
       {"....???", "bbbb", "bb......sss."}},
      {"JavaScript: a template string inside a template string",
       L"JScript.syx",
       {L"s = `a ${ `b` } c`; t = \"u\";"},
       {"....?bbbbbbbbbbbbb......sss."}},
      {"Shell: a variable holding a quoted variable",
       L"Shell.syx",
       {L"t=${1%\"${1##*[!/]}\"} # c", L"u=\"v\""},
       {"..??bbbbbbbbbbbbbbbb.ccc", "..sss"}},
      {"Shell: an escaped backquote inside backquotes",
       L"Shell.syx",
       {L"f=`cd \\`dirname $0\\`;pwd`/b", L"x=\"y\""},
       {"...........................", "..sss"}},
      {"Shell: a variable right after a word character", L"Shell.syx", {L"tar -x${v}f -"}, {"......??bb..."}},
      {"Shell: a command substitution opens no other block", L"Shell.syx", {L"v=`a ${r} b`"}, {"............"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::wstring text;
    // The line end goes before every row but the first, so the memo gets no extra row at the end.
    // An empty first row would leave the text empty and lose its separator, shifting the later
    // rows against Want; begin a case with a row that has text.
    for (const std::wstring& r : c.Rows) text += (text.empty() ? L"" : L"\r\n") + r;
    auto m = NewMemo(text);
    // A syntax that fails to load ends the whole test here, while a mismatch below lets the
    // remaining rows and cases run.
    ASSERT_TRUE(spans::LoadShipped(*m, c.Syntax));
    // Done before any row is read, because a row's classes depend on those above: Return the
    // sum."; in the first case is string up to its quote only through the row before it.
    syntaxclasses::Settle(*m);
    for (size_t r = 0; r < c.Rows.size(); ++r) {
      SCOPED_TRACE(testing::Message() << "row " << r << ": " << Narrow(c.Rows[r]));
      const int row = static_cast<int>(r);
      const std::string tokens = syntaxclasses::Tokenizer(*m, row), drawn = syntaxclasses::Renderer(*m, row);
      // The labels are padded to equal width, so the wanted string prints right under the one
      // received and differing columns line up.
      EXPECT_TRUE(Matches(c.Want[r], tokens)) << "tokenizer " << tokens << "\n     want " << c.Want[r];
      EXPECT_TRUE(Matches(c.Want[r], drawn)) << "renderer  " << drawn << "\n     want " << c.Want[r];
    }
  }
}

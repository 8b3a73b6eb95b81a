#include <gtest/gtest.h>

#include <string>

#include "common/unitRTF2HTML.h"
#include "platform/Exception.h"

namespace {

std::wstring Convert(const std::wstring& rtf, bool omitBody = true) {
  std::wstring html;
  RtfToHtml(rtf, omitBody, html);
  return html;
}

struct TRtfCase {
  const wchar_t* Rtf;
  const wchar_t* Html;  // with the body tag left out
};

void RunCases(std::initializer_list<TRtfCase> cases) {
  for (const TRtfCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Rtf)));
    EXPECT_EQ(Convert(c.Rtf), c.Html);
  }
}

}  // namespace

TEST(RtfToHtml, BoldGroupAndParagraphWithAndWithoutBody) {
  const std::wstring rtf = L"{\\rtf1\\ansi{\\b Hello} world\\par}";
  EXPECT_EQ(Convert(rtf), L"<b>\r\nHello</b>\r\n world<br />\r\n");
  EXPECT_EQ(Convert(rtf, false), L"<body><b>\r\nHello</b>\r\n world<br />\r\n</body>\r\n");
  EXPECT_EQ(Convert(L"{\\b}", false), L"<body><b></b>\r\n</body>\r\n");
  EXPECT_EQ(Convert(L""), L"");
}

TEST(RtfToHtml, FormattingWords) {
  RunCases({
      {L"{\\b a\\b0 b}", L"<b>\r\na</b>\r\nb"},
      {L"{\\b00 a}", L"<b>\r\na</b>\r\n"},  // only "0" turns it off
      {L"{\\B a}", L"<b>\r\na</b>\r\n"},    // words ignore case
      {L"{\\i a\\inone b}", L"<i>\r\na</i>\r\nb"},
      {L"{\\ul a\\ul0 b\\ul c\\ulnone d}", L"<u>\r\na</u>\r\nb<u>\r\nc</u>\r\nd"},
      {L"{\\b\\i a\\b0 b}", L"<b><i>\r\na</i>\r\n</b>\r\nb"},  // closing b closes what opened after it
      {L"{\\b\\ul\\i a\\plain b}", L"<b><u><i>\r\na</i>\r\n</u>\r\n</b>\r\nb"},
      {L"{\\pard a\\pard b}", L"<p>\r\na</p>\r\n<p>\r\nb</p>\r\n"},
      {L"{\\b\\par}", L"<b>\r\n<br />\r\n</b>\r\n"},
      {L"{\\fs24\\f0\\deff0\\uc1 a}", L"a"},  // known words without output
      {L"{\\unknown123 a}", L"a"},            // unknown words and their parameters vanish
      {L"{\\~a}", L""},                       // a control symbol's text is its parameter
  });
}

TEST(RtfToHtml, NestedGroupsAndUnclosedText) {
  RunCases({
      {L"{\\b a{\\i b}c}", L"<b>\r\na<i>\r\nb</i>\r\nc</b>\r\n"},
      {L"{\\b a", L"<b>\r\na</b>\r\n"},  // the end of the text closes the groups
      {L"x{a}y", L"a"},                  // text outside the outermost group is not converted
  });
}

TEST(RtfToHtml, CharactersEscapesAndBlanks) {
  RunCases({
      {L"{a<b>&\"c}", L"a&lt;b&gt;&amp;&quot;c"},
      {L"{caf\\'e9}", L"caf\u00E9"},
      {L"{\\'E9}", L"\u00E9"},
      {L"{a\\\\b\\{c\\}}", L"a\\b{c}"},
      {L"{a   b}", L"a\u00A0\u00A0 b"},
      {L"{a\r\nb}", L"ab"},
  });
}

TEST(RtfToHtml, ColourTable) {
  const std::wstring table = L"{\\colortbl ;\\red255\\green0\\blue0;\\red1\\green2\\blue171;}";
  RunCases({
      {(L"{" + table + L"\\cf1 X}").c_str(), L"<font color=\"#FF0000\">\r\nX</font>\r\n"},
      {(L"{" + table + L"\\cf2 X\\cf1 Y}").c_str(),
       L"<font color=\"#0102AB\">\r\nX</font>\r\n<font color=\"#FF0000\">\r\nY</font>\r\n"},
      {(L"{" + table + L"\\cf0 X}").c_str(), L"<font color=\"#000000\">\r\nX</font>\r\n"},  // the first ";"
      {(L"{" + table + L"\\cf3 X\\cf X}").c_str(), L"XX"},  // no such entry, no number
      {L"{{\\colortbl\\red255;;\\green255;}\\cf1 X}", L"<font color=\"#00FF00\">\r\nX</font>\r\n"},
      {L"{\\cf0 X}", L"X"},  // no table
  });
}

TEST(RtfToHtml, MalformedColourTableIsPassedOverQuietly) {
  RunCases({
      {L"{{\\colortbl;\\red255 junk\\green0\\blue0;}\\cf1 X}", L"<font color=\"#FF0000\">\r\nX</font>\r\n"},
      {L"{{\\colortbl;\\red255}\\cf1 X}", L"X"},  // an entry without ";" is dropped; the group still ends
      {L"{{\\colortbl;{\\*\\x }\\red9;}\\cf1 X}", L"<font color=\"#090000\">\r\nX</font>\r\n"},
  });
}

TEST(RtfToHtml, DestinationsAndTables) {
  RunCases({
      {L"{{\\*\\generator Riched20 10.0;}a}", L"a"},
      {L"{{\\*\\generator x \\{y\\};}a}", L"a"},  // escaped braces do not end the skip
      {L"{{\\fonttbl{\\f0\\fnil Arial;}{\\f1 Times;}}a}", L"a"},
      {L"{{\\stylesheet{\\s0 Normal;}}a}", L"Normal;a"},  // not a known destination
  });
}

TEST(RtfToHtml, ErrorsKeepThePartialResult) {
  std::wstring html;
  try {
    RtfToHtml(L"{\\b a}}b", false, html);
    FAIL() << "no error";
  } catch (const EConvertError&) {
    FAIL() << "wrong error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Mismatched curly brackets");
  }
  EXPECT_EQ(html, L"<body><b>\r\na</b>\r\n");

  for (const wchar_t* bad : {L"{a\\'zz}", L"{a\\'4}"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
    html = L"old";
    EXPECT_THROW(RtfToHtml(bad, true, html), EConvertError);
    EXPECT_EQ(html, L"a");
  }
}

TEST(RtfToHtml, UnicodeEscapesAndTheirFallback) {
  RunCases({
      {L"{\\rtf1\\uc1 caf\\u233?s}", L"caf\u00E9s"},
      {L"{caf\\u233?s}", L"caf\u00E9s"},           // one fallback character unless \uc says otherwise
      {L"{\\uc2 a\\u8364 EUb}", L"a\u20ACb"},       // the blank ends the number
      {L"{\\uc0 a\\u233 b}", L"a\u00E9b"},
      {L"{\\u-10179?\\u-8704?}", L"\U0001F600"},    // negative numbers; a pair of units
      {L"{\\u233\\'e9x}", L"\u00E9x"},               // an escape is one fallback character
      {L"{\\uc2\\u233\\'e9\\'e9x}", L"\u00E9x"},
      {L"{\\u233\\ul0 x}", L"\u00E9x"},             // so is a control word with its parameter
      {L"{\\uc2{\\uc1 \\u233??}\\u233??}", L"\u00E9?\u00E9"},  // \uc holds for its group
      {L"{\\b\\u233}", L"<b>\r\n\u00E9</b>\r\n"},  // a brace ends the fallback
      {L"{\\u99999?}", L"?"},                         // out of range: the fallback stays
      {L"{\\u x}", L"x"},                             // no number: an unknown word
  });
}

// Clipboard RTF comes from any program: a deep nesting of groups must convert, not exhaust the
// stack.
TEST(RtfToHtml, DeeplyNestedGroups) {
  const size_t depth = 15000;
  std::wstring rtf(depth, L'{');
  rtf += L"\\b x";
  EXPECT_EQ(Convert(rtf), L"<b>\r\nx</b>\r\n");
  rtf += std::wstring(depth, L'}');
  EXPECT_EQ(Convert(rtf, false), L"<body><b>\r\nx</b>\r\n</body>\r\n");
  EXPECT_THROW(Convert(rtf + L"}"), Exception);
}

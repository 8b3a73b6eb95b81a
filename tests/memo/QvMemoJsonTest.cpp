// JSON layout: minifying and pretty-printing as pure transforms (the documented cases, the string
// rule with escaped quotes and backslashes, real files and generated fixtures whose values a JSON
// parser compares, hostile text that must go through whole) and as editor commands (one undo
// step, the refused states, the whole text only when asked, a layout too large refused with a
// message and nothing changed).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Dialogs.h"
#include "platform/Win.h"

using memotest::NewMemoOnForm;
using memotest::Snap;
using memotest::TEditSnapshot;

namespace {

std::wstring Minified(const std::wstring& s) {
  std::wstring r = L"(unset)";
  TQvMemo::MinifyJSON(s, r);
  return r;
}

std::wstring Pretty(const std::wstring& s) {
  std::wstring r = L"(unset)";
  EXPECT_TRUE(TQvMemo::PrettyPrintJSON(s, r));
  return r;
}

std::string Utf8(const std::wstring& s) {
  if (s.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string Printable(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) {
    if (c == L'\t')
      out += "\\t";
    else if (c == L'\r')
      out += "\\r";
    else if (c == L'\n')
      out += "\\n";
    else
      out += c < 128 ? static_cast<char>(c) : '?';
  }
  return out;
}

TEST(JsonLayout, DocumentedCases) {
  struct {
    const char* Name;
    std::wstring In, Minified, Pretty;
  } cases[] = {
      {"object with an array", L"{\"a\":1,\"b\":[1,2]}", L"{\"a\":1,\"b\":[1,2]}",
       L"{\r\n\t\"a\": 1,\r\n\t\"b\": [\r\n\t\t1,\r\n\t\t2\r\n\t]\r\n}"},
      {"empty array", L"[]", L"[]", L"[\r\n\t\r\n]"},
      {"layout blanks outside strings", L" {\t\"k\" :\r\n [ 1 ,\u00A02 ] } ", L"{\"k\":[1,2]}",
       L"{\r\n\t\"k\": [\r\n\t\t1,\r\n\t\t2\r\n\t]\r\n}"},
      {"blanks and breaks inside strings stay", L"[\"a b\r\n\tc\" , \" \"]", L"[\"a b\r\n\tc\",\" \"]",
       L"[\r\n\t\"a b\r\n\tc\",\r\n\t\" \"\r\n]"},
      {"plain words", L"just some words", L"justsomewords", L"justsomewords"},
      {"a closer too many", L"]1,2", L"]1,2", L"\r\n]1,\r\n2"},
      {"nothing but blanks", L" \t\r\n ", L"", L""},
      {"control characters at the ends", L"\x01[1]\x02", L"\x01[1]\x02", L"[\r\n\t1\r\n]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Printable(c.Minified), Printable(Minified(c.In)));
    EXPECT_EQ(Printable(c.Pretty), Printable(Pretty(c.In)));
  }
}

TEST(JsonLayout, AQuoteEndsAStringOnlyAfterAnEvenRunOfBackslashes) {
  // Each input is a string followed by " , x"; the blanks inside the string must stay, those
  // after it must go. A quote after an odd run of backslashes is escaped and stays inside.
  struct {
    const char* Name;
    std::wstring String;
  } cases[] = {
      {"no backslash", L"\"a b\""},
      {"escaped quote", L"\"a\\\" b\""},
      {"escaped backslash", L"\"a b\\\\\""},
      {"escaped backslash, then an escaped quote", L"\"a\\\\\\\" b\""},
      {"two escaped backslashes", L"\"a b\\\\\\\\\""},
      {"an escaped quote at the start", L"\"\\\" b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring in = c.String + L" , x";
    EXPECT_EQ(Printable(c.String + L",x"), Printable(Minified(in)));
    EXPECT_EQ(Printable(c.String + L",\r\nx"), Printable(Pretty(in)));
    // A parser reads the same string value from the input and from both results.
    const auto want = nlohmann::json::parse(Utf8(L"[" + c.String + L"]"));
    EXPECT_EQ(want, nlohmann::json::parse(Utf8(L"[" + Minified(c.String) + L"]")));
  }
}

// The depth of the brackets open before each position of a laid-out text, outside strings.
// Returns, for every line that does not start inside a string, the depth its first character
// stands at (a closing bracket at the line's start counts as already closed).
std::vector<std::pair<int, int>> TabsAndDepths(const std::wstring& s) {
  std::vector<std::pair<int, int>> out;
  int depth = 0;
  bool inString = false, escaped = false, lineStart = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (lineStart && !inString) {
      size_t t = i;
      while (t < s.size() && s[t] == L'\t') ++t;
      const bool closes = t < s.size() && (s[t] == L']' || s[t] == L'}');
      out.emplace_back(static_cast<int>(t - i), std::max(closes ? depth - 1 : depth, 0));
    }
    lineStart = false;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == L'\\')
        escaped = true;
      else if (c == L'"')
        inString = false;
      continue;
    }
    if (c == L'"') inString = true;
    if (c == L'[' || c == L'{') ++depth;
    if (c == L']' || c == L'}') --depth;
    if (c == L'\n') lineStart = true;
  }
  return out;
}

// Pretty text parses to the input's value (or, for input no parser takes, is refused alike),
// minifies to the minified input byte for byte, has as many TABs on a line as the line's depth,
// and a second pass changes nothing.
void CheckLayout(const std::wstring& In, bool bCompareValues = true) {
  const std::wstring pretty = Pretty(In), minified = Minified(In);
  EXPECT_EQ(minified, Minified(pretty));
  EXPECT_EQ(pretty, Pretty(pretty)) << "a second pass";
  EXPECT_EQ(minified, Minified(minified));
  const std::string inUtf8 = Utf8(In), prettyUtf8 = Utf8(pretty);
  EXPECT_EQ(nlohmann::json::accept(inUtf8), nlohmann::json::accept(prettyUtf8));
  if (bCompareValues) {
    const auto a = nlohmann::json::parse(inUtf8, nullptr, false), b = nlohmann::json::parse(prettyUtf8, nullptr, false);
    EXPECT_EQ(a.is_discarded(), b.is_discarded());
    if (!a.is_discarded()) {
      EXPECT_EQ(a, b);
    }
  }
  int line = 0;
  for (const auto& [tabs, depth] : TabsAndDepths(pretty)) {
    ASSERT_EQ(depth, tabs) << "line " << line;
    ++line;
  }
}

TEST(JsonLayout, GeneratedFixturesKeepTheirValues) {
  std::wstring deep;
  for (int i = 0; i < 10000; ++i) deep += L"[";
  deep += L"{\"leaf\":\"x\"}";
  for (int i = 0; i < 10000; ++i) deep += L"]";
  struct {
    const char* Name;
    std::wstring Text;
    bool CompareValues;
  } cases[] = {
      {"escapes", L"{\"tab\":\"a\\tb\",\"quote\":\"say \\\"hi\\\"\",\"slash\":\"c:\\\\dir\\\\\",\"u\":\"\\u00e9\\u4e2d\"}", true},
      {"surrogate pairs", L"{\"emoji\":\"\\ud83d\\ude00\",\"raw\":\"\U0001F600\",\"mixed\":[\"\\uD834\\uDD1E\", 1]}", true},
      {"backslashes before quotes", L"[\"a\\\\\\\" b\",\"\\\\\",\"\\\\\\\\\",\"x\\\\\\\"\"]", true},
      {"forty-digit integers", L"{\"big\":1234567890123456789012345678901234567890,\"neg\":-1234567890123456789012345678901234567890}", true},
      {"out-of-range number", L"{\"huge\":1e400,\"tiny\":[1e-400]}", true},
      {"empty containers", L"{\"a\":{},\"b\":[],\"c\":[{},[[]]]}", true},
      {"ten thousand levels", deep, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CheckLayout(c.Text, c.CompareValues);
  }
  // The deep fixture by value too, one level at a time, without building the whole tree.
  const std::wstring pretty = Pretty(deep);
  EXPECT_TRUE(nlohmann::json::accept(Utf8(pretty)));
  EXPECT_EQ(deep, Minified(pretty));
}

TEST(JsonLayout, RealFilesKeepTheirValues) {
  // The iso-codes JSON files (scripts/setup.sh installs the package).
  const wchar_t* files[] = {L"iso_639-3.json", L"iso_3166-1.json", L"iso_4217.json", L"iso_15924.json"};
  for (const wchar_t* name : files) {
    const std::wstring path = std::wstring(L"Z:\\usr\\share\\iso-codes\\json\\") + name;
    SCOPED_TRACE(testing::PrintToString(path));
    const std::string bytes = testsupport::ReadBytes(path);
    ASSERT_FALSE(bytes.empty()) << "iso-codes is not installed: run scripts/setup.sh";
    CheckLayout(Wide(bytes));
  }
}

TEST(JsonLayout, HostileTextGoesThroughWhole) {
  std::wstring megaRow(1 << 20, L'x');
  for (size_t i = 0; i < megaRow.size(); i += 97) megaRow[i] = L',';
  std::wstring binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<wchar_t>((i * 7919) & 0xFFFF);
  struct {
    const char* Name;
    std::wstring Text;
  } cases[] = {
      {"unclosed string", L"{\"a\":\"never closed , [ ] {"},
      {"string ending in a backslash", L"[\"abc\\"},
      {"stray brackets", L"]]}{[,:,]"},
      {"NUL characters", std::wstring(L"[1,\0,\"a\0b\"]", 12)},
      {"lone surrogates", L"[\"\xD800\",\xDC00,\"\\ud800\"]"},
      {"one row of a megabyte", megaRow},
      {"binary", binary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring minified = Minified(c.Text), pretty = Pretty(c.Text);
    // Minifying drops only layout blanks outside strings; pretty text minifies back to it (less
    // what trimming the ends drops).
    EXPECT_LE(minified.size(), c.Text.size());
    std::wstring nonBlank;
    for (wchar_t ch : c.Text)
      if (ch != L' ' && ch != L'\t' && ch != L'\r' && ch != L'\n' && ch != 0xA0) nonBlank += ch;
    std::wstring minifiedNonBlank;
    for (wchar_t ch : minified)
      if (ch != L' ' && ch != L'\t' && ch != L'\r' && ch != L'\n' && ch != 0xA0) minifiedNonBlank += ch;
    EXPECT_EQ(nonBlank, minifiedNonBlank) << "only blanks may go";
    const std::wstring back = Minified(pretty);
    EXPECT_NE(minified.find(back), std::wstring::npos) << "pretty text is the minified text less its trimmed ends";
  }
}

TEST(JsonLayout, ALayoutTooLargeToHoldIsRefused) {
  // 100,000 nested brackets would need about ten thousand million TABs.
  const std::wstring deep(100000, L'[');
  std::wstring out = L"kept";
  EXPECT_FALSE(TQvMemo::PrettyPrintJSON(deep, out));
  EXPECT_EQ(L"kept", out);
  EXPECT_GT(TQvMemo::PrettyPrintJSONLength(deep), 4000000000ULL);
}

// ---- The commands ----------------------------------------------------------------------------------

std::string Macro(TQvMemo& m) {
  std::string out;
  for (const std::wstring& s : m.GetMacroHolder()->GetItems())
    for (wchar_t c : s) out += static_cast<char>(c);
  return out;
}

TEST(JsonCommands, ReplaceTheSelectionInOneUndoStep) {
  struct {
    const char* Name;
    const wchar_t* Text;
    int SX, SY, EX, EY;  // the selection (SX < 0: none)
    bool Pretty, All;
    const wchar_t* Rows;  // joined with "|"; nullptr: unchanged
  } cases[] = {
      {"pretty, selection", L"x = {\"a\":[1,2]};", 4, 0, 15, 0, true, false,
       L"x = {|\t\"a\": [|\t\t1,|\t\t2|\t]|};"},
      {"minify, selection over rows", L"[\r\n  1,\r\n  \"a b\"\r\n]", 0, 0, 1, 3, false, false, L"[1,\"a b\"]"},
      {"pretty, whole text asked", L"{\"k\":true}", -1, 0, 0, 0, true, true, L"{|\t\"k\": true|}"},
      {"minify, whole text asked", L"[ 1 ,\r\n 2 ]", -1, 0, 0, 0, false, true, L"[1,2]"},
      {"minify, nothing selected, whole text not asked", L"[ 1 ]", -1, 0, 0, 0, false, false, nullptr},
      {"pretty, nothing selected, whole text not asked", L"[1]", -1, 0, 0, 0, true, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    if (c.SX >= 0) m.SetSelection2(c.SX, c.SY, c.EX, c.EY, false, false);
    m.SetRecordMacro(true);
    const TEditSnapshot before = Snap(m);
    if (c.Pretty)
      m.acnJSONPrettyPrint(c.All);
    else
      m.acnJSONMinify(c.All);
    EXPECT_EQ("", Macro(m)) << "no macro step";
    if (!c.Rows) {
      EXPECT_EQ(before.Rows, Snap(m).Rows);
      EXPECT_EQ(0, m.GetUndoList()->GetCount());
      continue;
    }
    const TEditSnapshot after = Snap(m);
    EXPECT_EQ(std::wstring(c.Rows), after.Rows);
    ASSERT_EQ(1, m.GetUndoList()->GetCount());
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows);
    m.Redo();
    EXPECT_EQ(after.Rows, Snap(m).Rows);
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows);
  }
}

TEST(JsonCommands, RefusedStatesChangeNothing) {
  for (char letter : std::string("RDH")) {
    for (bool pretty : {true, false}) {
      SCOPED_TRACE(std::string(1, letter) + (pretty ? " pretty" : " minify"));
      auto f = NewMemoOnForm(L"{ \"a\" : [ 1 , 2 ] }");
      TQvMemo& m = *f.Memo;
      const TEditSnapshot before = Snap(m);
      if (letter == 'R') m.SetReadOnly(true);
      if (letter == 'D') m.SetTextDiffMode(true);
      if (letter == 'H') TQvMemoTestPeer::HexView(m) = true;
      if (pretty)
        m.acnJSONPrettyPrint(true);
      else
        m.acnJSONMinify(true);
      TQvMemoTestPeer::HexView(m) = false;
      EXPECT_EQ(before.Rows, Snap(m).Rows);
      EXPECT_EQ(0, m.GetUndoList()->GetCount());
    }
  }
}

TEST(JsonCommands, ALayoutTooLargeSaysSoAndChangesNothing) {
  std::vector<std::wstring> messages;
  const TPromptAnswerer previous = SetPromptAnswerer([&](const TPromptRequest& r) {
    messages.push_back(r.Text);
    return mrOk;
  });
  auto f = NewMemoOnForm(std::wstring(100000, L'{'));
  TQvMemo& m = *f.Memo;
  const TEditSnapshot before = Snap(m);
  m.acnJSONPrettyPrint(true);
  SetPromptAnswerer(previous);
  EXPECT_EQ(before.Rows, Snap(m).Rows);
  EXPECT_EQ(0, m.GetUndoList()->GetCount());
  EXPECT_FALSE(m.GetModified());
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::wstring::npos, messages[0].find(L"Nothing was changed"));
}

}  // namespace

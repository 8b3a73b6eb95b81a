// The parameter hint's text work without an editor: which call the caret stands in and at which
// argument, which signatures a hint list gives for it, which is shown first, and how it is cut
// around the current parameter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo/editor/ParamHintText.h"

namespace {

// A row with "|" at the caret.
struct TMarked {
  std::wstring Row;
  int Caret = 0;
};

TMarked Mark(const std::wstring& s) {
  TMarked m;
  const size_t bar = s.find(L'|');
  m.Row = s.substr(0, bar) + (bar == std::wstring::npos ? L"" : s.substr(bar + 1));
  m.Caret = bar == std::wstring::npos ? static_cast<int>(s.size()) : static_cast<int>(bar);
  return m;
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST(ParamHintText, TheCallAroundTheCaret) {
  struct TCase {
    const wchar_t* marked;
    int open;  // -1: no call
    const wchar_t* name;
    int parameter;
  };
  const TCase cases[] = {
      {L"printf(|", 6, L"printf", 0},
      {L"printf(|)", 6, L"printf", 0},  // the closing character right of the caret does not count
      {L"printf(a, b|", 6, L"printf", 1},
      {L"x = obj.method(a, |", 14, L"obj.method", 1},
      {L"  if (max(a, |", 9, L"max", 1},  // the innermost open list
      {L"printf(a|, b, c)", 6, L"printf", 0},  // delimiters right of the caret do not count
      {L"printf(a, b)|", -1, L"", 0},  // just closed
      {L"max(a, f(b)|", -1, L"", 0},  // after a closed nested call
      {L"max(a, f(b), |", -1, L"", 0},
      {L"no call here|", -1, L"", 0},
      {L"|printf(a", -1, L"", 0},  // the caret before the call
      {L"(a, |", 0, L"", 1},       // an opening character without a name
      {L"f (a|", 2, L"", 0},       // a blank between name and list ends the name
      {L"a = b+sum(x|", 9, L"sum", 0},
      // Square brackets: their contents do not count, wherever they stand.
      {L"f(a[1, 2], |", 1, L"f", 1},
      {L"f(a[g(1, 2)], |", 1, L"f", 1},
      {L"f(a[x[1, 2], 3], b, |", 1, L"f", 2},
      {L"f(a, b|[1, 2, 3])", 1, L"f", 1},    // brackets right of the caret leave the column alone
      {L"f(x[1], y, |z[2, 3, 4])", 1, L"f", 2},
      {L"arr[1](x, |", 6, L"arr[]", 1},       // the name keeps its brackets, emptied
      {L"f(a[1, |", 1, L"f", 0},              // the caret inside an open bracket: its argument
      // Quoted text: its commas, brackets and blanks are text.
      {L"printf(\"%d, %d\", |", 6, L"printf", 1},
      {L"printf(\"a(b\", |", 6, L"printf", 1},
      {L"printf(\")\", |", 6, L"printf", 1},
      {L"f('[', x, |", 1, L"f", 2},
      {L"f(\"a\\\", b\", |", 1, L"f", 1},      // an escaped quote does not end the string
      {L"printf(\"x, |", 6, L"printf", 0},     // the caret inside an unfinished string
      {L"f(don't, |", 1, L"f", 1},             // an apostrophe inside a word is no quote
      // Runs of blanks: five end the search, four do not.
      {L"f(a,    |", 1, L"f", 1},
      {L"f(a,     |", -1, L"", 0},
      {L"f(\"     \", |", 1, L"f", 1},          // blanks inside a string are text
      // A caret beyond the row's end stands at its end.
      {L"f(a, b", 1, L"f", 1},
  };
  const TParamHintChars chars;
  for (const TCase& c : cases) {
    const TMarked m = Mark(c.marked);
    SCOPED_TRACE(Narrow(c.marked));
    const int caret = std::wstring(c.marked).find(L'|') == std::wstring::npos ? 100 : m.Caret;
    const TCallAtCaret call = FindCallAtCaret(m.Row, caret, chars);
    EXPECT_EQ(c.open, call.Open);
    if (c.open >= 0) {
      EXPECT_EQ(std::wstring(c.name), call.Name);
      EXPECT_EQ(c.parameter, call.Parameter);
    }
  }
}

TEST(ParamHintText, ALanguagesOwnCharactersFindItsCalls) {
  struct TCase {
    const wchar_t* marked;
    wchar_t start, end, write;
    int open, parameter;
  };
  const TCase cases[] = {
      {L"Copy(s; |", L'(', L')', L';', 4, 1},
      {L"Copy(s, |", L'(', L')', L';', 4, 0},   // a comma is no delimiter there
      {L"call[x; y; |", L'[', L']', L';', 4, 2},  // square brackets as the list: not skipped
      {L"call[x] |", L'[', L']', L';', -1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.marked));
    TParamHintChars chars;
    chars.Start = c.start;
    chars.End = c.end;
    chars.WriteDelimiter = c.write;
    const TMarked m = Mark(c.marked);
    const TCallAtCaret call = FindCallAtCaret(m.Row, m.Caret, chars);
    EXPECT_EQ(c.open, call.Open);
    if (c.open >= 0) EXPECT_EQ(c.parameter, call.Parameter);
  }
}

TEST(ParamHintText, SignaturesOfANameFromTheHintList) {
  const std::vector<std::wstring> hints = {
      L"printf=int printf(const char *format, ...)",
      L"sprintf=int sprintf(char *s, const char *format, ...)",
      L"max=max(a, b)",
      L"max3=MAX(a, b, c)",
      L"sqrt=sqrt(x)\u00A6The square root of x",
      L"tag=tag(a, b)\u00A6Described (with brackets) here",
      L"strcpy=char *strcpy(char *dst, const char *src)",  // a pointer type is no plain return type
      L"pow=double pow(x, y)",
      L"noargs=noargs()",
      L"broken=nothing to see",
  };
  struct TCase {
    const wchar_t* key;
    std::vector<std::wstring> want;
  };
  const TCase cases[] = {
      {L"printf(", {L"const char *format, ..."}},   // the return type before the name is skipped
      {L"f(", {}},                                   // the end of a longer name is not the name
      {L"max(", {L"a, b", L"a, b, c"}},              // case-insensitive, in list order
      {L"sqrt(", {L"x"}},                            // the description goes
      {L"tag(", {L"a, b"}},
      {L"strcpy(", {}},
      {L"pow(", {L"x, y"}},
      {L"noargs(", {}},                              // no parameters: nothing to show
      {L"unknown(", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.key));
    EXPECT_EQ(c.want, SignaturesFromHintList(hints, c.key, false, TParamHintChars{}));
  }
}

TEST(ParamHintText, ASignatureHelpListNeedNotNameTheFunction) {
  // A server's entries are signatures themselves; default values must not split them.
  const std::vector<std::wstring> server = {L"join(a, b=1)", L"other(x, y, z)", L"no brackets"};
  EXPECT_EQ((std::vector<std::wstring>{L"a, b=1", L"x, y, z"}),
            SignaturesFromHintList(server, L"join(", true, TParamHintChars{}));
  // The same list as hint entries: only the named one.
  EXPECT_EQ((std::vector<std::wstring>{L"a, b=1"}), SignaturesFromHintList(server, L"join(", false, TParamHintChars{}));
}

TEST(ParamHintText, SignaturesFromTheHostsHintString) {
  EXPECT_EQ((std::vector<std::wstring>{L"AItem: string", L"AItem: string; Index: Integer"}),
            SignaturesFromHintString(L"Add(AItem: string)\u00A6Add(AItem: string; Index: Integer)\u00A6"
                                     L"Add(AItem: string)",
                                     L'('));
  EXPECT_EQ((std::vector<std::wstring>{}), SignaturesFromHintString(L"", L'('));
  EXPECT_EQ((std::vector<std::wstring>{}), SignaturesFromHintString(L"Clear()", L'('));
}

TEST(ParamHintText, TheSignatureWithMostParametersComesFirst) {
  struct TCase {
    std::vector<std::wstring> list, want;
    int longest;
  };
  const TCase cases[] = {
      {{L"a", L"a, b, c", L"a, b"}, {L"a, b, c", L"a", L"a, b"}, 0},
      {{L"a, b", L"x, y"}, {L"a, b", L"x, y"}, 0},                     // the first of equals stays
      {{L"a_very_long_name", L"a, b"}, {L"a, b", L"a_very_long_name"}, 1},  // the longest follows the move
      {{L"a, b", L"long_name_x, y"}, {L"a, b", L"long_name_x, y"}, 1},
      {{}, {}, 0},
  };
  for (const TCase& c : cases) {
    std::vector<std::wstring> list = c.list;
    const int longest = OrderSignatures(list);
    EXPECT_EQ(c.want, list);
    EXPECT_EQ(c.longest, longest);
  }
}

TEST(ParamHintText, TheSignatureIsCutAroundTheCurrentParameter) {
  struct TCase {
    const wchar_t* signature;
    int parameter;
    const wchar_t *part1, *part2, *part3;
    int active;
  };
  const TCase cases[] = {
      {L"int a, int b, int c", 0, L"", L"int a,", L" int b, int c", 2},
      {L"int a, int b, int c", 1, L"int a,", L" int b,", L" int c", 2},
      {L"int a, int b, int c", 2, L"int a, int b,", L" int c", L"", 2},
      {L"int a, int b, int c", 3, L"", L"int a, int b, int c", L"", 4},  // a fourth argument: nothing bold
      {L"a; b", 1, L"a;", L" b", L"", 2},                                 // the signature delimiter counts too
      {L"x", 0, L"", L"x", L"", 2},
      {L"a,", 1, L"a,", L"", L"", 1},                                      // an empty parameter: the part before it
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.signature) + " #" + std::to_string(c.parameter));
    const TSignatureParts p = CutSignature(c.signature, c.parameter, TParamHintChars{});
    EXPECT_EQ(std::wstring(c.part1), p.Part1);
    EXPECT_EQ(std::wstring(c.part2), p.Part2);
    EXPECT_EQ(std::wstring(c.part3), p.Part3);
    EXPECT_EQ(c.active, p.Active);
  }
}

TEST(ParamHintText, FurtherSignaturesShowTheirParametersAndTheClosingBracket) {
  EXPECT_EQ(L"a)", OtherSignatureText(L"a"));
  EXPECT_EQ(L"a, b)", OtherSignatureText(L"a, b"));
  EXPECT_EQ(L"*cb)", OtherSignatureText(L"int (*cb)(int)"));
}

TEST(ParamHintText, TheObjectAndMethodTheCommandAsksFor) {
  struct TCase {
    const wchar_t* marked;
    bool found;
    const wchar_t *object, *method;
  };
  const TCase cases[] = {
      {L"  x = obj.Method(a, |", true, L"obj.", L"Method"},
      {L"  Method(a|", true, L"", L"Method"},
      {L"Method(|", true, L"", L"Method"},
      {L"f(g(|", true, L"", L"g"},  // the nearest opening bracket
      {L"a+b->call(|", true, L"a+b->", L"call"},
      {L"no call|", false, L"", L""},
      {L"|f(", false, L"", L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.marked));
    const TMarked m = Mark(c.marked);
    std::wstring object, method;
    EXPECT_EQ(c.found, MethodAtCaret(m.Row, m.Caret, L'(', object, method));
    EXPECT_EQ(std::wstring(c.object), object);
    EXPECT_EQ(std::wstring(c.method), method);
  }
}

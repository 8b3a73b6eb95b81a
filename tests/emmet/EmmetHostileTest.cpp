// Abbreviations no one should type: each ends with an answer or with "not an abbreviation"
// (an empty text, or EEmmetError with a message), never with a crash, a hang or another error.
#include <random>

#include "EmmetFixture.h"
#include "HangGuard.h"

using emmettest::EmmetTest;
using emmettest::Narrow;

namespace {

std::wstring Repeat(const std::wstring& s, size_t n) {
  std::wstring out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST_F(EmmetTest, HostileAbbreviationsEndSoundly) {
  std::vector<std::wstring> inputs = {
      Repeat(L"(", 10000) + L"p" + Repeat(L")", 10000),  // 10,000 nested groups
      Repeat(L"(", 10000),                                // and unclosed
      Repeat(L"div>", 5000) + L"p",                       // children nested 5,000 deep
      Repeat(L"^", 3000) + L"p",
      L"a[href='x title=y", L"a[x=\"y z", L"p{never closed", L"p\"open", L"[[[[[[", L"}}}]]])))",
      L"li*99999999999999999999", L"li$@99999999999999999999*3", L"li$@-99999999999999999999*2",
      L"lorem99999999999999999999", L"(p>lorem999999)*3", L"self*1000", L"ping>pong>self",
      L"(li*1000)*1000", L"((b*1000)*1000)*1000", L"$$$$$$$$$$$$$$$$$$$$*1000", L"${${${", L"@@@@*-*",
  };
  // Random text from the abbreviation alphabet, and random code units (binary junk, NUL and
  // lone surrogates among them), from a fixed seed.
  std::mt19937 random(20261218);
  const std::wstring alphabet = L"ab$@#.*+>^()[]{}\"'=-|0123456789 \\nt";
  for (int i = 0; i < 300; ++i) {
    std::wstring s;
    const int length = 1 + static_cast<int>(random() % 60);
    for (int k = 0; k < length; ++k) s += alphabet[random() % alphabet.size()];
    inputs.push_back(s);
  }
  for (int i = 0; i < 100; ++i) {
    std::wstring s;
    const int length = 1 + static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) s += static_cast<wchar_t>(random() % 0x10000);
    inputs.push_back(s);
  }
  const std::wstring syntaxes[] = {L"plain", L"html", L"css", L"md"};
  const std::wstring selections[] = {L"", L"one\r\ntwo\r\nthree"};
  testsupport::THangGuard guard("hostile abbreviations", 300000);
  int refused = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::wstring& syntax = syntaxes[i % 4];
    const std::wstring& selection = selections[(i / 4) % 2];
    SCOPED_TRACE("input " + std::to_string(i) + " in " + Narrow(syntax));
    try {
      const std::wstring r = Expand(inputs[i], syntax, selection);
      EXPECT_LE(r.size(), TEmmet::kMaxOutputLength);
    } catch (const EEmmetError& e) {
      EXPECT_FALSE(e.Message().empty());
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);  // the million-element inputs among them are refused
  // The object is still sound afterwards.
  EXPECT_EQ(Narrow(Expand(L"ul>li*2")), "<ul>\r\n\t<li>${1}</li>\r\n\t<li>${2}</li>\r\n</ul>");
}

TEST_F(EmmetTest, DeepNestingIsNoAbbreviationButModestNestingWorks) {
  EXPECT_EQ(Narrow(Expand(Repeat(L"(", 10000) + L"p" + Repeat(L")", 10000))), "");
  EXPECT_EQ(Narrow(Expand(Repeat(L"(", 20) + L"p" + Repeat(L")", 20))), "<p>${1}</p>");
  const std::wstring deep = Expand(Repeat(L"b>", 30) + L"i");
  EXPECT_NE(deep.find(L"<i>${1}</i>"), std::wstring::npos);
}

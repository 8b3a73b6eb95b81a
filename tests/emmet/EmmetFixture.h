#pragma once
// A headless expander over a small data file written for the test: a syntax "plain" with only a
// type, an "html" with filters, aliases and snippets that extends "xml", a style sheet and a text
// syntax. The filler words are the test's own, drawn by a seeded generator.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "TestSupport.h"
#include "emmet/Emmet.h"
#include "platform/SysUtils.h"

namespace emmettest {

inline const wchar_t kSnippets[] =
    L"[plain]\r\n"
    L"type=xml\r\n"
    L"[html]\r\n"
    L"type=xml\r\n"
    L"filters=html\r\n"
    L"extends=xml\r\n"
    L"[abbreviations-html]\r\n"
    L"bq=blockquote\r\n"
    L"self=self\r\n"
    L"ping=pong\r\n"
    L"pong=ping\r\n"
    L"img=<img src=\"\" alt=\"\" />\r\n"
    L"link=<a href=\"\">\r\n"
    L"[abbreviations-xml]\r\n"
    L"only=<only>\r\n"
    L"[snippets-html]\r\n"
    L"snip=<i>${1:one}</i>${2:two}${1}\r\n"
    L"nine=${9:z}\r\n"
    L"open=${1:x\r\n"
    L"named=${name:x}\r\n"
    L"[elementmap]\r\n"
    L"ul=li\r\n"
    L"[css]\r\n"
    L"type=css\r\n"
    L"[snippets-css]\r\n"
    L"bdrs=border-radius:|\r\n"
    L"[md]\r\n"
    L"type=md\r\n"
    L"[snippets-md]\r\n"
    L"note=Note:@l4\r\n";

inline const wchar_t kWords[] = L"alpha\r\nbeta\r\ngamma\r\ndelta\r\nepsilon\r\nzeta\r\n";

class EmmetTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(kSnippets, kWords); }

  // A new expander over the given data file and word file (none when Words is null).
  void Make(const std::wstring& Snippets, const wchar_t* Words) {
    const std::wstring ini = FDir.File(L"Snippets.ini");
    const std::wstring lorem = FDir.File(L"Lorem.txt");
    testsupport::WriteBytes(ini, UTF8Encode(Snippets));
    DeleteFileW(lorem.c_str());
    if (Words) testsupport::WriteBytes(lorem, UTF8Encode(Words));
    FEmmet = std::make_unique<TEmmet>(ini, lorem);
    auto generator = std::make_shared<std::mt19937>(1234);
    FEmmet->SetRandom([generator](int Range) { return static_cast<int>((*generator)() % Range); });
  }

  static TExpandOptions Indexed() {
    TExpandOptions opt;
    opt.AlwaysReturnIndexedTabStops = true;
    return opt;
  }

  std::wstring Expand(const std::wstring& Abbreviation, const std::wstring& Syntax = L"plain",
                      const std::wstring& Selection = L"", const TExpandOptions& Opt = Indexed()) {
    FSection.clear();
    FMultiCursor = false;
    return FEmmet->ExpandAbbreviation(Abbreviation, Syntax, Selection, FSection, FMultiCursor, Opt);
  }

  std::wstring ExpandDefault(const std::wstring& Abbreviation, const std::wstring& Syntax) {
    return FEmmet->ExpandAbbreviation(Abbreviation, Syntax, L"", FSection, FMultiCursor);
  }

  testsupport::TempDir FDir;
  std::unique_ptr<TEmmet> FEmmet;
  std::wstring FSection;
  bool FMultiCursor = false;
};

inline std::string Narrow(const std::wstring& s) { return UTF8Encode(s); }

// The words of a filler text, split at blanks and line breaks.
inline std::vector<std::wstring> Words(const std::wstring& text) {
  std::vector<std::wstring> words;
  std::wstring w;
  for (wchar_t c : text) {
    if (c == L' ' || c == L'\r' || c == L'\n' || c == L'\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

}  // namespace emmettest

// The shipped syntax files on real code: for each language a sample written for Fenwix is read
// with its shipped syntax, and the comments, strings, blocks and here-documents the row states
// give are compared with a span file checked by hand (tests/fixtures/syntax/*.spans).
//
// To write the span files anew after a deliberate change, run this test with
// FENWIX_WRITE_SPANS=1 and read the differences before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"

using memotest::NewMemo;

namespace {

struct TSample {
  const wchar_t* Syntax;  // file in data/Syntax
  const wchar_t* Sample;  // file in tests/fixtures/syntax
};

const TSample kSamples[] = {
    {L"Batch.syx", L"Batch.bat"},       {L"Cpp.syx", L"Cpp.cpp"},
    {L"CSharp.syx", L"CSharp.cs"},      {L"css.syx", L"css.css"},
    {L"Go.syx", L"Go.go"},              {L"html.syx", L"html.html"},
    {L"INI.syx", L"INI.ini"},           {L"Java.syx", L"Java.java"},
    {L"JScript.syx", L"JScript.js"},    {L"JSON.syx", L"JSON.json"},
    {L"Lua.syx", L"Lua.lua"},           {L"Makefile.syx", L"Makefile.mk"},
    {L"Markdown.syx", L"Markdown.md"},  {L"Pascal.syx", L"Pascal.pas"},
    {L"Perl.syx", L"Perl.pl"},          {L"PHP.syx", L"PHP.php"},
    {L"PlainText.syx", L"PlainText.txt"}, {L"python.syx", L"python.py"},
    {L"Rust.syx", L"Rust.rs"},          {L"Shell.syx", L"Shell.sh"},
    {L"SQL.syx", L"SQL.sql"},           {L"TypeScript.syx", L"TypeScript.ts"},
    {L"XML.syx", L"XML.xml"},           {L"YAML.syx", L"YAML.yaml"},
};

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring SpanFileName(const std::wstring& sample) {
  return sample.substr(0, sample.rfind(L'.')) + L".spans";
}

}  // namespace

TEST(ShippedSyntaxSpans, EverySampleReadsAsItsHandCheckedSpanFile) {
  const bool write = std::getenv("FENWIX_WRITE_SPANS") != nullptr;
  for (const TSample& s : kSamples) {
    SCOPED_TRACE(Narrow(s.Sample));
    const std::string text = testsupport::ReadBytes(testsupport::FixturePath(L"syntax\\" + std::wstring(s.Sample)));
    ASSERT_NE("<missing>", text);
    auto m = NewMemo(spans::CrLf(text));
    ASSERT_TRUE(spans::LoadShipped(*m, s.Syntax));
    const std::string got = spans::Describe(*m, Narrow(s.Sample));
    const std::wstring spanFile = testsupport::FixturePath(L"syntax\\" + SpanFileName(s.Sample));
    if (write) testsupport::WriteBytes(spanFile, got);
    EXPECT_EQ(testsupport::ReadBytes(spanFile), got);
  }
}

// Every file of the folder is in the table above, so a new language cannot ship unchecked.
TEST(ShippedSyntaxSpans, EveryShippedSyntaxHasASample) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((spans::SyntaxFolder() + L"*.syx").c_str(), &fd);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  std::vector<std::wstring> missing;
  do {
    bool found = false;
    for (const TSample& s : kSamples) found |= _wcsicmp(s.Syntax, fd.cFileName) == 0;
    if (!found) missing.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  EXPECT_TRUE(missing.empty()) << Narrow(missing.empty() ? L"" : missing.front());
}

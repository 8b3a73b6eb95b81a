// The named colours of CSS the main window keeps.
#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "platform/StringList.h"

namespace {

// Fills a string list through FillHTMLColorNames and checks its count, its ends, its order, the
// form of each line and the lookup of values by name.
TEST(HtmlColorNames, AllOneHundredFortyEightInOrderWithBothGreySpellings) {
  TStringList names;
  FillHTMLColorNames(names);
  ASSERT_EQ(names.GetCount(), 148);
  EXPECT_EQ(names.Get(0), L"aliceblue=#f0f8ff");
  EXPECT_EQ(names.Get(147), L"yellowgreen=#9acd32");
  for (int i = 1; i < names.GetCount(); ++i) EXPECT_LT(names.Get(i - 1), names.Get(i));
  for (int i = 0; i < names.GetCount(); ++i) {
    const std::wstring line = names.Get(i);
    const size_t eq = line.find(L"=#");
    ASSERT_NE(eq, std::wstring::npos) << i;
    // The form is the name, "=#" and six digits: in "aliceblue=#f0f8ff" the "=#" is at 9 and the
    // length is 17, which is 9 + 8.
    EXPECT_EQ(line.size(), eq + 8) << line;
    for (wchar_t c : line) EXPECT_FALSE(c >= L'A' && c <= L'Z') << line;
  }
  for (const wchar_t* n : {L"rebeccapurple", L"grey", L"gray", L"darkslategrey", L"lightgrey", L"dimgrey"})
    EXPECT_FALSE(names.GetValue(n).empty()) << n;
  EXPECT_EQ(names.GetValue(L"rebeccapurple"), L"#663399");
  EXPECT_EQ(names.GetValue(L"lightgrey"), names.GetValue(L"lightgray"));
}

}  // namespace

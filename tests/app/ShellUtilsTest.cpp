// The shell's small shared routines: numbers, hex texts, file names, line breaks, file sizes,
// environment and shell file operations.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/ShellUtils.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"

namespace {

// The fallback 7 differs from each number that parses here, so a 7 can come only from the default.
// The last text is a well-formed number but too large for a 32-bit int.
TEST(ShellUtils, StrToIntDefaultNeverFails) {
  struct TCase {
    const wchar_t* Text;
    int Expected;
  } cases[] = {{L"15", 15}, {L"-3", -3}, {L"", 7}, {L"fifteen", 7}, {L"1.5", 7}, {L"99999999999", 7}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(StrToIntDefault(c.Text, 7), c.Expected);
  }
}

TEST(ShellUtils, HexTexts) {
  std::wstring text;
  HexToText(L"00410042004", 4, text);  // the short rest is ignored
  EXPECT_EQ(text, L"AB");
  text.clear();
  // Two digits make one character here: 4a is J and 6B is k, in either letter case.
  HexToText(L"4a6B", 2, text);
  EXPECT_EQ(text, L"Jk");
  text.clear();
  EXPECT_THROW(HexToText(L"41zz", 2, text), EConvertError);
  // The group has its full two digits, so it is the sign that must be refused, not the length.
  EXPECT_THROW(HexToText(L"-1", 2, text), EConvertError);

  EXPECT_TRUE(IsHexString(L""));
  // Spaces and an odd digit count pass, while the tab below does not.
  EXPECT_TRUE(IsHexString(L"0A ff 9"));
  EXPECT_FALSE(IsHexString(L"0x1"));
  EXPECT_FALSE(IsHexString(L"12\t34"));
}

TEST(ShellUtils, ValidFileNames) {
  for (const wchar_t* ok : {L"C:\\notes.txt", L"a b.txt", L"\\\\server\\share\\x"}) EXPECT_TRUE(IsValidFileName(ok)) << ok;
  for (const wchar_t* bad : {L"", L"a*.txt", L"a?.txt", L"a/b", L"<a>", L"\"a\"", L"a|b"})
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
}

TEST(ShellUtils, NormalizeLineBreaks) {
  struct TCase {
    const wchar_t* Text;
    const wchar_t* Expected;
  } cases[] = {
      {L"a\rb\n", L"a\r\nb"},  // grew and ends with the new break: that break goes
      {L"a\r\nb\r\n", L"a\r\nb\r\n"},
      {L"a\nb\rc", L"a\r\nb\r\nc"},
      {L"\r\r\n\n", L"\r\n\r\n"},
      {L"", L""},
      {L"abc", L"abc"},
  };
  // In the fourth row CR, CRLF and LF give three breaks, six characters from four; the text grew,
  // so the last break goes and two remain. The second row keeps its final break because its length
  // stays the same.
  for (const TCase& c : cases) {
    std::wstring out;
    NormalizeLineBreaks(c.Text, out);
    EXPECT_EQ(out, c.Expected);
  }
}

TEST(ShellUtils, FileSizeEnvironmentAndShellOperations) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"a.txt"), "12345"));
  EXPECT_EQ(GetFileSizeByName(dir.File(L"a.txt")), 5);
  // a.txt is the only match for the pattern, hence its size.
  EXPECT_EQ(GetFileSizeByName(dir.File(L"*.txt")), 5);
  EXPECT_EQ(GetFileSizeByName(dir.File(L"none.txt")), -1);

  std::wstring value = L"stale";
  SetEnvironmentVariableW(L"FENWIX_TEST_VAR", L"yes");
  GetEnvVariable(L"FENWIX_TEST_VAR", value);
  EXPECT_EQ(value, L"yes");
  SetEnvironmentVariableW(L"FENWIX_TEST_VAR", nullptr);
  // value still holds "yes" here, so the empty result shows that a missing variable clears it.
  GetEnvVariable(L"FENWIX_TEST_VAR", value);
  EXPECT_EQ(value, L"");

  EXPECT_TRUE(ShellFileOperation(nullptr, dir.File(L"a.txt"), dir.File(L"b.txt"), sfoCopy, false, kQuietDeleteFlags));
  EXPECT_TRUE(FileExists(dir.File(L"b.txt")));
  // Needs the copy made above; a delete has no target, so that name is empty.
  EXPECT_TRUE(ShellFileOperation(nullptr, dir.File(L"b.txt"), std::wstring(), sfoDelete, false, kQuietDeleteFlags));
  EXPECT_FALSE(FileExists(dir.File(L"b.txt")));
  EXPECT_TRUE(FileExists(dir.File(L"a.txt")));
}

}  // namespace

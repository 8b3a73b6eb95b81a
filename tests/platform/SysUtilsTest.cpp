/*
 * Checks the free functions for numbers, text, file names, encodings, dates and system errors
 * against fixed expectations. Most tests loop over a table of inputs with the expected results
 * beside them, and an empty optional marks input that must be refused. For refused numbers the
 * tests also catch the exception and compare its message. The tests share no state apart from
 * constant data, but several results depend on the system's regional settings, such as the decimal
 * separator and the ANSI code page.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {

// The two results can differ for the same text. $FFFFFFFF fills 32 bits, so it is -1 as an
// Integer, while Int64 has room for 4294967295. Decimal text gets no such wrap: 2147483648 is
// refused as an Integer although $80000000, the same bits, is accepted.
struct IntegerCase {
  const wchar_t* text;
  std::optional<int> asInt;  // nullopt: not a valid 32-bit integer
  std::optional<int64_t> asInt64;
};

// One table for the integer readers: what each text gives as Integer and as Int64, and that
// every refusal raises EConvertError with the input quoted exactly.
const IntegerCase kIntegerCases[] = {
    {L"0", 0, 0},
    {L"123", 123, 123},
    {L"-123", -123, -123},
    {L"+7", 7, 7},
    {L"007", 7, 7},
    {L"   42", 42, 42},                      // leading blanks are skipped
    {L"42 ", std::nullopt, std::nullopt},    // trailing ones are not
    {L"\t42", std::nullopt, std::nullopt},   // only U+0020 counts as a blank
    {L"- 1", std::nullopt, std::nullopt},
    {L"$1F", 31, 31},
    {L"$1f", 31, 31},
    {L"0x1F", 31, 31},
    {L"0X1f", 31, 31},
    {L"-$10", -16, -16},
    {L"+0x10", 16, 16},
    {L"$FFFFFFFF", -1, 4294967295LL},        // hexadecimal fills the unsigned width
    {L"$80000000", INT32_MIN, 2147483648LL},
    {L"$100000000", std::nullopt, 4294967296LL},
    {L"$FFFFFFFFFFFFFFFF", std::nullopt, -1},
    {L"$10000000000000000", std::nullopt, std::nullopt},
    {L"2147483647", INT32_MAX, 2147483647LL},
    {L"2147483648", std::nullopt, 2147483648LL},
    {L"-2147483648", INT32_MIN, -2147483648LL},
    {L"-2147483649", std::nullopt, -2147483649LL},
    {L"9223372036854775807", std::nullopt, INT64_MAX},
    {L"9223372036854775808", std::nullopt, std::nullopt},
    {L"-9223372036854775808", std::nullopt, INT64_MIN},
    {L"99999999999999999999999", std::nullopt, std::nullopt},
    {L"", std::nullopt, std::nullopt},
    {L"   ", std::nullopt, std::nullopt},
    {L"-", std::nullopt, std::nullopt},
    {L"$", std::nullopt, std::nullopt},
    {L"0x", std::nullopt, std::nullopt},
    {L"x1F", std::nullopt, std::nullopt},
    {L"$G", std::nullopt, std::nullopt},
    {L"1F", std::nullopt, std::nullopt},     // hex digits need a prefix
    {L"12abc", std::nullopt, std::nullopt},
    {L"1.5", std::nullopt, std::nullopt},
    {L"abc", std::nullopt, std::nullopt},
    {L"\x0661\x0662", std::nullopt, std::nullopt},  // digits of other scripts are not digits
};

// Puts each text through the three ways of reading, first for Integer and then for Int64: the Try
// form, the form with a default and the form that throws. They must agree on what is valid.
TEST(SysUtils, IntegerTextTable) {
  for (const auto& c : kIntegerCases) {
    SCOPED_TRACE(testing::Message() << "text: '" << UTF8Encode(c.text) << "'");
    const std::wstring message = L"'" + std::wstring(c.text) + L"' is not a valid integer value";

    // A value that no row expects, so that a write by a failed call would show.
    int i = 12345;
    EXPECT_EQ(TryStrToInt(c.text, i), c.asInt.has_value());
    // -77 is no row's result either, so getting it back means that the default was used and the
    // text was not read as a number.
    EXPECT_EQ(StrToIntDef(c.text, -77), c.asInt.value_or(-77));
    if (c.asInt) {
      EXPECT_EQ(i, *c.asInt);
      EXPECT_EQ(StrToInt(c.text), *c.asInt);
    } else {
      EXPECT_EQ(i, 12345) << "a failed TryStrToInt leaves the value alone";
      try {
        StrToInt(c.text);
        // Reached only if the call returned; the failure is recorded and the loop goes on.
        ADD_FAILURE() << "StrToInt accepted it";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), message);
      }
    }

    int64_t j = 0;
    EXPECT_EQ(TryStrToInt64(c.text, j), c.asInt64.has_value());
    EXPECT_EQ(StrToInt64Def(c.text, -77), c.asInt64.value_or(-77));
    if (c.asInt64) {
      EXPECT_EQ(j, *c.asInt64);
      EXPECT_EQ(StrToInt64(c.text), *c.asInt64);
    } else {
      try {
        StrToInt64(c.text);
        ADD_FAILURE() << "StrToInt64 accepted it";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), message);
      }
    }
  }
}

TEST(SysUtils, IntegerToText) {
  EXPECT_EQ(IntToStr(0), L"0");
  // The smallest int is written as a subtraction because 2147483648 does not fit an int; with a
  // plain minus sign the literal would have a wider type and another overload could be chosen.
  EXPECT_EQ(IntToStr(-2147483647 - 1), L"-2147483648");
  EXPECT_EQ(IntToStr(INT64_MIN), L"-9223372036854775808");
  EXPECT_EQ(IntToStr(UINT64_MAX), L"18446744073709551615");
  // The bit pattern at the argument's own width, padded but never cut.
  EXPECT_EQ(IntToHex(255, 4), L"00FF");
  // The digit count is only a minimum. A 32-bit -1 needs eight digits and the 64-bit one below
  // needs sixteen, although both calls ask for two.
  EXPECT_EQ(IntToHex(-1, 2), L"FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t{-1}, 2), L"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(static_cast<uint8_t>(0xAB), 1), L"AB");
  EXPECT_EQ(IntToHex(wchar_t{0x20AC}, 2), L"20AC");
  // Even with no digits asked for, zero still gives one.
  EXPECT_EQ(IntToHex(0, 0), L"0");
}

TEST(SysUtils, FloatText) {
  // The rows below use a point and expect "1,5" to be refused, which holds only with this
  // separator, so the test stops at once under other settings.
  ASSERT_EQ(GetDecimalSeparator(), L'.') << "tests run with US English settings";
  // Blanks are allowed on both sides here, as in " 2 ", while the integer readers refuse them
  // after the number. A digit may be missing before or after the point but not on both sides, and
  // 1e999 is refused because it is too large for a double.
  struct {
    const wchar_t* text;
    std::optional<double> value;
  } cases[] = {
      {L"1.5", 1.5}, {L"-0.25", -0.25}, {L" 2 ", 2.0}, {L"1e3", 1000.0}, {L"1.5E-2", 0.015},
      {L".5", 0.5},  {L"5.", 5.0},      {L"", std::nullopt}, {L".", std::nullopt},
      {L"1,5", std::nullopt}, {L"0x10", std::nullopt}, {L"inf", std::nullopt}, {L"nan", std::nullopt},
      {L"1e", std::nullopt}, {L"1e999", std::nullopt}, {L"1.2.3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.text));
    double v = 0;
    ASSERT_EQ(TryStrToFloat(c.text, v), c.value.has_value());
    if (c.value) {
      EXPECT_DOUBLE_EQ(v, *c.value);
    } else {
      try {
        StrToFloat(c.text);
        ADD_FAILURE();
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"'" + std::wstring(c.text) + L"' is not a valid floating point value");
      }
    }
  }
  EXPECT_EQ(FloatToStr(0.1), L"0.1");
  // The text has at most 15 significant digits, here fifteen threes. Large and small values change
  // to an exponent written without a plus sign or padding zeros, while the 15-digit number below
  // stays in plain form.
  EXPECT_EQ(FloatToStr(1.0 / 3), L"0.333333333333333");
  EXPECT_EQ(FloatToStr(-2.5), L"-2.5");
  EXPECT_EQ(FloatToStr(1e20), L"1E20");
  EXPECT_EQ(FloatToStr(1.5e-5), L"1.5E-5");
  EXPECT_EQ(FloatToStr(123456789012345.0), L"123456789012345");
  // The sign of negative zero is dropped.
  EXPECT_EQ(FloatToStr(-0.0), L"0");
  EXPECT_EQ(StrToFloat(FloatToStr(0.1)), 0.1);
}

TEST(SysUtils, TrimTakesEveryControlCharacterButNoOtherSpace) {
  // The literal is split after \x0001 because the a that follows is a hexadecimal digit and would
  // be taken into the escape. Trimming on the right removes the blank and the form feed, then
  // stops at the no-break space, which is not a control character.
  const std::wstring s = L"\t\r\n \x0001" L"a b\x00A0\x000C ";
  EXPECT_EQ(Trim(s), L"a b\x00A0");
  EXPECT_EQ(TrimLeft(s), L"a b\x00A0\x000C ");
  EXPECT_EQ(TrimRight(s), L"\t\r\n \x0001" L"a b\x00A0");
  EXPECT_EQ(Trim(L" \t "), L"");
}

TEST(SysUtils, PlainCaseTouchesAsciiOnlyAnsiCaseUsesUnicode) {
  // The a-umlaut and the Cyrillic letter come through unchanged here, while the Ansi versions
  // below convert both.
  EXPECT_EQ(UpperCase(L"abz\x00E4\x0434"), L"ABZ\x00E4\x0434");
  EXPECT_EQ(LowerCase(L"ABZ\x00C4"), L"abz\x00C4");
  EXPECT_EQ(AnsiUpperCase(L"abz\x00E4\x0434"), L"ABZ\x00C4\x0414");
  EXPECT_EQ(AnsiLowerCase(L"ABZ\x00C4\x0414"), L"abz\x00E4\x0434");

  EXPECT_TRUE(SameText(L"Hello", L"hELLO"));
  // SameText folds ASCII letters only, so the two umlauts differ; AnsiSameText on the next line
  // treats them as equal.
  EXPECT_FALSE(SameText(L"\x00C4", L"\x00E4"));
  EXPECT_TRUE(AnsiSameText(L"\x00C4rger", L"\x00E4RGER"));
  EXPECT_FALSE(AnsiSameStr(L"a", L"A"));
  EXPECT_FALSE(SameText(L"ab", L"abc"));

  // CompareText folds to upper case, so "_" sorts after letters; ordinal "B" < "a".
  EXPECT_GT(CompareText(L"_", L"a"), 0);
  // Ordinal order goes by character code: B is 42 and a is 61 in hexadecimal. The locale
  // comparison below gives the opposite answer for the same two letters.
  EXPECT_LT(CompareStr(L"B", L"a"), 0);
  // Equal up to the end of the shorter text, so the shorter one comes first.
  EXPECT_LT(CompareText(L"ab", L"ABC"), 0);
  EXPECT_EQ(CompareText(L"ABC", L"abc"), 0);
  // The locale puts letters of either case together.
  EXPECT_LT(AnsiCompareStr(L"a", L"B"), 0);
  EXPECT_LT(AnsiCompareText(L"apple", L"Banana"), 0);
  EXPECT_EQ(AnsiCompareText(L"\x00C4", L"\x00E4"), 0);
  EXPECT_NE(AnsiCompareStr(L"\x00C4", L"\x00E4"), 0);
}

TEST(SysUtils, FormatFillsFields) {
  EXPECT_EQ(Format(L"'{}' is not a valid integer value", std::wstring(L"x")), L"'x' is not a valid integer value");
  EXPECT_EQ(Format(L"List index out of bounds ({})", -1), L"List index out of bounds (-1)");
  // The format 02X means at least two upper-case hexadecimal digits, padded with zero, so 10
  // becomes 0A and the next field adds the h.
  EXPECT_EQ(Format(L"{:02X}{}", 10, L"h"), L"0Ah");
}

// Positions count from 1, and 0 means not found. The offset is where the search starts, but the
// result still counts from the start of the text: b in abcb from 3 gives 4. The start itself is
// included, so from 4 it is also 4. An offset of 0 or an empty search text finds nothing.
TEST(SysUtils, PosAndPosEx) {
  struct {
    const wchar_t *sub, *s;
    int offset, expected;
  } cases[] = {
      {L"b", L"abcb", 1, 2}, {L"b", L"abcb", 3, 4}, {L"b", L"abcb", 4, 4}, {L"b", L"abcb", 5, 0},
      {L"x", L"abcb", 1, 0}, {L"", L"abc", 1, 0},   {L"a", L"abc", 0, 0},  {L"abcd", L"abc", 1, 0},
      {L"a", L"", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << UTF8Encode(c.sub) << " in " << UTF8Encode(c.s) << " from " << c.offset);
    EXPECT_EQ(PosEx(c.sub, c.s, c.offset), c.expected);
  }
  EXPECT_EQ(Pos(L"cb", L"abcb"), 3);
}

// The search goes on behind each replaced piece and never looks at the inserted text. So aaa with
// aa replaced by b gives ba, and xx with x replaced by xx gives xxxx and comes to an end. An empty
// search text leaves the input as it is.
TEST(SysUtils, StringReplace) {
  struct {
    const wchar_t *s, *oldp, *newp;
    TReplaceFlags flags;
    const wchar_t* expected;
  } cases[] = {
      {L"a-b-c", L"-", L"+", 0, L"a+b-c"},
      {L"a-b-c", L"-", L"+", rfReplaceAll, L"a+b+c"},
      {L"aaa", L"aa", L"b", rfReplaceAll, L"ba"},
      {L"Abc aBC", L"abc", L"x", rfReplaceAll, L"Abc aBC"},
      {L"Abc aBC", L"abc", L"x", rfReplaceAll | rfIgnoreCase, L"x x"},
      {L"\x00C4rger", L"\x00E4", L"ae", rfIgnoreCase, L"aerger"},
      {L"abc", L"", L"x", rfReplaceAll, L"abc"},
      {L"abc", L"b", L"", rfReplaceAll, L"ac"},
      {L"xx", L"x", L"xx", rfReplaceAll, L"xxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.s));
    EXPECT_EQ(StringReplace(c.s, c.oldp, c.newp, c.flags), c.expected);
  }
}

TEST(SysUtils, FileNameParts) {
  struct {
    const wchar_t *name, *path, *dir, *file, *ext;
  } cases[] = {
      {L"C:\\dir\\file.txt", L"C:\\dir\\", L"C:\\dir", L"file.txt", L".txt"},
      {L"C:\\file.tar.gz", L"C:\\", L"C:\\", L"file.tar.gz", L".gz"},
      {L"C:file", L"C:", L"C:", L"file", L""},
      {L"dir.d\\name", L"dir.d\\", L"dir.d", L"name", L""},
      {L".gitignore", L"", L"", L".gitignore", L".gitignore"},
      {L"\\\\srv\\share\\a.b", L"\\\\srv\\share\\", L"\\\\srv\\share", L"a.b", L".b"},
      {L"\\x", L"\\", L"\\", L"x", L""},
      {L"C:\\dir\\", L"C:\\dir\\", L"C:\\dir", L"", L""},
      {L"a/b.c", L"", L"", L"a/b.c", L".c"},
      {L"", L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.name));
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
  }
  EXPECT_EQ(ChangeFileExt(L"C:\\d.x\\a.txt", L".bak"), L"C:\\d.x\\a.bak");
  // The dot in the folder name must not be taken for the start of the extension; the new one is
  // added at the end instead.
  EXPECT_EQ(ChangeFileExt(L"C:\\d.x\\a", L".bak"), L"C:\\d.x\\a.bak");
  EXPECT_EQ(ChangeFileExt(L"a.txt", L""), L"a");
  EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\a"), L"C:\\a\\");
  // A delimiter that is already there is not doubled.
  EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\a\\"), L"C:\\a\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(L"C:\\a\\"), L"C:\\a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(L"C:\\a"), L"C:\\a");
  EXPECT_EQ(ExpandFileName(L"C:\\a\\..\\b\\.\\c.txt"), L"C:\\b\\c.txt");
  // Empty input stays empty and does not turn into the current folder.
  EXPECT_EQ(ExpandFileName(L""), L"");
}

TEST(SysUtils, Utf8RoundTripAndMalformedInput) {
  const std::wstring text = L"a\x00E9\x20AC\xD83D\xDE00";  // a, e-acute, euro, an emoji (surrogate pair)
  // The characters take 1, 2, 3 and 4 bytes. The surrogate pair has to become one four-byte
  // sequence, not two separate ones of three bytes.
  const std::string bytes = UTF8Encode(text);
  EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF8Decode(bytes), text);
  // FF cannot occur in UTF-8, so it becomes one replacement character and decoding goes on with
  // the b. The literals are split because b would otherwise be read as part of the escape.
  EXPECT_EQ(UTF8Decode("a\xFF" "b"), L"a\xFFFD" L"b");
  // The length is given explicitly, since a NUL would end a plain literal after the a; the decoder
  // must carry it through.
  EXPECT_EQ(UTF8Decode(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(SysUtils, EncodingDetectionAndConversion) {
  struct {
    std::vector<uint8_t> bytes;
    const TEncoding* given;
    uint32_t expectedCodePage;
    size_t expectedStart;
  } cases[] = {
      {{0xEF, 0xBB, 0xBF, 'a'}, nullptr, 65001, 3},
      {{0xFF, 0xFE, 'a', 0}, nullptr, 1200, 2},
      {{0xFE, 0xFF, 0, 'a'}, nullptr, 1201, 2},
      {{'a', 'b'}, nullptr, CP_ACP, 0},
      {{0xEF, 0xBB}, nullptr, CP_ACP, 0},  // a cut mark is no mark
      {{}, nullptr, CP_ACP, 0},
      // A given encoding skips only its own mark.
      {{0xFF, 0xFE, 'a', 0}, TEncoding::UTF8(), 65001, 0},
      {{0xEF, 0xBB, 0xBF, 'a'}, TEncoding::UTF8(), 65001, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case of " << c.bytes.size() << " bytes, cp " << c.expectedCodePage);
    const TEncoding* enc = c.given;
    // The encoding pointer works both ways: a null pointer is filled with the encoding found, a
    // given one is kept. The return value is the number of mark bytes to skip before the text, for
    // example 3 for UTF-8.
    EXPECT_EQ(TEncoding::GetBufferEncoding(c.bytes.data(), c.bytes.size(), enc), c.expectedStart);
    ASSERT_NE(enc, nullptr);
    EXPECT_EQ(enc->GetCodePage(), c.expectedCodePage);
  }

  const std::wstring text = L"A\x20AC";
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(text), (std::vector<uint8_t>{0, 'A', 0x20, 0xAC}));
  // The same two characters, 0041 and 20AC, with the low byte of each first; the big-endian line
  // above has the high byte first.
  EXPECT_EQ(TEncoding::Unicode()->GetBytes(text), (std::vector<uint8_t>{'A', 0, 0xAC, 0x20}));
  EXPECT_EQ(TEncoding::ANSI()->GetBytes(text), (std::vector<uint8_t>{'A', 0x80}));  // code page 1252
  // A character that the code page lacks turns into a question mark and raises no error.
  EXPECT_EQ(TEncoding::ANSI()->GetBytes(L"\x0434"), (std::vector<uint8_t>{'?'}));
  EXPECT_EQ(TEncoding::Unicode()->GetString({'A', 0, 'B'}), L"A");  // the odd byte is dropped
  EXPECT_EQ(TEncoding(1251).GetString({0xE4}), L"\x0434");
  // Whether the constructor or the conversion refuses the unknown code page does not matter here,
  // as both are inside the macro.
  EXPECT_THROW(TEncoding(12345).GetString({'a'}), EEncodingError);
}

TEST(SysUtils, DateTimeCountsDaysFrom1899) {
  // Builds the date from its parts, with midnight as the default time. The structure is zeroed
  // first, so seconds and milliseconds do not add stray fractions.
  auto at = [](WORD y, WORD m, WORD d, WORD h = 0, WORD min = 0) {
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = m;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = min;
    return SystemTimeToDateTime(st);
  };
  EXPECT_DOUBLE_EQ(at(1899, 12, 30), 0.0);
  // Day 0 is 30 December 1899, so the 31st is day 1 and New Year is day 2.
  EXPECT_DOUBLE_EQ(at(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(at(2000, 1, 1, 12), 36526.5);
  // The whole part is the day, -1, and 6 hours are a quarter of a day added to its size, which
  // gives -1.25. Plain arithmetic on a time line would give -0.75.
  EXPECT_DOUBLE_EQ(at(1899, 12, 29, 6), -1.25);  // before the epoch the time still counts up
  EXPECT_GT(Now(), at(2020, 1, 1));
}

TEST(SysUtils, LastOSErrorNamesTheCode) {
  try {
    RaiseLastOSError(ERROR_FILE_NOT_FOUND);
  } catch (const EOSError& e) {
    // The second part is text from Windows in its display language, so it is compared with
    // SysErrorMessage and not with a literal. ERROR_FILE_NOT_FOUND is code 2.
    EXPECT_EQ(e.Message(), L"System Error.  Code: 2.\r\n" + SysErrorMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SysErrorMessage(ERROR_FILE_NOT_FOUND).empty());
    // SysErrorMessage must return the text without a full stop at its end.
    EXPECT_NE(SysErrorMessage(ERROR_FILE_NOT_FOUND).back(), L'.');
  }
}

}  // namespace

// How a file is read, decided from the request, the first bytes and the settings alone: no
// window, no file, no settings file.
#include <gtest/gtest.h>
#include <windows.h>

#include "TestSupport.h"
#include "app/OpenDecision.h"

namespace {

// Pure ASCII text, so its UTF-16 form has a zero in every second byte and never two zeros
// together. That keeps the rows built on it clear of the zero-pair rule, which has a string of its
// own below.
const wchar_t kProse[] = L"The quick brown fox jumps over the lazy dog.\r\nAnd then it ran away home.\r\n";

// Leaving Mode out gives oaNone, no mode chosen beforehand, so the name, bytes and settings
// decide. A CodePage of 50001 is the rows' way of asking for detection; any other number is the
// caller's own choice.
TOpenRequest Request(const wchar_t* Path, int CodePage, TOpenAs Mode = oaNone) {
  TOpenRequest r;
  r.Path = Path;
  r.CodePage = CodePage;
  r.Mode = Mode;
  return r;
}

// The defaults turn detection on and allow control characters, so a row spells out only what it
// changes. With a null BinaryList the list TOpenSettings starts with stays in place, and the
// tool.exe rows need that list to hold .exe.
TOpenSettings Settings(bool DetectUnicode = true, bool AllowIllegal = true, const wchar_t* BinaryList = nullptr) {
  TOpenSettings s;
  s.DetectUnicode = DetectUnicode;
  s.AllowIllegalCtrlChars = AllowIllegal;
  if (BinaryList) s.BinaryList = BinaryList;
  return s;
}

// Each row is one complete decision, and together the rows pin which input wins: a chosen mode
// over the DOS-text name, that name over a UTF-16 mark, and UTF-16 over the caller's code page. A
// new rule in DecideOpen has to fit this order.
TEST(OpenDecision, RequestBytesAndSettingsGiveModeCodePageAndAsciiMode) {
  // The length is given because the literal holds zero bytes: without it the string would end
  // after the first three bytes and lose the control byte 03 that the binary rows depend on.
  const std::string exeBytes("MZ\x90\x00\x03\x00\x00\x00", 8);
  const std::string le = "\xFF\xFE" + testsupport::Utf16LE(kProse);
  // The same text as le without FF FE in front, so only the pattern of zero bytes can reveal it as
  // UTF-16.
  const std::string bareLe = testsupport::Utf16LE(kProse);
  // UTF-16 text without a mark in which "x" (78 00) meets U+0100 (00 01): a pair of zero bytes.
  const std::string zeroPairs = testsupport::Utf16LE(L"Some words here: x\u0100 and more words after them\r\n");
  // Read at run time because the ANSI code page differs between systems; a fixed number would pass
  // on some machines only.
  const uint32_t ansi = GetACP();
  // Rows fill these fields by position: the first four are the input, the other five the expected
  // decision. A field added in the middle shifts every row.
  struct TCase {
    const char* Name;
    TOpenRequest Request;
    std::string Bytes;
    TOpenSettings Settings;
    // The mode decided, not the one requested: art.nfo goes in with oaNone and comes out as
    // oaASCII.
    TOpenAs Mode;
    uint32_t CodePage;
    // Follows oaBinary and not the hex view: the oaHex row expects false.
    bool Binary;
    // Kept apart from Mode because the name can set it alone: art.nfo with a chosen oaUTF8 gives
    // code page 65001 and still true, while a chosen oaBinary gives false.
    bool Ascii;
    // Not a copy of Binary: tool.exe opens as binary yet stays ftText, and only the forbidden zero
    // pairs give ftBinary.
    TFileType Type;
  };
  const TCase cases[] = {
      // The DOS-text names.
      {"dos art with control bytes", Request(L"C:\\a\\art.nfo", 50001), "\x01\x02\xDB\r\n", Settings(), oaASCII, 437,
       false, true, ftText},
      {"the name in capitals", Request(L"C:\\a\\ART.DIZ", 50001), "\xDB\xDB\x00\x01", Settings(), oaASCII, 437, false,
       true, ftText},
      {"a DOS-text name outranks a UTF-16 mark", Request(L"C:\\a\\le.nfo", 50001), le, Settings(), oaASCII, 437,
       false, true, ftText},
      // Marks and UTF-16.
      {"UTF-16 little-endian with its mark", Request(L"C:\\a\\le.txt", 50001), le, Settings(), oaUnicode, 1200, false,
       false, ftText},
      {"UTF-16 little-endian without a mark", Request(L"C:\\a\\bare.txt", 50001), bareLe, Settings(), oaUnicode, 1200,
       false, false, ftText},
      {"UTF-16 outranks the caller's code page", Request(L"C:\\a\\le.txt", 1251), le, Settings(), oaUnicode, 1200,
       false, false, ftText},
      {"zero pairs allowed stay detected text", Request(L"C:\\a\\z.txt", 50001), zeroPairs, Settings(true, true),
       oaNone, 50001, false, false, ftText},
      {"zero pairs forbidden open as binary", Request(L"C:\\a\\z.txt", 50001), zeroPairs, Settings(true, false),
       oaBinary, 50001, true, false, ftBinary},
      // The detection setting.
      {"detection off leaves UTF-16 to the store", Request(L"C:\\a\\bare.txt", 50001), bareLe, Settings(false),
       oaNone, 50001, false, false, ftText},
      {"detection off still honours the DOS-text name", Request(L"C:\\a\\art.nfo", 50001), bareLe, Settings(false),
       oaASCII, 437, false, true, ftText},
      {"detection off still opens a listed binary", Request(L"C:\\a\\tool.exe", 50001), exeBytes, Settings(false),
       oaBinary, 50001, true, false, ftText},
      // Binary by extension.
      {"a listed extension with a control byte", Request(L"C:\\a\\tool.EXE", 50001), exeBytes, Settings(), oaBinary,
       50001, true, false, ftText},
      {"a listed extension holding only text", Request(L"C:\\a\\notes.exe", 50001), "text\r\n\tand a tab\n",
       Settings(), oaNone, 50001, false, false, ftText},
      {"an unlisted extension with a control byte", Request(L"C:\\a\\data.xyz", 50001), exeBytes, Settings(), oaNone,
       50001, false, false, ftText},
      {"a user list's last entry without blank", Request(L"C:\\a\\x.foo", 50001), exeBytes,
       Settings(true, true, L".bar .foo"), oaNone, 50001, false, false, ftText},
      {"a user list entry followed by a blank", Request(L"C:\\a\\x.bar", 50001), exeBytes,
       Settings(true, true, L".bar .foo"), oaBinary, 50001, true, false, ftText},
      {"a file without extension", Request(L"C:\\a\\README", 50001), exeBytes, Settings(), oaNone, 50001, false,
       false, ftText},
      // The caller's code page (a /CP= switch, the dialog's encoding).
      {"plain text keeps the caller's code page", Request(L"C:\\a\\plain.txt", 1251), "plain words\r\n", Settings(),
       oaNone, 1251, false, false, ftText},
      {"an empty file detects", Request(L"C:\\a\\empty.txt", 50001), "", Settings(), oaNone, 50001, false, false,
       ftText},
      {"a DOS-text name outranks the caller's code page", Request(L"C:\\a\\art.nfo", 65001), "art\r\n", Settings(),
       oaASCII, 437, false, true, ftText},
      // A mode chosen before the open: the bytes are not looked at.
      {"a chosen UTF-8 ignores a UTF-16 mark", Request(L"C:\\a\\le.txt", 50001, oaUTF8), le, Settings(), oaUTF8, 65001,
       false, false, ftText},
      {"a chosen ANSI mode", Request(L"C:\\a\\x.txt", 1251, oaAnsi), "x", Settings(), oaAnsi, ansi, false, false,
       ftText},
      {"a chosen DOS text on any name", Request(L"C:\\a\\x.txt", 50001, oaASCII), "x", Settings(), oaASCII, 437, false,
       true, ftText},
      {"a chosen mode on a DOS-text name keeps ASCII mode", Request(L"C:\\a\\art.nfo", 50001, oaUTF8), "x", Settings(),
       oaUTF8, 65001, false, true, ftText},
      {"a chosen binary mode on a DOS-text name", Request(L"C:\\a\\art.nfo", 50001, oaBinary), "x", Settings(),
       oaBinary, 50001, true, false, ftText},
      {"the hex view of a text keeps the caller's code page", Request(L"C:\\a\\tool.exe", 1252, oaHex), exeBytes,
       Settings(), oaHex, 1252, false, false, ftText},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The paths are never opened; the Bytes field stands for the start of the file.
    const TOpenDecision d = DecideOpen(c.Request, c.Bytes, c.Settings);
    EXPECT_EQ(d.Mode, c.Mode);
    EXPECT_EQ(d.CodePage, c.CodePage);
    EXPECT_EQ(d.Binary, c.Binary);
    EXPECT_EQ(d.IsAscii, c.Ascii);
    EXPECT_EQ(d.Type, c.Type);
  }
}

// The whole extension has to match, dot included: "nfo", ".nfox" and ".nf" rule out a comparison
// by suffix or prefix.
TEST(OpenDecision, TheDosTextRuleTakesTheExtensionInAnyCase) {
  const struct {
    const wchar_t* Ext;
    bool DosText;
  } cases[] = {{L".nfo", true}, {L".NFO", true}, {L".Diz", true},  {L".txt", false},
               {L"", false},    {L"nfo", false}, {L".nfox", false}, {L".nf", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Ext)));
    EXPECT_EQ(IsDosTextExtension(c.Ext), c.DosText);
  }
}

// A known charset sets both output arguments; an unknown one returns false and must leave them as
// the caller had them.
TEST(OpenDecision, AnEditorConfigCharsetNamesCodePageAndMark) {
  const struct {
    const wchar_t* Charset;
    bool Known;
    uint32_t CodePage;
    bool Bom;
  } cases[] = {
      {L"utf-8", true, 65001, false},    {L"utf-8-bom", true, 65001, true}, {L"utf-16le", true, 1200, true},
      {L"utf-16be", true, 1201, true},   {L"latin1", true, GetACP(), false},
      {L"koi8-r", false, 7, true},       {L"", false, 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Charset)));
    // Start values that show whether the call wrote anything: 7 is no known row's code page, and
    // true makes utf-8 and latin1 prove that they store false. For koi8-r both must come back
    // unchanged, as 7 and true.
    uint32_t codePage = 7;
    bool bom = true;
    EXPECT_EQ(EditorConfigCharsetCodePage(c.Charset, codePage, bom), c.Known);
    EXPECT_EQ(codePage, c.CodePage);
    EXPECT_EQ(bom, c.Bom);
  }
}

}  // namespace

// The open and save dialog's data: its starting values, Init, and how an encoding row, a code
// page and a default extension are taken.
#include <gtest/gtest.h>

#include "app/OpenSaveDlg.h"
#include "common/unitCharsetMap.h"
#include "platform/Win.h"

namespace {

TEST(OpenSaveDialog, StartsWithTheEncodingRowsOfTheOpenDialog) {
  TOpenSaveDialog dialog;
  EXPECT_FALSE(dialog.GetReadOnly());
  EXPECT_TRUE(dialog.GetAddToMRU());
  EXPECT_EQ(dialog.GetDefaultExt(), L".txt");
  const TStringList& rows = dialog.GetEncodings();
  // Stops the test here if there are fewer than five rows, since the loop reads them by index.
  ASSERT_GE(rows.GetCount(), 5);
  // Each of the first rows, chosen, gives its code page; the first one asks for detection.
  const int expected[] = {50001, static_cast<int>(GetACP()), 65001, 1200, 1201};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Choosing a row by its text sets both the code page and the mark. These rows carry no suffix,
    // so the mark is on for each of them, even for the ANSI one.
    dialog.SetCharsetName(rows.Get(i));
    EXPECT_EQ(dialog.GetCodePage(), expected[i]);
    EXPECT_TRUE(dialog.GetUnicodeBOM());
  }
}

TEST(OpenSaveDialog, ARowWithoutMarkKeepsItsNameAndClearsTheMark) {
  TOpenSaveDialog dialog;
  const std::wstring utf8 = unitCharsetMap::CodePageToCharsetName(65001);
  // The suffix is an instruction, not part of the name: it is cut off before the lookup and turns
  // the mark off.
  dialog.SetCharsetName(utf8 + L" [no mark]");
  EXPECT_EQ(dialog.GetCharsetName(), utf8);
  EXPECT_EQ(dialog.GetCodePage(), 65001);
  EXPECT_FALSE(dialog.GetUnicodeBOM());

  dialog.SetCharsetName(L"No Such Encoding");
  EXPECT_EQ(dialog.GetCodePage(), 50001) << "unknown names ask for detection";
  EXPECT_EQ(dialog.GetCharsetName(), L"No Such Encoding");
}

TEST(OpenSaveDialog, ACodePageBringsItsName) {
  TOpenSaveDialog dialog;
  dialog.SetCodePage(1200);
  EXPECT_EQ(dialog.GetCharsetName(), unitCharsetMap::CodePageToCharsetName(1200));
  // 0 means the system's ANSI code page and gets that page's name.
  dialog.SetCodePage(0);
  EXPECT_EQ(dialog.GetCharsetName(), unitCharsetMap::CodePageToCharsetName(static_cast<int>(GetACP())));
  // A number the map does not know is kept as it is; just the name falls back.
  dialog.SetCodePage(123456);
  EXPECT_EQ(dialog.GetCodePage(), 123456);
  EXPECT_EQ(dialog.GetCharsetName(), L"System Default");
}

// A dot is added when the text does not start with one, so the inner dot of "tar.gz" does not
// count. An empty extension stays empty instead of becoming a lone dot.
TEST(OpenSaveDialog, TheDefaultExtensionIsHeldWithItsDot) {
  struct TCase {
    const wchar_t* In;
    const wchar_t* Out;
  } cases[] = {{L"", L""}, {L"php", L".php"}, {L".php", L".php"}, {L"tar.gz", L".tar.gz"}};
  TOpenSaveDialog dialog;
  for (const TCase& c : cases) {
    dialog.SetDefaultExt(c.In);
    EXPECT_EQ(dialog.GetDefaultExt(), c.Out);
  }
}

TEST(OpenSaveDialog, InitForgetsTheLastUseButKeepsTheEncodingAndBoxes) {
  TOpenSaveDialog dialog;
  dialog.SetFileName(L"C:\\a.txt");
  dialog.SetInitialDir(L"C:\\");
  dialog.SetFilter(L"Text|*.txt");
  dialog.SetFilterIndex(2);
  dialog.SetEncodingIndex(3);
  dialog.SetCodePage(1200);
  dialog.SetReadOnly(true);
  // Init is not a return to the starting values: the default extension becomes empty, not ".txt",
  // and both indexes become -1. The code page and the read-only box set above survive it.
  dialog.Init();
  EXPECT_EQ(dialog.GetFileName(), L"");
  EXPECT_EQ(dialog.GetInitialDir(), L"");
  EXPECT_EQ(dialog.GetFilter(), L"");
  EXPECT_EQ(dialog.GetDefaultExt(), L"");
  EXPECT_EQ(dialog.GetFilterIndex(), -1);
  EXPECT_EQ(dialog.GetEncodingIndex(), -1);
  EXPECT_EQ(dialog.GetFiles().GetCount(), 0);
  EXPECT_EQ(dialog.GetCodePage(), 1200);
  EXPECT_TRUE(dialog.GetReadOnly());
}

}  // namespace

// The hex view's numbering of the line store: byte counts with and without break bytes, the
// conversions between byte numbers and text positions, and the formatted hex lines.
#include <gtest/gtest.h>

#include "QvMemoStringsTestHost.h"

using namespace memotest;

namespace {

// Rows ab and cd joined by a CR LF break (the documented example).
struct TExample : TStoreWithHost {
  TExample() {
    Store.SetTextStr(L"ab\r\ncd");
  }
};

}  // namespace

TEST(LineStoreHex, CountsAndPositions) {
  TExample e;
  EXPECT_EQ(e.Store.GetHexCount(), 5);
  EXPECT_EQ(e.Store.GetTotalHexCount(), 5);
  EXPECT_EQ(e.Store.GetHexPos(1, 0), 3);
  EXPECT_EQ(e.Store.GetHexPos(9, 1), 6);  // past the rows: all of them, then the column
  struct Case {
    int64_t Pos;
    int X, Y, Result;
  } cases[] = {{3, 0, 1, 2}, {4, 1, 1, 1}, {2, 2, 0, 1}, {1, 1, 0, 1}, {99, 2, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pos);
    int x = -1, y = -1;
    EXPECT_EQ(e.Store.GetTextPosFromHexPos(c.Pos, x, y, false), c.Result);
    EXPECT_EQ(x, c.X);
    EXPECT_EQ(y, c.Y);
  }
  int x = 7, y = 7;
  EXPECT_EQ(e.Store.GetTextPosFromHexPos(3, x, y, true), 1);  // no break bytes in binary numbering
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);

  e.Store.GetLineAttribute(1)->SetWrapped(true);
  EXPECT_EQ(e.Store.GetHexCount(), 4);
  e.Store.GetLineAttribute(1)->SetWrapped(false);
  e.Host.BinaryMode = true;
  EXPECT_EQ(e.Store.GetHexCount(), 4);
  e.Store.SetTotalHexCount(41);
  EXPECT_EQ(e.Store.GetTotalHexCount(), 41);

  TQvMemoStrings empty(nullptr);
  x = y = 5;
  EXPECT_EQ(empty.GetTextPosFromHexPos(1, x, y, false), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(empty.GetHexCount(), 0);
}

TEST(LineStoreHex, FormattedLine) {
  TExample e;
  std::wstring buffer(255, L'#');
  int nStringLength = 0;
  POINT pos{0, -1};
  EXPECT_EQ(e.Store.GetHexBuffer(buffer, 1, 4, nStringLength, pos, 4, false), 4);
  const std::wstring line = L" 00000000 0061 0062 <BR> 0063  ab\u00B6c";
  EXPECT_EQ(buffer.substr(0, line.size()), line);
  EXPECT_EQ(nStringLength, static_cast<int>(line.size()) + 1);
  EXPECT_EQ(buffer[line.size()], L'#');  // the one position left as it was
  EXPECT_EQ(buffer.substr(static_cast<size_t>(nStringLength), 4), L"ab\fc");
  EXPECT_EQ(pos.y, 1);
  EXPECT_EQ(pos.x, 2);
  // The next request goes on from there.
  EXPECT_EQ(e.Store.GetHexBuffer(buffer, 5, 4, nStringLength, pos, 4, false), 1);
  EXPECT_EQ(buffer.substr(0, 16), L" 00000004 0064  ");
  EXPECT_EQ(buffer[static_cast<size_t>(nStringLength)], L'd');
}

TEST(LineStoreHex, LayoutsAndPadding) {
  TExample e;
  std::wstring buffer(255, L' ');
  int n = 0;
  POINT pos{0, -1};
  // 16 requested, 5 available: the hexadecimal part and the text are as wide as for 16.
  EXPECT_EQ(e.Store.GetHexBuffer(buffer, 1, 16, n, pos, 4, false), 5);
  const std::wstring hex = L"0061 0062 <BR> 0063 0064";
  EXPECT_EQ(buffer.substr(10, hex.size()), hex);
  const size_t hexWidth = 16 * 4 + 15;
  EXPECT_EQ(buffer.substr(10 + hex.size(), hexWidth - hex.size()), std::wstring(hexWidth - hex.size(), L' '));
  EXPECT_EQ(buffer.substr(10 + hexWidth, 2 + 16), L"  ab\u00B6cd" + std::wstring(11, L' '));
  EXPECT_EQ(n, static_cast<int>(10 + hexWidth + 2 + 16 + 1));

  // Plain layout: two digits, break bytes as numbers.
  pos = {0, -1};
  EXPECT_EQ(e.Store.GetHexBuffer(buffer, 2, 3, n, pos, 2, true), 3);
  EXPECT_EQ(buffer.substr(0, 19), L" 00000001 62 0C 63 ");

  // Binary: pairs of bytes.
  TStoreWithHost b;
  b.Host.BinaryMode = true;
  b.Store.Add(L"ABCDE");
  pos = {0, -1};
  EXPECT_EQ(b.Store.GetHexBuffer(buffer, 1, 8, n, pos, 4, false), 5);
  // As wide as eight bytes would be ("4142 4344 4546 4748"), then the text.
  EXPECT_EQ(buffer.substr(10, 19 + 2 + 5), L"4142 4344 45       " L"  ABCDE");

  // Past the last byte: the address and padding only.
  pos = {0, -1};
  EXPECT_EQ(e.Store.GetHexBuffer(buffer, 50, 4, n, pos, 2, false), 0);
  EXPECT_EQ(buffer.substr(0, 10), L" 00000031 ");
  EXPECT_EQ(e.Store.GetHexBuffer(buffer, 1, 0, n, pos, 2, false), 0);
}

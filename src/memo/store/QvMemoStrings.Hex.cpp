// The hex view's numbering of the document: one byte per UTF-16 code unit of the rows and one
// per hard line break, the conversions between byte numbers and text positions, and the
// formatting of one line of the hex view.
#include <algorithm>

#include "memo/store/QvMemoStrings.h"

// The break belongs to the row below: a wrapped next row continues the same line, so nothing is
// counted between the two. The last row never has a break, and binary rows have none at all.
bool TQvMemoStrings::HardBreakAfter(int Row, bool bBinaryMode) const {
  return !bBinaryMode && Row + 1 < RowCount() && !Attr(Row + 1)->GetWrapped();
}

// Reads the attribute of the row after the break, so Row must exist; GetHexBuffer passes r + 1
// only once HardBreakAfter(r) has held.
wchar_t TQvMemoStrings::BreakByteBefore(int Row) const {
  const TAttribute* a = Attr(Row);
  const bool cr = a->GetLinefeedCR(), lf = a->GetLinefeedLF();
  if (cr && !lf) return 13;
  if (lf && !cr) return 10;
  return 12;  // one byte standing for CR LF
}

int64_t TQvMemoStrings::GetHexCount() {
  const bool binary = FMemo && FMemo->GetBinaryMode();
  int64_t total = 0;
  for (int r = 0; r < RowCount(); ++r)
    total += static_cast<int64_t>(FRows.Length(r)) + (HardBreakAfter(r, binary) ? 1 : 0);
  FTotalHexCount = total;
  return total;
}

// Sums the bytes of the rows above, then adds the column. With rows "ab" and "cd" and a hard break
// between them, row 1, column 1 gives 2 + 1 + 1 = 4.
int64_t TQvMemoStrings::GetHexPos(int ACurY, int ACurX) const {
  const bool binary = FMemo && FMemo->GetBinaryMode();
  const int rows = std::clamp(ACurY, 0, RowCount());
  int64_t pos = 0;
  for (int r = 0; r < rows; ++r)
    pos += static_cast<int64_t>(FRows.Length(r)) + (HardBreakAfter(r, binary) ? 1 : 0);
  return pos + ACurX;
}

// APos counts from 0, as GetHexPos returns it. With "ab", a hard break and "cd", 2 gives the end
// of row 0, and 3 gives row 1, column 0 with result 2. An empty document leaves both outputs
// untouched.
int TQvMemoStrings::GetTextPosFromHexPos(int64_t APos, int& APosX, int& APosY, bool bBinaryMode) const {
  if (RowCount() == 0) return 1;
  int64_t a = 0;
  for (int r = 0; r < RowCount(); ++r) {
    const int len = static_cast<int>(FRows.Length(r));
    int64_t b = a + len;
    if (APos <= b) {
      APosY = r;
      APosX = static_cast<int>(std::max<int64_t>(APos - a, 0));
      return 1;
    }
    // Provisional answer: a position past the document's end keeps the end of the last row.
    APosY = r;
    APosX = len;
    if (HardBreakAfter(r, bBinaryMode)) {
      ++b;
      if (APos == b) {
        APosY = r + 1;
        APosX = 0;
        return 2;
      }
    }
    a = b;
  }
  return 1;
}

int TQvMemoStrings::GetHexBuffer(std::wstring& sBuffer, int64_t startByte, int len, int& nStringLength, POINT& nPos,
                                 int nHexChars, bool bAscii) {
  if (len <= 0) return 0;
  const bool binary = FMemo && FMemo->GetBinaryMode();
  std::wstring bytes;
  bytes.reserve(static_cast<size_t>(len));
  // A row of 0 or more resumes where the last call stopped, without a search from the top;
  // startByte then only supplies the printed address, so the two must agree.
  bool found = nPos.y >= 0;
  if (!found) {
    int64_t before = 0;
    for (int r = 0; r < RowCount(); ++r) {
      const int64_t count = before + static_cast<int64_t>(FRows.Length(r)) +
                            (HardBreakAfter(r, binary) ? 1 : 0);
      // startByte counts from 1. With "ab", a hard break and "cd" the running counts are 3 and 5,
      // so byte 4 lands in row 1 at offset 4 - 3 = 1.
      if (count >= startByte) {
        nPos.y = r;
        nPos.x = static_cast<LONG>(startByte - before);
        found = true;
        break;
      }
      before = count;
    }
  }
  // Bytes from row nPos.y at offset nPos.x (1-based; the break byte is a row's last), then
  // further rows from their start.
  if (found) {
    int offset = std::max<int>(nPos.x, 1);
    for (int r = std::max<int>(nPos.y, 0); r < RowCount() && static_cast<int>(bytes.size()) < len; ++r, offset = 1) {
      const TRowChars row = RowChars(r);
      const bool brk = HardBreakAfter(r, binary);
      const int rowBytes = static_cast<int>(row.Len) + (brk ? 1 : 0);
      int k = offset;
      for (; k <= rowBytes && static_cast<int>(bytes.size()) < len; ++k)
        bytes += k <= static_cast<int>(row.Len) ? row[static_cast<size_t>(k - 1)] : BreakByteBefore(r + 1);
      nPos.y = r;
      // May be one past the row's last byte; the next call then takes nothing from this row and
      // moves on.
      nPos.x = k;
    }
  }
  const int n = static_cast<int>(bytes.size());

  std::wstring line = L" " + IntToHex(static_cast<uint64_t>(std::max<int64_t>(startByte - 1, 0)), 8) + L" ";
  const bool textLayout = !binary && nHexChars == 4;
  const bool pairLayout = binary && nHexChars == 4;
  for (int j = 1; j <= n; ++j) {
    const unsigned v = bytes[static_cast<size_t>(j - 1)];
    if (textLayout && v == 13)
      line += L"<CR>";
    else if (textLayout && v == 10)
      line += L"<LF>";
    else if (textLayout && v == 12)
      line += L"<BR>";
    else
      line += IntToHex(v, pairLayout ? 2 : nHexChars);
    // Tests len, not n, so a short line already has the separator after its last byte, and the
    // padding below starts on a column boundary.
    if (j < len && (!pairLayout || j % 2 == 0)) line += L' ';
  }
  for (int k = n + 1; k <= len; ++k) {
    int width;
    if (pairLayout)
      width = k < len ? (k % 2 ? 2 : 3) : 2;
    else
      width = k < len ? nHexChars + 1 : nHexChars;
    line.append(static_cast<size_t>(width), L' ');
  }
  line += L"  ";
  // Substitution works on a copy, because the unaltered units are stored after the line in
  // sBuffer.
  std::wstring shown = bytes;
  if (bAscii)
    WSubstituteCodePageChars(shown, !binary, 0);
  else
    WSubstituteWin1252Chars(shown, !binary);
  line += shown;
  line.append(static_cast<size_t>(len - n), L' ');
  nStringLength = static_cast<int>(line.size()) + 1;  // one position is left as it is
  if (sBuffer.size() < static_cast<size_t>(nStringLength + n)) sBuffer.resize(static_cast<size_t>(nStringLength + n), L' ');
  std::copy(line.begin(), line.end(), sBuffer.begin());
  std::copy(bytes.begin(), bytes.end(), sBuffer.begin() + nStringLength);
  return n;
}

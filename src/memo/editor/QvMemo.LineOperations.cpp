// Line operations of the editor component that commands and the shell call: copying and
// marking lines, joining all lines, splitting all lines at a margin, the zero-width check the
// save asks about, number sequences for a column, and reading a file as text.
#include <algorithm>
#include <unordered_map>

#include "common/QvUniUtils.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/undo/QvMemoUndoLines.h"
#include "platform/Clipbrd.h"
#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

// A negative bookmark index means the row has none, so index 0 already counts as marked.
bool IsMarked(const TAttribute& a) {
  return a.GetLinemark() || a.Bookmark >= 0;
}

}  // namespace

// Walks the store row by row, so a wrapped line contributes just those of its rows that are marked
// themselves. Each copied row is followed by a break, the last one included, and the clipboard is
// set even when no row was marked.
void TQvMemo::CopyBookmarkedLines() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines) return;
  std::wstring br = L"\r\n";
  // The break follows the document's own line ends, mixed variants included. Types not listed here
  // keep CR LF.
  switch (lines->GetSysTextType()) {
    case sttMac:
    case sttMixedMac:
      br = L"\r";
      break;
    case sttUnix:
    case sttMixedUnix:
      br = L"\n";
      break;
    default:
      break;
  }
  std::wstring text;
  for (int r = 0; r < lines->GetCount(); ++r)
    if (IsMarked(*lines->GetLineAttribute(r))) text += lines->Get(r) + br;
  Clipboard().SetAsText(text);
}

// Compares whole rows exactly, case and blanks included, and sets the line mark on each row whose
// text occurs more than once in the range. Marks set earlier are left in place.
void TQvMemo::MarkDuplicatedLines() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() < 2) return;
  int first = 0, last = lines->GetCount() - 1;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  // A selection inside one row does not narrow the search: the whole document is searched then.
  if (sy != ey) {
    first = std::min(sy, ey);
    last = std::max(sy, ey);
  }
  while (first > 0 && lines->IsLineWrapped(first)) --first;
  while (last + 1 < lines->GetCount() && lines->IsLineWrapped(last + 1)) ++last;
  {
    TMemoHaltWorker halt(*this);
    // The first row of the range with each text; empty rows are never duplicates.
    std::unordered_map<std::wstring, int> firstOf;
    for (int r = first; r <= last; ++r) {
      const std::wstring text = lines->Get(r);
      if (text.empty()) continue;
      // emplace keeps the entry already there, so the map goes on pointing at the first
      // occurrence. With equal text in rows 2, 5 and 9, row 5 marks 2 and 5, then row 9 marks 2
      // and 9.
      const auto [it, added] = firstOf.emplace(text, r);
      if (added) continue;
      lines->GetLineAttribute(it->second)->SetLinemark(true);
      lines->GetLineAttribute(r)->SetLinemark(true);
    }
  }
  InvalidateNodes(true, -1, -1);
}

// The lines are joined with one space and nothing is trimmed. With bSkipBlankLines the blank rows
// stay as separators: "a", "b", "", "c" becomes "a b", "", "c".
void TQvMemo::JoinAllLines(bool bSkipBlankLines) {
  JoinLines(true, false, bSkipBlankLines, false, false);
}

void TQvMemo::SplitAllLinesAtMargin(int nMargin, bool bIndentWrap) {
  SplitLines(true, nMargin, bIndentWrap);
}

// Returns true when at least one such character was found. The report has one line for each kind
// present, in the order of kKinds, with the code in decimal: two of U+200B give "2 * [#8203]".
bool TQvMemo::CheckForZeroWidthSpaces(std::wstring& wCodePoints) {
  static constexpr wchar_t kKinds[] = {0x200B, 0x200C, 0x200D, 0xFEFF};
  long long counts[4] = {0, 0, 0, 0};
  wCodePoints.clear();
  if (TQvMemoStrings* lines = GetInternalLines()) {
    for (int r = 0; r < lines->GetCount(); ++r) {
      const std::wstring row = lines->Get(r);
      for (wchar_t c : row)
        for (size_t k = 0; k < 4; ++k)
          if (c == kKinds[k]) ++counts[k];
    }
  }
  for (size_t k = 0; k < 4; ++k)
    if (counts[k] > 0)
      wCodePoints +=
          std::to_wstring(counts[k]) + L" * [#" + std::to_wstring(static_cast<int>(kKinds[k])) + L"]\r\n";
  return !wCodePoints.empty();
}

// Builds the texts first and pads them in a second pass, because the common width is known only
// after the last one. A negative count gives an empty list, and bRoman wins over bAlpha.
std::vector<std::wstring> TQvMemo::NumberTexts(int nCount, int nStartAt, int nIncBy, bool bRightAlign,
                                               bool bRoman, bool bAlpha, bool bLowerCase,
                                               bool bLeadingZeros) {
  static const struct {
    int Value;
    const wchar_t* Text;
  } kRoman[] = {{1000, L"M"}, {900, L"CM"}, {500, L"D"}, {400, L"CD"}, {100, L"C"}, {90, L"XC"}, {50, L"L"},
                {40, L"XL"},  {10, L"X"},   {9, L"IX"},  {5, L"V"},    {4, L"IV"},  {1, L"I"}};
  std::vector<std::wstring> out;
  size_t width = 1;
  for (int i = 0; i < std::max(nCount, 0); ++i) {
    // Computed in 64 bits, since start plus step times index can leave the range of int.
    const long long value = static_cast<long long>(nStartAt) + static_cast<long long>(nIncBy) * i;
    std::wstring s;
    if (bRoman) {
      // Very large values would make very long texts: the greedy rule stops at a sane length.
      long long v = std::min<long long>(value, 100000);
      // The table descends and holds the subtractive pairs, so taking the largest fitting entry
      // each time is enough: 1994 gives M, CM, XC, IV. Zero and negative values give an empty
      // text, which is still padded below.
      for (const auto& r : kRoman)
        while (v >= r.Value) {
          s += r.Text;
          v -= r.Value;
        }
    } else if (!bAlpha) {
      s = std::to_wstring(value);
    } else {
      // Below 1 the letters count on from |value - 1|: 0 gives "B".
      long long v = value >= 1 ? value : (1 - value) + 1;
      // The letters have no zero digit, hence the decrement before each division: 26 gives "Z",
      // while 27 becomes 26, yields "A" with 1 left over, and ends as "AA".
      while (v > 0) {
        --v;
        s.insert(s.begin(), static_cast<wchar_t>(L'A' + v % 26));
        v /= 26;
      }
    }
    if (bLowerCase)
      for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    width = std::max(width, s.size());
    out.push_back(std::move(s));
  }
  // Zeros are used only together with right alignment: 9 and 10 become "09" and "10". Left-aligned
  // texts are filled with blanks on the right.
  for (std::wstring& s : out) {
    if (s.size() >= width) continue;
    const size_t pad = width - s.size();
    if (!bRightAlign)
      s.append(pad, L' ');
    else
      s.insert(0, pad, bLeadingZeros ? L'0' : L' ');
  }
  return out;
}

void TQvMemo::InsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                            bool bLeadingZeros) {
  if (!GetColumnMode() || !CommandAllowed(cgReadOnly | cgDiff | cgHex) || !GetInternalLines()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  // One number for each selected row, whichever way the selection was made: rows 3 to 7 or 7 to 3
  // both give 5.
  const int n = std::abs(ey - sy) + 1;
  const std::vector<std::wstring> texts =
      NumberTexts(n, nStartAt, nIncBy, bRightAlign, bRoman, bAlpha, bLowerCase, bLeadingZeros);
  std::wstring text;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) text += L"\r\n";
    text += texts[i];
  }
  SetColSelText(text, {.Undo = true});
  const int top = std::min(sy, ey);
  // Read after the insertion, so that the clamp uses the row count as it stands now.
  const int last = std::max(GetInternalLines()->GetCount() - 1, 0);
  // Both ends take the caret's column, which leaves a selection without width.
  SetSelectionSilent(GetCurX(), std::min(top, last), GetCurX(), std::min(GetCurY() + n - 1, last));
  Invalidate();
}

// Works in place, and a second call restores the text: 0xFFFE becomes 0xFEFF and back.
void TQvMemo::StrSwapByteOrder(std::wstring& Text) {
  for (wchar_t& c : Text) c = static_cast<wchar_t>(((c & 0xFF) << 8) | ((c >> 8) & 0xFF));
}

// Tries UTF-16 with a byte order mark, UTF-8 with a mark, valid UTF-8 without one, and last the
// system's ANSI code page. It returns false only when opening or reading fails, and Text is empty
// then; an empty file is a success.
bool TQvMemo::LoadTextFromFile(const std::wstring& FileName, std::wstring& Text) {
  Text.clear();
  // The full sharing flags let a file be read that another program holds open for writing.
  HANDLE h =
      CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  // A successful read of zero bytes is the end of the file; ok tells it from a failed read, after
  // which the bytes gathered so far are dropped.
  bool ok = true;
  while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr) != 0) && got > 0) bytes.append(buf, got);
  CloseHandle(h);
  if (!ok) return false;
  if (bytes.size() >= 2 &&
      ((static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) ||
       (static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF))) {
    const bool big = static_cast<unsigned char>(bytes[0]) == 0xFE;
    // The mark's two bytes are left out and an odd last byte is dropped: 7 bytes give 2
    // characters.
    Text.resize((bytes.size() - 2) / 2);
    for (size_t i = 0; i < Text.size(); ++i)
      Text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                     (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    // The loop above joined the bytes low byte first, so big-endian text is turned round here: 00
    // 41 was read as 0x4100 and becomes 0x0041.
    if (big) StrSwapByteOrder(Text);
    // Further marks at the start, in either byte order, go as well.
    size_t lead = 0;
    while (lead < Text.size() && (Text[lead] == 0xFEFF || Text[lead] == 0xFFFE)) ++lead;
    Text.erase(0, lead);
    return true;
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    Text = UTF8Decode(std::string_view(bytes).substr(3));
    return true;
  }
  bool ascii = false;
  // This test has to come before the code page conversion, which is called without a flag that
  // rejects invalid bytes and so could not tell that the guess was wrong.
  if (IsUTF8String(bytes, ascii)) {
    Text = UTF8Decode(bytes);
    return true;
  }
  // The first call only measures; the second fills the buffer of that size.
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  Text.resize(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), Text.data(), n);
  return true;
}

// Puts count copies of the caret's whole logical line below it. It does not ask whether editing is
// allowed, so the caller has to.
void TQvMemo::DuplicateLines(int count) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() == 0 || count <= 0) return;
  const int y = std::clamp(GetCurY(), 0, lines->GetCount() - 1);
  int first = y, last = y;
  while (first > 0 && lines->IsLineWrapped(first)) --first;
  while (last + 1 < lines->GetCount() && lines->IsLineWrapped(last + 1)) ++last;
  const int span = last - first + 1;
  // A count that would make an unreasonable number of rows is refused whole.
  if (static_cast<long long>(count) * span > 10000000) return;
  std::vector<std::wstring> rows;
  for (int r = first; r <= last; ++r) rows.push_back(lines->Get(r));
  const int x0 = GetCurX(), y0 = GetCurY();
  {
    TMemoBulkCommand bulk(*this);
    // Each copy takes the line's rows as they stand, wrapped the same way (as the step's redo
    // makes them).
    int at = last + 1;
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < span; ++k, ++at) {
        lines->InsertSilent(at, std::wstring());
        lines->SetAt(at, rows[static_cast<size_t>(k)]);
        // Only a copy's first row starts a logical line. Without the flag on the others, a line
        // wrapped over three rows would be copied as three lines.
        lines->GetLineAttribute(at)->SetWrapped(k != 0);
        ChangeLineHistory(at);
      }
  }
  // The first row of the last copy: with last 6, span 2 and count 3 the copies start at rows 7, 9
  // and 11.
  const int lastCopy = last + 1 + (count - 1) * span;
  SetCaretFields(std::min(x0, lines->GetLineLength(lastCopy)), lastCopy);
  ClearSelection(false);
  // Added after the caret has moved, because the step takes the position before the command and
  // the one after it.
  GetInternalUndoList()->Add(std::make_unique<TDuplicateLinesExUndo>(this, x0, y0, GetCurX(), GetCurY(), count));
  ClearLineStylesFrom(first);
  LinesChanged(true, false, true);
}

// The macro step is recorded once the command is allowed, even if DuplicateLines then refuses the
// count.
void TQvMemo::acnDuplicateLineTimes(int nr) {
  if (!CommandAllowed(cgRDHM)) return;
  DuplicateLines(nr);
  RecordMacroStep(cmdDuplicateLineNTimes, nr);
}

// Sentences of prose: a sentence ends at ".", "!", "?" or U+3002 that ends its row or is followed
// by a space, and at an empty row; it starts after the previous end, past blanks. The start and
// the end of the document bound the first and the last sentence.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"

namespace {

bool IsTerminator(wchar_t c) { return c == L'.' || c == L'!' || c == L'?' || c == 0x3002; }

// A terminator at column i of s that ends a sentence.
bool EndsSentence(const std::wstring& s, size_t i) {
  return IsTerminator(s[i]) && (i + 1 == s.size() || s[i + 1] == L' ');
}

}  // namespace

// (x, y) moved forward over spaces and tabs; a row whose rest is blank passes the start on to
// the next row, up to a row with text or an empty row (or the document's last row).
void TQvMemo::SkipSentenceBlanks(int& x, int& y) {
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines->GetCount();
  while (y < count) {
    const std::wstring s = lines->Get(y);
    while (x < static_cast<int>(s.size()) && (s[static_cast<size_t>(x)] == L' ' || s[static_cast<size_t>(x)] == L'\t'))
      ++x;
    if (x < static_cast<int>(s.size()) || y + 1 >= count || s.empty()) return;
    if (lines->Get(y + 1).empty()) return;
    ++y;
    x = 0;
  }
}

void TQvMemo::SentenceStart(int& x, int& y) {
  TQvMemoStrings* lines = GetInternalLines();
  const int y0 = y;
  for (int r = y0; r >= 0; --r) {
    const std::wstring s = lines->Get(r);
    if (r < y0 && s.empty()) {
      x = 0;
      y = r + 1;
      SkipSentenceBlanks(x, y);
      return;
    }
    int i = r == y0 ? std::min(x, static_cast<int>(s.size())) - 1 : static_cast<int>(s.size()) - 1;
    for (; i >= 0; --i) {
      if (!EndsSentence(s, static_cast<size_t>(i))) continue;
      if (i + 1 == static_cast<int>(s.size())) {
        // A terminator that ends its row: the next sentence starts on the row below.
        if (r + 1 >= lines->GetCount()) {
          x = i + 1;
          y = r;
          return;
        }
        x = 0;
        y = r + 1;
      } else {
        x = i + 1;
        y = r;
      }
      SkipSentenceBlanks(x, y);
      return;
    }
  }
  x = 0;
  y = 0;
  SkipSentenceBlanks(x, y);
}

void TQvMemo::SentenceEnd(int& x, int& y) {
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines->GetCount();
  const int y0 = y;
  for (int r = y0; r < count; ++r) {
    const std::wstring s = lines->Get(r);
    if (r > y0 && s.empty()) {
      y = r - 1;
      x = WLineLength(y);
      return;
    }
    for (int i = r == y0 ? std::max(x, 0) : 0; i < static_cast<int>(s.size()); ++i)
      if (EndsSentence(s, static_cast<size_t>(i))) {
        x = i + 1;
        y = r;
        return;
      }
  }
  y = count - 1;
  x = WLineLength(y);
}

bool TQvMemo::SentenceCaretValid() {
  TQvMemoStrings* lines = GetInternalLines();
  return lines && FCaretSet.CurY >= 0 && FCaretSet.CurY < lines->GetCount();
}

void TQvMemo::SelectSentence() {
  if (!SentenceCaretValid()) return;
  int sx = FCaretSet.CurX, sy = FCaretSet.CurY, ex = FCaretSet.CurX, ey = FCaretSet.CurY;
  SentenceStart(sx, sy);
  SentenceEnd(ex, ey);
  if (ey < sy || (ey == sy && ex < sx)) {
    // On a blank stretch between sentences: the sentence that follows.
    ex = sx;
    ey = sy;
    SentenceEnd(ex, ey);
  }
  SelectSpan(sx, sy, ex, ey, true);
  ShowCaret(true);
}

void TQvMemo::SelectSentenceEnd() {
  if (!SentenceCaretValid()) return;
  int ex = FCaretSet.CurX, ey = FCaretSet.CurY;
  SentenceEnd(ex, ey);
  ExtendTo(ex, ey, true);
  ShowCaret(true);
}

void TQvMemo::SelectSentenceHome() {
  if (!SentenceCaretValid()) return;
  int sx = FCaretSet.CurX, sy = FCaretSet.CurY;
  SentenceStart(sx, sy);
  ExtendTo(sx, sy, true);
  ShowCaret(true);
}

void TQvMemo::acnSelectSentence() {
  if (!CommandAllowed(cgHex)) return;
  SelectSentence();
  RecordMacroStep(cmdSelectSentence);
}

void TQvMemo::acnSelectSentenceHome() {
  if (!CommandAllowed(cgHex)) return;
  SelectSentenceHome();
  RecordMacroStep(cmdSelectSentenceHome);
}

void TQvMemo::acnSelectSentenceEnd() {
  if (!CommandAllowed(cgHex)) return;
  SelectSentenceEnd();
  RecordMacroStep(cmdSelectSentenceEnd);
}

// Small public services other parts of the program call on an editor: the selection as offsets
// in the whole text, the document as HTML, the bookmark of a row, and a few helpers around the
// text (the word a here-document starts with, the token left of the caret, a comment opener at a
// row's start, fold boundaries in a range of rows) and the test the main window makes before it
// acts on an editor. They keep no state of their own.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/store/QvMemoStrings.h"

namespace {

bool IsSpaceOrTab(wchar_t c) { return c == L' ' || c == L'\t'; }

// The text with "&", "<" and ">" as entities, as the HTML export writes it.
std::wstring EscapeHtmlText(const std::wstring& S) {
  std::wstring out;
  out.reserve(S.size() + 16);
  for (const wchar_t c : S) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

void TQvCustomMemo::GetSelection(int64_t& Start, int64_t& Stop, int LineBreakLength) const {
  Start = Stop = 0;
  if (FClosing || !FLines || FLines->GetCount() == 0) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  OrderSelection(sx, sy, ex, ey, false);
  FLines->GetCharPosFromXY(sx, sy, Start, LineBreakLength);
  FLines->GetCharPosFromXY(ex, ey, Stop, LineBreakLength);
}

// Without colours for now: each logical line escaped and followed by "<br>". The line list is
// kept in Html, where the export's writer will put its coloured lines.
std::wstring TQvCustomMemo::GetAsHtml() {
  if (!Html) return std::wstring();
  Html->Clear();
  if (!FLines || FLines->GetCount() == 0) return std::wstring();
  const std::wstring text = GetMemoTextLF();
  std::wstring out;
  size_t from = 0;
  for (;;) {
    const size_t lf = text.find(L'\n', from);
    const std::wstring line = EscapeHtmlText(text.substr(from, lf == std::wstring::npos ? std::wstring::npos : lf - from));
    Html->DoAdd(line);
    out += line;
    out += L"<br>";
    if (lf == std::wstring::npos) break;
    from = lf + 1;
  }
  return out;
}

int TQvCustomMemo::GetBookmark(int index) const {
  if (!FLines || index < 0 || index >= FLines->GetCount()) return -1;
  return FLines->ReadLineAttribute(index).Bookmark;
}

std::wstring TQvCustomMemo::ExtractQuotedWord(const std::wstring& Text) {
  if (Text.empty()) return std::wstring();
  if (Text[0] == L'"' || Text[0] == L'\'') {
    const size_t close = Text.find(Text[0], 1);
    return close == std::wstring::npos ? Text : Text.substr(0, close + 1);
  }
  const auto blank = std::find_if(Text.begin(), Text.end(), IsSpaceOrTab);
  return std::wstring(Text.begin(), blank);
}

int TQvCustomMemo::FindBeginOfToken() const {
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return 0;
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  int c = FCaretSet.CurX;
  // Beyond the row's end the caret stands in blanks, and a blank ends a token.
  if (c > static_cast<int>(row.size())) return c;
  const bool symbols = FStyles && !FStyles->GetSymbols().empty();
  auto delimiter = [&](wchar_t ch) {
    return IsWordDelimiter(ch) || (symbols && (ch == L'\'' || FStyles->GetSymbols().find(ch) != std::wstring::npos));
  };
  while (c > 0 && !delimiter(row[static_cast<size_t>(c - 1)])) --c;
  return std::max(c, 0);
}

int TQvCustomMemo::FindCommentAtLineStart(const std::wstring& Opener, const std::wstring& Line, bool bSkipBlanks) {
  if (Opener.empty()) return 0;
  size_t p = 0;
  if (bSkipBlanks)
    while (p < Line.size() && (IsSpaceOrTab(Line[p]) || Line[p] == 0x00A0)) ++p;
  return Line.compare(p, Opener.size(), Opener) == 0 ? static_cast<int>(p) + 1 : 0;
}

bool TQvCustomMemo::IsValid() const { return GetEnabled() && !FClosing && GetParent() != nullptr; }

bool TQvCustomMemo::HasFoldBoundaryInRange(int First, int Last) const {
  if (!FLines || First < 0 || Last < First || Last >= FLines->GetCount()) return false;
  for (int row = First; row <= Last; ++row) {
    const TAttribute& a = FLines->ReadLineAttribute(row);
    if (a.GetNodeHead() || a.GetNodeBegin() || a.GetNodeEnd() || a.GetRgn_Begin() || a.GetRgn_End()) return true;
  }
  return false;
}

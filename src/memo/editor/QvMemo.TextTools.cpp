// Text tools over the selection: HTML line breaks, stripping tags, inserting a file's text, the
// file path written at the caret made absolute, and counting words, characters and lines.
#include <algorithm>
#include <string>
#include <vector>

#include "common/TextRows.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "platform/Win.h"

#include <shlwapi.h>

namespace {

// Breaks go between rows only, so the result never ends in one; the callers append a final break
// themselves when they want it.
std::wstring JoinCRLF(const std::vector<std::wstring>& Rows) {
  std::wstring out;
  for (size_t i = 0; i < Rows.size(); ++i) {
    if (i) out += L"\r\n";
    out += Rows[i];
  }
  return out;
}

}  // namespace

// ---- HTML line breaks and tags ----------------------------------------------------------------------

void TQvMemo::acnAddHtmlLineBreaks() {
  if (!CommandAllowed(cgRDHM)) return;
  TQvMemoStrings* lines = GetLines();
  if (!lines || lines->GetCount() == 0) return;
  // Asked before the selection is changed below, so that it tells where the user left the caret.
  const bool caretAtStart = GetCurX() == 0;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  // Without a selection the command works on the caret's row alone.
  if (!HasSelection()) sy = ey = GetCurY();
  OrderSelection(sx, sy, ex, ey, false);
  sy = std::clamp(sy, 0, lines->GetCount() - 1);
  ey = std::clamp(ey, 0, lines->GetCount() - 1);
  // The selection is widened to whole rows, so that each tag lands at the end of its row and not
  // where the user's selection happened to stop.
  SetSelection2(0, sy, lines->GetLineLength(ey), ey, false, false);
  const std::wstring old = GetSelText();
  std::vector<std::wstring> rows = SplitTextRows(old, TTrailingBreak::NoRow);
  for (std::wstring& row : rows) row += L"<br />";
  std::wstring result = JoinCRLF(rows);
  if (caretAtStart) result += L"\r\n";
  SetSelText(result);
}

// Drops everything from a "<" to the next ">" in the selection: "a<b>c" becomes "ac". The row
// breaks are kept even inside a tag, a ">" outside a tag stays, and a "<" that is never closed
// takes the rest of the selection with it.
void TQvMemo::acnStripTags() {
  if (!CommandAllowed(cgRDHM) || !HasSelection()) return;
  const bool caretAtStart = GetCurX() == 0;
  const std::wstring old = GetSelText();
  std::vector<std::wstring> rows = SplitTextRows(old, TTrailingBreak::NoRow);
  // A tag may span rows: being inside one carries over to the next row.
  bool inTag = false;
  for (std::wstring& row : rows) {
    std::wstring kept;
    for (wchar_t c : row) {
      if (inTag) {
        if (c == L'>') inTag = false;
      } else if (c == L'<') {
        inTag = true;
      } else {
        kept += c;
      }
    }
    row = std::move(kept);
  }
  std::wstring result = JoinCRLF(rows);
  if (caretAtStart) result += L"\r\n";
  // A selection that comes out unchanged is not written back.
  if (result != old) SetSelText(result);
}

// ---- Files and paths ---------------------------------------------------------------------------------

void TQvMemo::AcnInsertFile(const std::wstring& sFile) {
  if (!CommandAllowed(cgRDHM)) return;
  ClearSelection(false);
  std::wstring text;
  try {
    // A plain false is turned into an exception, so that both ways of failing end in the one
    // message below and nothing is inserted.
    if (!LoadTextFromFile(sFile, text)) throw Exception(L"Cannot read the file \"" + sFile + L"\".");
  } catch (const Exception& e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
    return;
  }
  if (!text.empty()) InsertText(text);
}

// Resolves the path against the folder of the edited file: "../inc/a.h" in C:\src\main\x.cpp gives
// C:\src\inc\a.h. When the memo has no file path, the text comes back with only its slashes
// turned. Whether the target exists is not checked.
std::wstring TQvMemo::acnGetFullFilePathFromCursor() {
  std::wstring path = GetPathAtCursor();
  std::replace(path.begin(), path.end(), L'/', L'\\');
  const std::wstring file = GetFilePath();
  if (file.empty() || path.empty()) return path;
  const size_t slash = file.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
  // PathCombineW is not told the buffer's size and expects room for MAX_PATH characters.
  wchar_t buffer[MAX_PATH] = {};
  // A combination the system refuses (too long, malformed) leaves the path as written.
  if (!PathCombineW(buffer, folder.c_str(), path.c_str())) return path;
  return buffer;
}

// ---- Word count --------------------------------------------------------------------------------------

void TQvMemo::acnWordCount(TWordCountData& AWordCountData, TStringList* ls, bool bAddWords) {
  // Cleared first, so that a memo without lines reports zeros; the counting itself runs in a local
  // copy handed over at the end.
  AWordCountData = TWordCountData{};
  TQvMemoStrings* lines = GetLines();
  if (!lines) return;
  TWordCountData d;
  int sX = 0, sY = 0, eX = 0, eY = 0;
  GetSelection(sX, sY, eX, eY);
  OrderSelection(sX, sY, eX, eY, false);
  // In column mode, or with nothing selected, all the selection counts stay zero.
  const bool counts = !GetColumnMode() && HasSelection();
  if (counts) {
    GetUnwrappedPos(sX, sY);
    GetUnwrappedPos(eX, eY);
    d.nsLines = eX == 0 ? eY - sY : eY - sY + 1;
  }
  static const std::wstring kDelimiters =
      L"()[]{},.;:\"=<>+/\\?!|\u00A8_\u00A4&\u00B4`^*#$%'";
  const std::wstring D = kDelimiters + GetUserDelimiters();
  // D holds the characters that end a word; D2 adds the blanks and is asked only about the
  // character after a hyphen or an apostrophe.
  std::wstring D2 = D + L"\t \u00A0\u180E";
  for (wchar_t c = 0x2000; c <= 0x200B; ++c) D2 += c;
  D2 += L"\u202F\u205F\u3000\uFEFF";
  D2 += GetUserDelimiters();
  auto inD = [&](wchar_t c) { return D.find(c) != std::wstring::npos; };
  auto inD2 = [&](wchar_t c) { return D2.find(c) != std::wstring::npos; };

  // Affects the word list only: endWord has already counted the word. A lone "@" therefore raises
  // nWords but is not listed, while "-5" is listed as "5".
  auto addWord = [&](std::wstring w) {
    if (!bAddWords || !ls) return;
    auto strip = [](wchar_t c) {
      return c == L'\t' || (c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x3F) || (c >= 0x5B && c <= 0x5F) ||
             (c >= 0x7B && c <= 0x7F);
    };
    size_t a = 0, b = w.size();
    while (a < b && strip(w[a])) ++a;
    while (b > a && strip(w[b - 1])) --b;
    w = w.substr(a, b - a);
    const size_t eq = w.find(L'=');
    if (eq != std::wstring::npos) w.resize(eq);
    // For a list that ignores case, "The" and "the" are brought to one spelling and share an
    // entry.
    if (!ls->GetCaseSensitive()) std::transform(w.begin(), w.end(), w.begin(), [](wchar_t c) { return towlower(c); });
    if (w.empty() || (w.size() == 1 && !(w[0] >= L'0' && w[0] <= L'9') && w[0] <= 0x40)) return;
    int index = 0;
    if (ls->Find(w, index)) {
      if (auto* f = dynamic_cast<TFreq*>(ls->GetObject(index))) ++f->nr;
    } else {
      ls->AddObject(w, new TFreq());
    }
  };

  const int count = lines->GetCount();
  int n = 0;         // the logical line
  int offset = 0;    // characters of the logical line in the rows before this one
  for (int r = 0; r < count; ++r) {
    const std::wstring row = lines->Get(r);
    const int len = static_cast<int>(row.size());
    const bool lineInSel = counts && n >= sY && n <= eY;
    // An empty row is a blank line only when no earlier row of the same logical line held text.
    if (len == 0 && offset == 0) {
      ++d.nBlank;
      if (lineInSel && !(n == sY && sX > 0) && !(n == eY && eX == 0)) ++d.nsBlank;
    } else if (len > 0) {
      d.nLongest = std::max(d.nLongest, len);
      if (lineInSel) {
        int part = len;
        if (sY == eY) part = eX - sX;
        else if (n == sY) part = len - sX;
        else if (n == eY) part = eX;
        d.nsLongest = std::max(d.nsLongest, part);
      }
    }
    // Here j is the 1-based column in the logical line, while sX and eX are caret columns between
    // characters: with sX 2 and eX 5 on one line, characters 3, 4 and 5 are selected.
    auto selected = [&](int j) {
      if (!counts) return false;
      return (sY < n && n < eY) || (n == sY && n == eY && sX < j && j <= eX) || (n == sY && sY < eY && j > sX) ||
             (sY < n && n == eY && j <= eX);
    };
    int start = -1;  // index of the word in progress, -1 none
    // endIndex is the index just past the word. inSel belongs to the character that closes the
    // word, which is the delimiter, or the row's last character when the word runs to the end.
    auto endWord = [&](int endIndex, bool inSel) {
      if (start < 0) return;
      ++d.nWords;
      if (inSel) ++d.nsWords;
      addWord(row.substr(static_cast<size_t>(start), static_cast<size_t>(endIndex - start)));
      start = -1;
    };
    for (int i = 0; i < len; ++i) {
      const wchar_t c = row[static_cast<size_t>(i)];
      const int j = offset + i + 1;
      const bool inSel = selected(j);
      ++d.nCharacters;
      if (inSel) ++d.nsCharacters;
      const bool last = i == len - 1;
      const wchar_t next = last ? 0 : row[static_cast<size_t>(i + 1)];
      if (c == L' ' || c == 0x00A0) {
        ++d.nSpaces;
        if (inSel) ++d.nsSpaces;
        endWord(i, inSel);
      } else if (c == L'\t') {
        ++d.nTabs;
        if (inSel) ++d.nsTabs;
        endWord(i, inSel);
      } else if (c == L'-' && (last || inD2(next) || next == L'-')) {
        endWord(i, inSel);
      } else if (c != L'-' && inD(c)) {
        if ((c == L'\'' || c == 0x2019) && !last && !inD2(next) && start >= 0) {
          // an apostrophe inside a word: the word goes on
        } else {
          endWord(i, inSel);
        }
      } else if (start < 0) {
        start = i;
      }
      // No word is carried into the next row, so one still open at the last character is closed
      // here.
      if (last && start >= 0) endWord(len, inSel);
      // A word still going on where the selection ends counts as selected.
      else if (counts && n == eY && j == eX && start >= 0) ++d.nsWords;
    }
    // Wrapped rows share one logical line: after a first row of 80 characters, the next row's
    // first character has column 81. Both n and offset must move together, or the selection tests
    // would compare against the wrong line.
    offset += len;
    const bool continues = GetWordWrap() && r + 1 < count && lines->IsLineWrapped(r + 1);
    if (!continues) {
      ++n;
      offset = 0;
    }
  }
  d.nLines = n;
  AWordCountData = d;
}

// The editor's own text search: find the next or previous occurrence of a text from the caret
// and select it, the text position of such an occurrence, the incremental search of the search
// bar, and selecting a match found elsewhere. Regular expressions are the search engine's.
#include <algorithm>
#include <climits>

#include "common/QvUniUtils.h"
#include "common/TextRows.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoFindBar.h"
#include "memo/store/QvMemoRoutines.h"
#include "platform/Dialogs.h"
#include "platform/Win.h"

namespace {

// Searches the memo's rows for a text and either selects the match or returns its position.
// FindText and FindTextPos both start from the selection, or from the caret when nothing is
// selected, and walk the rows up or down from there. FindText passes a hit to ShowFoundText, which
// opens hidden rows and selects it. The search bar's handlers first put the caret where the search
// should begin and then call FindText with an end row of -1, meaning no range. Positions from
// FindTextPos count a line break as two characters, which is what the first ShowFindSelection
// expects.
struct TSpan {
  int sx, sy, ex, ey;
};

// Where a search starts from: the selection in document order, or the caret as an empty span.
TSpan SelectionOrCaret(const TMemoCaretSet& c, bool hasSelection) {
  TSpan s{c.CurX, c.CurY, c.CurX, c.CurY};
  if (hasSelection) {
    s = {c.SelStartX, c.SelStartY, c.SelEndX, c.SelEndY};
    OrderSelection(s.sx, s.sy, s.ex, s.ey, false);
  }
  return s;
}

// Characters that end a whole word for the find commands (besides the user's delimiters).
const std::wstring& FindWordDelimiters() {
  static const std::wstring s = [] {
    std::wstring d = L"\t \u00A0()[]{},.;:\"=<>+-/\\?!|\u00A8\u00A4&\u00B4`^*#$%'\u180E\u202F\u205F\u3000\uFEFF\r\n";
    for (wchar_t c = 0x2000; c <= 0x200B; ++c) d += c;
    return d;
  }();
  return s;
}

// Walking left from a match, the first of these decides whether it stands in a tag name.
const std::wstring kTagSkipDelimiters = L" ()[]{},.:;\"=<>+-/\\?!\u00A4%&\u00B4`^*'\r\n";

// The not-found colour of the search bar's edit.
constexpr TColor kNotFoundColor = 0x00C8DCFF;  // RGB(255, 220, 200)

// Lower case for a search without case. Rows are mostly ASCII, which is folded here; the
// system folds a row that holds anything else.
void Fold(std::wstring& S) {
  bool wide = false;
  for (wchar_t& c : S) {
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c + 32);
    else if (c >= 0x80)
      wide = true;
  }
  // The folding works in place and keeps the length, so a column found in a folded copy is also
  // valid in the original row.
  if (wide) CharLowerBuffW(S.data(), static_cast<DWORD>(S.size()));
}

}  // namespace

bool TQvCustomMemo::IsFindWordDelimiter(wchar_t C) const {
  return FindWordDelimiters().find(C) != std::wstring::npos || FUserDelimiters.find(C) != std::wstring::npos;
}

// T is the row as written, not its folded copy, and P the column where the match starts. With
// frWord, "cat" passes in "the cat." because a space and a full stop enclose it, but not in
// "cats"; the ends of T count as word borders too.
bool TQvCustomMemo::AcceptFindAt(int Line, const std::wstring& T, int P, int Len, TQvFindOptions Options) {
  if (Options.Contains(frWord)) {
    if (P > 0 && !IsFindWordDelimiter(T[P - 1])) return false;
    const size_t after = static_cast<size_t>(P) + static_cast<size_t>(Len);
    if (after < T.size() && !IsFindWordDelimiter(T[after])) return false;
  }
  if (Options.Contains(frSkipTags)) {
    // Only the nearest delimiter to the left counts. In "<a href", a match on "a" meets '<' and is
    // refused, while one on "href" meets the space first and is kept.
    for (int j = P - 1; j >= 0; --j)
      if (kTagSkipDelimiters.find(T[j]) != std::wstring::npos) {
        if (T[j] == L'<') return false;
        break;
      }
  }
  if (Options.Contains(frSkipComments) || Options.Contains(frSkipStrings)) {
    // Only the match's first character is tested: kind 1 is a comment, kind 2 a string.
    const int kind = IsCommentOrString(Line, P);
    if ((kind == 1 && Options.Contains(frSkipComments)) || (kind == 2 && Options.Contains(frSkipStrings)))
      return false;
  }
  return true;
}

// The caller has already matched Parts[0] at the end of row Line. Each middle part must equal its
// whole row, while the last need only begin its row: "b", "foo", "ba" fits the rows "ab", "foo",
// "bar" and gives EndCol 2. An empty last part fits any row and gives EndCol 0. EndCol is set only
// on success.
bool TQvCustomMemo::MatchFollowingRows(int Line, const std::vector<std::wstring>& Parts, bool CaseSensitive,
                                       int& EndCol) {
  const int n = static_cast<int>(Parts.size());
  if (Line + n - 1 >= FLines->GetCount()) return false;
  for (int k = 1; k < n; ++k) {
    const int r = Line + k;
    // A soft break is no line break of the text.
    if (GetWrapped(r)) return false;
    std::wstring row = FLines->Get(r);
    std::wstring want = Parts[static_cast<size_t>(k)];
    if (!CaseSensitive) {
      Fold(row);
      Fold(want);
    }
    if (k < n - 1) {
      if (row != want) return false;
    } else if (row.compare(0, want.size(), want) != 0) {
      return false;
    }
  }
  EndCol = static_cast<int>(Parts.back().size());
  return true;
}

// Goes down unless frUpward is set. A negative xSelEndY means the whole document; otherwise a
// match must lie inside the given range. Once the search has run, a failure leaves the selection
// cleared, so a caller that wants the old one back has to save it first.
bool TQvCustomMemo::FindText(const std::wstring& SearchStr, TQvFindOptions Options, int xSelStartX, int xSelStartY,
                             int xSelEndX, int xSelEndY, bool bInc) {
  if (SearchStr.empty() || !FLines || FLines->GetCount() == 0) return false;
  TFlagScope scroll(FFindScroll);
  std::vector<std::wstring> parts = SplitTextRows(SearchStr, TTrailingBreak::NoRow);
  // A trailing line break gets an empty last part, so "ab\n" becomes "ab" and "". The match then
  // ends at column 0 of the following row and needs that row to exist.
  if (!FHexView && SearchStr.size() > 1 && SearchStr.back() == L'\n') parts.emplace_back();
  if (parts.empty() || (parts.size() == 1 && parts[0].empty())) return false;
  const bool multi = parts.size() > 1;
  const bool up = Options.Contains(frUpward);
  const bool cs = Options.Contains(frCase);
  const bool range = xSelEndY >= 0;
  const int count = FLines->GetCount();

  // The search starts at the selection's end (downward) or its start (upward); an empty
  // selection is the caret.
  const auto [sx, sy, ex, ey] = SelectionOrCaret(FCaretSet, HasSelection());
  const int startRow = std::clamp(up ? sy : ey, 0, count - 1);
  const int limitCol = up ? sx : ex;
  // At the very start of the document the column test below is skipped. Otherwise an empty first
  // row would be passed over (0 >= 0), and a text beginning with a line break could not match
  // there.
  const bool atDocStart = !up && ey == 0 && ex == 0;
  ClearSelection(false);

  std::wstring first = parts[0];
  if (!cs) Fold(first);
  const int flen = static_cast<int>(first.size());
  std::wstring& T = FFindBuf;
  std::wstring F;

  for (int r = startRow; r >= 0 && r < count; r += up ? -1 : 1) {
    if (range && (up ? r < xSelStartY : r > xSelEndY)) break;
    const int rowLen = FLines->GetLineLength(r);
    int lo = 0, hi = INT_MAX;
    if (r == startRow) {
      if (up) {
        if (limitCol <= 0) continue;
        hi = limitCol;
      } else if (!atDocStart) {
        if (limitCol >= rowLen) continue;
        lo = limitCol;
      }
    }
    T = FLines->Get(r);
    // A match may run on over a soft break into the row's continuation.
    if (!multi && r + 1 < count && GetWrapped(r + 1)) {
      const std::wstring next = FLines->Get(r + 1);
      if (T.capacity() < T.size() + first.size()) T.reserve(T.size() + first.size() + 100);
      // As many characters as the search text has are enough: a match starting in the row's last
      // column still fits, and the one character after it is there for the whole-word test.
      T.append(next, 0, std::min(next.size(), first.size()));
    }
    hi = std::min(hi, static_cast<int>(T.size()));
    const std::wstring* S = &T;
    if (!cs) {
      F = T;
      Fold(F);
      S = &F;
    }
    // Upward, the match must end by hi: with hi 10 and a length of 3 the last possible start is 7.
    // The value is negative when the text does not fit, and the loop must stop then, since a
    // negative value cast to size_t would make rfind search the entire row.
    int pos = up ? hi - flen : lo;
    bool triedEmpty = false;
    while (true) {
      int p = -1;
      if (flen == 0) {
        // An empty first line stands at the row end.
        if (!triedEmpty && rowLen >= lo && rowLen <= hi) p = rowLen;
        // The empty first part has a single candidate per row. Without this flag, the range checks
        // that continue the loop would meet the same column forever.
        triedEmpty = true;
      } else if (up) {
        if (pos < 0) break;
        const size_t f = S->rfind(first, static_cast<size_t>(pos));
        p = f == std::wstring::npos ? -1 : static_cast<int>(f);
      } else {
        const size_t f = S->find(first, static_cast<size_t>(pos));
        p = f == std::wstring::npos ? -1 : static_cast<int>(f);
      }
      if (p < 0) break;
      if (flen > 0 && p >= rowLen) {
        // A match that starts in the continuation belongs to the next row.
        if (!up) break;
        pos = p - 1;
        continue;
      }
      if (flen > 0 && p < lo) break;
      bool ok = flen == 0 || AcceptFindAt(r, T, p, flen, Options);
      int endRow = r, endCol = p + flen;
      if (ok && multi) {
        // The first part must reach the row's end, and the row's end must lie within hi, so an
        // upward search does not take a match that runs on past its starting point.
        ok = p + flen == rowLen && hi >= rowLen && MatchFollowingRows(r, parts, cs, endCol);
        endRow = r + static_cast<int>(parts.size()) - 1;
      } else if (endCol > rowLen) {
        // The match ran over the soft break: in a row of 10, a match of 5 characters at column 8
        // ends at 13, which is column 3 of the next row.
        endRow = r + 1;
        endCol -= rowLen;
      }
      if (ok && range) {
        // In column mode the range is a block, and its left and right columns apply to each row. A
        // match beyond the edge the search is moving towards ends the row; one before the other
        // edge moves the search on by a single column.
        if (FColumnMode) {
          if (p < xSelStartX) {
            if (up) break;
            pos = p + 1;
            continue;
          }
          if (endCol > xSelEndX) {
            if (!up) break;
            pos = p - 1;
            continue;
          }
        } else {
          // A match ending exactly at the range's end is still inside. The break leaves only the
          // inner loop, so r is also moved out of bounds to end the outer one.
          if (!up && (endRow > xSelEndY || (endRow == xSelEndY && endCol > xSelEndX))) {
            r = up ? -1 : count;  // past the range: the search ends
            break;
          }
          if (up && (r < xSelStartY || (r == xSelStartY && p < xSelStartX))) {
            r = up ? -1 : count;
            break;
          }
          // Moves on by one column, not by the match length, because an overlapping match may
          // start inside the range: for "aa" in "aaa" with a range from column 1, the hit at 0 is
          // passed over and the one at 1 is found.
          if (!up && r == xSelStartY && p < xSelStartX) {
            pos = p + 1;
            continue;
          }
        }
      }
      if (ok) {
        ShowFoundText(r, p, endRow, endCol, multi);
        return true;
      }
      if (flen == 0) break;
      pos = up ? p - 1 : p + flen;
    }
  }
  ClearSelection(true);
  Invalidate();
  return false;
}

// The anchor goes to the match's start and the caret to its end, then the selection is expanded
// between them. Hidden rows are opened before the caret is moved onto them. While refreshing is
// not allowed, the caret is placed directly instead of through its setters.
void TQvCustomMemo::ShowFoundText(int Line, int X, int EndLine, int EndX, bool bMultiLine) {
  OpenHiddenLines(Line, EndLine);
  FCaretSet.SetAnchor(X, Line);
  if (RefreshAllowed()) {
    SetCurY(EndLine);
    SetCurX(EndX);
  } else {
    FCaretSet.PlaceCaret(EndX, EndLine);
  }
  ExpandSelection(bMultiLine, true, false, false);
}

// Goes up unless frDownward is set, the opposite default to FindText. Each row is searched on its
// own, and neither the caret nor the selection is changed. Returns -1 when nothing is found.
int64_t TQvCustomMemo::FindTextPos(const std::wstring& SearchStr, TQvFindOptions Options) {
  if (SearchStr.empty() || !FLines || FLines->GetCount() == 0) return -1;
  const bool down = Options.Contains(frDownward);
  const bool cs = Options.Contains(frCase);
  const bool word = Options.Contains(frWord);
  const int count = FLines->GetCount();
  const auto [sx, sy, ex, ey] = SelectionOrCaret(FCaretSet, HasSelection());
  const int startRow = std::clamp(down ? ey : sy, 0, count - 1);
  std::wstring sub = SearchStr;
  if (!cs) Fold(sub);
  const size_t n = sub.size();
  for (int r = startRow; r >= 0 && r < count; r += down ? 1 : -1) {
    std::wstring T = FLines->Get(r);
    while (!T.empty() && (T.back() == L' ' || T.back() == L'\u00A0')) T.pop_back();
    if (!cs) Fold(T);
    size_t lo = 0, hi = T.size();
    if (r == startRow) {
      if (down) {
        if (ex >= static_cast<int>(T.size())) continue;
        lo = static_cast<size_t>(std::max(ex, 0));
      } else {
        hi = std::min(hi, static_cast<size_t>(std::max(sx, 0)));
      }
    }
    // The sizes are unsigned, so hi - n below would wrap round if the text were longer than the
    // part of the row left to search.
    if (hi < lo + n) continue;
    // Here only a space or the row's edge borders a word: "cat" is whole in "a cat" but not in
    // "cat,".
    auto whole = [&](size_t p) {
      return (p == 0 || T[p - 1] == L' ') && (p + n == T.size() || T[p + n] == L' ');
    };
    // Every occurrence in the row is tried, not only the first.
    size_t p = down ? T.find(sub, lo) : T.rfind(sub, hi - n);
    while (p != std::wstring::npos && p >= lo && p + n <= hi) {
      if (!word || whole(p)) {
        int64_t at = 0;
        TextFromPos(static_cast<int>(p), r, at, 2);
        return at;
      }
      if (down)
        p = T.find(sub, p + 1);
      else
        p = p == 0 ? std::wstring::npos : T.rfind(sub, p - 1);
    }
  }
  return -1;
}

void TQvCustomMemo::ShowFindSelection(int64_t nStart, int nLength) {
  if (!FLines || FLines->GetCount() == 0) return;
  // Positions count a line break as two characters, as FindTextPos gives them.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  FLines->GetXYFromCharPos(std::max<int64_t>(nStart, 0), x1, y1, false, 0, 2);
  FLines->GetXYFromCharPos(std::max<int64_t>(nStart + std::max(nLength, 0), 0), x2, y2, false, 0, 2);
  OpenHiddenLines(y1, y2);
  FCaretSet.SetSelection(x1, y1, x2, y2);
  {
    TFlagScope scroll(FFindScroll);
    if (RefreshAllowed()) {
      SetCurY(y2);
      SetCurX(x2);
    } else {
      FCaretSet.PlaceCaret(x2, y2);
    }
  }
  FCaretSet.NoteSelectionDrawn();
  Invalidate();
}

// Takes a line and column that do not count soft breaks and turns them into a row and column of
// the wrapped text. BreakLength is the number of characters nLen counts for each real line break.
void TQvCustomMemo::ShowFindSelection(int nLine, int nPosX, int nLen, int BreakLength) {
  if (!FLines || FLines->GetCount() == 0) return;
  const int count = FLines->GetCount();
  int cx = std::max(nPosX, 0), cy = std::clamp(nLine, 0, count - 1);
  GetWrappedPos(cx, cy);
  cy = std::clamp(cy, 0, count - 1);
  // A column past the row's end lies on the line's continuation rows.
  while (cx > FLines->GetLineLength(cy) && cy + 1 < count && GetWrapped(cy + 1)) {
    cx -= FLines->GetLineLength(cy);
    ++cy;
  }
  int x = cx, y = cy, rem = std::max(nLen, 0);
  // Uses up the length row by row. From column 8 in a row of 10 with a length of 7, 2 characters
  // are used and 5 remain; a real break of length 2 leaves 3, so the selection ends at column 3 of
  // the next row. Over a soft break all 5 would remain.
  while (x + rem > FLines->GetLineLength(y) && y + 1 < count) {
    rem -= FLines->GetLineLength(y) - x;
    if (!GetWrapped(y + 1)) rem -= BreakLength;
    ++y;
    x = 0;
    if (rem < 0) rem = 0;
  }
  const int endX = std::min(x + rem, FLines->GetLineLength(y));
  TFlagScope scroll(FFindScroll);
  ShowFoundText(cy, cx, y, endX, y != cy);
}

void TQvCustomMemo::IncrementSearch(TObject* Sender, bool& bFound) {
  bFound = false;
  if (!FFindForm) return;
  const std::wstring text = FFindForm->GetFindText();
  // The host shows what is being searched while the bar is open.
  if (FOnIncrementalChange) FOnIncrementalChange(this, text, true);
  if (text.empty()) {
    ClearSelection(true);
    FFindForm->SetEditColor(clWindow);
    return;
  }
  FFindForm->SetEditColor(clWindow);
  if (!FFindForm->GetStartFromCursor()) {
    FCaretSet.PlaceCaret(0, 0);
  } else if (HasSelection()) {
    // Searches again from the start of the current match, so that a longer text can still match in
    // place: with "ab" selected at column 5, "abc" is looked for from 5, not 7.
    int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
    OrderSelection(sx, sy, ex, ey, false);
    FCaretSet.PlaceCaret(sx, sy);
  }
  // The selection has to go before FindText, which would otherwise start from its end instead of
  // the caret just placed.
  ClearSelection(false);
  bFound = FindText(text, IncrementOptions() + TQvFindOptions{frDownward}, 0, 0, 0, -1, true);
  if (!bFound) {
    MessageBeep(MB_ICONASTERISK);
    FFindForm->SetEditColor(kNotFoundColor);
  }
}

void TQvCustomMemo::IncrementSearchClosed(TObject* /*Sender*/) {
  if (FOnIncrementalChange) FOnIncrementalChange(this, std::wstring(), false);
}

// Gives no direction; the callers add frDownward or frUpward.
TQvFindOptions TQvCustomMemo::IncrementOptions() const {
  TQvFindOptions o;
  if (!FFindForm) return o;
  o.Set(frWord, FFindForm->GetWholeWord());
  o.Set(frCase, FFindForm->GetMatchCase());
  o.Set(frSkipTags, FFindForm->GetSkipTags());
  return o;
}

void TQvCustomMemo::IncrementSearchNext(TObject* Sender, bool bDown, bool& bFound) {
  bFound = false;
  if (!FFindForm || !FLines || FLines->GetCount() == 0) return;
  const std::wstring text = FFindForm->GetFindText();
  if (text.empty()) return;
  const TQvFindOptions options = IncrementOptions() + TQvFindOptions{bDown ? frDownward : frUpward};
  // FindText clears the selection when it fails, so selection and caret are kept here to be put
  // back if nothing is found.
  const int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
  const int cx = FCaretSet.CurX, cy = FCaretSet.CurY;
  bFound = FindText(text, options, 0, 0, 0, -1, true);
  // An empty message means the search continues from the other end without asking.
  if (!bFound && FSearchContinue &&
      (FSearchContinueMessage.empty() ||
       MessageDlg(FSearchContinueMessage, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)) {
    const int last = FLines->GetCount() - 1;
    // The second pass covers the whole document from its start or end, so it can select again the
    // same match the search set out from.
    FCaretSet.PlaceCaret(bDown ? 0 : FLines->GetLineLength(last), bDown ? 0 : last);
    ClearSelection(false);
    if (FSearchContinueBeep) MessageBeep(MB_ICONASTERISK);
    bFound = FindText(text, options, 0, 0, 0, -1, true);
  }
  if (!bFound) {
    MessageBeep(MB_ICONASTERISK);
    FFindForm->SetEditColor(kNotFoundColor);
    FCaretSet.PlaceCaret(cx, cy);
    SetSelectionSilent(sx, sy, ex, ey);
    FCaretSet.SetDrawnCaret(cx, cy);
  }
  Invalidate();
}

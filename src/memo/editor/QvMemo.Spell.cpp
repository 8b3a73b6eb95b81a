// Spell checking: cutting rows into words for the application's dictionary, the marks it
// leaves on rows, their underlines, the word at the caret and its replacement, and the worker's
// spelling pass over the visible rows.
//
// Two sets of word delimiters are used. Checking cuts at the typographic quotes too, so that a
// quoted word is asked without them; the word at the caret keeps them, as the caret's word is
// what the spelling menu shows and replaces. The ASCII apostrophe is in neither set, so
// contractions stay one word, and digits end words in both, so "abc123def" is two words.
#include <usp10.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "memo/editor/QvMemo.h"
#include "platform/Thread.h"

namespace {

constexpr std::wstring_view kSpellDelimiters =
    L"\t \u2018\u2019\u201C\u201D<>!.,;:/\\|\"[]{}()+-_=`~@&$%^*?#0123456789";
constexpr std::wstring_view kCaretWordDelimiters = L" <>!.,;:/\\|\"[]{}()-+_=`~@&$%^*?#0123456789\t";

bool IsIn(wchar_t c, std::wstring_view Fixed, const std::wstring& User) {
  return Fixed.find(c) != std::wstring_view::npos || User.find(c) != std::wstring::npos;
}

std::wstring TrimControls(const std::wstring& S) {
  size_t from = 0, to = S.size();
  while (from < to && S[from] <= L' ') ++from;
  while (to > from && S[to - 1] <= L' ') --to;
  return S.substr(from, to - from);
}

// Appends a mark for every misspelt word of S, the span that starts at the 1-based column lx.
// IsMisspelt answers for one word; Stop is asked between words (the editor is closing).
template <class TAsk, class TStop>
void CollectMisspelt(const std::wstring& S, int lx, const std::wstring& UserDelimiters, bool bHtml, TAsk&& IsMisspelt,
                     TStop&& Stop, TCompactArray<TSpellRec>& Marks) {
  const int n = static_cast<int>(S.size());
  auto at = [&](int i) { return S[static_cast<size_t>(i - 1)]; };  // 1-based
  auto delimiter = [&](int i) { return IsIn(at(i), kSpellDelimiters, UserDelimiters); };
  int i = 1;
  for (;;) {
    while (i <= n && delimiter(i)) ++i;
    const int start = i;
    while (i <= n && !delimiter(i)) ++i;
    // An entity name after "&" in markup (&nbsp;) is no word.
    const bool entity = bHtml && start >= 2 && start <= n && at(start - 1) == L'&';
    if (!entity) {
      const std::wstring word = TrimControls(S.substr(static_cast<size_t>(start - 1), static_cast<size_t>(i - start)));
      // A word framed by apostrophes is a quotation, not a contraction: it is left alone.
      if (!word.empty() && word.front() != L'\'' && word.back() != L'\'' && IsMisspelt(word))
        Marks.push_back(TSpellRec{static_cast<int>(word.size()), lx + start - 1, -1, -1});
    }
    if (i + 1 > n || Stop()) return;
    ++i;
  }
}

}  // namespace

bool TQvCustomMemo::GetAllowSpellCheck() const {
  bool allow = false;
  if (FOnAllowSpellCheck) FOnAllowSpellCheck(const_cast<TQvCustomMemo*>(this), allow);
  return allow;
}

void TQvCustomMemo::SpellCheck(int LineNo, int lx, int len, TAttribute& la) {
  if (FClosing) return;
  if (!GetAllowSpellCheck() || !FOnSpellCheck || !FLines) {
    la.SpellList.clear();
    return;
  }
  std::wstring s;
  {
    TMonitorGuard guard(FLines->GetLock());
    s = FLines->GetStringAt(LineNo, lx, len, false);
  }
  const TMemoSpellCheckEvent ask = FOnSpellCheck;
  CollectMisspelt(
      s, lx, FUserDelimiters, FHtml,
      [&](const std::wstring& word) {
        bool misspelt = false;
        ask(this, word, nullptr, misspelt);
        return misspelt;
      },
      [&] { return FClosing; }, la.SpellList);
}

std::wstring TQvCustomMemo::SpellWordAt(int cx, int cy, bool bSelect) {
  if (!FLines) return std::wstring();
  const int L = FLines->GetLineLength(cy);
  const int c = cx + 1;
  if (c < 1 || c > L) return std::wstring();
  const std::wstring row = FLines->GetStringAt(cy, 1, L, false);
  auto delimiter = [&](int p) { return IsIn(row[static_cast<size_t>(p - 1)], kCaretWordDelimiters, FUserDelimiters); };
  int p = c;
  while (p > 0 && !delimiter(p)) --p;
  const int start = p + 1;
  int q = c;
  while (q <= L && !delimiter(q)) ++q;
  if (FHtml && start > 1 && start <= L && row[static_cast<size_t>(start - 2)] == L'&') return std::wstring();
  if (q - start <= 0) return std::wstring();
  std::wstring word = row.substr(static_cast<size_t>(start - 1), static_cast<size_t>(q - start));
  if (bSelect) {
    // The fields only: the spelling menu selects the word it is about to replace, and the
    // caret stays where the user clicked.
    FCaretSet.SetSelection(start - 1, cy, q - 1, cy);
  }
  return word;
}

void TQvCustomMemo::SpellReplaceWordAtCursor(const std::wstring& W) {
  SpellWordAtCursor(true);
  if (GetSelText().empty()) return;
  // As the Selection setter does: a column block takes the text in each of its rows; otherwise
  // the selection is replaced in one undo step.
  if (FColumnMode)
    SetColSelText(W, {.Undo = true});
  else
    InsertSelection(W);
}

void TQvCustomMemo::UpdateSpellCheck() {
  if (FClosing || !FLines || !GetAllowSpellCheck()) return;
  // The worker's pass finds the flags and brings the underlines back row by row.
  for (int i = 0, n = FLines->GetCount(); i < n; ++i) {
    TAttribute* a = GetLineAttributes(i);
    a->SpellList.clear();
    a->SetSpellCheck(true);
  }
}

bool TQvCustomMemo::SpellPassFromThread(TMemoWorkerLink& Link, const TSpellPassHooks& Hooks) {
  // What the GUI thread hands over: the rows in view and a copy of the settings, so that the
  // check itself reads no field the GUI thread may change meanwhile.
  int first = 0, last = -1;
  TMemoSpellCheckEvent ask;
  std::wstring userDelimiters;
  bool html = false;
  TQvCustomMemo* sender = nullptr;
  TThread::Synchronize(nullptr, [&] {
    Link.Call([&](TQvCustomMemo& m) {
      if (m.FClosing || !m.FLines || !m.FOnSpellCheck || !m.GetAllowSpellCheck()) return;
      first = std::max(m.FViewport.GetTopLine(), 0);
      last = std::min(m.GetVisibleInfo(3), m.FLines->GetCount() - 1);
      ask = m.FOnSpellCheck;
      userDelimiters = m.FUserDelimiters;
      html = m.FHtml;
      sender = &m;
    });
  });
  if (last < first) return false;

  struct TResult {
    int Row;
    std::wstring Text;
    TCompactArray<TSpellRec> Marks;
  };
  std::vector<TResult> results;
  if (!Link.BeginJob()) return false;
  try {
    TQvMemoStrings* lines = Link.GetLines();
    for (int row = first; row <= last && Link.IsAlive() && !Link.GetHalted(); ++row) {
      TResult r{row, {}, {}};
      {
        TMonitorGuard guard(lines->GetLock());
        if (row >= lines->GetCount()) break;
        const TAttributeRef a = lines->GetLineAttributeFromThread(row);
        if (a->GetHidden() || !(a->GetSpellCheck() || (Hooks.AlsoUnflagged && Hooks.AlsoUnflagged(row)))) continue;
        r.Text = lines->GetLineStringFromThread(row);
      }
      std::vector<std::pair<int, int>> spans;
      if (Hooks.Spans)
        spans = Hooks.Spans(row, r.Text);
      else
        spans.emplace_back(0, static_cast<int>(r.Text.size()));
      for (const auto& [from, to] : spans) {
        if (from < 0 || to <= from || to > static_cast<int>(r.Text.size())) continue;
        CollectMisspelt(
            r.Text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), from + 1, userDelimiters, html,
            [&](const std::wstring& word) {
              bool misspelt = false;
              ask(sender, word, nullptr, misspelt);
              return misspelt;
            },
            [&] { return !Link.IsAlive(); }, r.Marks);
      }
      results.push_back(std::move(r));
    }
  } catch (...) {
    Link.EndJob();
    throw;
  }
  Link.EndJob();
  if (results.empty()) return false;

  TThread::Synchronize(nullptr, [&] {
    Link.Call([&](TQvCustomMemo& m) {
      if (m.FClosing) return;
      int lo = -1, hi = -1;
      for (TResult& r : results) {
        // An edit meanwhile changed the row (and flagged it again): its marks would be wrong.
        if (r.Row >= m.FLines->GetCount() || m.FLines->GetLineLength(r.Row) != static_cast<int>(r.Text.size()) ||
            m.FLines->GetStringAt(r.Row, 1, static_cast<int>(r.Text.size()), false) != r.Text)
          continue;
        TAttribute* a = m.GetLineAttributes(r.Row);
        a->SpellList = std::move(r.Marks);
        a->SetSpellCheck(false);
        if (lo < 0) lo = r.Row;
        hi = r.Row;
      }
      if (lo >= 0) m.InvalidateLines(lo, hi);
    });
  });
  return true;
}

// ---- The spelling check's walk -------------------------------------------------------------------
// The check keeps a position of its own (FcPosX, FcPosY), so that walking the document leaves the
// caret alone. A word starts after a blank, or where a delimiter and another character meet;
// Uniscribe's word stops may end a step earlier, and a run of delimiters is crossed in one step.
// At the document's ends the position stays put, so a walk that asks for one more word ends.

void TQvCustomMemo::MoveToSpellWord(int dx, int dY) {
  (void)dY;
  if (dx == 0 || !FLines || FLines->GetCount() == 0) return;
  FcPosY = std::clamp(FcPosY, 0, FLines->GetCount() - 1);
  FcPosX = std::max(FcPosX, -1);
  const std::wstring t = FLines->Get(FcPosY);
  const int n = static_cast<int>(t.size());
  auto blank = [&](int i) { return t[static_cast<size_t>(i)] == L' ' || t[static_cast<size_t>(i)] == L'\t'; };
  auto delimiter = [&](int i) { return IsDelimiter(t[static_cast<size_t>(i)]); };
  // Asked only where t[i] is no blank.
  auto wordStart = [&](int i) { return blank(i - 1) || delimiter(i - 1) != delimiter(i); };

  if (dx > 0) {
    int i = FcPosX + 1;
    if (FColumnMode && i > n) return;
    const int b = FcPosX >= 0 ? std::max(NextCursorStop(i, true, FcPosY), i) : i;
    while (i > 0 && i < n) {
      if (!blank(i) && wordStart(i)) break;
      ++i;
    }
    int c = std::min(b, i);
    while (c > 0 && c < n && delimiter(c - 1) && delimiter(c)) ++c;
    if (c >= n) {
      const int next = GetNextVisibleLine(FcPosY, FcPosY + 1);
      if (next > FcPosY && !FLines->GetHiddenLine(next)) {
        FcPosY = next;
        const std::wstring r = FLines->Get(next);
        c = static_cast<int>(std::min(r.find_first_not_of(L" \t"), r.size()));
      } else {
        c = n;  // the last row's end: a further step finds nothing more
      }
    }
    FcPosX = c;
    return;
  }

  if (FColumnMode && FcPosX == 0) return;
  const int start = std::min(FcPosX - 1, n - 1);
  const int c = std::min(PrevCursorStop(start, true, FcPosY), start);
  int i = start;
  while (i >= 1 && i < n) {
    if (!blank(i) && wordStart(i)) break;
    --i;
  }
  int j = std::max(c, i);
  while (j > 0 && j < n && delimiter(j - 1) && delimiter(j)) --j;
  if (j < 0) {
    if (FcPosY > 0) {
      --FcPosY;
      j = FLines->GetLineLength(FcPosY);
    } else {
      j = 0;  // the document's start: a further step finds nothing more
    }
  }
  FcPosX = j;
}

// ---- Underlines ----------------------------------------------------------------------------------

void TQvCustomMemo::DrawSpellErrors(TCanvas& Canvas, int Line, const RECT& Rect) {
  if (FClosing || !FLines || Line < 0 || Line >= FLines->GetCount()) return;
  std::vector<TSpellRec> marks;
  if (FLines->GetSpellList(Line, marks) == 0) return;
  const int L = FLines->GetVisualBuffer(FWB, Line, false, false, false, false, true);
  const int W = FViewport.GetCell().W;

  // One analysis of the shown row measures every mark; tabs are laid out from the row's start.
  SCRIPT_STRING_ANALYSIS ssa = nullptr;
  bool analysed = false;
  int tab = FTabInt > 0 ? FTabInt : std::max(FTabSize, 1) * std::max(W, 1);
  auto pixels = [&](int& a, int& b, int& c) {
    if (std::max(c, std::min(a, b)) <= 0) return;
    if (L <= 0) {
      a *= W;
      b *= W;
      c *= W;
      return;
    }
    if (!analysed) {
      analysed = true;
      SCRIPT_TABDEF tabDef{1, 4, &tab, 0};
      if (FAILED(ScriptStringAnalyse(Canvas.Lock(), FWB.data(), L, L * 3 / 2 + 16, -1,
                                     SSA_GLYPHS | SSA_FALLBACK | SSA_TAB | SSA_LINK, 0, nullptr, nullptr, nullptr,
                                     &tabDef, nullptr, &ssa)))
        ssa = nullptr;
    }
    const SIZE* size = ssa ? ScriptString_pSize(ssa) : nullptr;
    const int width = size ? size->cx : L * W;
    for (int* v : {&a, &b, &c}) {
      if (*v >= 0 && *v < L) {
        int x = *v * W;
        if (ssa) ScriptStringCPtoX(ssa, *v, FALSE, &x);
        *v = x;
      } else {
        *v = width + (*v > L ? (*v - L) * W : 0);
      }
    }
  };
  Canvas.Pen().SetColor(FSpellLineColor);
  Canvas.Pen().SetStyle(TPenStyle::psSolid);
  Canvas.Pen().SetWidth(FSpellLineWidth);
  std::vector<POINT> wave;
  for (const TSpellRec& r : marks) {
    int start = r.nx - 1, end = r.nx + r.nl - 1, lastChar = r.nx + r.nl - 2;
    pixels(start, end, lastChar);
    // In a right-to-left run the word's end lies left of its last character's leading edge.
    if (lastChar < start && lastChar < end) end = lastChar;
    int left = Rect.left + start - FViewport.GetLeftCol() * W, right = Rect.left + end - FViewport.GetLeftCol() * W;
    if (right < left) std::swap(left, right);
    if (right < Rect.left) continue;
    if (left > Rect.right) break;
    left = std::max<int>(left, Rect.left);
    if (left >= right) continue;
    // A zigzag of period 4 and amplitude 1 along the row's bottom.
    const int y = Rect.bottom - 2;
    wave.clear();
    for (int i = 0; i <= right - left; ++i) {
      static constexpr int kRise[] = {0, -1, 0, 1};
      wave.push_back(POINT{left + i, y + kRise[i % 4]});
    }
    HDC dc = Canvas.Lock();
    Polyline(dc, wave.data(), static_cast<int>(wave.size()));
  }
  if (ssa) ScriptStringFree(&ssa);
}

/*
 * Turns the text and options of a find or replace into a search of the active editor, or into a
 * request for the worker. Box text is first decoded by EngineText according to the editor's mode.
 * FindNextInMemo then runs SearchOnce, which goes either to the editor's own FindText or to
 * PatternSearch, and searches a second time from the far end when the first pass finds nothing and
 * wrapping is allowed. A pattern match is remembered in the FMatch fields, and both the next
 * pattern search and ReplaceInMemo compare the editor's selection with them. FFindNew ties the
 * steps together: while it is set, texts, options and caret are taken afresh, and a search that
 * runs to its end clears it. FindAll, FindInFiles and ReplaceAll instead fill the shared
 * FAdvSearchOpt and hand it over.
 */
#include "search/SearchEngine.h"

#include <algorithm>
#include <climits>

#include "common/QvUniUtils.h"
#include "common/TextRows.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "platform/Exception.h"
#include "platform/RegEx.h"
#include "search/AdvSearchThread.h"
#include "search/AdvSearchText.h"
#include "search/MemoRegExHooks.h"
#include "search/PatternWalk.h"

namespace {

// The macro steps of a find; their ordinals are what macro files store.
constexpr TMacroCmd kMacroFindNext = static_cast<TMacroCmd>(47);
constexpr TMacroCmd kMacroFindPrevious = static_cast<TMacroCmd>(48);

// The mark has a meaning only directly before one of the two signs below. A sign without it, or a
// mark before anything else, is ordinary text and passes through the conversions unchanged.
const wchar_t kBoxMark = L'\x1F';
const wchar_t kBoxTab = L'\xBB';
const wchar_t kBoxBreak = L'\xA6';

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); }

// The caller must have checked the character with IsHexDigit; anything that is not a digit or A to
// F is computed as if it were a lower-case letter.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return c - L'a' + 10;
}

// Appends a character that escapes produced, escaped where it would otherwise mean something.
void AppendResolved(std::wstring& Out, uint32_t Code, bool bReplacement) {
  static const std::wstring kPatternMeta = L"\\^$.|?*+()[]{}";
  // Beyond U+FFFF a character takes two UTF-16 units. For 0x1F600 the rest is 0xF600, its upper
  // bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
  if (Code > 0xFFFF) {
    Code -= 0x10000;
    Out += static_cast<wchar_t>(0xD800 + (Code >> 10));
    Out += static_cast<wchar_t>(0xDC00 + (Code & 0x3FF));
    return;
  }
  const wchar_t c = static_cast<wchar_t>(Code);
  // In a replacement only the backslash and the dollar sign are special, so escaping a dot or a
  // bracket as in a pattern is not needed here.
  if (bReplacement) {
    if (c == L'\\' || c == L'$') Out += L'\\';
    Out += c;
    return;
  }
  if (c == 0) {
    Out += L"\\x{0}";  // a pattern ends at its first NUL otherwise
    return;
  }
  if (kPatternMeta.find(c) != std::wstring::npos) Out += L'\\';
  Out += c;
}

// The same text, line breaks of any kind made one.
std::wstring SameBreaks(const std::wstring& S) {
  std::wstring out;
  const std::vector<std::wstring> rows = SplitTextRows(S, TTrailingBreak::EmptyRow);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The line feed goes between rows, not after the last one, so the joined text gains no break
    // that the rows did not have.
    if (i) out += L'\n';
    out += rows[i];
  }
  return out;
}

}  // namespace

TSearchEngine::TSearchEngine()
    : FPerlRegEx(std::make_unique<TPerlRegEx>()), FMemoRegExHooks(std::make_shared<TMemoRegExHooks>()),
      FWalkCheckpoints(std::make_unique<TWalkCheckpoints>()) {
  // Only the starting state: PatternSearch sets the options again before each compile, from the
  // find options of that moment.
  FPerlRegEx->SetOptions({preCaseLess, preMultiLine});
  // One byte read from another thread: the worst a race gives is the previous setting.
  FMemoRegExHooks->FOnCaseSensitive = [this] { return FAdvSearchOpt.bCase; };
}

TSearchEngine::~TSearchEngine() {
  // Editors may hold the hooks longer than this engine lives: their row search then matches
  // without case instead of asking a request that is gone.
  FMemoRegExHooks->FOnCaseSensitive = nullptr;
}

TQvCustomMemo* TSearchEngine::CurrentMemo() const { return FOnCurrentMemo ? FOnCurrentMemo() : nullptr; }

TSearchSettings TSearchEngine::Settings() const { return FOnReadSettings ? FOnReadSettings() : TSearchSettings{}; }

// ---- Text forms -------------------------------------------------------------------------------

std::wstring TSearchEngine::BoxToEngine(const std::wstring& Box) {
  std::wstring out;
  out.reserve(Box.size());
  for (size_t i = 0; i < Box.size(); ++i) {
    // The bounds test lets a mark at the very end count as plain text. A marked pair is consumed
    // whole: "a", mark, tab sign, "b" is four characters in the box and three in engine form.
    if (Box[i] == kBoxMark && i + 1 < Box.size() && (Box[i + 1] == kBoxTab || Box[i + 1] == kBoxBreak)) {
      out += Box[i + 1] == kBoxTab ? L"\t" : L"\r\n";
      ++i;
    } else {
      out += Box[i];
    }
  }
  return out;
}

// Only a CR directly followed by LF becomes the break pair. A lone CR or a lone LF is copied as it
// is, so BoxToEngine gives back the same text and does not turn it into CR LF.
std::wstring TSearchEngine::EngineToBox(const std::wstring& Engine) {
  std::wstring out;
  out.reserve(Engine.size());
  for (size_t i = 0; i < Engine.size(); ++i) {
    if (Engine[i] == L'\t') {
      out += kBoxMark;
      out += kBoxTab;
    } else if (Engine[i] == L'\r' && i + 1 < Engine.size() && Engine[i + 1] == L'\n') {
      out += kBoxMark;
      out += kBoxBreak;
      ++i;
    } else {
      out += Engine[i];
    }
  }
  return out;
}

// Only the marked pairs change. Backslashes already in the box are copied without doubling, since
// they belong to the pattern the user typed.
std::wstring TSearchEngine::BoxToEscape(const std::wstring& Box) {
  std::wstring out;
  for (size_t i = 0; i < Box.size(); ++i) {
    if (Box[i] == kBoxMark && i + 1 < Box.size() && (Box[i + 1] == kBoxTab || Box[i + 1] == kBoxBreak)) {
      out += Box[i + 1] == kBoxTab ? L"\\t" : L"\\r\\n";
      ++i;
    } else {
      out += Box[i];
    }
  }
  return out;
}

std::wstring TSearchEngine::EscapeToBox(const std::wstring& Escape) {
  std::wstring out;
  for (size_t i = 0; i < Escape.size(); ++i) {
    // A backslash with nothing after it cannot start a pair and is copied like any other
    // character.
    if (Escape[i] != L'\\' || i + 1 >= Escape.size()) {
      out += Escape[i];
      continue;
    }
    // Near the end of the text compare looks at the characters that are left, so a shorter tail
    // simply does not match. A "\r" without its "\n" falls to the last branch and stays an escape.
    // The index moves by three here and by one in the loop, four characters in all.
    if (Escape.compare(i, 4, L"\\r\\n") == 0) {
      out += kBoxMark;
      out += kBoxBreak;
      i += 3;
    } else if (Escape[i + 1] == L't') {
      out += kBoxMark;
      out += kBoxTab;
      ++i;
    } else {
      // Any other pair (an escaped backslash too) stays as it is.
      out += Escape[i];
      out += Escape[i + 1];
      ++i;
    }
  }
  return out;
}

// Works in one pass: a backslash is written out at once and flag notes it, so the next character
// decides whether that backslash stays, is overwritten or is removed. "a\x2ez" becomes "a\.z" in a
// pattern, because 0x2E is a dot and AppendResolved escapes it. A single backslash at the end just
// stays.
void TSearchEngine::ProcessEscapes(std::wstring& S, bool bReplacement) {
  std::wstring out;
  out.reserve(S.size());
  bool flag = false;
  for (size_t i = 0; i < S.size(); ++i) {
    const wchar_t c = S[i];
    if (!flag) {
      out += c;
      if (c == L'\\') flag = true;
      continue;
    }
    flag = false;
    // Clearing the flag here makes the pair complete, so in "\\t" the "t" is an ordinary letter
    // and not a tab.
    if (c == L'\\') {
      out += c;  // "\\" stays two backslashes
      continue;
    }
    switch (c) {
      // The last character of out is the backslash that set the flag, so writing over it replaces
      // the whole two-character escape.
      case L'a': out.back() = L'\a'; break;
      case L'e': out.back() = L'\x1B'; break;
      case L'f': out.back() = L'\f'; break;
      case L't': out.back() = L'\t'; break;
      case L'n':
      case L'r':
        // Either escape alone gives a full CR LF, the engine form of a break; PatternSearch later
        // adjusts the breaks of its pattern to the form the rows are searched in.
        out.back() = L'\r';
        out += L'\n';
        // "\r\n" is one break; "\n\n" asks for two, so only a "\n" after "\r" joins it.
        if (c == L'r' && i + 2 < S.size() && S[i + 1] == L'\\' && S[i + 2] == L'n') i += 2;
        break;
      case L'x': {
        size_t j = i + 1;
        uint32_t code = 0;
        bool tooBig = false;
        // Takes as many hex digits as follow, with no limit of two: "\x41b" is the one character
        // 0x41B, not "A" followed by "b".
        while (j < S.size() && IsHexDigit(S[j])) {
          code = code * 16 + static_cast<uint32_t>(HexValue(S[j]));
          if (code > 0x10FFFF) tooBig = true;
          if (tooBig) code = 0x110000;  // no overflow, however many digits
          ++j;
        }
        // The index is not moved, so digits after a value that is too big are copied by the loop
        // as ordinary text. A braced form such as "\x{41}" ends up here too, because "{" is no hex
        // digit, and reaches the pattern engine intact.
        if (j == i + 1 || tooBig) {
          out += c;  // not a character code: stays as written
          break;
        }
        // Removes the backslash already written; AppendResolved adds its own if the resolved
        // character needs one.
        out.pop_back();
        AppendResolved(out, code, bReplacement);
        i = j - 1;
        break;
      }
      default:
        out += c;  // for the pattern engine
    }
  }
  S = std::move(out);
}

// Out is touched only once Text has proved to be hex, so a false result leaves the caller's string
// alone. With a width of 2, "41 4" is padded to "4140" and gives the characters 0x41 and 0x40;
// with a width of 4 the same digits give the one character 0x4140.
bool TSearchEngine::HexDecode(const std::wstring& Text, int GroupWidth, std::wstring& Out) {
  if (GroupWidth <= 0) return false;
  std::wstring digits;
  for (wchar_t c : Text) {
    if (c == L' ') continue;
    if (!IsHexDigit(c)) return false;
    digits += c;
  }
  // Text that is empty or holds only blanks is no hex text, so EngineText keeps it as written and
  // a search for blanks still works in these modes.
  if (digits.empty()) return false;
  if (digits.size() % 2) digits += L'0';
  Out.clear();
  const size_t w = static_cast<size_t>(GroupWidth);
  for (size_t at = 0; at + w <= digits.size(); at += w) {
    uint32_t v = 0;
    for (size_t k = 0; k < w; ++k) v = v * 16 + static_cast<uint32_t>(HexValue(digits[at + k]));
    Out += static_cast<wchar_t>(v);
  }
  return true;
}

std::wstring TSearchEngine::EngineText(TQvCustomMemo& Memo, const std::wstring& Box) const {
  const std::wstring engine = BoxToEngine(Box);
  // Binary mode decides the width when both modes are on. Text that is not hex falls through and
  // is searched as ordinary characters, so the result depends on the editor as well as on the box.
  if (Memo.GetBinaryMode() || Memo.GetHexView()) {
    std::wstring decoded;
    if (HexDecode(engine, Memo.GetBinaryMode() ? 2 : 4, decoded)) return decoded;
  }
  return engine;
}

// ---- Taking the texts and options -----------------------------------------------------------

void TSearchEngine::SetFindAndReplaceText(const std::wstring& AText) {
  TQvCustomMemo* m = CurrentMemo();
  // Without an editor nothing is taken, because its mode decides how the box text is decoded.
  if (!m) return;
  std::wstring findBox, replaceBox;
  if (FOnPanelTexts) FOnPanelTexts(findBox, replaceBox);
  // A given text takes precedence over the panel's box for the search, while the history below
  // receives what stands in the panel's boxes.
  const std::wstring find = AText.empty() ? findBox : AText;
  if (FOnAddHistory) {
    FOnAddHistory(false, findBox);
    FOnAddHistory(true, replaceBox);
  }
  m->ClearSelection(false);
  // Goes through SetFindTextValue and not straight to the field, because the escapes of the new
  // text still have to be resolved.
  SetFindTextValue(EngineText(*m, find));
  FReplaceText = EngineText(*m, replaceBox);
  FReplaceNew = false;
}

// Unlike SetFindAndReplaceText this keeps the find text and the selection, so the current match
// can still be recognized and replaced with the new text.
void TSearchEngine::TakeReplaceBox(TQvCustomMemo& Memo) {
  std::wstring findBox, replaceBox;
  if (FOnPanelTexts) FOnPanelTexts(findBox, replaceBox);
  if (FOnAddHistory) FOnAddHistory(true, replaceBox);
  FReplaceText = EngineText(Memo, replaceBox);
  FReplaceNew = false;
}

void TSearchEngine::SetFindText(const std::wstring& AFindText) {
  TQvCustomMemo* m = CurrentMemo();
  if (!m) return;
  if (FOnAddHistory) FOnAddHistory(false, AFindText);
  m->ClearSelection(false);
  SetFindTextValue(EngineText(*m, AFindText));
}

void TSearchEngine::SetSearchOptions(bool bUp) {
  // This drops the direction flags as well; FindNextInMemo sets them after its call to this
  // method, and that order must stay.
  FFindOptions.Clear();
  FFindOptions.Set(frWord, FAdvSearchOpt.bMatchWord);
  FFindOptions.Set(frCase, FAdvSearchOpt.bCase);
  FFindOptions.Set(frSkipTags, FAdvSearchOpt.bSkipTags);
  FFindOptions.Set(frSkipStrings, FAdvSearchOpt.bSkipStrings);
  FFindOptions.Set(frSkipComments, FAdvSearchOpt.bSkipComments);
  FFindOptions.Set(frRegExp, FAdvSearchOpt.bRegular);
  TQvCustomMemo* m = CurrentMemo();
  // The options above are already in force at this point; only placing the caret needs an editor
  // with rows.
  if (!m || !m->GetLines() || m->GetLines()->GetCount() == 0) return;
  if (FAdvSearchOpt.bFromCursor) {
    m->ClearSelection(false);
    return;
  }
  // Without "from cursor" the search begins at the end it moves away from: after the last
  // character when searching up, at the first when searching down.
  const int last = m->GetLines()->GetCount() - 1;
  if (bUp)
    m->SetCursor(m->GetLines()->GetLineLength(last), last, false);
  else
    m->SetCursor(0, 0, false);
}

void TSearchEngine::SetAdvSearchOptions() {
  // With no panel to ask, both the request and the find options keep what a dialog or macro put
  // there.
  if (!FOnPanelOptions) return;
  const TSearchPanelOptions o = FOnPanelOptions();
  FAdvSearchOpt.bCase = o.bCase;
  FAdvSearchOpt.bReplacePreserveCase = o.bReplacePreserveCase;
  FAdvSearchOpt.bMatchWord = o.bMatchWord;
  FAdvSearchOpt.bRegular = o.bRegular;
  FAdvSearchOpt.bSkipComments = o.bSkipComments;
  FAdvSearchOpt.bSkipStrings = o.bSkipStrings;
  FAdvSearchOpt.bSkipTags = o.bSkipTags;
  // The buttons count at once, also for a repeated find.
  FFindOptions.Set(frCase, o.bCase);
  FFindOptions.Set(frWord, o.bMatchWord);
  FFindOptions.Set(frRegExp, o.bRegular);
  FFindOptions.Set(frSkipComments, o.bSkipComments);
  FFindOptions.Set(frSkipStrings, o.bSkipStrings);
  FFindOptions.Set(frSkipTags, o.bSkipTags);
}

// ---- Find next --------------------------------------------------------------------------------

bool TSearchEngine::FindNext(bool bUp, const std::wstring& AFindText) {
  // Must come first: a new find rebuilds the find options from the request in SetSearchOptions, so
  // the request has to hold the current buttons by then.
  SetAdvSearchOptions();
  if (FFindNew) SetFindAndReplaceText(AFindText);
  // The last argument allows wrapping around. Not found and a bad pattern both come back as false
  // here.
  return FindNextInMemo(bUp, false, true, false) > 0;
}

void TSearchEngine::RecordFindStep(TQvCustomMemo& Memo, bool bUp) {
  TMacroHolder* holder = Memo.GetMacroHolder();
  if (!holder) return;
  // One bit for each option. Case and whole word in a downward search give 1 + 2 + 64 = 67; the
  // direction is also in the choice of command below.
  int nr = 0;
  if (FFindOptions.Contains(frCase)) nr |= 1;
  if (FFindOptions.Contains(frWord)) nr |= 2;
  if (FFindOptions.Contains(frSkipTags)) nr |= 4;
  if (FFindOptions.Contains(frRegExp)) nr |= 8;
  if (FFindOptions.Contains(frSkipStrings)) nr |= 16;
  if (FFindOptions.Contains(frSkipComments)) nr |= 32;
  if (!bUp) nr |= 64;
  holder->AddItem(bUp ? kMacroFindPrevious : kMacroFindNext, nr, FFindText);
}

int TSearchEngine::SearchOnce(TQvCustomMemo& Memo, bool bUp, bool bLimited, int sx, int sy, int ex, int ey) {
  // A pattern search takes no limits and is the one branch that can return -1. FindNextInMemo
  // therefore asks for a limited search only when the regular-expression option is off.
  if (FFindOptions.Contains(frRegExp)) return PatternSearch(Memo, bUp);
  if (bLimited) return Memo.FindText(FFindText, FFindOptions, sx, sy, ex, ey, false) ? 1 : 0;
  return Memo.FindText(FFindText, FFindOptions, 0, 0, 0, -1, false) ? 1 : 0;
}

int TSearchEngine::FindNextInMemo(bool bUp, bool bMessage, bool bSetOptionsIfNew, bool bHaltAtEOF) {
  TQvCustomMemo* pm = CurrentMemo();
  if (!pm || !pm->GetLines()) {
    FFindNew = false;
    return 0;
  }
  TQvCustomMemo& M = *pm;
  const TSearchSettings settings = Settings();
  // 1. Where the user is.
  const int caretX = M.GetCurX(), caretY = M.GetCurY();
  // Minus one stands for no selection, which step 10 tests with sy. The ends are saved now because
  // SetSearchOptions may clear the selection before they are used.
  int sx = -1, sy = -1, ex = -1, ey = -1;
  if (M.HasSelection()) {
    M.GetSelection(sx, sy, ex, ey);
    OrderSelection(sx, sy, ex, ey, M.GetColumnMode());
  }
  // Read before step 6 sets the same flag to true; read later, it could not tell whether an
  // earlier find had already set up the highlights.
  const bool wasFindReplace = M.GetFindAllSettings().bFindReplace;
  M.SetLetRefresh(true);
  // 2.-4. The selected text as find text.
  const bool selectedText = settings.SelectedText && !FFindOptions.Contains(frRegExp);
  // A repeated find takes any selection as its text, a new one only a selection within a single
  // row (below). In a new search a selection of several rows is the range to search, as step 10
  // shows.
  if (selectedText && !FFindNew && M.HasSelection()) SetFindTextValue(M.GetSelText());
  if (FFindText.empty() && !M.HasSelection() && selectedText) return 0;
  if (selectedText && M.HasSelection() && sy == ey) SetFindTextValue(M.GetSelText());
  // 5. A new search does not go on from the match the last one found.
  if (FFindNew) FMatchMemo = nullptr;
  // Has to run before the highlight settings are filled, since they are copied from the find
  // options this call rebuilds.
  if (bSetOptionsIfNew && FFindNew) SetSearchOptions(bUp);
  // 6. Highlight all.
  if (FFindNew || !wasFindReplace) M.RemoveHighlightFindsFromList();
  if (M.GetSearchHighlightEnabled()) {
    TFindAllSettings& fa = M.GetFindAllSettings();
    // Stays set for the next call, where a repeated find then keeps the highlights in the list
    // instead of removing them first.
    fa.bFindReplace = true;
    fa.bWord = FFindOptions.Contains(frWord);
    fa.bSkipTags = FFindOptions.Contains(frSkipTags);
    fa.bSkipStrings = FFindOptions.Contains(frSkipStrings);
    fa.bSkipComments = FFindOptions.Contains(frSkipComments);
    fa.bCase = FFindOptions.Contains(frCase);
    fa.bRegEx = FFindOptions.Contains(frRegExp);
    fa.bColumn = M.GetColumnMode();
    fa.bSelection = fa.bCursor = false;
    M.GetSelection(fa.StartX, fa.StartY, fa.EndX, fa.EndY);
    M.AddHighlightFindToList(FFindText, fa.bCase, fa.bWord, fa.bSkipTags);
    M.Invalidate();
  }
  // 7.
  if (!selectedText && FFindText.empty()) return 0;
  // 8. Direction.
  FFindOptions.Set(frDownward, !bUp);
  FFindOptions.Set(frUpward, bUp);
  // 9.
  if (M.GetRecordMacro()) RecordFindStep(M, bUp);
  // 10. Search once; a new search over a selection of several rows stays inside it.
  int result = 0;
  // Uses the ends saved at the start. For rows 2 to 5 a downward search starts at the beginning in
  // row 2 and an upward one at the end in row 5; a selection within one row does not limit the
  // search.
  if (FFindNew && sy >= 0 && ey > sy && !FFindOptions.Contains(frRegExp)) {
    if (bUp)
      M.SetCursor(ex, ey, false);
    else
      M.SetCursor(sx, sy, false);
    result = SearchOnce(M, bUp, true, sx, sy, ex, ey);
  } else {
    result = SearchOnce(M, bUp, false, 0, 0, 0, -1);
  }
  // A bad pattern ends here without the wrap-around question. FFindNew is left as it was, so a
  // first attempt that failed still counts as a new search next time.
  if (result < 0) return -1;
  // 11. Wrap around.
  if (result == 0 && !bHaltAtEOF) {
    if (settings.ContinueMessageBeep && FOnBeep) FOnBeep();
    // Wrapping is the answer when the setting turns the question off or nobody is there to ask it.
    bool yes = true;
    if (settings.ContinueMessage && FOnAskContinue) {
      const std::wstring text =
          FOnLanguageText ? FOnLanguageText(L"Messages", L"088", L"Message") : std::wstring(L"Message");
      yes = FOnAskContinue(text);
    }
    if (!yes) {
      M.SetCursor(caretX, caretY, false);
      M.Invalidate();
      return 0;
    }
    const int last = M.GetLines()->GetCount() - 1;
    if (last >= 0) {
      // The caret leaves its row without a repaint of its own: the row's current-line band goes.
      M.InvalidateLine(M.GetCurY());
      if (bUp)
        M.SetCursor(M.GetLines()->GetLineLength(last), last, false);
      else
        M.SetCursor(0, 0, false);
    }
    // The second pass has no limits, even if the first one stayed inside a selection. It can
    // therefore find a match outside that selection, or the one the user started from.
    result = SearchOnce(M, bUp, false, 0, 0, 0, -1);
    if (result < 0) return -1;
    if (result == 0) {
      // Nothing found in either pass: the caret goes back from the document's end to where the
      // user had it.
      M.SetCursor(caretX, caretY, false);
      if (FOnFocusMemo) FOnFocusMemo(M);
    }
  }
  // 12.-13.
  if (result > 0) {
    if (FFindNew) M.Invalidate();
    if (FOnFocusMemo) FOnFocusMemo(M);
    if (FOnStatusPosition) FOnStatusPosition();
  }
  FFindNew = false;
  return result > 0 ? 1 : 0;
}

// ---- The pattern search -----------------------------------------------------------------------

std::wstring TSearchEngine::ResolvedPattern(const TQvCustomMemo& Memo) {
  // Resolved once per new text: a repeated find must not read "\x5cn" as a line break.
  if (!Memo.GetBinaryMode() && !FEscapesResolved) {
    // The resolved pattern replaces FFindText itself, so GetFindText and FindAll see that form
    // from now on. SetFindTextValue resets the flag whenever another text arrives.
    ProcessEscapes(FFindText);
    FEscapesResolved = true;
  }
  return FFindText;
}

std::wstring TSearchEngine::ResolvedReplacement(const TQvCustomMemo& Memo) const {
  // Works on a copy and leaves FReplaceText unresolved, so each replacement can resolve it anew
  // without a flag like the one for the pattern.
  std::wstring r = FReplaceText;
  if (!Memo.GetBinaryMode()) ProcessEscapes(r, true);
  return r;
}

void TSearchEngine::ShowPatternMatch(TQvCustomMemo& Memo, TRowPos Begin, TRowPos End) {
  // Rows of the match that are hidden are opened before the selection is set on them.
  Memo.OpenHiddenLines(Begin.Row, End.Row);
  Memo.SetSelection2(Begin.Col, Begin.Row, End.Col, End.Row, true, true);
  FMatchMemo = &Memo;
  FMatchBegin = Begin;
  FMatchEnd = End;
  // What the editor shows may differ: its caret never stands inside a character's cluster (a
  // letter and its combining marks), where an empty match may lie.
  TRowPos shownBegin, shownEnd;
  ShownSelection(Memo, shownBegin, shownEnd);
  FMatchX1 = shownBegin.Col, FMatchY1 = shownBegin.Row, FMatchX2 = shownEnd.Col, FMatchY2 = shownEnd.Row;
  // Has to be read while the pattern object still holds the match just found. SelectionIsLastMatch
  // compares it with the selected text later.
  FMatchText = FPerlRegEx->GetMatchedText();
  FMatchChangeCount = Memo.GetLines()->GetChangeCount();
}

// Positions are given as row first, then column, while the editor's own calls take column first.
// With no selection both ends are the caret, which is how an empty match is recognized.
void TSearchEngine::ShownSelection(TQvCustomMemo& Memo, TRowPos& Begin, TRowPos& End) {
  Begin = End = {Memo.GetCurY(), Memo.GetCurX()};
  if (!Memo.HasSelection()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  Memo.GetSelection(sx, sy, ex, ey);
  OrderSelection(sx, sy, ex, ey, false);
  Begin = {sy, sx};
  End = {ey, ex};
}

// The change count is needed beside the positions: after an edit the same columns can be selected
// while the text there is different, and the old match must not be continued from.
bool TSearchEngine::IsLastMatch(TQvCustomMemo& Memo, TRowPos Begin, TRowPos End) const {
  return FMatchMemo == &Memo && FMatchChangeCount == Memo.GetLines()->GetChangeCount() && FMatchX1 == Begin.Col &&
         FMatchY1 == Begin.Row && FMatchX2 == End.Col && FMatchY2 == End.Row;
}

bool TSearchEngine::GetLastPatternMatch(TRowPos& Begin, TRowPos& End) const {
  // A new search and a replacement both clear FMatchMemo. Whether the editor still shows the match
  // is not tested here; IsLastMatch does that.
  if (!FMatchMemo) return false;
  Begin = FMatchBegin;
  End = FMatchEnd;
  return true;
}

int TSearchEngine::PatternSearch(TQvCustomMemo& Memo, bool bUp) {
  TQvMemoStrings* L = Memo.GetLines();
  if (!L || L->GetCount() == 0) return 0;
  try {
    TPerlRegExOptions o{preMultiLine};
    if (!FFindOptions.Contains(frCase)) o.Include(preCaseLess);
    FPerlRegEx->SetOptions(o);
    // The text is searched with its rows ended by a line feed, as find all searches it; a line
    // break the escapes gave the pattern is one too.
    std::wstring pattern = ResolvedPattern(Memo);
    if (!Memo.GetBinaryMode()) pattern = advsearch::AdjustLineBreaks(pattern, std::wstring());
    FPerlRegEx->SetRegEx(pattern);
    FPerlRegEx->SetReplacement(FReplaceText);
    FPerlRegEx->Compile();
    FPerlRegEx->Study();
    // The selection (or the caret) in text order. When it shows the match found last, in the
    // text as it was, the search goes on from that match: the next one, or the one before it.
    TRowPos caret{Memo.GetCurY(), Memo.GetCurX()}, selBegin, selEnd;
    ShownSelection(Memo, selBegin, selEnd);
    const bool afterMatch = IsLastMatch(Memo, selBegin, selEnd);
    if (afterMatch) {
      selBegin = FMatchBegin;
      selEnd = FMatchEnd;
      // Continues from the true end of the match and not from the shown caret. After a match in
      // columns 0 to 2 a downward search starts at column 2, so matches next to each other are all
      // found.
      caret = FMatchEnd;
    }
    TRowPos b, e;
    if (!bUp) {
      // The first match from the caret on; past an empty match found last, the next one may
      // not be empty at the same place.
      TPatternWalk walk(Memo, *FPerlRegEx);
      walk.Start({caret, afterMatch && FMatchBegin == FMatchEnd});
      if (!walk.Next(b, e)) return 0;
    } else if (!FindPreviousMatch(Memo, *FPerlRegEx, *FWalkCheckpoints, selBegin, selEnd, afterMatch, b, e)) {
      return 0;
    }
    ShowPatternMatch(Memo, b, e);
    return 1;
  } catch (const Exception& e) {
    // The error is reported here, once; the -1 lets callers stop without taking it for a search
    // that found nothing.
    if (FOnError) FOnError(e.Message());
    return -1;
  }
}

// ---- Replacing --------------------------------------------------------------------------------

bool TSearchEngine::SelectionIsLastMatch(TQvCustomMemo& Memo) const {
  // An empty match leaves nothing selected, so no selection is accepted only when the last match
  // in this editor was empty.
  if (!Memo.HasSelection() && !(FMatchMemo == &Memo && FMatchText.empty())) return false;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  Memo.GetSelection(sx, sy, ex, ey);
  OrderSelection(sx, sy, ex, ey, false);
  // A pattern needs the same place, a match still held by the pattern object and the same text,
  // because the replacement is computed from that match. Breaks are made alike first, as the
  // pattern runs over rows ended by a line feed.
  if (FFindOptions.Contains(frRegExp))
    return FMatchMemo == &Memo && sx == FMatchX1 && sy == FMatchY1 && ex == FMatchX2 && ey == FMatchY2 &&
           FPerlRegEx->GetFoundMatch() && SameBreaks(Memo.GetSelText()) == SameBreaks(FMatchText);
  // Plain text is judged by content alone: any selection equal to the find text counts, also one
  // the user made by hand. An empty find text never does.
  if (FFindText.empty()) return false;
  std::wstring sel = SameBreaks(Memo.GetSelText()), find = SameBreaks(FFindText);
  if (!FFindOptions.Contains(frCase)) {
    sel = WLowerCopy(sel);
    find = WLowerCopy(find);
  }
  return sel == find;
}

int TSearchEngine::ReplaceInMemo(bool bText) {
  TQvCustomMemo* pm = CurrentMemo();
  if (!pm || pm->GetReadOnly()) return 0;
  TQvCustomMemo& M = *pm;
  // Only the selection that is the last match is replaced; anything else is left alone.
  if (!SelectionIsLastMatch(M)) return 0;
  std::wstring replacement;
  if (FFindOptions.Contains(frRegExp)) {
    try {
      // The replacement is computed from the match the pattern object still holds, which is why
      // SelectionIsLastMatch has to come first.
      FPerlRegEx->SetReplacement(ResolvedReplacement(M));
      replacement = FPerlRegEx->ComputeReplacement();
    } catch (const Exception& e) {
      if (FOnError) FOnError(e.Message());
      return -1;
    }
  } else {
    replacement = FReplaceText;
    if (FAdvSearchOpt.bReplacePreserveCase) TQvUniUtils::MatchCase(M.GetSelText(), replacement);
  }
  M.SetSelText(replacement);
  // With nothing left selected, the find that follows cannot take the inserted text as its find
  // text.
  M.SetSelLength(0);
  FMatchMemo = nullptr;
  return 0;
}

bool TSearchEngine::ReplaceNext(bool bUp, const std::wstring& AFindText) {
  // Only this option is read before replacing. The others wait for FindNext, since a changed
  // pattern or case option would alter how the current match is recognized.
  if (FOnPanelOptions) FAdvSearchOpt.bReplacePreserveCase = FOnPanelOptions().bReplacePreserveCase;
  // A new find text or option: this press only finds (taking the texts clears the selection).
  // A new replace text alone changes what the current match becomes, not which one it is.
  TQvCustomMemo* m = CurrentMemo();
  if (FFindNew)
    SetFindAndReplaceText(L"");
  else if (FReplaceNew && m)
    TakeReplaceBox(*m);
  // A failed replacement stops here and does not move on, so the match it failed on stays current.
  if (m && m->HasSelection() && ReplaceInMemo(true) < 0) return false;
  return FindNext(bUp, AFindText);
}

// ---- Requests for the worker ------------------------------------------------------------------

void TSearchEngine::SetAdvSearchTargets(IAdvSearchHost& Host, IAdvSearchSink& Sink) {
  FAdvSearchRunner = std::make_unique<TAdvSearchRunner>(Host, Sink);
}

// With FOnAdvSearch assigned the engine cannot see whether a run is going and never refuses a
// request itself.
bool TSearchEngine::AdvSearchBusy() const { return !FOnAdvSearch && FAdvSearchRunner && FAdvSearchRunner->Running(); }

// The event takes precedence over the engine's own runner. With neither in place the request is
// dropped without a message.
void TSearchEngine::StartAdvSearch(const TAdvSearchOptions& Request) {
  if (FOnAdvSearch)
    FOnAdvSearch(Request);
  else if (FAdvSearchRunner)
    FAdvSearchRunner->Start(Request);
}

void TSearchEngine::FindAll(bool bFromCursor, bool bSelection, bool bCount) {
  TQvCustomMemo* m = CurrentMemo();
  if (!m || AdvSearchBusy()) return;
  // The request is shared and lives on between calls, so the scope and mode flags are set one by
  // one, also those that are false. Case, whole word and skip options stay as the panel or a
  // dialog left them.
  TAdvSearchOptions& o = FAdvSearchOpt;
  // FFindText is in engine form and hex-decoded already: decoding it again could read a found
  // text of hex digits as hex once more.
  o.sFind = FFindText;
  o.sReplace = FReplaceText;
  o.bReplace = false;
  o.bBackup = o.bBackToFile = o.bBackToFolder = o.bProject = o.bSilent = o.bExtendedSearch = false;
  o.bFromCursor = bFromCursor;
  o.bFromSelection = bSelection;
  o.bCurrent = true;
  o.bAllOpen = false;
  o.bFolder = false;
  o.bSubFolders = false;
  o.bCount = bCount;
  o.bListItemsFound = !bCount;
  // Reached only after the busy test, so a refused request does not clear the results of the run
  // in progress. A count shows no results panel.
  if (!bCount && FOnShowSearchResults) FOnShowSearchResults();
  StartAdvSearch(o);
}

// Needs no editor, because the find text is already in engine form. Open documents and folders
// exclude each other here; the folders and file masks are not set and must already be in the
// request.
void TSearchEngine::FindInFiles(bool bOpenFiles, bool bSubFolders) {
  if (AdvSearchBusy()) return;
  TAdvSearchOptions& o = FAdvSearchOpt;
  o.sFind = FFindText;
  o.sReplace.clear();
  o.bReplace = false;
  o.bBackup = o.bBackToFile = o.bBackToFolder = o.bProject = o.bSilent = o.bExtendedSearch = false;
  o.bFromCursor = false;
  o.bFromSelection = false;
  o.bCurrent = false;
  o.bAllOpen = bOpenFiles;
  o.bFolder = !bOpenFiles;
  o.bSubFolders = bSubFolders;
  o.bCount = false;
  o.bListItemsFound = true;
  if (FOnShowSearchResults) FOnShowSearchResults();
  StartAdvSearch(o);
}

void TSearchEngine::ReplaceAll(bool bFromCursor, const std::wstring& AFindText, const std::wstring& AReplaceText) {
  TQvCustomMemo* m = CurrentMemo();
  if (!m || AdvSearchBusy()) return;
  TAdvSearchOptions& o = FAdvSearchOpt;
  // The texts come from the arguments in box form and are decoded for the current editor.
  // FFindText and FReplaceText stay untouched, so a later find next still uses its own text.
  o.sFind = EngineText(*m, AFindText);
  o.sReplace = EngineText(*m, AReplaceText);
  o.bReplace = true;
  o.bBackup = o.bBackToFile = o.bBackToFolder = o.bProject = o.bSilent = o.bExtendedSearch = false;
  o.bFromCursor = bFromCursor;
  o.bFromSelection = false;
  o.bCurrent = true;
  o.bAllOpen = false;
  o.bFolder = false;
  o.bSubFolders = false;
  o.bCount = false;
  o.bListItemsFound = true;
  o.bListItemsReplaced = true;
  if (FOnShowSearchResults) FOnShowSearchResults();
  StartAdvSearch(o);
}

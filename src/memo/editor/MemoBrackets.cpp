#include "memo/editor/MemoBrackets.h"

#include <cwctype>

namespace {

// The pairs typing closes: the opener at i closes with the closer at i. The single quote is
// left out: it is an apostrophe far more often than it opens a quotation.
constexpr wchar_t kOpeners[] = L"([{\"";
constexpr wchar_t kClosers[] = L")]}\"";

int IndexIn(const wchar_t* Set, wchar_t C) {
  for (int i = 0; Set[i]; ++i)
    if (Set[i] == C) return i;
  return -1;
}

// The partner that encloses a selection, 0 when the switches allow none for Ch.
wchar_t EnclosingCloser(wchar_t Ch, const TBracketContext& Ctx) {
  wchar_t closer = 0;
  if (Ctx.EncloseParens) {
    if (Ch == L'(') closer = L')';
    if (Ch == L'[') closer = L']';
    if (Ch == L'{') closer = L'}';
  }
  if (Ctx.EncloseQuotes) {
    if (Ch == L'"' || Ch == L'\'' || Ch == L'`') closer = Ch;
    if (Ch == 0x2018) closer = 0x2019;
    if (Ch == 0x201C) closer = 0x201D;
  }
  return closer;
}

}  // namespace

TBracketDecision DecideBracket(wchar_t Ch, const TBracketContext& Ctx) {
  if (Ctx.Selection) {
    const wchar_t closer = EnclosingCloser(Ch, Ctx);
    return closer ? TBracketDecision{TBracketAction::Enclose, closer} : TBracketDecision{};
  }
  if (!Ctx.AutoClose) return {};
  // A closer typed right before an equal closer that follows its opener steps over it.
  const int q = IndexIn(kClosers, Ch);
  if (q >= 0 && Ctx.Left == kOpeners[q] && Ctx.Right == Ch) return {TBracketAction::StepOver, 0};
  const int p = IndexIn(kOpeners, Ch);
  if (p >= 0) return {TBracketAction::Open, kClosers[p]};
  return {};
}

bool CloserFollows(wchar_t Opener, wchar_t Before, const std::wstring& Row, int X) {
  const int len = static_cast<int>(Row.size());
  const wchar_t next = X >= 0 && X < len ? Row[static_cast<size_t>(X)] : 0;
  const bool quote = Opener == L'"';
  const bool wordBefore = (Before < 128 && iswalnum(Before)) || Before > 255;
  if (quote && X <= len && wordBefore) return false;                     // an apostrophe-like quote
  if (!quote && X < len && next != L' ' && next != L'\t') return false;  // before a word
  if (quote && X < len && IndexIn(L")]}", next) < 0) return false;       // before text
  return true;
}

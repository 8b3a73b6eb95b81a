/*
 * Runs PCRE2 searches over a stored subject and keeps the position between calls, so that a text
 * can be matched, stepped through and replaced in place. The pattern is compiled at its first use
 * and dropped when the pattern or its options change. Searches go through RunMatch, and TakeMatch
 * then copies the offsets that the group getters, ComputeReplacement and Replace read. FStart and
 * FStop are one-based for callers, while the offsets inside count from zero. FLastMatchEmpty and
 * FEmptyAt carry an empty match over to the next search, so that a loop of MatchAgain moves on.
 */
#include "platform/RegEx.h"

#include <pcre2.h>

#include <algorithm>

#include "platform/Exception.h"

// Strings go to PCRE2 by pointer cast, without conversion, so its offsets must count the same
// units as wstring indexes.
static_assert(sizeof(PCRE2_UCHAR) == sizeof(wchar_t), "PCRE2 must be the 16-bit library");

namespace {

PCRE2_SPTR Sptr(const std::wstring& s) { return reinterpret_cast<PCRE2_SPTR>(s.c_str()); }

// The size passed is in code units, not bytes. A negative result means no message could be
// fetched, so the bare number is shown.
std::wstring ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
  if (n < 0) return L"unknown error " + std::to_wstring(code);
  return std::wstring(reinterpret_cast<const wchar_t*>(buffer), static_cast<size_t>(n));
}

uint32_t CompileFlags(TPerlRegExOptions o) {
  // UTF with Unicode properties so that case and \w, \b work beyond ASCII; MATCH_INVALID_UTF
  // so that a lone surrogate in the subject is harmless and no subject check runs per call.
  uint32_t f = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (o.Contains(preCaseLess)) f |= PCRE2_CASELESS;
  if (o.Contains(preMultiLine)) f |= PCRE2_MULTILINE;
  if (o.Contains(preSingleLine)) f |= PCRE2_DOTALL;
  if (o.Contains(preExtended)) f |= PCRE2_EXTENDED;
  if (o.Contains(preAnchored)) f |= PCRE2_ANCHORED;
  if (o.Contains(preUnGreedy)) f |= PCRE2_UNGREEDY;
  if (o.Contains(preNoAutoCapture)) f |= PCRE2_NO_AUTO_CAPTURE;
  return f;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || IsDigit(c); }

}  // namespace

// What belongs to one compiled pattern. Each run overwrites Data, which is why TakeMatch copies
// the offsets out.
struct TPerlRegEx::TCompiled {
  pcre2_code* Code = nullptr;
  pcre2_match_data* Data = nullptr;
  pcre2_match_context* Context = nullptr;
  pcre2_jit_stack* JitStack = nullptr;
  bool Jitted = false;
  bool JittedPartial = false;  // the partial-match mode compiled too (MatchInPiece)
  int CaptureCount = 0;

  ~TCompiled() {
    // Users go before what they refer to: the context points at the JIT stack, the match data at
    // the code.
    if (Context) pcre2_match_context_free(Context);
    if (JitStack) pcre2_jit_stack_free(JitStack);
    if (Data) pcre2_match_data_free(Data);
    if (Code) pcre2_code_free(Code);
  }
};

TPerlRegEx::TPerlRegEx() = default;
// Defined after TCompiled, whose complete type is needed where FCompiled is destroyed.
TPerlRegEx::~TPerlRegEx() = default;

// The subject and the search position stay, so a changed pattern goes on from the same FStart.
void TPerlRegEx::CleanUp() {
  FCompiled.reset();
  FStudied = false;
  ClearMatch();
}

// Leaves FStart, FLastMatchEmpty and FEmptyAt alone: a failed search must not lose the position.
void TPerlRegEx::ClearMatch() {
  FFoundMatch = false;
  FOffsets.clear();
}

void TPerlRegEx::SetOptions(TPerlRegExOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  CleanUp();
}

void TPerlRegEx::SetRegEx(const std::wstring& value) {
  if (value == FRegEx) return;
  FRegEx = value;
  CleanUp();
}

bool TPerlRegEx::GetCompiled() const { return FCompiled != nullptr; }

// A pattern that fails to compile throws and leaves FCompiled null, so the next use tries, and
// throws, again.
void TPerlRegEx::Compile() {
  if (FCompiled) return;
  pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
  if (!cc) throw ERegularExpressionError(L"Out of memory while compiling the regular expression");
  // A Windows text ends its lines with CR LF; $ must match before either kind of line end.
  pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(Sptr(FRegEx), FRegEx.size(), CompileFlags(FOptions), &error,
                                   &errorOffset, cc);
  pcre2_compile_context_free(cc);
  if (!code) {
    throw ERegularExpressionError(L"Error in regular expression at offset " +
                                  std::to_wstring(errorOffset) + L": " + ErrorText(error));
  }
  auto compiled = std::make_unique<TCompiled>();
  compiled->Code = code;
  // Sized from the pattern: two capture groups need three offset pairs, the first for the whole
  // match.
  compiled->Data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (!compiled->Data) throw ERegularExpressionError(L"Out of memory while compiling the regular expression");
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  compiled->CaptureCount = static_cast<int>(captures);
  FCompiled = std::move(compiled);
}

void TPerlRegEx::Study() {
  Compile();
  if (FStudied) return;
  // Set before the attempt, so a failed JIT compile is not repeated until CleanUp resets the flag.
  FStudied = true;
  TCompiled& c = *FCompiled;
  // JIT is an optimisation only: where it is missing or fails the interpreter is used.
  if (pcre2_jit_compile(c.Code, PCRE2_JIT_COMPLETE) != 0) return;
  c.JitStack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
  if (!c.Context) c.Context = pcre2_match_context_create(nullptr);
  if (c.JitStack && c.Context) pcre2_jit_stack_assign(c.Context, nullptr, c.JitStack);
  c.Jitted = true;
}

// Makes the whole text searchable: five characters give FStart 1 and FStop 5.
void TPerlRegEx::SetSubject(std::wstring value) {
  FSubject = std::move(value);
  FStart = 1;
  FStop = static_cast<int>(FSubject.size());
  FLastMatchEmpty = false;
  ClearMatch();
}

void TPerlRegEx::SetStart(int value) {
  FStart = std::max(1, value);
  // An explicit position starts a fresh search there, empty match included.
  FLastMatchEmpty = false;
}

// FStop is the position of the last searchable character and so also the length given to PCRE2;
// the pattern sees the text end there.
void TPerlRegEx::SetStop(int value) {
  FStop = std::clamp(value, 0, static_cast<int>(FSubject.size()));
}

// Returns PCRE2's own code: negative for no match or a partial one, while real errors throw.
int TPerlRegEx::RunMatch(size_t startOffset, uint32_t extraOptions) {
  Compile();
  const size_t length = static_cast<size_t>(std::max(FStop, 0));
  // An offset equal to the length is still tried, since an empty match can lie at the very end.
  if (startOffset > length) return PCRE2_ERROR_NOMATCH;
  TCompiled& c = *FCompiled;
  PCRE2_SPTR subject = Sptr(FSubject);
  if (FMatchLimit != 0 && !c.Context) c.Context = pcre2_match_context_create(nullptr);
  // The context remembers its limit, so it is set on every run; otherwise an earlier limit would
  // outlive a return to 0.
  if (c.Context) pcre2_set_match_limit(c.Context, FMatchLimit != 0 ? FMatchLimit : 10000000u);
  int rc = pcre2_match(c.Code, subject, length, startOffset, extraOptions, c.Data, c.Context);
  if (c.Jitted && rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    // The JIT stack is bounded; the interpreter keeps its frames on the heap and may still succeed.
    rc = pcre2_match(c.Code, subject, length, startOffset, extraOptions | PCRE2_NO_JIT, c.Data, c.Context);
  }
  if (rc < 0 && rc != PCRE2_ERROR_NOMATCH && rc != PCRE2_ERROR_PARTIAL)
    throw ERegularExpressionError(L"Error while matching the regular expression: " + ErrorText(rc));
  return rc;
}

void TPerlRegEx::TakeMatch() {
  TCompiled& c = *FCompiled;
  const uint32_t pairs = pcre2_get_ovector_count(c.Data);
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.Data);
  FOffsets.assign(ov, ov + 2 * pairs);
  FFoundMatch = true;
  size_t begin = 0, end = 0;
  // Group needs FFoundMatch and FOffsets, so both are set first. A match over offsets 3 to 5 makes
  // FStart 6.
  Group(0, begin, end);
  FStart = static_cast<int>(end) + 1;
  FLastMatchEmpty = (begin == end);
  FEmptyAt = end;
}

// Clears first, so that a failed or throwing search leaves no stale groups.
bool TPerlRegEx::DoMatch(size_t startOffset, uint32_t extraOptions) {
  ClearMatch();
  if (RunMatch(startOffset, extraOptions) < 0) return false;
  TakeMatch();
  return true;
}

// Starts at the beginning of the subject whatever FStart says; FStop still applies.
bool TPerlRegEx::Match() {
  FLastMatchEmpty = false;
  return DoMatch(0, 0);
}

// With a* on "baa" the first match is empty at offset 0. The next call starts there again but
// refuses an empty match at that place, and so finds "aa" at 1 to 3.
bool TPerlRegEx::MatchAgain() {
  const size_t from = static_cast<size_t>(FStart - 1);
  if (!FLastMatchEmpty || from != FEmptyAt) return DoMatch(from, 0);
  // The last match was empty right here: only a non-empty match may start at this place,
  // otherwise the same empty match would be found forever.
  if (!DoMatch(from, PCRE2_NOTEMPTY_ATSTART)) return false;
  size_t begin = 0, end = 0;
  Group(0, begin, end);
  if (end != from) return true;
  // Only \K can report an empty match here again; step over one character instead.
  size_t next = from + 1;
  if (from + 1 < FSubject.size()) {
    const wchar_t c = FSubject[from], d = FSubject[from + 1];
    // The step must not land inside a surrogate pair or between CR and LF: with CR at offset 4 and
    // LF at 5, the search goes on at 6.
    if ((c >= 0xD800 && c <= 0xDBFF && d >= 0xDC00 && d <= 0xDFFF) || (c == L'\r' && d == L'\n')) ++next;
  }
  FLastMatchEmpty = false;
  return DoMatch(next, 0);
}

// Treats the subject as a piece of a longer text; Offset counts from zero. With bMore, a candidate
// that reaches the end gives wmPartial: abc on "xxab" is partial, but without bMore it is wmNone.
// A partial result sets no groups and leaves FStart as it was.
TPerlRegEx::TWindowMatch TPerlRegEx::MatchInPiece(int Offset, bool bNotEmptyAtStart, bool bMore) {
  ClearMatch();
  Compile();
  TCompiled& c = *FCompiled;
  if (bMore && c.Jitted && !c.JittedPartial) {
    // The partial mode has code of its own; without it the interpreter would run.
    c.JittedPartial = true;
    pcre2_jit_compile(c.Code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
  }
  const uint32_t more = bMore ? PCRE2_PARTIAL_HARD : 0;
  size_t from = static_cast<size_t>(std::max(Offset, 0));
  int rc = RunMatch(from, more | (bNotEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0));
  if (rc >= 0 && bNotEmptyAtStart) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.Data);
    // Read straight from the match data because TakeMatch has not run yet. The end may even lie
    // before the start, hence <=.
    if (ov[0] == from && ov[1] <= from) {
      // As in MatchAgain: only \K can report an empty match here again; step over one character.
      size_t next = from + 1;
      if (from + 1 < FSubject.size()) {
        const wchar_t a = FSubject[from], b = FSubject[from + 1];
        if ((a >= 0xD800 && a <= 0xDBFF && b >= 0xDC00 && b <= 0xDFFF) || (a == L'\r' && b == L'\n')) ++next;
      }
      rc = RunMatch(next, more);
    }
  }
  if (rc == PCRE2_ERROR_PARTIAL) return wmPartial;
  if (rc < 0) return wmNone;
  TakeMatch();
  return wmFound;
}

// Counted in characters, not code units, so a surrogate pair is one.
int TPerlRegEx::GetMaxLookbehind() {
  Compile();
  uint32_t n = 0;
  pcre2_pattern_info(FCompiled->Code, PCRE2_INFO_MAXLOOKBEHIND, &n);
  return static_cast<int>(n);
}

// On false, begin and end stay untouched. A group that took no part gives false; one that matched
// empty gives true with begin equal to end.
bool TPerlRegEx::Group(int index, size_t& begin, size_t& end) const {
  if (!FFoundMatch || index < 0) return false;
  const size_t i = static_cast<size_t>(index) * 2;
  if (i + 1 >= FOffsets.size() || FOffsets[i] == PCRE2_UNSET) return false;
  begin = FOffsets[i];
  end = std::max(FOffsets[i + 1], begin);  // \K inside a lookahead could put the end first
  return true;
}

// Comes from the pattern, not the match; 0 until something has compiled it.
int TPerlRegEx::GetGroupCount() const { return FCompiled ? FCompiled->CaptureCount : 0; }

std::wstring TPerlRegEx::GetGroups(int index) const {
  size_t b = 0, e = 0;
  if (!Group(index, b, e)) return std::wstring();
  return FSubject.substr(b, e - b);
}

// One-based, so 0 means the group took no part, which GetGroups cannot tell from an empty one.
int TPerlRegEx::GetGroupOffsets(int index) const {
  size_t b = 0, e = 0;
  return Group(index, b, e) ? static_cast<int>(b) + 1 : 0;
}

int TPerlRegEx::GetGroupLengths(int index) const {
  size_t b = 0, e = 0;
  return Group(index, b, e) ? static_cast<int>(e - b) : 0;
}

// Does not compile by itself. An unknown name gives -1, which Group rejects.
int TPerlRegEx::NamedGroup(const std::wstring& name) const {
  if (!FCompiled || name.empty()) return -1;
  int n = pcre2_substring_number_from_name(FCompiled->Code, Sptr(name));
  return n > 0 ? n : -1;
}

std::wstring TPerlRegEx::GetSubjectLeft() const {
  size_t b = 0, e = 0;
  return Group(0, b, e) ? FSubject.substr(0, b) : std::wstring();
}

std::wstring TPerlRegEx::GetSubjectRight() const {
  size_t b = 0, e = 0;
  return Group(0, b, e) ? FSubject.substr(e) : std::wstring();
}

// Expands FReplacement in one pass from left to right; inserted text is not scanned again, and
// groups without a match add nothing.
std::wstring TPerlRegEx::ComputeReplacement() const {
  if (!FFoundMatch) return std::wstring();
  const std::wstring& r = FReplacement;
  const size_t n = r.size();
  std::wstring out;
  out.reserve(n);
  auto appendGroup = [&](int index) {
    size_t b = 0, e = 0;
    if (Group(index, b, e)) out.append(FSubject, b, e - b);
  };
  size_t i = 0;
  while (i < n) {
    const wchar_t c = r[i];
    if ((c != L'\\' && c != L'$') || i + 1 >= n) {
      out += c;
      ++i;
      continue;
    }
    const wchar_t d = r[i + 1];
    // Only the backslash escapes. In $$1 the first $ is copied and $1 is then expanded.
    if (c == L'\\' && (d == L'\\' || d == L'$')) {
      out += d;
      i += 2;
    } else if (IsDigit(d)) {
      int number = d - L'0';
      size_t j = i + 2;
      // A second digit counts only if that group exists: with three groups, $12 is group 1
      // followed by "2"; with twelve it is group 12.
      if (j < n && IsDigit(r[j]) && number * 10 + (r[j] - L'0') <= GetGroupCount()) {
        number = number * 10 + (r[j] - L'0');
        ++j;
      }
      appendGroup(number);
      i = j;
    } else if (d == L'&') {
      appendGroup(0);
      i += 2;
    } else if (c == L'$' && (d == L'`' || d == L'\'' || d == L'_')) {
      out += d == L'`' ? GetSubjectLeft() : d == L'\'' ? GetSubjectRight() : FSubject;
      i += 2;
    } else if ((c == L'$' && d == L'{') || (c == L'\\' && d == L'g' && i + 2 < n && r[i + 2] == L'<')) {
      // ${number}, ${name} or \g<name>; anything malformed stays as it is written.
      const size_t first = (d == L'{') ? i + 2 : i + 3;
      const wchar_t close = (d == L'{') ? L'}' : L'>';
      size_t j = first;
      int number = -1;
      if (j < n && IsDigit(r[j]) && d == L'{') {
        number = 0;
        while (j < n && IsDigit(r[j])) {
          // Stops growing at six digits so that a long number cannot overflow; the remaining
          // digits are still consumed.
          if (number < 100000) number = number * 10 + (r[j] - L'0');
          ++j;
        }
      } else if (j < n && IsNameStart(r[j])) {
        while (j < n && IsNameChar(r[j])) ++j;
        // A well-formed reference to an unknown name vanishes, unlike a malformed one.
        number = NamedGroup(r.substr(first, j - first));
      } else {
        j = n;  // neither: not a reference
      }
      if (j < n && r[j] == close) {
        appendGroup(number);
        i = j + 1;
      } else {
        // Only this one character is copied, so references further inside the malformed text are
        // still expanded.
        out += c;
        ++i;
      }
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Changes the subject in place and returns the inserted text; without a match nothing changes and
// the result is empty.
std::wstring TPerlRegEx::Replace() {
  size_t b = 0, e = 0;
  if (!Group(0, b, e)) return std::wstring();
  // Must come before the subject changes, since it reads the groups and the surrounding text from
  // it.
  std::wstring text = ComputeReplacement();
  const bool wasEmpty = (b == e);
  FSubject.replace(b, e - b, text);
  const size_t newEnd = b + text.size();
  // The end moves with the text: three characters replaced by five turn FStop 10 into 12.
  FStop = std::clamp(FStop + static_cast<int>(text.size()) - static_cast<int>(e - b), 0,
                     static_cast<int>(FSubject.size()));
  FStart = static_cast<int>(newEnd) + 1;
  // The place after the inserted text is where the empty match was: the next search there
  // must not find it again.
  FLastMatchEmpty = wasEmpty;
  FEmptyAt = newEnd;
  // The capture offsets no longer fit the changed subject, so only group 0 remains, now covering
  // the inserted text.
  FOffsets.assign({b, newEnd});
  return text;
}

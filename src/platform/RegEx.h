#pragma once
// TPerlRegEx: the regular-expression object over PCRE2 (16-bit code units, so the subject is the
// editor's own UTF-16 text without conversion).
//
// Positions count from 1, as everywhere the editor deals with character positions in a string:
//   - `Start` is the 1-based position where MatchAgain begins (1 = the first character).
//   - `Stop` is the 1-based position of the last character Match and MatchAgain look at, which
//     is also the length of the part of the subject that is searched; setting the subject sets
//     it to the subject's length. The text after Stop is invisible to the pattern ($ and \z
//     match at Stop).
//   - `MatchedOffset` and `GroupOffsets` are 1-based; 0 means "no match" or "the group did not
//     take part in the match". Lengths count UTF-16 code units.
//
// Match always searches from the first character of the subject; MatchAgain searches from
// Start. After every successful match Start moves to the character after the match, so
//     if (re.Match()) do { ... } while (re.MatchAgain());
// visits every match once. An empty match never repeats: the next search from the same place
// only accepts a non-empty match there (Perl's rule for /g), so such a loop always ends.
// To search from a position, set Start and call MatchAgain.
//
// The pattern is compiled in UTF mode with Unicode properties (case-insensitive matching and
// \w, \b work for all letters, not only ASCII), and a subject holding invalid UTF-16 (a lone
// surrogate) is matched safely: the invalid code units simply never match. Line ends are CR,
// LF or CR LF alike, so ^ and $ in multi-line mode work on Windows text.
//
// Compile errors and failures while matching (for example a pattern that backtracks beyond
// PCRE2's limits) raise ERegularExpressionError with PCRE2's message.
//
// Replacement text (ComputeReplacement, Replace) may refer to the match:
//   $0 .. $99, \0 .. \99   a numbered group (a second digit is taken only when a group with
//                          that two-digit number exists; $12 with 9 groups is group 1 and "2")
//   ${12}, ${name}         a group by number or name (braces allow any number and names)
//   \g<name>               a named group
//   $&, \&                 the whole match
//   $` and $'              the subject before / after the match
//   $_                     the whole subject
//   \\ and \$              a backslash / a dollar sign
// A reference to a group that does not exist or did not take part gives an empty text; any
// other $ or \ is copied unchanged.
//
// One object is used by one thread at a time; the editor keeps one per thread.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

enum TPerlRegExOption : uint8_t {
  preCaseLess,       // letters match either case
  preMultiLine,      // ^ and $ also match at line starts and ends
  preSingleLine,     // . also matches line breaks (dot-all)
  preExtended,       // white space and # comments in the pattern are ignored
  preAnchored,       // the match must begin at the search position
  preUnGreedy,       // quantifiers are lazy unless followed by ?
  preNoAutoCapture,  // plain (...) groups do not capture; only named groups do
};

// A set of TPerlRegExOption.
class TPerlRegExOptions {
public:
  constexpr TPerlRegExOptions() = default;
  constexpr TPerlRegExOptions(std::initializer_list<TPerlRegExOption> items) {
    for (TPerlRegExOption o : items) FBits |= Bit(o);
  }
  constexpr bool Contains(TPerlRegExOption o) const { return (FBits & Bit(o)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TPerlRegExOptions& Include(TPerlRegExOption o) { FBits |= Bit(o); return *this; }
  constexpr TPerlRegExOptions& Exclude(TPerlRegExOption o) { FBits &= ~Bit(o); return *this; }
  friend constexpr bool operator==(TPerlRegExOptions a, TPerlRegExOptions b) { return a.FBits == b.FBits; }
  friend constexpr TPerlRegExOptions operator+(TPerlRegExOptions a, TPerlRegExOptions b) {
    a.FBits |= b.FBits;
    return a;
  }
  friend constexpr TPerlRegExOptions operator-(TPerlRegExOptions a, TPerlRegExOptions b) {
    a.FBits &= ~b.FBits;
    return a;
  }

private:
  static constexpr uint32_t Bit(TPerlRegExOption o) { return 1u << static_cast<unsigned>(o); }
  uint32_t FBits = 0;
};

class TPerlRegEx : public TObject {
public:
  TPerlRegEx();
  ~TPerlRegEx() override;
  TPerlRegEx(const TPerlRegEx&) = delete;
  TPerlRegEx& operator=(const TPerlRegEx&) = delete;

  // --- Pattern and options. Changing either drops the compiled pattern (setting the same
  // pattern again keeps it, so callers may set it before every search).
  TPerlRegExOptions GetOptions() const { return FOptions; }
  void SetOptions(TPerlRegExOptions value);
  const std::wstring& GetRegEx() const { return FRegEx; }
  void SetRegEx(const std::wstring& value);
  // Compiles the pattern now (Match does it when needed). Raises ERegularExpressionError.
  void Compile();
  // Prepares the compiled pattern for repeated use (JIT where the machine supports it;
  // silently nothing where it does not). Compiles first when needed.
  void Study();
  bool GetCompiled() const;
  bool GetStudied() const { return FStudied; }
  // The most backtracking steps one Match or MatchAgain may take before it gives up with
  // ERegularExpressionError; 0 (the start value) leaves PCRE2's own limit of ten million. Set a
  // lower one for patterns users write that run on every row.
  uint32_t GetMatchLimit() const { return FMatchLimit; }
  void SetMatchLimit(uint32_t value) { FMatchLimit = value; }

  // --- Subject and search range. Setting the subject sets Start to 1, Stop to its length and
  // forgets the last match.
  const std::wstring& GetSubject() const { return FSubject; }
  void SetSubject(std::wstring value);
  int GetStart() const { return FStart; }
  void SetStart(int value);  // below 1 is taken as 1
  int GetStop() const { return FStop; }
  void SetStop(int value);   // limited to 0 .. the subject's length

  // --- Matching.
  bool Match();
  bool MatchAgain();
  // A search in a subject that is one piece of a longer text, from the 0-based Offset. With
  // bNotEmptyAtStart a match at Offset must not be empty (the rule MatchAgain follows after an
  // empty match there). With bMore the text goes on after the subject's end: a match that
  // reaches the end, or that more text could change, is not taken but reported as wmPartial, so
  // that the caller can search again in a longer piece. The subject must hold the text before
  // Offset that the pattern looks back at (GetMaxLookbehind characters at least). A match found
  // is held as Match holds it.
  enum TWindowMatch { wmFound, wmPartial, wmNone };
  TWindowMatch MatchInPiece(int Offset, bool bNotEmptyAtStart, bool bMore);
  // How many characters before a match's start the pattern may look at (lookbehinds, \b; at
  // least 1 for \A). Compiles first when needed.
  int GetMaxLookbehind();
  bool GetFoundMatch() const { return FFoundMatch; }
  std::wstring GetMatchedText() const { return GetGroups(0); }
  int GetMatchedOffset() const { return GetGroupOffsets(0); }
  int GetMatchedLength() const { return GetGroupLengths(0); }
  // The number of capturing groups of the pattern (0 before it is compiled).
  int GetGroupCount() const;
  // Group 0 is the whole match. An index outside 0 .. GroupCount gives "" / 0.
  std::wstring GetGroups(int index) const;
  int GetGroupOffsets(int index) const;
  int GetGroupLengths(int index) const;
  // The number of the group called name, or -1 when the pattern has no such group.
  int NamedGroup(const std::wstring& name) const;
  // The subject before and after the last match.
  std::wstring GetSubjectLeft() const;
  std::wstring GetSubjectRight() const;

  // --- Replacement (see the references above).
  const std::wstring& GetReplacement() const { return FReplacement; }
  void SetReplacement(std::wstring value) { FReplacement = std::move(value); }
  // The replacement text for the last match; empty when there is none.
  std::wstring ComputeReplacement() const;
  // Puts ComputeReplacement in place of the last match in the subject and returns it. Stop
  // moves with the text after it and Start goes after the inserted text, so a MatchAgain loop
  // can replace every match. Afterwards group 0 describes the inserted text and the other
  // groups are cleared. Without a match nothing changes and the result is empty.
  std::wstring Replace();

private:
  struct TCompiled;  // PCRE2 code, match data and JIT stack
  void CleanUp();
  bool DoMatch(size_t startOffset, uint32_t extraOptions);
  // pcre2_match with the match limit and the JIT fallback; the raw result code.
  int RunMatch(size_t startOffset, uint32_t extraOptions);
  void TakeMatch();
  bool Group(int index, size_t& begin, size_t& end) const;
  void ClearMatch();

  TPerlRegExOptions FOptions;
  std::wstring FRegEx;
  std::wstring FSubject;
  std::wstring FReplacement;
  int FStart = 1;
  int FStop = 0;
  bool FStudied = false;
  bool FFoundMatch = false;
  uint32_t FMatchLimit = 0;
  // Offsets of the last match, 0-based, two per group; kUnset for groups that did not match.
  std::vector<size_t> FOffsets;
  // An empty match at FEmptyAt (0-based) asks the next MatchAgain from there for a non-empty one.
  bool FLastMatchEmpty = false;
  size_t FEmptyAt = 0;
  std::unique_ptr<TCompiled> FCompiled;
};

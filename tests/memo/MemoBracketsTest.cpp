/*
 * Runs two table-driven tests over the pure functions behind bracket typing. The first feeds
 * DecideBracket a typed character with a context of switches and neighbouring characters, and
 * checks the action and the closing character it returns. The second asks CloserFollows whether a
 * closer belongs after an opener just typed, given the row's text and the caret. No editor is
 * created, so a case is one table row and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <string>

#include "memo/editor/MemoBrackets.h"

namespace {

using A = TBracketAction;

// Context members that a case leaves out keep their defaults, so each row names just the switches
// and neighbours that matter to it. Closer is 0 for None and also for StepOver, since stepping
// over inserts nothing.
struct TDecideCase {
  const char* Name;
  wchar_t Ch;
  TBracketContext Ctx;
  A Action;
  wchar_t Closer;
};

// The switches of a default editor with a selection, and with closing on and no selection.
constexpr TBracketContext kSelected{.Selection = true, .EncloseParens = true, .EncloseQuotes = true};
// Left and Right stay unset here, which stands for a caret with nothing on either side. Cases that
// need neighbours spell out their own context.
constexpr TBracketContext kClosing{.AutoClose = true};

TEST(MemoBrackets, DecidesWhatATypedCharacterDoes) {
  const TDecideCase cases[] = {
      // With a selection the switches decide whether it is enclosed; nothing is closed or stepped over.
      {"paren encloses", L'(', kSelected, A::Enclose, L')'},
      {"bracket encloses", L'[', kSelected, A::Enclose, L']'},
      {"brace encloses", L'{', kSelected, A::Enclose, L'}'},
      {"double quote encloses", L'"', kSelected, A::Enclose, L'"'},
      {"single quote encloses", L'\'', kSelected, A::Enclose, L'\''},
      {"backquote encloses", L'`', kSelected, A::Enclose, L'`'},
      {"curly single quotes", L'\u2018', kSelected, A::Enclose, L'\u2019'},
      {"curly double quotes", L'\u201C', kSelected, A::Enclose, L'\u201D'},
      {"a closer replaces", L')', kSelected, A::None, 0},
      {"a letter replaces", L'a', kSelected, A::None, 0},
      {"parens switched off",
       L'(',
       {.Selection = true, .EncloseQuotes = true, .AutoClose = true},
       A::None,
       0},
      {"quotes switched off",
       L'"',
       {.Selection = true, .EncloseParens = true, .AutoClose = true},
       A::None,
       0},
      {"quotes off keep parens", L'[', {.Selection = true, .EncloseParens = true}, A::Enclose, L']'},
      {"a selection is never stepped over",
       L')',
       {.Selection = true, .EncloseParens = true, .AutoClose = true, .Left = L'(', .Right = L')'},
       A::None,
       0},
      // Without a selection: the closing rules, only when they are switched on.
      {"closing off", L'(', {.EncloseParens = true, .EncloseQuotes = true}, A::None, 0},
      {"enclosing switches do not close", L'(', {.EncloseParens = true, .Right = L')'}, A::None, 0},
      {"paren opens", L'(', kClosing, A::Open, L')'},
      {"bracket opens", L'[', kClosing, A::Open, L']'},
      {"brace opens", L'{', kClosing, A::Open, L'}'},
      {"double quote opens", L'"', kClosing, A::Open, L'"'},
      {"single quote is an apostrophe", L'\'', kClosing, A::None, 0},
      {"curly quote is not closed", L'\u201C', kClosing, A::None, 0},
      {"closer between its pair steps over",
       L')',
       {.AutoClose = true, .Left = L'(', .Right = L')'},
       A::StepOver,
       0},
      {"bracket between its pair", L']', {.AutoClose = true, .Left = L'[', .Right = L']'}, A::StepOver, 0},
      {"quote between quotes steps over",
       L'"',
       {.AutoClose = true, .Left = L'"', .Right = L'"'},
       A::StepOver,
       0},
      {"quote before a quote after text opens",
       L'"',
       {.AutoClose = true, .Left = L'a', .Right = L'"'},
       A::Open,
       L'"'},
      {"closer after other text", L')', {.AutoClose = true, .Left = L'x', .Right = L')'}, A::None, 0},
      {"closer after its opener at the row's end", L')', {.AutoClose = true, .Left = L'('}, A::None, 0},
      {"closer of another pair", L']', {.AutoClose = true, .Left = L'(', .Right = L']'}, A::None, 0},
      {"closer with nothing around", L')', kClosing, A::None, 0},
  };
  // The trace puts the case's name into a failure message, as both expectations below are shared
  // by the whole table.
  for (const TDecideCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBracketDecision d = DecideBracket(c.Ch, c.Ctx);
    EXPECT_EQ(d.Action, c.Action);
    EXPECT_EQ(d.Closer, c.Closer);
  }
}

// X is the 0-based index in Row of the character right of the caret: in "f(" the opener is at 1
// and X is 2, the row's end. Before is the character left of the opener, 0 at the row's start. Row
// is a std::wstring so that a zero character inside it counts as text.
struct TFollowCase {
  const char* Name;
  wchar_t Opener, Before;
  std::wstring Row;
  int X;
  bool Follows;
};

// Before matters for quotes and not for brackets: "a[" gets its closer, while a quote after "a"
// does not. A blank to the right also divides them, true for "(" and false for a quote. With X
// past the end, as X = 3 in "a", the answer is true even for a quote after a letter.
TEST(MemoBrackets, CloserFollowsTheOpenerOnlyWhereItCannotBeMeantAlone) {
  const TFollowCase cases[] = {
      {"paren at the row's end", L'(', L'f', L"f(", 2, true},
      {"paren before a blank", L'(', 0, L"( a", 1, true},
      {"paren before a tab", L'(', 0, L"(\ta", 1, true},
      {"paren before a word", L'(', 0, L"(abc", 1, false},
      {"paren before a closer", L'(', 0, L"()", 1, false},
      {"paren before a zero character", L'(', 0, std::wstring(L"(\0", 2), 1, false},
      {"paren after a word", L'[', L'a', L"a[", 2, true},
      {"quote at the row's end", L'"', L' ', L" \"", 2, true},
      {"quote at the row's start", L'"', 0, L"\"", 1, true},
      {"quote after a letter", L'"', L'a', L"a\"", 2, false},
      {"quote after a digit", L'"', L'1', L"1\"", 2, false},
      {"quote after a Latin-1 letter", L'"', L'\u00E9', L"\u00E9\"", 2, true},
      {"quote after a letter beyond Latin-1", L'"', L'\u4E2D', L"\u4E2D\"", 2, false},
      {"quote after punctuation", L'"', L'=', L"=\"", 2, true},
      {"quote before a closing paren", L'"', L'(', L"(\")", 2, true},
      {"quote before a closing brace", L'"', 0, L"\"}", 1, true},
      {"quote before text", L'"', 0, L"\"x", 1, false},
      {"quote before a blank", L'"', 0, L"\" x", 1, false},
      {"a caret past the row's end closes", L'"', L'a', L"a", 3, true},
  };
  for (const TFollowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CloserFollows(c.Opener, c.Before, c.Row, c.X), c.Follows);
  }
}

}  // namespace

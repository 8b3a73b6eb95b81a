#pragma once
// What the code hint reads of the text, without a window: the expression around a column of a
// row (a call's argument list collapsed to empty brackets, so "a.b(x, y).c" is looked up as
// "a.b().c"), and the entries of a syntax's [Hints] list that describe a word.
//
// A [Hints] entry is a line "key=value" of the companion style file. In the value the text up to
// the signature's opening character is the entry's name, the signature follows, and an optional
// description follows a "¦" (U+00A6):
//   1=printf(format, ...)¦Writes formatted output        a signature with its description
//   2=f(a)¦Adds two numbers                               key 2 or 3: a description entry,
//                                                         shown first and laid out as text
//   1=border*¦Border shorthand                            every word beginning with "border"
//                                                         and longer than it (not key 3)
//   1=*.append(x)¦Adds an item                            every word ending with ".append"
// Only the first run of consecutive matching entries is shown, so the signatures of one
// function are kept next to each other. Names compare without case.
//
// Positions follow the editor: columns count from 0. Both functions take any input; a column
// outside the row gives an empty expression.
#include <string>
#include <vector>

// The expression around column cx of Row (the character under the pointer): scanning left over
// names, dots and the brackets of calls and indexes, right to the end of the name. A ")" or "]"
// is collapsed with its partner (everything between them taken out) when a trigger character
// (one of Triggers, e.g. ".") follows it or an index follows the call; a bracket without a
// partner to its left ends the scan there and the text is left as it is. xstart receives the
// expression's start column in the row as collapsed (cx when the result is empty).
std::wstring CodeAtText(const std::wstring& Row, int cx, const std::wstring& Triggers, int& xstart);

// The outcome of matching a word against the [Hints] list.
struct THintMatch {
  // The hint window's lines, in order: a header and the matching signatures or descriptions.
  std::vector<std::wstring> Lines;
  std::wstring Part1;       // the last matching entry's description or signature
  bool Active = false;      // the description layout is due (something matched)
  bool TextLayout = false;  // the last matching entry was a description entry (key 2 or 3)
  // A suffix-form entry matched: the tail of the word it matched (".append" of "x.append"),
  // which the window is placed over; empty otherwise.
  std::wstring SuffixTail;
};

// Appends to Out.Lines the entries of Entries ("key=value" lines) that match Word; Lines may
// hold lines already, which then also end the search at the first entry that does not match.
// HintCharStart opens a signature. bHtmlTag: the word is an HTML tag name being completed (the
// key-2 entries of an HTML syntax are then looked up as "<" + Word). Answers whether lines were
// added.
bool MatchHintEntries(const std::vector<std::wstring>& Entries, const std::wstring& Word, wchar_t HintCharStart,
                      bool bHtmlTag, THintMatch& Out);

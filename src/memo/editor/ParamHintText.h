#pragma once
// The text work of the parameter hint, without a window or an editor: finding the call the caret
// stands in on its row, collecting the signatures of the called name from a syntax's hint list
// (or from a host's hint string), choosing the one shown first, and cutting it around the
// current parameter. The editor (QvMemo.ParamHint.cpp) feeds these functions one row and the
// caret column and draws what they answer.
//
// Columns count from 0. A caret column beyond the row's end stands at the row's end. Nothing
// here throws on any input.
#include <cstdint>
#include <string>
#include <vector>

// The characters a language's calls are written with (the syntax's hint settings).
struct TParamHintChars {
  wchar_t Start = L'(';           // opens an argument list
  wchar_t End = L')';             // closes it
  wchar_t Delimiter = L';';       // separates parameters in a signature
  wchar_t WriteDelimiter = L',';  // separates arguments in typed text
};

// The call around the caret.
struct TCallAtCaret {
  int Open = -1;         // column in the row of the call's opening character; -1: not in a call
  std::wstring Name;     // the called name (may be empty: no hint then)
  int Parameter = 0;     // the argument the caret is in, 0 for the first
};

// Walks left from the caret to the opening character of the argument list the caret is in.
// Only what lies left of the caret counts. The contents of square brackets are left out (commas
// of an index or a list literal separate no arguments), unless the language writes its argument
// lists in square brackets; quoted text counts as text. A closing character met first (the
// caret follows a list already closed, a nested call's too), five blanks in a row, or the row's
// start give Open = -1.
TCallAtCaret FindCallAtCaret(const std::wstring& Row, int CaretX, const TParamHintChars& Chars);

// The signatures of Key (a name followed by the start character) in a syntax's hint list
// (entries "name=signature", a signature possibly followed by "¦" and a description). Each
// signature is given as its parameter list without the enclosing characters. With
// bSignatureHelp (a language server's list, which need not name the function) an entry that does
// not hold Key gives the text between its first "(" and its last ")".
std::vector<std::wstring> SignaturesFromHintList(const std::vector<std::wstring>& Entries, const std::wstring& Key,
                                                 bool bSignatureHelp, const TParamHintChars& Chars);

// The signatures of a host's hint string (entries separated by "¦", each "name(parameters)"):
// each entry without its name, its start character and its last character; duplicates once.
std::vector<std::wstring> SignaturesFromHintString(const std::wstring& HintString, wchar_t Start);

// Moves the first signature with the most commas to the front. Answers the index (after the
// move) of the first longest signature; 0 for an empty list.
int OrderSignatures(std::vector<std::wstring>& List);

// The signature cut around parameter Parameter: Part1 up to the parameter (with the delimiter
// before it), Part2 the parameter with its closing delimiter, Part3 the rest. Active says what
// is drawn bold: 2 Part2, 1 Part1 (the parameter is empty), 4 nothing (more arguments typed than
// the signature has).
struct TSignatureParts {
  std::wstring Part1, Part2, Part3;
  uint8_t Active = 4;
};
TSignatureParts CutSignature(const std::wstring& Signature, int Parameter, const TParamHintChars& Chars);

// What a further signature shows under the first: its text after the first "(" up to and
// including the ")" after it; a signature without them shows as its parameters and ")".
std::wstring OtherSignatureText(const std::wstring& Signature);

// The object and method of the call at the caret, as the parameter-hint command asks the host:
// the row is cut before the nearest start character left of the caret; Method is the word before
// it and Object the token before a delimiter in front of the word ("obj." for "obj.method(").
// False when no start character lies left of the caret.
bool MethodAtCaret(const std::wstring& Row, int CaretX, wchar_t Start, std::wstring& Object, std::wstring& Method);

#pragma once
// What a typed bracket or quote does, decided in one place without a window: whether it
// encloses the selection, steps over a closer that is already there, or opens a pair whose
// closer the editor adds. The editor gathers the context from its caret and switches, asks,
// and acts on the answer (QvMemo.Typing.cpp, QvMemo.Blocks.cpp).
#include <string>

enum class TBracketAction {
  None,      // typed as any other character (or, with a selection, replacing it)
  Enclose,   // the selection is put between the character and Closer instead of being replaced
  StepOver,  // the caret steps over the equal closer right of it; nothing is typed
  Open,      // the character is typed; afterwards CloserFollows says whether Closer goes after it
};

struct TBracketDecision {
  TBracketAction Action = TBracketAction::None;
  wchar_t Closer = 0;  // for Enclose and Open
};

struct TBracketContext {
  // A selection (stream mode) the character may enclose; without one the closing rules apply.
  bool Selection = false;
  // The switches: ( [ { enclose a selection; quotes ("  '  `  and the curly pairs) do.
  bool EncloseParens = false, EncloseQuotes = false;
  // Braces and quotes typed are closed (the rules without syntax styles).
  bool AutoClose = false;
  // The characters left and right of the caret in its row; 0 at the row's start or end.
  wchar_t Left = 0, Right = 0;
};

TBracketDecision DecideBracket(wchar_t Ch, const TBracketContext& Ctx);

// After an Open: whether the closer goes after the opener now left of the caret. Before is the
// character that stood left of the caret before the opener was typed (the Left of the
// decision); Row and X are the caret's row text and column now. The closer is left out before
// a word, and for a quote after a word (an apostrophe) or before anything but a closing
// bracket.
bool CloserFollows(wchar_t Opener, wchar_t Before, const std::wstring& Row, int X);

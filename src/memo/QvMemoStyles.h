#pragma once
// TQvCustomMemoStyles: the compiled settings of one language for one editor. The syntax loader
// builds one per load and hands it to the editor, which owns it. This is the part the editing
// core reads (the syntax's name and symbols, its comment strings, keyword case, the automatic
// completion characters and its script type); the loader and tokenizer fill the rest in when
// they arrive.
#include <string>

#include "memo/QvMemoCompletion.h"
#include "memo/QvMemoTypes.h"
#include "platform/Object.h"

class TQvCustomMemoStyles : public TObject {
public:
  TQvCustomMemoStyles() = default;
  TQvCustomMemoStyles(const TQvCustomMemoStyles&) = delete;
  TQvCustomMemoStyles& operator=(const TQvCustomMemoStyles&) = delete;

  const std::wstring& GetSyntaxName() const { return FSyntaxName; }
  void SetSyntaxName(const std::wstring& Value) { FSyntaxName = Value; }
  // The characters the syntax treats as symbols (operators and punctuation).
  const std::wstring& GetSymbols() const { return FSymbols; }
  void SetSymbols(const std::wstring& Value) { FSymbols = Value; }

  // Block comments ("/*" and "*/"), a second pair, and two line comments ("//", "#"). A line
  // comment may hold a "|": commenting uses only the part before it.
  const std::wstring& GetCommentStartA() const { return FCommentStartA; }
  void SetCommentStartA(const std::wstring& Value) { FCommentStartA = Value; }
  const std::wstring& GetCommentEndA() const { return FCommentEndA; }
  void SetCommentEndA(const std::wstring& Value) { FCommentEndA = Value; }
  const std::wstring& GetCommentStartB() const { return FCommentStartB; }
  void SetCommentStartB(const std::wstring& Value) { FCommentStartB = Value; }
  const std::wstring& GetCommentEndB() const { return FCommentEndB; }
  void SetCommentEndB(const std::wstring& Value) { FCommentEndB = Value; }
  const std::wstring& GetLineCommentA() const { return FLineCommentA; }
  void SetLineCommentA(const std::wstring& Value) { FLineCommentA = Value; }
  const std::wstring& GetLineCommentB() const { return FLineCommentB; }
  void SetLineCommentB(const std::wstring& Value) { FLineCommentB = Value; }

  // The syntax's keywords are case-sensitive.
  bool GetKeywordCase() const { return FKeywordCase; }
  void SetKeywordCase(bool Value) { FKeywordCase = Value; }

  // Typing one of these opens the completion list; 0 for none.
  wchar_t GetAutoCompleteCharA() const { return FAutoCompleteCharA; }
  void SetAutoCompleteCharA(wchar_t Value) { FAutoCompleteCharA = Value; }
  wchar_t GetAutoCompleteCharB() const { return FAutoCompleteCharB; }
  void SetAutoCompleteCharB(wchar_t Value) { FAutoCompleteCharB = Value; }
  wchar_t GetAutoCompleteCharC() const { return FAutoCompleteCharC; }
  void SetAutoCompleteCharC(wchar_t Value) { FAutoCompleteCharC = Value; }

  // The embedded-language kind these styles stand for (scHtml for markup, scCSS for style
  // sheets, scNone for a plain language).
  TScriptType GetScriptType() const { return FScriptType; }
  void SetScriptType(TScriptType Value) { FScriptType = Value; }

private:
  std::wstring FSyntaxName;
  std::wstring FSymbols;
  std::wstring FCommentStartA, FCommentEndA, FCommentStartB, FCommentEndB;
  std::wstring FLineCommentA, FLineCommentB;
  bool FKeywordCase = false;
  wchar_t FAutoCompleteCharA = 0, FAutoCompleteCharB = 0, FAutoCompleteCharC = 0;
  TScriptType FScriptType = scNone;
};

// ---- Completion entries ----------------------------------------------------------------------
// A completion item of a language server as a list entry keeps it.
struct TQvCompletionItem {
  bool resolved = false;
  std::wstring label;
  std::wstring detail;
  std::wstring documentation;             // the documentation's text
  TLSPMarkupContent documentationMarkup;  // the same with its kind
  int kind = 0;
  std::wstring insertText;
};

// One completion list entry: the object of a completion list's string (the string is the label
// shown). The list that holds it owns it.
class TQvBitmap : public TObject {
 public:
  int nr = -1;                  // image number in the completion list's images; -1 none
  std::wstring sLabel, sValue, sDetails, sDocumentation;
  wchar_t ch = 0;               // the kind letter the entry was made from
  bool Resolved = false;
  bool IsWord = false;          // a word collected from the document
  bool IsEmmet = false;         // an abbreviation expansion
  bool IsLSPClip = false;
  bool IsLSPClipAsSnippet = false;
  bool IsCompletionItem = false;  // Item is filled
  TQvCompletionItem Item;
};

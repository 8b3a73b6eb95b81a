#pragma once
// The abbreviation expander. TEmmet turns an abbreviation typed in a document into the text it
// stands for, by the syntax of the caret position:
// - markup syntaxes (type "xml" in the data file) read the abbreviation as a small tree language
//   (">" child, "+" sibling, "^" climb, "( )" groups, "*" repetition, "[ ]" attributes, "{ }"
//   text, "#" id, "." class, "$" numbering) and get indented markup with caret marks;
// - style-sheet syntaxes (type "css") expand property snippets, with vendor prefixes on request;
// - text syntaxes (type "md") expand text snippets and filler text.
// The vocabulary comes from one INI data file ("Snippets.ini"), read once at creation, and the
// filler words from a word file ("Lorem.txt"), read at the first filler request.
//
// Results: lines end in CR LF, indentation is tabs, "|" marks a caret position and "${n}" or
// "${n:default}" a numbered tab stop. An unknown abbreviation gives an empty text.
//
// Limits: the object keeps the state of the running expansion in its fields, so one object runs
// one expansion at a time, on one thread. Repetition stops at MultiplicationMax copies; an
// expansion that would grow beyond kMaxOutputLength characters, or take more than a fixed number
// of steps, raises EEmmetError with a message and returns nothing, so the caller changes nothing.
// Groups, children and aliases nested deeper than kMaxNesting give an empty result; an alias that
// leads back to itself counts as an unknown name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/StringList.h"

class TMemIniFile;

// An expansion that cannot be completed soundly (too large); its message is for the user.
FENWIX_EXCEPTION(EEmmetError, Exception)

struct TExpandOptions {
  bool AddSlashToEmptyTags = true;
  bool AlwaysAddNewLine = false;
  bool AlwaysReturnIndexedTabStops = false;
  bool CommentTags = false;
  bool IndentChilds = true;
  bool SingleLine = false;
  int32_t TabSize = 2;
  bool TrimLineMarkers = true;
  bool Wordwrap = false;
  int32_t WordwrapAt = 80;
};

// A random number from 0 to Range - 1 (0 when Range is 1 or less). The filler text draws from
// it; tests hand in a seeded one.
using TEmmetRandom = std::function<int(int Range)>;

class TEmmet {
 public:
  static constexpr size_t kMaxOutputLength = 1000000;  // characters of one expansion
  static constexpr int kMaxNesting = 100;              // nested groups, children and aliases

  TEmmet(const std::wstring& ASnippetsFile, const std::wstring& ALoremFile);
  ~TEmmet();
  TEmmet(const TEmmet&) = delete;
  TEmmet& operator=(const TEmmet&) = delete;

  // --- entry points -------------------------------------------------------------------------
  // The expansion of AString for the lower-case syntax name ASyntax ("html", "css", "md" ...),
  // wrapping ASelText when it is not empty. ASection receives the syntax whose data supplied the
  // last value looked up; bMultiCursorTabs whether the result's lines are edited with one cursor
  // each. Raises EEmmetError when the result would be too large.
  std::wstring ExpandAbbreviation(const std::wstring& AString, const std::wstring& ASyntax,
                                  const std::wstring& ASelText, std::wstring& ASection, bool& bMultiCursorTabs,
                                  const TExpandOptions& opt);
  // The same with the default options (AlwaysAddNewLine exactly for "xml").
  std::wstring ExpandAbbreviation(const std::wstring& AString, const std::wstring& ASyntax,
                                  const std::wstring& ASelText, std::wstring& ASection, bool& bMultiCursorTabs);
  static TExpandOptions DefaultOptions(const std::wstring& ASyntax);

  // The implicit tag name of an element written with an id or attributes but no name.
  std::wstring ResolveEmptyTag();

  // --- vocabulary ---------------------------------------------------------------------------
  // Appends the abbreviation (snippet) names of ASyntax and of the syntax it extends to AList;
  // true when AList then holds any entry.
  bool GetAbbreviationNames(const std::wstring& ASyntax, TStringList& AList);
  bool GetSnippetNames(const std::wstring& ASyntax, TStringList& AList);
  // Keeps a copy of the first non-empty list handed over as the known tag names.
  void AddHTMLTagListForValidation(const TStringList& AList);
  // True when no tag list is held, otherwise whether s is one of its names (without case).
  bool IsTagValid(const std::wstring& s) const;

  int GetMultiplicationMax() const { return FMultiplicationMax; }
  void SetMultiplicationMax(int Value) { FMultiplicationMax = Value; }
  void SetRandom(TEmmetRandom Value) { FRandom = std::move(Value); }

 private:
  // --- markup expansion (Emmet.Markup.cpp) ---------------------------------------------------
  std::wstring ExpandHtml(std::wstring text, int level);
  std::wstring ExpandElement(const std::wstring& text, int level, const std::wstring& levelText);
  std::wstring ExpandAlias(const std::wstring& name, const std::wstring& value, int level, bool& known);
  std::wstring ExpandGroup(const std::wstring& text, size_t& pos, int level);
  std::wstring ExpandRepetition(const std::wstring& text, size_t start, size_t m, int level);
  std::wstring BuildOpenTag(std::wstring name, const std::wstring& attributes, const std::wstring& id,
                            const std::wstring& cls, const std::wstring& content, int level);
  std::wstring WrapSelection(std::wstring x, bool singleLine);
  std::wstring IndentSelectionBlock(const std::wstring& sel, int depth) const;
  std::wstring ApplyFilters(const std::wstring& text);
  std::wstring PopTag();
  std::wstring ParentTagName() const;
  bool IsInlineName(const std::wstring& name) const;
  bool IsInlineText(const std::wstring& text) const;
  void Step();
  void CheckSize(size_t length) const;

  // --- data, style sheets, text and filler (Emmet.Data.cpp) --------------------------------
  bool AbbreviationExists(const std::wstring& name);
  std::wstring AbbreviationValue(const std::wstring& name);
  std::wstring SnippetValue(const std::wstring& name, bool renumber);
  std::wstring RenumberTabStops(std::wstring value);
  std::wstring ExpandCss(const std::wstring& abbreviation);
  std::wstring ExpandText(const std::wstring& abbreviation);
  std::wstring LoremWords(int n);
  // The length of a filler element ("lorem" and digits) at the start of text, 0 when there is
  // none; sets FLoremText for it.
  size_t TakeLoremElement(const std::wstring& text, int level);
  std::wstring ExpandLoremMark(const std::wstring& text, const std::wstring& mark, int level);
  std::wstring WrapText(const std::wstring& text, int level) const;
  int Random(int Range);

  std::unique_ptr<TMemIniFile> FAbbreviations;
  std::wstring FFilenameSnippets, FFilenameLorem;
  TStringList FLorem;
  TStringList FTagInlineLevel;
  std::unique_ptr<TStringList> FHTMLTagList;
  int FMultiplicationMax = 1000;
  TExpandOptions FExpandOptions;
  std::vector<std::wstring> FTagList;  // pending closing tags, innermost last
  std::vector<std::wstring> FFilters;  // output filters of the running expansion
  std::wstring FSyntax, FExtends;
  std::wstring FSyntaxKey, FExtendsKey, FSyntaxSnippetKey, FExtendsSnippetKey;
  bool FExtendedSyntax = false;
  std::wstring FSelection;
  int FRecursiveIndex = 0;
  int FTabStopIndex = 0;
  bool FMultiCursorTabs = false;
  bool FLoremStart = true;
  std::wstring FLoremText;
  int FLoremNr = 0;
  bool FLoremFound = false;
  // Safety of hostile input: the aliases being expanded (a name met again is a cycle) and the
  // steps taken by the running expansion.
  std::vector<std::wstring> FAliasChain;
  uint64_t FSteps = 0;
  TEmmetRandom FRandom;
};

#pragma once
// The small records a syntax load produces and the tokenizer, the fold engine and the code
// explorer read: keyword and tag groups (TKeyWord), blocks (TBlock), fold definitions (TNodes),
// token styles (TCharStyle), the parameter-hint settings (THintParameter), and two small lists of
// the editor (TIntList, TSyncRow).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/QvIniFiles.h"
#include "memo/store/QvMemoTypes.h"
#include "platform/Graphics.h"
#include "platform/Object.h"
#include "platform/RegEx.h"
#include "platform/StringList.h"

// The most blocks, keyword groups or tag groups one syntax may have: the tokenizer stores their
// numbers in one signed byte, so a further group would wrap to a negative number. The loader
// refuses groups beyond it.
constexpr int kMaxSyntaxGroups = 127;

// The pieces of a syntax file's "|"-separated value, left to right: two bars in a row give an
// empty piece, one trailing bar adds nothing, an empty value gives none.
std::vector<std::wstring> BarList(const std::wstring& Value);

// Adds one to a counter kept in one signed byte (such as a nesting depth) and stays at 127.
inline int8_t SaturatingIncrement(int8_t Value) { return Value < 127 ? static_cast<int8_t>(Value + 1) : Value; }

// The backtracking budget of one match of a keyword-group pattern. The patterns come from
// user-editable syntax files and run on every row the tokenizer scans, on the GUI thread too: a
// pattern that backtracks catastrophically must fail fast instead of freezing the editor.
constexpr uint32_t kKeywordRegExMatchLimit = 1000000;

// The compiled-pattern object for a keyword group's pattern (TKeyWord::sRegEx), with the match
// limit set. A match that exceeds it raises ERegularExpressionError; the caller takes that as no
// match. Each thread keeps its own objects.
std::unique_ptr<TPerlRegEx> NewKeywordRegEx(const std::wstring& Pattern, TPerlRegExOptions Options);

// How a fold definition nests and whether it folds by indentation.
enum TNodeLevelType : uint8_t {
  nltNone,
  nltFirst,
  nltNestedOnly,
  nltRegion,
  nltNestedRegion,
  nltRegionIndent,
  nltNestedRegionIndent,
  nltCommentRegion,
  nltSkip,
};

// One keyword or tag group of a syntax. A keyword group whose name begins with "#" is one
// regular expression (RegEx, sRegEx) and has no words.
class TKeyWord : public TObject {
public:
  TKeyWord();
  // A copy with its own word list (the worker thread's style set never shares one).
  std::unique_ptr<TKeyWord> Clone() const;

  std::wstring Name;          // as written, with its "#" for a pattern
  THashedStringList KeyWords;  // the words: sorted, no duplicates
  std::wstring Info;          // "Keywords" + n or "Tags" + n
  int Boldness = 0;           // weight 100..900, 0 = normal
  TColor Color = clBlue;
  TColor ColorBk = 0;
  TFontStyles Style = 0;
  bool RegEx = false;
  std::wstring sRegEx;
};

// One block definition: a delimited span highlighted as a unit.
class TBlock : public TObject {
public:
  std::wstring Name, OnlyAfter, Start, Stop;
  TColor Color = 0, ColorBk = 0;
  int Boldness = 0;
  TFontStyles Style = 0;
  bool ForceColor = false;   // drawn in its own colour throughout, like a string
  bool LineBlock = false;    // ends at the end of its line
  bool FirstOnLine = false;  // the opener counts only as the first text of a line
  bool HighlightKeywords = false, HighlightSymbols = false, HighlightBlocks = false;
  bool HighlightNumbers = false, HighlightStrings = false, HighlightChars = false;
};

// One fold definition ([Fold] of a syntax file).
class TNodes : public TObject {
public:
  std::wstring wId, wStart, wEnd, Name;
  int nIndent = 0;
  TCEListItemType list_Item = ceNone;
  TNodeLevelType level = nltNone;
};

// The look of one token class. A new one is all zero.
class TCharStyle : public TObject {
public:
  int GetBoldness() const { return FBoldness; }
  void SetBoldness(int Value) { FBoldness = Value; }
  TColor GetTextColor() const { return FTextColor; }
  void SetTextColor(TColor Value) { FTextColor = Value; }
  TColor GetBkColor() const { return FBkColor; }
  void SetBkColor(TColor Value) { FBkColor = Value; }
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  bool operator==(const TCharStyle& Other) const {
    return FBoldness == Other.FBoldness && FTextColor == Other.FTextColor && FBkColor == Other.FBkColor &&
           FStyle == Other.FStyle;
  }

private:
  int FBoldness = 0;  // weight 100..900, 0 = normal
  TColor FTextColor = 0;
  TColor FBkColor = 0;
  TFontStyles FStyle = 0;
};

// Parameter hints of a language: a parameter list opens with HintCharStart, closes with
// HintCharEnd and is separated by HintCharDelimiter; HintCharWriteDelimiter is what gets inserted
// between parameters. Parameters holds the [Hints] lines of the companion file.
class THintParameter : public TObject {
public:
  THintParameter() = default;
  THintParameter(const THintParameter& Other) : TObject(Other) { *this = Other; }
  THintParameter& operator=(const THintParameter& Other);

  TColor GetTextColor() const { return FTextColor; }
  void SetTextColor(TColor Value) { FTextColor = Value; }
  TColor GetBkColor() const { return FBkColor; }
  void SetBkColor(TColor Value) { FBkColor = Value; }
  wchar_t GetHintCharStart() const { return FStartchar; }
  void SetHintCharStart(wchar_t Value) { FStartchar = Value; }
  wchar_t GetHintCharEnd() const { return FEndchar; }
  void SetHintCharEnd(wchar_t Value) { FEndchar = Value; }
  wchar_t GetHintCharDelimiter() const { return FDelimiterchar; }
  void SetHintCharDelimiter(wchar_t Value) { FDelimiterchar = Value; }
  wchar_t GetHintCharWriteDelimiter() const { return FWritedelimiterchar; }
  void SetHintCharWriteDelimiter(wchar_t Value) { FWritedelimiterchar = Value; }
  TStringList& GetParameters() { return FParameters; }
  const TStringList& GetParameters() const { return FParameters; }
  void SetParameters(const TStrings& Value) { FParameters.Assign(Value); }

private:
  TColor FTextColor = clBlack;
  TColor FBkColor = clInfoBk;
  wchar_t FStartchar = L'(';
  wchar_t FEndchar = L')';
  wchar_t FDelimiterchar = L';';
  TStringList FParameters;
  wchar_t FWritedelimiterchar = L',';
};

// A list of integers.
class TIntList : public TObject {
public:
  int GetCount() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }
  int Add(int Value);  // the new item's index
  // Index may be Count (appends). Out of range raises EListError like the string lists.
  void Insert(int Index, int Value);
  void Delete(int Index);
  int GetInteger(int Index) const;
  void SetInteger(int Index, int Value);

private:
  void Check(int Index, int Limit) const;
  std::vector<int> FItems;
};

// The 1-based columns of a word's occurrences on one row during synchronised editing.
class TSyncRow : public TObject {
public:
  TSyncRow() : LinePositions(10) {}
  void AddLinePos(int n);

  int line = 0;
  int LinePosCount = 0;  // columns in use
  std::vector<int> LinePositions;
};

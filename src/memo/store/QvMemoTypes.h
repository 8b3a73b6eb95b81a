#pragma once
// What the editor knows about one row besides its text: the row attribute (TTextAttribute and
// its derived TAttribute, which every row of the line store owns), and the tokenizer state
// records that each attribute carries (TStyle with its parts). The meaning of most tokenizer
// fields belongs to the syntax engine; here they are stored, copied and reset.
//
// Many fold and region fields come in pairs: a live field that painting and editing read, and a
// "Temp" twin that the background thread fills while it recomputes the fold structure; the
// editor copies the twins into the live fields on the GUI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "memo/store/CompactArray.h"
#include "platform/Object.h"

// The embedded language in force at a position. Stored in one byte; its high bit (128) carries
// nothing and is ignored by the readers.
enum TScriptType : uint8_t {
  scNone,
  scASP,
  scPHP,
  scJS,
  scVB,
  scCSS,
  scCF,
  scHtml,
  scSVG,
  scHyperscript,
};

// The code-explorer kind of a fold head.
enum TCEListItemType : uint8_t {
  ceNone,
  ceStruct,
  ceEnum,
  ceClass,
  ceMethod,
  ceFunction,
  ceConstructor,
  ceDestructor,
  ceProperty,
  ceTagStyle,
  ceSkip,
  ceTagScript,
  ceTagHead,
  ceTagBody,
  ceTag,
  ceNS,
  ceLine,
  ceDefine,
  ceRegion,
  ceUnknown,
  ceClassName,
  ceLocalMethod,
  ceModule,
  ceFavorite,
  ceBookmark,
  ceNote,
  ceTodo,
};

// One misspelt word of a row. The painter turns nx and nl into pixel positions and keeps them
// in x1 and x2 (x1 negative: not yet converted).
struct TSpellRec {
  int nl = 0;
  int nx = 0;
  int x1 = 0;
  int x2 = 0;
  bool operator==(const TSpellRec&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Tokenizer state records
// ---------------------------------------------------------------------------------------------

// One state change inside a row, valid from column cx on.
struct TLineStyle {
  int cx = -1;
  bool inComment = false;
  bool inLineComment = false;
  bool inString = false;
  bool inHereDocString = false;
  bool inBlock = false;
  bool inBlockForce = false;
  bool inBlockEx = false;
  bool inTag = false;
  bool inScript = false;
  bool BracketStart = false;
  bool BracketEnd = false;
  int8_t BracketId = -1;
  bool VerbatimString = false;
  TScriptType ScriptType = scNone;
  int8_t ScriptStringId = -1;
  bool operator==(const TLineStyle&) const = default;
};

// Declared for the fold data of a row; nothing fills it today.
struct TNodeStyle {
  uint16_t FBooleanArray = 0;
  int EndBegin = 0;
  int nIndent = 0;
  int nr = 0;
  std::wstring sTag;
  TCEListItemType ceListItem = ceNone;
  TScriptType scType = scNone;
  int NodeEndBefore = 0;
  int Id = 0;
  int Start = 0;
  int Stop = 0;
  bool operator==(const TNodeStyle&) const = default;
};

// Declared for the region data of a row; nothing fills it today.
struct TRegionStyle {
  int nBegin = 0;
  int nEnd = 0;
  int8_t nr = 0;
  bool NodeHead = false;
  bool NodeEnd = false;
  bool operator==(const TRegionStyle&) const = default;
};

// The syntax block in force.
struct TBlockStyle {
  TCompactString HereDocString;
  TCompactArray<int8_t> Cache;
  int8_t Id = 0;
  bool Force = false;
  bool IsLine = false;
  bool HighlightKeywords = false;
  bool HighlightSymbols = false;
  bool HighlightBlocks = false;
  bool HighlightNumbers = false;
  bool HighlightStrings = false;
  bool HighlightChars = false;
  bool operator==(const TBlockStyle&) const = default;
};

// Flags and small state of a scan. GetValue and SetValue address the 32-bit flag word by bit
// number (taken modulo 32).
struct TStyleProperties {
  uint32_t FBooleanArray = 0;
  TScriptType ScriptType = scNone;
  TScriptType ScriptTypeOld = scNone;
  wchar_t HyperscriptEnd = 0;
  int8_t BracketId = 0;
  int8_t CachedBracketId = 0;
  int8_t Index = 0;
  int8_t TagNr = 0;
  int8_t CommentStyle = 0;
  int8_t NestedCommentIndex = 0;
  int8_t ScriptStringId = 0;
  int Brace1Level = 0;
  int Brace2Level = 0;
  int Brace3Level = 0;

  bool GetValue(int Index) const { return (FBooleanArray >> (static_cast<unsigned>(Index) % 32)) & 1u; }
  void SetValue(int Index, bool Value) {
    const unsigned bit = static_cast<unsigned>(Index) % 32;
    FBooleanArray = (FBooleanArray & ~(1u << bit)) | (static_cast<uint32_t>(Value) << bit);
  }
  bool operator==(const TStyleProperties&) const = default;
};

// The tokenizer state at a row. A default-constructed record is all zero; Clear (True) puts it
// in the state in which nothing is known about the row, which is how every attribute starts.
struct TStyle {
  // Every row holds one of these, so the layout is kept tight.
  TBlockStyle Block;
  uint16_t FBooleanArray = 0;
  int NodeSection = 0;
  TStyleProperties Properties;
  TCompactArray<TNodeStyle> NodeStyles;
  TCompactArray<TRegionStyle> RegionStyles;
  TCompactArray<TLineStyle> LineStyleList;

  // The 16-bit flag word by bit number (modulo 32): bits 16 to 31 read False and setting them
  // changes nothing.
  bool GetValue(int Index) const {
    const unsigned bit = static_cast<unsigned>(Index) % 32;
    return bit < 16 && ((FBooleanArray >> bit) & 1u);
  }
  void SetValue(int Index, bool Value) {
    const unsigned bit = static_cast<unsigned>(Index) % 32;
    if (bit >= 16) return;
    FBooleanArray = static_cast<uint16_t>((FBooleanArray & ~(1u << bit)) | (static_cast<unsigned>(Value) << bit));
  }
  // Resets what the tokenizer must recompute; the fold and region arrays only with bFolding.
  // Fields the tokenizer carries on its own (here-document word, highlight switches, brace
  // levels, ...) keep their values.
  void Clear(bool bFolding);
  bool operator==(const TStyle&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Row attributes
// ---------------------------------------------------------------------------------------------

// Declares the Boolean property Name over bit Bit of the first flag word.
#define QV_ATTR_FLAG(Name, Bit)                          \
  bool Get##Name() const { return GetValue(Bit); }      \
  void Set##Name(bool Value) { SetValue(Bit, Value); }
// The same over the second flag word.
#define QV_ATTR_FLAG2(Name, Bit)                         \
  bool Get##Name() const { return GetValue2(Bit); }     \
  void Set##Name(bool Value) { SetValue2(Bit, Value); }

class TTextAttribute : public TObject {
 public:
  // Creation values; the style is cleared with its fold arrays.
  TTextAttribute();
  ~TTextAttribute() override = default;
  TTextAttribute(const TTextAttribute&) = default;
  TTextAttribute& operator=(const TTextAttribute&) = default;

  void ClearStyle(bool bFolding) { Style.Clear(bFolding); }

  // Bit access, bit numbers taken modulo 32. In the 16-bit word bits 16 to 31 read False and
  // setting them changes nothing.
  bool GetValue(int Index) const { return (FBooleanArray >> (static_cast<unsigned>(Index) % 32)) & 1u; }
  void SetValue(int Index, bool Value) {
    const unsigned bit = static_cast<unsigned>(Index) % 32;
    FBooleanArray = (FBooleanArray & ~(1u << bit)) | (static_cast<uint32_t>(Value) << bit);
  }
  bool GetValue2(int Index) const {
    const unsigned bit = static_cast<unsigned>(Index) % 32;
    return bit < 16 && ((FBooleanArray2 >> bit) & 1u);
  }
  void SetValue2(int Index, bool Value) {
    const unsigned bit = static_cast<unsigned>(Index) % 32;
    if (bit >= 16) return;
    FBooleanArray2 = static_cast<uint16_t>((FBooleanArray2 & ~(1u << bit)) | (static_cast<unsigned>(Value) << bit));
  }
  // The whole flag words, for copies.
  uint32_t GetBooleanArray() const { return FBooleanArray; }
  void SetBooleanArray(uint32_t Value) { FBooleanArray = Value; }
  uint16_t GetBooleanArray2() const { return FBooleanArray2; }
  void SetBooleanArray2(uint16_t Value) { FBooleanArray2 = Value; }

  QV_ATTR_FLAG(Changed, 0)
  QV_ATTR_FLAG(ChangeSaved, 1)
  // Hidden is changed only through the line store, which keeps the count of visible rows.
  bool GetHidden() const { return GetValue(2); }
  QV_ATTR_FLAG(Linemark, 3)
  QV_ATTR_FLAG(NodeBegin, 4)
  QV_ATTR_FLAG(NodeClosed, 5)
  QV_ATTR_FLAG(NodeComment, 6)
  QV_ATTR_FLAG(NodeEnd, 7)
  QV_ATTR_FLAG(NodeHead, 8)
  QV_ATTR_FLAG(Rgn_Begin, 9)
  QV_ATTR_FLAG(Rgn_Closed, 10)
  QV_ATTR_FLAG(Rgn_End, 11)
  QV_ATTR_FLAG(SelNodeClosed, 12)
  QV_ATTR_FLAG(SelNodeEnd, 13)
  QV_ATTR_FLAG(SelNodeHead, 14)
  QV_ATTR_FLAG(SpellCheck, 15)
  QV_ATTR_FLAG(Tag, 16)
  QV_ATTR_FLAG(TempNodeBegin, 17)
  QV_ATTR_FLAG(TempNodeClosed, 18)
  QV_ATTR_FLAG(TempNodeComment, 19)
  QV_ATTR_FLAG(TempNodeEnd, 20)
  QV_ATTR_FLAG(TempNodeHead, 21)
  QV_ATTR_FLAG(TempRgn_Begin, 22)
  QV_ATTR_FLAG(TempRgn_Closed, 23)
  QV_ATTR_FLAG(TempRgn_End, 24)
  QV_ATTR_FLAG(TempSelNodeClosed, 25)
  QV_ATTR_FLAG(TempSelNodeEnd, 26)
  QV_ATTR_FLAG(TempSelNodeHead, 27)
  QV_ATTR_FLAG(TempTag, 28)
  QV_ATTR_FLAG(TodoItem, 29)
  QV_ATTR_FLAG(URL, 30)
  // The row continues the logical line of the row above it.
  QV_ATTR_FLAG(Wrapped, 31)
  // A closed fold of any kind (node, user fold, region) starts here: the rows after it hide.
  bool ClosesFollowing() const { return GetNodeClosed() || GetSelNodeClosed() || GetRgn_Closed(); }

  QV_ATTR_FLAG2(NodeEndBefore, 0)
  QV_ATTR_FLAG2(TempNodeEndBefore, 1)
  // The line break in front of this row (the one that ends the previous logical line): CR
  // alone, LF alone, or both or neither for CR LF.
  QV_ATTR_FLAG2(LinefeedCR, 2)
  QV_ATTR_FLAG2(LinefeedLF, 3)

  // Public fields, as the editor reads and writes them.
  int8_t Bookmark = -1;          // numbered bookmark of the row; -1 none
  // The find fields: an entry of the find list is an int, and a wrapped row, which alone
  // carries the wrap fields, is at most 16384 characters long.
  int32_t FindId = 0;            // search-highlight match in the row (1-based entry); 0 none
  int16_t FindWrapLen = 0;       // length of a highlighted match continuing into this row
  int16_t FindWrapPos = 0;       // position of such a match
  int8_t TextDiffKind = 0;       // comparison kind; 0 none
  bool Enabled = true;           // False: placeholder row, not part of the text
  bool ExpandingClip = false;
  int BookmarkOffset = -1;       // column kept with the bookmark; -1 unset
  int ChangeHistory = 0;         // change counter of the row
  int ChangeLastSavedAt = 0;     // ChangeHistory at the last save; -100 never
  int Indent = 0;                // visual indentation in columns, from the tokenizer
  int LineNr = 0;
  int SelNodeTopIdNr = 0;
  int TodoId = 0;
  int UndoNr = 0;                // row number stored by undo operations; -1 none
  TCompactArray<TSpellRec> SpellList;
  TStyle Style;

 private:
  uint32_t FBooleanArray = 0;
  uint16_t FBooleanArray2 = 0;
};

#undef QV_ATTR_FLAG
#undef QV_ATTR_FLAG2

// The attribute the line store creates for every row: the base with the fold, brace, tag and
// code-explorer fields.
class TAttribute : public TTextAttribute {
 public:
  TAttribute() = default;
  TAttribute(const TAttribute&) = default;
  TAttribute& operator=(const TAttribute&) = default;

  // The one-byte fields come first: they fill the tail of the base part.
  TCEListItemType ceListItem = ceNone;
  TCEListItemType ceTempListItem = ceNone;
  int8_t NodeLevel = 0;       // fold nesting level; -1 none
  int8_t TempNodeLevel = 0;
  int8_t Rgn_Level = 0;       // region nesting level; -1 none
  int8_t TempRgn_Level = 0;
  int TagId = 0;
  int NodeTopIdNr = 0;
  int TempNodeTopIdNr = 0;
  TCompactString Braces1;
  TCompactString Braces2;
  TCompactString Braces3;
  TCompactArray<int> NodeTopIdNrList;
  TCompactArray<int> TempNodeTopIdNrList;
};

// The attribute of a row as a reader receives it: either the row's own attribute, borrowed
// from the store, or, for a row that does not exist, a fresh stand-alone attribute that the
// reference owns and frees. The holder never frees a borrowed attribute and never has to free
// an owned one.
class TAttributeRef {
 public:
  TAttributeRef() = default;
  explicit TAttributeRef(TAttribute* Borrowed) : FPtr(Borrowed) {}
  explicit TAttributeRef(std::unique_ptr<TAttribute> Owned) : FPtr(Owned.get()), FOwned(std::move(Owned)) {}

  TAttribute* operator->() const { return FPtr; }
  TAttribute& operator*() const { return *FPtr; }
  TAttribute* get() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // True for the stand-alone attribute of a row that does not exist.
  bool IsOwned() const { return FOwned != nullptr; }

 private:
  TAttribute* FPtr = nullptr;
  std::unique_ptr<TAttribute> FOwned;
};

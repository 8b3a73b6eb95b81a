#pragma once
// TQvCustomMemoStyles: the compiled settings of one language for one editor. The syntax loader
// (QvSyntax) builds one per load and hands it to the editor, which owns it; an HTML document has
// further ones for its embedded languages. The tokenizer, renderer, fold engine, code explorer,
// completion and hints read it.
//
// Threads: a set is filled on the GUI thread before the editor publishes it. The editor's worker
// reads its own set (SyntaxStylesThread), a deep copy made by Clone, never the GUI thread's one:
// the loader frees the GUI set at the next load, and the tokenizer writes ScriptType of the set
// it scans, so one shared set would be freed under the worker or written by both threads.
#include <memory>
#include <string>
#include <vector>

#include "common/MemIni.h"
#include "memo/syntax/JsonHTML.h"
#include "memo/syntax/QvMemoCompletion.h"
#include "memo/store/QvMemoTypes.h"
#include "memo/syntax/QvSyntaxTypes.h"
#include "platform/Component.h"
#include "platform/Graphics.h"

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
  struct { std::wstring newText; } textEdit;  // the text a server wants in place of the typed word
  int insertTextFormat = 1;                   // 2: insertText is a snippet with placeholders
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

// ---- The style set -----------------------------------------------------------------------------
// The plain (copyable) settings of a style set, kept together so that a copy for the worker
// thread cannot miss one.
struct TStylesData {
  bool FAddProjectClassesToCompletion{}, FAllowCmdEF{}, FAllowCmdIN{}, FAllowCmdLF{},
      FAllowEscapeOutsideString{}, FAllowHighlightBetweenTags{}, FAllowNestedComments{},
      FAutoCompleteTags{}, FBraceHighlightBold{}, FBraceHighlightUnderline{}, FCommentEndA_Line{},
      FCommentEndB_Line{}, FControlCharFollowSyntax{}, FCustomDraw{}, FHasRegExKeywords{}, FKeywordCase{},
      FLineCommentIfFirstChar{}, FNodeOpt_AlwaysAllowNesting{}, FNodeOpt_Case{},
      FNodeOpt_FoldLineComments{}, FNodeOpt_FoldOnIndention{}, FNumbersAsSymbols{},
      FOnlyHighlightInBlock{}, FStringLine{}, FTagCase{}, FStringLineContinues{}, FLineCommentContinues{},
      FString2NoEscape{};
  int FAutoCompleteSort{}, FOnlyLineCommentIfFirstChar{}, FOnlyLineCommentIfFirstCharB{}, FTagBoldness{},
      FTextBoldness{};
  wchar_t FAutoCompleteCharA{}, FAutoCompleteCharB{}, FAutoCompleteCharC{}, FCharSymbol{},
      FString2Symbol{}, FStringSymbol{}, FVerbatimStringStart{};
  TColor FBkColor{}, FBraceHighlightColor{}, FBraceHighlightColorE{}, FBraceHighlightTextColor{},
      FBraceHighlightTextColorE{}, FControlCharColor{}, FControlCharColorBk{}, FFoldHighlightColor{},
      FFoldHighlightColor2{}, FHint1Color{}, FHint1ColorBk{}, FHint2Color{}, FHint2ColorBk{},
      FHint3Color{}, FHint3ColorBk{}, FHTMLTagHighlightColor1{}, FHTMLTagHighlightColor2{},
      FHTMLTagHighlightColor3{}, FLineHighlightBorderColor{}, FLineHighlightColor{}, FSelBkColor{},
      FSelColor{}, FSyncEditBkColor{}, FSyncEditColor{}, FTagColor{}, FTagColorBk{}, FTextColor{},
      FTextColorBK{}, FXMLTagHighlightColor1{}, FXMLTagHighlightColor2{}, FXMLTagHighlightColor3{};
  TFontStyles FBraceHighlightStyle{}, FBraceHighlightStyleE{}, FTagStyle{}, FTextStyle{};
  std::wstring FAutoCloseBlockEnd, FAutoCloseBlockStart, FAutoCloseBraceEnd, FAutoCloseBraceStart,
      FBlockEsc, FCommentDocA, FCommentDocB, FCommentEndA, FCommentEndB, FCommentEsc, FCommentStartA,
      FCommentStartB, FDigitSeparator, FEndOpenBlockAt, FEscape, FFileName, FHereDocSymbol, FHexIdentifier,
      FHtmlHighlighterASP, FHtmlHighlighterCF, FHtmlHighlighterCSS, FHtmlHighlighterJS,
      FHtmlHighlighterPHP, FHtmlHighlighterVB, FLineCommentA, FLineCommentB, FList_Class,
      FList_Class_Separator, FList_Enum, FList_Method, FList_NS, FList_Property, FList_Struct,
      FNodeOpt_DefaultBegin, FNodeOpt_DefaultEnd, FNodeOpt_AllowedWordSymbols, FNodeOpt_Seperators,
      FNumericChars, FRgn_CommentStart, FSymbols, FSymbolWordsA, FSymbolWordsB, FSymbolWordsC, FSyntaxName;
  TCharStyle FAttributeName, FAttributeValue, FCharStyle, FCommentStyle, FFoldMarkStyle, FHexNumberStyle,
      FLineCommentStyle, FNumberStyle, FStringStyle, FSymbolsStyle, FSymbolWordsAStyle, FSymbolWordsBStyle,
      FSymbolWordsCStyle;
};


#define QV_STYLE_PROP(Type, Name)                  \
  Type Get##Name() const { return FData.F##Name; } \
  void Set##Name(Type Value) {                     \
    FData.F##Name = Value;                         \
    Touch();                                       \
  }
#define QV_STYLE_PROP_STR(Name)                                      \
  const std::wstring& Get##Name() const { return FData.F##Name; }    \
  void Set##Name(const std::wstring& Value) {                        \
    FData.F##Name = Value;                                           \
    Touch();                                                         \
  }
#define QV_STYLE_CHARSTYLE(Name)                                 \
  TCharStyle& Get##Name() { return FData.F##Name; }              \
  const TCharStyle& Get##Name() const { return FData.F##Name; }  \
  void Set##Name(const TCharStyle& Value) { FData.F##Name = Value; }

class TQvCustomMemoStyles : public TComponent {
 public:
  // Without a companion file (SynIni null).
  explicit TQvCustomMemoStyles(TComponent* AOwner = nullptr);
  // For the syntax file Filename: its companion INI file is Filename with the extension ".ini"
  // (a missing file reads as empty); the hint colours start as "none" (clNone).
  TQvCustomMemoStyles(TComponent* AOwner, const std::wstring& Filename);
  ~TQvCustomMemoStyles() override;

  // A deep copy with its own lists, groups and companion file, for the worker thread. The
  // completion caches (GUI thread only) start empty in the copy.
  std::unique_ptr<TQvCustomMemoStyles> Clone() const;

  // Lexical settings from the syntax file, colours and weights from the colour settings. Notes:
  // Symbols are the characters highlighted as symbols; a line comment may hold alternatives
  // separated by "|"; KeywordCase: keywords are case-sensitive; AutoCompleteCharA..C open the
  // completion list (0 for none); AutoCompleteSort is 0, 1 or 2; OnlyLineCommentIfFirstChar(B)
  // 0 anywhere, 1 after blanks only, 2 first column only; SymbolWordsA..C keep a blank at each end.
  QV_STYLE_PROP(bool, AddProjectClassesToCompletion) QV_STYLE_PROP(bool, AllowCmdEF)
  QV_STYLE_PROP(bool, AllowCmdIN) QV_STYLE_PROP(bool, AllowCmdLF)
  QV_STYLE_PROP(bool, AllowEscapeOutsideString) QV_STYLE_PROP(bool, AllowHighlightBetweenTags)
  QV_STYLE_PROP(bool, AllowNestedComments) QV_STYLE_PROP(bool, AutoCompleteTags)
  QV_STYLE_PROP(bool, BraceHighlightBold) QV_STYLE_PROP(bool, BraceHighlightUnderline)
  QV_STYLE_PROP(bool, CommentEndA_Line) QV_STYLE_PROP(bool, CommentEndB_Line)
  QV_STYLE_PROP(bool, ControlCharFollowSyntax) QV_STYLE_PROP(bool, CustomDraw)
  QV_STYLE_PROP(bool, HasRegExKeywords) QV_STYLE_PROP(bool, KeywordCase)
  QV_STYLE_PROP(bool, LineCommentIfFirstChar) QV_STYLE_PROP(bool, NodeOpt_AlwaysAllowNesting)
  QV_STYLE_PROP(bool, NodeOpt_Case) QV_STYLE_PROP(bool, NodeOpt_FoldLineComments)
  QV_STYLE_PROP(bool, NodeOpt_FoldOnIndention) QV_STYLE_PROP(bool, NumbersAsSymbols)
  QV_STYLE_PROP(bool, OnlyHighlightInBlock) QV_STYLE_PROP(bool, StringLine) QV_STYLE_PROP(bool, TagCase)
  // A row that ends in an odd run of escape characters goes on into the next row: a string that
  // ends with its row (StringLineContinues) and a line comment (LineCommentContinues) stay open,
  // as C's line splicing and the string continuations of Python, JavaScript and CSS keep them.
  QV_STYLE_PROP(bool, StringLineContinues) QV_STYLE_PROP(bool, LineCommentContinues)
  // Strings of the second kind take no escapes: the shell's single quotes end at the next one.
  QV_STYLE_PROP(bool, String2NoEscape)
  QV_STYLE_PROP(int, AutoCompleteSort) QV_STYLE_PROP(int, OnlyLineCommentIfFirstChar)
  QV_STYLE_PROP(int, OnlyLineCommentIfFirstCharB) QV_STYLE_PROP(int, TagBoldness)
  QV_STYLE_PROP(int, TextBoldness)
  QV_STYLE_PROP(wchar_t, AutoCompleteCharA) QV_STYLE_PROP(wchar_t, AutoCompleteCharB)
  QV_STYLE_PROP(wchar_t, AutoCompleteCharC) QV_STYLE_PROP(wchar_t, CharSymbol)
  QV_STYLE_PROP(wchar_t, String2Symbol) QV_STYLE_PROP(wchar_t, StringSymbol)
  QV_STYLE_PROP(wchar_t, VerbatimStringStart)
  QV_STYLE_PROP(TColor, BkColor) QV_STYLE_PROP(TColor, BraceHighlightColor)
  QV_STYLE_PROP(TColor, BraceHighlightColorE) QV_STYLE_PROP(TColor, BraceHighlightTextColor)
  QV_STYLE_PROP(TColor, BraceHighlightTextColorE) QV_STYLE_PROP(TColor, ControlCharColor)
  QV_STYLE_PROP(TColor, ControlCharColorBk) QV_STYLE_PROP(TColor, FoldHighlightColor)
  QV_STYLE_PROP(TColor, FoldHighlightColor2) QV_STYLE_PROP(TColor, Hint1Color)
  QV_STYLE_PROP(TColor, Hint1ColorBk) QV_STYLE_PROP(TColor, Hint2Color) QV_STYLE_PROP(TColor, Hint2ColorBk)
  QV_STYLE_PROP(TColor, Hint3Color) QV_STYLE_PROP(TColor, Hint3ColorBk)
  QV_STYLE_PROP(TColor, HTMLTagHighlightColor1) QV_STYLE_PROP(TColor, HTMLTagHighlightColor2)
  QV_STYLE_PROP(TColor, HTMLTagHighlightColor3) QV_STYLE_PROP(TColor, LineHighlightBorderColor)
  QV_STYLE_PROP(TColor, LineHighlightColor) QV_STYLE_PROP(TColor, SelBkColor)
  QV_STYLE_PROP(TColor, SelColor) QV_STYLE_PROP(TColor, SyncEditBkColor)
  QV_STYLE_PROP(TColor, SyncEditColor) QV_STYLE_PROP(TColor, TagColor) QV_STYLE_PROP(TColor, TagColorBk)
  QV_STYLE_PROP(TColor, TextColor) QV_STYLE_PROP(TColor, TextColorBK)
  QV_STYLE_PROP(TColor, XMLTagHighlightColor1) QV_STYLE_PROP(TColor, XMLTagHighlightColor2)
  QV_STYLE_PROP(TColor, XMLTagHighlightColor3)
  QV_STYLE_PROP(TFontStyles, BraceHighlightStyle) QV_STYLE_PROP(TFontStyles, BraceHighlightStyleE)
  QV_STYLE_PROP(TFontStyles, TagStyle) QV_STYLE_PROP(TFontStyles, TextStyle)
  QV_STYLE_PROP_STR(AutoCloseBlockEnd) QV_STYLE_PROP_STR(AutoCloseBlockStart)
  QV_STYLE_PROP_STR(AutoCloseBraceEnd) QV_STYLE_PROP_STR(AutoCloseBraceStart) QV_STYLE_PROP_STR(BlockEsc)
  QV_STYLE_PROP_STR(CommentDocA) QV_STYLE_PROP_STR(CommentDocB) QV_STYLE_PROP_STR(CommentEndA)
  QV_STYLE_PROP_STR(CommentEndB) QV_STYLE_PROP_STR(CommentEsc) QV_STYLE_PROP_STR(CommentStartA)
  QV_STYLE_PROP_STR(CommentStartB) QV_STYLE_PROP_STR(DigitSeparator) QV_STYLE_PROP_STR(EndOpenBlockAt)
  QV_STYLE_PROP_STR(Escape) QV_STYLE_PROP_STR(FileName) QV_STYLE_PROP_STR(HereDocSymbol)
  QV_STYLE_PROP_STR(HexIdentifier) QV_STYLE_PROP_STR(HtmlHighlighterASP)
  QV_STYLE_PROP_STR(HtmlHighlighterCF) QV_STYLE_PROP_STR(HtmlHighlighterCSS)
  QV_STYLE_PROP_STR(HtmlHighlighterJS) QV_STYLE_PROP_STR(HtmlHighlighterPHP)
  QV_STYLE_PROP_STR(HtmlHighlighterVB) QV_STYLE_PROP_STR(LineCommentA) QV_STYLE_PROP_STR(LineCommentB)
  QV_STYLE_PROP_STR(List_Class) QV_STYLE_PROP_STR(List_Class_Separator) QV_STYLE_PROP_STR(List_Enum)
  QV_STYLE_PROP_STR(List_Method) QV_STYLE_PROP_STR(List_NS) QV_STYLE_PROP_STR(List_Property)
  QV_STYLE_PROP_STR(List_Struct) QV_STYLE_PROP_STR(NodeOpt_DefaultBegin)
  QV_STYLE_PROP_STR(NodeOpt_DefaultEnd) QV_STYLE_PROP_STR(NodeOpt_AllowedWordSymbols)
  QV_STYLE_PROP_STR(NodeOpt_Seperators) QV_STYLE_PROP_STR(NumericChars) QV_STYLE_PROP_STR(Rgn_CommentStart)
  QV_STYLE_PROP_STR(Symbols) QV_STYLE_PROP_STR(SymbolWordsA) QV_STYLE_PROP_STR(SymbolWordsB)
  QV_STYLE_PROP_STR(SymbolWordsC) QV_STYLE_PROP_STR(SyntaxName)
  QV_STYLE_CHARSTYLE(AttributeName) QV_STYLE_CHARSTYLE(AttributeValue) QV_STYLE_CHARSTYLE(CharStyle)
  QV_STYLE_CHARSTYLE(CommentStyle) QV_STYLE_CHARSTYLE(FoldMarkStyle) QV_STYLE_CHARSTYLE(HexNumberStyle)
  QV_STYLE_CHARSTYLE(LineCommentStyle) QV_STYLE_CHARSTYLE(NumberStyle) QV_STYLE_CHARSTYLE(StringStyle)
  QV_STYLE_CHARSTYLE(SymbolsStyle) QV_STYLE_CHARSTYLE(SymbolWordsAStyle)
  QV_STYLE_CHARSTYLE(SymbolWordsBStyle) QV_STYLE_CHARSTYLE(SymbolWordsCStyle)


  // Changes with every setter above: two reads of one set with the same version (or a set
  // since freed and another made at its address) see the same settings. Versions are never
  // reused, so a reader may keep what it worked out from a set for as long as it holds.
  uint64_t GetVersion() const { return FVersion; }

  // The embedded-language kind these styles stand for (scHtml for markup, scCSS for style
  // sheets, scNone for a plain language).
  TScriptType GetScriptType() const { return FScriptType; }
  void SetScriptType(TScriptType Value) { FScriptType = Value; }
  // The file name given to the constructor (base of the companion files).
  const std::wstring& GetSyntaxPathName() const { return FSyntaxPathName; }
  // The companion INI file, null without one.
  TIniFileW* GetSynIni() const { return FSynIni.get(); }

  // ---- Groups, blocks and fold definitions, in file order; owned ----
  std::vector<std::unique_ptr<TKeyWord>>& GetKeyWords() { return FKeyWords; }
  const std::vector<std::unique_ptr<TKeyWord>>& GetKeyWords() const { return FKeyWords; }
  std::vector<std::unique_ptr<TKeyWord>>& GetTags() { return FTags; }
  const std::vector<std::unique_ptr<TKeyWord>>& GetTags() const { return FTags; }
  std::vector<std::unique_ptr<TBlock>>& GetBlocks() { return FBlocks; }
  const std::vector<std::unique_ptr<TBlock>>& GetBlocks() const { return FBlocks; }
  std::vector<std::unique_ptr<TNodes>>& GetNodes() { return FNodes; }
  const std::vector<std::unique_ptr<TNodes>>& GetNodes() const { return FNodes; }
  // Fold Ids, fold words and region words: sorted, duplicates ignored.
  THashedStringList& GetNodeIdList() { return FNodeIdList; }
  const THashedStringList& GetNodeIdList() const { return FNodeIdList; }

  // ---- String lists, owned ----
  TStringList& GetCodeExplorerHintList() { return FCodeExplorerHintList; }  // legend "digit=name"
  TStringList& GetFoldListExclude() { return FFoldListExclude; }
  TStringList& GetNodeOpt_AsBegin() { return FNodeOpt_AsBegin; }
  TStringList& GetNodeOpt_AutoIdExcludes() { return FNodeOpt_AutoIdExcludes; }
  TStringList& GetNodeOpt_Sections() { return FNodeOpt_Sections; }
  TStringList& GetRgn_Start() { return FRgn_Start; }
  TStringList& GetRgn_End() { return FRgn_End; }
  const TStringList& GetRgn_Start() const { return FRgn_Start; }
  const TStringList& GetRgn_End() const { return FRgn_End; }
  // ListAuto is the list itself; setting AutoCompletion copies the given list into it.
  TStringList& GetListAuto() { return FListAuto; }
  void SetAutoCompletion(const TStrings& Value) { FListAuto.Assign(Value); }
  // The cache of the user menu, filled on first use on the GUI thread.
  TStringList& GetMenuList() { return FMenuList; }

  THintParameter& GetHintParameter() { return FHintParameter; }
  const THintParameter& GetHintParameter() const { return FHintParameter; }
  void SetHintParameter(const THintParameter& Value) { FHintParameter = Value; }

  // A completion entry for the kind letter ch: null for the character 0 and "-"; otherwise an
  // entry whose nr is the letter's image (-1 for a letter without one).
  static std::unique_ptr<TQvBitmap> CreateBitmap(wchar_t ch);

  // ---- The companion file (QvMemoStyles.Companion.cpp). Without one (SynIni null) each does
  // nothing and leaves its list as it is. Lists that receive entries own them (TQvBitmap).
  // Parameters of HintParameter := the lines (name=value) of section "Hints".
  void LoadHintList();
  // Items := the key names of Section (capacity at least 64).
  void LoadSection(const std::wstring& Section, TStrings& Items);
  // Items := one entry per line "key=label|value+kind" of section "UserMenu" (read once, then
  // cached). In tag-completion mode lines starting with "»" or "&" are skipped and the value
  // loses its first character. bStartTags and bStopTags are not read.
  void LoadUserMenu(TStringList& Items, bool bTagComplete, bool bStartTags, bool bStopTags);
  // Appends the entries of key list Key of Section ("AutoComplete" or "TagComplete"): items
  // "label|value+kind" separated by "#" and one more character; an item "@name" includes the key
  // list of that name (each key at most once per call, so a list including itself ends).
  void LoadKeyList(const std::wstring& Section, const std::wstring& Key, TStringList& Items);

  // ---- CSS and HTML completion data (QvMemoStyles.Json.cpp): the syntax file's ".Json" data
  // file ("css.json" beside it for CSS); without one they give nothing.
  void LoadCSSHint(const std::wstring& ASection, const std::wstring& AKey, std::wstring& sHint, std::wstring& sSyntax);
  void LoadCSSUserMenu(TStringList& AItems, const std::wstring& key);
  void LoadHTMLHint(const std::wstring& ATag, const std::wstring& Attribute, std::wstring& sHint,
                    const std::wstring& sDefault);
  void LoadHTMLUserMenu(TStringList& AItems, const std::wstring& tag, const std::wstring& key, bool bTagComplete,
                        bool bStartTags, bool bStopTags);
  // The opening and closing tags, built once per style set and copied into Items.
  void LoadTagList(TStrings& Items);
  void LoadStopTagList(TStrings& Items);

  // Drawing hooks of descendants; nothing here.
  virtual void DrawKeyword(TCanvas& Canvas, const std::wstring& Keyword, RECT& Rect) {}
  virtual void DrawTag(TCanvas& Canvas, const std::wstring& Tag, RECT& Rect) {}

 private:
  void Init();
  void Touch();
  void LoadKeyList(const std::wstring& Section, const std::wstring& Key, TStringList& Items,
                   std::vector<std::wstring>& Visited);

  TStylesData FData;
  uint64_t FVersion = 0;
  TScriptType FScriptType = scNone;
  std::wstring FSyntaxPathName;
  std::unique_ptr<TIniFileW> FSynIni;
  std::vector<std::unique_ptr<TKeyWord>> FKeyWords, FTags;
  std::vector<std::unique_ptr<TBlock>> FBlocks;
  std::vector<std::unique_ptr<TNodes>> FNodes;
  THashedStringList FNodeIdList;
  TStringList FCodeExplorerHintList, FFoldListExclude, FNodeOpt_AsBegin, FNodeOpt_AutoIdExcludes;
  TStringList FNodeOpt_Sections, FRgn_Start, FRgn_End, FListAuto;
  TStringList FMenuList;
  TJsonTagCache FTagList, FEndTagList;
  bool FMenuListRead = false;  // FMenuList holds the [UserMenu] lines
  THintParameter FHintParameter;
};

#undef QV_STYLE_PROP
#undef QV_STYLE_PROP_STR
#undef QV_STYLE_CHARSTYLE

#pragma once
// The print style set: the colours a printed page gives each kind of text. The printing
// commands fill it (fixed values or a theme's) and hand it to the renderer with the other print
// switches (TMemoPrintSettings); the printer mode of the line renderer reads only Color (the
// text) and ColorBk of the entries below, the other fields belong to the printing dialogs.
#include <string>
#include <vector>

#include "platform/Graphics.h"

struct StyleRecord {
  TColor Color = clBlack, ColorBk = clWhite, ColorBkError = clWhite;
  bool Bold = false, Italic = false, Underline = false;
  bool LineNone = false, LineDotted = false, LineSolid = false;
  int Node = 0, Position = 0;
  bool Gradient = false, Enabled = false, Border = false;
};

struct StylesRecord {
  std::wstring Section;
  StyleRecord DefaultStyle, SelectionStyle, BraceHighlightStyle, BraceHighlightErrorStyle, LineHighlightStyle,
      FoldHighlightStyle, FoldMarkStyle, SyncEditStyle, CharStyle, StringStyle, LineCommentStyle, CommentStyle,
      NumberStyle, HexNumberStyle, TextStyle, SymbolStyle, SymbolStyleA, SymbolStyleB, SymbolStyleC, URLStyle,
      AttributeStyle, AttributeValueStyle, ASPTagStyle, PHPTagStyle;
  std::wstring SyntaxFile, FileExt;
  // One entry per block, keyword group and tag group of the syntax, by index; a group without
  // an entry prints in the text colour.
  std::vector<StyleRecord> BlockStyles, KeywordStyles, TagStyles;
  StyleRecord LeftMarginStyle, LeftMarginLineStyle, RightMarginLineStyle, BookmarkStyle, ChangedLineStyle,
      ChangedSavedLineStyle, HTMLTagHighlightStyle, XMLTagHighlightStyle, ControlCharStyle;
};

#pragma once
// The editor's renderer: composes a frame of the text area in a back bitmap and copies it onto
// the control's canvas. It owns the back bitmaps, the row-paint state, the kept script analyses
// of complex segments and the per-frame scratch text; everything it knows of the editor comes
// through IMemoRenderSource, mostly as one snapshot of the view taken at the start of a frame
// (TMemoPaintView) and one text fetch per row, so that it can paint without an editor (its
// tests give it a small fixture source).
//
// A frame (Paint): the source starts it (TMemoFrame: the text area, the clip, whether the view
// moved by a few rows since the last frame), the back bitmaps grow to the client, a small
// vertical scroll shifts the previous frame inside the back bitmap so that only the uncovered
// rows are drawn, the rows the clip touches are drawn (DrawLine), the area below the last row is
// cleared with the right-margin line continued through it, the source paints the gutter and the
// ruler, and the back bitmap is copied onto the canvas. x 0 of the back bitmap is client x
// GutterWidth + Margin, y 0 the top of the text area.
//
// A row (DrawLine, screen mode): the row background (the caret line's own colour), the text cut
// into runs at shown tabs and links, every run segmented and every segment drawn in up to three
// pieces around the selection, the selected line break, the line-end sign and the right-margin
// line; the source then adds its row decorations (spelling marks, synchronised-editing frames,
// overlays). Plain segments of a monospaced font go through tabbed text output; everything else
// is shaped by Uniscribe, and those analyses are kept from frame to frame, each with the picture
// it drew, which later frames copy in again while its text, colours and place are unchanged.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "platform/Graphics.h"

class TQvCustomMemoStyles;
class TPerlRegEx;
struct StylesRecord;  // the print style set (QvMemoRenderer.Print.h)

// The look of the right-margin line (and of the gutter's margin line).
enum TMarginLineType : uint8_t { mNone, mDotted, mSolid, m3d };
// The target of the line renderer.
enum TDrawMode : uint8_t { dmScreen, dmHTML, dmPrinter, dmRTF };

// What painting reads of the editor that stays the same through a frame. Positions are (column,
// row) pairs of the line store; the selection is in text order.
struct TMemoPaintView {
  // Viewport
  int TopLine = 0, LeftCol = 0;
  int CellW = 0, CellH = 0;
  int TextLead = 0;        // from a row's top to where its text is drawn
  int VisibleColumns = 0;  // whole columns the text area shows
  int LineCount = 0;
  bool ShowDocumentMap = false;
  int DocumentMapWidth = 0;  // taken off the client's right while the map shows
  // The map's cell: a character's width and a row's height in the map font (rows drawn with
  // the DocumentMap flag)
  int DocumentMapCharWidth = 1, DocumentMapLineHeight = 1;
  int CurrentDPI = 96;
  // Tabs: TabInt pixels a stop when set, else TabSize cells
  int TabInt = 0, TabSize = 8;
  // Selection and caret
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
  bool HasSelection = false, ColumnMode = false, ExtendedSelection = false, TransparentSelection = false;
  int CaretLine = 0;
  // Fonts and modes
  bool MonospacedFont = true, BinaryMode = false, FoldingActive = false;
  TColor FontColor = clBlack;
  TFontStyles FontStyle = 0;
  // Colours
  TColor BkColor = clWhite, SelBkColor = clHighlight, SelColor = clHighlightText;
  bool HighlightLine = false;
  TColor LineHighlightColor = clWhite;
  bool HighlightLineBorder = false;  // a dotted frame on the caret row when nothing is selected
  TColor LineHighlightBorderColor = clNone;
  bool BorderLine = false;  // the control has a border: a shadow line at every row's right edge
  // The selection's ends in visual columns (tabs expanded), for the column selection's fill
  // past a row's end; VisualSel holds whether they are filled.
  int VisualSelStartX = 0, VisualSelEndX = 0;
  bool SyncEdit = false;  // rows of a synchronised-editing block take SyncEditBkColor
  TColor SyncEditBkColor = clWhite;
  int RightMargin = 0;  // the margin line's column; 0: none
  TMarginLineType RightMarginLine = mNone;
  TColor RightMarginColor = clGray;
  // Shown signs and links
  bool ShowTabs = false, ShowCRLF = false, ShowSpaces = false, CtrlColorFollowSyntax = false;
  TColor CtrlColor = clGray, CtrlColorBk = clNone;
  bool AllowURLClick = false;
  TColor UrlColor = clBlue;
  // The syntax in force (owned by the editor; null without one). SyntaxColours: it has a name,
  // so rows are segmented and coloured by it; otherwise every piece is one plain segment.
  bool SyntaxColours = false;
  const TQvCustomMemoStyles* Styles = nullptr;
  bool CaseSensitive = false;  // keywords compare exactly
  bool HighlightColorValues = false;  // colour values in the text get swatches
  bool Html = false;           // the document uses the HTML syntax
  // HTML documents: embedded languages take their own syntax sets (IMemoRenderSource::
  // ScriptStyles), tag names compare exactly, the default multi-language syntax colours text
  // between tags, XML colours it too, and a bare script tag of ASP.NET pages is VBScript (2).
  bool HtmlMultiSyntax = false, TagsCaseSensitive = false, IsDefault = false, XML = false;
  int ASPXLanguage = 0;
  // The highlighted brace pair: x the 1-based column of the brace, Y its row; both negative on
  // one side for an unmatched brace.
  int LeftBraceX = -1, LeftBraceY = -1, RightBraceX = -1, RightBraceY = -1;
  bool MultiColorBraces = false, BraceHighlightBold = false, BraceHighlightRectangle = false,
       BraceHighlightUnderline = false;
  // The editor's brace colours, taken when the syntax has none.
  TColor BraceHighlightColor = clNone, BraceHighlightColorE = clNone, BraceHighlightTextColor = clNone,
         BraceHighlightTextColorE = clNone;
  // The highlighted tag pair (1-based columns, rows; -1 rows and 0 lengths: none): the start
  // tag's name, the ">" or "/>" that ends it, the end tag; the names take InTagHighlightColor,
  // the rest of the start tag InTagHighlightColor2.
  int TagStartY = -1, TagStartX = -1, TagStartLen = 0, TagStartEndY = -1, TagStartEndX = -1, TagEndY = -1,
      TagEndX = -1, TagEndLen = 0;
  TColor InTagHighlightColor = clNone, InTagHighlightColor2 = clNone;
  TColor RgnColor = clGray;  // the text of a row that heads a closed region
  // The word highlighted wherever it stands whole as a segment on rows Start..End
  std::wstring HighlightMatchingWord;
  int HighlightMatchingWordStart = -1, HighlightMatchingWordEnd = -1;
};

// What printing reads besides the view: whether rows print in syntax colours, whether a line
// too wide for its printed row continues after a word (else after the last character that
// fits), and the print style set (null: everything in black).
struct TMemoPrintSettings {
  bool Syntax = true;
  bool Wrap = false;
  std::shared_ptr<const StylesRecord> Styles;
};

// Where the colours of each embedded language of an HTML page start in an RTF colour table:
// the number of entries (after the default one) that come before them.
struct TRTFTableRanges {
  int nASP = 0, nPHP = 0, nJS = 0, nVB = 0, nCSS = 0, nCF = 0, nSVG = 0;
};

// One frame as the source starts it.
struct TMemoFrame {
  RECT TextArea{};  // the text area in client coordinates (without gutter and ruler)
  RECT Client{};
  RECT Clip{};      // the canvas's clip; the renderer narrows it to the rows it must draw
  // Rows the view moved by since the last frame when the last frame may be shifted instead of
  // drawn again (a vertical scroll without a horizontal one, no input in between that forbids
  // it); 0: the clip is drawn as it is.
  int ScrollRows = 0;
  int ScrollExtraRows = 1;  // rows redrawn beyond the uncovered ones (the caret's scroll distance)
  int CaretScrollDistance = 0;
  int VisibleRowMax = 0;    // rows the text area holds
  int GutterWidth = 0;
  // Only the document map changed (its box moved): the map is drawn, the rows, gutter and
  // ruler keep the last frame, and the frame ends without the editor's end-of-frame work.
  bool MapOnly = false;
};

// One row of the line store as the renderer draws it.
struct TMemoRowText {
  int Length = 0;             // characters of the line itself (the shown text may add signs)
  bool UrlContinues = false;  // a link from the row above runs on into this row
  bool Hidden = false;        // folded away
  bool InSyncBlock = false;   // inside the synchronised-editing block
  bool ClosedRegionHead = false;  // heads a closed region: drawn in the region colour
};

// A row's place: TextRect as the editor's text area for the row, its screen row under the top
// row, and the indent of a wrapped row's continuation.
struct TMemoRowPlace {
  RECT TextRect{};
  int ScreenRow = 0;
  int WrapIndent = 0;
};

// What the renderer asks of the editor.
class IMemoRenderSource {
 public:
  virtual ~IMemoRenderSource() = default;
  // ---- The frame ----
  // Starts a frame on Canvas: false when nothing is to be painted (hidden, closing, another
  // view paints itself, no cell size, an empty text area). Fills TextArea, Client and Clip.
  virtual bool BeginFrame(TCanvas& Canvas, TMemoFrame& Frame) = 0;
  // Lays out what the frame depends on (scroll bars, gutter width), decides ScrollRows and
  // fills the rest of Frame and the view snapshot.
  virtual void PrepareFrame(TMemoFrame& Frame, TMemoPaintView& View) = 0;
  // The view snapshot alone, for drawing outside a frame.
  virtual void GetPaintView(TMemoPaintView& View) = 0;
  // Paints the gutter and, when the text area shows in ClipRight, the ruler; then true with
  // the client point where the back bitmap's origin goes. Back is the back bitmap's canvas.
  virtual bool PaintChrome(TCanvas& Canvas, TCanvas& Back, const TMemoFrame& Frame, int ClipRight,
                           POINT& TextOrigin) = 0;
  // Ends the frame: the widest row seen may grow the scroll range, the caret is placed.
  virtual void EndFrame(const TMemoFrame& Frame) = 0;
  // ---- Rows ----
  virtual int LastVisibleLine() = 0;
  virtual int LineFromRow(int Row) = 0;            // the line shown on screen row Row
  virtual int NextShownLine(int Line) = 0;         // the next line after Line not folded away
  virtual int ShownRowsBetween(int From, int To) = 0;  // screen rows lines From..To-1 take
  // Brings the syntax state up to Line before rows below it are drawn.
  virtual void PrepareStyleAt(int Line) = 0;
  // The state row Line starts with: the stored end state of the row above (tokenized now when
  // stale), a cleared state for row 0.
  virtual void RowStyle(int /*Line*/, TStyle& /*Style*/) {}
  // The text of the line row Line starts (a word-wrapped line's rows joined; no signs for tabs,
  // blanks or line ends), for printing and the export modes.
  virtual void PlainRowText(int Line, std::wstring& Buf) {
    TMemoRowText row;
    RowText(Line, Buf, row);
    Buf.resize(static_cast<size_t>(std::min<int>(row.Length, static_cast<int>(Buf.size()))));
  }
  // Colour names for the swatches: whether the host knows any, and the "#RRGGBB" of one (empty
  // when unknown).
  virtual bool HasColourNames() { return false; }
  virtual std::wstring ColourName(const std::wstring& /*Name*/) { return std::wstring(); }
  // The syntax set of an embedded language of an HTML document (scHtml: the page's own set);
  // null when none is loaded for it.
  virtual const TQvCustomMemoStyles* ScriptStyles(TScriptType /*Type*/) { return nullptr; }
  // A trace line for the editor's debug event (a syntax expression that failed).
  virtual void DebugWrite(const std::wstring& /*Text*/) {}
  virtual TMemoRowPlace RowPlace(int Line) = 0;
  // The row's shown text (tabs, line ends and blanks as the view shows them) into Buf, and
  // its facts; returns the shown length.
  virtual int RowText(int Line, std::wstring& Buf, TMemoRowText& Row) = 0;
  // A row of Length shown characters was met: true when that changed the layout (scroll bars),
  // after which the renderer takes the view snapshot again.
  virtual bool NoteRowLength(int Length) = 0;
  virtual void NoteTextWidth(int Width) = 0;  // a row's text reached Width pixels
  // The edited word's occurrences on row Line of the synchronised-editing block, for paper (the
  // screen frames them in DecorateRow): their 1-based starts and the word's length; false when
  // the row is outside the block or holds none.
  virtual bool SyncOccurrences(int /*Line*/, std::vector<int>& /*Starts*/, int& /*Length*/) { return false; }
  // Decorations over the row band once its text is drawn: spelling marks, the synchronised
  // block's word frames, overlays. TextOrigin is the x of the row text's column 0.
  virtual void DecorateRow(TCanvas& Canvas, int Line, int TextOrigin, const RECT& RowRect, bool InSyncBlock,
                           bool DocumentMap) = 0;
};

// What one DrawLine call shares with its parts. Columns are character columns of the row.
struct TMemoRowPaint {
  TDrawMode Mode = dmScreen;
  TCanvas* Canvas = nullptr;
  TBitmap* Bitmap = nullptr;  // the canvas's bitmap when it is the back bitmap
  int Line = 0;
  bool DocumentMap = false;
  TMemoRowText Row;
  TColor RowBk = clWhite;  // the row's background: the caret line's or the synchronised block's
  RECT TextRect{}, RowRect{}, SegmentRect{};
  int X = 0;          // where the next segment starts
  int TabOrigin = 0;  // x of the row text's column 0: tab stops are counted from it
  int Column = 0;     // characters of the row already emitted
  int LastIndex = 0;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;  // in text order
  bool CurrentLineHighlighted = false;
  bool ControlSign = false;  // the segment is the row's line-end sign
  bool IsUrl = false;        // the segment is a link (cleared after every segment)
  bool SyncRow = false;      // the row lies in the synchronised-editing block
  bool BraceFrame = false;   // the segment is a highlighted brace framed instead of filled
  // Parenthesis, brace and square-bracket levels, from the row's start state on.
  int BraceLevel[3] = {0, 0, 0};
  const wchar_t* RowS = nullptr;  // the whole row's shown text (pieces point into it)
  // The syntax in force for the segment (an embedded language's inside a script region; null:
  // the view's), and whether it is the markup's own (the page's or the SVG set).
  const TQvCustomMemoStyles* Styles = nullptr;
  bool Markup = false;
  const wchar_t* Buf = nullptr;  // the segment being drawn
  int BufLen = 0;
  int Before = 0, Selected = 0, After = 0;
};

// Bits of TStyleProperties' flag word as the segmenter and the colour rules use them. State
// flags carry on through the row; segment flags (IsSymbol, IsHexNumber, IsKeyword, IsNumber,
// IsTagName) describe one segment and are cleared once it is emitted.
namespace rowflag {
enum : int {
  InComment = 2,
  IsSymbol = 3,
  IsHexNumber = 4,
  InTag = 5,
  IsKeyword = 6,
  InLineComment = 7,
  StringOnLine = 8,
  IsNumber = 9,
  InScript = 10,
  IsTagName = 11,
  IsUrl = 12,
  VerbatimString = 13,
  TagBeforeScript = 14,
  InDocComment = 15,
  InHyperscript = 16,
};
constexpr uint32_t kSegmentMask =
    (1u << IsSymbol) | (1u << IsHexNumber) | (1u << IsKeyword) | (1u << IsNumber) | (1u << IsTagName);
}  // namespace rowflag

// What one emitted segment looked like, for observers (tests): its row, first column, text and
// the colours and font style chosen for it.
struct TSegmentTrace {
  int Line = 0, Column = 0;
  std::wstring Text;
  TColor Color = 0, Back = 0;
  TFontStyles Style = 0;
};

class TRowSegmenter;

// A colour value written in a row: columns [Start, End), its colour and its alpha (-1 none).
struct TColourValue {
  int Start = 0, End = 0;
  TColor Rgb = 0;
  int Alpha = -1;
};

class TMemoRenderer {
  friend class TRowSegmenter;

 public:
  explicit TMemoRenderer(IMemoRenderSource& Source);
  ~TMemoRenderer();
  TMemoRenderer(const TMemoRenderer&) = delete;
  TMemoRenderer& operator=(const TMemoRenderer&) = delete;

  TBitmap* GetBackBitmap() const { return FBmpOut.get(); }
  // The row written by the last DrawLine in dmHTML or dmRTF: its segments as HTML spans or as
  // RTF colour and style words around \u escapes (what an export frames into a document).
  const std::wstring& GetExportLine() const { return FExport; }
  // The RTF colour table of a syntax in the order the RTF segments number it from 2 (entry 1
  // is the default colour the document writer puts first): text, char, string, symbol, number,
  // hexadecimal number, comment, attribute name, attribute value, link, the blocks, the tag
  // groups, the keyword groups.
  static std::vector<TColor> RtfColourTable(const TQvCustomMemoStyles& Styles, TColor UrlColour);
  // Called with every segment drawn on the screen or on paper, once its colours are chosen.
  void SetSegmentObserver(std::function<void(const TSegmentTrace&)> Observer) { FOnSegment = std::move(Observer); }
  // Every segment the segmenter hands the emitter, in every mode, before it is drawn or written:
  // its row, its first column in the row's text as segmented, its length, and the state that
  // classifies it (comment, string, block). Tests compare it with the tokenizer's row states.
  using TSegmentStateObserver = std::function<void(int Line, int Column, int Length, const TStyle& State)>;
  void SetSegmentStateObserver(TSegmentStateObserver Observer) { FOnSegmentState = std::move(Observer); }
  // The background of a segment holding the highlighted matching word (set by every frame).
  TColor GetHighlightMatchingWordColor() const { return FHighlightMatchingWordColor; }

  // ---- The frame ----
  void Paint(TCanvas& Canvas);
  // Reads the view from the source anew, also inside a frame: the document map and its preview
  // draw rows with colours, offsets and tab stops of their own.
  void ReloadView();
  void PaintRows(const RECT& R, RECT& Clip, bool bScrolledDown);
  void ClearBelowRows(const RECT& R, const RECT& Clip);
  // Writes the right-margin line into Bitmap's pixel rows Top..Bottom-1, columns X0+2..X1+2,
  // only where the test pixel (X0+1) shows a background; nothing outside the bitmap.
  void DrawRightMarginLine(TBitmap& Bitmap, int X0, int Top, int X1, int Bottom);

  // ---- A row ----
  // Draws row Line in Mode; Style carries the syntax state from row to row. The printer mode
  // draws what fits of the line into Rect (nothing with MeasureOnly) from the print offset on;
  // the export modes write the row into the export line.
  bool DrawLine(TCanvas& Canvas, int Line, TStyle& Style, TDrawMode Mode, const RECT& Rect, bool MeasureOnly,
                bool DocumentMap);
  void DrawScreenRow(TMemoRowPaint& P, TStyle& Style);
  void DrawRowRuns(TMemoRowPaint& P, const wchar_t* S, int Len, TStyle& Style);
  void DrawSegments(TMemoRowPaint& P, const wchar_t* S, int Len, TStyle& Style);
  void EmitSegment(TMemoRowPaint& P, const wchar_t* S, int Start, int Len, TStyle& Style);
  void DrawSegment(TMemoRowPaint& P, TStyle& Style);
  int DrawSegmentText(TMemoRowPaint& P, int Index, int Count, int Left, int X, bool Fill, bool Selected);
  // The document map's bars for S[0..Count) at X: a row too small for letters.
  void DrawMapBars(TMemoRowPaint& P, const wchar_t* S, int Count, int X);
  int DrawComplexSegment(TMemoRowPaint& P);
  void SplitSelection(TMemoRowPaint& P);
  void SetSegmentColours(TMemoRowPaint& P, const TStyle& Style);
  // The symbol colours (Index 0 chars, 1 strings, 2 symbols with bracket levels, 3 script
  // delimiters, 10..12 symbol words); Text, Back and FontStyle are the segment's so far.
  void ApplySymbolColours(TMemoRowPaint& P, const TStyle& Style, TColor& Text, TColor& Back, TFontStyles& FontStyle,
                          TColor Base);
  // The text colour of a bracket of Kind (0 parenthesis, 1 brace, 2 square bracket) at Level.
  TColor BraceTextColor(const TMemoRowPaint& P, int Kind, int Level, TFontStyles& FontStyle) const;
  // The background of a bracket; sets P.BraceFrame when the highlight is a frame.
  TColor BraceBackColor(TMemoRowPaint& P) const;
  void DrawBraceFrame(TMemoRowPaint& P, int Left, int Right);
  // A column selection reaching past the row's end (S, Len: the row's text) fills the selected
  // cells of virtual space; an empty one over several rows is a bar at its column.
  void DrawColumnSelectionPastEnd(TMemoRowPaint& P, const wchar_t* S, int Len);
  // The dotted frame of the caret row while nothing is selected.
  void DrawCaretLineBorder(TMemoRowPaint& P, int WrapIndent);
  // Colour swatches (QvMemoRenderer.Swatches.cpp). The scan mode by syntax name: 1 style
  // sheets and 2 HTML (with colour names), 3 "JScript" ("#" after a double quote), 4 "python"
  // (after a single quote), 0 functional notations only.
  static int ColourScanMode(const std::wstring& SyntaxName, bool Names);
  static std::vector<TColourValue> FindColourValues(const std::wstring& Row, int Mode,
                                                    const std::function<std::wstring(const std::wstring&)>& Name);
  void DrawColorValues(TMemoRowPaint& P, const wchar_t* S, int Len);
  // The export modes (QvMemoRenderer.Export.cpp).
  bool ExportRow(int Line, TStyle& Style, TDrawMode Mode);
  void EmitHtmlSegment(const TMemoRowPaint& P, const TStyle& Style);
  void EmitRtfSegment(const TMemoRowPaint& P, const TStyle& Style);
  // Segments a piece with its links cut out (print and export): a link runs from one of the
  // link starts to the first delimiter; NbspEnds adds U+00A0 to the delimiters.
  void SegmentWithLinks(TMemoRowPaint& P, const wchar_t* S, int Len, TStyle& Style, bool NbspEnds);
  // The RTF colour table of a document: the default colour (entry 1), then the table of each
  // set (RtfColourTable) in the order HTML, ASP, PHP, JavaScript, VBScript, CSS, ColdFusion,
  // SVG, a missing one skipped; Ranges gets where each embedded language's entries start.
  static std::vector<TColor> RtfDocumentColourTable(const TQvCustomMemoStyles* const (&Sets)[8], TColor Default,
                                                    TColor UrlColour, TRTFTableRanges& Ranges);
  // Where the entries of the set St start in the table of the document being exported.
  int RtfBase(const TQvCustomMemoStyles* St);
  // The printer mode (QvMemoRenderer.Print.cpp).
  void SetPrintSettings(TMemoPrintSettings Settings) { FPrint = std::move(Settings); }
  const TMemoPrintSettings& GetPrintSettings() const { return FPrint; }
  // Characters of the line being printed that earlier printed rows took (0: the line is done).
  int GetPrintOffset() const { return FOffset; }
  void SetPrintOffset(int Value) { FOffset = std::max(Value, 0); }
  bool PrintRow(TCanvas& Canvas, int Line, TStyle& Style, const RECT& Rect, bool MeasureOnly);
  void PrintSegment(TMemoRowPaint& P, TStyle& Style);
  // The print colour and font style of a segment (from the print style set).
  void PrintColours(const TMemoRowPaint& P, const TStyle& Style, TColor& Text, TFontStyles& FontStyle) const;
  int TabbedOut(TMemoRowPaint& P, int X, const wchar_t* S, int Count, bool bDraw);
  // Frees the kept segment analyses that the last frame did not use once more than a few
  // screens' worth are kept.
  void TrimSegmentAnalyses(int KeepRows);

 private:
  struct TSegmentAnalyses;
  // Outside a frame the view is read afresh; inside one the frame's snapshot holds.
  void RefreshView();

  IMemoRenderSource& FSource;
  TMemoPaintView FView;
  TMemoFrame FFrame;  // the frame being painted
  bool FInFrame = false;
  std::unique_ptr<TBitmap> FBmpOut;      // the back bitmap
  std::unique_ptr<TBitmap> FBmpOutTemp;  // scratch for shifting the back bitmap
  std::shared_ptr<TSegmentAnalyses> FSegmentAnalyses;
  TColor FHighlightMatchingWordColor = 0;  // recomputed by every frame
  std::wstring FS, FST;                    // the screen row's text and the run being drawn
  std::wstring FBuffer;                    // the segment being drawn (signs replace blanks in it)
  std::function<void(const TSegmentTrace&)> FOnSegment;
  TSegmentStateObserver FOnSegmentState;
  std::wstring FExport;  // the row written in an export mode
  TMemoPrintSettings FPrint;
  int FOffset = 0;  // the print offset
  // Inside the row loop of a frame: the row whose cached end state the loop's state holds
  // (-2: none).
  int FCarriedFrom = -2;
  bool FRowLoop = false;
  // What the segmenter prepares once per syntax: keyword lookups, compiled expressions,
  // character classes (QvMemoRenderer.Segments.cpp). An HTML page segments with several sets.
  struct TSyntaxCache;
  std::vector<std::unique_ptr<TSyntaxCache>> FSyntaxCaches;
  TSyntaxCache& SyntaxCacheFor(const TQvCustomMemoStyles& Styles);
};

#pragma once
// The plain text of a screen row gathered by look (colour, font style, weight) and drawn with
// one text call per look once the row's segments are placed. A row of C is some fifteen
// segments (a keyword, names, symbols, a number, the blanks between them) but three or four
// looks, and each text call costs the system about as much as a row's worth of characters;
// blanks take no call at all.
//
// The pixels stay those of drawing every segment where it stands, one after the other: each
// character keeps the x that its segment's tabbed output gives it (the font's advances,
// measured once per font and checked to add up), and the looks are drawn in the order they
// first appear on the row. Where a character's ink may reach ink of a look that comes later in
// that order (a glyph wider than its cell, italic, an antialiasing fringe), what is gathered
// is drawn before it, so that the ink on top is the one drawn last, as it was. Characters whose
// place cannot be kept exact (outside the measured range, tabs) are refused and drawn by the
// caller, after what is gathered.
#include <windows.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

class TRowInk {
 public:
  struct TLook {
    TColor Colour = 0;
    TFontStyles Style = 0;
    int Boldness = 0;  // the weight font's boldness; 0: the canvas's own font
    bool operator==(const TLook&) const = default;
  };
  // The cells of one font: each character's advance and where its ink lies in its cell.
  struct TFontCells {
    // The canvas font and weight they were measured for.
    std::wstring Name;
    int Height = 0, Boldness = 0;
    TFontStyles Style = 0;
    TFontQuality Quality = TFontQuality::fqDefault;
    TFontPitch Pitch = TFontPitch::fpDefault;
    BYTE Charset = 0;
    bool Usable = false;  // outline metrics known and advances that add up
    bool Known[256] = {};  // the character may be gathered
    int Advance[256] = {};
    int InkLeft[256] = {}, InkRight[256] = {};  // from the character's x
  };
  enum class TAdd {
    Added,
    Refused,    // nothing was gathered: the caller draws the text itself, after Flush
    DrawFirst,  // what is gathered must be drawn first (Flush), then the text added again
  };

  // The cells of Font drawn in the weight Boldness (0: its own), measured at their first use in
  // the context Select returns with that font selected; null when text in it cannot be gathered.
  const TFontCells* CellsOf(const TFont& Font, int Boldness, const std::function<HDC()>& Select);
  // Gathers S[0, Count) drawn at (X, Y) in Look with the font of Cells; Width gets its advance.
  TAdd Add(const TLook& Look, const TFontCells& Cells, int X, int Y, const wchar_t* S, int Count, int& Width);
  bool Empty() const { return FUsed == 0; }
  // Draws what is gathered, look by look; Prepare readies the context for a look (its font,
  // its colour, a transparent background) and returns it.
  void Flush(const std::function<HDC(const TLook&)>& Prepare);
  // Forgets what is gathered without drawing it.
  void Clear() { FUsed = 0; }

 private:
  TFontCells* Measure(const TFont& Font, int Boldness, HDC DC);
  struct TGroup {
    TLook Look;
    int X0 = 0, Last = 0;  // the first character's x and the last one's
    std::wstring Text;
    std::vector<INT> Dx;
    int InkEnd = INT_MIN;  // the right end of its ink so far
  };
  std::vector<TGroup> FGroups;  // in the order the looks first appeared; FUsed of them in use
  size_t FUsed = 0;
  int FY = 0;
  std::vector<std::unique_ptr<TFontCells>> FFonts;
  TFontCells* FLastFont = nullptr;
};

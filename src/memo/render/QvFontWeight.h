#pragma once
// TFontWeight: a font for every CSS-like weight (100 to 950) a token style may ask for (Boldness
// of TCharStyle and TKeyWord). Each weight has a slot font whose face is the family's variant
// for it ("Segoe UI Light" for 300, ...); a weight whose variant is not installed falls back to
// the next weight towards normal (100 -> 200 -> 300 -> 350 -> 400) or bold (600, 800, 900,
// 950 -> 700), so a family without variants draws light weights as normal and heavy ones as bold.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Object.h"

class TFontWeight : public TObject {
 public:
  // Whether a face is among the installed screen fonts (tests give their own).
  using TFaceInstalled = std::function<bool(const std::wstring& Face)>;

  TFontWeight(const std::wstring& AFontName, int ASize, TFontQuality AQuality,
              TFaceInstalled Installed = FontFaceInstalled);
  ~TFontWeight() override;
  TFontWeight(const TFontWeight&) = delete;
  TFontWeight& operator=(const TFontWeight&) = delete;

  // The slot font of weight 100, 200, 300, 350, 500, 600, 700, 800, 900 or 950; any other
  // weight gives the normal (400) slot.
  TFont& GetFont(int AWeight);
  // Makes the canvas draw with weight ABoldness: 400 is the canvas's normal font without bold,
  // 700 the same with bold, the other slot weights their slot font (or the fallback weight's
  // when the family has no such variant); any other value draws bold. Italic and underline
  // follow the normal font; the canvas keeps its text colour.
  void SetCanvasFontWeight(TCanvas& ACanvas, int ABoldness);
  // The weight that ABoldness draws with: 400 or 700 (the family's normal font, without or
  // with bold), or a slot weight whose variant is installed (GetFont gives its font).
  int ResolvedWeight(int ABoldness) const;

 private:
  TFaceInstalled FInstalled;
  std::vector<std::unique_ptr<TFont>> FFontList;  // one per weight slot
  // The canvas's font as it was at the first call. A copy: selecting a slot font writes into
  // the canvas's own font object, which must not change what "normal" means for later calls.
  std::unique_ptr<TFont> FNormalFont;
};

// Weight fonts: the slot fonts of a family and the canvas's font for a weight.
#include "memo/render/QvFontWeight.h"

#include <iterator>

namespace {

// One row per weight. A row's index in kSlots is also the index of its font in FFontList, which
// the constructor fills in table order.
struct TSlot {
  int Weight;
  const wchar_t* Suffix;     // after the face and a blank; empty for the plain face
  const wchar_t* AltSuffix;  // null for none
  int Fallback;              // the weight tried when neither face is installed
};

// Every Fallback must itself be a listed weight, since the fallback loops index the table with
// SlotOf unchecked, and each chain must end at 400 or 700.
constexpr TSlot kSlots[] = {
    {100, L"Thin", nullptr, 200},          {200, L"ExtraLight", L"UltraLight", 300},
    {300, L"Light", nullptr, 350},         {350, L"SemiLight", nullptr, 400},
    {400, L"", nullptr, 400},              {500, L"Medium", nullptr, 400},
    {600, L"SemiBold", L"DemiBold", 700},  {700, L"Bold", nullptr, 700},
    {800, L"ExtraBold", L"UltraBold", 700}, {900, L"Black", L"Heavy", 700},
    {950, L"ExtraBlack", L"UltraBlack", 700},
};
// Index of the 400 row in kSlots; it has to follow that row if the table changes.
constexpr int kNormalSlot = 4;

// Matches exactly, without rounding: 450 gives -1, and each caller picks its own substitute.
int SlotOf(int Weight) {
  for (int i = 0; i < static_cast<int>(std::size(kSlots)); ++i)
    if (kSlots[i].Weight == Weight) return i;
  return -1;
}

std::wstring FaceOf(const std::wstring& Face, const wchar_t* Suffix) {
  return *Suffix ? Face + L" " + Suffix : Face;
}

constexpr TFontStyles kItalicUnderline =
    TFontStyles(uint8_t(TFontStyle::fsItalic) | uint8_t(TFontStyle::fsUnderline));

}  // namespace

// A slot whose variant is missing keeps the plain face, so FFontList has a font for every row and
// GetFont can index it.
TFontWeight::TFontWeight(const std::wstring& AFontName, int ASize, TFontQuality AQuality, TFaceInstalled Installed)
    : FInstalled(std::move(Installed)) {
  for (const TSlot& slot : kSlots) {
    auto font = std::make_unique<TFont>();
    std::wstring name = AFontName;
    const std::wstring first = FaceOf(AFontName, slot.Suffix);
    if (FInstalled(first))
      name = first;
    else if (slot.AltSuffix && FInstalled(FaceOf(AFontName, slot.AltSuffix)))
      name = FaceOf(AFontName, slot.AltSuffix);
    font->SetName(name);
    font->SetSize(ASize);
    font->SetQuality(AQuality);
    FFontList.push_back(std::move(font));
  }
}

TFontWeight::~TFontWeight() = default;

TFont& TFontWeight::GetFont(int AWeight) {
  const int slot = SlotOf(AWeight);
  return *FFontList[slot < 0 ? kNormalSlot : slot];
}

// Walks the same chain as SetCanvasFontWeight without touching a canvas. With only the Light
// variant installed, 100 goes to 200, then stops at 300.
int TFontWeight::ResolvedWeight(int ABoldness) const {
  int weight = SlotOf(ABoldness) < 0 ? 700 : ABoldness;
  while (weight != 400 && weight != 700) {
    const TSlot& slot = kSlots[SlotOf(weight)];
    const std::wstring& face = FFontList[kNormalSlot]->GetName();
    if (FInstalled(FaceOf(face, slot.Suffix)) || (slot.AltSuffix && FInstalled(FaceOf(face, slot.AltSuffix))))
      break;
    weight = slot.Fallback;
  }
  return weight;
}

void TFontWeight::SetCanvasFontWeight(TCanvas& ACanvas, int ABoldness) {
  TFont& canvasFont = ACanvas.Font();
  if (!FNormalFont) {
    FNormalFont = std::make_unique<TFont>();
    FNormalFont->Assign(canvasFont);
  }
  const std::wstring& face = FNormalFont->GetName();
  // Masking drops bold, so weight 400 draws without it even when the normal font is bold.
  const TFontStyles kept = FNormalFont->GetStyle() & kItalicUnderline;
  const TColor color = canvasFont.GetColor();
  int weight = SlotOf(ABoldness) < 0 ? 700 : ABoldness;
  for (;;) {
    // Tested before the table lookup because 400 and 700 fall back to themselves, which would loop
    // forever.
    if (weight == 400 || weight == 700) {
      canvasFont.Assign(*FNormalFont);
      canvasFont.SetStyle(weight == 700 ? TFontStyles(kept | uint8_t(TFontStyle::fsBold)) : kept);
      break;
    }
    const TSlot& slot = kSlots[SlotOf(weight)];
    const bool installed = FInstalled(FaceOf(face, slot.Suffix)) ||
                           (slot.AltSuffix && FInstalled(FaceOf(face, slot.AltSuffix)));
    if (!installed) {
      weight = slot.Fallback;
      continue;
    }
    TFont& font = GetFont(weight);
    // Slot fonts are reused between calls, so italic and underline from an earlier call are
    // cleared before the current ones are set.
    font.SetStyle(TFontStyles((font.GetStyle() & ~kItalicUnderline) | kept));
    canvasFont.Assign(font);
    break;
  }
  canvasFont.SetColor(color);
}

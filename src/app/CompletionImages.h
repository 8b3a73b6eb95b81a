#pragma once
// The completion popup's kind icons (the editor's OnGetAutoCompleteImages): small coloured
// shapes with a letter or a sign, drawn in code at the size the monitor's pixels per inch ask
// for. Their numbers are the kind numbers the completion entries carry (keyword 0, constant 1,
// variable 2, event 3, ..., tag 20, ..., file 28, favourite 29, text 30); the last is the
// abbreviation icon.
class TImageList;

constexpr int kCompletionImageCount = 32;

// The icons' edge in pixels: 16 below 120 pixels per inch, 24 from 144 to 191, 32 from 192 to
// 239; from 120 to 143 and from 240 up, PixelsPerInch / 96 x 16 rounded.
int CompletionImageSize(int PixelsPerInch);

// The icons at the size for PixelsPerInch: drawn on first use of each size and kept until the
// program ends (owned here; callers never free them). Null only when the system could not
// make the list.
TImageList* CompletionImagesFor(int PixelsPerInch);

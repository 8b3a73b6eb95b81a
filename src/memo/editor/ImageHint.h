#pragma once
// TImageHintForm: the small window that shows a picture a path in the document names, with the
// picture's size in pixels ("16x16") below it. The editor makes it on the first hint and owns it
// as a component; it never takes the focus (keys and the wheel go on to the editor). Pictures
// are decoded by the system's imaging component (WIC): PNG, JPEG, icons, bitmaps and GIF. Only
// a copy scaled to the window is kept, so a large photograph costs no more memory than a small
// one. A file that is missing, refused (ImageHintPath.h), damaged or no picture leaves the window
// empty; nothing is thrown or reported. GUI thread only.
#include <string>

#include "platform/Forms.h"
#include "platform/Graphics.h"

// A picture decoded for showing: its own size in pixels, and a copy no larger than the box it
// was decoded for (scaled down keeping its proportions, never up), laid over Back where it is
// transparent. False when the file cannot be read, is no picture, or any part of its first
// frame fails to decode (a truncated file); the outputs are then empty.
bool DecodePictureForHint(const std::wstring& FileName, int MaxWidth, int MaxHeight, TColor Back, TBitmap& Shown,
                          int& Width, int& Height);

class TImageHintForm : public TPopupWindow {
 public:
  // The window's client size and the picture's box inside it: a margin of 1 on the left, top
  // and right, 28 below, where the size label stands.
  static constexpr int kWidth = 298, kHeight = 220;
  static constexpr int kLabelLeft = 8, kLabelTop = 195;

  explicit TImageHintForm(TComponent* AOwner);

  // Loads the picture AFilePath names, a path taken from the document, looked for relative to
  // ACurrentDir, the document's folder (ResolveImagePath). The size label is emptied first and
  // shows "WxH" on success. Any failure returns false and leaves no picture.
  bool LoadImage(const std::wstring& AFilePath, const std::wstring& ACurrentDir);

  // The size label's text ("" until a picture loads) and the file that loaded.
  const std::wstring& GetImageSizeText() const { return FImageSize; }
  const std::wstring& GetFileName() const { return FFileName; }
  // The picture as it is drawn (its scaled copy); empty without a picture.
  TBitmap& GetShownPicture() { return FShown; }
  // The picture's rectangle in the client area: centred in its box.
  RECT PictureRect() const;

 protected:
  void Paint() override;

 private:
  std::wstring FImageSize;
  std::wstring FFileName;
  TBitmap FShown;
};

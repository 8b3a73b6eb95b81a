#pragma once
// TImageList: a row of small pictures of one size, kept by the common controls' image list and
// drawn by number (the completion popup's kind icons). Pictures come in as 32-bit bitmaps whose
// high byte is the pixel's opacity: a pixel of opacity 0 is see-through, any other is drawn as
// it is. Drawing a number the list does not hold draws nothing.
#include "platform/Component.h"
#include "platform/Win.h"

#include <commctrl.h>

class TBitmap;
class TCanvas;

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* AOwner = nullptr);
  ~TImageList() override;

  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  // A new size drops every picture.
  void SetSize(int AWidth, int AHeight);
  int GetCount() const;
  // Adds Image (at least Width x Height; its top-left part is taken); returns its number, -1
  // when the system refused it.
  int Add(TBitmap& Image);
  void Clear();
  // Draws picture Index with its top-left corner at (X, Y).
  void Draw(TCanvas& Canvas, int X, int Y, int Index);
  void Draw(HDC DC, int X, int Y, int Index);
  // The system's list (made on first use; null when it could not be made).
  HIMAGELIST GetHandle();

 private:
  void FreeHandle();

  int FWidth = 16;
  int FHeight = 16;
  HIMAGELIST FHandle = nullptr;
};

#pragma once
// TPicture: what the program needs of a picture file it does not show: its size in pixels.
// Bitmaps, JPEG pictures and icons are read by the system's imaging component (WIC), enhanced
// and Windows metafiles by GDI. A file that is missing, damaged or of another kind gives no
// size; nothing is thrown.
#include <string>

class TPicture {
 public:
  // False (and a size of 0 x 0) when the file is no picture of these kinds.
  bool LoadFromFile(const std::wstring& FileName);
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }

 private:
  bool LoadMetafile(const std::wstring& FileName);
  bool LoadPicture(const std::wstring& FileName);
  int FWidth = 0;
  int FHeight = 0;
};

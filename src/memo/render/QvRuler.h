#pragma once
// The ruler across the top of the editor: a tick per character column, longer ticks every
// fifth column and the number every tenth, aligned with the text as it scrolls, and a small
// mark at the caret's column. It paints into a bitmap of its own and copies that onto the
// editor's canvas.
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

// What the ruler needs of the editor for one paint, in client pixels and cells.
struct TRulerView {
  int GutterWidth = 0;
  int Margin = 0;
  int CellWidth = 0;
  int LeftCol = 0;
  int CaretX = 0;             // the caret's client x
  bool HasSelection = false;  // no caret mark over a selection
};

enum class TRulerTick : uint8_t { rtOne, rtFive, rtTen };

// One tick: client x, its column and its kind.
struct TRulerMark {
  int X = 0;
  int Column = 0;
  TRulerTick Kind = TRulerTick::rtOne;
  bool operator==(const TRulerMark&) const = default;
};

class TQvRuler {
 public:
  TQvRuler();
  ~TQvRuler();
  TQvRuler(const TQvRuler&) = delete;
  TQvRuler& operator=(const TQvRuler&) = delete;

  // (Left, Top, Width, Height) with Width and Height taken as right and bottom.
  RECT GetRect() const { return RECT{FLeft, FTop, FWidth, FHeight}; }
  // The ticks between ClipLeft and ClipRight: columns left of the text continue the scale
  // leftwards (those scrolled out of view), never below column 0.
  static std::vector<TRulerMark> Marks(const TRulerView& View, int ClipLeft, int ClipRight);
  void Paint(TCanvas& Canvas, const TRulerView& View);

  const std::wstring& GetFontName() const { return FFontName; }
  int GetLeft() const { return FLeft; }
  void SetLeft(int Value) { FLeft = Value; }
  int GetTop() const { return FTop; }
  void SetTop(int Value) { FTop = Value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

 private:
  std::unique_ptr<TBitmap> FBmp;
  std::wstring FFontName;
  bool FVisible = false;
  int FLeft = 1, FTop = 1, FWidth = 45, FHeight = 14;
};

#pragma once
// Simple visual controls: the caption panel and the shape (a frame or a one-pixel line drawn
// over another control).
#include <string>

#include "platform/Controls.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// A panel that shows a one-line caption, with an optional bevel.
class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* AOwner = nullptr);

  const std::wstring& GetCaption() const { return FCaptionText; }
  // Repaints with the new text.
  void SetCaption(const std::wstring& Value);
  bool GetShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

 protected:
  void Paint() override;

 private:
  std::wstring FCaptionText;
  bool FShowCaption = true;
  TBevelCut FBevelOuter = TBevelCut::bvRaised;
  TAlignment FAlignment = TAlignment::taCenter;
};

enum class TShapeType { stRectangle, stSquare, stRoundRect, stEllipse };

// A shape drawn with Pen and Brush over the whole control. The pointer goes through it to the
// control below (a line over the editor takes no clicks).
class TShape : public TCustomControl {
 public:
  explicit TShape(TComponent* AOwner = nullptr);

  TShapeType GetShape() const { return FShape; }
  void SetShape(TShapeType Value);
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }

 protected:
  void Paint() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  TShapeType FShape = TShapeType::stRectangle;
  TPen FPen;
  TBrush FBrush;
};

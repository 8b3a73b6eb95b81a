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

// The bar between two aligned controls that the user drags to resize Control, the control it
// lies against on the side away from the client area (below a bottom-aligned splitter, above a
// top-aligned one, and so on). Control keeps at least MinSize pixels, and leaves the client
// area at least MinSize too. OnMoved fires when a drag ends.
class TSplitter : public TCustomControl {
 public:
  explicit TSplitter(TComponent* AOwner = nullptr);

  TWinControl* GetControl() const { return FControl; }
  void SetControl(TWinControl* Value) { FControl = Value; }
  int GetMinSize() const { return FMinSize; }
  void SetMinSize(int Value) { FMinSize = Value; }
  void SetOnMoved(TNotifyEvent Value) { FOnMoved = std::move(Value); }

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  TCursor GetCursorAt(int X, int Y) override;

 private:
  bool Vertical() const;  // a bar between controls side by side

  TWinControl* FControl = nullptr;
  int FMinSize = 30;
  bool FDragging = false;
  POINT FStart{};
  int FStartSize = 0;
  TNotifyEvent FOnMoved;
};

#pragma once
// The editor's small popups: the completion popup (TAutoForm) with its owner-drawn list
// (TAutoCompletionListBox) and the preview of a document-map line (TQvDocumentMapPreviewWindow).
// Both are top-most windows that never take the focus; the editor places them in its own client
// coordinates.
#include <string>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

class TQvCustomMemo;

// The completion list: entries of one row height, text drawn in the list's font.
class TAutoCompletionListBox : public TListBox {
 public:
  explicit TAutoCompletionListBox(TComponent* AOwner = nullptr);
  // The size (width, height) the list needs for its entries: the widest entry + 100 + a
  // vertical scroll bar (+ 20 with images), rows of 18 pixels (the font's height + 4 when that
  // is above 14), at most 14 rows. MaxHeight is not used.
  SIZE AutoAdaptSize(int MaxHeight);
  bool GetShowImages() const { return FShowImages; }
  void SetShowImages(bool Value) { FShowImages = Value; }

 private:
  bool FShowImages = false;
};

// The completion popup: borderless, its list filling it inside a one-pixel frame.
class TAutoForm : public TPopupWindow {
 public:
  // Owner: the editor, whose top-level window owns the popup.
  explicit TAutoForm(TQvCustomMemo* AOwner);
  TAutoCompletionListBox& List() { return *FList; }
  // Places the popup at (Left, Top) of the editor's client area, W x H pixels; shown when it is
  // visible already or bShow.
  void PlaceInEditor(int Left, int Top, int W, int H, bool bShow);
  // The last place given, in the editor's client coordinates.
  int GetEditorLeft() const { return FEditorLeft; }
  int GetEditorTop() const { return FEditorTop; }
  void Hide() { SetVisible(false); }

 protected:
  void Paint() override;
  void Resize() override;

 private:
  TQvCustomMemo* FMemo;
  TAutoCompletionListBox* FList;  // owned as a component of the popup
  int FEditorLeft = 0, FEditorTop = 0;
};

// The preview of the document map: the editor's rows from FCurrentLine on, in a smaller font,
// inside a frame of FBorderColor.
class TQvDocumentMapPreviewWindow : public TPopupWindow {
 public:
  explicit TQvDocumentMapPreviewWindow(TQvCustomMemo* AOwner);
  TColor FBorderColor = clSilver;
  int FCurrentLine = 0;
  TFont TextFont;

 protected:
  void Paint() override;

 private:
  TQvCustomMemo* FMemo;
};

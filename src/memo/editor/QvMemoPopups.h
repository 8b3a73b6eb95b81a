#pragma once
// The editor's small popups: the completion popup (TAutoForm) with its owner-drawn list
// (TAutoCompletionListBox) and the preview of a document-map line (TQvDocumentMapPreviewWindow).
// Both are top-most windows that never take the focus; the editor places them in its own client
// coordinates.
#include <string>
#include <unordered_map>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

class TImageList;
class TQvCustomMemo;

// The completion list: entries of one row height, each drawn with its kind image, its name in
// bold, its parameter part in ColorText and its trailing part (a type, a value) in ColorKey1.
class TAutoCompletionListBox : public TListBox {
 public:
  explicit TAutoCompletionListBox(TComponent* AOwner = nullptr);
  // The size (width, height) the list needs for its entries: the widest entry + 100 + a
  // vertical scroll bar (+ 20 with images), rows of 18 pixels (the font's height + 4 when that
  // is above 14), at most 14 rows. Sets the row height. MaxHeight is not used.
  SIZE AutoAdaptSize(int MaxHeight);
  // The image of a language-server completion item kind (text, method, field, class ...);
  // 16 for a kind without an image of its own.
  static int GetKindImageIndex(int Kind);

  TColor GetColorBk() const { return FColorBk; }
  void SetColorBk(TColor Value) { FColorBk = Value; }
  TColor GetColorKey1() const { return FColorKey1; }
  void SetColorKey1(TColor Value) { FColorKey1 = Value; }
  // Kept for the host; a selected entry is drawn in the system's highlight colours.
  TColor GetColorSel() const { return FColorSel; }
  void SetColorSel(TColor Value) { FColorSel = Value; }
  TColor GetColorSelBk() const { return FColorSelBk; }
  void SetColorSelBk(TColor Value) { FColorSelBk = Value; }
  TColor GetColorText() const { return FColorText; }
  void SetColorText(TColor Value) { FColorText = Value; }
  // On: an entry is a name with parameters and a trailing part. Off: an entry is "name=image".
  bool GetHighlightMethods() const { return FHighlightMethods; }
  void SetHighlightMethods(bool Value) { FHighlightMethods = Value; }
  // On: names are drawn whole in bold (markup entries have no parameter part).
  bool GetHtml() const { return FHtml; }
  void SetHtml(bool Value) { FHtml = Value; }
  bool GetShowImages() const { return FShowImages; }
  void SetShowImages(bool Value) { FShowImages = Value; }
  // The images entries are drawn with (the host's; asked again each time the popup opens).
  TImageList* GetImageList() const { return FDrawImages; }
  void SetImageList(TImageList* Value) { FDrawImages = Value; }
  // The images the editor gave when the popup was made.
  TImageList* GetCreationImageList() const { return FImageList; }
  void SetCreationImageList(TImageList* Value) { FImageList = Value; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  void DrawItem(int Index, const RECT& Rect, bool bSelected) override;

 private:
  // The scroll bar shows the rows beyond the client area and where the top row stands.
  void UpdateScrollBar();
  void Scrolled(WORD Code);

  TColor FColorBk = clWhite;
  TColor FColorKey1 = clBlue;
  TColor FColorSel = clHighlightText;
  TColor FColorSelBk = clHighlight;
  TColor FColorText = clBlack;
  bool FHighlightMethods = true;
  bool FHtml = false;
  bool FShowImages = false;
  int FIdentifierWidth = 0;
  // Widths of entries measured before, in the font named by FWidthsFont: typing into an open
  // list of thousands of entries sizes it again at every key.
  std::unordered_map<std::wstring, int> FTextWidths;
  std::wstring FWidthsFont;
  TImageList* FImageList = nullptr;   // not owned
  TImageList* FDrawImages = nullptr;  // not owned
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
  // The editor's theme colours.
  TColor GetColorDark() const { return FColorDark; }
  void SetColorDark(TColor Value) { FColorDark = Value; }
  TColor GetColorFace() const { return FColorFace; }
  void SetColorFace(TColor Value) { FColorFace = Value; }

 protected:
  void Paint() override;
  void Resize() override;

 private:
  TColor FColorDark = clBtnShadow;
  TColor FColorFace = clBtnFace;
  TQvCustomMemo* FMemo;
  TAutoCompletionListBox* FList;  // owned as a component of the popup
  int FEditorLeft = 0, FEditorTop = 0;
};

// The preview of the document map: the editor's rows around FCurrentLine, in a smaller font and
// in the syntax's colours (the first row from the state the row above it ends in), inside a
// frame of FBorderColor. The pointer never stays over it: a move onto it hides it.
class TQvDocumentMapPreviewWindow : public TPopupWindow {
 public:
  explicit TQvDocumentMapPreviewWindow(TQvCustomMemo* AOwner);
  TColor FBorderColor = clSilver;
  int FCurrentLine = 0;
  TFont TextFont;

 protected:
  void Paint() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  TQvCustomMemo* FMemo;
};

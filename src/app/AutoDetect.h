#pragma once
// TAutoDetectForm, the "Auto detect" dialog: when the code page of a file being read is
// uncertain, the user picks one of the detector's candidates. The caller sets FFileName, fills
// the list with the candidate rows ("<name>|<share>#<confidence>", or a plain name) and shows
// the dialog modally; on OK, FEncodingName holds the chosen name (empty until a row was chosen).
#include <string>
#include <vector>

#include "app/DialogKeys.h"
#include "platform/Forms.h"

class TStrings;

class TAutoDetectForm : public TForm, public TDialogKeysTarget {
 public:
  // One row of the list: the encoding's name and, for a detected candidate, its share of the
  // document and the detector's confidence as written.
  struct TItem {
    std::wstring Caption;
    std::wstring Appearance;
    std::wstring Confidence;
  };

  explicit TAutoDetectForm(TComponent* AOwner);
  ~TAutoDetectForm() override;

  // Appends one row per candidate.
  void FillList(const TStrings& Rows);
  const std::vector<TItem>& GetItems() const { return FItems; }
  int GetSelectedIndex() const { return FSelected; }
  // Selects a row (outside the list: none) and keeps its name in FEncodingName, as the user's
  // click on the list does.
  void SelectItem(int Index);
  // A double click on the list confirms the row under it.
  void ListDblClick();
  // Enter, Esc or Tab pressed in the dialog's control From: Enter confirms (on Cancel it
  // cancels), Esc cancels, Tab moves the focus on. True when the key was taken.
  bool DialogKey(HWND From, WORD Key) override;

  std::wstring FFileName;      // the file's name without folder, shown in the caption
  std::wstring FEncodingName;  // the chosen encoding's display name

 private:
  void FormShow(TObject* Sender);
  void FillListBox();
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

  std::vector<TItem> FItems;
  int FSelected = -1;
  HWND FListBox = nullptr;
  HWND FOk = nullptr;
  HWND FCancel = nullptr;
};

#pragma once
// The right-to-left text dialog: a plain multi-line box that reads right to left, with OK and
// Cancel, for writing a piece of text in a right-to-left script that the editor itself lays out
// left to right. The editor's command (TQvMemo::acnShowRTL) fills it, sizes it and writes the
// text back on OK; the dialog only edits. Escape anywhere in it cancels, Enter in the box starts
// a new line and Tab is typed into the text. GUI thread only.
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TRTLForm : public TForm {
 public:
  explicit TRTLForm(TComponent* AOwner = nullptr);
  ~TRTLForm() override;

  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;
  TMemo* Memo1 = nullptr;

  // The key handler of the whole form (it sees the box's keys first): Escape cancels.
  void TntFormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

 protected:
  void Resize() override;
};

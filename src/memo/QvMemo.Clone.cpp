// Store access, cloning another editor's document, and the cell metrics of the text font.
#include "memo/QvMemo.h"

void TQvCustomMemo::CloneFromMemo(TQvCustomMemo& AMemo) {
  FLines->Assign(*AMemo.FLines);
  FUndoList->Assign(*AMemo.FUndoList, this);
  FBookmarkList = AMemo.FBookmarkList;
  FWordWrap = AMemo.FWordWrap;
  FUseBOM = AMemo.FUseBOM;
  FLines->SetCodePage(AMemo.FLines->GetCodePage());
  FLines->SetUseBOM(AMemo.FLines->GetUseBOM());
  // A second copy of a document is not its file: modified until it is saved, however far its
  // copied history is undone.
  FModified = true;
  FUndoList->MarkModified();
}

void TQvCustomMemo::SetCellMetrics(int W, int H, bool bMonospaced) {
  FCellSize.W = W;
  FMetricHeight = H;
  FMonospacedFont = bMonospaced;
  FTextLead = FCharSpaceEx / 2;
  FCellSize.H = H + FCharSpaceEx;
  FTabInt = FTabSize * W;
  FDocMapTabInt = W / 2;
  FDocumentMapInfo.CharWidth = W / 2 > 0 ? W / 2 : 1;
}

void TQvCustomMemo::FontChanged() { SetCellMetrics(FCellSize.W, FMetricHeight, FMonospacedFont); }

// Numbered bookmarks 0 to 9. A bookmark lives in the attribute of the row it marks; the editor
// keeps one flag per number beside the rows so that commands and the gutter need not scan the
// document. A number is set on at most one row, and a row holds at most one number.
#include <algorithm>

#include "platform/Exception.h"
#include "memo/editor/QvMemo.h"

void TQvCustomMemo::SetBookmark(int index, int Value) {
  const int count = FLines ? FLines->GetCount() : 0;
  if (index >= 0 && index < count) {
    TAttribute* a = GetLineAttributes(index);
    if (a->GetLinemark()) a->SetLinemark(false);
  }
  // The bookmark belongs to the first row of the logical line.
  while (index > 0 && index < count && GetLineAttributes(index)->GetWrapped()) --index;
  if (index < 0 || index >= count || static_cast<unsigned>(Value) > 9) return;

  TAttribute* row = GetLineAttributes(index);
  if (FBookmarkList[static_cast<size_t>(Value)] && row->Bookmark != Value) {
    for (int i = 0; i < count; ++i) {
      TAttribute* other = GetLineAttributes(i);
      if (other->Bookmark != Value) continue;
      other->Bookmark = -1;
      other->BookmarkOffset = -1;
      break;
    }
    FBookmarkList[static_cast<size_t>(Value)] = false;
    FBookmarksModified = true;
  }
  if (row->Bookmark >= 0 && row->Bookmark != Value) {
    if (row->Bookmark <= 9) FBookmarkList[static_cast<size_t>(row->Bookmark)] = false;
    FBookmarksModified = true;
  }
  if (row->Bookmark == Value) {
    row->Bookmark = -1;
    row->BookmarkOffset = -1;
    FBookmarkList[static_cast<size_t>(Value)] = false;
  } else {
    row->Bookmark = static_cast<int8_t>(Value);
    row->BookmarkOffset = index - GetTopLine();
    FBookmarkList[static_cast<size_t>(Value)] = true;
  }
  FBookmarksModified = true;
  InvalidateNodes(true, -1, -1);
}

void TQvCustomMemo::GotoBookmark(int index) {
  if (static_cast<unsigned>(index) > 9) throw Exception(L"Invalid bookmark index");
  if (!FBookmarkList[static_cast<size_t>(index)] || !FLines) return;
  int row = -1;
  for (int i = 0; i < FLines->GetCount(); ++i)
    if (FLines->GetLineAttribute(i)->Bookmark == index) {
      row = i;
      break;
    }
  if (row < 0) return;
  const int offset = FLines->GetLineAttribute(row)->BookmarkOffset;
  if (offset >= 0) {
    SetTopLine(row - offset);
  } else {
    const int visible = GetVisibleRowMax();
    if (row < GetTopLine() || row > GetTopLine() + visible) SetTopLine(std::max(0, row - visible / 2));
  }
  ResetLeftCol();
  SetTextCursor(0, row, true);
}

void TQvCustomMemo::ClearBookmarks(bool bFlagsOnly) {
  FBookmarkList.fill(false);
  if (!bFlagsOnly && FLines)
    for (int i = 0; i < FLines->GetCount(); ++i) FLines->GetLineAttribute(i)->Bookmark = -1;
  FBookmarksModified = true;
}

void TQvCustomMemo::SetBookmarkListValue(int index, bool Value) {
  if (static_cast<unsigned>(index) <= 9) FBookmarkList[static_cast<size_t>(index)] = Value;
}

bool TQvCustomMemo::GetBookmarkListValue(int index) const {
  return static_cast<unsigned>(index) <= 9 && FBookmarkList[static_cast<size_t>(index)];
}

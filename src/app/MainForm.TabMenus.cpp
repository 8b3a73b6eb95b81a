// The tab bar's menus: the menu of a tab (new window, clone, close, read-only, undo history,
// print, file path), the menu of the empty part of the tab row (close all, sort), the document
// list of the list button, and the double click beside the tabs. The tab menu acts on the
// current document: the right-button press that opens it has made its tab the active one.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "memo/editor/QvMemo.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"

void SortTabs(TElPageControl& Tabs) {
  // A selection sort by caption (ordinal, any case): the smallest caption from position p on
  // changes places with the tab at p; on equal captions the earlier tab wins.
  Tabs.BeginUpdate();
  try {
    const int count = Tabs.GetPageCount();
    for (int p = 0; p < count; ++p) {
      int least = p;
      for (int i = p + 1; i < count; ++i)
        if (CompareText(Tabs.GetPage(i)->GetCaption(), Tabs.GetPage(least)->GetCaption()) < 0) least = i;
      if (least == p) continue;
      TElTabSheet* at = Tabs.GetPage(p);
      Tabs.GetPage(least)->SetPageIndex(p);
      at->SetPageIndex(least);
    }
  } catch (...) {
    Tabs.EndUpdate();
    throw;
  }
  Tabs.EndUpdate();
}

void TMainForm::CreateTabMenus() {
  auto entry = [this](TPopupMenu* Menu, const wchar_t* Caption, TNotifyEvent OnClick) {
    auto* item = new TMenuItem();
    item->SetCaption(Caption);
    if (OnClick) item->SetOnClick(std::move(OnClick));
    Menu->GetItems()->Add(item);
    return item;
  };
  TabContextMenu = new TPopupMenu(this);
  tabOpenInWindow = entry(TabContextMenu, L"Open in new window", [this](TObject* S) { tabOpenInWindowClick(S); });
  tabCloneDocument = entry(TabContextMenu, L"Clone document", [this](TObject* S) { tabCloneDocumentClick(S); });
  entry(TabContextMenu, L"-", nullptr);
  tabClose = entry(TabContextMenu, L"&Close", [this](TObject* S) { CloseActionExecute(S); });
  tabCloseAll = entry(TabContextMenu, L"Close A&ll", [this](TObject* S) { CloseAllActionExecute(S); });
  entry(TabContextMenu, L"-", nullptr);
  tabReadOnly = entry(TabContextMenu, L"&Read only", [this](TObject*) {
    if (TQvMemo* memo = GetMemoControl(-1)) SetReadOnlyState(!memo->GetReadOnly(), memo);
  });
  tabClearUndo = entry(TabContextMenu, L"Clear undo/redo", [this](TObject* S) { tabClearUndoClick(S); });
  entry(TabContextMenu, L"-", nullptr);
  // Printing has no routine yet: its entries are shown, disabled.
  tabPrintPreview = entry(TabContextMenu, L"Print Preview", nullptr);
  tabPrint = entry(TabContextMenu, L"Print", nullptr);
  entry(TabContextMenu, L"-", nullptr);
  tabCopyFilepath = entry(TabContextMenu, L"Copy file path", [this](TObject* S) { tabCopyFilepathClick(S); });

  TabBarContextMenu = new TPopupMenu(this);
  tbcCloseAllTabs = entry(TabBarContextMenu, L"Close All", [this](TObject* S) { CloseAllActionExecute(S); });
  entry(TabBarContextMenu, L"-", nullptr);
  tbcSortTabs = entry(TabBarContextMenu, L"Sort", [this](TObject* S) { tbcSortTabsClick(S); });

  PopTabList = new TPopupMenu(this);
}

void TMainForm::TabContextMenuPopup(TObject*) {
  // The language's caption, else the one the entry has (never an empty entry).
  auto caption = [this](TMenuItem* Item, const wchar_t* Section, const wchar_t* Key) {
    std::wstring text;
    ReadWideString(Section, Key, Item->GetCaption(), text);
    Item->SetCaption(text);
  };
  caption(tabOpenInWindow, L"Menu", L"10031");
  caption(tabCloneDocument, L"Menu", L"10033");
  caption(tabClose, L"Menu", L"0015");
  caption(tabCloseAll, L"Menu", L"0016");
  caption(tabReadOnly, L"Menu", L"9108");
  caption(tabClearUndo, L"Menu", L"10030");
  caption(tabPrintPreview, L"Menu", L"0008");
  caption(tabPrint, L"Menu", L"0009");
  caption(tabCopyFilepath, L"Misc", L"059");
  TQvMemo* memo = GetMemoControl(-1);
  const bool document = memo != nullptr;
  for (TMenuItem* item : {tabOpenInWindow, tabCloneDocument, tabClose, tabReadOnly, tabClearUndo, tabCopyFilepath})
    item->SetEnabled(document);
  tabCloseAll->SetEnabled(PageControl1->GetPageCount() > 0);
  tabReadOnly->SetChecked(memo && memo->GetReadOnly());
  tabPrintPreview->SetEnabled(false);
  tabPrint->SetEnabled(false);
}

void TMainForm::TabBarContextMenuPopup(TObject*) {
  std::wstring text;
  ReadWideString(L"Menu", L"10081", tbcCloseAllTabs->GetCaption(), text);
  tbcCloseAllTabs->SetCaption(text);
  ReadWideString(L"Menu", L"10015", tbcSortTabs->GetCaption(), text);
  tbcSortTabs->SetCaption(text);
  tbcCloseAllTabs->SetEnabled(PageControl1->GetPageCount() > 0);
  tbcSortTabs->SetEnabled(PageControl1->GetPageCount() > 1);
}

void TMainForm::tabOpenInWindowClick(TObject*) {
  // The source window stays open, also when it has no tab left.
  MoveActiveTabToNewWindow();
}

void TMainForm::tabCloneDocumentClick(TObject*) {
  TQvMemo* source = GetMemoControl(-1);
  if (!source) return;
  const std::wstring path = source->GetFilePath();
  const std::wstring name =
      ExtractFilePath(path) + ExtractFileName(path) + L" (" + std::to_wstring(FCloneNr) + L")" + ExtractFileExt(path);
  // The number is used up also when no document came of it.
  ++FCloneNr;
  TQvMemo* clone = NewDocument(name, 50001, source, true);
  if (!clone) return;
  clone->SetTopLine(source->GetTopLine());
  clone->SetCursor(source->GetCurX(), source->GetCurY(), true);
}

void TMainForm::tabClearUndoClick(TObject*) {
  TQvMemo* memo = GetMemoControl(-1);
  if (!memo) return;
  // Undo and redo go; a changed document stays changed, an unchanged one unchanged.
  const bool modified = memo->GetModified();
  memo->ClearUndoList();
  if (modified) memo->ClearAndSetModified(false, false);
  memo->Invalidate();
}

void TMainForm::tabCopyFilepathClick(TObject*) {
  TQvMemo* memo = GetMemoControl(-1);
  if (!memo) return;
  const std::wstring path = memo->GetFilePath();
  if (path.empty())
    Clipboard().Clear();
  else
    Clipboard().SetAsText(path);
}

void TMainForm::tbcSortTabsClick(TObject*) {
  SortTabs(*PageControl1);
  if (TQvMemo* memo = GetMemoControl(-1)) MakeCurrent(memo);
}

void TMainForm::FillDocumentList() {
  TMenuItem* root = PopTabList->GetItems();
  root->Clear();
  std::vector<std::pair<std::wstring, int>> lines;
  for (int i = 0; i < PageControl1->GetPageCount(); ++i)
    lines.emplace_back(PageControl1->GetPage(i)->GetCaption() + L"=" + std::to_wstring(i), i);
  if (SettingsIni && SettingsIni->ReadBool(L"DocumentListMenu", L"Sorted", false))
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& A, const auto& B) { return AnsiCompareText(A.first, B.first) < 0; });
  const int active = PageControl1->GetActivePageIndex();
  for (const auto& line : lines) {
    auto* item = new TMenuItem();
    item->SetCaption(PageControl1->GetPage(line.second)->GetCaption());
    item->SetTag(line.second);
    // The current document stands out: checked and, as the menu's default entry, bold.
    item->SetChecked(line.second == active);
    item->SetDefault(line.second == active);
    item->SetOnClick([this](TObject* Sender) { DocumentListItemClick(Sender); });
    root->Add(item);
  }
}

void TMainForm::ShowDocumentList(TObject*) {
  if (PageControl1->GetPageCount() == 0) return;
  FillDocumentList();
  const RECT button = PageControl1->GetListButtonRect();
  const POINT at = PageControl1->ClientToScreen(POINT{button.left, button.bottom});
  PopTabList->Popup(at.x, at.y, GetHandle());
}

void TMainForm::DocumentListItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || item->GetTag() < 0 || item->GetTag() >= PageControl1->GetPageCount()) return;
  PageControl1->SetActivePageIndex(static_cast<int>(item->GetTag()));
}

void TMainForm::TabBarDblClick(TObject*) { emfNewClick(this); }

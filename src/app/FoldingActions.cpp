// The folding commands of the main window over the current editor. Each is enabled by the common
// editing test (a read-only document folds too; binary data, the hex view and synchronised
// editing do not); folding the nested regions always is. The shortcut file may give other keys.
#include <functional>

#include "app/EditorActions.h"
#include "app/FoldingActions.h"
#include "memo/editor/QvMemo.h"
#include "platform/ActnList.h"
#include "platform/Win.h"

void CreateFoldingActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current) {
  struct TFold {
    const wchar_t* Name;
    TShortCut Key;
    bool AlwaysEnabled;
    void (*Run)(TQvMemo&);
  };
  // Brackets fold and unfold the nearest fold (Ctrl) or region (Alt); the keypad keys with
  // Ctrl+Shift work on the whole document and on user folds.
  static const TFold kFolds[] = {
      {L"FoldNearestAction", ShortCut(VK_OEM_4, scCtrl | scShift), false, [](TQvMemo& m) { m.CloseNearestNode(); }},
      {L"FoldNearestRegionAction", ShortCut(VK_OEM_4, scAlt | scShift), false,
       [](TQvMemo& m) { m.CloseNearestRegion(); }},
      {L"FoldNestedAction", ShortCut(VK_DIVIDE, scCtrl | scShift), false,
       [](TQvMemo& m) { m.acnCloseCurrentNestedNodes(); }},
      {L"FoldNestedRegionsAction", ShortCut(VK_DIVIDE, scAlt | scShift), true,
       [](TQvMemo& m) { m.acnCloseCurrentNestedRegions(); }},
      {L"FoldFromSelectionAction", ShortCut(VK_MULTIPLY, scCtrl | scShift), false,
       [](TQvMemo& m) { m.acnAddSelectionFold(); }},
      {L"RemoveSelectionFoldAction", ShortCut(VK_MULTIPLY, scAlt | scShift), false,
       [](TQvMemo& m) { m.acnRemoveSelectionFold(); }},
      {L"FoldAllAction", ShortCut(VK_SUBTRACT, scCtrl | scShift), false, [](TQvMemo& m) { m.CloseAllNodes(); }},
      {L"UnfoldNearestAction", ShortCut(VK_OEM_6, scCtrl | scShift), false,
       [](TQvMemo& m) { m.OpenNearestNode(-1, false); }},
      {L"UnfoldNearestRegionAction", ShortCut(VK_OEM_6, scAlt | scShift), false,
       [](TQvMemo& m) { m.OpenNearestRegion(-1, false); }},
      // The folds stay known: folding everything again needs no new pass over the document.
      {L"UnfoldAllAction", ShortCut(VK_ADD, scCtrl | scShift), false,
       [](TQvMemo& m) { m.OpenAllNodes(false, false); }},
  };
  for (const TFold& fold : kFolds) {
    auto* action = new TAction(Owner);
    action->SetName(fold.Name);
    action->SetShortCut(fold.Key);
    auto run = fold.Run;
    action->SetOnExecute([Current, run](TObject*) {
      if (TQvMemo* memo = Current ? Current() : nullptr) run(*memo);
    });
    if (!fold.AlwaysEnabled)
      action->SetOnUpdate([Current, action](TObject*) {
        TQvMemo* memo = Current ? Current() : nullptr;
        action->SetEnabled(IsMemoEditable(memo));
      });
    List.AddAction(action);
  }
}

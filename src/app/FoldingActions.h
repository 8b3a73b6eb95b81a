#pragma once
// The folding commands of the main window (fold and unfold the nearest fold or region, fold the
// nested ones, user folds from the selection, fold and unfold everything) as actions over the
// current editor (Current gives it, or null), with their default keys. Owner owns the actions;
// List lists them.
#include <functional>

class TComponent;
class TActionList;
class TQvMemo;

void CreateFoldingActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current);

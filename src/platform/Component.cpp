#include "platform/Component.h"

#include <algorithm>

#include "platform/Exception.h"

namespace {

bool SameNameText(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
    if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

void EraseOne(std::vector<TComponent*>& list, TComponent* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

void AddOnce(std::vector<TComponent*>& list, TComponent* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FDestroying = true;
  // Components that hold a pointer to this one hear of its end first; each link is cut on both
  // sides before the news goes out, so a Notification override that does not call the base
  // cannot keep the loop going.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    EraseOne(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  DetachFromOwner();
}

void TComponent::SetName(const std::wstring& NewName) {
  if (NewName == FName) return;
  if (FOwner) FOwner->CheckNameFree(NewName, this);
  FName = NewName;
}

TComponent* TComponent::GetComponent(int Index) const {
  if (Index < 0 || Index >= GetComponentCount())
    throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::GetComponentIndex() const {
  if (!FOwner) return -1;
  const auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::wstring& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameNameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::CheckNameFree(const std::wstring& AName, const TComponent* Except) const {
  if (AName.empty()) return;
  for (const TComponent* c : FComponents)
    if (c != Except && SameNameText(c->FName, AName))
      throw EComponentError(L"A component named " + AName + L" already exists");
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // An owner cycle would make the owners free each other without end.
  for (const TComponent* p = this; p; p = p->FOwner)
    if (p == AComponent) throw EComponentError(L"A component cannot own itself or one of its owners");
  CheckNameFree(AComponent->FName, AComponent);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  AComponent->AttachTo(this);
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::AttachTo(TComponent* NewOwner) {
  NewOwner->FComponents.push_back(this);
  FOwner = NewOwner;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  Notification(AComponent, TOperation::opRemove);
  // The notification may have moved or freed other components, never this one's membership.
  EraseOne(FComponents, AComponent);
  AComponent->FOwner = nullptr;
}

void TComponent::DetachFromOwner() {
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  // Always the last one: a destructor may free or add siblings while this runs.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    FComponents.pop_back();
    last->FOwner = nullptr;
    // Siblings that asked to hear of its end rely on this owner to tell them (FreeNotification
    // keeps no link between components of one owner).
    if (last->FSiblingsWatch) Notification(last, TOperation::opRemove);
    delete last;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (FOwner && AComponent->FOwner == FOwner) {
    // The common owner passes the news on, also when it frees them itself.
    FSiblingsWatch = true;
    AComponent->FSiblingsWatch = true;
    return;
  }
  AddOnce(FFreeNotifies, AComponent);
  AddOnce(AComponent->FFreeNotifies, this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  EraseOne(FFreeNotifies, AComponent);
  EraseOne(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent) EraseOne(FFreeNotifies, AComponent);
  NotifyOwned(AComponent, Operation);
}

void TComponent::NotifyOwned(TComponent* AComponent, TOperation Operation) {
  // Handlers may free components; the index is re-checked against the list on every step.
  for (size_t i = FComponents.size(); i-- > 0;) {
    if (i >= FComponents.size()) continue;
    FComponents[i]->Notification(AComponent, Operation);
  }
}

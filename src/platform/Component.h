#pragma once
// Components: objects with an owner that frees them. An owner keeps the list of the components it
// owns and frees them, last inserted first, when it goes away; a component freed earlier leaves
// its owner's list on the way, so nothing is freed twice. Components that refer to each other
// without owning ask for a free notification and forget the other one in Notification.
#include <string>
#include <vector>

#include "platform/Object.h"

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  // With AOwner the new component is inserted into AOwner's list and freed by it.
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Name: unique (ignoring ASCII case) among the components of one owner; may be empty.
  const std::wstring& GetName() const { return FName; }
  void SetName(const std::wstring& NewName);

  TComponent* GetOwner() const { return FOwner; }
  int GetComponentCount() const { return static_cast<int>(FComponents.size()); }
  // Components[Index]; raises EListError outside 0 .. ComponentCount - 1.
  TComponent* GetComponent(int Index) const;
  // Position in the owner's list, -1 without owner.
  int GetComponentIndex() const;
  // The owned component of that name (ignoring ASCII case), or nullptr.
  TComponent* FindComponent(const std::wstring& AName) const;

  // Takes AComponent over (removing it from a previous owner first). Raises EComponentError when
  // the name is taken or when AComponent is this component or one of its owners.
  void InsertComponent(TComponent* AComponent);
  // Gives AComponent up without freeing it; afterwards it has no owner.
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, last inserted first.
  void DestroyComponents();

  // Asks that AComponent be told (Notification opRemove) when this component is freed, and the
  // other way round. Not needed between components of the same owner: the owner tells them.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // True from the start of the destructor on.
  bool IsDestroying() const { return FDestroying; }

 protected:
  // Told about components inserted into or removed from this component's owner tree, and about
  // the end of components that asked for free notification. The default passes the news on to
  // every owned component. A component that keeps a pointer to AComponent clears it on opRemove.
  // During this component's own destruction only this base version runs. A freed AComponent
  // has already lost its derived parts when opRemove arrives: compare the pointer, never call it.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  void AttachTo(TComponent* NewOwner);
  void DetachFromOwner();
  void NotifyOwned(TComponent* AComponent, TOperation Operation);
  void CheckNameFree(const std::wstring& AName, const TComponent* Except) const;

  TComponent* FOwner = nullptr;
  std::wstring FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FDestroying = false;
  bool FSiblingsWatch = false;  // a component of the same owner asked for free notification
};

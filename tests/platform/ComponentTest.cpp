// Components with owners: who frees whom, and who is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Exception.h"

namespace {

// Records its end and every notification it hears into a shared log.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* AOwner, std::wstring Tag, std::vector<std::wstring>& Log)
      : TComponent(AOwner), FTag(std::move(Tag)), FLog(Log) {}
  ~TProbe() override { FLog.push_back(L"free " + FTag); }
  // A reference it does not own. When the other one is freed, only its TComponent part is
  // left while notifications run, so the probe compares the pointer and logs a stored tag.
  TComponent* FWatched = nullptr;
  std::wstring FWatchedTag;
  void Watch(TProbe* Other) {
    FWatched = Other;
    FWatchedTag = Other->FTag;
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == TOperation::opRemove && AComponent == FWatched) {
      FWatched = nullptr;
      FLog.push_back(FTag + L" forgets " + FWatchedTag);
    }
    TComponent::Notification(AComponent, Operation);
  }

 public:
  std::wstring FTag;
  std::vector<std::wstring>& FLog;
};

TEST(Component, OwnerFreesItsComponentsLastInsertedFirst) {
  std::vector<std::wstring> log;
  auto* owner = new TProbe(nullptr, L"owner", log);
  auto* a = new TProbe(owner, L"a", log);
  new TProbe(a, L"a1", log);  // owned in turn by a
  new TProbe(owner, L"b", log);
  new TProbe(owner, L"c", log);
  EXPECT_EQ(owner->GetComponentCount(), 3);
  EXPECT_EQ(owner->GetComponent(0), a);
  EXPECT_EQ(a->GetOwner(), owner);
  delete owner;
  EXPECT_EQ(log, (std::vector<std::wstring>{L"free owner", L"free c", L"free b", L"free a", L"free a1"}));
}

TEST(Component, ComponentFreedEarlyLeavesItsOwnerAndIsFreedOnce) {
  std::vector<std::wstring> log;
  auto* owner = new TProbe(nullptr, L"owner", log);
  auto* a = new TProbe(owner, L"a", log);
  auto* b = new TProbe(owner, L"b", log);
  auto* c = new TProbe(owner, L"c", log);
  c->Watch(b);  // siblings hear of each other's end through their owner
  delete b;
  EXPECT_EQ(owner->GetComponentCount(), 2);
  EXPECT_EQ(owner->GetComponent(0), a);
  EXPECT_EQ(owner->GetComponent(1), c);
  EXPECT_EQ(c->FWatched, nullptr);
  EXPECT_EQ(c->GetComponentIndex(), 1);
  EXPECT_THROW(owner->GetComponent(2), EListError);
  EXPECT_THROW(owner->GetComponent(-1), EListError);
  delete owner;
  EXPECT_EQ(log, (std::vector<std::wstring>{L"free b", L"c forgets b", L"free owner", L"free c", L"free a"}));
}

TEST(Component, FreeNotificationAcrossOwnersWorksBothWays) {
  std::vector<std::wstring> log;
  auto* x = new TProbe(nullptr, L"x", log);
  auto* y = new TProbe(nullptr, L"y", log);
  x->Watch(y);
  y->Watch(x);
  x->FreeNotification(y);
  delete y;
  EXPECT_EQ(x->FWatched, nullptr);
  auto* z = new TProbe(nullptr, L"z", log);
  z->Watch(x);
  x->FreeNotification(z);
  x->RemoveFreeNotification(z);  // no longer interested: no news, no dangling link either
  delete x;
  EXPECT_EQ(z->FWatched, x);
  delete z;
  EXPECT_EQ(log, (std::vector<std::wstring>{L"free y", L"x forgets y", L"free x", L"free z"}));
}

// Siblings of one owner that watch each other hear of the other's end when the owner frees
// them, whichever of the two asked for the notification.
TEST(Component, SiblingsAskingForFreeNotificationHearWhenTheOwnerFreesThem) {
  for (const bool watcherAsks : {true, false}) {
    SCOPED_TRACE(watcherAsks ? "watcher asks" : "watched asks");
    std::vector<std::wstring> log;
    auto* owner = new TProbe(nullptr, L"owner", log);
    auto* watcher = new TProbe(owner, L"watcher", log);  // inserted first, freed last
    auto* watched = new TProbe(owner, L"watched", log);
    watcher->Watch(watched);
    if (watcherAsks)
      watcher->FreeNotification(watched);
    else
      watched->FreeNotification(watcher);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::wstring>{L"free owner", L"watcher forgets watched", L"free watched",
                                              L"free watcher"}));
  }
}

TEST(Component, InsertAndRemoveMoveOwnership) {
  std::vector<std::wstring> log;
  TComponent first, second;
  auto* a = new TProbe(&first, L"a", log);
  a->SetName(L"Editor1");
  EXPECT_EQ(first.FindComponent(L"EDITOR1"), a);
  second.InsertComponent(a);  // taken over: leaves the first owner
  EXPECT_EQ(first.GetComponentCount(), 0);
  EXPECT_EQ(a->GetOwner(), &second);
  second.RemoveComponent(a);  // given up, not freed
  EXPECT_EQ(a->GetOwner(), nullptr);
  EXPECT_TRUE(log.empty());
  second.InsertComponent(a);
}  // second frees a

TEST(Component, NamesAndOwnerCyclesAreRefused) {
  TComponent owner;
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName(L"Timer1");
  EXPECT_THROW(b->SetName(L"TIMER1"), EComponentError);
  EXPECT_EQ(b->GetName(), L"");
  b->SetName(L"Timer2");
  a->SetName(L"Timer1");  // its own name again is fine
  TComponent other;
  auto* clash = new TComponent(&other);
  clash->SetName(L"timer2");
  EXPECT_THROW(owner.InsertComponent(clash), EComponentError);
  EXPECT_EQ(clash->GetOwner(), &other);
  // A component cannot own itself or one of its owners.
  EXPECT_THROW(a->InsertComponent(a), EComponentError);
  EXPECT_THROW(a->InsertComponent(&owner), EComponentError);
  auto* grandchild = new TComponent(a);
  EXPECT_THROW(grandchild->InsertComponent(a), EComponentError);
  EXPECT_EQ(grandchild->GetOwner(), a);
}

}  // namespace

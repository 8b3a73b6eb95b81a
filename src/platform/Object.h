#pragma once
// The common root of objects that lists can hold and own, components and events' senders.
// Lists hold raw TObject pointers; whether they own them is the list's documented choice.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
};

#pragma once
// What every COM object of ours that offers one interface needs: the interface look-up and a
// reference count that frees the object at zero. Objects are made with a count of one.
#include "platform/Win.h"

#include <unknwn.h>

template <class I, const IID& Iid>
class TComObject : public I {
 public:
  virtual ~TComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, Iid)) {
      *ppv = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --FRefs;
    if (n == 0) delete this;
    return n;
  }

 private:
  ULONG FRefs = 1;
};

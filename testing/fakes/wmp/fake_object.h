#pragma once
// Reference counting and QueryInterface for the stand-in's objects: each
// answers its own interface, IDispatch and IUnknown; its methods start as
// the generated E_NOTIMPL stubs and each object overrides what it serves.
#include "wmp_stubs.h"

// The reference count of a stand-in object, which goes at zero.
class CFakeReferences {
protected:
    virtual ~CFakeReferences() = default;
    ULONG Increment() { return ::InterlockedIncrement(&m_references); }
    ULONG Decrement()
    {
        LONG references = ::InterlockedDecrement(&m_references);
        if (references == 0)
            delete this;
        return references;
    }

private:
    LONG m_references = 1;
};

template <typename Stub, typename Interface>
class TFakeObject : public Stub, protected CFakeReferences {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != __uuidof(Interface))
            return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Increment(); }
    ULONG STDMETHODCALLTYPE Release() override { return Decrement(); }
};

// Hands a new object to an out-parameter, which takes its one reference.
template <typename Interface, typename Object>
HRESULT ReturnObject(Interface** out, Object* object)
{
    if (out == nullptr) {
        object->Release();
        return E_POINTER;
    }
    *out = object;
    return S_OK;
}

#pragma once
// The base of the stand-in's automation objects: reference counting, calls
// by member name through IDispatch, every call written to the journal, and
// the failures the script asks for answered as iTunes does, through an
// exception record.
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <vector>

class CFakeObject : public IDispatch {
public:
    explicit CFakeObject(std::wstring objectName);
    virtual ~CFakeObject();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* badArgument) override;

    // Objects alive in this process, and the tick count of the last call
    // (or of the start).
    static LONG LiveObjects();
    static DWORD LastCallTick();
    static void NoteActivity();

    struct CCall {
        std::wstring member;
        WORD kind;
        std::vector<VARIANT*> arguments;  // in declared order; a put's value last
        VARIANT* result;                  // may be null
        bool IsGet() const { return (kind & DISPATCH_PROPERTYGET) != 0; }
        bool IsPut() const { return (kind & DISPATCH_PROPERTYPUT) != 0; }
        std::wstring Text(size_t index) const;
        long Number(size_t index) const;
    };
protected:
    // DISP_E_MEMBERNOTFOUND for what the object does not have.
    virtual HRESULT Call(const CCall& call) = 0;
    // Interfaces beyond IUnknown and IDispatch that the object answers as.
    virtual bool AnswersAs(REFIID) const { return false; }

    static void ReturnObject(const CCall& call, IDispatch* object);
    // Count and Item (from 1) of a collection of size items; makeItem makes
    // the object at a position from 0.
    template <typename MakeItem>
    static HRESULT CollectionCall(const CCall& call, size_t size, MakeItem makeItem)
    {
        if (call.member == L"Count") {
            if (call.result) {
                call.result->vt = VT_I4;
                call.result->lVal = static_cast<long>(size);
            }
            return S_OK;
        }
        if (call.member != L"Item")
            return DISP_E_MEMBERNOTFOUND;
        long index = call.Number(0);
        if (index < 1 || index > static_cast<long>(size))
            return E_INVALIDARG;
        ReturnObject(call, makeItem(static_cast<size_t>(index - 1)));
        return S_OK;
    }

private:
    std::wstring m_objectName;
    LONG m_references = 1;
};

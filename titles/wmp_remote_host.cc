/*
 * Implements the remote host as a plain COM object with its own thread-safe reference count. It
 * answers IUnknown, IWMPRemoteMediaServices and IServiceProvider. QueryService passes any service
 * request to QueryInterface, so the control receives this same object. The methods of the services
 * interface return fixed text, or E_NOTIMPL with their out-parameters cleared.
 */
#include "titles/wmp_remote_host.h"

#include <new>

namespace {

HRESULT ReturnText(BSTR* out, const wchar_t* text)
{
    if (out == nullptr)
        return E_POINTER;
    *out = ::SysAllocString(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

} // namespace

HRESULT CRemoteHost::CreateInstance(ComPtr<IUnknown>& host)
{
    // nothrow turns an allocation failure into E_OUTOFMEMORY rather than an exception.
    CRemoteHost* created = new (std::nothrow) CRemoteHost();
    if (created == nullptr)
        return E_OUTOFMEMORY;
    // Attach takes over the starting count of 1 without AddRef, so host holds the only reference.
    host.Attach(static_cast<IWMPRemoteMediaServices*>(created));
    return S_OK;
}

HRESULT CRemoteHost::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is given through the IWMPRemoteMediaServices base, so every query for it yields the
    // same pointer.
    if (iid == IID_IUnknown || iid == IID_IWMPRemoteMediaServices)
        *object = static_cast<IWMPRemoteMediaServices*>(this);
    else if (iid == IID_IServiceProvider)
        *object = static_cast<IServiceProvider*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CRemoteHost::AddRef() { return ::InterlockedIncrement(&m_references); }

ULONG CRemoteHost::Release()
{
    LONG references = ::InterlockedDecrement(&m_references);
    if (references == 0)
        delete this;
    // The local copy is returned because the object may already be deleted.
    return references;
}

// The "Remote" service type asks the control to run remotely.
HRESULT CRemoteHost::GetServiceType(BSTR* type) { return ReturnText(type, L"Remote"); }

HRESULT CRemoteHost::GetApplicationName(BSTR* name) { return ReturnText(name, L"QDM"); }

// The out-parameters are cleared before E_NOTIMPL, so the caller never reads garbage.
HRESULT CRemoteHost::GetScriptableObject(BSTR* name, IDispatch** object)
{
    if (name != nullptr)
        *name = nullptr;
    if (object != nullptr)
        *object = nullptr;
    return E_NOTIMPL;
}

HRESULT CRemoteHost::GetCustomUIMode(BSTR* file)
{
    if (file != nullptr)
        *file = nullptr;
    return E_NOTIMPL;
}

HRESULT CRemoteHost::QueryService(REFGUID, REFIID iid, void** object)
{
    // The service identifier is ignored, so any service is answered by this object's interfaces.
    return QueryInterface(iid, object);
}

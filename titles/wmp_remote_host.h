#pragma once
// The remote host the player control finds behind its site: it tells the
// control to run remotely, so that its calls reach the user's own library
// and the full player.
#include "win/com.h"

#include <servprov.h>
#include <wmp.h>

class CRemoteHost final : public IWMPRemoteMediaServices, public IServiceProvider {
public:
    // A new host with one reference, or E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<IUnknown>& host);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IWMPRemoteMediaServices
    HRESULT STDMETHODCALLTYPE GetServiceType(BSTR* type) override;
    HRESULT STDMETHODCALLTYPE GetApplicationName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetScriptableObject(BSTR* name, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE GetCustomUIMode(BSTR* file) override;

    // IServiceProvider: the host serves itself.
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** object) override;

private:
    CRemoteHost() = default;
    ~CRemoteHost() = default;

    LONG m_references = 1;
};

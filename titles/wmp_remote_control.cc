/*
 * Builds the hosted player control in a fixed order. First the host window is created. Then its
 * IObjectWithSite gets a new remote host as its site, the player control is created inside it, and
 * the player interface is queried and kept in m_player. Each step must succeed before the next one
 * runs. The first failure is logged and its HRESULT returned, and m_player stays empty.
 */
#include "titles/wmp_remote_control.h"

#include "app/log.h"
#include "titles/wmp_remote_host.h"

#include <ocidl.h>

namespace {

HRESULT LastErrorResult()
{
    DWORD error = ::GetLastError();
    // Some failures leave no last error. E_FAIL then makes sure the caller still sees a failure
    // code.
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

} // namespace

HRESULT CRemoteWMPControl::Create()
{
    if (!m_host.Create()) {
        HRESULT hr = LastErrorResult();
        LogPrint(L"Failed to create host view window");
        return hr;
    }
    ComPtr<IObjectWithSite> hostSite;
    HRESULT hr = m_host.QueryHost(hostSite.GetAddressOf());
    if (FAILED(hr) || !hostSite) {
        LogPrint(L"QueryHost(IID_IObjectWithSite, ...) returned NULL");
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    ComPtr<IUnknown> remoteHost;
    hr = CRemoteHost::CreateInstance(remoteHost);
    if (FAILED(hr)) {
        LogPrint(L"CComObject<CRemoteHost>::CreateInstance failed with error 0x%08x", hr);
        return hr;
    }
    // The site is set before the control is created, so the control finds the remote services
    // behind it when it starts.
    hr = hostSite->SetSite(remoteHost.Get());
    if (FAILED(hr)) {
        LogPrint(L"SetSite failed with error 0x%08x", hr);
        return hr;
    }
    ComPtr<IOleClientSite> clientSite;
    hr = m_host.QueryHost(clientSite.GetAddressOf());
    if (FAILED(hr)) {
        LogPrint(L"QueryHost failed with error 0x%08x", hr);
        return hr;
    }
    hr = m_host.CreateControl(CLSID_WindowsMediaPlayer);
    if (FAILED(hr)) {
        LogPrint(L"CreateControl failed with error 0x%08x", hr);
        return hr;
    }
    // m_player is filled only when this query succeeds. Player() returns null after any earlier
    // failure.
    hr = m_host.QueryControl(m_player.GetAddressOf());
    if (FAILED(hr)) {
        LogPrint(L"QueryControl failed with error 0x%08x", hr);
        return hr;
    }
    return S_OK;
}

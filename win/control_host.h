#pragma once
// A minimal OLE control container: a hidden window that holds one control
// in place and is its client site. The site answers IObjectWithSite so that
// a caller can stand behind it: service queries the control makes of its
// site are passed on to the object given to SetSite.
#include "win/com.h"
#include <ole2.h>

class CControlHost {
public:
    CControlHost() = default;
    // Closes the control, cuts it from its site and destroys the window.
    ~CControlHost();
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;

    // Creates the hidden host window on this thread and its site object;
    // false with the thread's last error when the window cannot be made.
    bool Create();
    HWND Window() const { return m_window; }

    // An interface of the site object (IObjectWithSite, IOleClientSite...).
    HRESULT QueryHost(REFIID iid, void** object) const;
    template <typename T> HRESULT QueryHost(T** object) const
    {
        return QueryHost(__uuidof(T), reinterpret_cast<void**>(object));
    }

    // Creates the control of class clsid (in-process), gives it the site
    // and activates it in place in the host window.
    HRESULT CreateControl(REFCLSID clsid);

    // An interface of the control.
    HRESULT QueryControl(REFIID iid, void** object) const;
    template <typename T> HRESULT QueryControl(T** object) const
    {
        return QueryControl(__uuidof(T), reinterpret_cast<void**>(object));
    }

    void Destroy();

private:
    HWND m_window = nullptr;
    ComPtr<IOleClientSite> m_site;
    ComPtr<IOleObject> m_control;
};

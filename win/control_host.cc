/*
 * Hosts one in-process OLE control in a hidden 1x1 popup window on the calling thread. Create
 * registers the window class and makes the window, plus a CControlSite that is the control's
 * client site, in-place site and frame at once. CreateControl then creates the control, gives it
 * that site, starts it empty and activates it in place in the window. The site passes
 * IServiceProvider queries on to whatever object a caller set through IObjectWithSite. Destroy
 * undoes these steps in reverse: it closes and detaches the control, drops the outer site, then
 * destroys the window.
 */
#include "win/control_host.h"

#include <new>
#include <ocidl.h>
#include <servprov.h>

namespace {

// One window class is shared by every host window in the process; it is registered on first use
// and reused after that.
const wchar_t kHostWindowClass[] = L"QDMControlHostWindow";

// The host window needs only default handling. The catch stops an exception from leaving through
// the system's call into the window procedure and answers 0 instead.
LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return ::DefWindowProcW(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

// Succeeds both when the class is newly registered and when it was registered earlier, so a second
// host or a second Create does not fail on ERROR_CLASS_ALREADY_EXISTS.
bool RegisterHostWindowClass()
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kHostWindowClass;
    return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The control's client site, its in-place site and frame: a control that is
// never shown needs little of them, but must find them all to activate.
class CControlSite final : public IOleClientSite,
                           public IOleInPlaceSite,
                           public IOleInPlaceFrame,
                           public IObjectWithSite,
                           public IServiceProvider {
public:
    // The window belongs to CControlHost, which destroys it; the site only reports its handle.
    explicit CControlSite(HWND window) : m_window(window) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // IUnknown always maps to the IOleClientSite base, so every query for IUnknown returns the
        // same pointer, as COM identity requires. IOleWindow and IOleInPlaceUIWindow map to the
        // derived interfaces that include them.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else if (iid == IID_IObjectWithSite)
            *object = static_cast<IObjectWithSite*>(this);
        else if (iid == IID_IServiceProvider)
            *object = static_cast<IServiceProvider*>(this);
        else
            return E_NOINTERFACE;
        // Each successful query hands out one reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count starts at 1 (see m_references), so the object is deleted by the Release that
        // balances its creator's reference and every AddRef since.
        LONG references = ::InterlockedDecrement(&m_references);
        if (references == 0)
            delete this;
        return references;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        // Out parameters are set to null before failing, so a caller that releases them on error
        // finds nothing to release.
        return ClearAndFail(moniker, E_NOTIMPL);
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override
    {
        return ClearAndFail(container, E_NOINTERFACE);
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of both the in-place site and the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (window == nullptr)
            return E_POINTER;
        *window = m_window;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    // The frame is this same object, with one added reference that the control must release. There
    // is no separate document window, so document is null. Position and clip are both the whole
    // client area of the host window, which is 1x1 as created.
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip,
                                               LPOLEINPLACEFRAMEINFO frameInfo) override
    {
        if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
            frameInfo == nullptr)
            return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        *document = nullptr;
        ::GetClientRect(m_window, position);
        *clip = *position;
        // No accelerator table is offered, so the control has no keystrokes to hand to the frame
        // for translation.
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = m_window;
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: the hidden window offers no
    // borders, menus or status bar.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE means the frame translated nothing, so the message goes on to normal processing.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IObjectWithSite
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override
    {
        // The ComPtr keeps a reference on the outer site until SetSite replaces it or CutOuterSite
        // drops it. Passing null clears it.
        m_outerSite = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSite(REFIID iid, void** site) override
    {
        if (site == nullptr)
            return E_POINTER;
        *site = nullptr;
        // With no outer site there is nothing to query, so the result is E_FAIL and *site stays
        // null.
        return m_outerSite ? m_outerSite->QueryInterface(iid, site) : E_FAIL;
    }

    // IServiceProvider: the services are those of the object set as site.
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // IServiceProvider is looked up on the outer site at every query, so a site swapped
        // through SetSite takes effect at once.
        ComPtr<IServiceProvider> provider;
        if (!m_outerSite || FAILED(m_outerSite.As(&provider)))
            return E_NOINTERFACE;
        return provider->QueryService(service, iid, object);
    }

    // Drops the object set as site, so that nothing outlives the host.
    void CutOuterSite() { m_outerSite.Reset(); }

private:
    // The destructor is private, so the object can only be freed through Release.
    ~CControlSite() = default;

    template <typename T> static HRESULT ClearAndFail(T** out, HRESULT result)
    {
        if (out != nullptr)
            *out = nullptr;
        return result;
    }

    // That first reference belongs to the code that calls new; CControlHost takes it over with
    // Attach instead of adding another.
    LONG m_references = 1;
    HWND m_window;
    ComPtr<IUnknown> m_outerSite;
};

} // namespace

// Destroy checks and resets each member, so running it again after an explicit Destroy does
// nothing more.
CControlHost::~CControlHost() { Destroy(); }

// A host that is already created keeps its window and site, and the call returns true.
bool CControlHost::Create()
{
    if (m_window != nullptr)
        return true;
    if (!RegisterHostWindowClass())
        return false;
    // WS_POPUP without WS_VISIBLE keeps the window hidden. It is 1x1 at the origin, with no parent
    // and no menu.
    m_window = ::CreateWindowExW(0, kHostWindowClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (m_window == nullptr)
        return false;
    // With nothrow, an allocation failure reaches the caller as false rather than as an exception.
    CControlSite* site = new (std::nothrow) CControlSite(m_window);
    if (site == nullptr) {
        // Destroy removes the window just made, so a failed Create leaves the host empty and
        // Create can be called again.
        Destroy();
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Attach takes over the site's initial reference without adding one, so the count stays
    // balanced.
    m_site.Attach(site);
    return true;
}

HRESULT CControlHost::QueryHost(REFIID iid, void** object) const
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Returns E_UNEXPECTED before Create or after Destroy.
    return m_site ? m_site->QueryInterface(iid, object) : E_UNEXPECTED;
}

HRESULT CControlHost::CreateControl(REFCLSID clsid)
{
    // Create must come first, and the host holds at most one control: a second CreateControl fails
    // until Destroy is called.
    if (!m_site || m_control)
        return E_UNEXPECTED;
    ComPtr<IOleObject> control;
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(control.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    // The site is set before InitNew and activation, because the control may query it during both.
    hr = control->SetClientSite(m_site.Get());
    if (FAILED(hr))
        return hr;
    // A control that keeps state must be told it starts empty.
    ComPtr<IPersistStreamInit> persist;
    // The result of InitNew is ignored. Controls without IPersistStreamInit are used as they are.
    if (SUCCEEDED(control.As(&persist)))
        persist->InitNew();
    RECT area = {};
    ::GetClientRect(m_window, &area);
    // The host window is both the parent and the whole area given. Activation calls back into the
    // site, for example CanInPlaceActivate and GetWindowContext.
    hr = control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site.Get(), 0, m_window, &area);
    if (FAILED(hr)) {
        // Detaching the site makes the control drop any reference it took on the site, before the
        // local ComPtr releases the control.
        control->SetClientSite(nullptr);
        return hr;
    }
    // The control is stored only after activation succeeds, so a non-null m_control always means
    // an activated control.
    m_control = control;
    return S_OK;
}

HRESULT CControlHost::QueryControl(REFIID iid, void** object) const
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    return m_control ? m_control->QueryInterface(iid, object) : E_UNEXPECTED;
}

void CControlHost::Destroy()
{
    if (m_control) {
        // The control is closed without saving, then detached so that it releases the site before
        // the host lets go of it.
        m_control->Close(OLECLOSE_NOSAVE);
        m_control->SetClientSite(nullptr);
        m_control.Reset();
    }
    if (m_site) {
        // The cast holds because Create only ever fills m_site from a CControlSite. Cutting the
        // outer site releases the caller's object even if the control still holds the site.
        static_cast<CControlSite*>(m_site.Get())->CutOuterSite();
        m_site.Reset();
    }
    if (m_window != nullptr) {
        ::DestroyWindow(m_window);
        // Reset to null so that a later Create builds a new window.
        m_window = nullptr;
    }
}

// The player control of the stand-in: what the import reaches through the
// control host, and the class factory that makes it.
#include "testing/fakes/wmp/fake_media.h"

#include <new>
#include "win/com.h"

#include <servprov.h>

namespace {

// Same null handling as in fake_media.cc.
std::wstring Text(BSTR text) { return text != nullptr ? std::wstring(text, ::SysStringLen(text)) : L""; }

std::wstring MediaSource(const std::shared_ptr<CFakeState>& state, IWMPMedia* media)
{
    size_t index = 0;
    return FakeMediaIndex(media, index) ? state->library->media[index].source : L"?";
}

// Only autoStart is answered, and it is only journalled as 1 or 0; every other setting keeps its
// stub.
class CFakeSettings final : public TFakeObject<CStubIWMPSettings, IWMPSettings> {
public:
    HRESULT STDMETHODCALLTYPE put_autoStart(VARIANT_BOOL autoStart) override
    {
        Journal({L"put_autoStart", autoStart != VARIANT_FALSE ? L"1" : L"0"});
        return S_OK;
    }
};

class CFakePlayerApplication final : public TFakeObject<CStubIWMPPlayerApplication, IWMPPlayerApplication> {
public:
    HRESULT STDMETHODCALLTYPE switchToPlayerApplication() override
    {
        Journal({L"switchToPlayerApplication"});
        return S_OK;
    }
};

// Keeps its own current item, apart from the player's current media: put_currentItem does not
// change get_currentMedia.
class CFakeControls final : public TFakeObject<CStubIWMPControls, IWMPControls> {
public:
    explicit CFakeControls(std::shared_ptr<CFakeState> state) : m_state(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE currentItem(IWMPMedia** media) override { return m_current.CopyTo(media); }
    HRESULT STDMETHODCALLTYPE put_currentItem(IWMPMedia* media) override
    {
        Journal({L"put_currentItem", MediaSource(m_state, media)});
        m_current = media;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE play() override
    {
        Journal({L"play"});
        return S_OK;
    }

private:
    std::shared_ptr<CFakeState> m_state;
    ComPtr<IWMPMedia> m_current;
};

class CFakePlayer final : public CStubIWMPPlayer4, public CStubIOleObject, private CFakeReferences {
public:
    // Each new player reads the settings and the library file afresh, so players share state only
    // through that file. hasCurrentMedia makes the first media current, and has no effect when the
    // library is empty.
    CFakePlayer() : m_state(std::make_shared<CFakeState>())
    {
        m_state->config = LoadFakeConfig();
        m_state->library = CFakeLibrary::Load(m_state->config.libraryPath);
        if (m_state->config.hasCurrentMedia && !m_state->library->media.empty())
            NewFakeMedia(m_state, 0, m_currentMedia.GetAddressOf());
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // Every core interface id is served by the same IWMPPlayer4 pointer; IOleObject is a
        // separate base with its own pointer.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWMPCore || iid == IID_IWMPCore2 ||
            iid == IID_IWMPCore3 || iid == IID_IWMPPlayer4)
            *object = static_cast<IWMPPlayer4*>(this);
        else if (iid == IID_IOleObject)
            *object = static_cast<IOleObject*>(this);
        else
            return E_NOINTERFACE;
        // The caller gets its own reference on top of the creator's.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Increment(); }
    ULONG STDMETHODCALLTYPE Release() override { return Decrement(); }

    // IOleObject: the real control asks its new site whether it runs
    // remotely; the journal records what the site answered.
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        // The site is kept before it is queried, so GetClientSite returns it even when the query
        // fails; a null site clears it without a journal line.
        m_site = site;
        if (site == nullptr)
            return S_OK;
        ComPtr<IServiceProvider> provider;
        ComPtr<IWMPRemoteMediaServices> remote;
        // Any failure, or a service that answers S_OK with no object, is journalled as "site
        // none".
        if (FAILED(site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(provider.GetAddressOf()))) ||
            FAILED(provider->QueryService(IID_IWMPRemoteMediaServices, IID_IWMPRemoteMediaServices,
                                          reinterpret_cast<void**>(remote.GetAddressOf()))) ||
            !remote) {
            Journal({L"site", L"none"});
            return S_OK;
        }
        // Both start null, so a getter that fails leaves an empty journal field, and freeing a
        // null BSTR does nothing.
        BSTR type = nullptr, name = nullptr;
        remote->GetServiceType(&type);
        remote->GetApplicationName(&name);
        Journal({L"site", Text(type), Text(name)});
        ::SysFreeString(type);
        ::SysFreeString(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override { return m_site.CopyTo(site); }
    // Records the verb number and whether a parent window was given.
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT) override
    {
        Journal({L"DoVerb", std::to_wstring(verb), parent != nullptr ? L"window" : L"no window"});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        Journal({L"close"});
        return S_OK;
    }

    // The player
    HRESULT STDMETHODCALLTYPE get_mediaCollection(IWMPMediaCollection** collection) override
    {
        // A new collection object on each call, all sharing this player's state.
        return NewFakeMediaCollection(m_state, collection);
    }
    HRESULT STDMETHODCALLTYPE get_playlistCollection(IWMPPlaylistCollection** collection) override
    {
        return NewFakePlaylistCollection(m_state, collection);
    }
    HRESULT STDMETHODCALLTYPE get_currentMedia(IWMPMedia** media) override
    {
        return m_currentMedia.CopyTo(media);
    }
    // The player keeps a reference to the given media until it is replaced.
    HRESULT STDMETHODCALLTYPE put_currentMedia(IWMPMedia* media) override
    {
        Journal({L"put_currentMedia", MediaSource(m_state, media)});
        m_currentMedia = media;
        return S_OK;
    }
    // Only journalled; no current playlist is kept.
    HRESULT STDMETHODCALLTYPE put_currentPlaylist(IWMPPlaylist* playlist) override
    {
        Journal({L"put_currentPlaylist", FakePlaylistName(playlist)});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_settings(IWMPSettings** settings) override
    {
        return ReturnObject(settings, new CFakeSettings());
    }
    // Created on first use and then kept, so every caller gets the same controls and its current
    // item stays set between calls.
    HRESULT STDMETHODCALLTYPE get_controls(IWMPControls** controls) override
    {
        if (!m_controls)
            m_controls.Attach(new CFakeControls(m_state));
        return m_controls.CopyTo(controls);
    }
    HRESULT STDMETHODCALLTYPE get_playerApplication(IWMPPlayerApplication** application) override
    {
        return ReturnObject(application, new CFakePlayerApplication());
    }

private:
    std::shared_ptr<CFakeState> m_state;
    ComPtr<IOleClientSite> m_site;
    ComPtr<IWMPMedia> m_currentMedia;
    ComPtr<IWMPControls> m_controls;
};

// A single static object: AddRef and Release return constants and never delete it.
class CFakePlayerFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // One factory for the life of the DLL.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // The constructor already reads the settings and the library.
        CFakePlayer* player = new (std::nothrow) CFakePlayer();
        if (player == nullptr)
            return E_OUTOFMEMORY;
        // Journalled before QueryInterface, so a request for an unsupported interface still leaves
        // a "create" line.
        Journal({L"create"});
        // QueryInterface adds the caller's reference and Release drops the creator's; when
        // QueryInterface fails, the count reaches zero and the player is deleted.
        HRESULT hr = player->QueryInterface(iid, object);
        player->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

CFakePlayerFactory g_factory;

} // namespace

// Only CLSID_WindowsMediaPlayer is served, and always by the one static factory.
extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_WindowsMediaPlayer)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

// The library lives in a file: the DLL may stay loaded for the process.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

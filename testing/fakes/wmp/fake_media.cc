#include "testing/fakes/wmp/fake_media.h"

#include <algorithm>

namespace {

// A null BSTR reads as empty; SysStringLen keeps any embedded null characters.
std::wstring Text(BSTR text) { return text != nullptr ? std::wstring(text, ::SysStringLen(text)) : L""; }

// The new BSTR belongs to the caller, who frees it.
HRESULT ReturnText(BSTR* out, const std::wstring& text)
{
    if (out == nullptr)
        return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

class CFakeMedia final : public TFakeObject<CStubIWMPMedia, IWMPMedia> {
public:
    CFakeMedia(std::shared_ptr<CFakeState> state, size_t index) : m_state(std::move(state)), m_index(index) {}
    size_t Index() const { return m_index; }

    // The URL given to add, as stored in the library.
    HRESULT STDMETHODCALLTYPE get_sourceURL(BSTR* url) override
    {
        return ReturnText(url, Item().source);
    }
    HRESULT STDMETHODCALLTYPE get_name(BSTR* name) override { return ReturnText(name, Item().name); }
    // The request is journalled before the rename, and the whole library file is rewritten with
    // the new name.
    HRESULT STDMETHODCALLTYPE put_name(BSTR name) override
    {
        Journal({L"put_name", Text(name)});
        Item().name = Text(name);
        m_state->library->Save();
        return S_OK;
    }
    // An unknown attribute name answers an empty string with S_OK, not an error.
    HRESULT STDMETHODCALLTYPE getItemInfo(BSTR name, BSTR* value) override
    {
        return ReturnText(value, m_state->library->Attribute(m_index, Text(name)));
    }
    // The journal line is written even when the attribute is refused; a read-only name from the
    // settings file leaves the library and the file unchanged.
    HRESULT STDMETHODCALLTYPE setItemInfo(BSTR name, BSTR value) override
    {
        Journal({L"setItemInfo", Text(name), Text(value)});
        if (IsReadOnly(Text(name)))
            return E_ACCESSDENIED;
        m_state->library->SetAttribute(m_index, Text(name), Text(value));
        m_state->library->Save();
        return S_OK;
    }
    // The journal line comes before the null check, so even a null out-pointer is recorded.
    HRESULT STDMETHODCALLTYPE isReadOnlyItem(BSTR name, VARIANT_BOOL* readOnly) override
    {
        Journal({L"isReadOnlyItem", Text(name)});
        if (readOnly == nullptr)
            return E_POINTER;
        *readOnly = IsReadOnly(Text(name)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // Looked up on every call, because adding media can reallocate the vector and invalidate any
    // reference kept earlier.
    CFakeMediaItem& Item() { return m_state->library->media[m_index]; }
    // Exact, case-sensitive match against the readOnly list from the settings file.
    bool IsReadOnly(const std::wstring& name) const
    {
        const auto& list = m_state->config.readOnly;
        return std::find(list.begin(), list.end(), name) != list.end();
    }

    std::shared_ptr<CFakeState> m_state;
    size_t m_index;
};

// A playlist: a named one of the library, or (no index) the whole library.
class CFakePlaylist final : public TFakeObject<CStubIWMPPlaylist, IWMPPlaylist> {
public:
    // For the whole-library view the index is unused; getAll passes 0.
    CFakePlaylist(std::shared_ptr<CFakeState> state, size_t index, bool wholeLibrary)
        : m_state(std::move(state)), m_index(index), m_wholeLibrary(wholeLibrary)
    {
    }
    // "(library)" is the name journalled for the whole-library view.
    std::wstring Name() const
    {
        return m_wholeLibrary ? L"(library)" : m_state->library->playlists[m_index].name;
    }

    HRESULT STDMETHODCALLTYPE get_count(LONG* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = static_cast<LONG>(m_wholeLibrary ? m_state->library->media.size() : Items().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_name(BSTR* name) override { return ReturnText(name, Name()); }
    // The bounds come from get_count. For the whole library the position is the media index
    // itself; for a named playlist holding media {4, 1}, get_Item(1) yields media 1.
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IWMPMedia** media) override
    {
        LONG count = 0;
        get_count(&count);
        if (index < 0 || index >= count)
            return E_INVALIDARG;
        size_t mediaIndex = m_wholeLibrary ? static_cast<size_t>(index) : Items()[index];
        return NewFakeMedia(m_state, mediaIndex, media);
    }
    HRESULT STDMETHODCALLTYPE appendItem(IWMPMedia* media) override
    {
        size_t mediaIndex = 0;
        if (m_wholeLibrary || !FakeMediaIndex(media, mediaIndex))
            return E_INVALIDARG;
        Journal({L"appendItem", Name(), m_state->library->media[mediaIndex].source});
        Items().push_back(mediaIndex);
        m_state->library->Save();
        return S_OK;
    }

private:
    // const still returns a mutable list, because the data lives in the shared library, not in
    // this object.
    std::vector<size_t>& Items() const { return m_state->library->playlists[m_index].media; }

    std::shared_ptr<CFakeState> m_state;
    size_t m_index;
    bool m_wholeLibrary;
};

class CFakeMediaCollection final : public TFakeObject<CStubIWMPMediaCollection, IWMPMediaCollection> {
public:
    explicit CFakeMediaCollection(std::shared_ptr<CFakeState> state) : m_state(std::move(state)) {}

    // Every call adds a new entry: adding the same URL twice gives two media with different
    // tracking ids.
    HRESULT STDMETHODCALLTYPE add(BSTR url, IWMPMedia** media) override
    {
        Journal({L"add", Text(url)});
        size_t index = m_state->library->AddMedia(Text(url));
        m_state->library->Save();
        return NewFakeMedia(m_state, index, media);
    }
    // The journal records the count at this moment; the returned view reads the count again on
    // each call.
    HRESULT STDMETHODCALLTYPE getAll(IWMPPlaylist** all) override
    {
        Journal({L"getAll", std::to_wstring(m_state->library->media.size())});
        return ReturnObject(all, new CFakePlaylist(m_state, 0, true));
    }

private:
    std::shared_ptr<CFakeState> m_state;
};

// Holds the playlist indices found when getByName ran; playlists added later do not appear.
class CFakePlaylistArray final : public TFakeObject<CStubIWMPPlaylistArray, IWMPPlaylistArray> {
public:
    CFakePlaylistArray(std::shared_ptr<CFakeState> state, std::vector<size_t> playlists)
        : m_state(std::move(state)), m_playlists(std::move(playlists))
    {
    }
    HRESULT STDMETHODCALLTYPE get_count(LONG* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = static_cast<LONG>(m_playlists.size());
        return S_OK;
    }
    // A negative or too large index is refused before it can reach the vector.
    HRESULT STDMETHODCALLTYPE Item(LONG index, IWMPPlaylist** playlist) override
    {
        if (index < 0 || static_cast<size_t>(index) >= m_playlists.size())
            return E_INVALIDARG;
        return NewFakePlaylist(m_state, m_playlists[index], playlist);
    }

private:
    std::shared_ptr<CFakeState> m_state;
    std::vector<size_t> m_playlists;
};

class CFakePlaylistCollection final
    : public TFakeObject<CStubIWMPPlaylistCollection, IWMPPlaylistCollection> {
public:
    explicit CFakePlaylistCollection(std::shared_ptr<CFakeState> state) : m_state(std::move(state)) {}

    // The name need not be new, so getByName can later find several playlists of one name.
    HRESULT STDMETHODCALLTYPE newPlaylist(BSTR name, IWMPPlaylist** playlist) override
    {
        Journal({L"newPlaylist", Text(name)});
        m_state->library->playlists.push_back({Text(name), {}});
        m_state->library->Save();
        return NewFakePlaylist(m_state, m_state->library->playlists.size() - 1, playlist);
    }
    // Compares names exactly and keeps every match in library order. No match still returns an
    // array, with a count of 0.
    HRESULT STDMETHODCALLTYPE getByName(BSTR name, IWMPPlaylistArray** found) override
    {
        std::vector<size_t> matches;
        const auto& playlists = m_state->library->playlists;
        for (size_t i = 0; i < playlists.size(); ++i) {
            if (playlists[i].name == Text(name))
                matches.push_back(i);
        }
        Journal({L"getByName", Text(name), std::to_wstring(matches.size())});
        return ReturnObject(found, new CFakePlaylistArray(m_state, matches));
    }

private:
    std::shared_ptr<CFakeState> m_state;
};

} // namespace

// A null or foreign media gives false and leaves index unchanged.
bool FakeMediaIndex(IWMPMedia* media, size_t& index)
{
    auto* fake = dynamic_cast<CFakeMedia*>(media);
    if (fake == nullptr)
        return false;
    index = fake->Index();
    return true;
}

HRESULT NewFakeMedia(const std::shared_ptr<CFakeState>& state, size_t index, IWMPMedia** media)
{
    return ReturnObject(media, new CFakeMedia(state, index));
}

HRESULT NewFakeMediaCollection(const std::shared_ptr<CFakeState>& state, IWMPMediaCollection** collection)
{
    return ReturnObject(collection, new CFakeMediaCollection(state));
}

HRESULT NewFakePlaylistCollection(const std::shared_ptr<CFakeState>& state,
                                  IWMPPlaylistCollection** collection)
{
    return ReturnObject(collection, new CFakePlaylistCollection(state));
}

HRESULT NewFakePlaylist(const std::shared_ptr<CFakeState>& state, size_t index, IWMPPlaylist** playlist)
{
    return ReturnObject(playlist, new CFakePlaylist(state, index, false));
}

// A null or foreign playlist is journalled as "?".
std::wstring FakePlaylistName(IWMPPlaylist* playlist)
{
    auto* fake = dynamic_cast<CFakePlaylist*>(playlist);
    return fake != nullptr ? fake->Name() : L"?";
}

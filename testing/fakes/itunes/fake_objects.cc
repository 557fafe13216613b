/*
 * Serves a scripted media library through dispatch objects that all read and write one
 * process-wide library, g_library, by index. CreateFakeLibrary must run first: it builds source 0
 * with the library playlist at index 0, and adding files and creating playlists rely on both. The
 * application object hands out sources, playlists and the library playlist. A source hands out its
 * playlists, a playlist adds files and returns an operation status, and that status hands out
 * tracks. Each object is new for each call and holds only indices, so the vectors may grow between
 * calls without any object keeping a pointer into moved storage.
 */
#include "testing/fakes/itunes/fake_objects.h"

#include "testing/fakes/itunes/fake_dispatch.h"
#include "testing/fakes/itunes/fake_ids.h"
#include "testing/fakes/itunes/fake_journal.h"

namespace {

CFakeLibrary g_library;

// A null result slot is skipped but the call still succeeds, so callers that ignore the value work
// too.
HRESULT ReturnBool(VARIANT* result, bool value)
{
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

// The new BSTR is sized by the string's length rather than by a terminating zero, and it belongs
// to whoever receives the VARIANT.
HRESULT ReturnText(VARIANT* result, const std::wstring& text)
{
    if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    return S_OK;
}

class CTrack : public CFakeObject {
public:
    explicit CTrack(size_t track) : CFakeObject(L"Track"), m_track(track) {}

protected:
    // Looks the track up on every call instead of keeping a reference, because adding a file may
    // grow the track vector and move its elements. Location can only be read, Comment, Album,
    // TrackNumber and TrackCount can be set, and Album can also be read.
    HRESULT Call(const CCall& call) override
    {
        CFakeTrack& track = g_library.tracks[m_track];
        if (call.member == L"Location" && call.IsGet())
            return ReturnText(call.result, track.location);
        // A put of any other member, Location included, is reported as not found.
        if (call.IsPut()) {
            if (call.member == L"Comment")
                track.comment = call.Text(0);
            else if (call.member == L"Album")
                track.album = call.Text(0);
            else if (call.member == L"TrackNumber")
                track.number = call.Number(0);
            else if (call.member == L"TrackCount")
                track.count = call.Number(0);
            else
                return DISP_E_MEMBERNOTFOUND;
            return S_OK;
        }
        if (call.member == L"Album" && call.IsGet())
            return ReturnText(call.result, track.album);
        // Artwork and playback are accepted as no-ops, whatever the call kind.
        if (call.member == L"AddArtworkFromFile" || call.member == L"Play")
            return S_OK;
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    size_t m_track;
};

class CTrackCollection : public CFakeObject {
public:
    explicit CTrackCollection(std::vector<size_t> tracks) : CFakeObject(L"Tracks"), m_tracks(std::move(tracks)) {}

protected:
    HRESULT Call(const CCall& call) override
    {
        // Each item is a new track object over the stored library index, not over a position in
        // the whole library.
        return CollectionCall(call, m_tracks.size(), [this](size_t i) { return new CTrack(m_tracks[i]); });
    }

private:
    std::vector<size_t> m_tracks;
};

class COperationStatus : public CFakeObject {
public:
    explicit COperationStatus(std::vector<size_t> tracks)
        : CFakeObject(L"Status"), m_tracks(std::move(tracks)), m_pollsLeft(Script().inProgressPolls) {}

protected:
    HRESULT Call(const CCall& call) override
    {
        // Reports running while polls remain and uses up one per query. With inProgressPolls at 2
        // the answers are true, true, then false from then on; zero or less gives false at once.
        if (call.member == L"InProgress") {
            bool running = m_pollsLeft > 0;
            if (running)
                --m_pollsLeft;
            return ReturnBool(call.result, running);
        }
        if (call.member == L"Tracks") {
            // Lists the tracks this operation touched, which for AddFile is the one added file.
            ReturnObject(call, new CTrackCollection(m_tracks));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    std::vector<size_t> m_tracks;
    int m_pollsLeft;
};

// The track of a file: the one already in the library, or a new one.
size_t TrackForFile(const std::wstring& path)
{
    std::wstring location = path;
    // With a media folder set, the file is taken as moved there under its own name: mediaFolder
    // C:\Media and path D:\in\a.mp3 give C:\Media\a.mp3. A path with no slash yields npos, and
    // npos + 1 wraps to 0, so the whole path is kept as the name.
    if (!g_library.mediaFolder.empty())
        location = g_library.mediaFolder + L"\\" + path.substr(path.find_last_of(L"\\/") + 1);
    // A track matches by either its relocated or its given path, compared case-insensitively, so
    // adding one file twice reuses its track.
    for (size_t i = 0; i < g_library.tracks.size(); ++i) {
        if (::lstrcmpiW(g_library.tracks[i].location.c_str(), location.c_str()) == 0 ||
            ::lstrcmpiW(g_library.tracks[i].location.c_str(), path.c_str()) == 0)
            return i;
    }
    // A new track also joins playlist 0, the library playlist, which CreateFakeLibrary must
    // already have made.
    g_library.tracks.push_back(CFakeTrack{location});
    g_library.playlists[0].tracks.push_back(g_library.tracks.size() - 1);
    return g_library.tracks.size() - 1;
}

class CPlaylist : public CFakeObject {
public:
    // Only user playlists report the user-playlist type name and answer to the user-playlist
    // interface; the library playlist does neither.
    explicit CPlaylist(size_t playlist)
        : CFakeObject(g_library.playlists[playlist].user ? L"UserPlaylist" : L"LibraryPlaylist"), m_playlist(playlist)
    {
    }

protected:
    bool AnswersAs(REFIID iid) const override
    {
        return g_library.playlists[m_playlist].user && iid == kIITUserPlaylist;
    }

    HRESULT Call(const CCall& call) override
    {
        if (call.member == L"Name")
            return ReturnText(call.result, g_library.playlists[m_playlist].name);
        if (call.member == L"AddFile") {
            size_t track = TrackForFile(call.Text(0));
            CFakePlaylist& playlist = g_library.playlists[m_playlist];
            // User playlists take the track on every add, so adding a file twice lists it twice.
            // The library playlist already received new tracks inside TrackForFile.
            if (playlist.user)
                playlist.tracks.push_back(track);
            // With noStatus the call succeeds but leaves the result untouched, so no status object
            // comes back.
            if (Script().noStatus)
                return S_OK;
            ReturnObject(call, new COperationStatus({track}));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    size_t m_playlist;
};

class CPlaylistCollection : public CFakeObject {
public:
    explicit CPlaylistCollection(size_t source) : CFakeObject(L"Playlists"), m_source(source) {}

protected:
    HRESULT Call(const CCall& call) override
    {
        const std::vector<size_t>& playlists = g_library.sources[m_source].playlists;
        // Names are compared exactly and case-sensitively, within this source only. The first
        // match wins, and no match yields a null object with S_OK rather than an error.
        if (call.member == L"ItemByName") {
            std::wstring name = call.Text(0);
            for (size_t playlist : playlists) {
                if (g_library.playlists[playlist].name == name) {
                    ReturnObject(call, new CPlaylist(playlist));
                    return S_OK;
                }
            }
            ReturnObject(call, nullptr);
            return S_OK;
        }
        return CollectionCall(call, playlists.size(), [&](size_t i) { return new CPlaylist(playlists[i]); });
    }

private:
    size_t m_source;
};

class CSource : public CFakeObject {
public:
    explicit CSource(size_t source) : CFakeObject(L"Source"), m_source(source) {}

protected:
    HRESULT Call(const CCall& call) override
    {
        if (call.member == L"Name")
            return ReturnText(call.result, g_library.sources[m_source].name);
        if (call.member == L"Playlists") {
            ReturnObject(call, new CPlaylistCollection(m_source));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    size_t m_source;
};

class CSourceCollection : public CFakeObject {
public:
    CSourceCollection() : CFakeObject(L"Sources") {}

protected:
    HRESULT Call(const CCall& call) override
    {
        // Each item wraps the source's position in g_library.sources.
        return CollectionCall(call, g_library.sources.size(), [](size_t i) { return new CSource(i); });
    }
};

// Appends the playlist to the global list, files its index under the given source and returns that
// index.
size_t AddPlaylist(size_t source, const std::wstring& name, bool user)
{
    g_library.playlists.push_back(CFakePlaylist{name, user, {}});
    g_library.sources[source].playlists.push_back(g_library.playlists.size() - 1);
    return g_library.playlists.size() - 1;
}

class CApplication : public CFakeObject {
public:
    CApplication() : CFakeObject(L"Application") {}

protected:
    bool AnswersAs(REFIID iid) const override { return iid == kIiTunes; }

    HRESULT Call(const CCall& call) override
    {
        // The library playlist is always playlist 0.
        if (call.member == L"LibraryPlaylist") {
            ReturnObject(call, new CPlaylist(0));
            return S_OK;
        }
        if (call.member == L"Sources") {
            ReturnObject(call, new CSourceCollection());
            return S_OK;
        }
        if (call.member == L"CreatePlaylist") {
            // New playlists are user playlists in source 0, and duplicate names are allowed;
            // ItemByName then finds the earliest one.
            ReturnObject(call, new CPlaylist(AddPlaylist(0, call.Text(0), true)));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
};

} // namespace

void CreateFakeLibrary()
{
    // The whole library is replaced, so each run starts from the script alone.
    g_library = CFakeLibrary{};
    g_library.mediaFolder = Script().mediaFolder;
    g_library.sources.push_back(CFakeSource{L"Library", {}});
    // Playlist 0 must be the library playlist, because LibraryPlaylist and TrackForFile both
    // assume it.
    AddPlaylist(0, L"Library", false);
    for (const std::wstring& name : Script().extraSources)
        g_library.sources.push_back(CFakeSource{name, {}});
    // Script sources are numbered from 1, and 1 is the built-in Library. With one extra source,
    // (2, "Mix") lands in that source, while (3, ...) and (0, ...) are dropped.
    for (const auto& [source, name] : Script().playlists) {
        if (source >= 1 && source <= static_cast<int>(g_library.sources.size()))
            AddPlaylist(source - 1, name, true);
    }
}

IDispatch* NewFakeApplication() { return new CApplication(); }

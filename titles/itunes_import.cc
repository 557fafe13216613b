/*
 * Imports a finished title into iTunes through its automation server. ImportIntoITunes returns 1
 * without importing when iTunes is absent, or when the path marks an old-format title, for which
 * it shows the format warning. Otherwise it makes sure iTunes runs, reports progress and calls
 * AddToITunes. That function adds the file to the library, then adds the reported track location
 * to the playlist named kPlaylistName, found in any source or created once, and may play the last
 * track. The result is 1 when either add gave a status object, otherwise 0, and also 0 on an
 * exception.
 */
#include "titles/itunes_import.h"

#include "app/log.h"
#include "app/settings_values.h"
#include "app/timed_step.h"
#include "titles/automation_call.h"
#include "titles/format_warning.h"
#include "titles/import_session.h"
#include "titles/itunes_ids.h"
#include "titles/itunes_tracks.h"
#include "titles/quorva_manager_resource_ids.h"
#include "win/text.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr const wchar_t kPlaylistName[] = L"Quorva";

bool IsFormatOneTitle(const std::wstring& path)
{
    // The match ignores case and finds the marker anywhere in the path, so a folder name
    // containing "_REV1" also counts.
    std::wstring lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower.find(L"_rev1") != std::wstring::npos;
}

// The playlist "Quorva" in the first source that has one.
ComPtr<IDispatch> FindQuorvaPlaylist(IDispatch* application)
{
    ComPtr<IDispatch> sources;
    HRESULT hr = GetObjectProperty(application, L"Sources", {}, sources);
    if (FAILED(hr)) {
        LogPrint(L"IiTunes::get_Sources returned 0x%08x", hr);
        return nullptr;
    }
    long count = 0;
    if (!sources || FAILED(GetLongProperty(sources.Get(), L"Count", count)))
        return nullptr;
    // Items of the source collection are numbered from 1. A failing source is logged and skipped,
    // and the search ends at the first source whose playlists hold the name.
    for (long index = 1; index <= count; ++index) {
        ComPtr<IDispatch> source;
        hr = GetObjectProperty(sources.Get(), L"Item", Arguments(index), source);
        if (FAILED(hr)) {
            LogPrint(L"IITSourceCollection::get_Item returned 0x%08x for index = %d", hr, index);
            continue;
        }
        ComPtr<IDispatch> playlists;
        hr = GetObjectProperty(source.Get(), L"Playlists", {}, playlists);
        if (FAILED(hr)) {
            LogPrint(L"IITSource::get_Playlists returned 0x%08x", hr);
            continue;
        }
        ComPtr<IDispatch> playlist;
        if (playlists && SUCCEEDED(GetObjectProperty(playlists.Get(), L"ItemByName",
                                                     Arguments(std::wstring(kPlaylistName)), playlist)) &&
            playlist)
            return playlist;
    }
    return nullptr;
}

// The playlist, created once: a playlist the user deleted after that stays
// deleted.
ComPtr<IDispatch> FindOrCreateQuorvaPlaylist(IDispatch* application)
{
    ComPtr<IDispatch> playlist = FindQuorvaPlaylist(application);
    if (playlist)
        return playlist;
    LogPrint(L"Quorva Playlist not found");
    // A setting of 0 means creation never succeeded, so creation is tried until it first succeeds.
    if (GetSetting(Settings::ITunesPlayListCreated) == 0) {
        HRESULT hr = CallObjectMethod(application, L"CreatePlaylist", Arguments(std::wstring(kPlaylistName)),
                                      playlist);
        if (FAILED(hr)) {
            LogPrint(L"Failed to create playlist. CreatePlaylist returned 0x%08x", hr);
        } else {
            // Only a playlist that exists counts as created: after a failure
            // the next import tries again.
            SetSetting(Settings::ITunesPlayListCreated, 1);
            LogPrint(L"Creating Quorva Playlist");
        }
    }
    if (!playlist)
        LogPrint(L"Quorva Playlist not found and not created. File is not added to playlist");
    return playlist;
}

// Adds a file to the library or a playlist and waits until iTunes is done;
// the status object, or null when the add gave none.
ComPtr<IDispatch> AddFile(IDispatch* target, const std::wstring& file, HRESULT& hr)
{
    // hr is handed back for the caller's log. The wait and NoteITunesImport happen only when a
    // status object came back, which is what the callers treat as a successful add.
    ComPtr<IDispatch> operation;
    hr = CallObjectMethod(target, L"AddFile", Arguments(file), operation);
    if (operation) {
        WaitForITunesOperation(operation.Get());
        NoteITunesImport();
    }
    return operation;
}

bool AddToITunes(const std::wstring& titlePath, const std::wstring& coverImagePath, const CTitleRecord& title,
                 bool play)
{
    ComPtr<IDispatch> application;
    HRESULT hr = ::CoCreateInstance(kITunesAppClass, nullptr, CLSCTX_ALL, kITunesAppInterface,
                                    reinterpret_cast<void**>(application.GetAddressOf()));
    if (FAILED(hr)) {
        LogPrint(L"Create instance for iTunes returned 0x%08x", hr);
        return false;
    }

    bool added = false;
    ComPtr<IDispatch> lastTrack;
    // The playlist add uses the location of the first track the library add reports. It falls back
    // to titlePath when there is no such track or the library add failed.
    std::wstring location = titlePath;
    ComPtr<IDispatch> library;
    hr = GetObjectProperty(application.Get(), L"LibraryPlaylist", {}, library);
    if (FAILED(hr))
        LogPrint(L"iTunesApp::get_LibraryPlaylist returned 0x%08x", hr);
    // Without a library playlist, the file goes only to the playlist.
    if (library) {
        LogPrint(L"Importing file \"%s\" into iTunes...", titlePath.c_str());
        ComPtr<IDispatch> operation = AddFile(library.Get(), titlePath, hr);
        if (FAILED(hr))
            LogPrint(L"IITLibraryPlaylist::raw_AddFile returned 0x%08x for the file \"%s\"", hr, titlePath.c_str());
        if (operation) {
            std::wstring first = FirstTrackLocation(operation.Get());
            if (!first.empty())
                location = first;
            added = true;
            // lastTrack is handed to each property update and is what Play is later called on.
            SetITunesTrackProperties(operation.Get(), title, titlePath, coverImagePath, lastTrack);
        } else {
            LogPrint(L"pStatus is NULL: file \"%s\"", titlePath.c_str());
        }
    }

    ComPtr<IDispatch> playlist = FindOrCreateQuorvaPlaylist(application.Get());
    ComPtr<IDispatch> userPlaylist;
    // The found playlist must also offer the user playlist interface, the kind that takes added
    // files; otherwise the playlist step is skipped.
    if (playlist && SUCCEEDED(playlist->QueryInterface(kITunesUserPlaylistInterface,
                                                        reinterpret_cast<void**>(userPlaylist.GetAddressOf())))) {
        ComPtr<IDispatch> operation = AddFile(userPlaylist.Get(), location, hr);
        if (FAILED(hr))
            LogPrint(L"IITUserPlaylist::AddFile returned 0x%08x for the file \"%s\"", hr, location.c_str());
        if (operation) {
            added = true;
            SetITunesTrackProperties(operation.Get(), title, titlePath, coverImagePath, lastTrack);
        }
    }

    if (play && lastTrack) {
        hr = CallMethod(lastTrack.Get(), L"Play", {});
        if (FAILED(hr))
            LogPrint(L"IITTrack::Play failed with error 0x%08x", hr);
    }
    return added;
}

} // namespace

int ImportIntoITunes(IQDMDownloadStatus* status, const std::wstring& titlePath,
                     const std::wstring& coverImagePath, const CTitleRecord& title, bool play)
{
    CTimedStep step(FormatPlatform(L"Importing into iTunes: file - \"%s\".", titlePath.c_str()));
    if (!IsITunesPresent()) {
        LogPrint(L"iTunes is not present. File \"%s\" cannot be imported into iTunes", titlePath.c_str());
        return 1;
    }
    // Old-format titles are not imported, and the call still returns 1. The warning appears only
    // when a window has been installed.
    if (IsFormatOneTitle(titlePath)) {
        ShowFormatWarning(L"iTunes");
        return 1;
    }
    // iTunes is started before the status text changes. status may be null, in which case no
    // progress is shown.
    EnsureITunesRunning(status);
    if (status)
        status->SetStatus(IDS_IMPORTING_INTO, L"iTunes");
    try {
        // Only this import's own add counts: a title that did not go in is
        // reported even when an earlier one of this process did.
        return AddToITunes(titlePath, coverImagePath, title, play) ? 1 : 0;
    } catch (...) {
        // Any exception thrown by the automation calls ends the import with 0.
        LogPrint(L"Exception during import to iTunes");
        return 0;
    }
}

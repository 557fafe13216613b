/*
 * Puts a title file into the player's library and a named playlist through a player control hosted
 * remotely in this process. ImportIntoWMP reads the duplicate setting and returns early when the
 * player is older than version 10 or the file is of the old format. ImportWithPlayer then creates
 * the control, then finds or adds the library media, sets its attributes and album art, finds or
 * creates the playlist and appends the media. It can then hand the media to the full player. Each
 * failure is logged and ends the chain with 0. The COM pointers are locals declared after the
 * control, so they are released before it.
 */
#include "titles/wmp_import.h"

#include "app/log.h"
#include "app/settings_values.h"
#include "app/timed_step.h"
#include "titles/format_warning.h"
#include "titles/quorva_manager_resource_ids.h"
#include "titles/wmp_bstr.h"
#include "titles/wmp_media_attributes.h"
#include "titles/wmp_remote_control.h"
#include "win/shell_folders.h"
#include "win/text.h"

namespace {

const wchar_t kPlayerName[] = L"Windows Media Player";

// The first media of the list whose file is path, ignoring case.
ComPtr<IWMPMedia> FindMediaBySource(IWMPPlaylist* list, const std::wstring& path)
{
    LONG count = 0;
    // A null list or a failed count ends the search with no match, so the caller adds the file
    // instead.
    if (list == nullptr || FAILED(list->get_count(&count)))
        return nullptr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IWMPMedia> media;
        CBstr source;
        // An entry whose item or source cannot be read is skipped, and the search goes on with the
        // next index.
        if (FAILED(list->get_Item(i, media.GetAddressOf())) || !media ||
            FAILED(media->get_sourceURL(source.Receive())))
            continue;
        if (IsSamePath(source.Text(), path))
            return media;
    }
    return nullptr;
}

// The media of the file in the library: found there when duplicates are
// searched, else added. Null after a logged failure to add.
ComPtr<IWMPMedia> LibraryMedia(IWMPMediaCollection* collection, const std::wstring& path,
                               bool searchDuplicates)
{
    ComPtr<IWMPPlaylist> all;
    // A failed getAll is only logged: all stays null, FindMediaBySource then finds nothing, and
    // the file is added.
    HRESULT hr = collection->getAll(all.GetAddressOf());
    if (FAILED(hr))
        LogPrint(L"getAll failed with error 0x%08x", hr);
    if (searchDuplicates) {
        if (ComPtr<IWMPMedia> existing = FindMediaBySource(all.Get(), path)) {
            LogPrint(L"media \"%s\" already exists in MC", path.c_str());
            return existing;
        }
    }
    ComPtr<IWMPMedia> media;
    // The temporary CBstr lives to the end of the full expression, so its BSTR stays valid for the
    // whole add call.
    hr = collection->add(CBstr(path).Get(), media.GetAddressOf());
    if (FAILED(hr) || !media) {
        LogPrint(L"add (bstrFilename, &media) failed with error 0x%08x. bstrFilename = %s",
                 FAILED(hr) ? hr : E_POINTER, path.c_str());
        return nullptr;
    }
    LogPrint(L"media \"%s\" has been successfully added to MC", path.c_str());
    return media;
}

// The playlist of that name, created when the player has none. Null after
// a logged failure to create it.
ComPtr<IWMPPlaylist> NamedPlaylist(IWMPPlaylistCollection* playlists, const std::wstring& name)
{
    ComPtr<IWMPPlaylistArray> found;
    LONG count = 0;
    // Several playlists may share the name. Only the first one is used, and an empty array counts
    // as none.
    if (SUCCEEDED(playlists->getByName(CBstr(name).Get(), found.GetAddressOf())) && found &&
        SUCCEEDED(found->get_count(&count)) && count > 0) {
        LogPrint(L"Playlist \"%s\" already exists in PC", name.c_str());
        ComPtr<IWMPPlaylist> playlist;
        HRESULT hr = found->Item(0, playlist.GetAddressOf());
        if (SUCCEEDED(hr) && playlist) {
            LogPrint(L"Playlist \"%s\" has been successfully retrieved from PC", name.c_str());
            return playlist;
        }
        // After a failed Item call the code falls through and creates a further playlist of the
        // same name.
        LogPrint(L"item(0, &pl) failed with error 0x%08x", FAILED(hr) ? hr : E_POINTER);
    }
    ComPtr<IWMPPlaylist> created;
    HRESULT hr = playlists->newPlaylist(CBstr(name).Get(), created.GetAddressOf());
    if (FAILED(hr) || !created) {
        LogPrint(L"newPlaylist(\"%s\", ) failed with error 0x%08x", name.c_str(),
                 FAILED(hr) ? hr : E_POINTER);
        return nullptr;
    }
    LogPrint(L"Playlist \"%s\" has been successfully added to PC", name.c_str());
    return created;
}

bool AddToPlaylist(IWMPPlaylist* playlist, IWMPMedia* media, const std::wstring& path,
                   const std::wstring& name, bool searchDuplicates)
{
    // The duplicate test looks at the playlist's own items by source path. A match counts as
    // success, and nothing is appended.
    if (searchDuplicates && FindMediaBySource(playlist, path)) {
        LogPrint(L"Media \"%s\" already exists in Playlist \"%s\"", path.c_str(), name.c_str());
        return true;
    }
    HRESULT hr = playlist->appendItem(media);
    if (FAILED(hr)) {
        LogPrint(L"appendItem failed to add media \"%s\" to playlist \"%s\". Error 0x%08x",
                 path.c_str(), name.c_str(), hr);
        return false;
    }
    LogPrint(L"Media \"%s\" has been successfully added to Playlist \"%s\"", path.c_str(), name.c_str());
    return true;
}

// Hands the media to the full player, unless it is busy with another media
// and the user did not ask to play this one.
void StartInPlayer(IWMPPlayer4* player, IWMPPlaylist* playlist, IWMPMedia* media, bool play)
{
    ComPtr<IWMPMedia> current;
    // The result is not checked: on failure current stays null, and the player is then treated as
    // idle.
    player->get_currentMedia(current.GetAddressOf());
    if (current && !play)
        return;
    ComPtr<IWMPSettings> settings;
    // autoStart is turned off, so choosing the media below does not start playback by itself. Only
    // controls->play does, when play is set.
    if (SUCCEEDED(player->get_settings(settings.GetAddressOf())) && settings)
        settings->put_autoStart(VARIANT_FALSE);
    // The playlist is set before the media, so the title is the last current item chosen.
    player->put_currentPlaylist(playlist);
    player->put_currentMedia(media);
    ComPtr<IWMPPlayerApplication> application;
    // This brings up the full player application for the remotely run control.
    if (SUCCEEDED(player->get_playerApplication(application.GetAddressOf())) && application)
        application->switchToPlayerApplication();
    ComPtr<IWMPControls> controls;
    if (FAILED(player->get_controls(controls.GetAddressOf())) || !controls)
        return;
    ComPtr<IWMPMedia> currentItem;
    controls->currentItem(currentItem.GetAddressOf());
    // The current item is set only when the controls report none, so an item the player already
    // holds is kept.
    if (!currentItem)
        controls->put_currentItem(media);
    if (play)
        controls->play();
}

int ImportWithPlayer(IQDMDownloadStatus* status, const std::wstring& playlistName,
                     const std::wstring& titlePath, const CTitleRecord& title,
                     const std::wstring& coverImagePath, bool start, bool play, bool searchDuplicates)
{
    // status is optional. Each report is skipped when it is null.
    if (status != nullptr)
        status->SetStatus(IDS_IMPORTING_INTO, kPlayerName);
    CRemoteWMPControl control;
    HRESULT hr = control.Create();
    if (FAILED(hr)) {
        LogPrint(L"CreateRemoteWMPControl failed with error 0x%08x", hr);
        return 0;
    }
    if (status != nullptr)
        status->SetStatus(IDS_IMPORTING_INTO, kPlayerName);
    LogPrint(L"CreateRemoteWMPControl succeeded");
    // The pointer is owned by control and is valid only while control lives, that is, to the end
    // of this function.
    IWMPPlayer4* player = control.Player();

    ComPtr<IWMPMediaCollection> collection;
    hr = player->get_mediaCollection(collection.GetAddressOf());
    if (FAILED(hr) || !collection) {
        LogPrint(L"get_mediaCollection failed with error 0x%08x", FAILED(hr) ? hr : E_POINTER);
        return 0;
    }
    ComPtr<IWMPMedia> media = LibraryMedia(collection.Get(), titlePath, searchDuplicates);
    if (!media)
        return 0;
    // Besides the attributes, this writes the album-art file. The tracking identifier it returns
    // is not needed here.
    SetMediaAttributes(media.Get(), title, coverImagePath);

    ComPtr<IWMPPlaylistCollection> playlists;
    hr = player->get_playlistCollection(playlists.GetAddressOf());
    if (FAILED(hr) || !playlists) {
        LogPrint(L"get_playlistCollection failed with error 0x%08x", FAILED(hr) ? hr : E_POINTER);
        return 0;
    }
    ComPtr<IWMPPlaylist> playlist = NamedPlaylist(playlists.Get(), playlistName);
    // A failed append returns 0, yet the media added to the library stays there.
    if (!playlist ||
        !AddToPlaylist(playlist.Get(), media.Get(), titlePath, playlistName, searchDuplicates))
        return 0;
    if (start)
        StartInPlayer(player, playlist.Get(), media.Get(), play);
    return 1;
}

} // namespace

int ImportIntoWMP(IQDMDownloadStatus* status, const std::wstring& playlistName,
                  const std::wstring& titlePath, const CTitleRecord& title,
                  const std::wstring& coverImagePath, bool start, bool play)
{
    // A nonzero AllowDuplicatedImports value turns on the search for an existing media in the
    // library and in the playlist.
    bool searchDuplicates = GetSettingDword(L"", Settings::AllowDuplicatedImports.name,
                                            Settings::AllowDuplicatedImports.defaultValue) != 0;
    // step lives until the function returns, so it spans every branch below, the early returns
    // included.
    CTimedStep step(FormatPlatform(
        L"Importing into WMP: file - \"%s\". bStartWMP - %d, bAllowDuplicatedImports - %d",
        titlePath.c_str(), start ? 1 : 0, searchDuplicates ? 1 : 0));
    if (!IsWMP10OrLaterInstalled()) {
        LogPrint(L"WMP 10 or higher is not installed");
        // A missing or older player counts as nothing to do, so the result is 1 and not a failure.
        return 1;
    }
    // Titles of the old format do not play in the player.
    if (titlePath.find(L"_rev1") != std::wstring::npos) {
        // The test is case-sensitive and matches anywhere in the path. For example
        // "D:\books\tale_rev1.qa" matches, and so does a folder named "x_rev1".
        ShowFormatWarning(kPlayerName);
        return 1;
    }
    return ImportWithPlayer(status, playlistName, titlePath, title, coverImagePath, start, play,
                            searchDuplicates);
}

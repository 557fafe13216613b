#pragma once
// Media, playlists and the library's collections of the stand-in.
#include "testing/fakes/wmp/fake_journal.h"
#include "testing/fakes/wmp/fake_library.h"
#include "testing/fakes/wmp/fake_object.h"

#include <memory>

struct CFakeState {
    CFakeConfig config;
    std::shared_ptr<CFakeLibrary> library;
};

// The library index of a media handed out by the stand-in; false for a
// media of someone else.
bool FakeMediaIndex(IWMPMedia* media, size_t& index);

HRESULT NewFakeMedia(const std::shared_ptr<CFakeState>& state, size_t index, IWMPMedia** media);
HRESULT NewFakeMediaCollection(const std::shared_ptr<CFakeState>& state, IWMPMediaCollection** collection);
HRESULT NewFakePlaylistCollection(const std::shared_ptr<CFakeState>& state,
                                  IWMPPlaylistCollection** collection);
// A named playlist of the library by its index.
HRESULT NewFakePlaylist(const std::shared_ptr<CFakeState>& state, size_t index, IWMPPlaylist** playlist);
// The name the journal gives a playlist (its name, or "?" for others).
std::wstring FakePlaylistName(IWMPPlaylist* playlist);

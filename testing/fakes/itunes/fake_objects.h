#pragma once
// The stand-in's library: tracks, playlists and sources, kept for the life
// of the process, and the application object that opens it.
#include <oaidl.h>
#include <string>
#include <vector>

struct CFakeTrack {
    std::wstring location;
    std::wstring album;
    std::wstring comment;
    long number = 0;
    long count = 0;
};

struct CFakePlaylist {
    std::wstring name;
    bool user = true;              // the library playlist is not a user playlist
    std::vector<size_t> tracks;    // indices into the library's tracks
};

struct CFakeSource {
    std::wstring name;
    std::vector<size_t> playlists; // indices into the playlists
};

struct CFakeLibrary {
    std::vector<CFakeTrack> tracks;
    std::vector<CFakePlaylist> playlists;
    std::vector<CFakeSource> sources;
    // Where added files end up, when the script moves them into a media
    // folder as iTunes may; empty: they stay where they are.
    std::wstring mediaFolder;
};

// Builds the library the script describes: the source "Library" with the
// library playlist first, then the script's sources and playlists.
void CreateFakeLibrary();

// A new application object, with one reference.
IDispatch* NewFakeApplication();

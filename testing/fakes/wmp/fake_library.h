#pragma once
// The stand-in's media library and playlists, kept in a file so that they
// outlive the control, the DLL and the process, as the real library does.
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CFakeMediaItem {
    std::wstring source;
    std::wstring trackingId;
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
};

struct CFakePlaylistItem {
    std::wstring name;
    std::vector<size_t> media;
};

class CFakeLibrary {
public:
    // An empty library when the file does not exist yet.
    static std::shared_ptr<CFakeLibrary> Load(const std::wstring& path);
    void Save() const;

    size_t AddMedia(const std::wstring& source);
    std::wstring Attribute(size_t media, const std::wstring& name) const;
    void SetAttribute(size_t media, const std::wstring& name, const std::wstring& value);

    std::vector<CFakeMediaItem> media;
    std::vector<CFakePlaylistItem> playlists;

private:
    std::wstring m_path;
};

#pragma once
// The download list in the registry: one sub-key per entry under the
// settings sub-key "Downloads", named "<index>_<product>_<codec>_<user>".
#include "download/descriptor_record.h"

#include <windows.h>
#include <map>
#include <string>
#include <vector>

class CDownloadEntry;

extern const wchar_t kDownloadsSubPath[];

std::wstring EntryKeyName(int index, const DescriptorRecord& record);
bool LoadEntry(HKEY downloads, const std::wstring& keyName, CDownloadEntry& entry);
// The title part of a sub-key's name, after its index: two sub-keys with
// the same title part name the same title.
std::wstring TitleOfKeyName(const std::wstring& keyName);

// What one sub-key holds.
struct CSavedValues {
    std::wstring descriptorPath, status, finalPath;
    DWORD totalBytes = 0, bytesDownloaded = 0, startDownloadSize = 0, percentCompleted = 0;
    bool cancelled = false, paused = false, downloaded = false, error = false;
    DWORD downloadTime = 0;
    bool operator==(const CSavedValues& other) const;
};

// The list as saved: the bottom row is index 1, the top row the highest.
// The first save writes every entry and removes every other sub-key; later
// ones write only the sub-keys whose name or values changed since, then
// remove those of entries that are gone, so that a save after one change
// costs one write, not one per entry, and an interruption at any moment
// still leaves a readable list. Sub-keys named in kept stay until an entry
// of their title is in the list.
class CDownloadListStore {
public:
    // False when nothing could be saved.
    bool Save(const std::vector<CDownloadEntry*>& entries, std::vector<std::wstring>& kept);

private:
    std::map<std::wstring, CSavedValues> m_written;
    bool m_wholeListWritten = false;
};

// Each saved sub-key with its descriptor path and final file, in saved
// order (index 1, the bottom row, first). Of several sub-keys of one title,
// which an interrupted save can leave, only the first is read.
struct CSavedDownload {
    int index = 0;
    std::wstring keyName;
    std::wstring descriptorPath;
    std::wstring finalPath;
};
std::vector<CSavedDownload> ReadSavedDownloads();

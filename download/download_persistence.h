#pragma once
// The download list in the registry: one sub-key per entry under the
// settings sub-key "Downloads", named "<index>_<product>_<codec>_<user>".
#include "download/descriptor_record.h"

#include <windows.h>
#include <string>
#include <vector>

class CDownloadEntry;

extern const wchar_t kDownloadsSubPath[];

std::wstring EntryKeyName(int index, const DescriptorRecord& record);
bool SaveEntry(HKEY downloads, int index, const CDownloadEntry& entry);
bool LoadEntry(HKEY downloads, const std::wstring& keyName, CDownloadEntry& entry);
// The title part of a sub-key's name, after its index: two sub-keys with
// the same title part name the same title.
std::wstring TitleOfKeyName(const std::wstring& keyName);

// Writes the entries (bottom row first, as index 1) and then removes the
// sub-keys that no longer name an entry, except those named in kept whose
// title no entry has. False when nothing could be saved.
bool SaveDownloadList(const std::vector<CDownloadEntry*>& entries, std::vector<std::wstring>& kept);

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

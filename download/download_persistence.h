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
bool LoadEntry(HKEY downloads, int index, CDownloadEntry& entry);

// Writes the entries (bottom row first, as index 1) and then removes the
// sub-keys that no longer name an entry. False when nothing could be saved.
bool SaveDownloadList(const std::vector<CDownloadEntry*>& entries);

// Each saved sub-key as (registry index, descriptor path), in the order the
// registry enumerates them.
struct CSavedDownload {
    int index;
    std::wstring descriptorPath;
};
std::vector<CSavedDownload> ReadSavedDownloads();

#include "download/download_persistence.h"

#include "app/settings.h"
#include "download/download_entry.h"
#include "win/registry.h"
#include "win/text.h"

#include <cstdlib>
#include <algorithm>
#include <set>

const wchar_t kDownloadsSubPath[] = L"\\Downloads";

namespace {

std::wstring DownloadsKeyPath() { return std::wstring(kSettingsKeyPath) + kDownloadsSubPath; }

void ReadDword(const CRegKey& key, const wchar_t* name, DWORD& value)
{
    key.ReadDword(name, value);
}

bool ReadFlag(const CRegKey& key, const wchar_t* name)
{
    DWORD value = 0;
    key.ReadDword(name, value);
    return value != 0;
}

} // namespace

std::wstring EntryKeyName(int index, const DescriptorRecord& record)
{
    return std::to_wstring(index) + L"_" + Utf8ToWide(FieldText(record.productId)) + L"_" +
           Utf8ToWide(FieldText(record.codec)) + L"_" + Utf8ToWide(FieldText(record.userId));
}

bool SaveEntry(HKEY downloads, int index, const CDownloadEntry& entry)
{
    CRegKey key;
    if (key.Create(downloads, EntryKeyName(index, entry.Record()), KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return false;
    CDownloadEntry::CProgress progress = entry.Progress();
    CDownloadEntry::CFlags flags = entry.Flags();
    key.WriteString(L"QDH File", entry.DescriptorPath());
    key.WriteDword(L"Total Bytes", progress.totalBytes);
    key.WriteDword(L"Bytes Downloaded", progress.bytesDownloaded);
    key.WriteDword(L"Start Download Size", progress.startDownloadSize);
    key.WriteDword(L"Percent Completed", progress.percentCompleted);
    key.WriteString(L"Status", entry.StatusText());
    key.WriteString(L"File", entry.FinalPath());
    key.WriteDword(L"Cancel", flags.cancelled ? 1 : 0);
    key.WriteDword(L"Paused", flags.paused ? 1 : 0);
    key.WriteDword(L"Downloaded", flags.downloaded ? 1 : 0);
    key.WriteDword(L"Error", flags.error ? 1 : 0);
    key.WriteDword(L"Download Time", static_cast<DWORD>(entry.DownloadTime()));
    return true;
}

std::wstring TitleOfKeyName(const std::wstring& keyName)
{
    size_t underscore = keyName.find(L'_');
    return underscore == std::wstring::npos ? std::wstring() : keyName.substr(underscore + 1);
}

bool LoadEntry(HKEY downloads, const std::wstring& keyName, CDownloadEntry& entry)
{
    CRegKey key;
    if (key.Open(downloads, keyName, KEY_READ) != ERROR_SUCCESS)
        return false;
    CDownloadEntry::CProgress progress = entry.Progress();
    ReadDword(key, L"Total Bytes", progress.totalBytes);
    ReadDword(key, L"Bytes Downloaded", progress.bytesDownloaded);
    ReadDword(key, L"Start Download Size", progress.startDownloadSize);
    ReadDword(key, L"Percent Completed", progress.percentCompleted);
    entry.RestoreProgress(progress);

    std::wstring text;
    if (key.ReadString(L"Status", text, 1040) == ERROR_SUCCESS)
        entry.RestoreStatusText(text);
    if (key.ReadString(L"File", text, 260) == ERROR_SUCCESS && !text.empty())
        entry.RestoreFinalPath(text);

    CDownloadEntry::CFlags flags;
    flags.cancelled = ReadFlag(key, L"Cancel");
    flags.paused = ReadFlag(key, L"Paused");
    flags.downloaded = ReadFlag(key, L"Downloaded");
    flags.error = ReadFlag(key, L"Error");
    // An entry that was transferring or waiting comes back paused.
    if (!flags.error && !flags.cancelled && !flags.downloaded)
        flags.paused = true;
    entry.RestoreFlags(flags);

    DWORD time = 0;
    key.ReadDword(L"Download Time", time);
    if (time != 0)
        entry.RestoreDownloadTime(time);
    if (flags.cancelled || flags.error)
        entry.ResetProgress();
    entry.RebuildInfoText();
    return true;
}

bool SaveDownloadList(const std::vector<CDownloadEntry*>& entries, std::vector<std::wstring>& kept)
{
    CRegKey downloads;
    if (downloads.Create(HKEY_CURRENT_USER, DownloadsKeyPath(), KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return false;
    std::set<std::wstring> written;
    std::set<std::wstring> titles;
    int index = 1;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry, ++index) {
        std::wstring name = EntryKeyName(index, (*entry)->Record());
        if (SaveEntry(downloads.Get(), index, **entry))
            written.insert(name);
        titles.insert(TitleOfKeyName(name));
    }
    // A kept sub-key stays until its title is in the list again.
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const std::wstring& name) { return titles.count(TitleOfKeyName(name)) != 0; }),
               kept.end());
    written.insert(kept.begin(), kept.end());
    std::vector<std::wstring> existing;
    downloads.EnumSubKeyNames(existing);
    for (const std::wstring& name : existing) {
        if (written.count(name) == 0)
            CRegKey::DeleteTree(downloads.Get(), name);
    }
    return true;
}

std::vector<CSavedDownload> ReadSavedDownloads()
{
    std::vector<CSavedDownload> saved;
    CRegKey downloads;
    if (downloads.Open(HKEY_CURRENT_USER, DownloadsKeyPath(), KEY_READ) != ERROR_SUCCESS)
        return saved;
    std::vector<std::wstring> names;
    downloads.EnumSubKeyNames(names);
    for (const std::wstring& name : names) {
        CRegKey key;
        CSavedDownload download;
        download.index = _wtoi(name.c_str());
        download.keyName = name;
        if (key.Open(downloads.Get(), name, KEY_READ) != ERROR_SUCCESS ||
            key.ReadString(L"QDH File", download.descriptorPath, 260) != ERROR_SUCCESS)
            continue;
        key.ReadString(L"File", download.finalPath, 260);
        saved.push_back(std::move(download));
    }
    // By number, not by name: "10_..." comes after "9_...".
    std::stable_sort(saved.begin(), saved.end(),
                     [](const CSavedDownload& a, const CSavedDownload& b) { return a.index < b.index; });
    std::set<std::wstring> titles;
    saved.erase(std::remove_if(saved.begin(), saved.end(),
                               [&](const CSavedDownload& download) {
                                   return !titles.insert(TitleOfKeyName(download.keyName)).second;
                               }),
                saved.end());
    return saved;
}

/*
 * Stores the download list in the registry and restores entries from it. Save numbers the entries
 * from the back of the list, so the last entry is index 1. It writes only the sub-keys whose name
 * or values differ from what m_written recorded, then deletes the ones that no entry and no kept
 * name claims. LoadEntry fills one existing entry from its sub-key, and ReadSavedDownloads lists
 * the sub-keys in index order, one per title.
 */
#include "download/download_persistence.h"

#include "app/settings.h"
#include "download/download_entry.h"
#include "win/registry.h"
#include "win/text.h"

#include <cstdlib>
#include <algorithm>
#include <set>

// Appended to kSettingsKeyPath to form the list's key under HKEY_CURRENT_USER.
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

// Index, product, codec and user, joined by underscores: index 3 with product P, codec C and user
// U gives "3_P_C_U". Two positions of one title differ only in the index, which TitleOfKeyName
// relies on.
std::wstring EntryKeyName(int index, const DescriptorRecord& record)
{
    return std::to_wstring(index) + L"_" + Utf8ToWide(FieldText(record.productId)) + L"_" +
           Utf8ToWide(FieldText(record.codec)) + L"_" + Utf8ToWide(FieldText(record.userId));
}

// Compares every field that WriteEntry stores; Save treats equal values as needing no write.
bool CSavedValues::operator==(const CSavedValues& other) const
{
    return descriptorPath == other.descriptorPath && status == other.status && finalPath == other.finalPath &&
           totalBytes == other.totalBytes && bytesDownloaded == other.bytesDownloaded &&
           startDownloadSize == other.startDownloadSize && percentCompleted == other.percentCompleted &&
           cancelled == other.cancelled && paused == other.paused && downloaded == other.downloaded &&
           error == other.error && downloadTime == other.downloadTime;
}

namespace {

// Takes the entry's current progress, flags and texts; the processing and waiting flags and the
// remaining time are not saved.
CSavedValues ValuesOf(const CDownloadEntry& entry)
{
    CSavedValues values;
    CDownloadEntry::CProgress progress = entry.Progress();
    CDownloadEntry::CFlags flags = entry.Flags();
    values.descriptorPath = entry.DescriptorPath();
    values.totalBytes = progress.totalBytes;
    values.bytesDownloaded = progress.bytesDownloaded;
    values.startDownloadSize = progress.startDownloadSize;
    values.percentCompleted = progress.percentCompleted;
    values.status = entry.StatusText();
    values.finalPath = entry.FinalPath();
    values.cancelled = flags.cancelled;
    values.paused = flags.paused;
    values.downloaded = flags.downloaded;
    values.error = flags.error;
    values.downloadTime = static_cast<DWORD>(entry.DownloadTime());
    return values;
}

// Opens or creates the sub-key, then writes every value; false only when the sub-key cannot be
// created.
bool WriteEntry(HKEY downloads, const std::wstring& name, const CSavedValues& values)
{
    CRegKey key;
    if (key.Create(downloads, name, KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return false;
    key.WriteString(L"QDH File", values.descriptorPath);
    key.WriteDword(L"Total Bytes", values.totalBytes);
    key.WriteDword(L"Bytes Downloaded", values.bytesDownloaded);
    key.WriteDword(L"Start Download Size", values.startDownloadSize);
    key.WriteDword(L"Percent Completed", values.percentCompleted);
    key.WriteString(L"Status", values.status);
    key.WriteString(L"File", values.finalPath);
    key.WriteDword(L"Cancel", values.cancelled ? 1 : 0);
    key.WriteDword(L"Paused", values.paused ? 1 : 0);
    key.WriteDword(L"Downloaded", values.downloaded ? 1 : 0);
    key.WriteDword(L"Error", values.error ? 1 : 0);
    key.WriteDword(L"Download Time", values.downloadTime);
    return true;
}

} // namespace

// Drops everything up to the first underscore, which ends the index: "3_P_C_U" gives "P_C_U", and
// a name with no underscore gives an empty title.
std::wstring TitleOfKeyName(const std::wstring& keyName)
{
    size_t underscore = keyName.find(L'_');
    return underscore == std::wstring::npos ? std::wstring() : keyName.substr(underscore + 1);
}

// Restores the saved values into an entry that already exists; false when the sub-key does not
// open.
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
    // Cancelled and failed entries do not keep the progress just restored.
    if (flags.cancelled || flags.error)
        entry.ResetProgress();
    entry.RebuildInfoText();
    return true;
}

// False only when the list's key cannot be opened or created. A sub-key that fails to write stays
// out of m_written, so the next save writes it again.
bool CDownloadListStore::Save(const std::vector<CDownloadEntry*>& entries, std::vector<std::wstring>& kept)
{
    CRegKey downloads;
    if (downloads.Create(HKEY_CURRENT_USER, DownloadsKeyPath(), KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return false;
    std::map<std::wstring, CSavedValues> wanted;
    std::set<std::wstring> titles;
    // Walking from the back numbers the last entry 1 and the first entry entries.size().
    int index = 1;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry, ++index) {
        std::wstring name = EntryKeyName(index, (*entry)->Record());
        titles.insert(TitleOfKeyName(name));
        wanted.emplace(std::move(name), ValuesOf(**entry));
    }
    // New and changed sub-keys first, so that the list stays readable.
    std::map<std::wstring, CSavedValues> written;
    for (const auto& [name, values] : wanted) {
        auto before = m_written.find(name);
        // A write is skipped only after a full save, and only for an identical record under this
        // exact name; a moved entry gets a new name and is written.
        bool same = m_wholeListWritten && before != m_written.end() && before->second == values;
        if (same || WriteEntry(downloads.Get(), name, values))
            written.emplace(name, values);
    }
    // A kept sub-key stays until its title is in the list again.
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const std::wstring& name) { return titles.count(TitleOfKeyName(name)) != 0; }),
               kept.end());
    // Removable only when this save neither wrote nor confirmed it and it is not kept.
    auto stale = [&](const std::wstring& name) {
        return written.count(name) == 0 && std::find(kept.begin(), kept.end(), name) == kept.end();
    };
    // After the first save, only names written last time can be stale, so the key is not
    // enumerated again; names still wanted are spared even when their write failed.
    if (m_wholeListWritten) {
        for (const auto& [name, values] : m_written) {
            if (wanted.count(name) == 0 && stale(name))
                CRegKey::DeleteTree(downloads.Get(), name);
        }
    } else {
        // The first save cannot know what earlier runs left, so it checks every sub-key.
        std::vector<std::wstring> existing;
        downloads.EnumSubKeyNames(existing);
        for (const std::wstring& name : existing) {
            if (stale(name))
                CRegKey::DeleteTree(downloads.Get(), name);
        }
        m_wholeListWritten = true;
    }
    // What this save wrote or confirmed becomes the baseline for the next comparison.
    m_written.swap(written);
    return true;
}

// Sub-keys without a readable QDH File value are skipped; the result is empty when the list's key
// does not open.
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
        // _wtoi reads the leading digits, the index; a name that has none gets 0 and sorts first.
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
    // Because sorting came first, the sub-key with the lowest index of a title survives; among
    // equal indexes stable_sort keeps the enumeration order.
    std::set<std::wstring> titles;
    saved.erase(std::remove_if(saved.begin(), saved.end(),
                               [&](const CSavedDownload& download) {
                                   return !titles.insert(TitleOfKeyName(download.keyName)).second;
                               }),
                saved.end());
    return saved;
}

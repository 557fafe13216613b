// Bringing back the saved download list at start-up. No question is asked:
// each entry comes back to the folder its own file names. A saved entry
// that cannot come back now (its descriptor unreadable) keeps its sub-key
// for a later start; one whose folder is missing comes back failed, with
// Retry, for when the disk is back.
#include "download/download_engine.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings.h"
#include "download/descriptor_import.h"
#include "download/download_entry.h"
#include "download/download_persistence.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/shell_folders.h"
#include "win/text.h"

void CDownloadEngine::RestoreSaved(const CSavedDownload& saved)
{
    const DescriptorRecord* record = nullptr;
    std::vector<DescriptorRecord> titles = ReadDescriptorRecords(saved.descriptorPath, false, m_window);
    for (const DescriptorRecord& title : titles) {
        if (EntryKeyName(saved.index, title) == saved.keyName) {
            record = &title;
            break;
        }
    }
    std::wstring folder = FolderOfPath(saved.finalPath);
    if (folder.empty())
        folder = GetDownloadFolder(kAskNever, m_window);
    CRegKey downloads;
    std::unique_ptr<CDownloadEntry> entry;
    if (record && !folder.empty() &&
        downloads.Open(HKEY_CURRENT_USER, std::wstring(kSettingsKeyPath) + kDownloadsSubPath, KEY_READ) ==
            ERROR_SUCCESS) {
        entry = std::make_unique<CDownloadEntry>(m_window, m_inbox, m_maxAutoRetries, saved.descriptorPath,
                                                 folder, *record);
        if (!LoadEntry(downloads.Get(), saved.keyName, *entry))
            entry.reset();
    }
    if (!entry) {
        LogPrint(L"The saved download %s cannot be restored from \"%s\" now; it is kept for the next start\n",
                 saved.keyName.c_str(), saved.descriptorPath.c_str());
        m_keptKeys.push_back(saved.keyName);
        return;
    }
    if (!entry->Flags().downloaded && !DirectoryExists(entry->DownloadFolder())) {
        LogPrint(L"The download folder %s of %s is missing\n", entry->DownloadFolder().c_str(),
                 saved.keyName.c_str());
        CDownloadEntry::CFlags failed;
        failed.cancelled = true;
        failed.error = true;
        entry->RestoreFlags(failed);
        entry->ResetProgress();
        entry->RestoreStatusText(
            FormatPlatform(LoadResString(IDS_DOWNLOAD_FOLDER_MISSING).c_str(), entry->DownloadFolder().c_str()));
    }
    AddEntry(std::move(entry), false);
}

// Turning a descriptor file into download entries.
#include "download/download_engine.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/settings.h"
#include "download/descriptor_file.h"
#include "download/descriptor_guard.h"
#include "download/descriptor_parser.h"
#include "download/download_entry.h"
#include "download/download_persistence.h"
#include "download/post_download.h"
#include "download/window_messages.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <memory>

namespace {

constexpr int kFirstParseCapacity = 64;

bool SameTitle(const CDownloadEntry& entry, const DescriptorRecord& record)
{
    return entry.ProductId() == FieldText(record.productId) && entry.UserId() == FieldText(record.userId) &&
           entry.Codec() == FieldText(record.codec);
}

// Gives the title its own descriptor file, named after it, in the
// descriptor's folder. All titles of a descriptor but the last get a copy,
// so that each entry names a file that stays; the last takes the file.
std::wstring NameDescriptorAfterTitle(const std::wstring& path, const DescriptorRecord& record,
                                      bool lastTitle)
{
    size_t slash = path.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::wstring named = folder + Utf8ToWide(FieldText(record.productId)) + L"_" +
                         Utf8ToWide(FieldText(record.codec)) + L"_" +
                         Utf8ToWide(FieldText(record.userId)) + L".qdh";
    if (IsSamePath(named, path))
        return path;
    bool done = false;
    if (lastTitle)
        done = ::MoveFileExW(path.c_str(), named.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
    if (!done)
        done = ::CopyFileW(path.c_str(), named.c_str(), FALSE) != FALSE;
    return done ? named : path;
}

// Two titles whose names clean up alike (another product, another account)
// must never share a partial or final file: the newer one takes the first
// free number. The saved list keeps the name, so it stays across restarts.
void GiveOwnFileNames(CDownloadEntry& entry, const std::vector<CDownloadEntry*>& others)
{
    auto taken = [&]() {
        for (const CDownloadEntry* other : others) {
            if (IsSamePath(other->FinalPath(), entry.FinalPath()) ||
                IsSamePath(other->PartialPath(), entry.PartialPath()))
                return true;
        }
        return false;
    };
    for (int number = 2; taken(); ++number)
        entry.NumberFileNames(number);
}

} // namespace

bool CDownloadEngine::ImportDescriptor(const std::wstring& path, bool startNow, bool showInList,
                                       int registryIndex)
{
    std::string text = GetCommandLineInformation(path, startNow, m_window);
    if (text.empty())
        return false;
    std::vector<DescriptorRecord> records(kFirstParseCapacity);
    int count = ParseDescriptor(text, records.data(), kFirstParseCapacity);
    if (count > kFirstParseCapacity) {
        records.resize(static_cast<size_t>(count));
        count = ParseDescriptor(text, records.data(), count);
    }
    if (count > static_cast<int>(records.size()))
        count = static_cast<int>(records.size());

    std::wstring descriptorPath = path;
    for (int i = 0; i < count; ++i) {
        DescriptorRecord record = records[static_cast<size_t>(i)];
        RemoveTrailingLineFeeds(record);
        LookUpTargets(text, i, record);
        ImportRecord(descriptorPath, record, startNow, showInList, registryIndex, i == count - 1);
    }
    if (registryIndex == -1)
        SaveList();
    return true;
}

bool CDownloadEngine::ImportRecord(std::wstring& descriptorPath, const DescriptorRecord& record,
                                   bool startNow, bool showInList, int registryIndex, bool lastTitle)
{
    if (!AcceptDescriptorRecord(record))
        return false;

    // Only the title that was saved under this index comes back; the
    // descriptor's other titles have sub-keys (and files) of their own.
    bool restoring = !startNow && registryIndex != -1;
    CRegKey downloads;
    if (restoring &&
        (downloads.Open(HKEY_CURRENT_USER, std::wstring(kSettingsKeyPath) + kDownloadsSubPath, KEY_READ) !=
             ERROR_SUCCESS ||
         !CRegKey::Exists(downloads.Get(), EntryKeyName(registryIndex, record))))
        return false;

    for (CDownloadEntry* entry : m_entries) {
        if (!SameTitle(*entry, record))
            continue;
        if (entry->IsRunning())
            return false;
        ::SendMessageW(m_window, UM_CLEAR_DOWNLOAD, 0, reinterpret_cast<LPARAM>(entry));
        break;
    }

    std::wstring folder = GetDownloadFolder(kAskWhenUnusable, m_window);
    if (folder.empty()) {
        LogPrint(L"User error, No download folder is chosen\n");
        return false;
    }
    LogPrint(L"Download location %s\n", folder.c_str());

    std::wstring ownPath = NameDescriptorAfterTitle(descriptorPath, record, lastTitle);
    if (lastTitle)
        descriptorPath = ownPath;
    auto entry = std::make_unique<CDownloadEntry>(m_window, m_maxAutoRetries, ownPath, folder, record);
    if (restoring && !LoadEntry(downloads.Get(), registryIndex, *entry))
        return false;
    if (!restoring)
        GiveOwnFileNames(*entry, m_entries);

    CDownloadEntry* added = entry.release();
    m_entries.insert(m_entries.begin(), added);
    m_userAlias = Utf8ToWide(added->UserId());
    m_view.InsertRow(0, *added);
    // The picture is looked for off this thread; until it comes, the row
    // shows its placeholder.
    QueueCoverLook(*added, m_postDownload);
    if (showInList)
        m_view.RedrawRow(0, *added);
    if (startNow) {
        if (CanStartTransfer())
            added->StartTransfer(m_lock.Get());
        else
            added->Queue();
        RefreshCaption();
    }
    return true;
}

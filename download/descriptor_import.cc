// Turning a descriptor file into download entries.
#include "download/download_engine.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "download/descriptor_file.h"
#include "download/descriptor_guard.h"
#include "download/descriptor_import.h"
#include "download/descriptor_parser.h"
#include "download/download_entry.h"
#include "download/post_download_queue.h"
#include "download/window_notice.h"
#include "win/resources.h"
#include "win/shell_folders.h"
#include "win/text.h"

namespace {

bool SameTitle(const CDownloadEntry& entry, const DescriptorRecord& record)
{
    return entry.ProductId() == FieldText(record.productId) && entry.UserId() == FieldText(record.userId) &&
           entry.Codec() == FieldText(record.codec);
}

// A record names a title only with all of these; anything else in a file
// handed to us (an empty record, another program's file) is no title.
bool NamesTitle(const DescriptorRecord& record)
{
    return !FieldText(record.productId).empty() && !FieldText(record.userId).empty() &&
           !FieldText(record.codec).empty() && !FieldText(record.assembleUrl).empty();
}

// The program keeps its own copy of each title's descriptor, named after
// the title, in a folder of its own: only those copies are ever renamed or
// replaced. A file that lies elsewhere (the browser's, the user's) is read
// and left as it is.
std::wstring OwnDescriptorFolder()
{
    std::wstring folder = GetDataFolder() + L"Descriptors\\";
    CreateFolderPath(folder);
    return folder;
}

// All titles of a descriptor but the last get a copy; the last takes the
// file over when it is one of ours already.
std::wstring NameDescriptorAfterTitle(const std::wstring& path, const DescriptorRecord& record,
                                      bool lastTitle)
{
    const std::wstring folder = OwnDescriptorFolder();
    std::wstring named = folder + Utf8ToWide(FieldText(record.productId)) + L"_" +
                         Utf8ToWide(FieldText(record.codec)) + L"_" +
                         Utf8ToWide(FieldText(record.userId)) + L".qdh";
    if (IsSamePath(named, path))
        return path;
    std::wstring pathFolder = FolderOfPath(path);
    bool ours = !pathFolder.empty() && IsSamePath(pathFolder, folder);
    bool done = false;
    if (ours && lastTitle)
        done = ::MoveFileExW(path.c_str(), named.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
    if (!done)
        done = ::CopyFileW(path.c_str(), named.c_str(), FALSE) != FALSE;
    if (!done)
        LogPrint(L"Fail to copy %s to %s, last error %d\n", path.c_str(), named.c_str(), ::GetLastError());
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

std::vector<DescriptorRecord> ReadDescriptorRecords(const std::wstring& path, bool showError, HWND owner)
{
    std::vector<DescriptorRecord> titles;
    std::string text = GetCommandLineInformation(path, showError, owner);
    if (text.empty())
        return titles;
    CDescriptorParse parse = ParseDescriptorRecords(text);
    if (parse.capped)
        LogPrint(L"\"%s\" names more than %d titles: the others are ignored\n", path.c_str(), kMaxDescriptorRecords);
    for (size_t i = 0; i < parse.records.size(); ++i) {
        DescriptorRecord& record = parse.records[i];
        RemoveTrailingLineFeeds(record);
        LookUpTargets(text, static_cast<int>(i), record);
        if (NamesTitle(record) && AcceptDescriptorRecord(record))
            titles.push_back(record);
    }
    return titles;
}

bool CDownloadEngine::ImportDescriptor(const std::wstring& path, bool startNow, bool showInList)
{
    COperation operation(*this);
    std::vector<DescriptorRecord> titles = ReadDescriptorRecords(path, startNow, m_window);
    if (titles.empty()) {
        // Read, but no title in it: not ours to rename, replace or keep.
        // Told from the window's loop: at start-up the window is not shown
        // yet, and other processes wait for it to be.
        if (FileExists(path)) {
            LogPrint(L"\"%s\" is no download descriptor: no title in it\n", path.c_str());
            PostNotice(m_window, m_inbox, CNotice{FormatPlatform(LoadResString(IDS_NOT_A_DESCRIPTOR).c_str(), path.c_str())});
        }
        return false;
    }
    std::wstring descriptorPath = path;
    for (size_t i = 0; i < titles.size(); ++i)
        ImportRecord(descriptorPath, titles[i], startNow, showInList, i + 1 == titles.size());
    SaveList();
    return true;
}

bool CDownloadEngine::ImportRecord(std::wstring& descriptorPath, const DescriptorRecord& record,
                                   bool startNow, bool showInList, bool lastTitle)
{
    for (CDownloadEntry* entry : m_entries) {
        if (!SameTitle(*entry, record))
            continue;
        // The older entry goes unless its transfer or processing still runs.
        if (InUse(*entry)) {
            LogPrint(L"\"%s\" is already in progress\n", entry->FinalPath().c_str());
            return false;
        }
        RemoveEntry(*entry);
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
    auto entry = std::make_unique<CDownloadEntry>(m_window, m_inbox, m_maxAutoRetries, ownPath, folder, record);
    GiveOwnFileNames(*entry, m_entries);
    CDownloadEntry* added = entry.get();
    AddEntry(std::move(entry), showInList);
    if (startNow) {
        if (CanStartTransfer())
            added->StartTransfer(m_lock.Get());
        else
            added->Queue();
        RefreshCaption();
    }
    return true;
}

void CDownloadEngine::AddEntry(std::unique_ptr<CDownloadEntry> entry, bool showInList)
{
    CDownloadEntry* added = entry.release();
    m_entries.insert(m_entries.begin(), added);
    m_userAlias = Utf8ToWide(added->UserId());
    m_view.InsertRow(0, *added);
    // The picture is looked for off this thread; until it comes, the row
    // shows its placeholder.
    m_postDownload->AddCoverLook(*added);
    if (showInList)
        m_view.RedrawRow(0, *added);
}

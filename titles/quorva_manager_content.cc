/*
 * Adds a title to QuorvaManager's content file, a compound file opened for exclusive read-write
 * access. The inbox is the root's first storage of the inbox class, whatever its name; when there
 * is none, one is created with a name from the string resources. For a title that qualifies, a
 * folder storage named from its parent title is also opened or created inside the inbox. A new
 * folder is given a class and a state, and its Title and ParentId streams are rewritten on every
 * import. The item is then created in the inbox and, when there is a folder, again in that folder,
 * both times with the title file's full path.
 */
#include "titles/quorva_manager_content.h"

#include "app/log.h"
#include "titles/quorva_manager_classes.h"
#include "titles/quorva_manager_install.h"
#include "titles/quorva_manager_item.h"
#include "titles/quorva_manager_names.h"
#include "titles/quorva_manager_resource_ids.h"
#include "titles/quorva_manager_storage.h"
#include "win/resources.h"
#include "win/shell_folders.h"

#include <windows.h>

namespace {

// Elements are fetched in batches of this many entries, and each entry carries a name that must be
// freed.
constexpr ULONG kEnumBatch = 256;
constexpr DWORD kOpenChild = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Child storages are opened exclusively, like the root; STGM_FAILIFTHERE makes creation fail
// instead of replacing an existing storage of the same name.
constexpr DWORD kCreateChild = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FAILIFTHERE;
// The "State" that QuorvaManager expects of a new folder.
const char kFolderState[] = {0x22, 0x00};

// The name of the root's first storage of the inbox class; empty when there
// is none.
HRESULT FindInboxName(IStorage* root, std::wstring& inboxName)
{
    ComPtr<IEnumSTATSTG> elements;
    HRESULT hr = root->EnumElements(0, nullptr, 0, &elements);
    while (SUCCEEDED(hr) && inboxName.empty()) {
        STATSTG batch[kEnumBatch] = {};
        ULONG fetched = 0;
        hr = elements->Next(kEnumBatch, batch, &fetched);
        if (FAILED(hr))
            break;
        // Every fetched name is freed, including those after the inbox is found.
        for (ULONG i = 0; i < fetched; ++i) {
            if (inboxName.empty() && batch[i].type == STGTY_STORAGE &&
                ::IsEqualCLSID(batch[i].clsid, kQuorvaManagerInboxClass) && batch[i].pwcsName != nullptr)
                inboxName = batch[i].pwcsName;
            ::CoTaskMemFree(batch[i].pwcsName);
        }
        // A short batch means the enumeration has ended, since Next returns fewer elements (with
        // S_FALSE) only at the end.
        if (fetched < kEnumBatch)
            break;
    }
    // A success code such as S_FALSE from Next becomes S_OK, so callers need to test only for
    // failure.
    return FAILED(hr) ? hr : S_OK;
}

std::wstring NewInboxName()
{
    std::wstring name = LoadResString(IDS_AUDIO_INBOX, CurrentModule());
    // A binary built without the import's strings still gets a usable name.
    return name.empty() ? L"Audio Inbox" : name;
}

HRESULT OpenInbox(IStorage* root, const std::wstring& file, ComPtr<IStorage>& inbox)
{
    std::wstring name;
    HRESULT hr = FindInboxName(root, name);
    if (FAILED(hr)) {
        LogPrint(L"Failed to enum storages in file \"%s\". Error 0x%08x", file.c_str(), hr);
        return hr;
    }
    // When no inbox class is found, a new storage is made. If a storage of that name exists
    // already, for example one of another class, creation fails and the error is returned.
    if (name.empty()) {
        name = NewInboxName();
        hr = root->CreateStorage(name.c_str(), kCreateChild, 0, 0, &inbox);
        if (FAILED(hr))
            LogPrint(L"Failed to create download folder storage \"%s\" in file \"%s\". Error 0x%08x",
                     name.c_str(), file.c_str(), hr);
        return hr;
    }
    hr = root->OpenStorage(name.c_str(), nullptr, kOpenChild, nullptr, 0, &inbox);
    if (FAILED(hr))
        LogPrint(L"Failed to open root storage \"%s\" in file \"%s\". Error 0x%08x", name.c_str(),
                 file.c_str(), hr);
    return hr;
}

const CLSID& FolderClassOfInstalledVersion()
{
    const CFileVersion lastWithOldClass{{5, 0, 0, 4}};
    CFileVersion version;
    return ReadQuorvaManagerVersion(version) && version.IsNewerThan(lastWithOldClass)
               ? kQuorvaManagerFolderClass
               : kQuorvaManagerOldFolderClass;
}

// A new folder's class and state are cosmetic to QuorvaManager: their
// failures are logged and the import goes on.
void DescribeNewFolder(IStorage* folder, const std::wstring& name)
{
    HRESULT hr = ::WriteClassStg(folder, FolderClassOfInstalledVersion());
    if (FAILED(hr))
        LogPrint(L"WriteClassStg\tfailed for storage \"%s\". Error 0x%08x", name.c_str(), hr);
    ComPtr<IStream> state;
    hr = CreateNewStream(folder, L"State", state);
    if (FAILED(hr)) {
        LogPrint(L"Failed to create new stream \"State\". Error 0x%08x", hr);
        return;
    }
    hr = WriteAll(state.Get(), kFolderState, sizeof(kFolderState));
    if (FAILED(hr))
        LogPrint(L"Failed to write to stream \"State\". Error 0x%08x", hr);
}

HRESULT OpenParentFolder(IStorage* inbox, const std::wstring& file, const CTitleRecord& title,
                         ComPtr<IStorage>& folder)
{
    // The folder is opened by name and created only when opening fails, so one parent title's
    // items share a single folder storage across imports; only a newly created folder is
    // described.
    std::wstring name = FolderStorageName(title.parentTitle);
    HRESULT hr = inbox->OpenStorage(name.c_str(), nullptr, kOpenChild, nullptr, 0, &folder);
    if (FAILED(hr)) {
        hr = inbox->CreateStorage(name.c_str(), kCreateChild, 0, 0, &folder);
        if (FAILED(hr)) {
            LogPrint(L"CreateStorage failed to create storage \"%s\" in file \"%s\". Error 0x%08x",
                     name.c_str(), file.c_str(), hr);
            return hr;
        }
        DescribeNewFolder(folder.Get(), name);
    }
    // A failure writing Title or ParentId ends the import before any item is created; ParentId is
    // written only when the title has one.
    hr = WriteStream(folder.Get(), L"Title", AnsiStreamText(title.parentTitle));
    if (SUCCEEDED(hr) && !title.parentId.empty())
        hr = WriteStream(folder.Get(), L"ParentId", AnsiStreamText(title.parentId));
    return hr;
}

// All three conditions must hold: a parent title, a product id that belongs in a parent folder,
// and QuorvaManager set to import into subfolders. Otherwise the item goes only into the inbox.
bool GoesIntoParentFolder(const CTitleRecord& title)
{
    return !title.parentTitle.empty() && ProductIdBelongsInParentFolder(title.productId) &&
           QuorvaManagerImportsInSubfolder();
}

// Falls back to the given path when GetFullPathNameW fails (returns 0) or needs MAX_PATH
// characters or more (it then returns the size it needs).
std::wstring FullPathOf(const std::wstring& path)
{
    wchar_t full[MAX_PATH] = L"";
    DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(full, length) : path;
}

} // namespace

HRESULT WriteTitleIntoContentFile(const std::wstring& titlePath, const CTitleRecord& title)
{
    std::wstring file = QuorvaManagerContentFilePath();
    // A missing content file gives S_FALSE, which the caller counts as success.
    if (file.empty()) {
        LogPrint(L"Fail to find path to content QRV file");
        return S_FALSE;
    }

    // COM stays initialised for the whole call. The storages are declared after it, so they are
    // released before it ends.
    CComInit com;
    // Exclusive: a QuorvaManager that has the file open makes this fail
    // rather than both of us writing it.
    ComPtr<IStorage> root;
    HRESULT hr = ::StgOpenStorage(file.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DIRECT,
                                  nullptr, 0, &root);
    if (FAILED(hr)) {
        LogPrint(L"StgOpenStorage failed to open file \"%s\". Error 0x%08x", file.c_str(), hr);
        return hr;
    }

    ComPtr<IStorage> inbox;
    hr = OpenInbox(root.Get(), file, inbox);
    if (FAILED(hr))
        return hr;
    ComPtr<IStorage> folder;
    if (GoesIntoParentFolder(title)) {
        hr = OpenParentFolder(inbox.Get(), file, title, folder);
        if (FAILED(hr))
            return hr;
    }

    std::wstring fullPath = FullPathOf(titlePath);
    // The item goes into the inbox first. A failure there skips the folder copy, and with no
    // folder the inbox result is the answer.
    hr = CreateTitleItem(inbox.Get(), title, fullPath);
    if (FAILED(hr) || !folder)
        return hr;
    return CreateTitleItem(folder.Get(), title, fullPath);
}

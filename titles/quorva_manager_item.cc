/*
 * Writes one title as a child storage of QuorvaManager's content file. CreateTitleItem names the
 * storage after the product identifier. If a storage of that name exists and holds the same
 * product and account, it returns without change; otherwise it picks a numbered name. It then
 * fills the new storage with text streams, the optional cover, the time, size and audio streams
 * and the storage class. If any write fails, it removes the storage again.
 */
#include "titles/quorva_manager_item.h"

#include "app/log.h"
#include "titles/quorva_manager_classes.h"
#include "titles/quorva_manager_names.h"
#include "titles/quorva_manager_storage.h"
#include "win/text.h"

#include <windows.h>

namespace {

// How much of an item's "ProductId" and "UserAlias" is compared.
constexpr size_t kIdentityBytes = 260;

bool StorageExists(IStorage* parent, const std::wstring& name)
{
    ComPtr<IStorage> child;
    return SUCCEEDED(OpenChildForReading(parent, name, child));
}

// The same title bought by the same account is imported once.
bool HoldsSameTitle(IStorage* parent, const std::wstring& name, const CTitleRecord& title)
{
    // Both values are compared without regard to case. The alias is converted to ANSI, because
    // that is how it is stored. A missing child or stream makes the answer false.
    ComPtr<IStorage> item;
    std::string productId;
    std::string userAlias;
    return SUCCEEDED(OpenChildForReading(parent, name, item)) &&
           ReadTextStream(item.Get(), L"ProductId", kIdentityBytes, productId) &&
           ReadTextStream(item.Get(), L"UserAlias", kIdentityBytes, userAlias) &&
           ::lstrcmpiA(productId.c_str(), title.productId.c_str()) == 0 &&
           ::lstrcmpiA(userAlias.c_str(), WideToAnsi(title.userAlias).c_str()) == 0;
}

bool IsFreeName(IStorage* parent, const std::wstring& name)
{
    ComPtr<IStorage> child;
    HRESULT hr = OpenChildForReading(parent, name, child);
    // Only these two results mean the name is unused; any other result, success included, counts
    // as taken.
    return hr == STG_E_FILENOTFOUND || hr == STG_E_INVALIDNAME;
}

std::wstring ChooseNewItemName(IStorage* parent, const std::wstring& baseName)
{
    // Tries "name(1)" through "name(99)" and cuts the first free candidate to the item name
    // length. If none is free, the base name comes back, and creating it then fails because it
    // already exists.
    for (int number = 1; number <= kLastItemStorageNumber; ++number) {
        std::wstring candidate = NumberedItemStorageName(baseName, number);
        if (IsFreeName(parent, candidate))
            return CutItemStorageName(candidate);
    }
    return CutItemStorageName(baseName);
}

std::string FileSizeText(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts))
        return "0";
    return std::to_string(facts.nFileSizeLow);
}

std::string AudioStreamBytes(const std::wstring& fullPath)
{
    // Bytes of the audio stream: the 16 bytes of the audio class identifier, then the ANSI path
    // with its terminator.
    std::string bytes(reinterpret_cast<const char*>(&kQuorvaManagerAudioClass), sizeof(CLSID));
    return bytes + AnsiStreamText(fullPath);
}

HRESULT WriteItemStreams(IStorage* item, const CTitleRecord& title, const std::wstring& fullPath)
{
    const struct {
        const wchar_t* name;
        std::string bytes;
    } texts[] = {
        {L"Author", AnsiStreamText(title.author)},
        {L"Provider", AnsiStreamText(title.provider)},
        {L"Copyright", AnsiStreamText(title.copyright)},
        {L"Narrator", AnsiStreamText(title.narrator)},
        {L"LongDescription", AnsiStreamText(title.longDescription)},
        {L"ProductId", StreamText(title.productId)},
        {L"ShortTitle", AnsiStreamText(title.shortTitle)},
        {L"Title", AnsiStreamText(title.title)},
        {L"UserAlias", AnsiStreamText(title.userAlias)},
        {L"Published date", AnsiStreamText(title.publicationDate)},
    };
    // Writing stops at the first failed stream and returns its result; the caller then removes the
    // whole item.
    for (const auto& text : texts) {
        HRESULT hr = WriteStream(item, text.name, text.bytes);
        if (FAILED(hr))
            return hr;
    }
    HRESULT hr = S_OK;
    if (!title.coverArt.empty())
        hr = WriteStream(item, L"Icon", std::string(title.coverArt.begin(), title.coverArt.end()));
    // The time is stored as whole seconds in text: 3725400 ms gives "3725".
    if (SUCCEEDED(hr))
        hr = WriteStream(item, L"Time", StreamText(std::to_string(title.durationMs / 1000)));
    if (SUCCEEDED(hr))
        hr = WriteStream(item, L"Size", StreamText(FileSizeText(fullPath)));
    if (SUCCEEDED(hr))
        hr = WriteStream(item, L"Audio", AudioStreamBytes(fullPath));
    return hr;
}

} // namespace

HRESULT CreateTitleItem(IStorage* parent, const CTitleRecord& title, const std::wstring& fullPath)
{
    std::wstring name = ItemStorageBaseName(AnsiToWide(title.productId));
    if (StorageExists(parent, name)) {
        LogPrint(L"Quorva program storage \"%s\" already exists in QM", name.c_str());
        if (HoldsSameTitle(parent, name, title))
            return S_FALSE;
        name = ChooseNewItemName(parent, name);
        LogPrint(L"New storage name \"%s\" generated", name.c_str());
    }

    ComPtr<IStorage> item;
    HRESULT hr = parent->CreateStorage(name.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FAILIFTHERE,
                                       0, 0, &item);
    // A storage already under this name is accepted only when it holds the same title. Otherwise
    // the failure falls through to the check below and is returned.
    if (hr == STG_E_FILEALREADYEXISTS) {
        LogPrint(L"Quorva program storage \"%s\" already exists in QM", name.c_str());
        if (HoldsSameTitle(parent, name, title))
            return S_FALSE;
    }
    if (FAILED(hr)) {
        LogPrint(L"Failed to create new item storage \"%s\". Error 0x%08x", name.c_str(), hr);
        return hr;
    }

    hr = WriteItemStreams(item.Get(), title, fullPath);
    if (SUCCEEDED(hr)) {
        // Titles with a parent identifier get the child item class; all others get the top-level
        // item class.
        hr = ::WriteClassStg(item.Get(),
                             title.parentId.empty() ? kQuorvaManagerItemClass : kQuorvaManagerChildItemClass);
        if (FAILED(hr))
            LogPrint(L"WriteClassStg\tfailed for storage \"%s\". Error 0x%08x", name.c_str(), hr);
    }
    if (FAILED(hr)) {
        // QuorvaManager would list a half-written item as a broken title.
        item.Reset();
        parent->DestroyElement(name.c_str());
    }
    return hr;
}

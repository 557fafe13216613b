/*
 * Writes a title's data into a library media's attributes and places the cover as the album-art
 * file the player shows. SetMediaAttributes sets the attributes first, then reads the media's
 * TrackingID, which names the art file. That file lives in the folder AlbumArtFolder builds under
 * local application data from the player's own folder names. Any attribute the player reports as
 * read-only is left as it is.
 */
#include "titles/wmp_media_attributes.h"

#include "app/log.h"
#include "titles/wmp_bstr.h"
#include "titles/wmp_media_text.h"
#include "win/resources.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"

#include <shlobj.h>

namespace {

// String resources of the player's resource library that name its folder
// below the application data and its album-art cache.
constexpr UINT kPlayerFolderStringId = 250;
constexpr UINT kArtCacheStringId = 291;

void SetAttribute(IWMPMedia* media, const wchar_t* name, const std::wstring& value)
{
    CBstr attribute(name);
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    // The result is not checked: if the query fails, readOnly stays false and the write is
    // attempted anyway.
    media->isReadOnlyItem(attribute.Get(), &readOnly);
    if (readOnly != VARIANT_FALSE)
        return;
    CBstr text(value);
    media->setItemInfo(attribute.Get(), text.Get());
}

void SetName(IWMPMedia* media, const std::wstring& name)
{
    CBstr attribute(L"Name");
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    media->isReadOnlyItem(attribute.Get(), &readOnly);
    if (readOnly != VARIANT_FALSE)
        return;
    CBstr text(name);
    // The name goes through put_name rather than setItemInfo, after the same read-only test.
    media->put_name(text.Get());
}

std::wstring GenreText(const CTitleRecord& title)
{
    return LoadResString(GenreStringIdForProduct(title.productId), CurrentModule());
}

void SetTitleAttributes(IWMPMedia* media, const CTitleRecord& title)
{
    // The track text is built once and used for both track attributes, for example 7 gives "7".
    const std::wstring track = std::to_wstring(title.trackNumber);
    SetName(media, title.shortTitle);
    SetAttribute(media, L"Title", title.shortTitle);
    // A title without a parent title uses its own short title as the album title.
    SetAttribute(media, L"WM/AlbumTitle", title.parentTitle.empty() ? title.shortTitle : title.parentTitle);
    SetAttribute(media, L"WM/AlbumArtist", title.author);
    SetAttribute(media, L"WM/Provider", title.provider);
    SetAttribute(media, L"WM/Category", title.category);
    SetAttribute(media, L"WM/Track", track);
    SetAttribute(media, L"WM/TrackNumber", track);
    SetAttribute(media, L"Bitrate", std::to_wstring(title.averageBitrate));
    SetAttribute(media, L"ContentDistributorDuration", std::to_wstring(title.durationMs));
    SetAttribute(media, L"FileType", L"qa");
    SetAttribute(media, L"WM/Genre", GenreText(title));
    // The player shows the provider where others show a copyright.
    SetAttribute(media, L"Copyright", title.provider);
    SetAttribute(media, L"Description", title.shortDescription);
    SetAttribute(media, L"Author", title.provider);
    // An empty date, or one whose month is not recognized, gives empty text, and then no
    // ReleaseDate is written.
    std::wstring releaseDate = ReleaseDateFromPublicationDate(title.publicationDate);
    if (!releaseDate.empty())
        SetAttribute(media, L"ReleaseDate", releaseDate);
    SetAttribute(media, L"WM/ContentDistributor", L"Quorva");
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    std::wstring tail = name;
    // Leading backslashes are dropped so the parts join with one separator. For example "C:\Data"
    // and "\Microsoft\Media Player" give "C:\Data\Microsoft\Media Player", assuming
    // WithTrailingBackslash adds one.
    while (!tail.empty() && tail.front() == L'\\')
        tail.erase(0, 1);
    return WithTrailingBackslash(folder) + tail;
}

// The player's own names of its folders, in the user's language when its
// resource library is there.
void PlayerFolderNames(std::wstring& playerFolder, std::wstring& artCache)
{
    playerFolder = L"\\Microsoft\\Media Player";
    artCache = L"Art Cache";
    // The library is loaded as a data file, only to read its strings. When it is missing, the
    // English defaults above stay.
    CModule resources(::LoadLibraryExW(L"wmploc.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!resources)
        return;
    std::wstring text = LoadResString(kPlayerFolderStringId, resources.Get());
    if (!text.empty())
        playerFolder = text;
    text = LoadResString(kArtCacheStringId, resources.Get());
    if (!text.empty())
        artCache = text;
}

bool WriteAlbumArt(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    // CREATE_ALWAYS replaces any earlier art file, and share mode 0 keeps others out while it is
    // written.
    CHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A short write counts as failure. The partly written file stays in place.
    if (!file || !::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) || written != bytes.size()) {
        LogPrint(L"Failed to create album art file \"%s\". Error %d.", path.c_str(), ::GetLastError());
        return false;
    }
    return true;
}

void PlaceAlbumArt(const std::wstring& trackingId, const CTitleRecord& title,
                   const std::wstring& coverImagePath)
{
    std::wstring name = AlbumArtFileName(trackingId);
    std::wstring folder = AlbumArtFolder();
    // An empty or all-dot tracking identifier, or no art folder, means no art file at all.
    if (name.empty() || folder.empty())
        return;
    std::wstring artPath = folder + name + L".jpg";
    // A cover image file on disk is preferred and overwrites any existing art. The title's
    // embedded bytes are used only when there is no such file.
    if (!coverImagePath.empty() && FileExists(coverImagePath))
        ::CopyFileW(coverImagePath.c_str(), artPath.c_str(), FALSE);
    else if (!title.coverArt.empty())
        WriteAlbumArt(artPath, title.coverArt);
}

} // namespace

std::wstring AlbumArtFolder()
{
    std::wstring localData = GetSpecialFolder(CSIDL_LOCAL_APPDATA, true);
    if (localData.empty())
        return std::wstring();
    std::wstring playerFolder, artCache;
    PlayerFolderNames(playerFolder, artCache);
    std::wstring folder = JoinPath(JoinPath(JoinPath(localData, playerFolder), artCache), L"LocalMLS");
    // The whole folder chain is created here, so the art can be written at once.
    CreateFolderPath(folder);
    return WithTrailingBackslash(folder);
}

std::wstring SetMediaAttributes(IWMPMedia* media, const CTitleRecord& title,
                                const std::wstring& coverImagePath)
{
    SetTitleAttributes(media, title);
    CBstr trackingId;
    // The result is not checked. On failure trackingId stays null, Text() is empty, and then no
    // art is placed and the return is empty.
    media->getItemInfo(CBstr(L"TrackingID").Get(), trackingId.Receive());
    PlaceAlbumArt(trackingId.Text(), title, coverImagePath);
    // For example "{AB12-CD}" becomes "AB12-CD".
    return TrackingIdWithoutBraces(trackingId.Text());
}

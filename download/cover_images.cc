/*
 * Keeps a title's cover pictures in "Quorva Device Images" in the temporary folder, with files
 * named by the product's cover key. FetchCoverImages downloads them over WinINet, DownloadFile
 * checks the status, type and length, and ReplaceFileWith moves a finished copy into place.
 * GetCoverBitmap prefers the local medium image, then the full one, then the cover inside the
 * finished title. DecodeCoverImage checks the header's pixel count before OLE decodes the picture
 * and scales it into a square bitmap.
 */
#include "download/cover_images.h"

#include "app/endpoints.h"
#include "app/log.h"
#include "download/cover_image_key.h"
#include "download/cover_image_size.h"
#include "titles/title_record.h"
#include "win/com.h"
#include "win/internet_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <ocidl.h>
#include <olectl.h>
#include <wininet.h>

#include <algorithm>

namespace {

// A cover is a few hundred kilobytes; a server that announces more is not
// sending one, and its length must not decide how much memory we take.
constexpr DWORD kMaxImageBytes = 8u << 20;

// Each call creates the folder when it is missing and returns it with a trailing backslash. The
// long form of the temporary path is used when it can be had, so that short 8.3 names do not
// appear in paths.
std::wstring CoverImagesFolder()
{
    wchar_t temp[MAX_PATH] = L"", longTemp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    if (!::GetLongPathNameW(temp, longTemp, MAX_PATH))
        lstrcpynW(longTemp, temp, MAX_PATH);
    std::wstring folder = WithTrailingBackslash(longTemp) + L"Quorva Device Images";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return WithTrailingBackslash(folder);
}

// Refuses empty files and files larger than kMaxImageBytes before allocating, and succeeds only
// when the whole file was read in a single call.
bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes)
{
    CHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > kMaxImageBytes)
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return ::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
           read == bytes.size();
}

// Writes the bytes beside path and then moves them into place: path holds
// either what it held before or all of the new bytes, never a part of them.
bool ReplaceFileWith(const std::wstring& path, const std::vector<char>& bytes)
{
    // The ".partial" file is opened without sharing and is closed at the end of the block, before
    // MoveFileExW needs it to be free.
    const std::wstring temporary = path + L".partial";
    bool written = false;
    {
        CHandle file(::CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD count = 0;
        written = file &&
                  ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) &&
                  count == bytes.size();
    }
    if (written && ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    // On any failure the partial file is removed, so path keeps what it held before.
    LogPrint(L"Failed to write the image file \"%s\". Error %d.\n", path.c_str(), ::GetLastError());
    ::DeleteFileW(temporary.c_str());
    return false;
}

std::wstring ContentTypeOf(HINTERNET request)
{
    wchar_t type[256] = L"";
    // The size is given in bytes, as HttpQueryInfoW expects. Any failure, including a type longer
    // than the buffer, yields an empty type.
    DWORD size = sizeof(type);
    return ::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_TYPE, type, &size, nullptr) ? type : L"";
}

std::wstring Upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return ::towupper(c); });
    return text;
}

} // namespace

std::wstring CoverImagePath(const std::string& productId, const wchar_t* imageName)
{
    const std::string key = CoverImageKey(productId);
    if (!IsSafeCoverName(key))
        return {};
    return CoverImagesFolder() + Utf8ToWide(key) + imageName;
}

void DeleteCoverImages(const std::string& productId)
{
    for (const wchar_t* name : {L"lg_image.jpg", L"med_image.jpg", L"full_image.jpg"}) {
        const std::wstring path = CoverImagePath(productId, name);
        if (!path.empty() && ::DeleteFileW(path.c_str()))
            LogPrint(L"Deleted cover image \"%s\"\n", path.c_str());
    }
}

// Checks the raw product id rather than the key, because the id itself goes into the path. For
// example, "ab_c1" becomes ".../content/AB/C1/med_image.jpg".
std::wstring RemoteCoverUrl(const std::string& productId, const wchar_t* imageName)
{
    if (!IsSafeCoverName(productId))
        return {};
    return EndpointUrl(Endpoint::ContentHost,
                       L"/quorvawords/content/" + Utf8ToWide(CoverContentId(productId)) + L"/" + imageName);
}

// Opens a new session on each call, and both handles close on return. INTERNET_FLAG_RELOAD fetches
// from the server rather than from the cache.
bool DownloadFile(const std::wstring& url, std::vector<char>& bytes)
{
    CInternetHandle session(::InternetOpenW(L"QuorvaDownloadManager", INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                            nullptr, 0));
    if (!session) {
        LogPrint(L"CDownloadEntry::DownloadFile: InternetOpen\tfailed. Error %d\n", ::GetLastError());
        return false;
    }
    CInternetHandle request(::InternetOpenUrlW(session.Get(), url.c_str(), nullptr, 0,
                                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY, 0));
    if (!request) {
        LogPrint(L"CDownloadEntry::DownloadFile: InternetOpenUrl(\"%s\", ...)\tfailed. Error %d\n", url.c_str(),
                 ::GetLastError());
        return false;
    }
    // An error page is no picture, whatever type it claims.
    DWORD status = 0, statusSize = sizeof(status);
    if (!::HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize,
                          nullptr) ||
        status != HTTP_STATUS_OK) {
        LogPrint(L"CDownloadEntry::DownloadFile: Status %u for URL - \"%s\".\n", status, url.c_str());
        return false;
    }
    DWORD length = 0, size = sizeof(length);
    // A response without a Content-Length is refused, because the buffer is sized from it.
    if (!::HttpQueryInfoW(request.Get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size,
                          nullptr)) {
        LogPrint(L"CDownloadEntry::DownloadFile: HttpQueryInfo failed for URL - \"%s\".Error %d\n", url.c_str(),
                 ::GetLastError());
        return false;
    }
    if (length == 0) {
        LogPrint(L"CDownloadEntry::DownloadFile: Size is 0 for URL - \"%s\".\n", url.c_str());
        return false;
    }
    const std::wstring type = ContentTypeOf(request.Get());
    // A missing type is let through. A type that is present must contain image/jpeg in any letter
    // case, so "Image/JPEG" also passes.
    if (!type.empty() && Upper(type).find(L"IMAGE/JPEG") == std::wstring::npos) {
        LogPrint(L"CDownloadEntry::DownloadFile: szContentLength - %s for URL - \"%s\".\n", type.c_str(),
                 url.c_str());
        return false;
    }
    // Checked before the buffer is allocated, so a large announced length never takes memory.
    if (length > kMaxImageBytes) {
        LogPrint(L"CDownloadEntry::DownloadFile: Size %u is too large for an image, URL - \"%s\".\n", length,
                 url.c_str());
        return false;
    }
    bytes.assign(length, 0);
    DWORD total = 0, read = 0;
    // InternetReadFile may return fewer bytes than asked for. The loop stops at the announced
    // length, on an error, or when read is 0 at the end of the data.
    while (total < length && ::InternetReadFile(request.Get(), bytes.data() + total, length - total, &read) &&
           read > 0)
        total += read;
    bytes.resize(total);
    if (total == 0) {
        LogPrint(L"CDownloadEntry::DownloadFile: 0 bytes read from URL - \"%s\".\n", url.c_str());
        return false;
    }
    // A connection that broke off leaves a picture cut short.
    if (total != length) {
        LogPrint(L"CDownloadEntry::DownloadFile: %u of %u bytes read from URL - \"%s\".\n", total, length,
                 url.c_str());
        bytes.clear();
        return false;
    }
    return true;
}

bool DownloadFile(const std::wstring& url, const std::wstring& path)
{
    std::vector<char> bytes;
    return DownloadFile(url, bytes) && ReplaceFileWith(path, bytes);
}

// The header's size is checked before OLE decodes anything. For example, 5000 x 4000 is 20,000,000
// pixels, above kMaxCoverPixels (16,777,216), so it is refused. The product is taken in 64 bits so
// that two 32-bit sides cannot overflow.
HBITMAP DecodeCoverImage(const std::vector<char>& bytes, int side)
{
    if (bytes.empty() || side <= 0)
        return nullptr;
    CImageSize size;
    if (!ReadImageSize(bytes.data(), bytes.size(), size)) {
        LogPrint(L"Cover picture refused: its size cannot be read\n");
        return nullptr;
    }
    if (static_cast<uint64_t>(size.width) * size.height > kMaxCoverPixels) {
        LogPrint(L"Cover picture refused: %u x %u pixels is more than %u\n", size.width, size.height,
                 static_cast<unsigned>(kMaxCoverPixels));
        return nullptr;
    }
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory)
        return nullptr;
    if (void* data = ::GlobalLock(memory)) {
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
        ::GlobalUnlock(memory);
    }
    ComPtr<IStream> stream;
    // The stream frees the memory when it goes.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, stream.GetAddressOf()))) {
        ::GlobalFree(memory);
        return nullptr;
    }
    ComPtr<IPicture> picture;
    if (FAILED(::OleLoadPicture(stream.Get(), static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(picture.GetAddressOf()))))
        return nullptr;
    // These sizes are in HIMETRIC, and here they only fix the aspect ratio.
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    if (width <= 0 || height <= 0)
        return nullptr;

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, side, side);
    ::ReleaseDC(nullptr, screen);
    if (!dc || !bitmap) {
        if (bitmap)
            ::DeleteObject(bitmap);
        if (dc)
            ::DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, side, side};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_WINDOW));
    int drawWidth = side, drawHeight = side;
    // The longer side fills the square and the other is scaled to keep the shape. For example,
    // side 100 with width 4000 and height 3000 gives drawHeight 75 and top 12.
    if (width > height)
        drawHeight = static_cast<int>(static_cast<long long>(side) * height / width);
    else
        drawWidth = static_cast<int>(static_cast<long long>(side) * width / height);
    const int left = (side - drawWidth) / 2, top = (side - drawHeight) / 2;
    // Picture coordinates run bottom-up in HIMETRIC.
    HRESULT rendered = picture->Render(dc, left, top, drawWidth, drawHeight, 0, height, width, -height, nullptr);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (FAILED(rendered)) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// The large image is written straight to its file. The medium or full image is read into memory
// first, so path ends up naming whichever one arrived, and only that one is written. A failed
// large image does not stop the rest.
void FetchCoverImages(const std::string& productId, const std::string& titleType)
{
    // _stricmp makes "QAX" or "Qax" count as the enhanced format as well.
    if (_stricmp(titleType.c_str(), "qax") != 0) {
        const std::wstring url = RemoteCoverUrl(productId, L"lg_image.jpg");
        const std::wstring path = CoverImagePath(productId, L"lg_image.jpg");
        LogPrint(L"Large Image URL: - %s\n", url.c_str());
        if (url.empty() || path.empty() || !DownloadFile(url, path))
            LogPrint(L"Download of Large Image URL %s failed\n", url.c_str());
    }
    std::vector<char> bytes;
    std::wstring url = RemoteCoverUrl(productId, L"med_image.jpg");
    std::wstring path = CoverImagePath(productId, L"med_image.jpg");
    LogPrint(L"Medium Image URL: - %s\n", url.c_str());
    bool fetched = !url.empty() && DownloadFile(url, bytes);
    if (!fetched) {
        LogPrint(L"Download of Med Image URL %s failed\n", url.c_str());
        url = RemoteCoverUrl(productId, L"full_image.jpg");
        path = CoverImagePath(productId, L"full_image.jpg");
        LogPrint(L"Full Image URL: - %s\n", url.c_str());
        if (url.empty() || !DownloadFile(url, bytes)) {
            LogPrint(L"Download of Full Image URL %s failed\n", url.c_str());
            return;
        }
    }
    // A product id whose key cannot name a local file is still downloaded, but nothing is written.
    if (!path.empty())
        ReplaceFileWith(path, bytes);
}

// Falls back in this order: the local medium image, the local full image, then the coverArt bytes
// of the title at finalPath. A local file that exists but cannot be read gives null without trying
// the title.
HBITMAP GetCoverBitmap(const std::string& productId, const std::wstring& finalPath, int size)
{
    std::wstring local = CoverImagePath(productId, L"med_image.jpg");
    if (local.empty() || !FileExists(local))
        local = CoverImagePath(productId, L"full_image.jpg");
    if (local.empty() || !FileExists(local)) {
        CTitleRecord title;
        if (finalPath.empty() || !FileExists(finalPath) || !title.Open(finalPath) || title.coverArt.empty())
            return nullptr;
        return DecodeCoverImage(std::vector<char>(title.coverArt.begin(), title.coverArt.end()), size);
    }
    LogPrint(L"Local image file %s exists\n", local.c_str());
    std::vector<char> bytes;
    return ReadWholeFile(local, bytes) ? DecodeCoverImage(bytes, size) : nullptr;
}

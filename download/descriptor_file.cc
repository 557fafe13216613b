#include "download/descriptor_file.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "win/resources.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <new>

namespace {

HANDLE OpenForReading(const std::wstring& path)
{
    // Share read and write: a browser that still writes its cache file must
    // not stop us from reading it.
    return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The browser may hold its cache file locked: read a copy of it instead.
// An older copy is removed first, so that a failed copy can never hand over
// the descriptor of an earlier download.
HANDLE OpenTempCopy(const std::wstring& path)
{
    std::wstring copy = DescriptorTempFolder() + L"temp.qdh";
    ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(copy.c_str());
    if (!::CopyFileW(path.c_str(), copy.c_str(), FALSE))
        LogPrint(L"Fail to copy %s to %s, last error %d\n", path.c_str(), copy.c_str(),
                 ::GetLastError());
    if (!FileExists(copy))
        return INVALID_HANDLE_VALUE;
    HANDLE file = OpenForReading(copy);
    if (file == INVALID_HANDLE_VALUE)
        LogPrint(L"Fail(2) to open command line file %s, last error %d\n", copy.c_str(),
                 ::GetLastError());
    return file;
}

// The whole file, or false when it cannot be read or is larger than any
// descriptor (path names it in the log line).
bool ReadWhole(HANDLE file, const std::wstring& path, std::string& bytes)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        return false;
    if (size.QuadPart > static_cast<LONGLONG>(kMaxDescriptorBytes)) {
        LogPrint(L"Descriptor file %s is larger than %d bytes, not read\n", path.c_str(),
                 static_cast<int>(kMaxDescriptorBytes));
        return false;
    }
    try {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD read = 0;
    if (!bytes.empty() &&
        !::ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr))
        return false;
    bytes.resize(read);
    return true;
}

} // namespace

std::wstring DescriptorTempFolder()
{
    wchar_t folder[MAX_PATH + 1] = L"";
    DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        LogPrint(L"GetTempPath\treturned 0. Error %d\n", ::GetLastError());
        return L"C:\\";
    }
    return WithTrailingBackslash(folder);
}

std::string GetCommandLineInformation(const std::wstring& path, bool showError, HWND owner)
{
    LogPrint(L"CQDHelperDirectDlg::GetCommandLineInformation\n");
    CHandle file(OpenForReading(path));
    if (file)
        LogPrint(L"Input file \"%s\" opened successfully\n", path.c_str());
    else {
        LogPrint(L"Fail to open command line file %s, last error %d\n", path.c_str(),
                 ::GetLastError());
        file.Reset(OpenTempCopy(path));
    }

    std::string bytes;
    bool read = file && ReadWhole(file.Get(), path, bytes);
    if (read)
        LogPrint(L"Content of QDH file is %s\n", Utf8ToWide(bytes).c_str());
    else if (showError)
        ::MessageBoxW(owner, LoadResString(IDS_TEMP_INTERNET_FILES_ERROR).c_str(),
                      LoadResString(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONERROR | MB_TOPMOST);
    return read ? bytes : std::string();
}

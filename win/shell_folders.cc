/*
 * Builds paths from a loaded module's file name and the shell's folder lookups, and answers
 * questions about paths through their file attributes. Failures come back as an empty string or
 * false rather than an error code. CreateFolderPath uses WithoutTrailingBackslash and
 * DirectoryExists to walk up to the first existing parent, then creates each folder on the way
 * back down.
 */
#include "win/shell_folders.h"

#include <shlobj.h>
#include <vector>

std::wstring ModuleFilePath(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    // When the path does not fit, GetModuleFileNameW truncates it and returns the full buffer
    // size, so the loop retries with double the room: 260, 520, 1040 characters.
    for (;;) {
        DWORD length = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::wstring();
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ModuleFolder(HMODULE module)
{
    return FolderOfPath(ModuleFilePath(module));
}

std::wstring FolderOfPath(const std::wstring& path)
{
    // Either separator counts: "C:\a\b.exe" gives "C:\a\", and "b.exe" gives an empty string.
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

HMODULE CurrentModule()
{
    // The address of this function picks the module, and UNCHANGED_REFCOUNT leaves nothing to
    // free; on failure the result is null.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&CurrentModule), &module);
    return module;
}

std::wstring GetSpecialFolder(int csidl, bool create)
{
    wchar_t path[MAX_PATH] = L"";
    // CSIDL_FLAG_CREATE is combined into the id so that the shell creates a missing folder.
    int flags = csidl | (create ? CSIDL_FLAG_CREATE : 0);
    if (FAILED(::SHGetFolderPathW(nullptr, flags, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

std::wstring WindowsSystemFolder()
{
    wchar_t path[MAX_PATH] = L"";
    UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    // A length of MAX_PATH or more is the size the path would need, so it did not fit.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return path;
}

std::wstring WithTrailingBackslash(std::wstring path)
{
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path;
}

std::wstring WithoutTrailingBackslash(std::wstring path)
{
    // Strips every trailing backslash but a drive root's: "C:\a\\" becomes "C:\a" while "C:\"
    // stays, and a lone "\" is kept by the size check.
    while (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':')
        path.pop_back();
    return path;
}

bool PathExists(const std::wstring& path)
{
    return !path.empty() && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DirectoryExists(const std::wstring& path)
{
    DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSamePath(const std::wstring& a, const std::wstring& b)
{
    return ::lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

bool FileExists(const std::wstring& path)
{
    DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderPath(const std::wstring& path)
{
    std::wstring folder = WithoutTrailingBackslash(path);
    if (folder.empty())
        return false;
    if (DirectoryExists(folder))
        return true;
    size_t slash = folder.find_last_of(L'\\');
    // The parent is made first and its result ignored; a folder directly below a drive passes the
    // root with its backslash ("C:\a" gives "C:\"), since "C:" alone names the drive's current
    // directory.
    if (slash != std::wstring::npos && slash > 0 && folder[slash - 1] != L':')
        CreateFolderPath(folder.substr(0, slash));
    else if (slash != std::wstring::npos && slash > 0)
        CreateFolderPath(folder.substr(0, slash + 1));
    // A folder created meanwhile by someone else makes CreateDirectoryW fail, so the final check
    // counts that as success.
    return ::CreateDirectoryW(folder.c_str(), nullptr) || DirectoryExists(folder);
}

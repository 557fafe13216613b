/*
 * Gives each test a fresh folder under the temp path, named by process id and a per-process
 * counter, and removes it with everything inside when destroyed. DeleteFolderTree recurses into
 * subfolders and clears attributes before deleting, so read-only files go too. ReadFileBytes and
 * WriteFileBytes handle a whole file and fail silently: a missing file reads as empty.
 */
#include "tests/support/scratch_folder.h"

#include "win/scoped_handle.h"
#include "win/shell_folders.h"

#include <windows.h>

CScratchFolder::CScratchFolder()
{
    static LONG counter = 0;
    wchar_t temp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    m_path = WithTrailingBackslash(temp) + L"qdm-test-" + std::to_wstring(::GetCurrentProcessId()) +
             L"-" + std::to_wstring(::InterlockedIncrement(&counter)) + L"\\";
    // A folder left at that name by an earlier run is cleared before the folder is created.
    DeleteFolderTree(m_path);
    CreateFolderPath(m_path);
}

CScratchFolder::~CScratchFolder() { DeleteFolderTree(m_path); }

void DeleteFolderTree(const std::wstring& folder)
{
    std::wstring base = WithTrailingBackslash(folder);
    WIN32_FIND_DATAW found;
    CFindHandle search(::FindFirstFileW((base + L"*").c_str(), &found));
    if (search) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = base + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteFolderTree(path);
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(search.Get(), &found));
    }
    // The search is closed first, then the now-empty folder is removed.
    search.Close();
    ::RemoveDirectoryW(WithoutTrailingBackslash(base).c_str());
}

std::string ReadFileBytes(const std::wstring& path)
{
    CHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    CHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    // CREATE_ALWAYS has already made or emptied the file, so empty bytes give an empty file.
    if (file && !bytes.empty())
        ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

/*
 * Searches all processes for one that has a module with a given file name. IsProcessRunning loads
 * psapi.dll at run time through CProcessStatus and lists up to kMaxProcesses process ids. For each
 * process it opens the process, lists up to kMaxModules module handles and compares the file-name
 * part of every module path, ignoring case, stopping at the first match. Processes that cannot be
 * opened are skipped.
 */
#include "win/process_search.h"

#include "win/scoped_handle.h"

#include <windows.h>
#include <cwchar>
#include <vector>

namespace {

// The process-status functions live in psapi.dll, which older systems may
// lack: they are looked up at run time.
using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

struct CProcessStatus {
    // The library stays loaded as long as this object, and the three function pointers are valid
    // only while it lives.
    CModule library{::LoadLibraryW(L"psapi.dll")};
    EnumProcessesFn enumProcesses = nullptr;
    EnumProcessModulesFn enumModules = nullptr;
    GetModuleFileNameExFn moduleFileName = nullptr;

    CProcessStatus()
    {
        if (!library)
            return;
        enumProcesses = reinterpret_cast<EnumProcessesFn>(::GetProcAddress(library.Get(), "EnumProcesses"));
        enumModules = reinterpret_cast<EnumProcessModulesFn>(::GetProcAddress(library.Get(), "EnumProcessModules"));
        moduleFileName = reinterpret_cast<GetModuleFileNameExFn>(::GetProcAddress(library.Get(), "GetModuleFileNameExW"));
    }
    // All three functions are needed, so a missing one makes the whole search report false.
    bool IsUsable() const { return enumProcesses && enumModules && moduleFileName; }
};

// Listing fills at most this many entries, so processes or modules past the cap are not examined.
constexpr DWORD kMaxProcesses = 4096;
constexpr DWORD kMaxModules = 1024;

// File name and extension of a module path.
const wchar_t* FileNamePart(const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p) {
        // ':' also counts as a separator, so "C:name.exe" gives "name.exe". A path with no
        // separator is returned whole.
        if (*p == L'\\' || *p == L'/' || *p == L':')
            name = p + 1;
    }
    return name;
}

bool ProcessHasModule(const CProcessStatus& status, DWORD processId, const wchar_t* executableName)
{
    // Processes this one may not query, such as system processes or those of other users, fail
    // here and count as not matching.
    CHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process)
        return false;
    std::vector<HMODULE> modules(kMaxModules);
    DWORD needed = 0;
    if (!status.enumModules(process.Get(), modules.data(), kMaxModules * sizeof(HMODULE), &needed))
        return false;
    // needed reports the size that all the modules would take, so the count is capped at what the
    // buffer holds.
    DWORD count = needed / sizeof(HMODULE);
    if (count > kMaxModules)
        count = kMaxModules;
    for (DWORD i = 0; i < count; ++i) {
        wchar_t path[MAX_PATH] = {};
        // A module whose path cannot be read is skipped.
        if (status.moduleFileName(process.Get(), modules[i], path, MAX_PATH) == 0)
            continue;
        if (::lstrcmpiW(FileNamePart(path), executableName) == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsProcessRunning(const wchar_t* executableName)
{
    CProcessStatus status;
    if (!status.IsUsable())
        return false;
    std::vector<DWORD> processes(kMaxProcesses);
    DWORD needed = 0;
    if (!status.enumProcesses(processes.data(), kMaxProcesses * sizeof(DWORD), &needed))
        return false;
    DWORD count = needed / sizeof(DWORD);
    for (DWORD i = 0; i < count; ++i) {
        // Id 0 is the System Idle process, which cannot be opened, so it is skipped.
        if (processes[i] != 0 && ProcessHasModule(status, processes[i], executableName))
            return true;
    }
    return false;
}

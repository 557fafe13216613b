// Whether iTunes is installed and running, and starting it.
#include "titles/itunes_import.h"

#include "app/log.h"
#include "app/timed_step.h"
#include "titles/itunes_ids.h"
#include "titles/quorva_manager_resource_ids.h"
#include "win/process_start.h"
#include "win/process_search.h"
#include "win/registry.h"
#include "win/scoped_handle.h"

#include <vector>

namespace {

constexpr size_t kMaxCommandChars = 260;
// How long a started iTunes may take to wait for input before we go on
// anyway; a program that never does must not stall the imports for good.
constexpr DWORD kInputIdleTimeoutMs = 60000;
// iTunes answers automation calls only a while after it is ready for input.
constexpr DWORD kSettleTimeMs = 2000;


} // namespace

bool IsITunesPresent()
{
    // A 32-bit program on 64-bit Windows sees iTunes' 64-bit registration
    // only in the 64-bit view.
    CRegKey key;
    LONG result = key.Open(HKEY_CLASSES_ROOT, kITunesClassKey, KEY_READ | KEY_WOW64_64KEY);
    if (result != ERROR_SUCCESS)
        result = key.Open(HKEY_CLASSES_ROOT, kITunesClassKey, KEY_READ);
    if (result != ERROR_SUCCESS) {
        LogPrint(L"iTunes key NOT present, Error %d", result);
        return false;
    }
    LogPrint(L"iTunes present");
    return true;
}

bool EnsureITunesRunning(IQDMDownloadStatus* status)
{
    CTimedStep step(L"Checking if iTunes is running and starting it if it is not");
    if (IsProcessRunning(L"iTunes.exe"))
        return true;
    if (status)
        status->SetStatus(IDS_IMPORTING_INTO, L"iTunes");
    return StartITunes(L"");
}

bool StartITunes(const std::wstring& argument)
{
    CRegKey key;
    LONG result = key.Open(HKEY_CLASSES_ROOT, kITunesLocalServerKey, KEY_READ);
    if (result != ERROR_SUCCESS) {
        LogPrint(L"StartiTunes: key.Open(HKEY_CLASSES_ROOT, \"CLSID\\{DC0C2640-1415-4644-875C-6F4D769839BA}\\LocalServer32\") returned %d.",
                 result);
        return false;
    }
    std::wstring command;
    result = key.ReadString(L"", command, kMaxCommandChars);
    if (result != ERROR_SUCCESS) {
        LogPrint(L"StartiTunes: QueryStringValue(\"\") returned %d.", result);
        return false;
    }
    key.Close();

    command = ExpandEnvironment(command);
    if (!argument.empty())
        command += L" \"" + argument + L"\"";
    CHandle process;
    if (!StartProcess(command, -1, &process)) {
        // The import goes on: creating the automation object starts iTunes
        // again and reports its own failure.
        LogPrint(L"StartiTunes: Failed to run process \"%s\". Error %d", command.c_str(), ::GetLastError());
        return true;
    }
    ::WaitForInputIdle(process.Get(), kInputIdleTimeoutMs);
    ::Sleep(kSettleTimeMs);
    return true;
}

/*
 * Finds QuorvaManager's installation through the registry and starts it. The program folder comes
 * from the installation folder in the machine key, and the executable path, the version read and
 * the start all build on that folder. The content file and the subfolder setting come from the
 * user key instead. StartQuorvaManager launches the executable with the program folder as its
 * working folder, then waits for start-up and polls for the main window.
 */
#include "titles/quorva_manager_install.h"

#include "app/log.h"
#include "app/settings_values.h"
#include "win/registry.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"

const wchar_t kQuorvaManagerWindowClass[] = L"QuorvaWndClass";

namespace {

const wchar_t kContentFileValue[] = L"File";
const wchar_t kExecutableName[] = L"Manager.exe";
// QuorvaManager's start-up takes a while; its window is looked for once a
// second for this long.
constexpr int kWindowPolls = 20;
constexpr DWORD kWindowPollMs = 1000;
// Bounds the wait for a start-up that never settles.
constexpr DWORD kInputIdleTimeoutMs = 30000;

// Returns empty when the key cannot be opened. The value is read with a limit of
// MachineSettings::MaxPathChars characters.
std::wstring ReadString(HKEY root, const wchar_t* keyPath, const wchar_t* name)
{
    std::wstring value;
    CRegKey key;
    if (key.Open(root, keyPath, KEY_READ) == ERROR_SUCCESS)
        key.ReadString(name, value, MachineSettings::MaxPathChars);
    return value;
}

} // namespace

std::wstring QuorvaManagerProgramFolder()
{
    std::wstring appDir = ReadString(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, MachineSettings::AppDir);
    // An installation folder of "C:\Q" gives "C:\Q\Bin\". The trailing backslash lets callers
    // append file names directly.
    return appDir.empty() ? std::wstring() : WithTrailingBackslash(appDir) + L"Bin\\";
}

std::wstring QuorvaManagerExecutablePath()
{
    std::wstring folder = QuorvaManagerProgramFolder();
    if (folder.empty() || !FileExists(folder + kExecutableName))
        return std::wstring();
    return folder + kExecutableName;
}

bool ReadQuorvaManagerVersion(CFileVersion& version)
{
    std::wstring path = QuorvaManagerExecutablePath();
    return !path.empty() && ReadFileVersion(path, version);
}

std::wstring QuorvaManagerContentFilePath()
{
    std::wstring path = ReadString(HKEY_CURRENT_USER, ManagerSettings::KeyPath, kContentFileValue);
    return !path.empty() && FileExists(path) ? path : std::wstring();
}

bool QuorvaManagerImportsInSubfolder()
{
    // Starts at 1, so the answer is true when the user key cannot be opened.
    DWORD value = 1;
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, ManagerSettings::KeyPath, KEY_READ) == ERROR_SUCCESS)
        key.ReadDword(ManagerSettings::ImportInSubfolder, value);
    return value != 0;
}

bool IsQuorvaManagerInstalled() { return !QuorvaManagerContentFilePath().empty(); }

bool StartQuorvaManager()
{
    std::wstring folder = QuorvaManagerProgramFolder();
    std::wstring path = folder + kExecutableName;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (folder.empty() || !FileExists(path) ||
        !::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                          nullptr, folder.c_str(), &startup, &started)) {
        LogPrint(L"Fail to start QM process, path %s", path.c_str());
        return false;
    }
    // Wrapping both handles from CreateProcessW closes them on every return path.
    CHandle process(started.hProcess);
    CHandle thread(started.hThread);
    ::WaitForInputIdle(process.Get(), kInputIdleTimeoutMs);
    // The loop ends at the first of three events: the window class is found, the process exits, or
    // 20 polls have run. The function returns true in each case.
    for (int poll = 0; poll < kWindowPolls; ++poll) {
        if (::FindWindowW(kQuorvaManagerWindowClass, nullptr) != nullptr)
            break;
        // A window that does not appear is not worth waiting for past its
        // process's end.
        if (::WaitForSingleObject(process.Get(), kWindowPollMs) == WAIT_OBJECT_0)
            break;
    }
    return true;
}

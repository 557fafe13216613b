/*
 * Runs one start of the program. The installation keys and folders are opened to all users, and
 * the command line is logged and parsed. Then either an installer verb runs or, in the download
 * role, the file goes to a download window already running in another process or to a new one
 * shown here. OLE is initialised for the run and released before returning, and the exit code is
 * always 0.
 */
#include "app/startup.h"

#include "app/command_line.h"
#include "app/folders.h"
#include "app/shortcuts.h"
#include "app/log.h"
#include "app/settings_values.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/com.h"
#include "win/registry.h"
#include "app/resource_ids.h"
#include "download/window_messages.h"
#include "ui/browser_prompt.h"
#include "ui/download_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <vector>
#include <ole2.h>

void OpenInstallationToAllUsers()
{
    EnableRegistryKeySecurity(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath);
    EnableRegistryKeySecurity(HKEY_LOCAL_MACHINE, MachineSettings::OtherKeyPath);
    EnableRegistryKeySecurity(HKEY_CURRENT_USER, MachineSettings::UserKeyPath);

    CRegKey machine;
    if (machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ) != ERROR_SUCCESS)
        return;
    // A folder value that cannot be read or is empty is skipped.
    for (const wchar_t* name : {MachineSettings::AppDir, MachineSettings::ProgramsDir}) {
        std::wstring folder;
        if (machine.ReadString(name, folder, MachineSettings::MaxPathChars) == ERROR_SUCCESS &&
            !folder.empty())
            EnableDirectorySecurity(folder.c_str());
    }
}

namespace {

const wchar_t kDownloadsMutexName[] = L"QDM Downloads";
const DWORD kMutexWaitMs = 30000;
const UINT kHandOverTimeoutMs = 30000;

// The parameters after the program's name, as the shell splits them.
std::vector<std::wstring> CommandLineParameters()
{
    std::vector<std::wstring> parameters;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // A failed split gives no parameters. Otherwise the program's own name at index 0 is dropped,
    // and the array is freed after its strings are copied.
    if (words == nullptr)
        return parameters;
    for (int i = 1; i < count; ++i)
        parameters.emplace_back(words[i]);
    ::LocalFree(words);
    return parameters;
}

// Every double quote is removed wherever it stands, then spaces and tabs are trimmed at both ends:
// "C:\a b\x.qdm" with blanks around it becomes C:\a b\x.qdm, and text made only of blanks and
// quotes becomes empty.
std::wstring WithoutQuotes(const wchar_t* text)
{
    std::wstring result;
    for (; text && *text; ++text) {
        if (*text != L'"')
            result += *text;
    }
    size_t first = result.find_first_not_of(L" \t");
    size_t last = result.find_last_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring() : result.substr(first, last - first + 1);
}

// Hands the command line to the download window of another process; false
// (logged) when that window refused it or did not answer.
bool HandOverToRunningWindow(HWND window, std::wstring text)
{
    ::BringWindowToTop(window);
    ::SetForegroundWindow(window);
    // Kind 9 with the terminating zero counted, so a 10-character path sends 22 bytes; text is a
    // by-value copy, so its buffer can be handed over.
    COPYDATASTRUCT data = {9, static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &text[0]};
    DWORD_PTR answer = FALSE;
    // A hung window makes the call fail at once instead of waiting the full 30 seconds; a FALSE
    // answer means the window refused.
    bool delivered = ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                           SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &answer) != 0;
    ::SetForegroundWindow(window);
    if (!delivered || answer == FALSE) {
        LogPrint(L"The running download window %s \"%s\". Error %d\n",
                 delivered ? L"refused" : L"did not take", text.c_str(), ::GetLastError());
        return false;
    }
    return true;
}

// The download role: a descriptor path, or "/Downloads" to show the list.
// The mutex closes the gap between one process creating the window and
// another looking for it.
void RunDownloadRole(const std::wstring& file)
{
    LogPrint(L"Preparing to download file...\n");
    CHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, kDownloadsMutexName));
    if (mutex) {
        // An abandoned mutex is still owned here. After a time-out or failure the handle is closed
        // and the start goes on without holding it.
        DWORD wait = ::WaitForSingleObject(mutex.Get(), kMutexWaitMs);
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
            mutex.Close();
    } else {
        mutex.Reset(::CreateMutexW(nullptr, TRUE, kDownloadsMutexName));
        if (!mutex)
            LogPrint(L"Unable to create mutex \"%s\", last error %d\n", kDownloadsMutexName,
                     ::GetLastError());
    }

    HWND running = ::FindWindowW(kDownloadWindowClassName, nullptr);
    // With an empty file nothing is handed over; this process shows its own download window even
    // when another is running.
    if (running != nullptr && !file.empty()) {
        HandOverToRunningWindow(running, file);
        return;
    }
    RegisterDownloadWindowClass();
    CBrowserPromptDialog browserPrompt;
    // The fallback prompt points at a local object, so it is installed only around the modal
    // window and removed before that object ends.
    CBrowserFallbackPrompt::Install(&browserPrompt);
    CQDHelperDirectDlg window(file, mutex.Get());
    window.DoModal(IDD_DOWNLOAD_WINDOW, nullptr);
    CBrowserFallbackPrompt::Install(nullptr);
}

// The installer's verbs; each ends the process after it ran.
void RunInstallerVerb(QdmInstallerVerb verb)
{
    switch (verb) {
    case QdmInstallerVerb::RegServer:
        CreateDownloadManagerShortcuts(kStartMenuShortcut);
        SetSettingDword(L"", Settings::DownloadManagerInstalled, 1);
        break;
    case QdmInstallerVerb::Install:
        CreateDownloadManagerShortcuts(kStartMenuShortcut | kStartupShortcut);
        SetSettingDword(L"", Settings::DownloadManagerInstalled, 1);
        break;
    case QdmInstallerVerb::UnregServer:
        SetSettingDword(L"", Settings::DownloadManagerInstalled, 0);
        break;
    default:
        break;
    }
}

} // namespace

int RunProgram(const wchar_t* commandLine)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    HRESULT ole = ::OleInitialize(nullptr);

    OpenInstallationToAllUsers();
    LogPrint(L"Command line: \"%s\"\n", ::GetCommandLineW());
    RefreshDownloadsShortcut();

    CQDHelperCmdLine parser;
    parser.Parse(CommandLineParameters());
    std::wstring given = commandLine ? commandLine : L"";
    QdmInstallerVerb verb = InstallerVerbOf(given);
    // NoOptionsDialog is not treated as an installer verb: like an empty command line, it falls
    // through to the idle start.
    if (verb != QdmInstallerVerb::None && verb != QdmInstallerVerb::NoOptionsDialog) {
        RunInstallerVerb(verb);
    } else {
        if (given.empty() || verb == QdmInstallerVerb::NoOptionsDialog) {
            parser.SetRole(QdmRole::IdleStart);
            // The first start without a file is over once it began.
            SetSetting(Settings::FirstTimeRun, 0);
        }
        if (parser.Role() == QdmRole::Download)
            RunDownloadRole(WithoutQuotes(commandLine));
    }

    if (SUCCEEDED(ole))
        ::OleUninitialize();
    return 0;
}

#include "app/startup.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/settings_values.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/com.h"
#include "win/registry.h"
#include "app/resource_ids.h"
#include "ui/browser_prompt.h"
#include "ui/download_window.h"

#include <commctrl.h>
#include <ole2.h>

void OpenInstallationToAllUsers()
{
    EnableRegistryKeySecurity(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath);
    EnableRegistryKeySecurity(HKEY_LOCAL_MACHINE, MachineSettings::OtherKeyPath);
    EnableRegistryKeySecurity(HKEY_CURRENT_USER, MachineSettings::UserKeyPath);

    CRegKey machine;
    if (machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ) != ERROR_SUCCESS)
        return;
    for (const wchar_t* name : {MachineSettings::AppDir, MachineSettings::ProgramsDir}) {
        std::wstring folder;
        if (machine.ReadString(name, folder, MachineSettings::MaxPathChars) == ERROR_SUCCESS &&
            !folder.empty())
            EnableDirectorySecurity(folder.c_str());
    }
}

namespace {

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

// The download role: a descriptor path, or "/Downloads" to show the list.
void RunDownloadRole(const std::wstring& file)
{
    LogPrint(L"Preparing to download file...\n");
    RegisterDownloadWindowClass();
    CBrowserPromptDialog browserPrompt;
    CBrowserFallbackPrompt::Install(&browserPrompt);
    CQDHelperDirectDlg window(file, nullptr);
    window.DoModal(IDD_DOWNLOAD_WINDOW, nullptr);
    CBrowserFallbackPrompt::Install(nullptr);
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

    std::wstring file = WithoutQuotes(commandLine);
    bool isSwitch = !file.empty() && (file[0] == L'/' || file[0] == L'-');
    if ((!file.empty() && !isSwitch) || ::lstrcmpiW(file.c_str(), L"/Downloads") == 0)
        RunDownloadRole(file);

    if (SUCCEEDED(ole))
        ::OleUninitialize();
    return 0;
}

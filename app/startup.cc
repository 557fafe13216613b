#include "app/startup.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/settings_values.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/com.h"
#include "win/registry.h"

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

int RunProgram(const wchar_t* /*commandLine*/)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    HRESULT ole = ::OleInitialize(nullptr);

    OpenInstallationToAllUsers();
    LogPrint(L"Command line: \"%s\"\n", ::GetCommandLineW());
    RefreshDownloadsShortcut();

    if (SUCCEEDED(ole))
        ::OleUninitialize();
    return 0;
}

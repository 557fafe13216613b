/*
 * Picks the audio-title library file from three candidate places in a fixed order. The first
 * existing path wins: the installation's Bin folder, then the calling module's folder, then the
 * system folder's Bin subfolder under a different file name.
 */
#include "titles/title_library_location.h"

#include "app/settings_values.h"
#include "win/registry.h"
#include "win/shell_folders.h"

const char kTitleLibraryImportName[] = "QAXSDKWin.dll";

std::wstring FindTitleLibraryIn(const std::wstring& appDir, const std::wstring& moduleFolder,
                                const std::wstring& systemFolder)
{
    const std::wstring candidates[] = {
        appDir.empty() ? std::wstring() : WithTrailingBackslash(appDir) + L"Bin\\QAXSDKWin.dll",
        moduleFolder.empty() ? std::wstring() : WithTrailingBackslash(moduleFolder) + L"QAXSDKWin.dll",
        systemFolder.empty() ? std::wstring()
                             : WithTrailingBackslash(systemFolder) + L"Bin\\QAXSDKWinDll.dll",
    };
    // Because the loop returns at the first hit, a copy in the installation folder shadows one
    // beside the module.
    for (const std::wstring& candidate : candidates) {
        if (FileExists(candidate))
            return candidate;
    }
    return std::wstring();
}

std::wstring FindTitleLibrary(HMODULE caller)
{
    std::wstring appDir;
    CRegKey machine;
    // appDir stays empty when the machine key cannot be opened.
    if (machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ) == ERROR_SUCCESS)
        machine.ReadString(MachineSettings::AppDir, appDir, MachineSettings::MaxPathChars);
    return FindTitleLibraryIn(appDir, ModuleFolder(caller), WindowsSystemFolder());
}

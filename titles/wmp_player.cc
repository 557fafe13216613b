// The installed player: its version, and starting it with a file.
#include "titles/wmp_import.h"

#include "app/log.h"
#include "win/process_start.h"
#include "win/file_version.h"
#include "win/registry.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"

#include <vector>

namespace {

// This is the most characters read from the Player.Path value.
constexpr size_t kPlayerPathChars = 260;


} // namespace

bool IsWMP10OrLater(const std::wstring& wmpDllPath)
{
    CFileVersion version;
    if (!ReadFileVersion(wmpDllPath, version)) {
        LogPrint(L"GetFileVersion returned FALSE for the file \"%s\".", wmpDllPath.c_str());
        // An unreadable version counts as no usable player, and the import then reports nothing to
        // do.
        return false;
    }
    LogPrint(L"GetFileVersion returned version %d.%d.%d.%d for the file \"%s\".", version.part[0],
             version.part[1], version.part[2], version.part[3], wmpDllPath.c_str());
    const CFileVersion first10 = {{10, 0, 0, 0}};
    return !first10.IsNewerThan(version);
}

bool IsWMP10OrLaterInstalled()
{
    return IsWMP10OrLater(WithTrailingBackslash(WindowsSystemFolder()) + L"wmp.dll");
}

bool StartWMP(const std::wstring& filePath)
{
    CRegKey key;
    // The registry key is read from the local machine, so a per-user setting cannot change it.
    LONG result = key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Multimedia\\WMPlayer", KEY_READ);
    if (result != ERROR_SUCCESS) {
        LogPrint(L"StartWMP: key.Open(HKEY_LOCAL_MACHINE, TEXT(\"SOFTWARE\\Microsoft\\Multimedia\\WMPlayer\") returned %d.",
                 result);
        return false;
    }
    std::wstring playerPath;
    result = key.ReadString(L"Player.Path", playerPath, kPlayerPathChars);
    if (result != ERROR_SUCCESS) {
        LogPrint(L"StartWMP: QueryStringValue(\"Player.Path\") returned %d.", result);
        return false;
    }
    // The registered path may hold environment variables, so it is expanded first. Both paths are
    // quoted so spaces survive, for example "C:\Program Files\p.exe" "D:\t.qa".
    std::wstring commandLine = L"\"" + ExpandEnvironment(playerPath) + L"\" \"" + filePath + L"\"";
    if (!StartProcess(commandLine)) {
        LogPrint(L"StartWMP: CreateProcess( \"%s\") failed with error %d.", commandLine.c_str(),
                 ::GetLastError());
        return false;
    }
    return true;
}

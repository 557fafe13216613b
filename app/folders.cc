/*
 * Derives the data, log and download folders from the documents folder, the program's own folder
 * and the machine settings key, creating each folder it returns. GetDownloadFolder reads the
 * stored download folder. It asks through a folder dialog when told to or when that folder is
 * unusable, then writes the choice back. RefreshDownloadsShortcut rereads that stored value to
 * rewrite the documents shortcut. GetMaxAutoDownloads falls back from the setting to the
 * installation information file.
 */
#include "app/folders.h"

#include "app/explorer_link.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/browse_folder_dialog.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/shell_folders.h"

#include <shlobj.h>

namespace {

// Reads a machine-key string into value; false when the key or the value
// cannot be read.
bool ReadMachineString(const CRegKey& key, const wchar_t* name, std::wstring& value)
{
    // A key that failed to open reads as false rather than as an error.
    return key.IsOpen() &&
           key.ReadString(name, value, MachineSettings::MaxPathChars) == ERROR_SUCCESS;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    // Compares only the first prefix.size() characters, ignoring case, under the invariant locale;
    // an empty prefix never matches.
    return !prefix.empty() && text.size() >= prefix.size() &&
           ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(),
                            static_cast<int>(prefix.size()), prefix.c_str(),
                            static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

} // namespace

std::wstring GetProgramFolder() { return ModuleFolder(nullptr); }

std::wstring DataFolderFor(const std::wstring& documentsFolder, const std::wstring& programFolder)
{
    // The program folder is returned as it is and is not created.
    if (documentsFolder.empty())
        return programFolder;
    std::wstring folder = WithTrailingBackslash(documentsFolder) + L"Quorva\\";
    CreateFolderPath(folder);
    return folder;
}

std::wstring GetDataFolder()
{
    return DataFolderFor(GetSpecialFolder(CSIDL_PERSONAL, true), GetProgramFolder());
}

std::wstring GetLogFolder()
{
    std::wstring data = GetDataFolder();
    if (data.empty())
        return data;
    std::wstring folder = data + L"Logs\\";
    CreateFolderPath(folder);
    return folder;
}

std::wstring GetDefaultDownloadFolder()
{
    std::wstring folder = GetDataFolder() + L"Programs\\Downloads";
    CreateFolderPath(folder);
    return folder;
}

std::wstring GetDownloadFolder(int mode, HWND parent)
{
    CRegKey machine;
    // Opened for writing so that a chosen folder can be stored. Without write access it falls back
    // to read-only, and storing is then skipped.
    if (machine.Create(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ | KEY_WRITE) !=
        ERROR_SUCCESS)
        machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ);
    std::wstring stored;
    bool read = ReadMachineString(machine, MachineSettings::ProgramsDir, stored);
    // A usable stored folder is returned at once, except in kAskAlways mode.
    if (read && !stored.empty() && PathExists(stored) && mode != kAskAlways)
        return WithTrailingBackslash(stored);

    // Asked for once: it creates the folder.
    std::wstring defaultFolder = GetDefaultDownloadFolder();
    // When the value was read, even an empty one, it is the candidate for the dialog's start
    // folder.
    std::wstring candidate = read ? stored : defaultFolder;
    // The default folder was already created above, even when this returns empty.
    if (mode == kAskNever)
        return std::wstring();

    // The start folder is the candidate if it exists, then the default folder, then the drive
    // root.
    std::wstring initial = L"C:\\";
    if (DirectoryExists(candidate))
        initial = candidate;
    else if (DirectoryExists(defaultFolder))
        initial = defaultFolder;

    CBrowseFolderDlg browser(parent, LoadResString(IDS_DOWNLOAD_FOLDER_TITLE), initial);
    INT_PTR answer = browser.DoModal();
    std::wstring chosen = browser.GetFolderPath();
    LogPrint(L"Browser folder return %d, folder %s\n", static_cast<int>(answer), chosen.c_str());
    if (answer != IDOK || chosen.empty())
        return std::wstring();

    EnableDirectorySecurity(chosen.c_str());
    if (machine.IsOpen()) {
        LONG result = machine.WriteString(MachineSettings::ProgramsDir, chosen);
        if (result != ERROR_SUCCESS)
            LogPrint(L"Failed to store the download folder \"%s\". Error %d\n", chosen.c_str(), result);
    }
    chosen = WithTrailingBackslash(chosen);
    // Runs after the write so that the shortcut sees the new folder.
    RefreshDownloadsShortcut();
    return chosen;
}

void RefreshDownloadsShortcut()
{
    std::wstring downloads;
    {
        CRegKey machine;
        // The key is closed at the end of this block, before the shell work starts.
        if (machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ) != ERROR_SUCCESS ||
            !ReadMachineString(machine, MachineSettings::ProgramsDir, downloads) || downloads.empty())
            return;
    }
    std::wstring documents = GetSpecialFolder(CSIDL_PERSONAL, true);
    std::wstring commonDocuments = GetSpecialFolder(CSIDL_COMMON_DOCUMENTS, true);
    if (documents.empty() || commonDocuments.empty())
        return;
    // No shortcut is made when the download folder already lies inside the documents folder.
    if (StartsWithNoCase(downloads, documents))
        return;
    std::wstring folder = WithTrailingBackslash(documents) + L"Quorva\\";
    CreateFolderPath(folder);
    CreateExplorerLink(downloads, folder + L"Downloads.lnk");
}

std::wstring GetInstallInfoFilePath()
{
    std::wstring appDir;
    {
        CRegKey machine;
        if (machine.Create(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ | KEY_WRITE) !=
            ERROR_SUCCESS)
            machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ);
        ReadMachineString(machine, MachineSettings::AppDir, appDir);
    }
    if (!appDir.empty()) {
        // Used only when the file exists; otherwise the log folder's file is named, whether or not
        // it exists.
        std::wstring path = WithTrailingBackslash(appDir) + L"Bin\\QM Install1.INF";
        if (FileExists(path))
            return path;
    }
    return GetLogFolder() + L"QM Install1.INF";
}

DWORD GetMaxAutoDownloads()
{
    DWORD value = GetSetting(Settings::MaxAutoDownloads);
    // Zero counts as unset.
    if (value != 0)
        return value;
    return ::GetPrivateProfileIntW(L"QDM", L"Max Auto Downloads", 30,
                                   GetInstallInfoFilePath().c_str());
}

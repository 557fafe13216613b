/*
 * Finds or makes the folder that holds playback-position files, and gathers those files into it.
 * The folder comes from the PlaybackPosDir value under the machine settings key when that value
 * names an existing directory. Otherwise a hidden folder under the user's documents is created and
 * its path is written back to that value, so later calls find it. GatherPlaybackPositionFiles
 * resolves that folder first. It then moves the .pos files of the download folder and of the
 * program folder into it, marking each one hidden and system.
 */
#include "titles/playback_positions.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/settings_values.h"
#include "win/registry.h"
#include "win/shell_folders.h"

#include <shlobj.h>
#include <vector>

namespace {

const wchar_t kPlaybackPosDir[] = L"PlaybackPosDir";
const wchar_t kPositionsFolderName[] = L"Quorva\\Playback Positions";
const wchar_t kPositionExtension[] = L".pos";
// Only these bits are carried over from the current attributes when bits are added; any other
// reported bit, such as the directory bit, is dropped from the value passed to SetFileAttributesW.
const DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// False when the path is missing or the change fails; every caller ignores the result, so hiding
// is best effort.
bool AddAttributes(const std::wstring& path, DWORD added)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           ::SetFileAttributesW(path.c_str(), (attributes & kSettableAttributes) | added);
}

// Leaves folder untouched and fails unless the key opens, the value reads within MaxPathChars and
// the value names an existing directory. A stored path to a folder that is gone therefore falls
// back to creating the default.
bool ReadStoredFolder(std::wstring& folder)
{
    CRegKey machine;
    std::wstring stored;
    if (machine.Open(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_READ) != ERROR_SUCCESS ||
        machine.ReadString(kPlaybackPosDir, stored, MachineSettings::MaxPathChars) != ERROR_SUCCESS ||
        !DirectoryExists(stored))
        return false;
    folder = WithTrailingBackslash(stored);
    return true;
}

bool CreateDefaultFolder(std::wstring& folder)
{
    std::wstring documents = GetSpecialFolder(CSIDL_PERSONAL, true);
    if (documents.empty())
        return false;
    std::wstring created = WithTrailingBackslash(documents) + kPositionsFolderName;
    if (!CreateFolderPath(created)) {
        LogPrint(L"Cannot create playback positions folder \"%s\". Error %d\n", created.c_str(),
                 ::GetLastError());
        return false;
    }
    // A failed registry write is only logged and the new folder is still returned, so the next
    // call takes this path again.
    AddAttributes(created, FILE_ATTRIBUTE_HIDDEN);
    CRegKey machine;
    LONG result = machine.Create(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath, KEY_WRITE);
    if (result == ERROR_SUCCESS)
        result = machine.WriteString(kPlaybackPosDir, created);
    if (result != ERROR_SUCCESS)
        LogPrint(L"Failed to set \"%s\" value under \"HKEY_LOCAL_MACHINE\\%s\" key. Error %d.\n",
                 kPlaybackPosDir, MachineSettings::KeyPath, result);
    folder = WithTrailingBackslash(created);
    return true;
}

// Names of the files (not folders) in folder whose extension is ".pos"; the
// wildcard alone would also match longer extensions through short names.
std::vector<std::wstring> PositionFilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // The pattern is the folder plus "*.pos", so the folder must already end in a backslash, as
    // its one caller passes it. No match or a missing folder gives an empty list.
    CFindHandle find(::FindFirstFileW((folder + L"*" + kPositionExtension).c_str(), &found));
    if (!find)
        return names;
    const size_t extensionChars = ::lstrlenW(kPositionExtension);
    do {
        std::wstring name = found.cFileName;
        // For example, "a.posx" may match the wildcard through its short name but fails the
        // case-insensitive check of its last four characters. A file named only ".pos" is also
        // skipped, since nothing precedes the extension.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= extensionChars ||
            ::lstrcmpiW(name.c_str() + name.size() - extensionChars, kPositionExtension) != 0)
            continue;
        names.push_back(name);
    } while (::FindNextFileW(find.Get(), &found));
    return names;
}

// A file that cannot be moved (one of that name is there already) stays
// where it is: neither copy is lost.
bool MovePositionFiles(const std::wstring& source, const std::wstring& target)
{
    // Without this check, each MoveFileW would try to move a file onto itself.
    if (IsSamePath(source, target))
        return true;
    bool allMoved = true;
    for (const std::wstring& name : PositionFilesIn(source)) {
        std::wstring from = source + name;
        std::wstring to = target + name;
        if (::MoveFileW(from.c_str(), to.c_str())) {
            // The file counts as moved even if hiding it fails.
            AddAttributes(to, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        } else {
            LogPrint(L"Cannot move playback position file \"%s\" to \"%s\". Error %d\n", from.c_str(),
                     to.c_str(), ::GetLastError());
            allMoved = false;
        }
    }
    return allMoved;
}

} // namespace

bool GetPlaybackPositionsFolder(std::wstring& folder)
{
    // The stored folder wins; the default is created only when none is stored or the stored one
    // has gone.
    return ReadStoredFolder(folder) || CreateDefaultFolder(folder);
}

bool GatherPlaybackPositionFiles()
{
    std::wstring target;
    if (!GetPlaybackPositionsFolder(target))
        return false;
    bool allMoved = true;
    // A folder that comes back empty is skipped. A failure in the first folder does not stop the
    // second, and the results are combined so that any failure gives false.
    for (const std::wstring& folder : {GetDownloadFolder(kAskNever, nullptr), GetProgramFolder()}) {
        if (!folder.empty() && !MovePositionFiles(WithTrailingBackslash(folder), target))
            allMoved = false;
    }
    return allMoved;
}

/*
 * Creates the program's shortcuts in the all-users Start menu and Startup folders from a table.
 * Each row pairs a request bit with its folder, its name resource, its arguments and its log
 * message. The caller's bit set picks the rows, and every link targets this program's own file
 * with the same description resource.
 */
#include "app/shortcuts.h"

#include "app/explorer_link.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "win/resources.h"
#include "win/shell_folders.h"

#include <shlobj.h>

namespace {

struct CShortcut {
    unsigned bit;
    int folder;
    UINT nameId;
    const wchar_t* arguments;
    const wchar_t* failure;
};

const CShortcut kShortcuts[] = {
    {kStartMenuShortcut, CSIDL_COMMON_PROGRAMS, IDS_START_MENU_LINK, nullptr,
     L"CreateDownloadManagerShortcuts: CreateShortcutsFromResource( IDS_START_MENU_LINK, "
     L"CSIDL_COMMON_PROGRAMS, NULL ) failed with 0x%08x\n"},
    {kStartupShortcut, CSIDL_COMMON_STARTUP, IDS_START_UP_MENU_LINK, L"/Startup",
     L"CreateDownloadManagerShortcuts: CreateShortcutsFromResource(IDS_START_UP_MENU_LINK, "
     L"CSIDL_COMMON_STARTUP, /Startup) failed with 0x%08x\n"},
};

} // namespace

HRESULT CreateDownloadManagerShortcuts(unsigned shortcuts)
{
    std::wstring program = ModuleFilePath();
    std::wstring description = LoadResString(IDS_SHORTCUT_DESCRIPTION);
    for (const CShortcut& shortcut : kShortcuts) {
        if (!(shortcuts & shortcut.bit))
            continue;
        std::wstring folder = GetSpecialFolder(shortcut.folder, true);
        HRESULT result = E_FAIL;
        // A folder that cannot be found leaves result at E_FAIL, so it counts as a failure and
        // ends the loop.
        if (!folder.empty()) {
            std::wstring link = WithoutTrailingBackslash(folder) + LoadResString(shortcut.nameId);
            // An existing link is left as it is, not replaced; the rows after it are still
            // handled.
            if (FileExists(link))
                continue;
            result = CreateExplorerLink(program, link, description.c_str(), shortcut.arguments,
                                        program.c_str(), 0);
        }
        if (FAILED(result)) {
            LogPrint(shortcut.failure, result);
            return result;
        }
    }
    return S_OK;
}

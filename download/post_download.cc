/*
 * Carries a finished download into the user's media libraries and can play it. RunPostDownload
 * first has the window refresh the row and restores a minimized window. It then checks the file as
 * a title, deleting it if it is not one, raises the settings the entry's import targets name, and
 * fetches cover images. The browser type then picks the import order: WMP first, QM first, or the
 * iTunes step followed by whichever imports the settings turn on. CheckLibraryVersion may ask for
 * an upgrade before an enhanced title goes to QM, and Report notifies the user of any failed
 * import.
 */
#include "download/post_download.h"

#include "app/endpoints.h"
#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "download/cover_images.h"
#include "download/download_entry.h"
#include "download/window_messages.h"
#include "download/window_notice.h"
#include "titles/itunes_import.h"
#include "titles/quorva_manager_import.h"
#include "titles/quorva_manager_resource_ids.h"
#include "titles/wmp_import.h"
#include "win/file_version.h"
#include "win/process_search.h"
#include "win/resources.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <shellapi.h>

#include <cstring>
#include <optional>

namespace {

const wchar_t kWindowsMediaPlayer[] = L"Windows Media Player";
const wchar_t kQuorvaManager[] = L"QuorvaManager";
const wchar_t kITunes[] = L"iTunes";
const wchar_t kPlaylistName[] = L"Quorva";

bool IsEnhancedType(const std::string& type)
{
    // Case-insensitive, so "QAX" or "M4b" counts as enhanced; "qa" or an empty type does not.
    return _stricmp(type.c_str(), "qax") == 0 || _stricmp(type.c_str(), "m4b") == 0;
}

void Report(const CDownloadEntry& entry, const wchar_t* target, bool succeeded, UINT helpStringId)
{
    const std::wstring& path = entry.FinalPath();
    LogPrint(L"Importing file \"%s\" to %s %s\n", path.c_str(), target, succeeded ? L"succeeded" : L"failed");
    if (succeeded)
        return;
    CTitleRecord title;
    title.Open(path);
    // Concatenated, not formatted into a fixed buffer: titles and paths can be long.
    std::wstring text = LoadResString(IDS_IMPORT_FAILED);
    // Fills the resource text's "%s" markers in order with the title, target, path and target
    // again. Markers beyond four stay as written.
    for (const std::wstring& value : {title.title, std::wstring(target), path, std::wstring(target)}) {
        size_t at = text.find(L"%s");
        if (at == std::wstring::npos)
            break;
        text.replace(at, 2, value);
    }
    entry.Notify(text, helpStringId);
}

// Settings the descriptor asks for are raised, never lowered.
void RaiseSetting(const CDwordSetting& setting)
{
    // Only 0 becomes 1; any other value is left as the user set it.
    if (GetSetting(setting) == 0)
        SetSetting(setting, 1);
}

// The steps know one flag for the player: asked to play, it is also started.
bool ImportWindowsMediaPlayer(CDownloadEntry& entry, const CTitleRecord& title, const std::wstring& cover,
                              bool play)
{
    entry.SetStatus(IDS_IMPORTING_INTO, kWindowsMediaPlayer);
    // Success is a return of exactly 1; any other value is reported as a failure.
    bool done = ImportIntoWMP(&entry, kPlaylistName, entry.FinalPath(), title, cover, play, play) == 1;
    Report(entry, kWindowsMediaPlayer, done, IDS_WMP_HELP_URL);
    return done;
}

bool ImportQuorvaManager(CDownloadEntry& entry, const CTitleRecord& title, int mode)
{
    entry.SetStatus(IDS_IMPORTING_INTO, kQuorvaManager);
    bool done = ImportIntoQuorvaManager(entry.FinalPath(), mode, title) == 1;
    Report(entry, kQuorvaManager, done, IDS_QM_HELP_URL);
    return done;
}

} // namespace

bool CheckLibraryVersion(const CDownloadEntry& entry)
{
    // Titles that are not enhanced pass, and so does an install whose path or version cannot be
    // read.
    if (!IsEnhancedType(entry.TitleType()))
        return true;
    CFileVersion installed;
    if (QuorvaManagerExecutablePath().empty() || !ReadQuorvaManagerVersion(installed))
        return true;
    if (!CFileVersion{{5, 1, 0, 3}}.IsNewerThan(installed))
        return true;
    // The prompt repeats while Manager.exe runs, so OK counts only once it has closed. Cancel at
    // any round returns false, which skips the QM import. After OK the setup opens and true lets
    // the import run anyway.
    do {
        if (::MessageBoxW(entry.Window(), LoadResString(IDS_QM_UPGRADE_NEEDED).c_str(),
                          LoadResString(IDS_APP_TITLE).c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
    } while (IsProcessRunning(L"Manager.exe"));
    ::ShellExecuteW(nullptr, L"open",
                    EndpointUrl(Endpoint::DownloadHost, L"/quorvamanager/QuorvaManagerSetup.exe").c_str(), nullptr,
                    nullptr, SW_SHOWNORMAL);
    return true;
}

bool RunPostDownload(CDownloadEntry& entry)
{
    // SendMessageW waits until the window has handled the update, so the row is current before the
    // restore and the imports.
    HWND window = entry.Window();
    ::SendMessageW(window, UM_ENTRY_UPDATE, 0, entry.Id());
    if (::IsIconic(window)) {
        ::ShowWindowAsync(window, SW_RESTORE);
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    const std::wstring& path = entry.FinalPath();
    CTitleRecord title;
    // A file that does not open as a title ends the steps with false before any import.
    if (!title.Open(path)) {
        LogPrint(L"Downloaded QA file \"%s\" is corrupt\n", path.c_str());
        // Gone before the notice waits for the user, so that nothing can
        // import it meanwhile or find it after a crash.
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
        entry.Notify(LoadResString(IDS_CORRUPT_TITLE));
        return false;
    }
    // The suffix also changes the cover path below and the title passed to every import.
    if (IsEnhancedType(entry.TitleType()))
        title.productId += "_qax";

    const std::string browserType = entry.BrowserType();
    const unsigned targets = entry.ImportTargets();
    // The raised settings steer the general path at the end, and they stay raised for later
    // titles.
    if (targets & kTargetWmp) {
        RaiseSetting(Settings::ImportIntoWMP);
        RaiseSetting(Settings::StartWMP);
    }
    if (targets & kTargetITunes)
        RaiseSetting(Settings::StartITunes);
    if (targets & kTargetQM)
        RaiseSetting(Settings::ImportIntoQM);
    // The two browser-type branches play by PlayTarget; the general path uses the StartWMP setting
    // instead.
    const bool playInPlayer = (entry.PlayTarget() & kTargetWmp) != 0;

    // Fetched here, off the window's thread: the imports take the large
    // image, and the row shows the medium one once the title is complete.
    FetchCoverImages(entry.ProductId(), entry.TitleType());
    const std::wstring cover = CoverImagePath(title.productId, L"lg_image.jpg");

    // Asked once per title: a user who cancelled the upgrade is not asked
    // again for the same title further down.
    std::optional<bool> libraryAllows;
    // Runs CheckLibraryVersion on the first branch that needs QM and reuses its answer after that.
    auto quorvaManagerAllows = [&] {
        if (!libraryAllows)
            libraryAllows = CheckLibraryVersion(entry);
        return *libraryAllows;
    };
    // Both browser-type branches return before the iTunes step. A "QM" type whose check failed
    // falls through, where the cached false skips QM again.
    if (browserType.find("wmp") != std::string::npos) {
        ImportWindowsMediaPlayer(entry, title, cover, playInPlayer);
        if (GetSetting(Settings::ImportIntoQM) && quorvaManagerAllows())
            ImportQuorvaManager(entry, title, kQuorvaManagerLeaveAsIs);
        return true;
    }
    if (browserType.find("QM") != std::string::npos && quorvaManagerAllows()) {
        ImportQuorvaManager(entry, title, kQuorvaManagerShowIfRunning);
        if (GetSetting(Settings::ImportIntoWMP))
            ImportWindowsMediaPlayer(entry, title, cover, playInPlayer);
        return true;
    }
    if (GetSetting(Settings::StartITunes)) {
        entry.SetStatus(IDS_IMPORTING_INTO, kITunes);
        const bool playInITunes = (entry.PlayTarget() & kTargetITunes) != 0;
        // An old-format file is not reported: the import shows its warning.
        if (path.find(L"_rev1") == std::wstring::npos) {
            // The preparing status is shown briefly, then replaced by the importing status again.
            entry.SetStatus(IDS_PREPARING_FOR_ITUNES);
            entry.SetStatus(IDS_IMPORTING_INTO, kITunes);
            Report(entry, kITunes, ImportIntoITunes(&entry, path, cover, title, playInITunes) == 1,
                   IDS_ITUNES_HELP_URL);
        } else {
            ImportIntoITunes(&entry, path, cover, title, playInITunes);
        }
    }
    // Runs after the iTunes step; the start behavior comes from StartWMP and StartQM.
    if (GetSetting(Settings::ImportIntoWMP))
        ImportWindowsMediaPlayer(entry, title, cover, GetSetting(Settings::StartWMP) != 0);
    if (GetSetting(Settings::ImportIntoQM) && quorvaManagerAllows())
        ImportQuorvaManager(entry, title,
                            GetSetting(Settings::StartQM) ? kQuorvaManagerShowOrStart : kQuorvaManagerLeaveAsIs);
    return true;
}

void PlayDownloadedTitle(const CDownloadEntry& entry)
{
    // Nothing plays if the final file is gone. StartITunes wins, and otherwise WMP starts only
    // when IsWMP10OrLaterInstalled holds.
    if (!FileExists(entry.FinalPath()))
        return;
    if (GetSetting(Settings::StartITunes))
        StartITunes(entry.FinalPath());
    else if (IsWMP10OrLaterInstalled())
        StartWMP(entry.FinalPath());
}

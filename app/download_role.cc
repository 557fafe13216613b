/*
 * A process in the download role looks for a running download window under a named mutex. If one
 * exists it hands the descriptor over with WM_COPYDATA; otherwise it becomes that window itself.
 * The prompts are installed only while the window's modal loop runs, and a usage trace follows
 * unless the window ended with the session.
 */
#include "app/download_role.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "app/usage_trace.h"
#include "download/window_messages.h"
#include "titles/format_warning.h"
#include "ui/browser_prompt.h"
#include "ui/itunes_warning.h"
#include "ui/download_window.h"
#include "win/held_mutex.h"
#include "win/window_search.h"

#include <windows.h>

namespace {

const wchar_t kDownloadsMutexName[] = L"QDM Downloads";
const DWORD kMutexWaitMs = 30000;
// A window that takes longer than this to add a descriptor is hung.
const UINT kHandOverTimeoutMs = 30000;

bool HandOverTo(HWND window, std::wstring text)
{
    BringWindowForward(window);
    // The text is a by-value copy, so its buffer may be passed; the length counts the terminating
    // zero, e.g. 5 characters give 12 bytes.
    COPYDATASTRUCT data = {9, static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &text[0]};
    DWORD_PTR answer = FALSE;
    bool delivered = ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                           SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &answer) != 0;
    ::SetForegroundWindow(window);
    // A window that answers FALSE refused the text; a hung or slow window makes the send itself
    // fail.
    if (!delivered || answer == FALSE) {
        LogPrint(L"The running download window %s \"%s\". Error %d\n",
                 delivered ? L"refused" : L"did not take", text.c_str(), ::GetLastError());
        return false;
    }
    return true;
}

} // namespace

bool HandDescriptorOver(const std::wstring& text)
{
    HWND running = ::FindWindowW(kDownloadWindowClassName, nullptr);
    return running != nullptr && HandOverTo(running, text);
}

int RunDownloadRole(const std::wstring& file)
{
    LogPrint(L"Preparing to download file...\n");
    // Held from before the window exists until it has loaded its file, so
    // that a second process started at the same moment waits, then finds it.
    CHeldMutex startup;
    // A failed or timed-out wait is only logged, and the start goes on without the mutex.
    if (!startup.Acquire(kDownloadsMutexName, kMutexWaitMs))
        LogPrint(L"Unable to hold mutex \"%s\", last error %d\n", kDownloadsMutexName, ::GetLastError());

    HWND running = ::FindWindowW(kDownloadWindowClassName, nullptr);
    if (running != nullptr && !file.empty()) {
        // Released before the send, which may block up to its timeout. With an empty file no
        // handover happens and this process opens its own window.
        startup.Release();
        HandOverTo(running, file);
        return 0;
    }
    RegisterDownloadWindowClass();
    CBrowserPromptDialog browserPrompt;
    CBrowserFallbackPrompt::Install(&browserPrompt);
    CFormatWarningDialog formatWarning;
    InstallFormatWarning(&formatWarning);
    // The window receives the held mutex so that it can release it once its file is loaded.
    CQDHelperDirectDlg window(file, &startup);
    INT_PTR result = window.DoModal(IDD_DOWNLOAD_WINDOW, nullptr);
    // Removed before the dialog objects on this stack frame are destroyed.
    InstallFormatWarning(nullptr);
    CBrowserFallbackPrompt::Install(nullptr);
    if (result != kDownloadWindowEndedWithSession)
        SendUsageTrace(CurrentUsageConditions(), window.UserAlias());
    return static_cast<int>(result);
}

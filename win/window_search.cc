/*
 * Searches top-level windows by running EnumWindows with a CWindowSearch that carries the criteria
 * in and the first match out.
 */
#include "win/window_search.h"

namespace {

struct CWindowSearch {
    DWORD processId;
    const wchar_t* className;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<CWindowSearch*>(param);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    // Returning TRUE lets EnumWindows go on to the next window; a match returns FALSE to stop it.
    if (processId != search->processId || (search->visibleOnly && !::IsWindowVisible(window)))
        return TRUE;
    // Class names longer than 63 characters are cut off, so they never equal the full className.
    wchar_t className[64] = L"";
    ::GetClassNameW(window, className, 64);
    if (::lstrcmpW(className, search->className) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

HWND FindProcessWindow(DWORD processId, const wchar_t* className, bool visibleOnly)
{
    CWindowSearch search{processId, className, visibleOnly, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void BringWindowForward(HWND window)
{
    ::BringWindowToTop(window);
    ::SetActiveWindow(window);
    ::SetForegroundWindow(window);
}

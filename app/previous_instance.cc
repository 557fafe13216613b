/*
 * Finds the program's main window by its dialog class and exact title, and lets a new process
 * either raise that window or pass it a command line, so the new process can end. No state is kept
 * between calls: each one searches again, and a window that is gone by then makes the caller act
 * as if none ran.
 */
#include "app/previous_instance.h"

#include "app/log.h"
#include "download/window_messages.h"
#include "win/process_start.h"
#include "win/window_search.h"
#include "win/shell_folders.h"


namespace {

// The settings windows in each of the program's languages, and the podcast
// window's titles.
const wchar_t* const kSettingsTitles[] = {L"General Settings", L"Allgemeine Einstellungen",
                                          L"Options g\u00e9n\u00e9rales"};
const wchar_t* const kPodcastTitles[] = {L"Quorva Podcasts", L"Quorva-Podcasts"};

// True while a settings window exists under any of its titles, even a hidden one, or while a
// podcast window exists and is visible.
bool UserIsBusyWithMainWindow()
{
    for (const wchar_t* title : kSettingsTitles) {
        if (::FindWindowW(nullptr, title))
            return true;
    }
    for (const wchar_t* title : kPodcastTitles) {
        HWND podcasts = ::FindWindowW(nullptr, title);
        if (podcasts && ::IsWindowVisible(podcasts))
            return true;
    }
    return false;
}

} // namespace

HWND FindMainWindow()
{
    return ::FindWindowW(L"#32770", L"Quorva Download Manager");
}

bool SwitchToPreviousInstance()
{
    LogPrint(L"Looking for previous instance...\n");
    HWND main = FindMainWindow();
    if (!main)
        return false;
    LogPrint(L"Switching to previous QDM instance...\n");
    if (!UserIsBusyWithMainWindow()) {
        ::ShowWindow(main, SW_SHOWNORMAL);
        ::BringWindowToTop(main);
    }
    return true;
}

bool HandSubscriptionOver(const std::wstring& commandLine)
{
    LogPrint(L"Looking for previous instance...\n");
    HWND main = FindMainWindow();
    if (!main)
        return false;
    LogPrint(L"Switching to previous QDM instance...\n");
    std::wstring text = commandLine;
    // The command line is copied so that a non-empty one has writable storage; an empty one sends
    // a null pointer with size 0, and 12 characters send 24 bytes.
    COPYDATASTRUCT data = {1, static_cast<DWORD>(text.size() * sizeof(wchar_t)), text.empty() ? nullptr : &text[0]};
    ::SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    return true;
}

void ShowDownloadList()
{
    if (HWND downloads = ::FindWindowW(kDownloadWindowClassName, nullptr)) {
        BringWindowForward(downloads);
        return;
    }
    // Quoted: a program folder with blanks must not be split into a shorter
    // program name.
    std::wstring commandLine = L"\"" + ModuleFilePath() + L"\" /Downloads";
    if (!StartProcess(commandLine, SW_SHOWNORMAL))
        LogPrint(L"CreateProcess\tfailed with command line '%s'. Error %d\n", commandLine.c_str(),
                 ::GetLastError());
}

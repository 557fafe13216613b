/*
 * Prepares the registry values the download window's engine reads and brings the real window up
 * for benchmarks: PrepareEngineSettings first, then ShowDownloadWindow, then PumpMessages
 * repeatedly on the same thread so the window's messages get dispatched.
 */
#include "bench/bench_window.h"

#include "app/resource_ids.h"
#include "app/settings.h"
#include "bench/bench_support.h"
#include "win/registry.h"
#include "win/text.h"

void PrepareEngineSettings(const std::wstring& downloadFolder, const std::wstring& contentHost)
{
    CRegKey machine;
    machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS);
    machine.WriteString(L"QuorvaProgramsDir", downloadFolder);
    // What is measured is the engine, not the players.
    SetSettingDword(L"", L"Import Into WMP", 0);
    SetSettingDword(L"", L"Import Into QM", 0);
    // An empty host writes nothing, leaving whatever endpoint value is already there.
    if (!contentHost.empty()) {
        CRegKey endpoints;
        endpoints.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva\\Endpoints", KEY_ALL_ACCESS);
        endpoints.WriteString(L"ContentHost", contentHost);
    }
}

bool ShowDownloadWindow(CQDHelperDirectDlg& window, std::string& why)
{
    if (!RegisterDownloadWindowClass()) {
        why = "the download window's class could not be registered (" + LastErrorText(::GetLastError()) + ")";
        return false;
    }
    ::SetLastError(0);
    if (!window.Create(IDD_DOWNLOAD_WINDOW, nullptr)) {
        DWORD error = ::GetLastError();
        wchar_t display[256] = L"";
        // Zero means DISPLAY is not set.
        bool hasDisplay = ::GetEnvironmentVariableW(L"DISPLAY", display, 256) > 0;
        why = "the download window could not be created (" + LastErrorText(error) + "); windows need an X display, " +
              (hasDisplay ? "and DISPLAY is " + WideToUtf8(display) : std::string("and DISPLAY is not set")) +
              " (scripts/bench.sh starts a private Xvfb when there is none)";
        return false;
    }
    ::ShowWindow(window.Handle(), SW_SHOWNORMAL);
    ::UpdateWindow(window.Handle());
    return true;
}

void PumpMessages(HWND dialog, DWORD waitMs)
{
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Keyboard navigation of the dialog is handled here; every other message is translated and
        // dispatched.
        if (!::IsDialogMessageW(dialog, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

#pragma once
// What the benchmarks that drive the real download window share: the
// settings its engine needs to work without asking anything, and the
// window itself.
#include "ui/download_window.h"

#include <string>

// The download folder (as the installer would set it), no imports into the
// players, and covers from the given content host ("" keeps the built-in one).
// Call it with a scratch registry in place.
void PrepareEngineSettings(const std::wstring& downloadFolder, const std::wstring& contentHost);

// Creates the download window modelessly and shows it; its engine restores
// the saved list on the way. False with the reason when it cannot.
bool ShowDownloadWindow(CQDHelperDirectDlg& window, std::string& why);

// Waits up to waitMs for messages of the thread, then dispatches all that came.
void PumpMessages(HWND dialog, DWORD waitMs);

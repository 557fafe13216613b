#pragma once
// The program's main window in another process, and what a new process
// hands it.
#include <windows.h>
#include <string>

// Class "#32770" with the exact title "Quorva Download Manager"; null when
// no process shows one.
HWND FindMainWindow();

// A start at logon or without a file: when the main window already runs,
// show it (unless the user is in its settings or a visible podcast window)
// and answer true: this process has nothing more to do.
bool SwitchToPreviousInstance();

// A subscription file: hand the command line, as given, to the running main
// window (WM_COPYDATA kind 1, without a terminating zero). False when there
// is no main window.
bool HandSubscriptionOver(const std::wstring& commandLine);

// The user asked for the download list: bring the download window forward,
// or start this program with "/Downloads" when none is open.
void ShowDownloadList();

#pragma once
// The program's shortcuts in the all-users Start menu and Startup folder.
#include <windows.h>

enum : unsigned { kStartMenuShortcut = 1, kStartupShortcut = 2 };

// Makes each shortcut of the bit set that does not exist yet; the first
// failure ends the call with its result (logged).
HRESULT CreateDownloadManagerShortcuts(unsigned shortcuts);

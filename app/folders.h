#pragma once
// The folders the program derives from the user's profile and its settings.
// Every helper creates the folders it names.
#include <windows.h>
#include <string>

// Drive and directory of the program's file, with a trailing backslash.
std::wstring GetProgramFolder();
// Documents folder followed by "Quorva\"; the program folder when the
// documents folder cannot be resolved.
std::wstring GetDataFolder();
std::wstring DataFolderFor(const std::wstring& documentsFolder, const std::wstring& programFolder);
// Data folder followed by "Logs\"; empty when the data folder is empty.
std::wstring GetLogFolder();
// Data folder followed by "Programs\Downloads", no trailing backslash.
std::wstring GetDefaultDownloadFolder();

// Download folder choice: mode 1 always asks, -1 never asks, anything else
// asks only when the stored folder is unusable. Empty when there is none
// (the user cancelled, or mode -1 found no usable folder).
enum : int { kAskAlways = 1, kAskNever = -1, kAskWhenUnusable = 0 };
std::wstring GetDownloadFolder(int mode, HWND parent);

// Rewrites "Quorva\Downloads.lnk" in the documents folder so that it points
// at the download folder, unless that folder lies inside the documents folder.
void RefreshDownloadsShortcut();

// "Bin\QM Install1.INF" in the installation folder when it exists, else
// "QM Install1.INF" in the log folder.
std::wstring GetInstallInfoFilePath();
// "Max Auto Downloads": the setting, or when it is 0 the installation
// information file's value (default 30).
DWORD GetMaxAutoDownloads();

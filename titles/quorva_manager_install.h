#pragma once
// Where QuorvaManager, the desktop library application, is installed and
// keeps its titles, and starting it.
#include "win/file_version.h"
#include <string>

// The window class of QuorvaManager's main window, which takes titles.
extern const wchar_t kQuorvaManagerWindowClass[];

// QuorvaManager's program folder ("Bin\" in the installation folder), with a
// trailing backslash; empty when the installation folder is not recorded.
std::wstring QuorvaManagerProgramFolder();
// "Manager.exe" in the program folder; empty when it is not there.
std::wstring QuorvaManagerExecutablePath();
// The file version of "Manager.exe"; false when it cannot be read.
bool ReadQuorvaManagerVersion(CFileVersion& version);

// QuorvaManager's content file as its settings name it; empty unless that
// file exists.
std::wstring QuorvaManagerContentFilePath();
// Whether titles go into a folder of their parent title as well.
bool QuorvaManagerImportsInSubfolder();

// QuorvaManager counts as installed when its content file exists.
bool IsQuorvaManagerInstalled();

// Starts "Manager.exe" and waits up to 20 s for its main window; true when
// the process started, whether or not the window appeared.
bool StartQuorvaManager();

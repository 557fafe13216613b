#pragma once
// Where the audio-title library QAXSDKWin is loaded from.
#include <windows.h>
#include <string>

// The first existing file of: <appDir>\Bin\QAXSDKWin.dll, <moduleFolder>
// QAXSDKWin.dll, <systemFolder>\Bin\QAXSDKWinDll.dll. Empty when none
// exists (the loader's own search then applies). Empty inputs are skipped.
std::wstring FindTitleLibraryIn(const std::wstring& appDir, const std::wstring& moduleFolder,
                                const std::wstring& systemFolder);

// The same with the installation folder from the machine key ("QuorvaAppDir"),
// the folder of the calling module and the Windows system folder.
std::wstring FindTitleLibrary(HMODULE caller);

// The file name the binaries import the library by.
extern const char kTitleLibraryImportName[];

#pragma once
// Public interface of QAXSDKWin.dll, the audio-title library. Every function
// returns 0 on success. The program and its other deliverables bind these
// late (delay-loaded) and find the library file themselves.
#include <windows.h>

#ifdef QAXSDK_BUILDING
#define QAXAPI extern "C" __declspec(dllexport) int __stdcall
#else
#define QAXAPI extern "C" int __stdcall
#endif

// Security helpers: open a registry key (and its sub-keys), a folder (and
// what it holds) or one file to every user account, so that all users of the
// computer may write there.
QAXAPI EnableRegistryKeySecurity(HKEY root, const wchar_t* keyPath);
QAXAPI EnableDirectorySecurity(const wchar_t* folderPath);
QAXAPI SetFileEveryoneAllowedAccess(const wchar_t* filePath);

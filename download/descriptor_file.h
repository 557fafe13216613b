#pragma once
// Reading a descriptor file whole, as the browser hands it over: straight
// from its path, or from a copy in the temporary folder when the browser
// still holds the file.
#include <windows.h>
#include <cstddef>
#include <string>

// The largest descriptor that is read. The store's descriptors are a few
// hundred bytes; a larger file is refused as unreadable, before anything is
// allocated for it.
constexpr size_t kMaxDescriptorBytes = 64 * 1024;

// The temporary folder with a trailing backslash; "C:\\" (logged) when the
// platform cannot name one.
std::wstring DescriptorTempFolder();

// The file's bytes; empty on failure (a file larger than kMaxDescriptorBytes
// included). With showError, a failed read tells the user to clear the
// browser's temporary files (message box over owner).
std::string GetCommandLineInformation(const std::wstring& path, bool showError,
                                      HWND owner = nullptr);

#pragma once
// Shell links (.lnk files) written through the shell's link object.
#include <windows.h>
#include <string>

// Creates or replaces a shell link at linkPath pointing at target; the other
// fields are set when given (null: not set). Creates the link's folder when
// missing and opens the saved link to every user. Failures are logged.
HRESULT CreateExplorerLink(const std::wstring& target, const std::wstring& linkPath,
                           const wchar_t* description = nullptr,
                           const wchar_t* arguments = nullptr,
                           const wchar_t* iconFile = nullptr, int iconIndex = 0);

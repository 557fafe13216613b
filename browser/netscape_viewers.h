#pragma once
// Netscape-family browsers keep their helper applications per user; the
// program enters itself as the viewer of the descriptor's MIME type.
#include <string>

// For every user hive on the machine that already has the browser's keys:
// trusts the program and makes it the viewer of mimeType. Hives without
// the browser get nothing; nothing is created.
void RegisterNetscapeViewers(const std::wstring& programPath, const wchar_t* mimeType);

// Removes the current user's viewer entry for mimeType: the value named
// after it, and the first value whose data names it.
void RemoveNetscapeViewer(const wchar_t* mimeType);

#pragma once
// Finding the top-level windows of a process by their class.
#include <windows.h>

// The first top-level window of the process whose class is className (and
// that is visible, when asked); null when there is none.
HWND FindProcessWindow(DWORD processId, const wchar_t* className, bool visibleOnly = false);

// Brings a window of any process to the top, active and in the foreground.
void BringWindowForward(HWND window);

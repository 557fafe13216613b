#pragma once
// A notice for the user from a worker thread: the download window shows it
// (with a Help button when helpStringId names a help page) and the worker
// waits until the user has read it.
#include <windows.h>
#include <string>

void SendNoticeToWindow(HWND window, const std::wstring& text, UINT helpStringId = 0);

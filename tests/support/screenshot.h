#pragma once
// Saves what the screen shows of a window as a PNG file, for the pictures
// the test run leaves for people to look at.
#include <windows.h>
#include <string>

// Brings the window to the front, lets it paint, and saves its rectangle.
bool SaveWindowScreenshot(HWND window, const std::wstring& pngPath);
// The folder the run keeps its screenshots in (QDM_SCREENSHOT_DIR), or empty
// when the run wants none.
std::wstring ScreenshotFolder();

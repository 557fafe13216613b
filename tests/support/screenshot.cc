/*
 * Brings a window to the top, pumps this thread's messages for about half a second so the window
 * paints, copies its screen rectangle into a bitmap and encodes that bitmap as PNG through GDI+.
 * GDI+ is started and shut down around each save, so callers need no setup of their own.
 */
#include "tests/support/screenshot.h"

#include <gdiplus.h>

#include <vector>

namespace {

// The PNG encoder of GDI+.
const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Forces an immediate repaint of the window, its frame and its children. It then dispatches every
// queued message in 20 rounds 25 ms apart, about 500 ms in all, so that paints queued after the
// move to the top are also handled.
void PumpPaint(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    MSG message;
    for (int round = 0; round < 20; ++round) {
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(25);
    }
}

} // namespace

std::wstring ScreenshotFolder()
{
    wchar_t folder[MAX_PATH] = L"";
    DWORD length = ::GetEnvironmentVariableW(L"QDM_SCREENSHOT_DIR", folder, MAX_PATH);
    // A result of MAX_PATH or more is the buffer size the value would need, and zero means the
    // variable is unset; both cases give an empty folder.
    return length > 0 && length < MAX_PATH ? folder : L"";
}

bool SaveWindowScreenshot(HWND window, const std::wstring& pngPath)
{
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpPaint(window);
    RECT rect;
    ::GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    // The pixels are copied from the screen, not from the window itself, so anything lying over it
    // would show; the topmost placement above is what keeps the window in front.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    bool saved = false;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        {
            Gdiplus::Bitmap image(bitmap, nullptr);
            saved = image.Save(pngPath.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
        }
        // The Bitmap sits in its own braces so that it is destroyed before GdiplusShutdown. The
        // HBITMAP is still owned here and is deleted after the save.
        Gdiplus::GdiplusShutdown(token);
    }
    ::DeleteObject(bitmap);
    return saved;
}

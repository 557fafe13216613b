// The self-painted progress bar: done part in dark blue, the rest white.
#include "ui/download_progress_ctrl.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

// The colours read at a point on the done side and at one on the remaining side of the bar.
struct Painted {
    COLORREF doneSide, restSide;
};

// A real progress window, never shown, holds the range and position the control paints from;
// painting goes into a bitmap filled black first, so any pixel the control leaves alone reads
// black.
Painted PaintAt(int low, int high, int position)
{
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&classes);
    HWND progress = ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_POPUP, 0, 0, 200, 20, nullptr, nullptr,
                                      nullptr, nullptr);
    CDownloadProgress control;
    EXPECT_TRUE(control.Attach(progress));
    ::SendMessageW(progress, PBM_SETRANGE32, low, high);
    ::SendMessageW(progress, PBM_SETPOS, position, 0);

    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 20);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT all = {0, 0, 200, 20};
    ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    control.Paint(memory);
    // Away from the frame and from the centred text.
    Painted painted = {::GetPixel(memory, 10, 4), ::GetPixel(memory, 190, 4)};
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::DestroyWindow(progress);
    return painted;
}

} // namespace

TEST(DownloadProgressTest, DoneShareIsDarkBlueAndTheRestWhite)
{
    // Range 0 to 200 at 100 is half done: x = 10 of 200 falls in the done part, x = 190 in the
    // rest.
    Painted half = PaintAt(0, 200, 100);
    EXPECT_EQ(RGB(0, 0, 192), half.doneSide);
    EXPECT_EQ(RGB(255, 255, 255), half.restSide);

    // At position 0 nothing is done, so even the left sample is white.
    Painted none = PaintAt(0, 100, 0);
    EXPECT_EQ(RGB(255, 255, 255), none.doneSide);

    // An empty range paints nothing at all.
    Painted empty = PaintAt(0, 0, 0);
    EXPECT_EQ(RGB(0, 0, 0), empty.doneSide);
    EXPECT_EQ(RGB(0, 0, 0), empty.restSide);
}

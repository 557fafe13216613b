/*
 * Takes over the drawing of a progress bar through a window subclass. Attach creates the
 * status-bar font, sets the range to 0 to 100 and subclasses the control with this object as
 * reference data. Proc skips the erase step, paints through Paint and PaintDirect, and removes the
 * subclass when the window is destroyed. The destructor detaches too, so the object must live
 * until the window is gone or until Detach runs.
 */
#include "ui/download_progress_ctrl.h"

#include "app/log.h"
#include "win/text.h"

#include <commctrl.h>

#include <cstddef>

namespace {

constexpr UINT_PTR kSubclassId = 0x5144; // "QD"
constexpr COLORREF kDoneColour = RGB(0, 0, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);

} // namespace

CDownloadProgress::~CDownloadProgress()
{
    Detach();
}

bool CDownloadProgress::Attach(HWND progress)
{
    NONCLIENTMETRICSW metrics = {};
    // The size of the structure before Vista's padding: every system takes it.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, lfMessageFont) + sizeof(metrics.lfMessageFont);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        m_font.Reset(::CreateFontIndirectW(&metrics.lfStatusFont));
    if (!m_font)
        LogPrint(L"CFont::CreateFontIndirect failed in creating status bar font for progress control\n");
    m_control = progress;
    ::SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    // The this pointer is stored with the subclass, so the object must not move or be destroyed
    // while it is attached.
    return ::SetWindowSubclass(progress, &CDownloadProgress::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CDownloadProgress::Detach()
{
    if (m_control)
        ::RemoveWindowSubclass(m_control, &CDownloadProgress::Proc, kSubclassId);
    m_control = nullptr;
}

LRESULT CALLBACK CDownloadProgress::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self)
{
    auto* control = reinterpret_cast<CDownloadProgress*>(self);
    try {
        switch (message) {
        case WM_ERASEBKGND:
            // The background is never erased on its own, because the paint covers the whole client
            // area. That avoids a white flash between the two steps.
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(window, &paint);
            control->Paint(dc);
            ::EndPaint(window, &paint);
            return 0;
        }
        case WM_NCDESTROY:
            // The subclass is removed while the window still exists. The message still goes on to
            // default processing below.
            control->Detach();
            break;
        default:
            break;
        }
    } catch (...) {
        // Exceptions must not leave a window procedure. They are logged, and default processing
        // continues.
        LogPrint(L"Unhandled exception in CDownloadProgress, message 0x%04x\n", message);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Through an off-screen bitmap, so that frequent position changes do not flicker.
void CDownloadProgress::Paint(HDC dc) const
{
    RECT client;
    // An empty or unreadable client area draws nothing.
    if (!m_control || !::GetClientRect(m_control, &client) || client.right <= 0 || client.bottom <= 0)
        return;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
    // When the off-screen DC or bitmap cannot be made, the bar is drawn straight onto the screen
    // DC.
    if (!bitmap) {
        if (memory)
            ::DeleteDC(memory);
        PaintDirect(dc, client);
        return;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    PaintDirect(memory, client);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

void CDownloadProgress::PaintDirect(HDC dc, const RECT& client) const
{
    // With TRUE the message returns the low limit, and with FALSE the high limit.
    const int low = static_cast<int>(::SendMessageW(m_control, PBM_GETRANGE, TRUE, 0));
    const int high = static_cast<int>(::SendMessageW(m_control, PBM_GETRANGE, FALSE, 0));
    const int range = high - low;
    if (range <= 0)
        return;
    const int position = static_cast<int>(::SendMessageW(m_control, PBM_GETPOS, 0, 0)) - low;
    // The position is kept within the range, so the text stays within 0% to 100%.
    const int clamped = position < 0 ? 0 : position > range ? range : position;
    const std::wstring text = FormatPlatform(L"%d%%", static_cast<int>(static_cast<long long>(clamped) * 100 / range));
    // With a range of 0 to 100, position 37 and width 200, the text is "37%" and doneWidth is 74.
    // The 64-bit products avoid overflow.
    const int doneWidth = static_cast<int>(static_cast<long long>(clamped) * client.right / range);

    // When the font could not be created, the DC's current font is used and nothing is restored.
    HGDIOBJ oldFont = m_font ? ::SelectObject(dc, m_font.Get()) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::FillRect(dc, &client, white);

    // The rest: white with the text in dark blue.
    RECT textRect = client;
    ::SetTextColor(dc, kDoneColour);
    ::DrawTextW(dc, text.c_str(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // The done part: dark blue with the same text in white, clipped to it.
    RECT done = {0, 0, doneWidth, client.bottom};
    HBRUSH blue = ::CreateSolidBrush(kDoneColour);
    ::FillRect(dc, &done, blue);
    ::DeleteObject(blue);
    // The clip keeps the white text inside the blue part. Both texts use the same rectangle, so
    // they line up exactly at the edge.
    HRGN clip = ::CreateRectRgnIndirect(&done);
    ::SelectClipRgn(dc, clip);
    ::SetTextColor(dc, kWhite);
    ::DrawTextW(dc, text.c_str(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(clip);

    // The frame: a rounded rectangle with 2-pixel corners.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    // The frame uses a hollow brush, so it outlines the bar without covering it.
    HPEN pen = ::CreatePen(PS_SOLID, 1, kDoneColour);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::RoundRect(dc, client.left, client.top, client.right, client.bottom, 2, 2);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SelectObject(dc, oldBrush);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

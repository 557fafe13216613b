#pragma once
// A progress bar that paints itself: a rounded frame, the done part in dark
// blue with the percentage in white, the rest white with the percentage in
// dark blue. Attached to a standard progress control, which keeps the range
// and position.
#include "win/scoped_handle.h"

class CDownloadProgress {
public:
    CDownloadProgress() = default;
    ~CDownloadProgress();
    CDownloadProgress(const CDownloadProgress&) = delete;
    CDownloadProgress& operator=(const CDownloadProgress&) = delete;

    // Takes over the painting of a progress control; its range becomes 0 to 100.
    bool Attach(HWND progress);
    void Detach();
    // Paints the control as it stands into dc (the client area at 0, 0).
    void Paint(HDC dc) const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR self);
    void PaintDirect(HDC dc, const RECT& client) const;

    HWND m_control = nullptr;
    CGdiObject m_font;
};

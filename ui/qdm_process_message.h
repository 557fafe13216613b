#pragma once
// How the download list hands mouse messages to the row under the pointer.
#include <windows.h>

struct IQDM_ProcessMessage {
    // point is in the list's client coordinates, row is the row's rectangle
    // there. WM_MOUSELEAVE tells a row that the pointer has left it. Returns
    // true when the row wants the hand cursor (over a link).
    virtual bool ProcessMessage(HWND list, UINT message, POINT point, const RECT& row) = 0;

protected:
    ~IQDM_ProcessMessage() = default;
};

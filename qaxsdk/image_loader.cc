// LoadImageFromData: the platform's picture loader decodes the bytes; the
// picture is then drawn into a 32-bit bitmap of the size the caller asks for.
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/scoped_handle.h"

#include <ole2.h>
#include <olectl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>

using Microsoft::WRL::ComPtr;

namespace {

// Himetric (0.01 mm) to pixels at the screen's resolution.
int HimetricToPixels(OLE_XSIZE_HIMETRIC himetric, int pixelsPerInch)
{
    // 2,540 himetric units make an inch, so MulDiv scales by dots per inch over 2,540 with
    // rounding; e.g. 2,540 himetric at 96 dpi gives 96 pixels, and 1,000 gives 38 (37.8 rounded).
    return ::MulDiv(himetric, pixelsPerInch, 2540);
}

// Copies the caller's bytes into movable global memory, the kind of handle CreateStreamOnHGlobal
// takes, and lets the platform loader find the format from the stream. Every failure returns null,
// and the memory is freed here only on the paths where no stream has taken it.
ComPtr<IPicture> DecodePicture(const void* bytes, DWORD count)
{
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, count);
    if (memory == nullptr)
        return nullptr;
    void* target = ::GlobalLock(memory);
    if (target == nullptr) {
        ::GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, bytes, count);
    ::GlobalUnlock(memory);
    ComPtr<IStream> stream;
    // The stream owns the memory from here on.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        ::GlobalFree(memory);
        return nullptr;
    }
    ComPtr<IPicture> picture;
    if (FAILED(::OleLoadPicture(stream.Get(), static_cast<LONG>(count), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(picture.GetAddressOf()))))
        return nullptr;
    return picture;
}

struct CFit {
    SIZE bitmap;  // the bitmap made
    RECT image;   // where the picture goes inside it
};

// With no positive width and height, the picture keeps its natural size at the origin. Otherwise
// drawn starts as the wanted size, which stretches the picture. Example: natural 400x300 into
// 200x200 keeping aspect gives 400*200 > 300*200, so drawn is 200x150. Centred, the bitmap is
// 200x200 with the image from top 25 to 175; otherwise the bitmap is 200x150.
CFit FitImage(SIZE natural, const int* width, const int* height, int flags)
{
    CFit fit{natural, {0, 0, natural.cx, natural.cy}};
    const int wantX = width != nullptr ? *width : 0;
    const int wantY = height != nullptr ? *height : 0;
    if (wantX <= 0 || wantY <= 0)
        return fit;
    SIZE drawn = {wantX, wantY};
    // The ratios are compared by cross-multiplying in 64 bits, so there is no division and no
    // overflow. std::max keeps a very thin picture at least one pixel on its short side.
    if (flags & QAX_IMAGE_KEEP_ASPECT) {
        // The larger scale that still fits both sides.
        if (static_cast<long long>(natural.cx) * wantY > static_cast<long long>(natural.cy) * wantX)
            drawn.cy = std::max(1, ::MulDiv(natural.cy, wantX, natural.cx));
        else
            drawn.cx = std::max(1, ::MulDiv(natural.cx, wantY, natural.cy));
    }
    if (flags & QAX_IMAGE_CENTER) {
        fit.bitmap = {wantX, wantY};
        int left = (wantX - drawn.cx) / 2, top = (wantY - drawn.cy) / 2;
        fit.image = {left, top, left + drawn.cx, top + drawn.cy};
    } else {
        fit.bitmap = drawn;
        fit.image = {0, 0, drawn.cx, drawn.cy};
    }
    return fit;
}

// Draws into a top-down 32-bit DIB section (its height is negative). The section is first filled
// with the background, so the margins left by centring show that colour.
HBITMAP RenderPicture(IPicture* picture, const CFit& fit, COLORREF background)
{
    OLE_XSIZE_HIMETRIC himetricX = 0;
    OLE_YSIZE_HIMETRIC himetricY = 0;
    picture->get_Width(&himetricX);
    picture->get_Height(&himetricY);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = fit.bitmap.cx;
    info.bmiHeader.biHeight = -fit.bitmap.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    CGdiObject bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!bitmap.IsValid() || dc == nullptr) {
        if (dc != nullptr)
            ::DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = ::SelectObject(dc, bitmap.Get());
    RECT all = {0, 0, fit.bitmap.cx, fit.bitmap.cy};
    HBRUSH brush = ::CreateSolidBrush(background);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    // Himetric y grows upward, so the source rectangle starts at the bottom (himetricY) with a
    // negative height, which draws the picture upright.
    HRESULT rendered = picture->Render(dc, fit.image.left, fit.image.top, fit.image.right - fit.image.left,
                                       fit.image.bottom - fit.image.top, 0, himetricY, himetricX,
                                       -himetricY, nullptr);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return SUCCEEDED(rendered) ? static_cast<HBITMAP>(bitmap.Take()) : nullptr;
}

} // namespace

QAXAPI_(HBITMAP) LoadImageFromData(const void* bytes, DWORD count, int* width, int* height,
                                   COLORREF background, int flags)
{
    if (bytes == nullptr || count == 0)
        return nullptr;
    // Any exception becomes a null result, so none leaves the exported call.
    try {
        ComPtr<IPicture> picture = DecodePicture(bytes, count);
        if (!picture)
            return nullptr;
        OLE_XSIZE_HIMETRIC himetricX = 0;
        OLE_YSIZE_HIMETRIC himetricY = 0;
        picture->get_Width(&himetricX);
        picture->get_Height(&himetricY);
        HDC screen = ::GetDC(nullptr);
        // The natural size is the picture's himetric size at the screen's dots per inch, so the
        // same bytes can give different pixel sizes on different displays.
        SIZE natural = {HimetricToPixels(himetricX, ::GetDeviceCaps(screen, LOGPIXELSX)),
                        HimetricToPixels(himetricY, ::GetDeviceCaps(screen, LOGPIXELSY))};
        ::ReleaseDC(nullptr, screen);
        if (natural.cx <= 0 || natural.cy <= 0)
            return nullptr;
        // CLR_INVALID is the -1 that the header documents for the window colour.
        if (background == CLR_INVALID)
            background = ::GetSysColor(COLOR_WINDOW);
        CFit fit = FitImage(natural, width, height, flags);
        HBITMAP bitmap = RenderPicture(picture.Get(), fit, background);
        // width and height are written only for a bitmap actually made, so on failure the caller's
        // requested size is left as it was.
        if (bitmap != nullptr) {
            if (width != nullptr)
                *width = fit.bitmap.cx;
            if (height != nullptr)
                *height = fit.bitmap.cy;
        }
        return bitmap;
    } catch (...) {
        return nullptr;
    }
}

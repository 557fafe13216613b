#include "download/window_notice.h"

#include "download/window_messages.h"

#include <cwchar>
#include <new>

void SendNoticeToWindow(HWND window, const std::wstring& text, UINT helpStringId)
{
    // The window takes the copy over and frees it.
    wchar_t* copy = new (std::nothrow) wchar_t[text.size() + 1];
    if (!copy)
        return;
    std::wcscpy(copy, text.c_str());
    ::SendMessageW(window, UM_SHOW_NOTICE, helpStringId, reinterpret_cast<LPARAM>(copy));
}

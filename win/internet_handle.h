#pragma once
// Owner for WinINet session, connection and request handles.
#include "win/scoped_handle.h"
#include <wininet.h>

struct CInternetHandleTraits {
    using Handle = HINTERNET;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::InternetCloseHandle(h); }
};
using CInternetHandle = CScopedHandle<CInternetHandleTraits>;

#pragma once
// One move-only owner for every kind of Win32 handle; a traits type says how
// a handle of that kind is recognised as invalid and how it is closed.
#include <windows.h>

template <typename Traits>
class CScopedHandle {
public:
    using Handle = typename Traits::Handle;

    CScopedHandle() noexcept : m_handle(Traits::Invalid()) {}
    explicit CScopedHandle(Handle handle) noexcept : m_handle(handle) {}
    ~CScopedHandle() { Close(); }

    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;
    CScopedHandle(CScopedHandle&& other) noexcept : m_handle(other.Take()) {}
    CScopedHandle& operator=(CScopedHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Take());
        return *this;
    }

    bool IsValid() const noexcept { return Traits::IsValid(m_handle); }
    explicit operator bool() const noexcept { return IsValid(); }
    Handle Get() const noexcept { return m_handle; }

    // Gives up ownership without closing.
    Handle Take() noexcept
    {
        Handle handle = m_handle;
        m_handle = Traits::Invalid();
        return handle;
    }

    void Reset(Handle handle = Traits::Invalid()) noexcept
    {
        if (handle != m_handle) {
            Close();
            m_handle = handle;
        }
    }

    // Closing keeps the caller's last error: the close of a handle after a
    // failed call must not hide the error that call reported.
    void Close() noexcept
    {
        if (Traits::IsValid(m_handle)) {
            DWORD error = ::GetLastError();
            Traits::Close(m_handle);
            ::SetLastError(error);
        }
        m_handle = Traits::Invalid();
    }

    // For APIs that return a handle through an out-parameter.
    Handle* Receive() noexcept
    {
        Close();
        return &m_handle;
    }

private:
    Handle m_handle;
};

// Kernel objects: files, events, mutexes, threads, processes. CreateFile
// reports failure with INVALID_HANDLE_VALUE, the others with NULL.
struct CKernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::CloseHandle(h); }
};
using CHandle = CScopedHandle<CKernelHandleTraits>;

struct CFindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::FindClose(h); }
};
using CFindHandle = CScopedHandle<CFindHandleTraits>;

struct CRegKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::RegCloseKey(h); }
};

struct CGdiObjectTraits {
    using Handle = HGDIOBJ;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DeleteObject(h); }
};
using CGdiObject = CScopedHandle<CGdiObjectTraits>;

struct CIconTraits {
    using Handle = HICON;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DestroyIcon(h); }
};
using CIcon = CScopedHandle<CIconTraits>;

struct CModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::FreeLibrary(h); }
};
using CModule = CScopedHandle<CModuleTraits>;

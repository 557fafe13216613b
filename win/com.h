#pragma once
// COM pointers and per-thread COM initialisation.
#include <objbase.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// Initialises COM for the current thread for the lifetime of the object and
// uninitialises it only when the initialisation succeeded (S_FALSE included:
// every successful call must be balanced).
class CComInit {
public:
    explicit CComInit(DWORD model = COINIT_APARTMENTTHREADED) noexcept
        : m_result(::CoInitializeEx(nullptr, model)) {}
    ~CComInit()
    {
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    CComInit(const CComInit&) = delete;
    CComInit& operator=(const CComInit&) = delete;

    HRESULT Result() const noexcept { return m_result; }
    bool Succeeded() const noexcept { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

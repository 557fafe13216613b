#pragma once
// One owner for a BSTR: made from text, or received from a COM call.
#include <oleauto.h>
#include <string>

class CBstr {
public:
    CBstr() = default;
    explicit CBstr(const std::wstring& text)
        : m_text(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~CBstr() { ::SysFreeString(m_text); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;

    BSTR Get() const { return m_text; }
    // For calls that return a BSTR through an out-parameter.
    BSTR* Receive()
    {
        ::SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    std::wstring Text() const
    {
        return m_text != nullptr ? std::wstring(m_text, ::SysStringLen(m_text)) : std::wstring();
    }

private:
    BSTR m_text = nullptr;
};

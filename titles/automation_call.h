#pragma once
// Calling the members of an automation object by name through IDispatch,
// with the member's own failure code: a failure the object reports through
// an exception record comes back as its code, not as DISP_E_EXCEPTION.
#include "win/com.h"

#include <oleauto.h>
#include <string>
#include <utility>
#include <vector>

// A VARIANT with one owner, cleared when it goes away.
class CVariant : public VARIANT {
public:
    CVariant() noexcept { ::VariantInit(this); }
    explicit CVariant(const std::wstring& text);
    explicit CVariant(long number) noexcept;
    ~CVariant() { ::VariantClear(this); }
    CVariant(CVariant&& other) noexcept;
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
    CVariant& operator=(CVariant&&) = delete;
};

// Arguments in the order the member declares them.
using CArguments = std::vector<CVariant>;

template <typename... Values>
CArguments Arguments(Values&&... values)
{
    CArguments arguments;
    arguments.reserve(sizeof...(values));
    (arguments.push_back(CVariant(std::forward<Values>(values))), ...);
    return arguments;
}

// Calls a method; result may be null when the caller does not want it.
HRESULT CallMethod(IDispatch* object, const wchar_t* name, const CArguments& arguments,
                   VARIANT* result = nullptr);
HRESULT PutProperty(IDispatch* object, const wchar_t* name, CVariant value);

// A property or method answer that is an object; a null or empty answer
// succeeds with no object.
HRESULT GetObjectProperty(IDispatch* object, const wchar_t* name, const CArguments& arguments,
                          ComPtr<IDispatch>& value);
HRESULT CallObjectMethod(IDispatch* object, const wchar_t* name, const CArguments& arguments,
                         ComPtr<IDispatch>& value);
HRESULT GetLongProperty(IDispatch* object, const wchar_t* name, long& value);
HRESULT GetBoolProperty(IDispatch* object, const wchar_t* name, bool& value);
HRESULT GetTextProperty(IDispatch* object, const wchar_t* name, std::wstring& value);

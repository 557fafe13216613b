/*
 * Calls members of an automation object by name. Invoke looks up the member's DISPID and passes
 * the arguments in reversed order. It marks a property put's value as the named DISPID_PROPERTYPUT
 * argument and turns an exception record into the code the object reported. The public functions
 * differ in call kind and in how they read the answer: TakeObject pulls out an IDispatch, and
 * GetConverted coerces the answer to a long, bool or text.
 */
#include "titles/automation_call.h"

#include <utility>

CVariant::CVariant(const std::wstring& text)
{
    ::VariantInit(this);
    // The length is passed explicitly, so embedded null characters survive. If allocation fails,
    // vt stays VT_EMPTY from VariantInit.
    bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (bstrVal)
        vt = VT_BSTR;
}

CVariant::CVariant(long number) noexcept
{
    ::VariantInit(this);
    vt = VT_I4;
    lVal = number;
}

// Re-initialising the source leaves it VT_EMPTY, so only the new object's VariantClear frees the
// string or releases the interface.
CVariant::CVariant(CVariant&& other) noexcept
{
    // A VARIANT's contents move with a plain copy of its bytes.
    *static_cast<VARIANT*>(this) = other;
    ::VariantInit(&other);
}

namespace {

// The code the object reported: an exception record carries it in scode,
// or only as a 16-bit code.
HRESULT CodeOfException(EXCEPINFO& exception)
{
    // The deferred fill-in must run first, because the object may leave scode and wCode unset
    // until it is called.
    if (exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    HRESULT code = exception.scode;
    // For example, wCode 5 with scode S_OK becomes an error HRESULT in the dispatch facility with
    // code 5. With neither set, the generic DISP_E_EXCEPTION stays. The three strings are freed
    // here.
    if (code == S_OK)
        code = exception.wCode ? MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, exception.wCode)
                               : DISP_E_EXCEPTION;
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    return code;
}

HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD kind, const CArguments& arguments,
               VARIANT* result)
{
    if (!object)
        return E_POINTER;
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(hr))
        return hr;

    // The dispatch interface takes its arguments last first.
    std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());
    DISPID putName = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {};
    // reversed holds plain copies of the VARIANT structs. The strings and interfaces still belong
    // to the CVariants in arguments, so reversed is never cleared.
    parameters.rgvarg = reversed.empty() ? nullptr : reversed.data();
    parameters.cArgs = static_cast<UINT>(reversed.size());
    if (kind == DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &putName;
        parameters.cNamedArgs = 1;
    }
    EXCEPINFO exception = {};
    UINT badArgument = 0;
    hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result,
                        &exception, &badArgument);
    if (hr == DISP_E_EXCEPTION)
        hr = CodeOfException(exception);
    return hr;
}

HRESULT TakeObject(HRESULT hr, CVariant& answer, ComPtr<IDispatch>& value)
{
    // value is reset first, so a failed or empty answer never leaves an earlier object in it. A
    // null VT_UNKNOWN also succeeds with no object, and any other type is a mismatch.
    value.Reset();
    if (FAILED(hr))
        return hr;
    if (answer.vt == VT_EMPTY || answer.vt == VT_NULL)
        return S_OK;
    if (answer.vt == VT_DISPATCH) {
        value = answer.pdispVal;
        return S_OK;
    }
    if (answer.vt == VT_UNKNOWN)
        return answer.punkVal ? answer.punkVal->QueryInterface(IID_PPV_ARGS(&value)) : S_OK;
    return DISP_E_TYPEMISMATCH;
}

HRESULT GetConverted(IDispatch* object, const wchar_t* name, VARTYPE type, CVariant& answer)
{
    HRESULT hr = Invoke(object, name, DISPATCH_PROPERTYGET, {}, &answer);
    if (FAILED(hr))
        return hr;
    // The answer is converted in place, so a text answer "12" read as VT_I4 becomes 12. A failed
    // conversion returns its own code, and the caller's output stays untouched.
    return ::VariantChangeType(&answer, &answer, 0, type);
}

} // namespace

HRESULT CallMethod(IDispatch* object, const wchar_t* name, const CArguments& arguments,
                   VARIANT* result)
{
    return Invoke(object, name, DISPATCH_METHOD, arguments, result);
}

HRESULT PutProperty(IDispatch* object, const wchar_t* name, CVariant value)
{
    CArguments arguments;
    arguments.push_back(std::move(value));
    return Invoke(object, name, DISPATCH_PROPERTYPUT, arguments, nullptr);
}

HRESULT GetObjectProperty(IDispatch* object, const wchar_t* name, const CArguments& arguments,
                          ComPtr<IDispatch>& value)
{
    CVariant answer;
    HRESULT hr = Invoke(object, name, DISPATCH_PROPERTYGET, arguments, &answer);
    return TakeObject(hr, answer, value);
}

HRESULT CallObjectMethod(IDispatch* object, const wchar_t* name, const CArguments& arguments,
                         ComPtr<IDispatch>& value)
{
    CVariant answer;
    HRESULT hr = Invoke(object, name, DISPATCH_METHOD, arguments, &answer);
    return TakeObject(hr, answer, value);
}

HRESULT GetLongProperty(IDispatch* object, const wchar_t* name, long& value)
{
    CVariant answer;
    HRESULT hr = GetConverted(object, name, VT_I4, answer);
    if (SUCCEEDED(hr))
        value = answer.lVal;
    return hr;
}

HRESULT GetBoolProperty(IDispatch* object, const wchar_t* name, bool& value)
{
    CVariant answer;
    HRESULT hr = GetConverted(object, name, VT_BOOL, answer);
    if (SUCCEEDED(hr))
        value = answer.boolVal != VARIANT_FALSE;
    return hr;
}

HRESULT GetTextProperty(IDispatch* object, const wchar_t* name, std::wstring& value)
{
    CVariant answer;
    HRESULT hr = GetConverted(object, name, VT_BSTR, answer);
    if (SUCCEEDED(hr))
        value.assign(answer.bstrVal ? answer.bstrVal : L"", ::SysStringLen(answer.bstrVal));
    return hr;
}

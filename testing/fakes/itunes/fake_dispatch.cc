/*
 * Gives every fake automation object the same COM plumbing: a process-wide live-object count and
 * last-call tick, and one member table whose positions are the dispatch identifiers. Invoke turns
 * IDispatch arguments into a CCall, lets the script's failure for the member decide first, then
 * calls the derived object's Call, and journals each call with its arguments joined by '|'.
 * Failures other than unknown member or wrong argument count go out as DISP_E_EXCEPTION.
 */
#include "testing/fakes/itunes/fake_dispatch.h"

#include "testing/fakes/itunes/fake_journal.h"

#include <oleauto.h>

namespace {

LONG g_liveObjects = 0;
DWORD g_lastCallTick = 0;

// One table of member names for all objects: a member's identifier is its
// position plus one.
const wchar_t* const kMembers[] = {
    L"LibraryPlaylist", L"Sources", L"CreatePlaylist", L"AddFile", L"Name", L"InProgress", L"Tracks",
    L"Count", L"Item", L"ItemByName", L"Playlists", L"Location", L"Comment", L"Album", L"TrackNumber",
    L"TrackCount", L"AddArtworkFromFile", L"Play",
};
constexpr DISPID kMemberCount = sizeof(kMembers) / sizeof(kMembers[0]);

std::wstring ArgumentText(VARIANT* argument)
{
    VARIANT text;
    ::VariantInit(&text);
    std::wstring result;
    // An argument that cannot be converted to a string shows as an empty string in the journal and
    // in Text.
    if (SUCCEEDED(::VariantChangeType(&text, argument, 0, VT_BSTR)))
        result.assign(text.bstrVal, ::SysStringLen(text.bstrVal));
    ::VariantClear(&text);
    return result;
}

} // namespace

CFakeObject::CFakeObject(std::wstring objectName) : m_objectName(std::move(objectName)) { ++g_liveObjects; }
CFakeObject::~CFakeObject() { --g_liveObjects; }

LONG CFakeObject::LiveObjects() { return g_liveObjects; }
DWORD CFakeObject::LastCallTick() { return g_lastCallTick; }
void CFakeObject::NoteActivity() { g_lastCallTick = ::GetTickCount(); }

STDMETHODIMP CFakeObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || AnswersAs(iid)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CFakeObject::AddRef() { return ::InterlockedIncrement(&m_references); }

STDMETHODIMP_(ULONG) CFakeObject::Release()
{
    LONG left = ::InterlockedDecrement(&m_references);
    // The object frees itself on the last reference; left is a local, so returning it afterwards
    // reads no member.
    if (left == 0)
        delete this;
    return left;
}

STDMETHODIMP CFakeObject::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP CFakeObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP CFakeObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (DISPID member = 0; member < kMemberCount; ++member) {
            // Only names[0], the member, is matched, case-insensitively; any further names stay
            // DISPID_UNKNOWN and make the result DISP_E_UNKNOWNNAME. Example: "count" maps to 8.
            if (i == 0 && ::lstrcmpiW(names[i], kMembers[member]) == 0)
                ids[i] = member + 1;
        }
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDMETHODIMP CFakeObject::Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* parameters, VARIANT* result,
                                 EXCEPINFO* exception, UINT*)
{
    NoteActivity();
    // Identifiers run from 1 to kMemberCount, as GetIDsOfNames hands them out.
    if (member < 1 || member > kMemberCount)
        return DISP_E_MEMBERNOTFOUND;
    CCall call{kMembers[member - 1], kind, {}, result};
    // rgvarg holds arguments last to first, so walking it backwards gives declared order.
    for (UINT i = parameters ? parameters->cArgs : 0; i > 0; --i)
        call.arguments.push_back(&parameters->rgvarg[i - 1]);
    // A put's value comes first in the list; it is the last argument.
    if (call.IsPut() && parameters->cNamedArgs == 1 && !call.arguments.empty()) {
        VARIANT* value = call.arguments.front();
        call.arguments.erase(call.arguments.begin());
        call.arguments.push_back(value);
    }

    std::wstring qualified = m_objectName + L"." + call.member;
    std::wstring arguments;
    for (VARIANT* argument : call.arguments)
        arguments += (arguments.empty() ? L"" : L"|") + ArgumentText(argument);
    // A scripted failure replaces the call entirely; the object's Call runs only when the script
    // lets it through.
    HRESULT hr = Script().NextResult(qualified);
    if (SUCCEEDED(hr))
        hr = Call(call);
    WriteJournal(qualified, arguments, hr);
    // Unknown member and wrong argument count return as they are; any other failure goes out as
    // DISP_E_EXCEPTION with the code in scode.
    if (SUCCEEDED(hr) || hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT)
        return hr;
    if (exception) {
        *exception = EXCEPINFO{};
        exception->scode = hr;
        exception->bstrSource = ::SysAllocString(L"iTunes");
    }
    return DISP_E_EXCEPTION;
}

std::wstring CFakeObject::CCall::Text(size_t index) const
{
    return index < arguments.size() ? ArgumentText(arguments[index]) : L"";
}

long CFakeObject::CCall::Number(size_t index) const
{
    // A missing argument, or one that does not convert to a 32-bit integer, reads as 0.
    if (index >= arguments.size())
        return 0;
    VARIANT number;
    ::VariantInit(&number);
    long value = 0;
    if (SUCCEEDED(::VariantChangeType(&number, arguments[index], 0, VT_I4)))
        value = number.lVal;
    ::VariantClear(&number);
    return value;
}

void CFakeObject::ReturnObject(const CCall& call, IDispatch* object)
{
    // The caller gets the reference the new object was made with.
    if (call.result) {
        call.result->vt = VT_DISPATCH;
        call.result->pdispVal = object;
    } else if (object) {
        object->Release();
    }
}

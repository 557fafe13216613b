/*
 * Registers this program as the local server for a COM class and writes the journal and script
 * paths to the registry. It also builds and registers a type library that describes two interfaces
 * as dispatch interfaces over IDispatch. RegisterFake runs these steps in order and stops at the
 * first failure. ReadFakePaths reads the paths back at run time, and UnregisterFake removes the
 * type library, its file and both keys. All keys live under HKEY_LOCAL_MACHINE, so registering and
 * unregistering need write access there.
 */
#include "testing/fakes/itunes/fake_registration.h"

#include "testing/fakes/itunes/fake_ids.h"

#include <windows.h>
#include <oleauto.h>
#include <shlwapi.h>

namespace {

const wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{DC0C2640-1415-4644-875C-6F4D769839BA}";
const wchar_t kPathsKey[] = L"Software\\Quorva Test Fakes\\iTunes";
// stdole2, where IDispatch is described.
const GUID kStdOleLibrary = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::wstring ModulePath()
{
    wchar_t path[MAX_PATH] = L"";
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring TypeLibraryPath()
{
    std::wstring path = ModulePath();
    // The type library file sits beside the executable.
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"iTunesFake.tlb";
}

bool WriteString(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& value)
{
    HKEY key = nullptr;
    // Creates the key if it is missing, so writing the first value also makes the key path.
    if (::RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data includes its terminating zero: "abc" is stored as 4 wide characters, which is 8
    // bytes.
    LONG result = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::wstring ReadString(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2] = L"";
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPathsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return L"";
    // One character is held back so the zero-filled buffer always ends in a terminator. A missing
    // key, a missing value, a non-string value or a value too long for the buffer all give an
    // empty string.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        value[0] = L'\0';
    ::RegCloseKey(key);
    return value;
}

// Describes the two interfaces the product asks for by identifier as
// dispatch interfaces: their proxies are plain IDispatch proxies.
HRESULT AddDispatchInterface(ICreateTypeLib2* library, ITypeInfo* dispatch, const wchar_t* name, const GUID& iid)
{
    ICreateTypeInfo* info = nullptr;
    HRESULT hr = library->CreateTypeInfo(const_cast<LPOLESTR>(name), TKIND_DISPATCH, &info);
    if (FAILED(hr))
        return hr;
    HREFTYPE reference = 0;
    // Each step runs only if the one before it succeeded, and the first failure is what is
    // returned. The type info is released either way.
    if (SUCCEEDED(hr = info->SetGuid(iid)) && SUCCEEDED(hr = info->AddRefTypeInfo(dispatch, &reference)) &&
        SUCCEEDED(hr = info->AddImplType(0, reference)))
        hr = info->LayOut();
    info->Release();
    return hr;
}

HRESULT WriteTypeLibrary(const std::wstring& path)
{
    ITypeLib* stdole = nullptr;
    // IDispatch's type description comes from stdole 2.0, which the new library references instead
    // of defining it.
    HRESULT hr = ::LoadRegTypeLib(kStdOleLibrary, 2, 0, LOCALE_NEUTRAL, &stdole);
    if (FAILED(hr))
        return hr;
    ITypeInfo* dispatch = nullptr;
    hr = stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatch);
    stdole->Release();
    if (FAILED(hr))
        return hr;
    ICreateTypeLib2* library = nullptr;
    hr = ::CreateTypeLib2(SYS_WIN32, path.c_str(), &library);
    if (SUCCEEDED(hr)) {
        library->SetGuid(kFakeTypeLibrary);
        library->SetVersion(1, 0);
        library->SetName(const_cast<LPOLESTR>(L"QuorvaFakeITunes"));
        // The file is saved only when both interfaces were added.
        if (SUCCEEDED(hr = AddDispatchInterface(library, dispatch, L"IiTunes", kIiTunes)) &&
            SUCCEEDED(hr = AddDispatchInterface(library, dispatch, L"IITUserPlaylist", kIITUserPlaylist)))
            hr = library->SaveAllChanges();
        library->Release();
    }
    dispatch->Release();
    return hr;
}

} // namespace

CFakePaths ReadFakePaths() { return {ReadString(L"Journal"), ReadString(L"Script")}; }

int RegisterFake(const std::wstring& journal, const std::wstring& script)
{
    // Quoted so that a module path with spaces still names one executable.
    std::wstring server = L"\"" + ModulePath() + L"\"";
    if (!WriteString(HKEY_LOCAL_MACHINE, kClassKey, nullptr, L"iTunes Application") ||
        !WriteString(HKEY_LOCAL_MACHINE, (std::wstring(kClassKey) + L"\\LocalServer32").c_str(), nullptr, server) ||
        !WriteString(HKEY_LOCAL_MACHINE, kPathsKey, L"Journal", journal) ||
        !WriteString(HKEY_LOCAL_MACHINE, kPathsKey, L"Script", script))
        return 1;
    std::wstring libraryPath = TypeLibraryPath();
    if (FAILED(WriteTypeLibrary(libraryPath)))
        return 1;
    ITypeLib* library = nullptr;
    // Loading with REGKIND_REGISTER is what enters the library just written into the registry.
    if (FAILED(::LoadTypeLibEx(libraryPath.c_str(), REGKIND_REGISTER, &library)))
        return 1;
    library->Release();
    return 0;
}

// Every step's result is ignored and 0 is always returned, so this can run even when nothing was
// registered. The paths key's parent is deleted as a whole tree.
int UnregisterFake()
{
    ::UnRegisterTypeLib(kFakeTypeLibrary, 1, 0, LOCALE_NEUTRAL, SYS_WIN32);
    ::DeleteFileW(TypeLibraryPath().c_str());
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, kClassKey);
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Quorva Test Fakes");
    return 0;
}

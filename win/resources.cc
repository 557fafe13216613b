#include "win/resources.h"

HRSRC FindLocalizedResource(HMODULE module, LPCWSTR type, LPCWSTR name, LANGID preferred)
{
    HRSRC resource = ::FindResourceExW(module, type, name, preferred);
    if (resource == nullptr)
        resource = ::FindResourceExW(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    return resource;
}

HRSRC FindLocalizedResource(HMODULE module, LPCWSTR type, LPCWSTR name)
{
    return FindLocalizedResource(module, type, name, ::GetUserDefaultLangID());
}

std::wstring LoadResString(UINT id, HMODULE module, LANGID preferred)
{
    if (module == nullptr)
        module = ::GetModuleHandleW(nullptr);
    // Strings live in blocks of sixteen; each entry is a length and its
    // characters, without a terminator.
    HRSRC resource = FindLocalizedResource(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), preferred);
    if (resource == nullptr)
        return std::wstring();
    HGLOBAL loaded = ::LoadResource(module, resource);
    const WCHAR* entry = loaded ? static_cast<const WCHAR*>(::LockResource(loaded)) : nullptr;
    if (entry == nullptr)
        return std::wstring();
    const WCHAR* end = entry + ::SizeofResource(module, resource) / sizeof(WCHAR);
    for (UINT index = 0; index < (id & 15); ++index) {
        if (entry >= end)
            return std::wstring();
        entry += 1 + *entry;
    }
    if (entry >= end || entry + 1 + *entry > end)
        return std::wstring();
    return std::wstring(entry + 1, *entry);
}

std::wstring LoadResString(UINT id, HMODULE module)
{
    return LoadResString(id, module, ::GetUserDefaultLangID());
}

void UseUserLanguageForResources()
{
    const LANGID language = ::GetUserDefaultLangID();
    // Windows NT up to XP looks in the thread locale's language first ...
    ::SetThreadLocale(MAKELCID(language, SORT_DEFAULT));
    // ... later systems in the thread's user-interface language, which XP lacks.
    using SetThreadUILanguageFn = LANGID(WINAPI*)(LANGID);
    auto setUiLanguage = reinterpret_cast<SetThreadUILanguageFn>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadUILanguage"));
    if (setUiLanguage)
        setUiLanguage(language);
}

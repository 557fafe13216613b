/*
 * Wraps registry key creation and value writes so that every failure is logged with the key's full
 * text and the registry error. CreateKeyLogged and WriteRowLogged both report through LogIfFailed,
 * which callers also use directly for their own writes.
 */
#include "browser/logged_registry.h"

#include "app/log.h"

namespace {

const wchar_t* RootName(HKEY root)
{
    if (root == HKEY_CLASSES_ROOT)
        return L"HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER)
        return L"HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return L"HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS)
        return L"HKEY_USERS";
    // Any other handle gives an empty name, so KeyText then yields "\<path>".
    return L"";
}

} // namespace

std::wstring KeyText(HKEY root, const std::wstring& path)
{
    return std::wstring(RootName(root)) + L"\\" + path;
}

bool LogIfFailed(LONG result, const std::wstring& what)
{
    if (result == ERROR_SUCCESS)
        return true;
    LogPrint(L"Failed to %s. Error %d.\n", what.c_str(), result);
    return false;
}

bool CreateKeyLogged(HKEY root, const std::wstring& path, CRegKey& key)
{
    return LogIfFailed(key.Create(root, path, KEY_WRITE),
                       L"open \"" + KeyText(root, path) + L"\" key");
}

bool WriteRowLogged(HKEY root, const std::wstring& path, const std::vector<CRegValue>& values)
{
    CRegKey key;
    if (!CreateKeyLogged(root, path, key))
        return false;
    for (const CRegValue& value : values) {
        // isDword picks which field is written; the other is ignored. A failure is logged and the
        // loop goes on.
        LONG result = value.isDword ? key.WriteDword(value.name, value.number)
                                    : key.WriteString(value.name, value.text);
        LogIfFailed(result, L"set \"" + std::wstring(value.name) + L"\" value under \"" +
                                KeyText(root, path) + L"\" key");
    }
    return true;
}

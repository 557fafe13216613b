/*
 * Reads and writes values under the per-user settings key in HKEY_CURRENT_USER, joining each
 * caller's sub-path to the fixed key path. Writers open the key with create-if-missing and log
 * both a failed open and a failed write. Readers open it read-only, start from the caller's
 * default and keep that default when the key or value cannot be read. Enumeration and deletion
 * only report success or failure.
 */
#include "app/settings.h"

#include "app/log.h"
#include "win/registry.h"

const wchar_t kSettingsKeyPath[] = L"Software\\Quorva\\DownloruZezizo";

namespace {

// Plain concatenation: the sub-path must carry its own leading backslash, so L"\\Notify" names the
// Notify sub-key and an empty sub-path names the key itself.
std::wstring KeyPath(const std::wstring& subPath) { return kSettingsKeyPath + subPath; }

// Opens the key for writing, creating it when missing; logs a failure.
bool CreateForWriting(const std::wstring& path, CRegKey& key)
{
    LONG result = key.Create(HKEY_CURRENT_USER, path, KEY_READ | KEY_WRITE);
    if (result != ERROR_SUCCESS) {
        LogPrint(L"Failed to open \"%s\" key under HKEY_CURRENT_USER. Error %d.\n", path.c_str(),
                 result);
        return false;
    }
    return true;
}

bool LogIfSetFailed(LONG result, const std::wstring& name, const std::wstring& path)
{
    if (result != ERROR_SUCCESS) {
        LogPrint(L"Failed to set \"%s\" entry value \"HKEY_CURRENT_USER\\\"%s\" key. Error %d.\n",
                 name.c_str(), path.c_str(), result);
        return false;
    }
    return true;
}

} // namespace

bool SetSettingDword(const std::wstring& subPath, const std::wstring& name, DWORD value)
{
    std::wstring path = KeyPath(subPath);
    CRegKey key;
    // The && stops after a failed open, so no write is tried and only the opening failure is
    // logged.
    return CreateForWriting(path, key) && LogIfSetFailed(key.WriteDword(name, value), name, path);
}

bool SetSettingString(const std::wstring& subPath, const std::wstring& name, const std::wstring& text)
{
    std::wstring path = KeyPath(subPath);
    CRegKey key;
    return CreateForWriting(path, key) && LogIfSetFailed(key.WriteString(name, text), name, path);
}

DWORD GetSettingDword(const std::wstring& subPath, const std::wstring& name, DWORD defaultValue)
{
    CRegKey key;
    DWORD value = defaultValue;
    if (key.Open(HKEY_CURRENT_USER, KeyPath(subPath), KEY_READ) == ERROR_SUCCESS)
        key.ReadDword(name, value);
    return value;
}

std::wstring GetSettingString(const std::wstring& subPath, const std::wstring& name,
                              const std::wstring& defaultValue, size_t maxChars)
{
    CRegKey key;
    std::wstring value = defaultValue;
    if (key.Open(HKEY_CURRENT_USER, KeyPath(subPath), KEY_READ) == ERROR_SUCCESS)
        key.ReadString(name, value, maxChars);
    return value;
}

bool EnumSettingNames(const std::wstring& subPath, std::vector<std::wstring>& names)
{
    CRegKey key;
    // A failed open returns false before names is touched.
    if (key.Open(HKEY_CURRENT_USER, KeyPath(subPath), KEY_READ) != ERROR_SUCCESS)
        return false;
    return key.EnumValueNames(names, 1024) == ERROR_SUCCESS;
}

bool DeleteSettingKey(const std::wstring& subPath)
{
    // A key with sub-keys (the download list) goes with all of them.
    return CRegKey::DeleteTree(HKEY_CURRENT_USER, KeyPath(subPath)) == ERROR_SUCCESS;
}

bool DeleteSettingValue(const std::wstring& subPath, const std::wstring& name)
{
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, KeyPath(subPath), KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return false;
    return key.DeleteValue(name) == ERROR_SUCCESS;
}

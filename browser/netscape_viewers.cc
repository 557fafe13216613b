#include "browser/netscape_viewers.h"

#include "win/registry.h"

#include <vector>

namespace {

const wchar_t kTrustedApplicationsPath[] =
    L"\\Software\\Netscape\\Netscape Navigator\\User Trusted External Applications";
const wchar_t kViewersPath[] = L"\\Software\\Netscape\\Netscape Navigator\\Viewers";
const DWORD kViewerTextChars = 260;

// Only an existing key is written: creating one would make a browser
// appear that the user never installed.
void SetIfKeyExists(const std::wstring& path, const std::wstring& name, const std::wstring& data)
{
    CRegKey key;
    if (key.Open(HKEY_USERS, path, KEY_SET_VALUE) == ERROR_SUCCESS)
        key.WriteString(name, data);
}

// The name of the first value whose string data equals text, ignoring case;
// false when there is none. Values too long for the viewer buffers cannot be
// ours and are passed over.
bool FindValueWithData(const CRegKey& key, const wchar_t* text, std::wstring& found)
{
    for (DWORD index = 0;; ++index) {
        wchar_t name[kViewerTextChars];
        wchar_t data[kViewerTextChars + 1] = {};
        DWORD nameChars = kViewerTextChars;
        DWORD dataBytes = kViewerTextChars * sizeof(wchar_t);
        DWORD type = 0;
        LONG result = ::RegEnumValueW(key.Get(), index, name, &nameChars, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataBytes);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            return false;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue;
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        if (::lstrcmpiW(data, text) == 0) {
            found.assign(name, nameChars);
            return true;
        }
    }
}

} // namespace

void RegisterNetscapeViewers(const std::wstring& programPath, const wchar_t* mimeType)
{
    CRegKey users;
    std::vector<std::wstring> hives;
    if (users.Open(HKEY_USERS, L"", KEY_ENUMERATE_SUB_KEYS) != ERROR_SUCCESS ||
        users.EnumSubKeyNames(hives) != ERROR_SUCCESS)
        return;
    for (const std::wstring& hive : hives) {
        SetIfKeyExists(hive + kTrustedApplicationsPath, programPath, L"Yes");
        SetIfKeyExists(hive + kViewersPath, mimeType, programPath);
    }
}

void RemoveNetscapeViewer(const wchar_t* mimeType)
{
    CRegKey viewers;
    if (viewers.Open(HKEY_CURRENT_USER, kViewersPath + 1, KEY_QUERY_VALUE | KEY_SET_VALUE) !=
        ERROR_SUCCESS)
        return;
    viewers.DeleteValue(mimeType);
    // The browser's own list names each type in a value of its own.
    std::wstring listed;
    if (FindValueWithData(viewers, mimeType, listed))
        viewers.DeleteValue(listed);
}

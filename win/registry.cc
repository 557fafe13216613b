/*
 * CRegKey holds an open registry key in a scoped handle; Open and Create replace it only on
 * success. Reads go through ReadRaw, which sizes and fetches a value, then the typed readers check
 * its type and size. Writes and deletes go straight to the registry. The enumerators collect every
 * name before appending, so on failure names is left untouched. DeleteTree removes a key's subkeys
 * depth-first, then the key itself.
 */
#include "win/registry.h"

LONG CRegKey::Open(HKEY root, const std::wstring& path, REGSAM access)
{
    HKEY key = nullptr;
    LONG result = ::RegOpenKeyExW(root, path.c_str(), 0, access, &key);
    // On failure the key held before stays open.
    if (result == ERROR_SUCCESS)
        m_key.Reset(key);
    return result;
}

LONG CRegKey::Create(HKEY root, const std::wstring& path, REGSAM access)
{
    HKEY key = nullptr;
    LONG result = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    access, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS)
        m_key.Reset(key);
    return result;
}

LONG CRegKey::ReadRaw(const std::wstring& name, DWORD& type, std::vector<BYTE>& value) const
{
    DWORD size = 0;
    DWORD valueType = 0;
    // This first call passes no buffer and only asks for the size.
    LONG result = ::RegQueryValueExW(Get(), name.c_str(), nullptr, &valueType, nullptr, &size);
    // The value may grow between the two calls; ask again until it fits.
    for (int attempt = 0; result == ERROR_SUCCESS && attempt < 4; ++attempt) {
        std::vector<BYTE> buffer(size);
        DWORD got = size;
        result = ::RegQueryValueExW(Get(), name.c_str(), nullptr, &valueType,
                                    buffer.empty() ? nullptr : buffer.data(), &got);
        if (result == ERROR_SUCCESS) {
            // got may be smaller than size if the value shrank between the calls.
            buffer.resize(got);
            type = valueType;
            value.swap(buffer);
            return ERROR_SUCCESS;
        }
        if (result == ERROR_MORE_DATA) {
            size = got;
            result = ERROR_SUCCESS;
        }
    }
    return result == ERROR_SUCCESS ? ERROR_MORE_DATA : result;
}

LONG CRegKey::ReadDword(const std::wstring& name, DWORD& value) const
{
    DWORD type = 0;
    std::vector<BYTE> raw;
    LONG result = ReadRaw(name, type, raw);
    if (result != ERROR_SUCCESS)
        return result;
    // Exactly four bytes of REG_DWORD are accepted; REG_DWORD_BIG_ENDIAN and REG_QWORD are
    // refused.
    if (type != REG_DWORD || raw.size() != sizeof(DWORD))
        return ERROR_UNSUPPORTED_TYPE;
    value = *reinterpret_cast<const DWORD*>(raw.data());
    return ERROR_SUCCESS;
}

LONG CRegKey::ReadString(const std::wstring& name, std::wstring& value, size_t maxChars) const
{
    DWORD type = 0;
    std::vector<BYTE> raw;
    LONG result = ReadRaw(name, type, raw);
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_UNSUPPORTED_TYPE;
    // Stored strings are not always terminated, and may carry extra zeros.
    std::wstring text(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
    // Example: 8 bytes "ab\0\0" give 4 characters, cut at the first zero to "ab". An odd trailing
    // byte is dropped by the division above.
    size_t end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.resize(end);
    // A maxChars of 0 means no limit. A string that is too long leaves value unchanged.
    if (maxChars != 0 && text.size() > maxChars)
        return ERROR_MORE_DATA;
    value.swap(text);
    return ERROR_SUCCESS;
}

LONG CRegKey::ReadBinary(const std::wstring& name, std::vector<BYTE>& value) const
{
    DWORD type = 0;
    std::vector<BYTE> raw;
    LONG result = ReadRaw(name, type, raw);
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_BINARY)
        return ERROR_UNSUPPORTED_TYPE;
    value.swap(raw);
    return ERROR_SUCCESS;
}

LONG CRegKey::WriteDword(const std::wstring& name, DWORD value) const
{
    return ::RegSetValueExW(Get(), name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

LONG CRegKey::WriteString(const std::wstring& name, const std::wstring& value, DWORD type) const
{
    // The terminator is included, so "ab" writes 6 bytes.
    DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(Get(), name.c_str(), 0, type,
                            reinterpret_cast<const BYTE*>(value.c_str()), bytes);
}

LONG CRegKey::WriteBinary(const std::wstring& name, const void* data, DWORD size) const
{
    return ::RegSetValueExW(Get(), name.c_str(), 0, REG_BINARY,
                            static_cast<const BYTE*>(data), size);
}

LONG CRegKey::DeleteValue(const std::wstring& name) const
{
    return ::RegDeleteValueW(Get(), name.c_str());
}

LONG CRegKey::EnumValueNames(std::vector<std::wstring>& names, DWORD nameBufferChars) const
{
    std::vector<std::wstring> found;
    std::vector<wchar_t> buffer(nameBufferChars);
    for (DWORD index = 0;; ++index) {
        // length goes in as the buffer capacity and comes back as the name's length without its
        // terminator.
        DWORD length = nameBufferChars;
        LONG result = ::RegEnumValueW(Get(), index, buffer.data(), &length,
                                      nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        // A name longer than the buffer is skipped, not reported.
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            return result;
        found.emplace_back(buffer.data(), length);
    }
    names.insert(names.end(), found.begin(), found.end());
    return ERROR_SUCCESS;
}

LONG CRegKey::EnumSubKeyNames(std::vector<std::wstring>& names) const
{
    std::vector<std::wstring> found;
    // 256 characters hold the longest key name: 255 characters plus the terminator.
    wchar_t buffer[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(sizeof(buffer) / sizeof(buffer[0]));
        LONG result = ::RegEnumKeyExW(Get(), index, buffer, &length,
                                      nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            return result;
        found.emplace_back(buffer, length);
    }
    names.insert(names.end(), found.begin(), found.end());
    return ERROR_SUCCESS;
}

LONG CRegKey::DeleteTree(HKEY root, const std::wstring& path)
{
    {
        // The key is closed at the end of this block, before RegDeleteKeyW, which deletes only
        // keys that have no subkeys.
        CRegKey key;
        LONG result = key.Open(root, path, KEY_READ | KEY_WRITE);
        if (result != ERROR_SUCCESS)
            return result;
        std::vector<std::wstring> children;
        result = key.EnumSubKeyNames(children);
        if (result != ERROR_SUCCESS)
            return result;
        for (const std::wstring& child : children) {
            result = DeleteTree(key.Get(), child);
            // A child that disappeared since it was listed counts as deleted.
            if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
                return result;
        }
    }
    return ::RegDeleteKeyW(root, path.c_str());
}

bool CRegKey::Exists(HKEY root, const std::wstring& path)
{
    // Opens for reading only, so a key that exists but denies read access reports false.
    CRegKey key;
    return key.Open(root, path, KEY_READ) == ERROR_SUCCESS;
}

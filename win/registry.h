#pragma once
// Registry keys: one owner per open key, every call answers with the
// registry's own LONG error code, out-parameters stay untouched on failure.
#include "win/scoped_handle.h"
#include <string>
#include <vector>

class CRegKey {
public:
    CRegKey() = default;
    CRegKey(CRegKey&&) noexcept = default;
    CRegKey& operator=(CRegKey&&) noexcept = default;

    LONG Open(HKEY root, const std::wstring& path, REGSAM access);
    // Creates the key when missing (non-volatile), else opens it.
    LONG Create(HKEY root, const std::wstring& path, REGSAM access);
    void Close() { m_key.Close(); }

    bool IsOpen() const { return m_key.IsValid(); }
    HKEY Get() const { return m_key.Get(); }

    LONG ReadDword(const std::wstring& name, DWORD& value) const;
    // Reads REG_SZ or REG_EXPAND_SZ (unexpanded). maxChars limits the value's
    // length (0: no limit); a longer value answers ERROR_MORE_DATA.
    LONG ReadString(const std::wstring& name, std::wstring& value, size_t maxChars = 0) const;
    LONG ReadBinary(const std::wstring& name, std::vector<BYTE>& value) const;
    // Whatever type the value has: its type and raw bytes.
    LONG ReadRaw(const std::wstring& name, DWORD& type, std::vector<BYTE>& value) const;

    LONG WriteDword(const std::wstring& name, DWORD value) const;
    LONG WriteString(const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ) const;
    LONG WriteBinary(const std::wstring& name, const void* data, DWORD size) const;

    LONG DeleteValue(const std::wstring& name) const;

    // Names in the registry's enumeration order. Value names are read into
    // a buffer of nameBufferChars characters; a longer name is skipped.
    LONG EnumValueNames(std::vector<std::wstring>& names, DWORD nameBufferChars = 16384) const;
    LONG EnumSubKeyNames(std::vector<std::wstring>& names) const;

    // Deletes a key with all its sub-keys, depth first (RegDeleteTree is
    // not on Windows XP).
    static LONG DeleteTree(HKEY root, const std::wstring& path);
    static bool Exists(HKEY root, const std::wstring& path);

private:
    CScopedHandle<CRegKeyTraits> m_key;
};

/*
 * Redirects the registry roots for one test and captures the log. The constructor runs after
 * m_registry, the first member, so HKLM and HKCU are already sandboxed. It points
 * HKEY_CLASSES_ROOT at the machine's Classes key and HKEY_USERS at a "Users" key. It stores a
 * scratch positions folder and opens the log last. The destructor closes the log and removes both
 * overrides. The free functions read values and fall back to defaults.
 */
#include "tests/browser/registration_sandbox.h"

#include "win/shell_folders.h"

#include <gtest/gtest.h>
#include <vector>

CRegistrationSandbox::CRegistrationSandbox()
{
    EXPECT_EQ(ERROR_SUCCESS, m_classesRoot.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", KEY_ALL_ACCESS));
    EXPECT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classesRoot.Get()));
    EXPECT_EQ(ERROR_SUCCESS, m_users.Create(HKEY_CURRENT_USER, L"Users", KEY_ALL_ACCESS));
    EXPECT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_USERS, m_users.Get()));
    // Positions found in the program's folder must not land in the prefix's
    // documents folder.
    CreateFolderPath(m_scratch / L"positions");
    CRegKey machine;
    EXPECT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
    // The value is stored without a trailing backslash; GetPlaybackPositionsFolder returns it with
    // one.
    machine.WriteString(L"PlaybackPosDir", m_scratch / L"positions");
    m_log = std::make_unique<CLogDump>(m_scratch / L"QDMDebug.log");
}

CRegistrationSandbox::~CRegistrationSandbox()
{
    // The overrides are removed here, in the body, before m_users and m_classesRoot are destroyed,
    // so no root is left pointing at a closed key.
    m_log.reset();
    ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    ::RegOverridePredefKey(HKEY_USERS, nullptr);
}

namespace {

// On failure the EXPECT records it and the returned key stays nullptr.
HKEY CreateVolatileKey(HKEY parent, const std::wstring& name)
{
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                               KEY_ALL_ACCESS, nullptr, &key, nullptr));
    return key;
}

} // namespace

void CRegistrationSandbox::MakeUnwritable(HKEY root)
{
    // The root handle's value goes into the key name, so each root gets its own volatile key under
    // HKCU.
    CScopedHandle<CRegKeyTraits> key(
        CreateVolatileKey(HKEY_CURRENT_USER, L"Volatile-" + std::to_wstring(reinterpret_cast<ULONG_PTR>(root))));
    // The positions folder stays the scratch one, whichever root this is.
    CScopedHandle<CRegKeyTraits> machine(CreateVolatileKey(key.Get(), L"SOFTWARE\\Quorva"));
    std::wstring positions = m_scratch / L"positions";
    ::RegSetValueExW(machine.Get(), L"PlaybackPosDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(positions.c_str()),
                     static_cast<DWORD>((positions.size() + 1) * sizeof(wchar_t)));
    // The override holds a handle of its own.
    ASSERT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(root, key.Get()));
}

std::wstring CRegistrationSandbox::LogText()
{
    std::string bytes = ReadFileBytes(m_scratch / L"QDMDebug.log");
    // The log holds UTF-16, two bytes per character. An odd trailing byte is dropped by the
    // division: 7 bytes give 3 characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::wstring ReadText(HKEY root, const std::wstring& path, const std::wstring& name)
{
    CRegKey key;
    std::wstring value;
    // If the key cannot be opened, value stays default-constructed and empty.
    if (key.Open(root, path, KEY_READ) == ERROR_SUCCESS)
        key.ReadString(name, value);
    return value;
}

bool HasValue(HKEY root, const std::wstring& path, const std::wstring& name)
{
    CRegKey key;
    DWORD type = 0;
    std::vector<BYTE> raw;
    // A value of any registry type counts.
    return key.Open(root, path, KEY_READ) == ERROR_SUCCESS && key.ReadRaw(name, type, raw) == ERROR_SUCCESS;
}

DWORD ReadNumber(HKEY root, const std::wstring& path, const std::wstring& name)
{
    CRegKey key;
    // This stays ~0 if the key cannot be opened.
    DWORD value = ~0u;
    if (key.Open(root, path, KEY_READ) == ERROR_SUCCESS)
        key.ReadDword(name, value);
    return value;
}

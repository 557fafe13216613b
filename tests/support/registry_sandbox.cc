/*
 * Each sandbox creates a key named after the process id and a counter under one common test root.
 * Its HKCU and HKLM subkeys both live under the real HKEY_CURRENT_USER, and the two predefined
 * keys are overridden to point at them. The destructor undoes the overrides, closes the keys and
 * deletes its tree. It then tries to delete the common root, which RegDeleteKeyW leaves in place
 * while other sandboxes still have keys under it.
 */
#include "tests/support/registry_sandbox.h"

#include <gtest/gtest.h>

namespace {
const wchar_t kSandboxRoot[] = L"Software\\QuorvaTests";
}

CRegistrySandbox::CRegistrySandbox()
{
    static LONG counter = 0;
    m_path = std::wstring(kSandboxRoot) + L"\\sandbox-" + std::to_wstring(::GetCurrentProcessId()) +
             L"-" + std::to_wstring(::InterlockedIncrement(&counter));
    EXPECT_EQ(ERROR_SUCCESS, m_currentUser.Create(HKEY_CURRENT_USER, m_path + L"\\HKCU", KEY_ALL_ACCESS));
    EXPECT_EQ(ERROR_SUCCESS, m_localMachine.Create(HKEY_CURRENT_USER, m_path + L"\\HKLM", KEY_ALL_ACCESS));
    EXPECT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_CURRENT_USER, m_currentUser.Get()));
    EXPECT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_localMachine.Get()));
}

CRegistrySandbox::~CRegistrySandbox()
{
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    m_currentUser.Close();
    m_localMachine.Close();
    CRegKey::DeleteTree(HKEY_CURRENT_USER, m_path);
    // Remove the common root once the last sandbox is gone.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kSandboxRoot);
}

#include "bench/scratch_registry.h"

#include <string>

namespace {

// One key per process: two benchmarks in one prefix keep apart. A run that
// was killed leaves its key in the prefix, which every bench run makes anew.
std::wstring ScratchRoot()
{
    return L"Software\\QuorvaBench\\" + std::to_wstring(::GetCurrentProcessId());
}

} // namespace

CScratchRegistry::CScratchRegistry()
{
    CRegKey::DeleteTree(HKEY_CURRENT_USER, ScratchRoot());
    m_user.Create(HKEY_CURRENT_USER, ScratchRoot() + L"\\HKCU", KEY_ALL_ACCESS);
    m_machine.Create(HKEY_CURRENT_USER, ScratchRoot() + L"\\HKLM", KEY_ALL_ACCESS);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, m_user.Get());
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine.Get());
}

CScratchRegistry::~CScratchRegistry()
{
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    m_user.Close();
    m_machine.Close();
    CRegKey::DeleteTree(HKEY_CURRENT_USER, ScratchRoot());
}

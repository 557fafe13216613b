#pragma once
// Redirects HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process to
// fresh scratch keys for the lifetime of the object, so that a test starts
// from an empty registry and leaves nothing behind.
#include "win/registry.h"
#include <string>

class CRegistrySandbox {
public:
    CRegistrySandbox();
    ~CRegistrySandbox();
    CRegistrySandbox(const CRegistrySandbox&) = delete;
    CRegistrySandbox& operator=(const CRegistrySandbox&) = delete;

private:
    std::wstring m_path;
    CRegKey m_currentUser;
    CRegKey m_localMachine;
};

#pragma once
// The registry as the registrations see it, redirected for one test: HKCU
// and HKLM as CRegistrySandbox makes them, HKEY_CLASSES_ROOT as the machine's
// "SOFTWARE\Classes" inside it (as Windows merges it for an administrator),
// and HKEY_USERS as a key of its own whose sub-keys stand for user hives.
// A log file catches what the code logs.
#include "app/log.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "win/registry.h"

#include <memory>
#include <string>

class CRegistrationSandbox {
public:
    CRegistrationSandbox();
    ~CRegistrationSandbox();
    CRegistrationSandbox(const CRegistrationSandbox&) = delete;
    CRegistrationSandbox& operator=(const CRegistrationSandbox&) = delete;

    // Replaces a redirected root with a volatile key, under which no
    // lasting key can be created: every creation below it fails with 1021.
    void MakeUnwritable(HKEY root);

    // Everything logged so far.
    std::wstring LogText();

    const CScratchFolder& Scratch() const { return m_scratch; }

private:
    CRegistrySandbox m_registry;
    CScratchFolder m_scratch;
    CRegKey m_classesRoot;
    CRegKey m_users;
    std::unique_ptr<CLogDump> m_log;
};

// A value of a key, "" when the key or value is missing.
std::wstring ReadText(HKEY root, const std::wstring& path, const std::wstring& name);
bool HasValue(HKEY root, const std::wstring& path, const std::wstring& name);
// A DWORD value, or ~0 when missing.
DWORD ReadNumber(HKEY root, const std::wstring& path, const std::wstring& name);

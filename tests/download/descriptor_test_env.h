#pragma once
// What the descriptor tests share: a scratch folder that stands in for the
// temporary folder (TMP and TEMP point at it while the object lives) and a
// diagnostic log of their own, read back as text.
#include "app/log.h"
#include "tests/support/scratch_folder.h"

#include <memory>
#include <string>

class CDescriptorTestEnv {
public:
    CDescriptorTestEnv();
    ~CDescriptorTestEnv();
    CDescriptorTestEnv(const CDescriptorTestEnv&) = delete;
    CDescriptorTestEnv& operator=(const CDescriptorTestEnv&) = delete;

    // The stand-in temporary folder, with a trailing backslash.
    const std::wstring& TempFolder() const { return m_temp.Path(); }
    // The log written so far.
    std::wstring LogText() const;
    bool LogHas(const std::wstring& line) const;

private:
    CScratchFolder m_temp;
    CScratchFolder m_logFolder;
    std::wstring m_savedTmp;
    std::wstring m_savedTemp;
    std::unique_ptr<CLogDump> m_log;
};

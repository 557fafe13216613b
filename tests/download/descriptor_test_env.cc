/*
 * Saves TMP and TEMP, points both at a scratch folder and opens the diagnostic log in a second
 * scratch folder. The destructor closes the log before restoring the variables, and deletes a
 * variable that was read back empty. Log text is read back from that file's bytes.
 */
#include "tests/download/descriptor_test_env.h"

#include <windows.h>

namespace {

std::wstring ReadVariable(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = L"";
    DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    // A length of MAX_PATH or more is the size a too-small buffer would need, so that case is read
    // back as empty, the same as an unset variable.
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

} // namespace

CDescriptorTestEnv::CDescriptorTestEnv()
    : m_savedTmp(ReadVariable(L"TMP")), m_savedTemp(ReadVariable(L"TEMP"))
{
    ::SetEnvironmentVariableW(L"TMP", m_temp.Path().c_str());
    ::SetEnvironmentVariableW(L"TEMP", m_temp.Path().c_str());
    m_log = std::make_unique<CLogDump>(m_logFolder / L"QDMDebug.log");
}

CDescriptorTestEnv::~CDescriptorTestEnv()
{
    m_log.reset();
    ::SetEnvironmentVariableW(L"TMP", m_savedTmp.empty() ? nullptr : m_savedTmp.c_str());
    ::SetEnvironmentVariableW(L"TEMP", m_savedTemp.empty() ? nullptr : m_savedTemp.c_str());
}

std::wstring CDescriptorTestEnv::LogText() const
{
    std::string bytes = ReadFileBytes(m_logFolder / L"QDMDebug.log");
    // The bytes are read as two-byte characters, so an odd trailing byte is dropped.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

bool CDescriptorTestEnv::LogHas(const std::wstring& line) const
{
    return LogText().find(line) != std::wstring::npos;
}

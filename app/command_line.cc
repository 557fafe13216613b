/*
 * Parsing has two paths: Parse removes a leading "-" or "/" from each parameter and passes it to
 * the virtual ParseParam, which CQDHelperCmdLine overrides to record a role. InstallerVerbOf does
 * not use that walk. It takes the whole unsplit command line and compares it, ignoring case, with
 * the installer words.
 */
#include "app/command_line.h"

#include <cwctype>

namespace {

// Both strings must end at the same index, so "Install" against "InstallX" fails on the final
// check rather than in the loop.
bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return i == a.size() && b[i] == L'\0';
}

bool IsSwitch(const std::wstring& parameter)
{
    return !parameter.empty() && (parameter[0] == L'-' || parameter[0] == L'/');
}

} // namespace

void CCommandLineParser::Parse(const std::vector<std::wstring>& parameters)
{
    for (size_t i = 0; i < parameters.size(); ++i) {
        const std::wstring& parameter = parameters[i];
        bool isSwitch = IsSwitch(parameter);
        ParseParam(isSwitch ? parameter.substr(1) : parameter, isSwitch, i + 1 == parameters.size());
    }
}

void CQDHelperCmdLine::ParseParam(const std::wstring& parameter, bool isSwitch, bool)
{
    if (isSwitch) {
        // These switches match case-sensitively, unlike the installer verbs, so "/Register" sets
        // no role, and an unknown switch leaves the earlier role in place.
        if (parameter == L"register")
            m_role = QdmRole::Register;
        else if (parameter == L"unregister")
            m_role = QdmRole::Unregister;
        else if (parameter == L"Startup")
            m_role = QdmRole::LogonStart;
    } else if (parameter.find(L".ard") != std::wstring::npos) {
        m_role = QdmRole::SubscriptionFile;
    }
}

QdmInstallerVerb InstallerVerbOf(const std::wstring& commandLine)
{
    if (!IsSwitch(commandLine))
        return QdmInstallerVerb::None;
    // Example: "/install" gives "install", which matches Install; "/install x" gives "install x"
    // and falls through to None.
    std::wstring word = commandLine.substr(1);
    if (EqualsNoCase(word, L"RegServer"))
        return QdmInstallerVerb::RegServer;
    if (EqualsNoCase(word, L"Install"))
        return QdmInstallerVerb::Install;
    if (EqualsNoCase(word, L"UnregServer"))
        return QdmInstallerVerb::UnregServer;
    if (EqualsNoCase(word, L"NoOptionsDialog"))
        return QdmInstallerVerb::NoOptionsDialog;
    return QdmInstallerVerb::None;
}

/*
 * Builds the User-Agent text from the module's file version, the podcast flag, the caller's extra
 * text and the operating system. BuildUserAgent gathers the machine's values and passes them
 * through UserAgentText and OperatingSystemText, which take plain values.
 */
#include "download/user_agent.h"

#include "win/file_version.h"
#include "win/text.h"

#include <windows.h>

std::wstring OperatingSystemText(unsigned major, unsigned minor, const std::wstring& servicePack,
                                 unsigned build)
{
    std::wstring name;
    // Any minor version under major 4 gives the same name.
    if (major == 4) {
        name = L"Windows NT 4.0";
    } else if (major == 5 && minor == 0) {
        name = L"Windows 2000";
    } else if (major == 5 && minor == 1) {
        name = L"Windows XP";
    } else if (major == 5 && minor == 2) {
        name = L"Windows Server 2003 family";
    } else if (major == 6) {
        name = L"Windows Vista";
    } else {
        // An unlisted version shows its numbers, for example "Windows v. 10.0".
        name = FormatPlatform(L"Windows v. %d.%d", major, minor);
    }
    // Service pack and build follow every name, for example "Windows XP Service Pack 3 Build
    // 2600".
    return name + FormatPlatform(L" %s Build %d", servicePack.c_str(), build);
}

std::wstring UserAgentText(bool podcast, const std::wstring& version, const std::wstring& extra,
                           const std::wstring& operatingSystem)
{
    // Extra and the system text are appended with no separator, so extra must bring its own
    // spacing.
    return FormatPlatform(podcast ? L"QDM_Podcast %s;" : L"Quorva QDM %s;", version.c_str()) + extra +
           operatingSystem;
}

std::wstring BuildUserAgent(bool podcast, const std::wstring& extra)
{
    CFileVersion version;
    ReadModuleFileVersion(nullptr, version);
    // The size field is set before the call.
    OSVERSIONINFOW os = {sizeof(os)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&os);
#pragma GCC diagnostic pop
    return UserAgentText(podcast, version.ToString(), extra,
                         OperatingSystemText(os.dwMajorVersion, os.dwMinorVersion, os.szCSDVersion,
                                             os.dwBuildNumber));
}

#pragma once
// The program's User-Agent: product and version, the caller's extra text,
// and the operating system.
#include <string>

std::wstring OperatingSystemText(unsigned major, unsigned minor, const std::wstring& servicePack,
                                 unsigned build);
std::wstring UserAgentText(bool podcast, const std::wstring& version, const std::wstring& extra,
                           const std::wstring& operatingSystem);
// For this program on this machine.
std::wstring BuildUserAgent(bool podcast, const std::wstring& extra);

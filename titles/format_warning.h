#pragma once
// The warning a player import shows instead of adding a title of the old
// format. The program installs the window that shows it; without one (tests,
// the shell extension) nothing is shown.
#include <string>

struct IFormatWarning {
    // playerName: "iTunes" or "Windows Media Player".
    virtual void Show(const std::wstring& playerName) = 0;

protected:
    ~IFormatWarning() = default;
};

// The current warning; null to stop showing it.
void InstallFormatWarning(IFormatWarning* warning);
void ShowFormatWarning(const std::wstring& playerName);

#pragma once
// The warning shown instead of adding a title of the old format (format 1)
// to a player, until the user asks not to see it again.
#include "titles/format_warning.h"
#include "win/dialog.h"

#include <string>

// The dialog; its caption and text in the template are formats that take
// the player's name.
class CiTunesWarning : public CDialog {
public:
    explicit CiTunesWarning(std::wstring playerName) : m_playerName(std::move(playerName)) {}
    bool DontShowAgain() const { return m_dontShowAgain; }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void FormatWithPlayerName(HWND window);

    std::wstring m_playerName;
    bool m_dontShowAgain = false;
};

// What the program installs with InstallFormatWarning: one choice of the
// user silences the warning for every player.
class CFormatWarningDialog : public IFormatWarning {
public:
    void Show(const std::wstring& playerName) override;
};

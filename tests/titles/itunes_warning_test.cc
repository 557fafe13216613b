// The warning shown instead of adding a title of the old format: its texts
// name the player, and once its box is ticked it stays away for every player.
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/registry_sandbox.h"
#include "ui/itunes_warning.h"
#include "win/registry.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own registry sandbox, so a tick made by one test does not reach the next.
// SetUp creates the settings key because without it the dialog is not shown at all, as the last
// test checks.
class FormatWarningTest : public ::testing::Test {
protected:
    CRegistrySandbox sandbox;
    CFormatWarningDialog warning;

    void SetUp() override
    {
        CRegKey settings;
        ASSERT_EQ(ERROR_SUCCESS, settings.Create(HKEY_CURRENT_USER, kSettingsKeyPath, KEY_WRITE));
    }

    // The value is read raw whatever its type, so any value under that name counts as present. The
    // result is also false when the key cannot be opened.
    static bool ValueExists()
    {
        CRegKey settings;
        DWORD type = 0;
        std::vector<BYTE> data;
        return settings.Open(HKEY_CURRENT_USER, kSettingsKeyPath, KEY_READ) == ERROR_SUCCESS &&
               settings.ReadRaw(Settings::DoNotShowFormat1ITunesWarn, type, data) == ERROR_SUCCESS;
    }
};

} // namespace

TEST_F(FormatWarningTest, NamesThePlayerAndIsShownUntilItsBoxIsTicked)
{
    {
        // Answers with OK without ticking the box; the captured caption and control texts are
        // checked after Join.
        CDialogAnswerer user(IDOK);
        warning.Show(L"Windows Media Player");
        ASSERT_TRUE(user.Join());
        EXPECT_EQ(L"This program is not added to Windows Media Player", user.Caption());
        EXPECT_TRUE(user.HasControlText(
            L"This title has not been added to Windows Media Player. Format 1 content is not supported."));
        EXPECT_TRUE(user.HasControlText(L"Do not show me this message again"));
    }
    // Closing with OK alone writes nothing.
    EXPECT_FALSE(ValueExists());

    {
        // The third argument is the box to tick before answering, and the tick is what writes the
        // setting.
        CDialogAnswerer user(IDOK, 20000, IDC_DONT_SHOW_AGAIN);
        warning.Show(L"iTunes");
        ASSERT_TRUE(user.Join());
        EXPECT_EQ(L"This program is not added to iTunes", user.Caption());
    }
    // The tick is stored as DWORD 1 under one name, although this dialog named iTunes.
    EXPECT_EQ(1u, GetSettingDword(L"", Settings::DoNotShowFormat1ITunesWarn, 0));

    // Neither for this player nor for the other.
    for (const wchar_t* player : {L"iTunes", L"Windows Media Player"}) {
        // Join returning false is taken to mean no dialog appeared.
        CDialogAnswerer user(IDOK, 1500);
        warning.Show(player);
        EXPECT_FALSE(user.Join()) << player;
    }
}

TEST_F(FormatWarningTest, AnyValueOfItsNameKeepsItAway)
{
    // A string "no" still keeps the dialog away, so only the value's presence matters, not its
    // type or content.
    SetSettingString(L"", Settings::DoNotShowFormat1ITunesWarn, L"no");
    CDialogAnswerer user(IDOK, 1500);
    warning.Show(L"iTunes");
    EXPECT_FALSE(user.Join());
}

TEST_F(FormatWarningTest, IsNotShownWithoutASettingsKey)
{
    // With the key gone, the dialog is neither shown nor does it create the value.
    ASSERT_TRUE(DeleteSettingKey(L""));
    CDialogAnswerer user(IDOK, 1500);
    warning.Show(L"iTunes");
    EXPECT_FALSE(user.Join());
    EXPECT_FALSE(ValueExists());
}

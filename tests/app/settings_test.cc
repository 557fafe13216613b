/*
 * Checks the settings functions inside a registry sandbox. Missing, wrongly typed or over-long
 * values read as their defaults without creating keys, and writes create the settings key under
 * HKEY_CURRENT_USER. Names can be listed and deleted, and a failed write returns false and leaves
 * a line in the current log.
 */
#include "app/log.h"
#include "app/settings.h"
#include "app/settings_values.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    CRegistrySandbox sandbox;
};

TEST_F(SettingsTest, AnEmptyRegistryReadsAsTheDefaultsAndCreatesNothing)
{
    // Paired by index with expected below, so both arrays must keep the same order and length.
    const CDwordSetting dwords[] = {Settings::MaxDownloads,  Settings::MaxAutoDownloads,
                                    Settings::RetryCount,    Settings::RetryPeriod,
                                    Settings::ImportIntoQM,  Settings::ImportIntoWMP,
                                    Settings::FirstTimeRun,  Settings::AlwaysResetAssociation,
                                    Settings::PodcastFormat, Settings::ShowQuorvaTip};
    const DWORD expected[] = {2, 0, 5, 3, 1, 1, 1, 1, 1, 1};
    for (size_t i = 0; i < sizeof(dwords) / sizeof(dwords[0]); ++i)
        EXPECT_EQ(expected[i], GetSetting(dwords[i])) << dwords[i].name;
    EXPECT_EQ(L"", GetSetting(Settings::AssemblyScript));
    // An absent value returns the default the caller passes in.
    EXPECT_EQ(L"fallback", GetSettingString(L"\\Import Titles", L"Search Directory", L"fallback"));
    EXPECT_EQ(1u, GetSettingDword(Settings::ImportTitlesSubPath, Settings::LookInSubfolders.name, 1));

    std::vector<std::wstring> names{L"untouched"};
    // A missing key makes EnumSettingNames return false and leaves the vector as it was.
    EXPECT_FALSE(EnumSettingNames(L"\\Downloads", names));
    EXPECT_EQ(1u, names.size());
    // Reading alone must not create the settings key.
    EXPECT_FALSE(CRegKey::Exists(HKEY_CURRENT_USER, L"Software\\Quorva"));
}

TEST_F(SettingsTest, NotifyRoundTrip)
{
    EXPECT_EQ(0u, GetSettingDword(L"\\Notify", L"QRVV2342QM042604_", 0));
    ASSERT_TRUE(SetSettingDword(L"\\Notify", L"QRVV2342QM042604_", 1));
    EXPECT_EQ(1u, GetSettingDword(L"\\Notify", L"QRVV2342QM042604_", 0));
    // The write created the whole key path under the settings root.
    EXPECT_TRUE(CRegKey::Exists(HKEY_CURRENT_USER, L"Software\\Quorva\\DownloruZezizo\\Notify"));
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeOrTooLongReadAsTheDefault)
{
    ASSERT_TRUE(SetSettingString(L"", L"Max Downloads", L"7"));
    // A string stored under a DWORD setting reads as that setting's default, 2; a DWORD under a
    // string setting reads as an empty string.
    EXPECT_EQ(2u, GetSetting(Settings::MaxDownloads));
    ASSERT_TRUE(SetSettingDword(L"", L"Assembly Script", 5));
    EXPECT_EQ(L"", GetSetting(Settings::AssemblyScript));

    ASSERT_TRUE(SetSettingString(L"", L"s255", std::wstring(255, L'a')));
    ASSERT_TRUE(SetSettingString(L"", L"s256", std::wstring(256, L'a')));
    // 255 characters is the longest string read back; at 256 the caller's default is returned
    // instead.
    EXPECT_EQ(255u, GetSettingString(L"", L"s255", L"d").size());
    EXPECT_EQ(L"d", GetSettingString(L"", L"s256", L"d"));
}

TEST_F(SettingsTest, EnumeratesAndDeletes)
{
    ASSERT_TRUE(SetSettingString(L"\\RSSFolders", L"C:\\one", L"x"));
    ASSERT_TRUE(SetSettingDword(L"\\RSSFolders", L"C:\\two", 1));
    std::vector<std::wstring> names;
    ASSERT_TRUE(EnumSettingNames(L"\\RSSFolders", names));
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\one", L"C:\\two"}), names);

    EXPECT_TRUE(DeleteSettingValue(L"\\RSSFolders", L"C:\\one"));
    // Deleting an already deleted value, or one under a missing key, returns false.
    EXPECT_FALSE(DeleteSettingValue(L"\\RSSFolders", L"C:\\one"));
    EXPECT_FALSE(DeleteSettingValue(L"\\Missing", L"x"));

    ASSERT_TRUE(SetSettingDword(L"\\Downloads\\1", L"State", 1));
    // The key goes together with its subkey "1" and the value under it; a second delete finds
    // nothing and returns false.
    EXPECT_TRUE(DeleteSettingKey(L"\\Downloads"));
    EXPECT_FALSE(CRegKey::Exists(HKEY_CURRENT_USER, L"Software\\Quorva\\DownloruZezizo\\Downloads"));
    EXPECT_FALSE(DeleteSettingKey(L"\\Downloads"));
}

TEST_F(SettingsTest, WriteFailuresAreLoggedAndReturnFalse)
{
    // Below a volatile key no lasting key can be created: the settings key
    // cannot be made.
    HKEY volatileKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, L"VolatileHive", 0, nullptr,
                                               REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                               &volatileKey, nullptr));
    CScopedHandle<CRegKeyTraits> hive(volatileKey);
    // From here on, HKEY_CURRENT_USER in this process points at the volatile key. Creating the
    // settings key below it fails with error 1021, which the log text checked below records along
    // with the full key path.
    ASSERT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_CURRENT_USER, hive.Get()));

    CScratchFolder scratch;
    {
        CLogDump log(scratch / L"settings.log");
        EXPECT_FALSE(SetSettingDword(L"", L"Max Downloads", 3));
        EXPECT_FALSE(SetSettingString(L"\\Import Titles", L"Search Directory", L"C:\\"));
    }
    std::string bytes = ReadFileBytes(scratch / L"settings.log");
    // The log's bytes as UTF-16 text; the leading mark does not disturb the searches.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(std::wstring::npos,
              text.find(L"Failed to open \"Software\\Quorva\\DownloruZezizo\" key under "
                        L"HKEY_CURRENT_USER. Error 1021.\n"))
        << WideToUtf8(text);
    EXPECT_NE(std::wstring::npos,
              text.find(L"Failed to open \"Software\\Quorva\\DownloruZezizo\\Import Titles\" key"));
}

} // namespace

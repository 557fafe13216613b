/*
 * Checks the registry entries that audio type registration writes inside a registration sandbox.
 * For ".qa" and ".qax" these are player extension, user extension, MIME and perceived-type
 * entries, plus a portable-device format entry for ".qa" alone. The low-risk list is checked too.
 * Failure tests make one root unwritable, then check what was written before and after the failing
 * key and what reached the sandbox log.
 */
#include "browser/file_types.h"
#include "tests/browser/registration_sandbox.h"
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kLowRisk[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\policies\\Associations";
const wchar_t kPortableDevices[] = L"SOFTWARE\\Microsoft\\Windows Portable Devices\\FormatMap\\";

// Each helper appends its argument to a fixed key path; the extension keeps its leading dot.
std::wstring PlayerExtension(const wchar_t* extension)
{
    return L"SOFTWARE\\Microsoft\\Multimedia\\WMPlayer\\Extensions\\" + std::wstring(extension);
}
std::wstring UserPlayerExtension(const wchar_t* extension)
{
    return L"Software\\Microsoft\\MediaPlayer\\Player\\Extensions\\" + std::wstring(extension);
}
std::wstring MimeType(const wchar_t* mime)
{
    return L"Software\\Microsoft\\Multimedia\\WMPlayer\\MIME Types\\" + std::wstring(mime);
}

class AudioTypesTest : public ::testing::Test {
protected:
    CRegistrationSandbox sandbox;
};

TEST_F(AudioTypesTest, BothFormatsReachThePlayerAndOnlyQaThePortableDevices)
{
    ASSERT_TRUE(RegisterQuorvaAudioTypes());
    // bare is the extension without its dot, used as a value name under the MLS key; the format
    // codes are compared as given.
    struct {
        const wchar_t* extension;
        const wchar_t* bare;
        const wchar_t* mime;
        DWORD formatCode;
    } const formats[] = {{L".qa", L"qa", L"audio/qa", 0xB904}, {L".qax", L"qax", L"audio/vnd.quorva.qax", 0xB301}};
    for (const auto& format : formats) {
        SCOPED_TRACE(WideToUtf8(format.extension));
        std::wstring player = PlayerExtension(format.extension);
        EXPECT_EQ(format.mime, ReadText(HKEY_LOCAL_MACHINE, player, L"Extension.MIME"));
        EXPECT_EQ(L"QAFFile", ReadText(HKEY_LOCAL_MACHINE, player, L"Extension.Handler"));
        EXPECT_EQ(L"9998", ReadText(HKEY_LOCAL_MACHINE, player, L"MediaType.DescriptionID"));
        EXPECT_EQ(L"wmplayer.exe|mplayer2.exe|amovie.ocx|iexplore.exe", ReadText(HKEY_LOCAL_MACHINE, player, L"ReplaceApps"));
        EXPECT_EQ(15u, ReadNumber(HKEY_LOCAL_MACHINE, player, L"Permissions"));
        EXPECT_EQ(7u, ReadNumber(HKEY_LOCAL_MACHINE, player, L"Runtime"));
        EXPECT_EQ(format.formatCode, ReadNumber(HKEY_LOCAL_MACHINE, player, L"FormatCode"));
        EXPECT_EQ(L"audio", ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions", format.bare));
        EXPECT_EQ(L"audio", ReadText(HKEY_CLASSES_ROOT, format.extension, L"PerceivedType"));
        EXPECT_EQ(format.formatCode, ReadNumber(HKEY_CURRENT_USER, UserPlayerExtension(format.extension), L"FormatCode"));
        EXPECT_EQ(7u, ReadNumber(HKEY_CURRENT_USER, UserPlayerExtension(format.extension), L"Runtime"));
        EXPECT_EQ(L"Quorva Audio File", ReadText(HKEY_LOCAL_MACHINE, MimeType(format.mime), L""));
        // One MIME entry describes both extensions.
        EXPECT_EQ(L".qax", ReadText(HKEY_LOCAL_MACHINE, MimeType(format.mime), L"Extension.Key"));
        // Both formats' MIME keys carry the same Extension.Key and the same list, so every pass of
        // the loop checks identical values.
        EXPECT_EQ(L"*.qax *.qa", ReadText(HKEY_LOCAL_MACHINE, MimeType(format.mime), L"Extensions.SpaceSep"));
    }
    std::wstring qaDevices = kPortableDevices + std::wstring(L".qa");
    EXPECT_EQ(L"{B9040000-AE6C-4804-98BA-C57B46965FE7}", ReadText(HKEY_LOCAL_MACHINE, qaDevices, L"Format"));
    EXPECT_EQ(L"{4AD2C85E-5E2D-45E5-8864-4F229E3C6CF0}",
              ReadText(HKEY_LOCAL_MACHINE, qaDevices, L"ContentType"));
    // Only ".qa" gets a portable-device entry.
    EXPECT_FALSE(CRegKey::Exists(HKEY_LOCAL_MACHINE, kPortableDevices + std::wstring(L".qax")));
}

TEST_F(AudioTypesTest, WithoutAFormatCodeTheUserEntryHasNone)
{
    // Without a format code, the user entry still gets its other values, shown here by
    // Permissions.
    ASSERT_TRUE(RegisterAudioType(L"qz", L"audio/x-qz", kNoAudioFormatCode, nullptr));
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, UserPlayerExtension(L".qz"), L"FormatCode"));
    EXPECT_EQ(15u, ReadNumber(HKEY_CURRENT_USER, UserPlayerExtension(L".qz"), L"Permissions"));
}

TEST_F(AudioTypesTest, AKeyThatCannotBeCreatedEndsThatExtensionAndIsLogged)
{
    sandbox.MakeUnwritable(HKEY_CURRENT_USER);
    // The registration reports false once the user-side key fails.
    EXPECT_FALSE(RegisterAudioType(L"qa", L"audio/qa", 0xB904, L"{B9040000-AE6C-4804-98BA-C57B46965FE7}"));
    // Written before the failing key, and nothing after it.
    EXPECT_EQ(L"audio", ReadText(HKEY_CLASSES_ROOT, L".qa", L"PerceivedType"));
    // The MIME and portable-device keys come after the failing user key, so neither exists.
    EXPECT_FALSE(CRegKey::Exists(HKEY_LOCAL_MACHINE, MimeType(L"audio/qa")));
    EXPECT_FALSE(CRegKey::Exists(HKEY_LOCAL_MACHINE, kPortableDevices + std::wstring(L".qa")));
    EXPECT_NE(std::wstring::npos,
              sandbox.LogText().find(L"Failed to open \"HKEY_CURRENT_USER\\Software\\Microsoft\\MediaPlayer"
                                     L"\\Player\\Extensions\\.qa\" key. Error 1021.\n"))
        << WideToUtf8(sandbox.LogText());
}

TEST_F(AudioTypesTest, APreviousLowRiskListIsReplacedByTheDescriptorAlone)
{
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        CRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, key.Create(root, kLowRisk, KEY_ALL_ACCESS));
        // A prior list naming other types, placed in both roots.
        key.WriteString(L"LowRiskFileTypes", L".zip;.exe;.txt");
    }
    EXPECT_TRUE(RegisterLowRiskTypes());
    // The whole value is replaced by ".qdh", not added to.
    EXPECT_EQ(L".qdh", ReadText(HKEY_LOCAL_MACHINE, kLowRisk, L"LowRiskFileTypes"));
    EXPECT_EQ(L".qdh", ReadText(HKEY_CURRENT_USER, kLowRisk, L"LowRiskFileTypes"));
}

TEST_F(AudioTypesTest, TheUserStillGetsALowRiskListWhenTheMachineKeyIsClosed)
{
    sandbox.MakeUnwritable(HKEY_LOCAL_MACHINE);
    // The machine-side failure is logged, yet the call still returns true and the user's list is
    // written.
    EXPECT_TRUE(RegisterLowRiskTypes());
    EXPECT_EQ(L".qdh", ReadText(HKEY_CURRENT_USER, kLowRisk, L"LowRiskFileTypes"));
    EXPECT_NE(std::wstring::npos, sandbox.LogText().find(L"Failed to open \"HKEY_LOCAL_MACHINE\\" + std::wstring(kLowRisk)));
}

} // namespace

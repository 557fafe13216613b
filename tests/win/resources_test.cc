/*
 * Checks string loading by language. A string is looked up in the requested language and falls
 * back to the language-neutral text when that language has none. An ID with no string gives an
 * empty result instead of failing.
 */
#include "app/resource_ids.h"
#include "win/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourcesTest, LooksUpTheUsersLanguageFirst)
{
    struct Case {
        LANGID language;
        const wchar_t* expected;
    } cases[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"Download Folder"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), L"Download-Ordner"},
        {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), L"Dossier de téléchargement"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LoadResString(IDS_DOWNLOAD_FOLDER_TITLE, nullptr, c.language));
}

TEST(ResourcesTest, FallsBackLanguageNeutrallyForOtherLanguages)
{
    // Japanese and Italian have no strings of their own here, so both get the neutral text.
    std::wstring title = LoadResString(IDS_APP_TITLE, nullptr, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    EXPECT_EQ(L"Quorva Download Manager", title);
    EXPECT_EQ(L"\\QuorvaManager\\Quorva Download Manager.lnk",
              LoadResString(IDS_START_MENU_LINK, nullptr, MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN)));
}

TEST(ResourcesTest, MissingStringsAreEmpty)
{
    EXPECT_EQ(L"", LoadResString(9999));
    EXPECT_EQ(L"", LoadResString(IDS_START_UP_MENU_LINK + 1));
}

} // namespace

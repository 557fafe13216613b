// The player import's text rules and its test of the installed player.
#include "tests/support/scratch_folder.h"
#include "titles/wmp_import.h"
#include "titles/wmp_media_text.h"
#include "win/shell_folders.h"

#include <gtest/gtest.h>

namespace {

TEST(WMPMediaTextTest, PublicationDatesBecomeReleaseDates)
{
    const struct {
        const wchar_t* publication;
        const wchar_t* release;
    } cases[] = {
        {L"12-MAR-2004", L"12/3/2004"},
        {L"1-dec-1999", L"1/12/1999"},
        {L"2004", L"1/1/2004"},
        {L"MAR-2004", L"1/1/MAR-2004"},
        {L"12-Foo-2004", L""},
        {L"1-2-DEC-2004", L""},
        {L"", L""},
    };
    // day-MON-year with a month name in any letter case becomes day/month/year, with the month as
    // a number without a leading zero. Text with no day part, even MAR-2004, is treated as a year
    // and gets 1/1/ put in front. An unknown month, an extra dash or empty input gives no date.
    for (const auto& c : cases)
        EXPECT_EQ(c.release, ReleaseDateFromPublicationDate(c.publication)) << c.publication;
}

TEST(WMPMediaTextTest, AudioBooksAreTitlesWithBookProductIds)
{
    // Ids starting with bk_ in any case give 135, and all others give 134. bkx_001 and bk don't
    // match because an underscore must follow the two letters.
    EXPECT_EQ(135u, GenreStringIdForProduct("bk_rand_001234"));
    EXPECT_EQ(135u, GenreStringIdForProduct("BK_RAND_001234"));
    EXPECT_EQ(135u, GenreStringIdForProduct("Bk_x"));
    EXPECT_EQ(134u, GenreStringIdForProduct("pd_news_000001"));
    EXPECT_EQ(134u, GenreStringIdForProduct("bkx_001"));
    EXPECT_EQ(134u, GenreStringIdForProduct("bk"));
    EXPECT_EQ(134u, GenreStringIdForProduct(""));
}

TEST(WMPMediaTextTest, AlbumArtNamesStayInsideTheArtFolder)
{
    EXPECT_EQ(L"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}",
              AlbumArtFileName(L"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"));
    // Backslashes, slashes and colons become underscores while dots stay, so the name cannot leave
    // the art folder. A bare .. and empty input both give an empty name.
    EXPECT_EQ(L".._.._Windows_evil", AlbumArtFileName(L"..\\..\\Windows/evil"));
    EXPECT_EQ(L"C__x", AlbumArtFileName(L"C:\\x"));
    EXPECT_EQ(L"", AlbumArtFileName(L".."));
    EXPECT_EQ(L"", AlbumArtFileName(L""));
}

TEST(WMPMediaTextTest, TrackingIdsLoseTheirBraces)
{
    EXPECT_EQ(L"ABC-1", TrackingIdWithoutBraces(L"{ABC-1}"));
    // The text inside the braces is returned, and input without enclosing braces gives empty text.
    EXPECT_EQ(L"", TrackingIdWithoutBraces(L"{}"));
    EXPECT_EQ(L"", TrackingIdWithoutBraces(L"x"));
}

// The stand-in the fixture installed as the system folder's wmp.dll says
// version 12; the test program's own version is far below 10.
TEST(WMPVersionTest, TheInstalledPlayerIsTenOrLaterByItsLibrarysVersion)
{
    EXPECT_TRUE(IsWMP10OrLaterInstalled());
    // With no argument, ModuleFilePath names the test program itself. A file that isn't a library
    // and a missing file both give false.
    EXPECT_FALSE(IsWMP10OrLater(ModuleFilePath()));
    CScratchFolder folder;
    WriteFileBytes(folder / L"wmp.dll", "not a library");
    EXPECT_FALSE(IsWMP10OrLater(folder / L"wmp.dll"));
    EXPECT_FALSE(IsWMP10OrLater(folder / L"missing.dll"));
}

} // namespace

/*
 * Checks conversion between UTF-8 and wide strings, and two wide formatters. The platform
 * formatter takes wide %s and cuts its output at 1023 characters. The CRT formatter also formats
 * floating point and has no such limit, as the 3000 characters plus one show.
 */
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, Utf8RoundTrip)
{
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    std::wstring wide = Utf8ToWide(utf8);
    EXPECT_EQ(L"Grüße €", wide);
    EXPECT_EQ(utf8, WideToUtf8(wide));
    EXPECT_EQ(L"", Utf8ToWide(""));
}

TEST(TextTest, PlatformFormatterTakesWideTextAndStopsAt1023Characters)
{
    EXPECT_EQ(L"a wide 42 0000ff", FormatPlatform(L"a %s %d %06x", L"wide", 42, 255));
    std::wstring longText(2000, L'y');
    std::wstring formatted = FormatPlatform(L"%s", longText.c_str());
    EXPECT_EQ(1023u, formatted.size());
}

TEST(TextTest, CrtFormatterDoesFloatingPointWithWideText)
{
    EXPECT_EQ(L"1.5 MB", FormatCrt(L"%.1f %s", 1.5, L"MB"));
    std::wstring longText(3000, L'z');
    EXPECT_EQ(3001u, FormatCrt(L"%s!", longText.c_str()).size());
}

} // namespace

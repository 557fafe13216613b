/*
 * Checks three text builders on fixed inputs: the system and user-agent strings, the trimming of
 * server text, and size labels.
 */
#include "app/size_text.h"
#include "download/server_text.h"
#include "download/user_agent.h"

#include <gtest/gtest.h>

namespace {

TEST(UserAgentTest, NamesTheProgramAndTheOperatingSystem)
{
    struct Case {
        unsigned major, minor;
        const wchar_t* expected;
    } cases[] = {
        {4, 0, L"Windows NT 4.0 Service Pack 6 Build 1381"},
        {5, 0, L"Windows 2000 Service Pack 6 Build 1381"},
        {5, 1, L"Windows XP Service Pack 6 Build 1381"},
        {5, 2, L"Windows Server 2003 family Service Pack 6 Build 1381"},
        {6, 1, L"Windows Vista Service Pack 6 Build 1381"},
        {10, 0, L"Windows v. 10.0 Service Pack 6 Build 1381"},
    };
    // An unnamed version such as 10.0 falls back to "Windows v. major.minor", followed by the
    // service pack and the build.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, OperatingSystemText(c.major, c.minor, L"Service Pack 6", 1381));

    // An empty service pack leaves two spaces before "Build"; the third argument is inserted
    // verbatim and brings its own semicolon.
    EXPECT_EQ(L"Quorva QDM 1.2.3.4;Windows XP  Build 2600",
              UserAgentText(false, L"1.2.3.4", L"", OperatingSystemText(5, 1, L"", 2600)));
    EXPECT_EQ(L"QDM_Podcast 1.2.3.4;Retry 2;Windows XP  Build 2600",
              UserAgentText(true, L"1.2.3.4", L"Retry 2;", OperatingSystemText(5, 1, L"", 2600)));
}

TEST(ServerTextTest, TrimsTheStoresPageEnding)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* trimmed;
    } cases[] = {
        {L"Order not found0\r\n\r\n", L"Order not found"},
        {L"Order not found\r\n\r\n", L"Order not found"},
        {L"Ends in 0", L"Ends in "},
        {L"0\r\n\r\n", L""},
        {L"\r\n\r\n", L"\r\n\r\n"},
        {L"", L""},
        {L"plain", L"plain"},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        TrimServerText(text);
        EXPECT_EQ(c.trimmed, text);
    }
}

TEST(SizeTextTest, BytesKilobytesAndMegabytes)
{
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 Bytes"},          {1023, L"1023 Bytes"},     {1024, L"1 KB"},
        {1048575, L"1023 KB"},    {1048576, L"1024 KB"},     {1048577, L"1.0 MB"},
        {1572864, L"1.5 MB"},     {3221225472ull, L"3072.0 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatSizeText(c.bytes, L".")) << c.bytes;
    EXPECT_EQ(L"1,5 MB", FormatSizeText(1572864, L","));
}

} // namespace

// How a web address reaches the browser's command line.
#include "app/web_address.h"

#include <gtest/gtest.h>

TEST(WebAddressTest, TheAddressTakesThePlaceOfPercentOneOrFollowsTheCommand)
{
    struct Case {
        const wchar_t* command;
        const wchar_t* line;
    } cases[] = {
        {L"\"C:\\Browser\\browser.exe\" \"%1\"", L"\"C:\\Browser\\browser.exe\" \"http://help.example/a?b=1\""},
        {L"browser.exe -nohome %1 -new", L"browser.exe -nohome http://help.example/a?b=1 -new"},
        {L"\"C:\\Browser\\browser.exe\"", L"\"C:\\Browser\\browser.exe\" http://help.example/a?b=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, BrowserCommandLine(c.command, L"http://help.example/a?b=1"));
}

// A help address can come from a server's error page: it must not be able to
// close the quoted argument and add switches of its own.
TEST(WebAddressTest, AnAddressCannotAddArgumentsToTheBrowser)
{
    EXPECT_EQ(L"http://help.example/x%22%20--load-extension=evil",
              CommandLineSafeAddress(L"http://help.example/x\" --load-extension=evil"));
    EXPECT_EQ(L"http://a/b%0D%0Ac%09d", CommandLineSafeAddress(L"http://a/b\r\nc\td"));
    EXPECT_EQ(L"http://help.example/page?x=1&y=%41", CommandLineSafeAddress(L"http://help.example/page?x=1&y=%41"));
}

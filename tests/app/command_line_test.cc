/*
 * Checks command-line parsing in two tables: which parameter decides the helper's role, and which
 * whole lines count as an installer verb.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

// As the table shows, role switches are case-sensitive and the last one wins: "/register" then
// "/Startup" gives LogonStart, and the reverse gives Register. Unknown switches and plain file
// names fall back to Download, while an .ard path gives SubscriptionFile.
TEST(CommandLineTest, TheLastParameterThatNamesARoleDecides)
{
    struct Case {
        std::vector<std::wstring> parameters;
        QdmRole role;
    } cases[] = {
        {{}, QdmRole::Download},
        {{L"C:\\x\\order.qdh"}, QdmRole::Download},
        {{L"/register"}, QdmRole::Register},
        {{L"-unregister"}, QdmRole::Unregister},
        {{L"/Startup"}, QdmRole::LogonStart},
        {{L"/startup"}, QdmRole::Download},   // switches are case-sensitive
        {{L"/Register"}, QdmRole::Download},
        {{L"C:\\feeds\\news.ard"}, QdmRole::SubscriptionFile},
        {{L"/x.ard"}, QdmRole::Download},     // a switch is never a file
        {{L"/register", L"/Startup"}, QdmRole::LogonStart},
        {{L"/Startup", L"/register"}, QdmRole::Register},
        {{L"/Downloads"}, QdmRole::Download},
    };
    for (const Case& c : cases) {
        CQDHelperCmdLine parser;
        parser.Parse(c.parameters);
        // The failure message names the case by its first parameter, or "(none)".
        EXPECT_EQ(static_cast<int>(c.role), static_cast<int>(parser.Role()))
            << (c.parameters.empty() ? std::string("(none)") : std::string(c.parameters[0].begin(), c.parameters[0].end()));
    }
}

// A verb may start with "/" or "-" in any case, but only as the whole line: "/RegServer x" and a
// bare "RegServer" give None.
TEST(CommandLineTest, InstallerVerbsTakeTheWholeLineInAnyCase)
{
    struct Case {
        const wchar_t* line;
        QdmInstallerVerb verb;
    } cases[] = {
        {L"/RegServer", QdmInstallerVerb::RegServer},
        {L"-REGSERVER", QdmInstallerVerb::RegServer},
        {L"/regserver", QdmInstallerVerb::RegServer},
        {L"/RegServer x", QdmInstallerVerb::None},
        {L"RegServer", QdmInstallerVerb::None},
        {L"/Install", QdmInstallerVerb::Install},
        {L"-unregserver", QdmInstallerVerb::UnregServer},
        {L"/NoOptionsDialog", QdmInstallerVerb::NoOptionsDialog},
        {L"", QdmInstallerVerb::None},
        {L"/", QdmInstallerVerb::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(c.verb), static_cast<int>(InstallerVerbOf(c.line)))
            << std::string(c.line, c.line + wcslen(c.line));
}

} // namespace

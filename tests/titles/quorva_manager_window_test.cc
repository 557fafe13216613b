// Titles handed to a running QuorvaManager (the stand-in) by WM_COPYDATA,
// and QuorvaManager started after the content file was written.
#include "tests/titles/quorva_manager_test_env.h"
#include "titles/import_session.h"
#include "titles/quorva_manager_import.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

// Converts the path to UTF-8 and doubles each backslash, so it matches the path as the journal
// writes it inside a JSON string; C:\a becomes C:\\a. Only backslashes are escaped, so other
// characters that JSON escapes would not match.
std::string JsonPath(const std::wstring& path)
{
    std::string text;
    for (char c : WideToUtf8(path)) {
        if (c == '\\')
            text += '\\';
        text += c;
    }
    return text;
}

// The journal's "copydata" lines as "kind:size:text:terminated:answer".
std::vector<std::string> HandOvers(const std::vector<std::string>& journal)
{
    // Matching on the event substring drops every other journal event, such as start, and keeps
    // the hand-overs in the order they were received.
    std::vector<std::string> handOvers;
    for (const std::string& line : journal) {
        if (line.find("\"event\":\"copydata\"") != std::string::npos)
            handOvers.push_back(line);
    }
    return handOvers;
}

// Builds the exact journal line, field by field in the journal's order, because tests compare
// whole strings. The size is the ANSI byte length plus one for the terminating NUL, so a path
// whose ANSI form has 40 bytes gives size 41.
std::string HandOver(int kind, const std::wstring& path, int answer)
{
    return "{\"event\":\"copydata\",\"kind\":" + std::to_string(kind) +
           ",\"size\":" + std::to_string(WideToAnsi(path).size() + 1) + ",\"text\":\"" + JsonPath(path) +
           "\",\"terminated\":true,\"answer\":" + std::to_string(answer) + "}";
}

TEST(QuorvaManagerWindowTest, ARunningQuorvaManagerTakesThePathAsAnsiText)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    // A name outside ASCII shows that the path goes over in the ANSI code page.
    std::wstring path = env.Folder() + L"H\x00f6rbuch BK_QUOR_000123.qa";
    WriteFileBytes(path, "title");
    // Each mode gets a freshly started fake manager, so every import finds a running window and
    // sends the path. Three modes therefore give three identical kind-2 hand-overs, each answered
    // with 1.
    for (int mode : {0, 1, 2}) {
        env.StartStandIn();
        EXPECT_EQ(1, ImportIntoQuorvaManager(path, mode, CQuorvaManagerTestEnv::SampleTitle())) << mode;
        EXPECT_TRUE(LastQuorvaManagerImportSucceeded());
        env.StopStandIn();
    }
    std::vector<std::string> handOvers = HandOvers(env.JournalLines());
    EXPECT_EQ(std::vector<std::string>(3, HandOver(2, path, 1)), handOvers);
    // The log records the path in its wide form together with the result the window returned.
    EXPECT_TRUE(env.LogHas(L"Import file \"" + path + L"\" through QM result 1"));
    // The content file is QuorvaManager's own business while it runs.
    EXPECT_EQ(std::vector<std::wstring>{}, env.ChildNames(env.ReadContentFile(), L"Library Inbox"));
}

TEST(QuorvaManagerWindowTest, AnOlderQuorvaManagerTakesThePathAsDataKindOne)
{
    // Each case lists the kinds the fake refuses. Refusing only 2 makes the import fall back to
    // kind 1, which is accepted and gives result 1. Refusing 1 and 2 makes both attempts fail, so
    // the result is 0.
    const struct {
        const wchar_t* refused;
        int result;
    } cases[] = {
        {L"2", 1},
        {L"1,2", 0},
    };
    for (const auto& c : cases) {
        CQuorvaManagerTestEnv env;
        env.StartStandIn({{L"QDM_FAKE_QM_REFUSE_KINDS", c.refused}});
        EXPECT_EQ(c.result, ImportIntoQuorvaManager(env.TitlePath(), 0, CQuorvaManagerTestEnv::SampleTitle()))
            << c.refused;
        EXPECT_EQ(c.result == 1, LastQuorvaManagerImportSucceeded());
        env.StopStandIn();
        // Kind 2 is always tried first and refused with answer 0; the kind-1 attempt then answers
        // with the case's result.
        EXPECT_EQ((std::vector<std::string>{HandOver(2, env.TitlePath(), 0), HandOver(1, env.TitlePath(), c.result)}),
                  HandOvers(env.JournalLines()))
            << c.refused;
        EXPECT_TRUE(env.LogHas(L"through QM result " + std::to_wstring(c.result)));
    }
}

TEST(QuorvaManagerWindowTest, OnlyModeOneStartsQuorvaManagerAfterWritingTheContentFile)
{
    // No fake manager is started here. In every mode the title reaches the content file, but only
    // mode 1 leaves a window of the manager's class behind afterwards.
    for (int mode : {0, 2, 1}) {
        CQuorvaManagerTestEnv env;
        env.MakeContentFile();
        EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), mode, CQuorvaManagerTestEnv::SampleTitle()));
        EXPECT_TRUE(env.ReadContentFile().count(L"Library Inbox/BK_QUOR_000123")) << mode;
        bool running = ::FindWindowW(kQuorvaManagerWindowClass, nullptr) != nullptr;
        EXPECT_EQ(mode == 1, running) << mode;
        env.StopStandIn();
        std::vector<std::string> journal = env.JournalLines();
        // Without a start there is nothing to write the journal, so it must stay empty.
        if (mode != 1) {
            EXPECT_TRUE(journal.empty()) << mode;
            continue;
        }
        ASSERT_FALSE(journal.empty());
        // No command line, QuorvaManager's program folder as working folder.
        EXPECT_NE(std::string::npos, journal[0].find("\"event\":\"start\""));
        EXPECT_NE(std::string::npos, journal[0].find("\"arguments\":[]"));
        // The folder is compared without its trailing backslash and JSON-escaped. The closing
        // quote is not part of the search, so only the start of the field is checked.
        EXPECT_NE(std::string::npos,
                  journal[0].find("\"folder\":\"" + JsonPath(WithoutTrailingBackslash(env.ProgramFolder()))));
    }
}

TEST(QuorvaManagerWindowTest, StartingNeedsManagerExeInTheProgramFolder)
{
    // In this environment the executable lookup finds nothing and the start fails. The failure
    // line in the log still names the path it expected: the program folder plus Manager.exe.
    CQuorvaManagerTestEnv missing(L"");
    EXPECT_EQ(L"", QuorvaManagerExecutablePath());
    EXPECT_FALSE(StartQuorvaManager());
    EXPECT_TRUE(missing.LogHas(L"Fail to start QM process, path " + missing.ProgramFolder() + L"Manager.exe"));

    CQuorvaManagerTestEnv present(L"5.1.0.2");
    EXPECT_EQ(present.ProgramFolder() + L"Manager.exe", QuorvaManagerExecutablePath());
    CFileVersion version;
    ASSERT_TRUE(ReadQuorvaManagerVersion(version));
    EXPECT_EQ(L"5.1.0.2", version.ToString());
    EXPECT_TRUE(StartQuorvaManager());
    EXPECT_NE(nullptr, ::FindWindowW(kQuorvaManagerWindowClass, nullptr));
    // Stops the started process so it does not outlive the test.
    present.StopStandIn();
}

} // namespace

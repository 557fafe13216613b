/*
 * Checks FormatElapsedTime's ranges, and that a CTimedStep logs its label when made and the time
 * taken when destroyed.
 */
#include "app/elapsed_time.h"
#include "app/log.h"
#include "app/timed_step.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ElapsedTimeTest, FormatsByRange)
{
    struct Case {
        uint32_t ms;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 ms"},           {999, L"999 ms"},           {1000, L"1 sec"},
        {59999, L"59 sec"},     {60000, L"1 min 0 sec"},    {61500, L"1 min 1 sec"},
        {3599999, L"59 min 59 sec"}, {3600000, L""},        {0xFFFFFFFFu, L""},
    };
    // Under a second reads in ms, under a minute in whole seconds rounded down, under an hour in
    // minutes and seconds, and an hour or more as an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatElapsedTime(c.ms)) << c.ms;
}

TEST(TimedStepTest, LogsTheLabelAndTheTimeItTook)
{
    CScratchFolder scratch;
    {
        CLogDump log(scratch / L"step.log");
        CTimedStep step(L"Importing into QM");
    }
    std::string bytes = ReadFileBytes(scratch / L"step.log");
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(std::wstring::npos,
              text.find(L"\nImporting into QM\nImporting into QM: execution took "));
    size_t took = text.find(L"execution took ");
    // 15 is the length of "execution took "; rest is what follows it up to the line feed, and it
    // must end in " ms".
    std::wstring rest = text.substr(took + 15, text.find(L'\n', took) - took - 15);
    EXPECT_TRUE(rest.size() > 3 && rest.substr(rest.size() - 3) == L" ms") << rest.c_str();
}

} // namespace

// The title record read from generated titles, and the summary text the
// download window shows for it.
#include "app/log.h"
#include "tests/qaxsdk/test_titles.h"
#include "tests/support/scratch_folder.h"
#include "titles/title_record.h"
#include "titles/title_summary.h"
#include "titles/title_text.h"
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

// Expected texts are stored as hex of UTF-8 bytes, so they are decoded from hex and then widened.
// The map is taken by non-const reference because operator[] inserts a missing key with an empty
// value, which yields empty text.
std::wstring ExpectedText(std::map<std::string, std::string>& expected, const char* key)
{
    return Utf8ToWide(HexToBytes(expected[key]));
}

TEST(TitleRecordTest, OpenReadsEveryFieldOfAFullTitle)
{
    auto expected = TestTitleExpectations(L"full.qax");
    CTitleRecord record;
    ASSERT_TRUE(record.Open(TestTitlePath(L"full.qax")));
    EXPECT_EQ(ExpectedText(expected, "@sti"), record.shortTitle);
    EXPECT_EQ(ExpectedText(expected, "@tit"), record.title);
    EXPECT_EQ(ExpectedText(expected, "@aut"), record.author);
    EXPECT_EQ(HexToBytes(expected["@pid"]), record.productId);
    // This title has no parent, so the parent id stays empty even though the other fields are
    // filled.
    EXPECT_EQ(L"", record.parentId);
    EXPECT_EQ(ExpectedText(expected, "@pda"), record.publicationDate);
    EXPECT_EQ(ExpectedText(expected, "@lde"), record.longDescription);
    EXPECT_EQ(ExpectedText(expected, "@sde"), record.shortDescription);
    EXPECT_EQ(ExpectedText(expected, "@pro"), record.provider);
    EXPECT_EQ(ExpectedText(expected, "@nar"), record.narrator);
    EXPECT_EQ(ExpectedText(expected, "@cop"), record.copyright);
    EXPECT_EQ(ExpectedText(expected, "alias"), record.userAlias);
    EXPECT_EQ(ExpectedText(expected, "@cat"), record.category);
    EXPECT_EQ(ExpectedText(expected, "@pti"), record.parentTitle);
    std::string cover = HexToBytes(expected["@car"]);
    EXPECT_EQ(std::vector<uint8_t>(cover.begin(), cover.end()), record.coverArt);
    // The full title is one minute long: 60000 ms.
    EXPECT_EQ(60000u, record.durationMs);
    EXPECT_TRUE(record.secondBuffer.empty());
    std::vector<uint32_t> origin = NumberList(expected["original"]);
    // The record's origin is copied into a uint32_t vector so it can be compared with the number
    // list parsed from the expectations.
    EXPECT_EQ(origin, std::vector<uint32_t>(record.titleOrigin.begin(), record.titleOrigin.end()));
    EXPECT_EQ(3, record.trackNumber);
    EXPECT_EQ(12, record.trackCount);
    // Only a lower bound is checked: 11025 * 4 = 44100.
    EXPECT_GT(record.averageBitrate, 11025u * 4);
    EXPECT_EQ(11025u, record.sampleRate);
    EXPECT_EQ(1u, record.channelCount);
    EXPECT_EQ(3u, record.formatCode);
}

TEST(TitleRecordTest, ATitleWithoutShortTitleShowsItsTitle)
{
    CTitleRecord record;
    ASSERT_TRUE(record.Open(TestTitlePath(L"stereo.qa")));
    // This file has no short title, so the short title falls back to the full title. Missing track
    // fields read as 0.
    EXPECT_EQ(L"Morning Edition", record.shortTitle);
    EXPECT_EQ(0, record.trackNumber);
    EXPECT_EQ(0, record.trackCount);
    EXPECT_EQ(6u, record.formatCode);
}

TEST(TitleRecordTest, AFileThatCannotBeOpenedLeavesTheRecordAsItWas)
{
    CScratchFolder folder;
    WriteFileBytes(folder / L"broken.qa", "not a title");
    CTitleRecord record;
    record.title = L"kept";
    record.durationMs = 1234;
    // Both a file that isn't a title and a file that doesn't exist make Open fail. The fields that
    // were set beforehand keep their values.
    EXPECT_FALSE(record.Open(folder / L"broken.qa"));
    EXPECT_FALSE(record.Open(folder / L"missing.qa"));
    EXPECT_EQ(L"kept", record.title);
    EXPECT_EQ(1234u, record.durationMs);
    EXPECT_TRUE(record.coverArt.empty());
}

TEST(TitleTextTest, DurationTexts)
{
    const struct {
        uint32_t seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 s"},      {59, L"59 s"},        {60, L"01:00"},        {61, L"01:01"},
        {3599, L"59:59"}, {3600, L"01:00:00"},  {3661, L"01:01:01"},   {360000, L"100:00:00"},
    };
    // Below 60 s the text is seconds with " s". From 60 s it is MM:SS, for example 61 becomes
    // 01:01. From 3600 s it is HH:MM:SS, for example 3661 = 1 h 1 min 1 s gives 01:01:01. Hours
    // are not capped at two digits: 360000 s is 100 h, giving 100:00:00.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, TitleDurationText(c.seconds)) << c.seconds;
}

TEST(TitleTextTest, CleaningRemovesMarkupAndLineBreaks)
{
    const struct {
        const wchar_t* raw;
        const wchar_t* clean;
    } cases[] = {
        {L"<b>First</b>\r\nSecond", L"First Second"},
        {L"Don#8217;t stop", L"Don't stop"},
        {L"one\ntwo\rthree\r\n\r\nfour", L"one two three  four"},
        {L"a <i>b</i> > c", L"a b  c"},
        {L"left < right", L"left  right"},
        {L"<p class=\"x\">para</p>", L"para"},
        {L"", L""},
    };
    // Tags are removed whole, including their attributes. A \r\n pair becomes one space, and a
    // lone \r or \n becomes one space each, so \r\n\r\n gives two spaces. A stray < or > with no
    // partner is dropped by itself, and the rest of the text is kept.
    for (const auto& c : cases)
        EXPECT_EQ(c.clean, CleanTitleText(c.raw)) << c.raw;
}

TEST(TitleTextTest, FormatNames)
{
    const struct {
        uint32_t code;
        const wchar_t* name;
    } cases[] = {{3, L"QAX"}, {4, L"4"}, {5, L"3"}, {6, L"2"}, {7, L"1"}, {0, L""}, {8, L""}, {9, L""}};
    // Code 3 is named QAX, and codes 4 to 7 count down, so code 5 gives "3". Codes 0, 8 and 9 have
    // no name.
    for (const auto& c : cases)
        EXPECT_EQ(c.name, TitleFormatName(c.code)) << c.code;
}

TEST(TitleSummaryTest, TheSummaryOfAFullTitle)
{
    CTitleRecord record;
    std::wstring mainText, description;
    ASSERT_TRUE(MakeTitleSummary(record, TestTitlePath(L"full.qax"), mainText, description));
    // The lines are joined with \r\n, with a blank line after the title. The format name is
    // followed by a trailing space. The description is returned separately and starts with two
    // line breaks.
    EXPECT_EQ(L"Title: Quiet Harbour\r\n\r\n"
              L"Author: Margarethe Olsen\r\n"
              L"Narrator: Jules P\u00e9ron\r\n"
              L"Provider: Quorva Audio\r\n"
              L"Duration: 01:00\r\n"
              L"Format: QAX ",
              mainText);
    EXPECT_EQ(L"\r\n\r\nDescription: Winner of the Harbour Prize. Don't miss it.", description);
}

TEST(TitleSummaryTest, AFormatWithoutANameShowsUnknownAndABlankDescriptionNone)
{
    CTitleRecord record;
    record.formatCode = 9;
    record.durationMs = 3600 * 1000 + 999;
    record.longDescription = L" ";
    CTitleSummaryLabels labels = CTitleSummaryLabels::Load();
    // Code 9 has no name, so "Unknown" appears. A duration of 3600999 ms shows as 01:00:00, so the
    // leftover milliseconds are dropped rather than rounded. A description made only of a space
    // gives an empty description.
    EXPECT_EQ(L"Title: \r\n\r\nAuthor: \r\nNarrator: \r\nProvider: \r\nDuration: 01:00:00\r\nFormat: Unknown ",
              TitleSummaryMainText(record, labels));
    EXPECT_EQ(L"", TitleSummaryDescription(record, labels));
}

TEST(TitleSummaryTest, AFileThatIsMissingOrNoTitleGivesNoSummary)
{
    CScratchFolder folder;
    WriteFileBytes(folder / L"broken.qax", "not a title");
    std::wstring mainText = L"untouched", description = L"untouched";
    CTitleRecord record;
    {
        // The log capture ends with this block, so the file is complete before it is read below.
        CLogDump log(folder / L"QDMDebug.log");
        EXPECT_FALSE(MakeTitleSummary(record, folder / L"missing.qax", mainText, description));
        EXPECT_FALSE(MakeTitleSummary(record, folder / L"broken.qax", mainText, description));
    }
    EXPECT_EQ(L"untouched", mainText);
    EXPECT_EQ(L"untouched", description);
    std::string bytes = ReadFileBytes(folder / L"QDMDebug.log");
    // The log is UTF-16 text, so every two bytes form one character.
    std::wstring logText(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(std::wstring::npos, logText.find(L"Cannot get file \"" + (folder / L"broken.qax") + L"\" metadata"));
    // A missing file fails without a log line; only the unreadable file is logged.
    EXPECT_EQ(std::wstring::npos, logText.find(L"missing.qax"));
}

} // namespace

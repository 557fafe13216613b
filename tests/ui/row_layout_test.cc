// What a download row shows for each state of its entry, where, and the
// texts of sizes, durations and dates.
#include "app/duration_text.h"
#include "app/size_text.h"
#include "ui/download_row.h"
#include "ui/row_layout.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using L = RowLink;

// Builds the flags for a state name: "failed" also sets cancelled, "sending" counts as started but
// has hasData false, and "processing" sets both started and processing. A name that matches none
// of the checks leaves every flag false except hasData.
RowState Make(const char* name, int retryStreak = 0)
{
    RowState s;
    std::string n = name;
    s.downloaded = n == "downloaded";
    s.waiting = n == "waiting";
    s.paused = n == "paused";
    s.cancelled = n == "cancelled" || n == "failed";
    s.failed = n == "failed";
    s.processing = n == "processing";
    s.started = n == "active" || n == "sending" || n == "processing";
    s.hasData = n != "sending";
    s.retryStreak = retryStreak;
    return s;
}

} // namespace

// Each case lists the top, middle and bottom link. On a failed entry, a retry streak above zero
// turns the bottom link from Clear into Cancel.
TEST(RowLayoutTest, EachStateHasItsLinksTopToBottom)
{
    struct Case {
        const char* state;
        int streak;
        RowLinks links;
    } cases[] = {
        {"active", 0, {L::kNone, L::kPause, L::kCancel}},
        {"sending", 0, {L::kNone, L::kPause, L::kCancel}},
        {"processing", 0, {L::kNone, L::kNone, L::kNone}},
        {"downloaded", 0, {L::kFind, L::kClear, L::kPlay}},
        {"waiting", 0, {L::kNone, L::kNone, L::kCancel}},
        {"failed", 0, {L::kHelp, L::kRetry, L::kClear}},
        // While automatic retries go on, the bottom link stops them.
        {"failed", 2, {L::kHelp, L::kRetry, L::kCancel}},
        {"cancelled", 0, {L::kNone, L::kRetry, L::kClear}},
        {"paused", 0, {L::kNone, L::kResume, L::kCancel}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.links, LinksFor(Make(c.state, c.streak))) << c.state << " streak " << c.streak;
}

// The mixed states fix the order: failed wins over waiting, waiting over paused, and paused over
// downloaded. Those three headlines are alerts; completed, sending, transfer and canceled are not.
TEST(RowLayoutTest, HeadlineFollowsItsPrecedenceAndAlertsInRed)
{
    struct Case {
        RowState state;
        RowHeadline headline;
        bool alert;
    };
    RowState failedAndWaiting = Make("failed");
    failedAndWaiting.waiting = true;
    RowState waitingAndPaused = Make("waiting");
    waitingAndPaused.paused = true;
    RowState cancelledOnly = Make("cancelled");
    cancelledOnly.paused = true;
    RowState pausedAndDownloaded = Make("paused");
    pausedAndDownloaded.downloaded = true;
    const Case cases[] = {
        {failedAndWaiting, RowHeadline::kErrorText, true},
        {waitingAndPaused, RowHeadline::kQueued, true},
        {pausedAndDownloaded, RowHeadline::kPaused, true},
        {Make("downloaded"), RowHeadline::kCompletedText, false},
        {Make("sending"), RowHeadline::kSendingRequest, false},
        {Make("active"), RowHeadline::kTransferText, false},
        // A cancel the user made replaces every other headline.
        {cancelledOnly, RowHeadline::kCanceled, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.headline, HeadlineFor(c.state));
        EXPECT_EQ(c.alert, HeadlineIsAlert(c.state));
    }
}

TEST(RowLayoutTest, RowsAreAtLeast90PixelsAndLinksStackAtTheRightEdge)
{
    // With both heights 8, the sum 2*8 + 3*8 + 40 = 80 is raised to the 90-pixel minimum. With 20
    // and 16 it is 40 + 48 + 40 = 128.
    EXPECT_EQ(90, RowHeight(8, 8));
    EXPECT_EQ(2 * 20 + 3 * 16 + 40, RowHeight(20, 16));

    const int height = RowHeight(20, 16);
    const RowGeometry g = LayOutRow({0, 100, 500, 100 + height}, 20, 16, 60);
    // The link block is centred vertically: for height 128, (128 - 5*16 - 10) / 2 = 19. So the
    // first slot runs from 119 to 135, and each next slot starts 26 pixels lower.
    int top = 100 + (height - 5 * 16 - 10) / 2;
    for (const RowRect& slot : g.links) {
        // The link column is as wide as the last argument, 60, and ends 5 pixels before the row's
        // right edge of 500.
        EXPECT_EQ(435, slot.left);
        EXPECT_EQ(495, slot.right);
        EXPECT_EQ(top, slot.top);
        EXPECT_EQ(top + 16, slot.bottom);
        top += 16 + 10;
    }
    // The picture starts at the row's left edge, 80 wide and 5 below the row top. The headline
    // starts 5 to its right at the same top, and name and bar each follow 5 pixels below the one
    // above.
    EXPECT_EQ(0, g.picture.left);
    EXPECT_EQ(80, g.picture.right);
    EXPECT_EQ(105, g.picture.top);
    EXPECT_EQ(85, g.headline.left);
    EXPECT_EQ(105, g.headline.top);
    EXPECT_EQ(485, g.headline.right);          // 15 before the row's right edge
    EXPECT_EQ(g.headline.bottom + 5, g.name.top);
    EXPECT_EQ(435 - 15, g.name.right);         // 15 before the link column
    EXPECT_EQ(g.name.bottom + 5, g.bar.top);
    EXPECT_EQ(482, g.icon.left);               // 18 from the right edge
    EXPECT_EQ(102, g.icon.top);
}

// Below 1024 bytes the count is shown as it is. Up to and including 1048576 it is whole kibibytes,
// cut down rather than rounded, so 1048575 / 1024 gives 1023. Above that it is mebibytes with one
// decimal, and 1572864 is exactly 1.5. The second argument is the decimal separator.
TEST(RowTextTest, SizesSwitchUnitsAtOneKibibyteAndOneMebibyte)
{
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 Bytes"},         {1023, L"1023 Bytes"},  {1024, L"1 KB"},
        {1048575, L"1023 KB"},   {1048576, L"1024 KB"},  {1048577, L"1.0 MB"},
        {1572864, L"1.5 MB"},    {734003200, L"700.0 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatSizeText(c.bytes, L".")) << c.bytes;
    EXPECT_EQ(L"1,5 MB", FormatSizeText(1572864, L","));
}

// Under 30 seconds the text is in seconds, except zero, which reads 0 min. From 30 on, seconds
// round to the nearest minute, so 89 gives 1 and 90 gives 2. 3570 seconds is 59.5 minutes, rounds
// to 60 and moves to the hours form.
TEST(RowTextTest, DurationsRoundToTheNearestMinute)
{
    const DurationTemplates english = {L"%#H h %#M min", L"%#M min", L"%#S sec"};
    struct Case {
        uint32_t seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 min"},       {1, L"1 sec"},        {29, L"29 sec"},       {30, L"1 min"},
        {89, L"1 min"},      {90, L"2 min"},       {3569, L"59 min"},     {3570, L"1 h 0 min"},
        {3600, L"1 h 0 min"}, {3630, L"1 h 1 min"}, {7199, L"2 h 0 min"}, {90061, L"25 h 1 min"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatDuration(c.seconds, english)) << c.seconds;
    // Without templates the call gives the same texts as the English templates above, for these
    // inputs.
    EXPECT_EQ(L"29 sec", FormatDurationText(29));
    EXPECT_EQ(L"1 h 0 min", FormatDurationText(3570));
}

TEST(RowTextTest, DownloadedLineNamesSizeAndDateAndGermanPutsTheDateFirst)
{
    std::tm local = {};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 7;
    local.tm_hour = 14;
    local.tm_min = 5;
    // With tm_isdst -1, mktime decides for itself whether daylight saving applies to this local
    // time.
    local.tm_isdst = -1;
    const int64_t time = static_cast<int64_t>(std::mktime(&local));
    EXPECT_EQ(L"Downloaded 1.5 MB on 03/07/26 02:05 PM", DownloadedLineText(1572864, time, false));
    // With the flag set, the size and the date swap places around the same connecting words.
    EXPECT_EQ(L"Downloaded 03/07/26 02:05 PM on 1.5 MB", DownloadedLineText(1572864, time, true));
    // 524288 bytes is 512 kibibytes. 1048577 is one byte over the kibibyte limit, so it shows as
    // 1.0 MB.
    EXPECT_EQ(L"Transferred 512 KB / 1.0 MB", TransferredLineText(524288, 1048577));
}

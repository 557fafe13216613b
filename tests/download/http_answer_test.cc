// What an answer's head means for a partial file, and how a body is read
// onto it: a server that lies about its answer never spoils the file.
#include "download/http_answer.h"
#include "tests/support/scripted_body.h"

#include <gtest/gtest.h>

namespace {

// A length of -1 means no Content-Length, so lengthAnnounced is false and contentLength is 0. A
// length of 0 is an announced empty body, which the table treats differently.
CHttpAnswer Answer(uint32_t status, const char* contentRange = "", int length = -1, bool text = false)
{
    CHttpAnswer answer;
    answer.status = status;
    answer.contentRange = contentRange;
    answer.lengthAnnounced = length >= 0;
    answer.contentLength = length >= 0 ? static_cast<uint32_t>(length) : 0;
    answer.textPage = text;
    return answer;
}

TEST(HttpAnswerTest, OnlyTheWholeTitleOrTheRestOfItIsStored)
{
    struct Case {
        CHttpAnswer answer;
        uint32_t offset;
        CAnswerUse use;
        bool reachesEnd;
    } cases[] = {
        {Answer(200, "", 1000), 0, CAnswerUse::Body, true},
        {Answer(200, "", -1), 0, CAnswerUse::Body, true},
        {Answer(200, "", 1000), 400, CAnswerUse::BodyAfresh, true},
        {Answer(200, "", 0), 400, CAnswerUse::Refused, true},
        {Answer(206, "bytes 400-999/1000", 600), 400, CAnswerUse::Body, true},
        {Answer(206, "bytes 400-999/1000", -1), 400, CAnswerUse::Body, true},
        {Answer(206, "BYTES  400-999/*", 600), 400, CAnswerUse::Body, true},
        {Answer(206, "bytes 400-699/1000", 300), 400, CAnswerUse::Body, false},
        {Answer(206, "bytes 0-999/1000", 1000), 400, CAnswerUse::BodyAfresh, true},
        {Answer(206, "bytes 500-999/1000", 500), 400, CAnswerUse::Refused, true},
        {Answer(206, "bytes 399-999/1000", 601), 400, CAnswerUse::Refused, true},
        {Answer(206, "bytes 400-999/1000", 599), 400, CAnswerUse::Refused, true},
        {Answer(206, "bytes 400-1000/1000", 601), 400, CAnswerUse::Refused, true},
        {Answer(206, "", 600), 400, CAnswerUse::Refused, true},
        {Answer(206, "bytes 400-/1000", 600), 400, CAnswerUse::Refused, true},
        {Answer(206, "bytes 400-999/1000x", 600), 400, CAnswerUse::Refused, true},
        {Answer(206, "bytes 400-99999999999/1000", 600), 400, CAnswerUse::Refused, true},
        {Answer(416, "bytes */400"), 400, CAnswerUse::AlreadyComplete, true},
        {Answer(416, "bytes */401"), 400, CAnswerUse::Refused, true},
        {Answer(416, "bytes */0"), 0, CAnswerUse::Refused, true},
        {Answer(416, "", 100, true), 400, CAnswerUse::Refused, true},
        {Answer(416, "bytes */400", 100, true), 400, CAnswerUse::AlreadyComplete, true},
        {Answer(503, "", 100, true), 400, CAnswerUse::ServerText, true},
        {Answer(200, "", 100, true), 0, CAnswerUse::ServerText, true},
        {Answer(503, "", 100), 400, CAnswerUse::Refused, true},
        {Answer(404, "", 0), 0, CAnswerUse::Refused, true},
        {Answer(302, "", 0), 400, CAnswerUse::Refused, true},
        {Answer(304, "", -1), 400, CAnswerUse::Refused, true},
        {Answer(401, "", 10, true), 400, CAnswerUse::Credentials, true},
        {Answer(407, "", 10), 0, CAnswerUse::Credentials, true},
    };
    for (const Case& c : cases) {
        CAnswerPlan plan = PlanAnswer(c.answer, c.offset, true);
        EXPECT_EQ(static_cast<int>(c.use), static_cast<int>(plan.use))
            << c.answer.status << " " << c.answer.contentRange << " at " << c.offset;
        // reachesEnd is only checked for the two uses that store a body.
        if (plan.use == CAnswerUse::Body || plan.use == CAnswerUse::BodyAfresh)
            EXPECT_EQ(c.reachesEnd, plan.reachesEnd) << c.answer.status << " " << c.answer.contentRange;
        // Every refusal must carry a non-empty reason.
        if (plan.use == CAnswerUse::Refused)
            EXPECT_STRNE("", plan.reason);
    }
    // Without the text check a text body is a body like any other.
    EXPECT_EQ(static_cast<int>(CAnswerUse::Body),
              static_cast<int>(PlanAnswer(Answer(200, "", 100, true), 0, false).use));
}

TEST(HttpAnswerTest, ABodyIsCompleteOnlyWhenItsAnnouncedEndArrived)
{
    const std::string title(5000, 'q');
    struct Case {
        CHttpAnswer answer;
        size_t sent;
        bool fails;
        CBodyOutcome outcome;
    } cases[] = {
        {Answer(206, "bytes 1000-4999/5000", 4000), 4000, false, CBodyOutcome::Complete},
        {Answer(206, "bytes 1000-4999/5000", 4000), 2500, false, CBodyOutcome::Incomplete},
        {Answer(206, "bytes 1000-4999/5000", 4000), 2500, true, CBodyOutcome::ReadFailed},
        {Answer(206, "bytes 1000-2999/5000", 2000), 2000, false, CBodyOutcome::Incomplete},
        {Answer(206, "bytes 1000-4999/5000", -1), 4000, false, CBodyOutcome::Complete},
    };
    for (const Case& c : cases) {
        // Every case is a 206 starting at byte 1000, so the plan is Body before any body is read.
        CAnswerPlan plan = PlanAnswer(c.answer, 1000, true);
        ASSERT_EQ(static_cast<int>(CAnswerUse::Body), static_cast<int>(plan.use));
        CScriptedBody server;
        server.bytes = title.substr(1000, c.sent);
        server.failAtEnd = c.fails;
        CStringFile sink;
        // The sink already holds the first 1000 bytes, standing for the partial file that the body
        // is appended to.
        sink.bytes = title.substr(0, 1000);
        uint32_t lastTotal = 0;
        // The callback returns true, so the transfer is never stopped from here.
        CBodyResult result = ReceiveBody(plan, 8000, server, sink, [&](uint32_t, uint32_t total) {
            lastTotal = total;
            return true;
        });
        // 1000-2999 sent whole is still Incomplete, because its range ends before the total of
        // 5000. With no length, 4000 bytes reaching byte 4999 count as Complete.
        EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(result.outcome)) << c.sent;
        // Whatever arrived is kept after the partial data, even on Incomplete and ReadFailed.
        EXPECT_EQ(title.substr(0, 1000 + c.sent), sink.bytes);
        // The total reported is the 5000 from Content-Range, also when no length was announced.
        EXPECT_EQ(5000u, lastTotal);
    }
}

// A server that sends more than it announced gets no byte past its length
// into the file.
TEST(HttpAnswerTest, NothingPastTheAnnouncedLengthIsStored)
{
    CAnswerPlan plan = PlanAnswer(Answer(200, "", 100), 0, true);
    CScriptedBody server;
    server.bytes = std::string(100, 'a') + std::string(50, 'b');
    CStringFile sink;
    // No progress callback is passed here.
    CBodyResult result = ReceiveBody(plan, 64, server, sink, nullptr);
    EXPECT_EQ(static_cast<int>(CBodyOutcome::Complete), static_cast<int>(result.outcome));
    // The 50 'b' bytes beyond the announced 100 never reach the sink, yet the outcome is still
    // Complete.
    EXPECT_EQ(std::string(100, 'a'), sink.bytes);
}

} // namespace

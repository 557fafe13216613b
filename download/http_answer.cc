/*
 * Turns the head of an HTTP answer into a plan for the partial file, then reads the planned body
 * into a sink. PlanAnswer checks the status in a fixed order: credentials, 416, text page, 200,
 * 206. It hands 200, 206 and 416 to helpers that refuse any answer whose place in the file is not
 * proven. The range parsers those helpers rely on walk a const char pointer forward through the
 * small cursor helpers. ReceiveBody takes a Body or BodyAfresh plan, empties the sink first for
 * BodyAfresh, and reads chunks until the source returns zero bytes.
 */
#include "download/http_answer.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// The largest uint32_t. ReadNumber compares against it after each digit, so a long digit run fails
// before the 64-bit accumulator could wrap.
constexpr uint64_t kMaxTitleBytes = 0xFFFFFFFFull;

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// A decimal number that fits 32 bits; moves text past it.
bool ReadNumber(const char*& text, uint32_t& value)
{
    // On false, callers discard text, so where it stopped inside the digits does not matter.
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    uint64_t number = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        number = number * 10 + static_cast<uint64_t>(*text - '0');
        // "4294967295" fits, while "4294967296" fails at its last digit.
        if (number > kMaxTitleBytes)
            return false;
        ++text;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// Moves text past "bytes " (the unit is case-insensitive).
bool ReadUnit(const char*& text)
{
    text = SkipBlanks(text);
    static const char kUnit[] = "bytes";
    // Compares with lowercase "bytes" one character at a time. A short string stops at its NUL,
    // which never equals a letter, so nothing past it is read.
    for (const char* unit = kUnit; *unit; ++unit, ++text) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *unit)
            return false;
    }
    // Exactly one space must follow the unit before further blanks are skipped, so "bytes5-9/10"
    // and a tab after the unit both fail.
    if (*text != ' ')
        return false;
    text = SkipBlanks(text);
    return true;
}

bool AtEnd(const char* text) { return *SkipBlanks(text) == '\0'; }

CAnswerPlan Refuse(const char* reason)
{
    CAnswerPlan plan;
    plan.use = CAnswerUse::Refused;
    plan.reason = reason;
    return plan;
}

CAnswerPlan PlanWholeBody(const CHttpAnswer& answer, uint32_t resumeOffset)
{
    // A title is never empty: an empty answer must not empty the file.
    if (answer.lengthAnnounced && answer.contentLength == 0)
        return Refuse("the server sent an empty body");
    CAnswerPlan plan;
    // A 200 while resuming ignored the range, so it is the whole title and the file is emptied
    // first. With offset 0 the body simply fills the empty file.
    plan.use = resumeOffset > 0 ? CAnswerUse::BodyAfresh : CAnswerUse::Body;
    plan.endKnown = answer.lengthAnnounced;
    plan.bodyBytes = answer.contentLength;
    // Without Content-Length, endKnown is false and reachesEnd keeps its default true, so
    // ReceiveBody reads until the source ends.
    plan.titleSize = answer.lengthAnnounced ? answer.contentLength : 0;
    return plan;
}

CAnswerPlan PlanPart(const CHttpAnswer& answer, uint32_t resumeOffset)
{
    CContentRange range;
    if (!ParseContentRange(answer.contentRange, range))
        return Refuse("a part without a valid Content-Range");
    // With resumeOffset 5000, "bytes 5000-9999/10000" and "bytes 0-9999/10000" pass, but "bytes
    // 4000-9999/10000" is refused.
    if (range.first != resumeOffset && range.first != 0)
        return Refuse("a part that does not continue the partial file");
    // Done in 64 bits so that last minus first plus one cannot wrap; ParseContentRange already
    // ensured last >= first.
    uint64_t bytes = uint64_t(range.last) - range.first + 1;
    if (answer.lengthAnnounced && answer.contentLength != bytes)
        return Refuse("a part whose length disagrees with its Content-Range");
    // last is zero-based, so "bytes 0-9999/10000" passes and "bytes 0-10000/10000" is refused.
    if (range.totalKnown && range.last >= range.total)
        return Refuse("a part that ends past the title's size");
    CAnswerPlan plan;
    // A part from byte 0 is the whole title from its start: take it afresh.
    plan.use = range.first == resumeOffset ? CAnswerUse::Body : CAnswerUse::BodyAfresh;
    plan.start = range.first;
    plan.endKnown = true;
    plan.bodyBytes = static_cast<uint32_t>(bytes);
    // A "*" total counts as ending the title. "bytes 5000-7999/10000" leaves reachesEnd false, so
    // ReceiveBody reports Incomplete.
    plan.reachesEnd = !range.totalKnown || uint64_t(range.last) + 1 == range.total;
    plan.titleSize = range.totalKnown ? range.total : 0;
    return plan;
}

CAnswerPlan PlanUnsatisfied(const CHttpAnswer& answer, uint32_t resumeOffset)
{
    uint32_t total = 0;
    if (resumeOffset == 0 || !ParseUnsatisfiedRange(answer.contentRange, total) || total != resumeOffset)
        return Refuse("the range was refused and the partial file is not the whole title");
    CAnswerPlan plan;
    plan.use = CAnswerUse::AlreadyComplete;
    plan.start = resumeOffset;
    plan.endKnown = true;
    plan.titleSize = total;
    return plan;
}

} // namespace

bool ParseContentRange(const std::string& text, CContentRange& range)
{
    const char* at = text.c_str();
    CContentRange parsed;
    // Short-circuiting stops at the first failure; each *at++ checks a separator and steps past
    // it. "bytes 0-99/100" gives first 0, last 99, total 100.
    if (!ReadUnit(at) || !ReadNumber(at, parsed.first) || *at++ != '-' || !ReadNumber(at, parsed.last) ||
        *at++ != '/')
        return false;
    if (*at == '*') {
        ++at;
    } else {
        if (!ReadNumber(at, parsed.total))
            return false;
        parsed.totalKnown = true;
    }
    if (!AtEnd(at) || parsed.last < parsed.first)
        return false;
    // Written only on success, so a caller's earlier values survive a failed parse.
    range = parsed;
    return true;
}

bool ParseUnsatisfiedRange(const std::string& text, uint32_t& total)
{
    const char* at = text.c_str();
    if (!ReadUnit(at) || *at++ != '*' || *at++ != '/' || !ReadNumber(at, total))
        return false;
    return AtEnd(at);
}

CAnswerPlan PlanAnswer(const CHttpAnswer& answer, uint32_t resumeOffset, bool textCheck)
{
    // Checked first, so an authentication page is never taken as a text page or refused.
    if (answer.status == 401 || answer.status == 407) {
        CAnswerPlan plan;
        plan.use = CAnswerUse::Credentials;
        return plan;
    }
    // A range the server cannot satisfy tells the title's size; its page
    // (servers send one) is no error for a file that is already whole.
    if (answer.status == 416)
        return PlanUnsatisfied(answer, resumeOffset);
    // Comes before 200 and 206: with textCheck, a text/html 200 becomes ServerText instead of
    // being stored.
    if (textCheck && answer.textPage) {
        CAnswerPlan plan;
        plan.use = CAnswerUse::ServerText;
        return plan;
    }
    if (answer.status == 200)
        return PlanWholeBody(answer, resumeOffset);
    if (answer.status == 206)
        return PlanPart(answer, resumeOffset);
    return Refuse("the server did not send the title");
}

CBodyResult ReceiveBody(const CAnswerPlan& plan, uint32_t chunkSize, IBodySource& source,
                        IBodySink& sink, const std::function<bool(uint32_t, uint32_t)>& progress)
{
    CBodyResult result;
    result.position = plan.start;
    // Restart runs before any read, so its failure leaves position at plan.start and nothing
    // written.
    if (plan.use == CAnswerUse::BodyAfresh && !sink.Restart()) {
        result.outcome = CBodyOutcome::RestartFailed;
        return result;
    }
    if (plan.use == CAnswerUse::BodyAfresh)
        result.position = 0;
    const uint32_t start = result.position;
    // With start 0 and no announced length, progress is told 1000 while more may still arrive.
    const uint32_t total = plan.titleSize != 0 ? plan.titleSize
                                               : start + (plan.endKnown ? plan.bodyBytes : kUnannouncedLength);
    std::vector<char> buffer(chunkSize);
    for (;;) {
        uint32_t wanted = chunkSize;
        // With bodyBytes 2500 and chunkSize 1024, the reads ask for 1024, 1024, 452, then 0.
        if (plan.endKnown && plan.bodyBytes - result.received < wanted)
            wanted = plan.bodyBytes - result.received;
        uint32_t read = 0;
        // At wanted 0 the source is not called and read stays 0, ending the loop after one last
        // progress report.
        if (wanted > 0 && !source.Read(buffer.data(), wanted, read)) {
            result.outcome = CBodyOutcome::ReadFailed;
            return result;
        }
        if (read > wanted)
            read = wanted;
        if (read > 0 && !sink.Write(buffer.data(), read)) {
            result.outcome = CBodyOutcome::WriteFailed;
            return result;
        }
        result.received += read;
        result.position += read;
        // Runs before the end test, so the final empty read is reported too. A false return stops
        // with the bytes so far already stored.
        if (progress && !progress(result.position, total)) {
            result.outcome = CBodyOutcome::Stopped;
            return result;
        }
        if (read == 0)
            break;
    }
    // Without an announced length, any end of the stream counts as Complete unless the part falls
    // short of the title's end.
    bool short_ = plan.endKnown && result.received != plan.bodyBytes;
    result.outcome = short_ || !plan.reachesEnd ? CBodyOutcome::Incomplete : CBodyOutcome::Complete;
    return result;
}

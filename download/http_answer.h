#pragma once
// What an HTTP answer means for a title that may continue a partial file,
// and the reading of its body. A body is stored only when the answer proves
// where it belongs in the file; anything else leaves the file as it was.
// No Windows header: the rules also build natively for fuzzing.
#include <cstdint>
#include <functional>
#include <string>

// The parts of an answer's head that decide what its body is.
struct CHttpAnswer {
    uint32_t status = 0;
    bool lengthAnnounced = false;
    uint32_t contentLength = 0;
    std::string contentRange; // empty when the server sent none
    bool textPage = false;    // a text/html or text/plain content type
};

enum class CAnswerUse {
    Body,            // the body continues the file at its end
    BodyAfresh,      // the body is the whole title: empty the file first
    AlreadyComplete, // a 416 saying the file already holds the whole title
    Credentials,     // 401 or 407: the user may authenticate
    ServerText,      // a text page (with the text check): show it, store nothing
    Refused,         // no part of the title: keep the file, try again later
};

struct CAnswerPlan {
    CAnswerUse use = CAnswerUse::Refused;
    uint32_t start = 0;         // where the body begins in the file
    bool endKnown = false;      // the body's length is known
    uint32_t bodyBytes = 0;     // that length
    bool reachesEnd = true;     // once the body is in, the title is whole
    uint32_t titleSize = 0;     // the whole title's size, when the answer tells it
    const char* reason = "";    // why an answer was refused, for the log
};

// resumeOffset: the bytes already in the partial file (0 for a fresh
// transfer). textCheck: text answers are error pages, not titles.
CAnswerPlan PlanAnswer(const CHttpAnswer& answer, uint32_t resumeOffset, bool textCheck);

// "bytes A-B/T" (T may be "*", then totalKnown is false) of a 206 answer.
struct CContentRange {
    uint32_t first = 0, last = 0, total = 0;
    bool totalKnown = false;
};
bool ParseContentRange(const std::string& text, CContentRange& range);
// "bytes */T" of a 416 answer.
bool ParseUnsatisfiedRange(const std::string& text, uint32_t& total);

// The two ends of a body transfer, so that the reading rules are the same
// whatever the bytes come from.
struct IBodySource {
    // False on an error of the connection; 0 bytes read is the end.
    virtual bool Read(char* buffer, uint32_t capacity, uint32_t& read) = 0;

protected:
    ~IBodySource() = default;
};
struct IBodySink {
    virtual bool Write(const char* data, uint32_t size) = 0;
    // Throws away what the sink holds, to take a body afresh from byte 0.
    virtual bool Restart() = 0;

protected:
    ~IBodySink() = default;
};

enum class CBodyOutcome {
    Complete,     // the whole title is in the sink (or the stream ended, length unknown)
    Incomplete,   // fewer bytes than the answer announced, or a part short of the end
    Stopped,      // the progress callback asked to stop
    ReadFailed,   // the connection failed
    WriteFailed,  // the sink refused the bytes
    RestartFailed // the sink could not be emptied for a body afresh
};

struct CBodyResult {
    CBodyOutcome outcome = CBodyOutcome::Complete;
    uint32_t received = 0; // bytes of this answer stored
    uint32_t position = 0; // bytes in the sink after it
};

// Reads a body planned as Body or BodyAfresh in chunks of at most
// chunkSize, storing each and reporting (position, expected total) after
// every read, the final empty one included. Never stores a byte past the
// announced length.
CBodyResult ReceiveBody(const CAnswerPlan& plan, uint32_t chunkSize, IBodySource& source,
                        IBodySink& sink, const std::function<bool(uint32_t, uint32_t)>& progress);

// What the progress callback is told the total is: the start plus the
// announced length, or plus this when the server sent none.
constexpr uint32_t kUnannouncedLength = 1000;

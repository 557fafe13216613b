// Feeds scripted answers to the rules that decide what an HTTP answer means
// for a partial file and to the body reading: status, Content-Range,
// Content-Length, how many bytes arrive and whether the connection fails.
// The server never lies about which bytes it sends (no client could tell),
// only about everything else. Whatever it does, the partial file stays as
// it was or becomes a longer prefix of the title (or a prefix taken afresh
// from byte 0), and a transfer called complete holds the whole title.
#include "download/http_answer.h"
#include "tests/support/scripted_body.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Reads fields from the front of the input.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Number(uint32_t limit)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Byte();
        return limit == 0 ? 0 : value % limit;
    }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Text()
    {
        size_t length = Byte() % 40;
        std::string text;
        while (length-- > 0 && m_at < m_size)
            text += static_cast<char>(m_data[m_at++]);
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::string TitleBytes(uint32_t size)
{
    std::string title(size, '\0');
    for (uint32_t i = 0; i < size; ++i)
        title[i] = static_cast<char>((i * 131u + 7u) >> 3);
    return title;
}

bool IsPrefix(const std::string& part, const std::string& whole)
{
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

std::string RangeText(CInput& input, uint32_t size)
{
    switch (input.Byte() % 5) {
    case 0:
        return input.Text();
    case 1:
        return "bytes */" + std::to_string(input.Number(size + 2));
    case 2:
        return "bytes " + std::to_string(input.Number(size + 2)) + "-" + std::to_string(input.Number(size + 2)) +
               "/*";
    default:
        return "bytes " + std::to_string(input.Number(size + 2)) + "-" + std::to_string(input.Number(size + 2)) +
               "/" + std::to_string(input.Number(size + 2));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CInput input(data, size);
    const uint32_t titleSize = 1 + input.Number(20000);
    const std::string title = TitleBytes(titleSize);
    CStringFile file;
    file.bytes = title.substr(0, input.Number(titleSize + 1));
    const std::string before = file.bytes;

    static const uint32_t kStatuses[] = {200, 206, 416, 401, 407, 302, 304, 404, 500, 503, 204};
    CHttpAnswer answer;
    answer.status = kStatuses[input.Byte() % (sizeof(kStatuses) / sizeof(kStatuses[0]))];
    answer.lengthAnnounced = input.Byte() % 4 != 0;
    answer.contentLength = answer.lengthAnnounced ? input.Number(titleSize + 2) : 0;
    answer.contentRange = RangeText(input, titleSize);
    answer.textPage = input.Byte() % 8 == 0;
    const bool textCheck = input.Byte() % 2 == 0;

    // Where the server's bytes really begin: from 0 for a whole answer, at
    // the first byte its Content-Range names for a part.
    CContentRange range;
    uint32_t first = answer.status == 206 && ParseContentRange(answer.contentRange, range) ? range.first : 0;
    if (first > titleSize)
        first = titleSize;
    CScriptedBody server;
    server.bytes = title.substr(first, input.Number(titleSize - first + 1));
    server.failAtEnd = input.Byte() % 3 == 0;
    const uint32_t chunk = 1 + input.Number(9000);

    uint32_t offset = static_cast<uint32_t>(file.bytes.size());
    CAnswerPlan plan = PlanAnswer(answer, offset, textCheck);
    bool complete = false;
    if (plan.use == CAnswerUse::Body || plan.use == CAnswerUse::BodyAfresh) {
        CBodyResult result = ReceiveBody(plan, chunk, server, file, [](uint32_t, uint32_t) { return true; });
        complete = result.outcome == CBodyOutcome::Complete && plan.endKnown;
        if (result.position != file.bytes.size())
            std::abort();
    } else if (plan.use == CAnswerUse::AlreadyComplete) {
        complete = true;
    }

    if (file.bytes != before) {
        // Changed: a longer prefix of the title, or the title afresh from 0.
        if (!IsPrefix(file.bytes, title))
            std::abort();
        if (plan.use == CAnswerUse::Body && file.bytes.size() < before.size())
            std::abort();
    }
    // A complete transfer of announced length holds the whole title, as the
    // server described it (a server may describe a shorter title).
    if (complete && plan.titleSize != 0 && file.bytes.size() != plan.titleSize)
        std::abort();
    if (complete && plan.use == CAnswerUse::AlreadyComplete && file.bytes != before)
        std::abort();
    return 0;
}

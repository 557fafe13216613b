// libFuzzer target for the title-file reader and decoder: any bytes either
// fail to open or open and play to the end (or to a damaged frame) without
// reading outside the data.
#include "qaxsdk/include/QAXSDKResults.h"
#include "qaxsdk/title_session.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input, so that AddressSanitizer sees a read past it.
    std::vector<uint8_t> bytes(data, data + size);
    CTitleSession session;
    if (session.Open(std::make_unique<CMemoryByteSource>(bytes.data(), bytes.size())) != QAX_OK)
        return 0;

    const CTitleFile& file = session.File();
    uint32_t start = 0;
    for (uint32_t i = 0; i <= file.ChapterStartsMs().size(); ++i)
        session.ChapterStartMs(i, start);
    // Seek somewhere the input chooses, then decode into buffers of awkward
    // sizes so that the kept-PCM path runs too.
    uint32_t seekTo = size >= 4 ? (data[size - 1] | (data[size - 2] << 8)) * 10u : 0;
    session.Seek(seekTo % (file.DurationMs() + 1));
    std::vector<uint8_t> pcm(1000 + (size % 3000));
    uint8_t frame[CTitleFile::kMaxFrameBytes];
    for (int frames = 0; frames < 4096; ++frames) {
        uint32_t frameBytes = 0;
        if (session.NextEncodedFrame(frame, sizeof frame, frameBytes) != QAX_OK)
            break;
        uint32_t produced = 0;
        int result = session.DecodeFrame(frame, frameBytes, pcm.data(), static_cast<uint32_t>(pcm.size()), produced);
        while (result == QAX_E_BUFFER_FULL)
            result = session.FlushPendingPcm(pcm.data(), static_cast<uint32_t>(pcm.size()), produced);
    }
    (void)session.PositionMs();
    return 0;
}

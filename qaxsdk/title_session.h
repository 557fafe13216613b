#pragma once
// One open title with its playback state: the next frame to hand out, the
// samples a seek asks to skip, and decoded PCM that did not fit the caller's
// buffer. Used by the library's exported calls and by the fuzz target.
#include "qaxsdk/title_file.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTitleSession {
public:
    // Takes the source; a QAX_ result code.
    int Open(std::unique_ptr<ITitleByteSource> source);

    const CTitleFile& File() const { return m_file; }

    // Milliseconds of the next sample to be handed out.
    uint32_t PositionMs() const;
    // Start of chapter index; index == count gives the end of the title.
    int ChapterStartMs(uint32_t index, uint32_t& startMs) const;
    // Moves to the frame holding the sample at ms; the samples before it in
    // that frame are skipped when the frame is decoded. Past the end: the end.
    int Seek(uint32_t ms);

    // The next frame's bytes, checked; QAX_E_END_OF_AUDIO after the last.
    int NextEncodedFrame(uint8_t* buffer, uint32_t capacity, uint32_t& bytes);
    // Appends the frame's 16-bit PCM (pending PCM of an earlier call first) to
    // output; QAX_E_BUFFER_FULL when some PCM had to wait for the next call.
    int DecodeFrame(const uint8_t* frame, uint32_t size, uint8_t* output, uint32_t capacity,
                    uint32_t& produced);
    // Writes only the PCM kept back by earlier calls, as at the end of the audio.
    int FlushPendingPcm(uint8_t* output, uint32_t capacity, uint32_t& produced);

private:
    uint32_t WholeSampleFrames(uint32_t capacity) const;
    uint32_t FlushPending(uint8_t* output, uint32_t capacity);

    std::unique_ptr<ITitleByteSource> m_source;
    CTitleFile m_file;
    size_t m_nextFrame = 0;
    uint64_t m_positionSamples = 0;
    // Set by Seek, given to the frame handed out next, applied when it is decoded.
    uint32_t m_seekSkip = 0;
    uint32_t m_decodeSkip = 0;
    std::vector<uint8_t> m_pending;
    size_t m_pendingStart = 0;
    std::vector<int16_t> m_samples;
};

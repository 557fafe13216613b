/*
 * Tracks playback of one title as a frame cursor and a sample position. Seek sets the cursor and a
 * skip count. NextEncodedFrame reads and checks the frame at the cursor, passes the skip on and
 * advances. DecodeFrame turns a frame into 16-bit PCM, drops the skipped samples, and keeps what
 * the caller's buffer cannot hold for the next DecodeFrame or FlushPendingPcm to write first. Open
 * must succeed before the other calls, which read the parsed file.
 */
#include "qaxsdk/title_session.h"

#include "qaxsdk/ima_adpcm.h"
#include "qaxsdk/include/QAXSDKResults.h"

#include <algorithm>
#include <cstring>

int CTitleSession::Open(std::unique_ptr<ITitleByteSource> source)
{
    if (!source)
        return QAX_E_INVALID_ARGUMENT;
    m_source = std::move(source);
    return m_file.Open(*m_source);
}

uint32_t CTitleSession::PositionMs() const
{
    // Samples times 1000 over the rate, truncated: 66150 samples at 44100 Hz gives 1500 ms.
    return static_cast<uint32_t>(m_positionSamples * 1000 / m_file.SampleRate());
}

int CTitleSession::ChapterStartMs(uint32_t index, uint32_t& startMs) const
{
    const std::vector<uint32_t>& chapters = m_file.ChapterStartsMs();
    if (index > chapters.size())
        return QAX_E_INVALID_ARGUMENT;
    startMs = index == chapters.size() ? m_file.DurationMs() : chapters[index];
    return QAX_OK;
}

int CTitleSession::Seek(uint32_t ms)
{
    uint64_t sample = uint64_t(ms) * m_file.SampleRate() / 1000;
    sample = std::min<uint64_t>(sample, m_file.TotalSamples());
    // Example: 1500 ms at 44100 Hz is sample 66150; with 1152 samples per frame that is frame 57,
    // skipping 486 samples into it.
    m_nextFrame = static_cast<size_t>(sample / m_file.SamplesPerFrame());
    m_seekSkip = static_cast<uint32_t>(sample % m_file.SamplesPerFrame());
    m_positionSamples = sample;
    // A skip not yet decoded and any pending PCM belong to the old position, so both are dropped.
    m_decodeSkip = 0;
    m_pending.clear();
    m_pendingStart = 0;
    return QAX_OK;
}

int CTitleSession::NextEncodedFrame(uint8_t* buffer, uint32_t capacity, uint32_t& bytes)
{
    if (m_nextFrame >= m_file.FrameCount())
        return QAX_E_END_OF_AUDIO;
    const CTitleFrameEntry& entry = m_file.Frame(m_nextFrame);
    if (capacity < entry.size)
        return QAX_E_BUFFER_TOO_SMALL;
    uint8_t frame[CTitleFile::kMaxFrameBytes];
    int result = m_file.ReadFrame(m_nextFrame, frame);
    if (result != QAX_OK)
        return result;
    std::memcpy(buffer, frame, entry.size);
    bytes = entry.size;
    m_decodeSkip = m_seekSkip;
    m_seekSkip = 0;
    // The position becomes the frame's index times samples per frame plus the entry's sample
    // count: frame 2 at 1152 per frame with 1152 samples gives 3456.
    m_positionSamples = uint64_t(m_nextFrame) * m_file.SamplesPerFrame() + entry.samples;
    ++m_nextFrame;
    return QAX_OK;
}

// Only whole sample frames (one sample of every channel) go out, so that a
// buffer never ends in the middle of one.
uint32_t CTitleSession::WholeSampleFrames(uint32_t capacity) const
{
    const uint32_t blockAlign = m_file.Channels() * sizeof(int16_t);
    // Rounds bytes down to whole sample frames: 2 channels make 4 bytes each, so a capacity of 10
    // gives 8.
    return capacity - capacity % blockAlign;
}

uint32_t CTitleSession::FlushPending(uint8_t* output, uint32_t capacity)
{
    size_t count = std::min<size_t>(WholeSampleFrames(capacity), m_pending.size() - m_pendingStart);
    if (count != 0)
        std::memcpy(output, m_pending.data() + m_pendingStart, count);
    m_pendingStart += count;
    if (m_pendingStart == m_pending.size()) {
        m_pending.clear();
        m_pendingStart = 0;
    }
    return static_cast<uint32_t>(count);
}

int CTitleSession::FlushPendingPcm(uint8_t* output, uint32_t capacity, uint32_t& produced)
{
    produced = FlushPending(output, capacity);
    return m_pending.empty() ? QAX_OK : QAX_E_BUFFER_FULL;
}

int CTitleSession::DecodeFrame(const uint8_t* frame, uint32_t size, uint8_t* output, uint32_t capacity,
                               uint32_t& produced)
{
    CImaFrameLayout layout;
    if (!ReadImaFrameLayout(frame, size, m_file.Channels(), layout))
        return QAX_E_DAMAGED_FRAME;

    const size_t values = size_t(layout.channels) * layout.samplesPerChannel;
    m_samples.resize(values);
    DecodeImaFrame(frame, layout, m_samples.data());
    // Clamping the skip to the frame's samples keeps the pointer and byte count below inside
    // m_samples.
    const uint32_t skip = std::min(m_decodeSkip, layout.samplesPerChannel);
    m_decodeSkip = 0;
    // The samples are little-endian 16-bit, as the machine keeps them.
    const uint8_t* pcm = reinterpret_cast<const uint8_t*>(m_samples.data() + size_t(skip) * layout.channels);
    const size_t bytes = (values - size_t(skip) * layout.channels) * sizeof(int16_t);

    if (m_pending.empty()) {
        const size_t fits = std::min<size_t>(bytes, WholeSampleFrames(capacity));
        if (fits != 0)
            std::memcpy(output, pcm, fits);
        produced = static_cast<uint32_t>(fits);
        // The rest is kept from pcm + fits; m_pendingStart is already 0 here, because every path
        // that empties m_pending also resets it.
        m_pending.assign(pcm + fits, pcm + bytes);
    } else {
        // PCM held back by an earlier call goes out first, in order.
        m_pending.erase(m_pending.begin(), m_pending.begin() + m_pendingStart);
        m_pendingStart = 0;
        m_pending.insert(m_pending.end(), pcm, pcm + bytes);
        produced = FlushPending(output, capacity);
    }
    return m_pending.empty() ? QAX_OK : QAX_E_BUFFER_FULL;
}

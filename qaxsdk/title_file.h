#pragma once
// Reader of the title file format (described in FORMAT.md): checks the
// header and tables when a title is opened, and hands out its metadata and
// its checked audio frames. Reads only through the byte source, and never
// past the length the source reports.
#include "qaxsdk/byte_source.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A metadata key: four ASCII characters, the first in the top byte.
constexpr uint32_t TitleKey(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// Keys whose values are bytes, not UTF-8 text.
bool IsBinaryTitleKey(uint32_t key);

struct CTitleFrameEntry {
    uint32_t offset = 0;
    uint16_t size = 0;
    uint16_t samples = 0;
    uint32_t crc = 0;
};

class CTitleFile {
public:
    static constexpr size_t kHeaderBytes = 96;
    static constexpr size_t kMaxFrameBytes = 1024;

    // Reads and checks everything but the audio frames themselves; a QAX_
    // result code. The source must outlive the title.
    int Open(ITitleByteSource& source);

    uint32_t FormatCode() const { return m_formatCode; }
    uint32_t SampleRate() const { return m_sampleRate; }
    uint32_t Channels() const { return m_channels; }
    uint32_t SamplesPerFrame() const { return m_samplesPerFrame; }
    uint32_t TotalSamples() const { return m_totalSamples; }
    uint32_t DurationMs() const;
    // Bits per second of the encoded audio.
    uint32_t AverageBitrate() const;
    const std::array<uint32_t, 7>& OriginalTitleValues() const { return m_originalTitle; }
    const std::string& UserAliasUtf8() const { return m_userAlias; }
    const std::vector<uint32_t>& ChapterStartsMs() const { return m_chapters; }
    size_t FrameCount() const { return m_frames.size(); }
    const CTitleFrameEntry& Frame(size_t index) const { return m_frames[index]; }

    // The stored value of a key (UTF-8 for text keys); null when absent.
    const std::string* Metadata(uint32_t key) const;

    // Reads frame index into buffer (at least kMaxFrameBytes) and checks it
    // against its CRC; a QAX_ result code.
    int ReadFrame(size_t index, uint8_t* buffer);

private:
    int ReadHeader();
    int ReadMetadata(uint32_t count, uint32_t offset);
    int ReadChapters(uint32_t count, uint32_t offset);
    int ReadFrameIndex(uint32_t count, uint32_t offset);
    bool ReadRange(uint64_t offset, uint64_t count, std::string& out);

    ITitleByteSource* m_source = nullptr;
    uint32_t m_formatCode = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_channels = 0;
    uint32_t m_samplesPerFrame = 0;
    uint32_t m_totalSamples = 0;
    std::array<uint32_t, 7> m_originalTitle{};
    std::string m_userAlias;
    std::map<uint32_t, std::string> m_metadata;
    std::vector<uint32_t> m_chapters;
    std::vector<CTitleFrameEntry> m_frames;
};

uint32_t TitleCrc32(const uint8_t* data, size_t size);

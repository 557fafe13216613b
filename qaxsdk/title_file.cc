/*
 * Parses a title from a byte source. Open keeps a pointer to the source, which must outlive the
 * CTitleFile, then reads into memory the fixed header, the user alias, the metadata table, the
 * chapter table and the frame index. Anything out of range is refused with QAX_E_NOT_A_TITLE. All
 * numbers are little-endian. ReadFrame later reads frames on demand and checks each one against
 * its index entry and CRC-32.
 */
#include "qaxsdk/title_file.h"

#include "qaxsdk/ima_adpcm.h"
#include "qaxsdk/include/QAXSDKResults.h"

#include <cstring>

namespace {

const uint8_t kMagic[8] = {'Q', 'R', 'V', 'A', 0x57, 0x90, 0x75, 0x36};
constexpr uint16_t kVersion = 1;
// The header's CRC-32 covers its first 88 bytes and is stored right after them, at offset 88.
constexpr size_t kCrcCoveredHeaderBytes = 88;
constexpr size_t kTableEntryBytes = 12;
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 192000;
constexpr uint32_t kMaxChannels = 2;
// Metadata values are small texts and one cover image; a larger length is damage.
constexpr uint32_t kMaxValueBytes = 16u << 20;
constexpr uint32_t kMaxAliasBytes = 4096;
// Fuzz builds skip the checksums, so that mutated tables and frames reach
// the code behind them instead of stopping at the check.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kCheckCrc = false;
#else
constexpr bool kCheckCrc = true;
#endif

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

bool CMemoryByteSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    // Written as count > m_size - offset so that offset + count cannot wrap around.
    if (offset > m_size || count > m_size - offset)
        return false;
    if (count != 0)
        std::memcpy(buffer, m_data + offset, count);
    return true;
}

// Standard reflected CRC-32 (polynomial 0xEDB88320, initial value and final XOR all ones), as in
// zlib. The static initialiser builds the table once, on the first call.
uint32_t TitleCrc32(const uint8_t* data, size_t size)
{
    static uint32_t table[256];
    static const bool ready = [] {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return true;
    }();
    (void)ready;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool IsBinaryTitleKey(uint32_t key)
{
    return key == TitleKey("@car") || key == TitleKey("@tnu");
}

int CTitleFile::Open(ITitleByteSource& source)
{
    m_source = &source;
    return ReadHeader();
}

bool CTitleFile::ReadRange(uint64_t offset, uint64_t count, std::string& out)
{
    uint64_t size = m_source->Size();
    // The range is checked against the source's size before anything is allocated, so a damaged
    // length cannot make a huge string; count 0 succeeds without a read.
    if (offset > size || count > size - offset)
        return false;
    out.assign(static_cast<size_t>(count), '\0');
    return count == 0 || m_source->ReadAt(offset, &out[0], out.size());
}

int CTitleFile::ReadHeader()
{
    std::string bytes;
    if (!ReadRange(0, kHeaderBytes, bytes))
        return QAX_E_NOT_A_TITLE;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(bytes.data());
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0 || Get16(h + 8) != kVersion ||
        Get16(h + 10) != kHeaderBytes ||
        (kCheckCrc && Get32(h + 88) != TitleCrc32(h, kCrcCoveredHeaderBytes)))
        return QAX_E_NOT_A_TITLE;

    m_formatCode = Get32(h + 12);
    m_sampleRate = Get32(h + 16);
    m_channels = Get16(h + 20);
    m_samplesPerFrame = Get16(h + 22);
    m_totalSamples = Get32(h + 24);
    // The limits are 1,000 to 192,000 samples per second, one or two channels, and a full frame no
    // larger than kMaxFrameBytes.
    if (m_sampleRate < kMinSampleRate || m_sampleRate > kMaxSampleRate || m_channels == 0 ||
        m_channels > kMaxChannels || m_samplesPerFrame == 0 ||
        ImaFrameBytes(m_channels, m_samplesPerFrame) > kMaxFrameBytes)
        return QAX_E_NOT_A_TITLE;
    for (size_t i = 0; i < m_originalTitle.size(); ++i)
        m_originalTitle[i] = Get32(h + 60 + 4 * i);

    uint32_t aliasBytes = Get32(h + 56);
    // The alias length is capped at 4,096 bytes before anything is read.
    if (aliasBytes > kMaxAliasBytes || !ReadRange(Get32(h + 52), aliasBytes, m_userAlias))
        return QAX_E_NOT_A_TITLE;
    int result = ReadMetadata(Get32(h + 28), Get32(h + 32));
    if (result == QAX_OK)
        result = ReadChapters(Get32(h + 36), Get32(h + 40));
    if (result == QAX_OK)
        result = ReadFrameIndex(Get32(h + 44), Get32(h + 48));
    return result;
}

int CTitleFile::ReadMetadata(uint32_t count, uint32_t offset)
{
    std::string table;
    // count * 12 is computed in 64 bits so a huge count cannot wrap to a small read; ReadRange
    // then refuses it.
    if (!ReadRange(offset, uint64_t(count) * kTableEntryBytes, table))
        return QAX_E_NOT_A_TITLE;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = reinterpret_cast<const uint8_t*>(table.data()) + i * kTableEntryBytes;
        uint32_t length = Get32(entry + 8);
        std::string value;
        if (length > kMaxValueBytes || !ReadRange(Get32(entry + 4), length, value))
            return QAX_E_NOT_A_TITLE;
        // The first entry of a key counts; a repeated key is ignored.
        m_metadata.emplace(Get32(entry), std::move(value));
    }
    return QAX_OK;
}

int CTitleFile::ReadChapters(uint32_t count, uint32_t offset)
{
    std::string table;
    if (!ReadRange(offset, uint64_t(count) * 4, table))
        return QAX_E_NOT_A_TITLE;
    // Chapters are read after the header fields because DurationMs needs the sample count and
    // rate. Starts must not decrease and may equal the duration: in a 10,000 ms title, starts 0,
    // 0, 5000 pass, while 0, 5000, 4000 fail.
    const uint32_t duration = DurationMs();
    m_chapters.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t start = Get32(reinterpret_cast<const uint8_t*>(table.data()) + 4 * i);
        if (start > duration || (!m_chapters.empty() && start < m_chapters.back()))
            return QAX_E_NOT_A_TITLE;
        m_chapters.push_back(start);
    }
    return QAX_OK;
}

// Every frame but the last holds the full count; all must lie inside the
// file, so that a title cut short fails here and not in the middle of playback.
int CTitleFile::ReadFrameIndex(uint32_t count, uint32_t offset)
{
    // Counts the frames needed, rounded up. 10,000 samples at 4,096 per frame give 3 frames, the
    // last holding 10,000 - 8,192 = 1,808 samples; 0 samples need 0 frames.
    const uint64_t expected = (uint64_t(m_totalSamples) + m_samplesPerFrame - 1) / m_samplesPerFrame;
    std::string table;
    if (count != expected || !ReadRange(offset, uint64_t(count) * kTableEntryBytes, table))
        return QAX_E_NOT_A_TITLE;
    const uint64_t size = m_source->Size();
    m_frames.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = reinterpret_cast<const uint8_t*>(table.data()) + i * kTableEntryBytes;
        CTitleFrameEntry& frame = m_frames[i];
        frame.offset = Get32(entry);
        frame.size = Get16(entry + 4);
        frame.samples = Get16(entry + 6);
        frame.crc = Get32(entry + 8);
        uint32_t wanted = (i + 1 < count) ? m_samplesPerFrame : m_totalSamples - i * m_samplesPerFrame;
        // Each entry's size must match what its sample count needs, and offset + size is summed in
        // 64 bits before it is compared with the file size.
        if (frame.samples != wanted || frame.size != ImaFrameBytes(m_channels, frame.samples) ||
            uint64_t(frame.offset) + frame.size > size)
            return QAX_E_NOT_A_TITLE;
    }
    return QAX_OK;
}

uint32_t CTitleFile::DurationMs() const
{
    // After a successful ReadHeader the rate is at least 1,000, so this does not divide by zero;
    // e.g. 441,000 samples at 44,100 Hz give 10,000 ms.
    return static_cast<uint32_t>(uint64_t(m_totalSamples) * 1000 / m_sampleRate);
}

uint32_t CTitleFile::AverageBitrate() const
{
    if (m_totalSamples == 0)
        return 0;
    uint64_t bytes = 0;
    for (const CTitleFrameEntry& frame : m_frames)
        bytes += frame.size;
    // Encoded bytes over playing time: 5,000 bytes for 10,000 samples at 8,000 Hz give 5,000 * 8 *
    // 8,000 / 10,000 = 32,000 bits per second.
    return static_cast<uint32_t>(bytes * 8 * m_sampleRate / m_totalSamples);
}

const std::string* CTitleFile::Metadata(uint32_t key) const
{
    auto found = m_metadata.find(key);
    return found == m_metadata.end() ? nullptr : &found->second;
}

int CTitleFile::ReadFrame(size_t index, uint8_t* buffer)
{
    if (index >= m_frames.size())
        return QAX_E_END_OF_AUDIO;
    const CTitleFrameEntry& frame = m_frames[index];
    // buffer must hold frame.size bytes. A failed read is reported as QAX_E_CANNOT_OPEN. A frame
    // whose CRC, layout or sample count disagrees with its index entry is reported as
    // QAX_E_DAMAGED_FRAME.
    if (!m_source->ReadAt(frame.offset, buffer, frame.size))
        return QAX_E_CANNOT_OPEN;
    CImaFrameLayout layout;
    if ((kCheckCrc && TitleCrc32(buffer, frame.size) != frame.crc) ||
        !ReadImaFrameLayout(buffer, frame.size, m_channels, layout) || layout.samplesPerChannel != frame.samples)
        return QAX_E_DAMAGED_FRAME;
    return QAX_OK;
}

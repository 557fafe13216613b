/*
 * Reads a picture's width and height from the header bytes of JPEG, PNG, GIF or BMP data, checking
 * each read against the buffer's length first. ReadImageSize picks the format by its signature and
 * hands JPEG and BMP to their own readers. A size is returned only when both sides are non-zero.
 */
#include "download/cover_image_size.h"

#include <cstring>

namespace {

// A bounds-checked view over the caller's bytes that neither copies nor owns them. At and the
// endian readers do no checking of their own, so callers test Has first.
class CBytes {
public:
    CBytes(const void* bytes, size_t count) : m_bytes(static_cast<const uint8_t*>(bytes)), m_count(count) {}
    // Written as `length <= m_count - offset` so that a large offset plus length cannot wrap
    // around.
    bool Has(size_t offset, size_t length) const { return offset <= m_count && length <= m_count - offset; }
    uint8_t At(size_t offset) const { return m_bytes[offset]; }
    uint32_t BigEndian16(size_t offset) const { return uint32_t(At(offset)) << 8 | At(offset + 1); }
    uint32_t BigEndian32(size_t offset) const { return BigEndian16(offset) << 16 | BigEndian16(offset + 2); }
    uint32_t LittleEndian16(size_t offset) const { return uint32_t(At(offset + 1)) << 8 | At(offset); }
    uint32_t LittleEndian32(size_t offset) const
    {
        return LittleEndian16(offset + 2) << 16 | LittleEndian16(offset);
    }
    bool Matches(size_t offset, const char* text) const
    {
        size_t length = std::strlen(text);
        return Has(offset, length) && std::memcmp(m_bytes + offset, text, length) == 0;
    }

private:
    const uint8_t* m_bytes;
    size_t m_count;
};

// Start-of-frame markers carry the frame's size; the other markers from
// 0xC0 to 0xCF are tables (DHT 0xC4, JPG 0xC8, DAC 0xCC).
bool IsStartOfFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments from just after SOI. Each segment's 16-bit length counts its own two
// bytes, so `at += length` lands on the next marker. In a frame header, a precision byte follows
// the length, then the height, then the width: FF C0 00 11 08 01 E0 02 80 gives a height of 480
// and a width of 640.
bool ReadJpegSize(const CBytes& bytes, CImageSize& size)
{
    size_t at = 2;  // after SOI
    while (bytes.Has(at, 2)) {
        if (bytes.At(at) != 0xFF)
            return false;
        uint8_t marker = bytes.At(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        // Markers without a segment: TEM and the restart markers.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // The scan begins (or the image ends) before any frame header.
        if (marker == 0xDA || marker == 0xD9 || !bytes.Has(at, 2))
            return false;
        uint32_t length = bytes.BigEndian16(at);
        // A length below 2 cannot even cover its own two length bytes.
        if (length < 2)
            return false;
        if (IsStartOfFrame(marker)) {
            if (length < 7 || !bytes.Has(at, 7))
                return false;
            size.height = bytes.BigEndian16(at + 3);
            size.width = bytes.BigEndian16(at + 5);
            return true;
        }
        at += length;
    }
    return false;
}

bool ReadBmpSize(const CBytes& bytes, CImageSize& size)
{
    if (!bytes.Has(14, 4))
        return false;
    uint32_t headerSize = bytes.LittleEndian32(14);
    if (headerSize == 12) {  // the OS/2 core header: 16-bit sides
        if (!bytes.Has(18, 4))
            return false;
        size.width = bytes.LittleEndian16(18);
        size.height = bytes.LittleEndian16(20);
        return true;
    }
    // Headers of 40 bytes or more hold signed 32-bit sides at offsets 18 and 22.
    if (headerSize < 40 || !bytes.Has(18, 8))
        return false;
    int32_t width = static_cast<int32_t>(bytes.LittleEndian32(18));
    int32_t height = static_cast<int32_t>(bytes.LittleEndian32(22));
    // INT32_MIN is refused because its negation does not fit in int32_t.
    if (width <= 0 || height == INT32_MIN)
        return false;
    // A negative height stores the rows top-down.
    size.width = static_cast<uint32_t>(width);
    size.height = static_cast<uint32_t>(height < 0 ? -height : height);
    return true;
}

} // namespace

bool ReadImageSize(const void* data, size_t count, CImageSize& size)
{
    CBytes bytes(data, count);
    CImageSize read;
    bool known = false;
    if (bytes.Has(0, 3) && bytes.At(0) == 0xFF && bytes.At(1) == 0xD8 && bytes.At(2) == 0xFF) {
        known = ReadJpegSize(bytes, read);
    } else if (bytes.Matches(0, "\x89PNG\r\n\x1A\n") && bytes.Matches(12, "IHDR") && bytes.Has(16, 8)) {
        read.width = bytes.BigEndian32(16);
        read.height = bytes.BigEndian32(20);
        known = true;
    } else if ((bytes.Matches(0, "GIF87a") || bytes.Matches(0, "GIF89a")) && bytes.Has(6, 4)) {
        read.width = bytes.LittleEndian16(6);
        read.height = bytes.LittleEndian16(8);
        known = true;
    } else if (bytes.Matches(0, "BM")) {
        known = ReadBmpSize(bytes, read);
    }
    if (!known || read.width == 0 || read.height == 0)
        return false;
    size = read;
    return true;
}

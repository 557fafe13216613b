#pragma once
// The size of a picture read from its header alone, so that a picture too
// large to decode safely is refused before any pixel memory is taken.
// Pure byte rules: also built natively.
#include <cstddef>
#include <cstdint>

struct CImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The pictures a cover can be: JPEG, PNG, GIF and BMP. False for anything
// else, for a header cut short, and for a side of 0.
bool ReadImageSize(const void* bytes, size_t count, CImageSize& size);

// Larger covers are refused: 16 megapixels already take 64 MB to decode.
constexpr uint64_t kMaxCoverPixels = 16u * 1024u * 1024u;

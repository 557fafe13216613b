#pragma once
// IMA ADPCM decoding of one title frame: 4 bits per sample, each channel
// starting from the predictor and step index stored in the frame's header.
#include <cstddef>
#include <cstdint>

struct CImaFrameLayout {
    unsigned channels = 0;
    unsigned samplesPerChannel = 0;
};

// Bytes of a frame holding samplesPerChannel samples of each channel.
size_t ImaFrameBytes(unsigned channels, unsigned samplesPerChannel);

// Reads the frame's sample count and checks that the frame is exactly as
// long as that count needs; false for anything malformed.
bool ReadImaFrameLayout(const uint8_t* frame, size_t size, unsigned channels, CImaFrameLayout& layout);

// Decodes a frame whose layout was checked into interleaved 16-bit samples;
// output holds channels * samplesPerChannel values.
void DecodeImaFrame(const uint8_t* frame, const CImaFrameLayout& layout, int16_t* output);

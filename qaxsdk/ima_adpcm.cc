/*
 * Decodes IMA ADPCM frames: a frame starts with a little-endian sample count, then a four-byte
 * header for each channel, then each channel's packed nibbles. ReadImaFrameLayout checks the
 * count, the exact frame size and every step index before DecodeImaFrame runs, and DecodeImaFrame
 * relies on that validated layout. Output samples are interleaved by channel.
 */
#include "qaxsdk/ima_adpcm.h"

namespace {

// Indexed by the step index, 0 to kMaxStepIndex, which validation and clamping keep in range.
const int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Bit 8 of a nibble, its sign, does not change the index: nibbles 0 to 3 lower it by one, 4 to 7
// raise it by 2, 4, 6 or 8.
const int8_t kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr size_t kSampleCountBytes = 2;
constexpr size_t kChannelHeaderBytes = 4;
constexpr unsigned kMaxStepIndex = 88;

// The first sample sits in the channel header; the other n - 1 take a
// nibble each, rounded up to whole bytes: n / 2 bytes.
size_t NibbleBytes(unsigned samplesPerChannel)
{
    // 5 samples need 4 nibbles, 2 bytes; 4 samples need 3 nibbles, also 2 bytes; both equal n / 2.
    return samplesPerChannel / 2;
}

} // namespace

size_t ImaFrameBytes(unsigned channels, unsigned samplesPerChannel)
{
    // Two channels of 5 samples: 2 + 2 * (4 + 2) = 14 bytes.
    return kSampleCountBytes + channels * (kChannelHeaderBytes + NibbleBytes(samplesPerChannel));
}

bool ReadImaFrameLayout(const uint8_t* frame, size_t size, unsigned channels, CImaFrameLayout& layout)
{
    if (frame == nullptr || channels == 0 || size < kSampleCountBytes)
        return false;
    unsigned samples = frame[0] | (frame[1] << 8);
    // The size must match exactly; extra or missing bytes reject the frame.
    if (samples == 0 || size != ImaFrameBytes(channels, samples))
        return false;
    for (unsigned c = 0; c < channels; ++c) {
        // Byte 2 of each channel header is the starting step index.
        if (frame[kSampleCountBytes + c * kChannelHeaderBytes + 2] > kMaxStepIndex)
            return false;
    }
    layout.channels = channels;
    layout.samplesPerChannel = samples;
    return true;
}

void DecodeImaFrame(const uint8_t* frame, const CImaFrameLayout& layout, int16_t* output)
{
    const unsigned channels = layout.channels;
    const unsigned samples = layout.samplesPerChannel;
    // Channels' nibble data follow each other, not interleaved, each channelBytes long.
    const uint8_t* nibbles = frame + kSampleCountBytes + channels * kChannelHeaderBytes;
    const size_t channelBytes = NibbleBytes(samples);
    for (unsigned c = 0; c < channels; ++c) {
        const uint8_t* header = frame + kSampleCountBytes + c * kChannelHeaderBytes;
        int predictor = static_cast<int16_t>(header[0] | (header[1] << 8));
        int index = header[2];
        const uint8_t* data = nibbles + c * channelBytes;
        // Output is interleaved: sample i of channel c lands at i * channels + c.
        int16_t* out = output + c;
        *out = static_cast<int16_t>(predictor);
        for (unsigned i = 1; i < samples; ++i) {
            unsigned byte = data[(i - 1) >> 1];
            // Within a byte the low nibble comes first, then the high one.
            unsigned nibble = ((i - 1) & 1) ? (byte >> 4) : (byte & 0x0F);
            int step = kStepTable[index];
            // Step / 8 plus step / 4, step / 2 and step for bits 1, 2 and 4: step 16 with nibble 5
            // gives 2 + 4 + 16 = 22.
            int diff = step >> 3;
            if (nibble & 1) diff += step >> 2;
            if (nibble & 2) diff += step >> 1;
            if (nibble & 4) diff += step;
            predictor += (nibble & 8) ? -diff : diff;
            // Clamped to the 16-bit sample range before the next step builds on it.
            if (predictor > 32767) predictor = 32767;
            if (predictor < -32768) predictor = -32768;
            index += kIndexAdjust[nibble];
            if (index < 0) index = 0;
            if (index > static_cast<int>(kMaxStepIndex)) index = kMaxStepIndex;
            out[i * channels] = static_cast<int16_t>(predictor);
        }
    }
}

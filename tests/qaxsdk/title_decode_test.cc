// Decoding, seeking and damaged input: the calls a player makes while it
// plays a title.
#include "qaxsdk/include/QAXSDKWin.h"
#include "tests/qaxsdk/open_title.h"
#include "tests/qaxsdk/test_titles.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

// IMA ADPCM of these tones keeps well above this; a wrong predictor, step
// or nibble order falls far below it.
constexpr double kMinSignalToNoiseDb = 20.0;

class TitleDecodeTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(TitleDecodeTest, DecodesEverySampleWithinTheCodecsError)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(GetParam())));
    std::vector<int16_t> source = TestTitleSourcePcm(GetParam());
    // With 64 KiB buffers this run is the plain case, and its samples are compared with the source
    // length and quality.
    CDecodeRun run = DecodeToEnd(title.Get(), 64 * 1024);
    EXPECT_EQ(QAX_E_END_OF_AUDIO, run.result);
    EXPECT_EQ(source.size(), run.samples.size());
    EXPECT_LE(run.largestFrame, 1024u);
    EXPECT_GE(SignalToNoiseDb(source, run.samples), kMinSignalToNoiseDb);
    // Once everything has been decoded, the reported playback position must have reached the
    // duration exactly.
    DWORD position = 0;
    EXPECT_EQ(QAX_OK, QAXGetPlaybackPosition(title.Get(), &position));
    DWORD duration = 0;
    EXPECT_EQ(QAX_OK, QAXGetDuration(title.Get(), &duration));
    EXPECT_EQ(duration, position);
}

INSTANTIATE_TEST_SUITE_P(GeneratedTitles, TitleDecodeTest,
                         ::testing::Values(L"full.qax", L"stereo.qa", L"bare.qa"));

TEST(TitleDecodeTest, OneMinuteGivesSixtySecondsOfSamples)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(L"full.qax")));
    // The run uses 22050-byte buffers. The expected count is 60 × 11025 = 661500 samples, one
    // minute at 11025 samples a second.
    CDecodeRun run = DecodeToEnd(title.Get(), 11025 * 2);
    EXPECT_EQ(60u * 11025u, run.samples.size());
}

// Buffers smaller than a frame: the PCM that does not fit comes out of the
// next call, nothing lost and nothing doubled.
TEST(TitleDecodeTest, AFullBufferKeepsTheRestForTheNextCall)
{
    COpenTitle wide, narrow;
    ASSERT_EQ(QAX_OK, wide.OpenPath(TestTitlePath(L"stereo.qa")));
    ASSERT_EQ(QAX_OK, narrow.OpenPath(TestTitlePath(L"stereo.qa")));
    // The wide run is the reference: it decodes in 64 KiB buffers and is compared sample for
    // sample with the run in small buffers.
    CDecodeRun whole = DecodeToEnd(wide.Get(), 64 * 1024);
    // 1,001 bytes: room for 250 stereo samples; the odd bytes stay unused.
    CDecodeRun pieces = DecodeToEnd(narrow.Get(), 1001);
    EXPECT_EQ(QAX_E_END_OF_AUDIO, pieces.result);
    // A count above zero shows the small buffer really filled at least once, so the carry-over was
    // exercised.
    EXPECT_GT(pieces.bufferFullCount, 0u);
    EXPECT_EQ(whole.samples, pieces.samples);
}

TEST(TitleDecodeTest, SeekingToThirtySecondsStartsAtThatSample)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(L"full.qax")));
    // Decoding everything first gives the reference samples and leaves the title at its end, so
    // the seek below also seeks backwards.
    CDecodeRun all = DecodeToEnd(title.Get(), 64 * 1024);

    ASSERT_EQ(QAX_OK, QAXSeek(title.Get(), 30000));
    DWORD position = 0;
    EXPECT_EQ(QAX_OK, QAXGetPlaybackPosition(title.Get(), &position));
    EXPECT_EQ(30000u, position);
    CDecodeRun rest = DecodeToEnd(title.Get(), 64 * 1024);
    // 30000 ms at 11025 samples a second is 330750 samples skipped. The rest must be exactly that
    // much shorter and must match from that index on.
    ASSERT_EQ(all.samples.size() - 30 * 11025, rest.samples.size());
    EXPECT_TRUE(std::equal(rest.samples.begin(), rest.samples.end(), all.samples.begin() + 30 * 11025));

    // Back to the start, and past the end.
    ASSERT_EQ(QAX_OK, QAXSeek(title.Get(), 0));
    EXPECT_EQ(all.samples, DecodeToEnd(title.Get(), 64 * 1024).samples);
    // Ten minutes is past the one-minute title, so the position is held at 60000 ms and nothing is
    // left to decode.
    ASSERT_EQ(QAX_OK, QAXSeek(title.Get(), 10 * 60 * 1000));
    EXPECT_EQ(QAX_OK, QAXGetPlaybackPosition(title.Get(), &position));
    EXPECT_EQ(60000u, position);
    EXPECT_TRUE(DecodeToEnd(title.Get(), 64 * 1024).samples.empty());
}

TEST(TitleDecodeTest, TheStreamCallbacksGiveTheSameAudioAsThePath)
{
    COpenTitle byPath, byStream;
    // The same bytes are served from memory, so any difference in the decoded samples comes from
    // the stream path.
    CMemoryStream stream(ReadFileBytes(TestTitlePath(L"full.qax")));
    ASSERT_EQ(QAX_OK, byPath.OpenPath(TestTitlePath(L"full.qax")));
    ASSERT_EQ(QAX_OK, byStream.OpenStream(stream.Callbacks()));
    // Both titles seek to the same 41.5 s and then decode in 8192-byte buffers.
    ASSERT_EQ(QAX_OK, QAXSeek(byPath.Get(), 41500));
    ASSERT_EQ(QAX_OK, QAXSeek(byStream.Get(), 41500));
    CDecodeRun fromPath = DecodeToEnd(byPath.Get(), 8192);
    CDecodeRun fromStream = DecodeToEnd(byStream.Get(), 8192);
    EXPECT_FALSE(fromPath.samples.empty());
    EXPECT_EQ(fromPath.samples, fromStream.samples);
    // Even when decoding runs to the end, the stream must never be asked for bytes past the end of
    // the file.
    EXPECT_FALSE(stream.ReadPastEnd());
}

// A title cut anywhere fails to open and is never read past its end.
TEST(TitleDamageTest, ATitleCutShortFailsToOpenWithoutReadingPastItsEnd)
{
    const std::string whole = ReadFileBytes(TestTitlePath(L"full.qax"));
    CScratchFolder folder;
    // Cut lengths run from empty, through a few small sizes, to half the file and one byte short
    // of it.
    for (size_t length : {size_t(0), size_t(4), size_t(8), size_t(95), size_t(96), size_t(200),
                          whole.size() / 2, whole.size() - 1}) {
        CMemoryStream stream(whole.substr(0, length));
        COpenTitle title;
        EXPECT_EQ(QAX_E_NOT_A_TITLE, title.OpenStream(stream.Callbacks())) << "cut at " << length;
        EXPECT_FALSE(stream.ReadPastEnd()) << "cut at " << length;
        // FurthestRead is the largest end of any read requested, so it must not exceed the bytes
        // present.
        EXPECT_LE(stream.FurthestRead(), length);
        // The same cut is written to disk so that the path opener is checked on it as well.
        WriteFileBytes(folder / L"cut.qax", whole.substr(0, length));
        EXPECT_EQ(QAX_E_NOT_A_TITLE, title.OpenPath(folder / L"cut.qax")) << "cut at " << length;
    }
}

TEST(TitleDamageTest, ADamagedFrameFailsThereAndTheFramesAroundItStillPlay)
{
    std::string bytes = ReadFileBytes(TestTitlePath(L"full.qax"));
    // The middle of the file is audio: one flipped byte damages one frame.
    bytes[bytes.size() / 2] ^= 0x5A;
    CScratchFolder folder;
    WriteFileBytes(folder / L"damaged.qax", bytes);
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(folder / L"damaged.qax"));
    CDecodeRun run = DecodeToEnd(title.Get(), 64 * 1024);
    EXPECT_EQ(QAX_E_DAMAGED_FRAME, run.result);
    // The flipped byte sits halfway through the file, so decoding must stop between 20 and 40
    // seconds' worth of samples at 11025 a second.
    EXPECT_GT(run.samples.size(), 20u * 11025u);
    EXPECT_LT(run.samples.size(), 40u * 11025u);
    std::vector<int16_t> source = TestTitleSourcePcm(L"full.qax");
    // Only the stretch decoded before the damage is compared with the source.
    source.resize(run.samples.size());
    EXPECT_GE(SignalToNoiseDb(source, run.samples), kMinSignalToNoiseDb);
    // The same frame fails again; seeking past it plays on.
    DWORD position = 0;
    ASSERT_EQ(QAX_OK, QAXGetPlaybackPosition(title.Get(), &position));
    EXPECT_EQ(QAX_E_DAMAGED_FRAME, DecodeToEnd(title.Get(), 4096).result);
    // Skipping 1000 ms from the failed position moves past the damaged frame, and the rest decodes
    // to the end.
    ASSERT_EQ(QAX_OK, QAXSeek(title.Get(), position + 1000));
    EXPECT_EQ(QAX_E_END_OF_AUDIO, DecodeToEnd(title.Get(), 4096).result);
}

TEST(TitleDamageTest, AMalformedFrameFromTheCallerIsRefused)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(L"full.qax")));
    uint8_t frame[1024];
    DWORD bytes = 0;
    // This takes the next encoded frame as the library stores it, then hands it back one byte
    // short.
    ASSERT_EQ(QAX_OK, QAXGetEncodedAudio(title.Get(), frame, sizeof frame, &bytes));
    uint8_t pcm[8192];
    DWORD produced = 0;
    EXPECT_EQ(QAX_E_DAMAGED_FRAME, QAXDecodePCMFrame(title.Get(), frame, bytes - 1, pcm, sizeof pcm, &produced));
    EXPECT_EQ(QAX_E_BUFFER_TOO_SMALL, QAXGetEncodedAudio(title.Get(), frame, 100, &bytes));
    EXPECT_EQ(QAX_E_INVALID_ARGUMENT, QAXDecodePCMFrame(title.Get(), nullptr, 5, pcm, sizeof pcm, &produced));
}

} // namespace

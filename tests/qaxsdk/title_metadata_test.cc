// Titles written by the Python title writer open in the library with every
// field as it was written, by wide path, by narrow path and through the
// stream callbacks.
#include "qaxsdk/include/QAXSDKWin.h"
#include "tests/qaxsdk/open_title.h"
#include "tests/qaxsdk/test_titles.h"
#include "tests/support/scratch_folder.h"
#include "win/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs the first four characters of a field name such as "@car" into a metadata key; the name
// must have at least four characters.
DWORD KeyOf(const std::string& text)
{
    return QAX_KEY(text[0], text[1], text[2], text[3]);
}

// Asks for the length first with a null buffer, then reads exactly that many bytes. A zero length
// skips the second call and gives an empty string.
std::string ReadValue(QAXHANDLE handle, DWORD key)
{
    DWORD length = 0;
    EXPECT_EQ(QAX_OK, QAXGetMetadataInfo(handle, key, nullptr, &length));
    std::string value(length, '\0');
    if (length != 0) {
        EXPECT_EQ(QAX_OK, QAXGetMetadata(handle, key, &value[0], length));
    }
    return value;
}

// Every field of the .expect file against what the library hands out.
void ExpectFieldsIntact(QAXHANDLE handle, const std::wstring& name)
{
    auto expected = TestTitleExpectations(name);
    // An empty map means the .expect file was missing or had no tab-separated lines, which would
    // make every comparison below meaningless.
    ASSERT_FALSE(expected.empty()) << "no expectations for the title";
    DWORD value = 0;
    EXPECT_EQ(QAX_OK, QAXGetSampleRate(handle, &value));
    EXPECT_EQ(std::stoul(expected["sample_rate"]), value);
    EXPECT_EQ(QAX_OK, QAXGetAudioChannelCount(handle, &value));
    EXPECT_EQ(std::stoul(expected["channels"]), value);
    EXPECT_EQ(QAX_OK, QAXGetFileType(handle, &value));
    EXPECT_EQ(std::stoul(expected["format"]), value);
    EXPECT_EQ(QAX_OK, QAXGetDuration(handle, &value));
    EXPECT_EQ(std::stoul(expected["duration_ms"]), value);
    EXPECT_EQ(QAX_OK, QAXGetAvgBitrate(handle, &value));
    // 4 bits a sample and channel, plus the frame headers.
    DWORD rate = std::stoul(expected["sample_rate"]) * std::stoul(expected["channels"]);
    // For 11025 Hz mono the rate is 11025, so the bitrate must lie between 44100 and 55125.
    EXPECT_GE(value, rate * 4);
    EXPECT_LE(value, rate * 5);

    for (const auto& field : expected) {
        // Only names starting with @ are metadata keys; the other lines hold the numeric fields
        // checked above and below.
        if (field.first[0] != '@')
            continue;
        std::string stored = HexToBytes(field.second);
        std::string handed = ReadValue(handle, KeyOf(field.first));
        // These two keys are compared as raw bytes. Every other key is text: its bytes are decoded
        // with the thread's ANSI code page and compared as wide text with the UTF-8 source.
        if (field.first == "@car" || field.first == "@tnu")
            EXPECT_EQ(stored, handed) << field.first;
        else
            EXPECT_EQ(Utf8ToWide(stored), MultiByteToWide(handed, CP_THREAD_ACP)) << field.first;
    }

    wchar_t alias[256];
    // aliasLength goes in as the buffer's capacity in characters and comes back as the length of
    // the alias.
    DWORD aliasLength = 256;
    EXPECT_EQ(QAX_OK, QAXGetUseralias(handle, alias, &aliasLength));
    EXPECT_EQ(Utf8ToWide(HexToBytes(expected["alias"])), std::wstring(alias, aliasLength));

    std::vector<uint32_t> chapters = NumberList(expected["chapters"]);
    EXPECT_EQ(QAX_OK, QAXGetChapterCount(handle, &value));
    ASSERT_EQ(chapters.size(), value);
    for (DWORD i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(QAX_OK, QAXGetChapterStartTime(handle, i, &value));
        EXPECT_EQ(chapters[i], value) << "chapter " << i;
    }
    // One index past the last chapter is allowed and gives the duration; two past is refused.
    EXPECT_EQ(QAX_OK, QAXGetChapterStartTime(handle, static_cast<DWORD>(chapters.size()), &value));
    EXPECT_EQ(std::stoul(expected["duration_ms"]), value) << "the end of the last chapter";
    EXPECT_EQ(QAX_E_INVALID_ARGUMENT,
              QAXGetChapterStartTime(handle, static_cast<DWORD>(chapters.size() + 1), &value));

    std::vector<uint32_t> original = NumberList(expected["original"]);
    // The seven numbers of the original title come out through seven out-pointers and are compared
    // in order with the expectation's list.
    DWORD values[7] = {};
    EXPECT_EQ(QAX_OK, QAXGetOriginalTitle(handle, &values[0], &values[1], &values[2], &values[3],
                                          &values[4], &values[5], &values[6]));
    EXPECT_EQ(original, std::vector<uint32_t>(values, values + 7));
}

class TitleFieldsTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(TitleFieldsTest, OpenedByWidePathEveryFieldIsIntact)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(GetParam())));
    ExpectFieldsIntact(title.Get(), GetParam());
}

TEST_P(TitleFieldsTest, OpenedByNarrowPathEveryFieldIsIntact)
{
    // The wide path is converted to the thread's ANSI code page for the narrow open.
    std::string narrow = WideToMultiByte(TestTitlePath(GetParam()), CP_THREAD_ACP);
    QAXHANDLE handle = 0;
    ASSERT_EQ(QAX_OK, QAXOpenFile(&handle, narrow.c_str(), 0));
    ExpectFieldsIntact(handle, GetParam());
    // No COpenTitle is used here, so the handle is closed by hand, and the close itself must
    // succeed.
    EXPECT_EQ(QAX_OK, QAXCloseFile(handle));
}

TEST_P(TitleFieldsTest, OpenedThroughStreamCallbacksEveryFieldIsIntact)
{
    CMemoryStream stream(ReadFileBytes(TestTitlePath(GetParam())));
    {
        COpenTitle title;
        ASSERT_EQ(QAX_OK, title.OpenStream(stream.Callbacks()));
        ExpectFieldsIntact(title.Get(), GetParam());
        EXPECT_EQ(1, stream.OpenCount());
        EXPECT_EQ(0, stream.CloseCount());
    }
    EXPECT_EQ(1, stream.CloseCount()) << "closing the title lets the stream go";
    EXPECT_FALSE(stream.ReadPastEnd());
}

INSTANTIATE_TEST_SUITE_P(GeneratedTitles, TitleFieldsTest,
                         ::testing::Values(L"full.qax", L"stereo.qa", L"bare.qa"));

TEST(TitleMetadataTest, AbsentKeysAreEmptyAndShortBuffersGetAPrefix)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(L"stereo.qa")));
    // Starting at 99 shows the length is really written: an absent key must set it to 0.
    DWORD length = 99;
    EXPECT_EQ(QAX_OK, QAXGetMetadataInfo(title.Get(), QAX_KEY('@', 's', 't', 'i'), nullptr, &length));
    EXPECT_EQ(0u, length);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // A count of 4 gives the first four bytes of the title and no terminator.
    EXPECT_EQ(QAX_OK, QAXGetMetadata(title.Get(), QAX_KEY('@', 't', 'i', 't'), buffer, 4));
    EXPECT_EQ("Morn", std::string(buffer, 4));
    EXPECT_EQ('x', buffer[4]) << "nothing written past the count";
    // Room for a terminator gets one.
    char full[32];
    std::memset(full, 'x', sizeof full);
    // With 32 bytes, the whole title and its terminating zero fit.
    EXPECT_EQ(QAX_OK, QAXGetMetadata(title.Get(), QAX_KEY('@', 't', 'i', 't'), full, sizeof full));
    EXPECT_STREQ("Morning Edition", full);
}

TEST(TitleMetadataTest, UserAliasIsCutToTheCallersBuffer)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(L"full.qax")));
    wchar_t alias[5];
    // A five-character buffer holds four characters plus the terminator, so the alias is cut to
    // four and reported as length 4.
    DWORD length = 5;
    EXPECT_EQ(QAX_OK, QAXGetUseralias(title.Get(), alias, &length));
    EXPECT_EQ(4u, length);
    EXPECT_STREQ(L"read", alias);
}

TEST(TitleOpenTest, FilesThatAreNotTitlesAreRefused)
{
    CScratchFolder folder;
    WriteFileBytes(folder / L"notes.qa", "These are not the bytes of a title.");
    WriteFileBytes(folder / L"empty.qax", "");
    // Each case pairs a path with the code it must fail with. Contents that are not a title give
    // NOT_A_TITLE; a missing file or a folder gives CANNOT_OPEN.
    struct Case {
        std::wstring path;
        int result;
    } cases[] = {
        {folder / L"notes.qa", QAX_E_NOT_A_TITLE},
        {folder / L"empty.qax", QAX_E_NOT_A_TITLE},
        {folder / L"missing.qa", QAX_E_CANNOT_OPEN},
        {folder.Path(), QAX_E_CANNOT_OPEN},
    };
    for (const Case& c : cases) {
        // 77 is a marker that a failed open must leave unchanged.
        QAXHANDLE handle = 77;
        EXPECT_EQ(c.result, QAXOpenFileWinW(&handle, c.path.c_str())) << c.path.c_str();
        EXPECT_EQ(77u, handle) << "the handle is left alone on failure";
    }
    QAXHANDLE handle = 0;
    EXPECT_EQ(QAX_E_INVALID_ARGUMENT, QAXOpenFileWinW(&handle, L""));
    EXPECT_EQ(QAX_E_INVALID_ARGUMENT, QAXOpenFileWinW(nullptr, L"x.qa"));
    EXPECT_EQ(QAX_E_INVALID_ARGUMENT, QAXOpenFile(&handle, nullptr, 0));
    // Callbacks left all zero are refused as invalid.
    QAXStreamCallbacks unsigned_ = {};
    EXPECT_EQ(QAX_E_INVALID_ARGUMENT, QAXOpenFile(&handle, &unsigned_, 0));
}

TEST(TitleOpenTest, UnknownAndClosedHandlesAreRefusedByEveryCall)
{
    COpenTitle title;
    ASSERT_EQ(QAX_OK, title.OpenPath(TestTitlePath(L"bare.qa")));
    // The handle value is kept after Close so that a closed handle can be passed to every call.
    QAXHANDLE closed = title.Get();
    title.Close();
    // Each call must refuse the closed handle, zero and an arbitrary other value with
    // QAX_E_INVALID_HANDLE, even where its other arguments are null.
    for (QAXHANDLE handle : {closed, QAXHANDLE(0), QAXHANDLE(0xDEADBEEF)}) {
        DWORD value = 0;
        wchar_t alias[4];
        DWORD aliasLength = 4;
        char buffer[4];
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXCloseFile(handle));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetMetadataInfo(handle, QAX_KEY('@', 't', 'i', 't'), nullptr, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetMetadata(handle, QAX_KEY('@', 't', 'i', 't'), buffer, 4));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetDuration(handle, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetAvgBitrate(handle, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetSampleRate(handle, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetAudioChannelCount(handle, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetFileType(handle, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetUseralias(handle, alias, &aliasLength));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetOriginalTitle(handle, &value, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, nullptr));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetChapterCount(handle, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetChapterStartTime(handle, 0, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetPlaybackPosition(handle, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXSeek(handle, 0));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXGetEncodedAudio(handle, buffer, 4, &value));
        EXPECT_EQ(QAX_E_INVALID_HANDLE, QAXDecodePCMFrame(handle, nullptr, 0, buffer, 4, &value));
    }
}

} // namespace

/*
 * Reads one audio-title file's metadata into a CTitleRecord through the title library. Open holds
 * the file in a scoped handle that closes it on return. It walks a fixed table of metadata keys
 * into the text fields, then reads the track pair, user alias, cover art, numeric facts and title
 * origin. A read that fails leaves its field as it was, so Open writes only what the file has over
 * whatever the record already held.
 */
#include "titles/title_record.h"

#include "qaxsdk/include/QAXSDKWin.h"
#include "win/scoped_handle.h"
#include "win/text.h"

#include <algorithm>

namespace {

// Zero is the invalid handle; a valid handle is closed with QAXCloseFile when the scoped handle
// ends.
struct CTitleHandleTraits {
    using Handle = QAXHANDLE;
    static Handle Invalid() noexcept { return 0; }
    static bool IsValid(Handle h) noexcept { return h != 0; }
    static void Close(Handle h) noexcept { QAXCloseFile(h); }
};
using CTitleHandle = CScopedHandle<CTitleHandleTraits>;

constexpr DWORD kUserAliasChars = 256;

// The keys in the order they are read, each with its text field; the
// product identifier (no text field) stays 8-bit.
struct CKeyedField {
    DWORD key;
    // Points to the CTitleRecord member that receives the text; nullptr marks the product
    // identifier.
    std::wstring CTitleRecord::*text;
};
const CKeyedField kReadOrder[] = {
    {QAX_KEY('@', 'a', 'u', 't'), &CTitleRecord::author},
    {QAX_KEY('@', 'c', 'a', 't'), &CTitleRecord::category},
    {QAX_KEY('@', 'c', 'o', 'p'), &CTitleRecord::copyright},
    {QAX_KEY('@', 'l', 'd', 'e'), &CTitleRecord::longDescription},
    {QAX_KEY('@', 'n', 'a', 'r'), &CTitleRecord::narrator},
    {QAX_KEY('@', 'p', 't', 'i'), &CTitleRecord::parentTitle},
    {QAX_KEY('@', 'p', 'i', 'd'), nullptr},
    {QAX_KEY('@', 'p', 'r', 'o'), &CTitleRecord::provider},
    {QAX_KEY('@', 'p', 'd', 'a'), &CTitleRecord::publicationDate},
    {QAX_KEY('@', 's', 'd', 'e'), &CTitleRecord::shortDescription},
    {QAX_KEY('@', 's', 't', 'i'), &CTitleRecord::shortTitle},
    {QAX_KEY('@', 't', 'i', 't'), &CTitleRecord::title},
};

// The value of a key, read into a zeroed buffer one byte longer than its
// length; false when the title has no value for it.
bool ReadMetadataBytes(QAXHANDLE handle, DWORD key, std::string& value)
{
    DWORD length = 0;
    if (QAXGetMetadataInfo(handle, key, nullptr, &length) != QAX_OK || length == 0)
        return false;
    // With length 5 and the value "Hello" without a terminator, the buffer holds "Hello" plus one
    // zero. The find below therefore always finds a zero.
    std::string buffer(length + 1, '\0');
    if (QAXGetMetadata(handle, key, &buffer[0], length) != QAX_OK)
        return false;
    // Texts end at their first terminator, if they have one.
    buffer.resize(buffer.find('\0'));
    value = std::move(buffer);
    return true;
}

void ReadText(QAXHANDLE handle, DWORD key, std::wstring& field)
{
    std::string value;
    // Text is converted from the thread's ANSI code page; a key with no value leaves field
    // unchanged.
    if (ReadMetadataBytes(handle, key, value))
        field = MultiByteToWide(value, CP_THREAD_ACP);
}

void ReadFact(int(__stdcall* get)(QAXHANDLE, DWORD*), QAXHANDLE handle, uint32_t& field)
{
    DWORD value = field;
    get(handle, &value);
    field = value;
}

} // namespace

bool CTitleRecord::Open(const std::wstring& path)
{
    CTitleHandle handle;
    if (QAXOpenFileWinW(handle.Receive(), path.c_str()) != QAX_OK)
        return false;
    const QAXHANDLE h = handle.Get();

    for (const CKeyedField& field : kReadOrder) {
        if (field.text != nullptr)
            ReadText(h, field.key, this->*field.text);
        else
            ReadMetadataBytes(h, field.key, productId);
    }
    DWORD track = 0;
    DWORD trackLength = 0;
    // The 4-byte value is split into two halves: 0x000C0003 gives track 3 of 12.
    if (QAXGetMetadataInfo(h, QAX_KEY('@', 't', 'n', 'u'), nullptr, &trackLength) == QAX_OK &&
        trackLength != 0 && QAXGetMetadata(h, QAX_KEY('@', 't', 'n', 'u'), &track, sizeof track) == QAX_OK) {
        trackNumber = LOWORD(track);
        trackCount = HIWORD(track);
    }
    // This fallback runs after the table, so it uses this file's title when the file has one.
    if (shortTitle.empty())
        shortTitle = title;

    wchar_t alias[kUserAliasChars] = {};
    DWORD aliasLength = kUserAliasChars;
    // aliasLength goes in as the buffer size and comes back as the length. The copy is capped at
    // 255 characters so it stays inside the buffer.
    if (QAXGetUseralias(h, alias, &aliasLength) == QAX_OK)
        userAlias.assign(alias, std::min<DWORD>(aliasLength, kUserAliasChars - 1));

    DWORD coverLength = 0;
    if (QAXGetMetadataInfo(h, QAX_KEY('@', 'c', 'a', 'r'), nullptr, &coverLength) == QAX_OK && coverLength != 0) {
        std::vector<uint8_t> cover(coverLength);
        if (QAXGetMetadata(h, QAX_KEY('@', 'c', 'a', 'r'), cover.data(), coverLength) == QAX_OK)
            coverArt = std::move(cover);
    }

    // Results not checked: a failed call leaves its field as it was.
    ReadFact(QAXGetDuration, h, durationMs);
    ReadFact(QAXGetAvgBitrate, h, averageBitrate);
    ReadFact(QAXGetSampleRate, h, sampleRate);
    ReadFact(QAXGetFileType, h, formatCode);
    ReadFact(QAXGetAudioChannelCount, h, channelCount);
    DWORD origin[7];
    // Seeding from the current values keeps any values the call does not write.
    std::copy(titleOrigin.begin(), titleOrigin.end(), origin);
    QAXGetOriginalTitle(h, &origin[0], &origin[1], &origin[2], &origin[3], &origin[4], &origin[5], &origin[6]);
    std::copy(origin, origin + 7, titleOrigin.begin());
    // Returns true once the file has opened, whatever the later reads returned.
    return true;
}

// The exported title calls: argument checks, the handle table, and the
// conversion of stored UTF-8 text to the caller's ANSI code page.
#include "qaxsdk/include/QAXSDKWin.h"
#include "qaxsdk/platform_byte_sources.h"
#include "qaxsdk/title_handles.h"
#include "win/text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The session parses the title before a handle exists, so a handle is only ever given for a title
// that opened. A null source means the file or stream could not be opened, and *handle is written
// only on success.
int OpenSource(QAXHANDLE* handle, std::unique_ptr<ITitleByteSource> source)
{
    if (!source)
        return QAX_E_CANNOT_OPEN;
    auto entry = std::make_shared<CTitleHandleEntry>();
    int result = entry->session.Open(std::move(source));
    if (result != QAX_OK)
        return result;
    QAXHANDLE opened = AddTitleHandle(std::move(entry));
    // A 0 handle from AddTitleHandle is reported as out of memory.
    if (opened == 0)
        return QAX_E_OUT_OF_MEMORY;
    *handle = opened;
    return QAX_OK;
}

// Runs a call on an open title; failures never escape as exceptions.
template <typename Call>
int WithTitle(QAXHANDLE handle, Call call) noexcept
{
    try {
        // An unknown or closed handle gives QAX_E_INVALID_HANDLE before call runs. bad_alloc
        // becomes out of memory, and any other exception becomes an invalid argument.
        CLockedTitle title(handle);
        if (!title.IsValid())
            return QAX_E_INVALID_HANDLE;
        return call(*title.operator->());
    } catch (const std::bad_alloc&) {
        return QAX_E_OUT_OF_MEMORY;
    } catch (...) {
        return QAX_E_INVALID_ARGUMENT;
    }
}

// A 32-bit fact of the title into out.
template <typename Fact>
int GetFact(QAXHANDLE handle, DWORD* out, Fact fact) noexcept
{
    if (out == nullptr)
        return QAX_E_INVALID_ARGUMENT;
    // out is written only when the handle is valid and fact returns, so on any error it keeps its
    // old value.
    return WithTitle(handle, [&](CTitleSession& session) {
        *out = fact(session);
        return QAX_OK;
    });
}

// The value as the caller sees it: text in the thread's ANSI code page.
std::string MetadataValue(const CTitleSession& session, DWORD key)
{
    const std::string* stored = session.File().Metadata(key);
    if (stored == nullptr)
        return std::string();
    // Binary keys keep their stored bytes. Text goes from UTF-8 through UTF-16 to the ANSI code
    // page, so its byte count can differ from the stored one.
    if (IsBinaryTitleKey(key))
        return *stored;
    return WideToMultiByte(Utf8ToWide(*stored), CP_THREAD_ACP);
}

} // namespace

QAXAPI QAXOpenFileWinW(QAXHANDLE* handle, const wchar_t* path)
{
    if (handle == nullptr || path == nullptr || *path == L'\0')
        return QAX_E_INVALID_ARGUMENT;
    try {
        return OpenSource(handle, CFileByteSource::Open(path));
    } catch (...) {
        return QAX_E_OUT_OF_MEMORY;
    }
}

QAXAPI QAXOpenFile(QAXHANDLE* handle, const void* nameOrStream, DWORD flags)
{
    if (handle == nullptr || nameOrStream == nullptr || flags != 0)
        return QAX_E_INVALID_ARGUMENT;
    try {
        const char* name = static_cast<const char*>(nameOrStream);
        // A non-empty first byte means a file name. An empty one means the pointer is a
        // QAXStreamCallbacks, whose emptyName field reads as that empty name.
        if (*name != '\0')
            return OpenSource(handle, CFileByteSource::Open(MultiByteToWide(name, CP_THREAD_ACP)));
        auto callbacks = static_cast<const QAXStreamCallbacks*>(nameOrStream);
        // Anything without the signature is refused as an invalid argument.
        if (callbacks->signature != QAX_STREAM_SIGNATURE)
            return QAX_E_INVALID_ARGUMENT;
        return OpenSource(handle, CStreamByteSource::Open(*callbacks));
    } catch (...) {
        return QAX_E_OUT_OF_MEMORY;
    }
}

QAXAPI QAXCloseFile(QAXHANDLE handle)
{
    try {
        // A handle not in the table, such as one already closed, gives QAX_E_INVALID_HANDLE.
        return RemoveTitleHandle(handle) ? QAX_OK : QAX_E_INVALID_HANDLE;
    } catch (...) {
        return QAX_E_INVALID_HANDLE;
    }
}

QAXAPI QAXGetMetadataInfo(QAXHANDLE handle, DWORD key, void*, DWORD* byteCount)
{
    return GetFact(handle, byteCount, [key](CTitleSession& session) {
        // The size is that of the converted value, the same string QAXGetMetadata copies. A buffer
        // of this many bytes takes the value whole, and one more byte adds the terminator.
        return static_cast<DWORD>(MetadataValue(session, key).size());
    });
}

QAXAPI QAXGetMetadata(QAXHANDLE handle, DWORD key, void* buffer, DWORD byteCount)
{
    // A null buffer is allowed only with byteCount 0, which just checks the handle.
    if (buffer == nullptr && byteCount != 0)
        return QAX_E_INVALID_ARGUMENT;
    return WithTitle(handle, [&](CTitleSession& session) {
        std::string value = MetadataValue(session, key);
        size_t copied = std::min<size_t>(value.size(), byteCount);
        if (copied != 0)
            std::memcpy(buffer, value.data(), copied);
        // The terminator goes in only when room is left. For a 5-byte value, byteCount 8 copies 5
        // and writes '\0' at index 5; byteCount 5 copies 5 with no terminator; byteCount 3 copies
        // 3 and still returns QAX_OK.
        if (copied < byteCount)
            static_cast<char*>(buffer)[copied] = '\0';
        return QAX_OK;
    });
}

QAXAPI QAXGetDuration(QAXHANDLE handle, DWORD* milliseconds)
{
    return GetFact(handle, milliseconds, [](CTitleSession& s) { return s.File().DurationMs(); });
}

QAXAPI QAXGetAvgBitrate(QAXHANDLE handle, DWORD* bitsPerSecond)
{
    return GetFact(handle, bitsPerSecond, [](CTitleSession& s) { return s.File().AverageBitrate(); });
}

QAXAPI QAXGetSampleRate(QAXHANDLE handle, DWORD* samplesPerSecond)
{
    return GetFact(handle, samplesPerSecond, [](CTitleSession& s) { return s.File().SampleRate(); });
}

QAXAPI QAXGetAudioChannelCount(QAXHANDLE handle, DWORD* channels)
{
    return GetFact(handle, channels, [](CTitleSession& s) { return s.File().Channels(); });
}

QAXAPI QAXGetFileType(QAXHANDLE handle, DWORD* formatCode)
{
    return GetFact(handle, formatCode, [](CTitleSession& s) { return s.File().FormatCode(); });
}

QAXAPI QAXGetUseralias(QAXHANDLE handle, wchar_t* buffer, DWORD* length)
{
    // length must be at least 1 so the terminator always has room.
    if (buffer == nullptr || length == nullptr || *length == 0)
        return QAX_E_INVALID_ARGUMENT;
    return WithTitle(handle, [&](CTitleSession& session) {
        std::wstring alias = Utf8ToWide(session.File().UserAliasUtf8());
        // One character is kept for the terminator: with *length 4 and a 6-character alias, 3 are
        // copied and *length becomes 3.
        size_t copied = std::min<size_t>(alias.size(), *length - 1);
        std::copy_n(alias.data(), copied, buffer);
        buffer[copied] = L'\0';
        *length = static_cast<DWORD>(copied);
        return QAX_OK;
    });
}

QAXAPI QAXGetOriginalTitle(QAXHANDLE handle, DWORD* value1, DWORD* value2, DWORD* value3,
                           DWORD* value4, DWORD* value5, DWORD* value6, DWORD* value7)
{
    DWORD* outputs[] = {value1, value2, value3, value4, value5, value6, value7};
    return WithTitle(handle, [&](CTitleSession& session) {
        const auto& values = session.File().OriginalTitleValues();
        for (size_t i = 0; i < values.size(); ++i) {
            if (outputs[i] != nullptr)
                *outputs[i] = values[i];
        }
        return QAX_OK;
    });
}

QAXAPI QAXGetChapterCount(QAXHANDLE handle, DWORD* count)
{
    return GetFact(handle, count, [](CTitleSession& s) {
        return static_cast<DWORD>(s.File().ChapterStartsMs().size());
    });
}

QAXAPI QAXGetChapterStartTime(QAXHANDLE handle, DWORD index, DWORD* milliseconds)
{
    if (milliseconds == nullptr)
        return QAX_E_INVALID_ARGUMENT;
    return WithTitle(handle, [&](CTitleSession& session) {
        uint32_t start = 0;
        // ChapterStartMs does the range check on index; milliseconds is written only on QAX_OK.
        int result = session.ChapterStartMs(index, start);
        if (result == QAX_OK)
            *milliseconds = start;
        return result;
    });
}

QAXAPI QAXGetPlaybackPosition(QAXHANDLE handle, DWORD* milliseconds)
{
    return GetFact(handle, milliseconds, [](CTitleSession& s) { return s.PositionMs(); });
}

QAXAPI QAXSeek(QAXHANDLE handle, DWORD milliseconds)
{
    return WithTitle(handle, [&](CTitleSession& session) { return session.Seek(milliseconds); });
}

QAXAPI QAXGetEncodedAudio(QAXHANDLE handle, void* frame, DWORD capacity, DWORD* bytes)
{
    if (frame == nullptr || bytes == nullptr)
        return QAX_E_INVALID_ARGUMENT;
    return WithTitle(handle, [&](CTitleSession& session) {
        uint32_t fetched = 0;
        int result = session.NextEncodedFrame(static_cast<uint8_t*>(frame), capacity, fetched);
        // bytes is written only on success, so after QAX_E_END_OF_AUDIO or a damaged frame it
        // keeps its old value.
        if (result == QAX_OK)
            *bytes = fetched;
        return result;
    });
}

QAXAPI QAXDecodePCMFrame(QAXHANDLE handle, const void* frame, DWORD frameBytes, void* pcm,
                         DWORD capacity, DWORD* produced)
{
    if ((frame == nullptr && frameBytes != 0) || (pcm == nullptr && capacity != 0) || produced == nullptr)
        return QAX_E_INVALID_ARGUMENT;
    return WithTitle(handle, [&](CTitleSession& session) {
        uint32_t written = 0;
        int result = frame == nullptr
                         ? session.FlushPendingPcm(static_cast<uint8_t*>(pcm), capacity, written)
                         : session.DecodeFrame(static_cast<const uint8_t*>(frame), frameBytes,
                                               static_cast<uint8_t*>(pcm), capacity, written);
        *produced = written;
        // *produced is set whatever the result, so after QAX_E_BUFFER_FULL the caller knows how
        // many bytes fitted.
        return result;
    });
}

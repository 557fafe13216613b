/*
 * Serves a byte string to the title library through the callback table it calls, and drains a
 * handle into PCM samples. Each callback gets the stream back as its context; Read and Seek move
 * one shared offset, and the stream also records how far reads reached and how often it was opened
 * and closed. DecodeToEnd feeds each encoded frame to the decoder, calling again with no input
 * while the output buffer is full.
 */
#include "tests/qaxsdk/open_title.h"

#include <algorithm>
#include <cstring>

CMemoryStream::CMemoryStream(std::string bytes) : m_bytes(std::move(bytes))
{
    m_callbacks.emptyName = 0;
    m_callbacks.signature = QAX_STREAM_SIGNATURE;
    m_callbacks.context = this;
    m_callbacks.read = &CMemoryStream::Read;
    m_callbacks.seek = &CMemoryStream::Seek;
    m_callbacks.tell = &CMemoryStream::Tell;
    m_callbacks.open = &CMemoryStream::Open;
    m_callbacks.close = &CMemoryStream::Close;
}

int __stdcall CMemoryStream::Read(void* context, void* buffer, DWORD count)
{
    auto* self = static_cast<CMemoryStream*>(context);
    // The furthest end is noted even for a refused read: with 100 bytes at offset 90, asking 20
    // records 110, returns 1 and leaves the offset at 90.
    size_t end = self->m_offset + count;
    self->m_furthest = std::max(self->m_furthest, end);
    if (end > self->m_bytes.size()) {
        self->m_readPastEnd = true;
        return 1;
    }
    std::memcpy(buffer, self->m_bytes.data() + self->m_offset, count);
    self->m_offset = end;
    return 0;
}

int __stdcall CMemoryStream::Seek(void* context, LONG offset, int origin)
{
    auto* self = static_cast<CMemoryStream*>(context);
    long long base = origin == 0 ? 0 : origin == 1 ? static_cast<long long>(self->m_offset)
                                                   : static_cast<long long>(self->m_bytes.size());
    // Origin 2 counts back from the end, so offset 10 on 100 bytes lands at 90; a target past the
    // end is taken, and only the next read fails.
    long long target = origin == 2 ? base - offset : base + offset;
    if (target < 0)
        return 1;
    self->m_offset = static_cast<size_t>(target);
    return 0;
}

int __stdcall CMemoryStream::Tell(void* context, DWORD* offset)
{
    *offset = static_cast<DWORD>(static_cast<CMemoryStream*>(context)->m_offset);
    return 0;
}

int __stdcall CMemoryStream::Open(void* context)
{
    ++static_cast<CMemoryStream*>(context)->m_opened;
    return 0;
}

int __stdcall CMemoryStream::Close(void* context)
{
    ++static_cast<CMemoryStream*>(context)->m_closed;
    return 0;
}

CDecodeRun DecodeToEnd(QAXHANDLE handle, size_t bufferBytes)
{
    CDecodeRun run;
    std::vector<uint8_t> buffer(bufferBytes);
    uint8_t frame[1024 + 64];
    for (;;) {
        DWORD bytes = 0;
        run.result = QAXGetEncodedAudio(handle, frame, sizeof frame, &bytes);
        // The loop ends at the first non-OK result from QAXGetEncodedAudio, which stays in
        // run.result.
        if (run.result != QAX_OK)
            break;
        run.largestFrame = std::max<size_t>(run.largestFrame, bytes);
        const void* input = frame;
        DWORD inputBytes = bytes;
        // A full buffer is handed on and the kept PCM comes out of the next call.
        for (;;) {
            DWORD produced = 0;
            int decoded = QAXDecodePCMFrame(handle, input, inputBytes, buffer.data(),
                                            static_cast<DWORD>(buffer.size()), &produced);
            const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer.data());
            // The produced count is in bytes, halved into 16-bit samples, and is kept even on the
            // call that reports a full buffer.
            run.samples.insert(run.samples.end(), pcm, pcm + produced / 2);
            if (decoded == QAX_OK)
                break;
            if (decoded != QAX_E_BUFFER_FULL) {
                run.result = decoded;
                return run;
            }
            ++run.bufferFullCount;
            input = nullptr;
            inputBytes = 0;
        }
    }
    return run;
}

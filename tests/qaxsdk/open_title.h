#pragma once
// Test helpers around the library's calls: an owner for an open title, a
// stream over bytes in memory that records how far it was read, and the
// decoding loop of a player.
#include "qaxsdk/include/QAXSDKWin.h"

#include <cstdint>
#include <string>
#include <vector>

// Closes the title when the test is done with it.
class COpenTitle {
public:
    COpenTitle() = default;
    ~COpenTitle() { Close(); }
    COpenTitle(const COpenTitle&) = delete;
    COpenTitle& operator=(const COpenTitle&) = delete;

    int OpenPath(const std::wstring& path) { Close(); return QAXOpenFileWinW(&m_handle, path.c_str()); }
    int OpenStream(const QAXStreamCallbacks& callbacks) { Close(); return QAXOpenFile(&m_handle, &callbacks, 0); }
    void Close()
    {
        if (m_handle != 0)
            QAXCloseFile(m_handle);
        m_handle = 0;
    }
    QAXHANDLE Get() const { return m_handle; }

private:
    QAXHANDLE m_handle = 0;
};

// Bytes in memory behind the five stream callbacks.
class CMemoryStream {
public:
    explicit CMemoryStream(std::string bytes);
    const QAXStreamCallbacks& Callbacks() const { return m_callbacks; }
    // The largest end of any read asked for, and whether one went past the data.
    size_t FurthestRead() const { return m_furthest; }
    bool ReadPastEnd() const { return m_readPastEnd; }
    int OpenCount() const { return m_opened; }
    int CloseCount() const { return m_closed; }

private:
    static int __stdcall Read(void* context, void* buffer, DWORD count);
    static int __stdcall Seek(void* context, LONG offset, int origin);
    static int __stdcall Tell(void* context, DWORD* offset);
    static int __stdcall Open(void* context);
    static int __stdcall Close(void* context);

    std::string m_bytes;
    size_t m_offset = 0;
    size_t m_furthest = 0;
    bool m_readPastEnd = false;
    int m_opened = 0;
    int m_closed = 0;
    QAXStreamCallbacks m_callbacks = {};
};

// Decodes from the current position to the end of the audio into buffers of
// the given capacity, as a player fills its buffers; result is the code that
// ended the loop (QAX_E_END_OF_AUDIO when all went well).
struct CDecodeRun {
    std::vector<int16_t> samples;
    int result = 0;
    size_t largestFrame = 0;
    size_t bufferFullCount = 0;
};
CDecodeRun DecodeToEnd(QAXHANDLE handle, size_t bufferBytes);

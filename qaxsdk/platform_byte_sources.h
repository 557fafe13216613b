#pragma once
// The library's byte sources on Windows: a local file, and the caller's
// stream callbacks.
#include "qaxsdk/byte_source.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/scoped_handle.h"

#include <memory>
#include <string>

class CFileByteSource : public ITitleByteSource {
public:
    // Null when the file cannot be opened for reading.
    static std::unique_ptr<CFileByteSource> Open(const std::wstring& path);
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    CHandle m_file;
    uint64_t m_size = 0;
};

class CStreamByteSource : public ITitleByteSource {
public:
    // Null when the descriptor is incomplete or the stream's length cannot be found.
    static std::unique_ptr<CStreamByteSource> Open(const QAXStreamCallbacks& callbacks);
    ~CStreamByteSource() override;
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    explicit CStreamByteSource(const QAXStreamCallbacks& callbacks) : m_callbacks(callbacks) {}

    QAXStreamCallbacks m_callbacks;
    uint64_t m_size = 0;
    bool m_opened = false;
};

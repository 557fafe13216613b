#pragma once
// Where a transfer puts the response body: an open file positioned where the
// body is to be appended, or memory.
#include "download/http_answer.h"
#include "win/scoped_handle.h"
#include <string>
#include <vector>

struct ITransferOutput : IBodySink {
    // A folder on the volume that receives the body; empty: no space check.
    virtual std::wstring Folder() const = 0;

protected:
    ~ITransferOutput() = default;
};

// A file the caller opened; it stays open and owned by the caller.
class CFileOutput : public ITransferOutput {
public:
    CFileOutput(HANDLE file, std::wstring path) : m_file(file), m_path(std::move(path)) {}
    bool Write(const char* data, uint32_t size) override;
    bool Restart() override;
    std::wstring Folder() const override;

private:
    HANDLE m_file;
    std::wstring m_path;
};

class CMemoryOutput : public ITransferOutput {
public:
    bool Write(const char* data, uint32_t size) override;
    bool Restart() override;
    std::wstring Folder() const override { return std::wstring(); }
    const std::vector<char>& Bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

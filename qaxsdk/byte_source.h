#pragma once
// Where a title's bytes come from: a file, the caller's stream callbacks, or
// memory (tests and fuzzing). Reads are positioned and all-or-nothing, so the
// reader never works with a short read it did not ask for.
#include <cstddef>
#include <cstdint>

class ITitleByteSource {
public:
    virtual ~ITitleByteSource() = default;
    // Total length in bytes, fixed while the title is open.
    virtual uint64_t Size() const = 0;
    // Exactly count bytes from offset into buffer; false when they cannot all be read.
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

// A source over bytes that the caller keeps alive for the source's lifetime.
class CMemoryByteSource : public ITitleByteSource {
public:
    CMemoryByteSource(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

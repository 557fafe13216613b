/*
 * Helpers for the content file's storages and streams, used by the item code. Text becomes
 * terminated byte strings, streams are created and written whole, and text streams and child
 * storages are opened for reading.
 */
#include "titles/quorva_manager_storage.h"

#include "app/log.h"
#include "win/text.h"

#include <vector>

std::string AnsiStreamText(const std::wstring& text) { return StreamText(WideToAnsi(text)); }

std::string StreamText(const std::string& ansiText)
{
    std::string bytes = ansiText;
    // "ab" becomes three bytes: 'a', 'b' and 0.
    bytes.push_back('\0');
    return bytes;
}

HRESULT CreateNewStream(IStorage* storage, const wchar_t* name, ComPtr<IStream>& stream)
{
    // STGM_CREATE replaces an existing stream of the same name instead of failing.
    return storage->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                 stream.ReleaseAndGetAddressOf());
}

HRESULT WriteAll(IStream* stream, const void* data, size_t size)
{
    ULONG written = 0;
    HRESULT hr = stream->Write(data, static_cast<ULONG>(size), &written);
    if (SUCCEEDED(hr) && written != size)
        hr = STG_E_MEDIUMFULL;
    return hr;
}

HRESULT WriteStream(IStorage* storage, const wchar_t* name, const std::string& bytes)
{
    ComPtr<IStream> stream;
    HRESULT hr = CreateNewStream(storage, name, stream);
    if (SUCCEEDED(hr))
        hr = WriteAll(stream.Get(), bytes.data(), bytes.size());
    if (FAILED(hr))
        LogPrint(L"Failed to write stream \"%s\". Error 0x%08x", name, hr);
    return hr;
}

bool ReadTextStream(IStorage* storage, const wchar_t* name, size_t maxBytes, std::string& text)
{
    ComPtr<IStream> stream;
    if (FAILED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)))
        return false;
    std::vector<char> buffer(maxBytes);
    ULONG read = 0;
    // A single Read call takes up to maxBytes. A shorter stream gives fewer bytes, and an empty
    // stream gives empty text with true.
    if (FAILED(stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &read)))
        return false;
    std::string bytes(buffer.data(), read);
    // If there is no zero byte, every byte read is kept.
    text = bytes.substr(0, bytes.find('\0'));
    return true;
}

HRESULT OpenChildForReading(IStorage* parent, const std::wstring& name, ComPtr<IStorage>& child)
{
    // Any pointer already held in child is released first.
    return parent->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                               child.ReleaseAndGetAddressOf());
}

/*
 * Creates and dumps structured storage files. MakeContentFile builds a fresh root with a Settings
 * storage and, optionally, a classed inbox storage. DumpContentFile walks an existing file depth
 * first and writes one JSON line per storage or stream to an output file, with JsonText and
 * JsonBytesText doing the escaping.
 */
#include "testing/fakes/quorva_manager/fake_content_file.h"

#include "testing/fakes/quorva_manager/fake_options.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

const CLSID kInboxClass = {0xD9323F01, 0x663A, 0x11D2, {0xB5, 0x1F, 0, 0, 0, 0, 0, 0}};
constexpr DWORD kChild = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Forty characters hold the 38-character braced GUID plus its terminator.
std::string ClassText(const CLSID& id)
{
    wchar_t text[40] = L"";
    ::StringFromGUID2(id, text, 40);
    return JsonText(text);
}

// Writes two lowercase digits per byte: the bytes 'A' and '\n' give "410a".
std::string Hex(const std::string& bytes)
{
    std::string out;
    char pair[3];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof(pair), "%02x", c);
        out += pair;
    }
    return out;
}

std::string ReadStream(IStorage* parent, const wchar_t* name)
{
    std::string bytes;
    IStream* stream = nullptr;
    // A stream that cannot be opened reads as empty, so the dump still lists it, with size 0.
    if (FAILED(parent->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)))
        return bytes;
    char buffer[4096];
    ULONG read = 0;
    // Reads in 4096-byte chunks until a read returns no bytes.
    while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0)
        bytes.append(buffer, read);
    stream->Release();
    return bytes;
}

void DumpStorage(IStorage* storage, const std::wstring& prefix, std::string& out)
{
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements)))
        return;
    STATSTG element;
    // A storage's children are dumped right after its own line, with paths joined by "/": stream s
    // inside storage A appears as A/s. Each element name comes from the enumerator and is freed
    // once it has been used.
    while (elements->Next(1, &element, nullptr) == S_OK) {
        std::wstring path = prefix + element.pwcsName;
        if (element.type == STGTY_STORAGE) {
            out += "{\"path\":" + JsonText(path) + ",\"type\":\"storage\",\"class\":" + ClassText(element.clsid) +
                   "}\n";
            IStorage* child = nullptr;
            if (SUCCEEDED(storage->OpenStorage(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                               nullptr, 0, &child))) {
                DumpStorage(child, path + L"/", out);
                child->Release();
            }
        } else if (element.type == STGTY_STREAM) {
            std::string bytes = ReadStream(storage, element.pwcsName);
            // Size and hex cover every byte, while the text form stops at the first zero byte and
            // is decoded in the ANSI code page.
            out += "{\"path\":" + JsonText(path) + ",\"type\":\"stream\",\"size\":" +
                   std::to_string(bytes.size()) + ",\"hex\":\"" + Hex(bytes) +
                   "\",\"text\":" + JsonBytesText(bytes.substr(0, bytes.find('\0')), CP_ACP) + "}\n";
        }
        ::CoTaskMemFree(element.pwcsName);
    }
    elements->Release();
}

} // namespace

bool MakeContentFile(const std::wstring& path, bool withInbox)
{
    IStorage* root = nullptr;
    // STGM_CREATE replaces any existing file at the path.
    if (FAILED(::StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root)))
        return false;
    IStorage* settings = nullptr;
    // Release is guarded because a failed create leaves the pointer null. The flag made records
    // whether every storage was created.
    bool made = SUCCEEDED(root->CreateStorage(L"Settings", kChild | STGM_FAILIFTHERE, 0, 0, &settings));
    if (settings)
        settings->Release();
    if (made && withInbox) {
        IStorage* inbox = nullptr;
        // The inbox counts as made only if its class was also written.
        made = SUCCEEDED(root->CreateStorage(L"Library Inbox", kChild | STGM_FAILIFTHERE, 0, 0, &inbox)) &&
               SUCCEEDED(::WriteClassStg(inbox, kInboxClass));
        if (inbox)
            inbox->Release();
    }
    root->Release();
    return made;
}

bool DumpContentFile(const std::wstring& path, const std::wstring& outputPath)
{
    IStorage* root = nullptr;
    if (FAILED(::StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root)))
        return false;
    std::string out;
    DumpStorage(root, L"", out);
    root->Release();
    // The dump is built entirely in memory before the output is created, so a storage that cannot
    // be opened leaves any earlier output file untouched.
    HANDLE file = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Success requires every byte to have been written.
    bool wrote = ::WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) &&
                 written == out.size();
    ::CloseHandle(file);
    return wrote;
}

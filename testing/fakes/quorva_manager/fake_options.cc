/*
 * Reads test options from the environment, or else from the current user's registry. It also
 * appends UTF-8 lines to a journal file and escapes text as JSON strings.
 */
#include "testing/fakes/quorva_manager/fake_options.h"

#include <windows.h>

#include <cstdio>

namespace {

std::string ToUtf8(const std::wstring& text)
{
    // The first call measures the size and the second converts; empty text gives size 0 and an
    // empty result.
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr,
                          nullptr);
    return out;
}

} // namespace

std::wstring FakeOption(const wchar_t* registryName, const wchar_t* environmentName)
{
    wchar_t value[1024] = L"";
    DWORD length = ::GetEnvironmentVariableW(environmentName, value, 1024);
    // For a value of 1024 characters or more, the call reports the size it needs instead of a
    // length, so the option falls through to the registry.
    if (length > 0 && length < 1024)
        return value;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QDMTestFakes\\QuorvaManager", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return std::wstring();
    // One character is held back so the terminator can always be written. Data too long for the
    // buffer fails the query and gives an empty option.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    LONG result = ::RegQueryValueExW(key, registryName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(key);
    if (result == ERROR_SUCCESS && type == REG_SZ) {
        value[size / sizeof(wchar_t)] = L'\0';
        return value;
    }
    return std::wstring();
}

void WriteJournalLine(const std::string& line)
{
    // Read once, on the first call, so later changes to the option do not move the journal.
    static const std::wstring journal = FakeOption(L"Journal", L"QDM_FAKE_QM_JOURNAL");
    if (journal.empty())
        return;
    HANDLE file = ::CreateFileW(journal.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::string JsonText(const std::wstring& text)
{
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonBytesText(const std::string& bytes, unsigned codePage)
{
    // Decodes in the given code page, then JsonText re-encodes the text as UTF-8.
    int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], size);
    return JsonText(wide);
}
